// The main window's title, the message pump's deferral and the small window utilities.
#pragma once
#include <string>

// The text update_window_title sets, or "" with unchanged = 1 while a run waits for the
// outside in "SYNC" or "MAPFILE" (the title is then left as it is).
std::string compose_window_title(int& unchanged);
// 1 when PickState.cursor lies in [left, right) x [top, bottom).
int mouse_in_rect(int left, int top, int right, int bottom);
// The file name part of a path, with its extension when with_extension is non-zero, cut to
// 127 bytes at the last whole UTF-8 character.
std::string file_title_of(const std::string& path, int with_extension);
// The frame corrections of the companion windows for an OS code and a frame border.
void frame_adjust_for_os(int os_code, int border, int& x, int& y);
// At most max_bytes of text, cut at the last whole UTF-8 character.
std::string cut_utf8(const std::string& text, size_t max_bytes);
// Posts the messages the pump kept back during long work (see pump_messages); returns how
// many. The main loop calls it after every dispatch.
int repost_deferred_messages();
