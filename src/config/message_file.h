// The message file "quarve.mes" that switches the interface to English: its menu part
// retitles the main menu entry by entry, its panel part gives the command-menu caption and
// the twenty button names. The file is read in pieces: a line (LF or CR LF ends) of at
// most 79 bytes, a longer one in several, each ending on a character boundary; every piece
// counts as a line of its own.
#pragma once
#include <array>
#include <cstdio>
#include <string>

struct MessageFileReader {
  std::FILE* file = nullptr;
  std::string carry;  // the start of the next piece: a character the last one left out
};

// The panel part as read: the caption and the button names in file order; count of the
// lines read (up to 21, fewer at the end of the file).
struct MessageFileTexts {
  std::string caption;
  std::array<std::string, 20> names;
  int count = 0;
};

// The next piece of the file: the rest of a line up to its end (LF or CR LF, not kept), at
// most 79 bytes. A longer line goes on in the following pieces; a piece ends before a
// character that would cross the limit, which then begins the next one (at most three
// bytes are carried, and only the start of a character its lead byte announces: other bytes
// are taken as they are), so every piece consumes bytes. false at the end of the file.
bool read_message_piece(MessageFileReader& reader, std::string& piece);
// The next panel line, skipping empty lines and lines starting with "#". 0 at the end.
int read_message_line(MessageFileReader& reader, std::string& text);
// The next menu line's text: 1 "[text]" (a popup; the "[" and a final "]" removed), 2 a
// line led by one blank (an item), 3 by two blanks (an item of a nested popup); other lines
// are skipped. 0 at the end of the file.
int read_menu_text_line(MessageFileReader& reader, std::string& text);
// The next menu text put on the entry at position, or on the entry with command id (only
// its text changes: grey and checks stay; id 0, a separator, takes no line). 1 when a text
// was put.
int set_menu_text_by_position(MessageFileReader& reader, void* menu, unsigned position);
int set_menu_text_by_command(MessageFileReader& reader, void* menu, unsigned id);

// Opens "quarve.mes" in the current folder, else in AppPaths.program_folder; without one
// returns 0 and nothing changes. Else retitles main_menu in menu order (each top-level
// popup by position, then its entries: a nested popup by position followed by its items by
// id, other items by id, separators skipped; entries past the last menu line keep their
// texts), reads the panel part into texts and returns 1. One that is there but is no
// regular file (a folder, a device, a pipe) is not read: -1, nothing changed. *path (when
// given) receives the file taken or refused.
int read_message_file(void* main_menu, MessageFileTexts& texts, std::string* path = nullptr);
