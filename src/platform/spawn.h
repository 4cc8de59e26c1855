// Starting programs and opening documents. Nothing builds a shell command: a program gets an
// argument vector, a document is one argument of the opener. Until starting for real is
// switched on (the program with a display, or a test), the requests are only recorded.
#pragma once
#include <string>
#include <vector>

// Starts program with args (args excludes the program itself). Returns 1 or 0.
int spawn_program(const std::string& program, const std::vector<std::string>& args);
// Starts program with args and extra environment entries ("NAME=value", replacing an
// inherited one of the same name). The child keeps only descriptors 0 to 2, reads stdin
// from /dev/null and has SIGPIPE at its default. Returns the child's process id (a recorded
// start gives 1), or 0 when the program could not be started. Children are reaped.
int spawn_process(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extra_environment);
// Opens a document or folder with the desktop's opener ("xdg-open"), the path being its one
// argument as it is: no quoting, no command text. Returns 1 or 0.
int open_document(const std::string& path);
// open_document, and when the opener cannot be started a topmost box (owned by owner, which
// may be null) names the file and the opener, in English or Japanese, captioned caption or,
// when that is empty, "The file cannot be shown.". Returns what open_document returned.
int show_document(void* owner, const std::string& path, bool english,
                  const std::string& caption = "");
// Starting for real on (1) or recording only (0, the start state).
void set_spawn_for_real(int on);
int spawn_for_real();
// Collects the exit status of every finished child started here; never blocks.
void reap_spawned_children();
// The program as it would be started: a name with "/" as it is when it is an executable
// file, else the first executable of that name along PATH; "" when none is found.
std::string resolve_program(const std::string& program);
// Ignores SIGPIPE in this process, so a write to a closed pipe returns EPIPE.
void ignore_broken_pipes();
