// The pre-loaded NC program of "RUN TYPE" "MEMORY" with its sub-program index, the stack of
// at most 4 sub-program levels, and the call, return and program-end forms the block
// parser carries out.
#pragma once
#include <string>

// Reads the selected NC file into SubprogramIndex.text and indexes the sub-programs that
// follow its main program (an "O" line after M30 or M02, ended by M99, or "RTS" on "OSP").
// Only with the built-in reader and memory mode; an unchanged file is not read again.
void preload_nc_file();
// Frees the pre-loaded text and the index, closes every open sub-program file and empties
// the stack.
void free_preloaded_nc();

// The call forms. Each returns 1 when a level was pushed, 0 when the call was ignored
// (no memory mode, no index entry, a file that does not open, or already 4 levels deep).
// A sub-program file that is there but is no regular file (a folder, a device, a pipe) is
// not read: NcStatus.error_code becomes kAlarmSubprogramNotRegular, SubprogramStack.path
// names it, and the result is 0.
// M98 P n and the "OSP" CALL O n in memory mode: the indexed sub-program n.
int call_subprogram_in_memory(int o_number);
// M198 P n: the file "O<n>", then, for n below 1000, "O<n as 4 digits>".
int call_subprogram_file_by_number(int o_number);
// A named sub-program file (the "<" ">" form, or "OSP" CALL without memory mode).
int call_subprogram_file(const std::string& name);
// M99 (or "OSP" RTS): leaves the current level. Returns 1, or 0 at level 0 (no effect).
int return_from_subprogram();
// End of a sub-program file: closes it and goes back to the calling level, without
// touching the program line or the editor.
void end_subprogram_file();
// M02 or M30 in memory mode: the end of the program.
void end_program_block();
