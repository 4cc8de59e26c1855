// What start-up, the main window's creation and shut-down call beyond the other
// subsystems' services. Several are stand-ins until their issues arrive: each says what it
// does for now.
#pragma once

#include <string>
#include <vector>

// Fills AppState.os_code, os_build and the two description texts. Stand-in: a fixed
// system (code 75, build 19045).
void describe_windows_version();
// AppState.composition_capable and composition_enabled. Stand-in: both 0.
void query_dwm_composition();
// The wave images of SoundTable (app/sounds.cpp). load_sounds reads the twenty files once,
// when [Define] "SOUND" is on: each from the current folder, else the program folder, its
// name in any case; a file found nowhere leaves its entry empty. free_sounds stops playback
// and frees them.
void load_sounds();
void free_sounds();
void free_uxtheme();
// The arguments of a command text: split at blanks outside double quotes, quotes removed.
std::vector<std::string> split_command_line(const std::string& text);
// The modeless command-menu window (dialog 226) and the tool display window (dialog 214):
// null until their templates exist.
void* create_command_menu_window(void* main_window);
void* create_tool_display_window(void* main_window);
// The text of the command line: the arguments joined by blanks, an argument that holds a
// blank and does not start with "-" in double quotes; empty arguments are left out.
std::string join_command_line(int argc, char** argv);
