// Starting programs and opening documents. Nothing builds a shell command: a program gets an
// argument vector, a document is one argument of the opener. Until starting for real is
// switched on (the program with a display, or a test), the requests are only recorded.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Starts program with args (args excludes the program itself). Returns 1 or 0.
int spawn_program(const std::string& program, const std::vector<std::string>& args);
// Starts program with args and extra environment entries ("NAME=value", replacing an
// inherited one of the same name). The child keeps only descriptors 0 to 2, reads stdin
// from /dev/null and has SIGPIPE and SIGXFSZ at their defaults. Returns the child's process id (a recorded
// start gives 1), or 0 when the program could not be started. Children are reaped.
int spawn_process(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extra_environment);
// Opens a document or folder with the desktop's opener ("xdg-open"), the path being its one
// argument as it is: no quoting, no command text. Returns 1 when the opener was started (or
// only recorded), 0 when it could not be started. failed, when given, is called when the
// opener cannot be started, and also when it has been started but ends with a status other
// than 0 (no program for the document, or that program failed): the opener is not waited
// for; a thread timer of the window layer looks for its end every 100 ms and calls failed
// from that timer's dispatch. For the GUI thread.
int open_document(const std::string& path, std::function<void()> failed = {});
// open_document, and when the opener cannot be started or ends with a status other than 0
// a topmost box (owned by owner while that is a window; null is allowed) names the file by
// its full path (a relative one taken against the current folder at the call) and the
// opener, in English or Japanese, captioned caption or, when that is empty, "The file
// cannot be shown.". Returns what open_document returned.
int show_document(void* owner, const std::string& path, bool english,
                  const std::string& caption = "");
// Openers started with a failure to report whose end has not been seen yet.
int watched_openers();
// Stops watching: the openers still running say nothing and are reaped as other children
// (side_effects_reset, whose window layer reset has dropped their timer).
void forget_watched_openers();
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
// Ignores SIGXFSZ in this process, so a write beyond the file-size limit (RLIMIT_FSIZE)
// fails with EFBIG and the output is refused as on a full disk, not the process ended.
void ignore_file_size_limit();
