// Start-up and shut-down of the program.
#pragma once
#include <string>

// The program entry: the ordered start-up, the main window, the message loop with the
// accelerators, and the ordered shut-down. command_line is the arguments as one text
// (join_command_line), show_command the initial show state. Returns -1 when
// AppState.exit_code is -1, else the quit code (0); 0 at once when the main window cannot
// be created; 1 when the settings refused to start, or when unattended work asked for a
// synchronisation whose shared block cannot be had.
int win_main(const std::string& command_line, int show_command);

// Maps the shared block of the synchronisation mode ("SYNC": 9 bytes, cleared; "MAPFILE":
// 120 bytes, kept). A block that cannot be had is named in a box captioned "SHARE NAME"
// and the mode becomes "NO"; in unattended work (batch mode, a run or report that ends the
// program, no display) a line of the log says it instead, which is said on stderr too, and
// the exit status becomes 1: the program then ends with nothing on the command line done.
// Returns 1 when a block is mapped.
int open_sync_memory(bool unattended = false);
void close_sync_memory();
