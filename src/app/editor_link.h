// The external editor: started on the NC data with the configured program and option, and
// for the linked editor families moved to the running line through a link (a FIFO whose
// path the editor finds in QUARVE_EDITOR_LINK; one ASCII line a message).
#pragma once
#include <string>
#include <vector>

// The editor kind a program name gives: its ending, any case, also with four more
// characters (the extension), in table order. Returns the kind (0 to 3) or -1 to keep the
// current one; quote_at_end is set for MIW.
int classify_editor_program(const std::string& program, int& quote_at_end);
// The line handed to the editor: |search line| (64 bits; the nothing-found mark counts as
// 0) when not 0, else the file line; at least 1.
int editor_start_line(long long search_line, long long file_line);
// The argument vector of a start: the option split into words (blanks; double quotes
// group), "%1" and "%2" replaced inside each word, the path one element whatever it holds.
// With quote_at_end a path with a blank joins its word and all later ones into one.
std::vector<std::string> editor_arguments(const std::string& option, const std::string& path,
                                          int line, int quote_at_end);
// The option a linked kind uses: one of exactly two characters becomes "/j%2 %1", for
// TeraPad "/j=%2 %1".
std::string editor_option_for_kind(const std::string& option, int kind);
int editor_can_jump(int kind);
int macro_command_id(int macro_no, int current);
// The macro file of kind 1: EXEC_MACRO_NAME when it holds a "/", else that name in the
// folder of the resolved program.
std::string jump_macro_path();
// Writes "moveto 0,<line - 1>;" for kind 1 (temporary name, renamed); 1 or 0.
int write_jump_macro(int kind, int line);

void open_in_editor(void* window);
void editor_close(int kind);
// Closes the link's write end and removes its FIFO; the editor sees the end of the file.
void editor_link_forget();
// Test seam: the opens of the link tried for one start (1 to 10, 0 before any).
int editor_link_open_tries();
