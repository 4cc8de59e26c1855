// What start-up, the main window's creation and shut-down call beyond the other
// subsystems' services; each says what it does here, where the system offers less than
// the calls name (no Windows version, no window-manager library).
#pragma once

#include <string>
#include <vector>

// Fills AppState.os_code and os_build (fixed: code 75, build 19045, so every gate takes
// its modern path), os_name (the system text of app/environment_report.h) and os_detail
// (five blanks). In app/environment_report.cpp.
void describe_windows_version();
// AppState.composition_capable by the OS code's ranges; composition_enabled 0 (no window
// manager library is loaded). In app/environment_report.cpp.
void query_dwm_composition();
// The wave images of SoundTable (app/sounds.cpp). load_sounds reads the twenty files once,
// when [Define] "SOUND" is on: each from the current folder, else the program folder, its
// name in any case; a file found nowhere leaves its entry empty. free_sounds stops playback
// and frees them.
void load_sounds();
void free_sounds();
// Nothing to free: no window-manager library is loaded.
void free_uxtheme();
// The arguments of a command text: split at blanks outside double quotes, quotes removed.
std::vector<std::string> split_command_line(const std::string& text);
// The modeless command-menu window (dialog 226, app/command_menu.cpp), shown without
// activation; the tool display window (dialog 214, app/tool_dialog.cpp) the same way.
void* create_command_menu_window(void* main_window);
void* create_tool_display_window(void* main_window);
// The text of the command line: the arguments joined by blanks, an argument that holds a
// blank and does not start with "-" in double quotes; empty arguments are left out, except
// after an option that names a file (-I, -IC, -T, -C, -M, -O, -K, -D), where one stands as
// "" (that option's empty name).
std::string join_command_line(int argc, char** argv);
// Registers the program's pictures with the window layer: the tool menu's bitmaps, the
// cursors with their hot spots, icons 107 and 209. Start-up calls it before the cursors
// are loaded.
void register_program_pictures();
