// Runs a program of the build (never through a shell) in a given folder and collects its
// exit code and output. With a time limit (seconds, 0 none) a program still running then is
// killed and reported as timed out. With a file-size limit (bytes, 0 none) the program runs
// under it (RLIMIT_FSIZE), as under "ulimit -f", with SIGXFSZ at its default.
#pragma once
#include <sys/types.h>

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

struct TempDir;

struct ProgramResult {
  int exit_code = -1;  // -1 when it could not be started or did not exit normally
  std::string out;
  std::string err;
  bool timed_out = false;  // killed after the time limit
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder, int time_limit_seconds = 0,
                          int64_t file_size_limit = 0);

// A program started and not yet waited for; its output goes to files of its own. A
// program still running when this is destroyed is killed (a failed test leaves nothing
// behind).
struct StartedProgram {
  StartedProgram();
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  pid_t pid = -1;
  std::unique_ptr<TempDir> capture;
};

// Starts the program; false when it could not be started.
bool start_program(StartedProgram& p, const std::string& program,
                   const std::vector<std::string>& args, const std::string& working_folder,
                   int64_t file_size_limit = 0);
// What the program has written to its standard output so far.
std::string program_output(const StartedProgram& p);
// Waits for the program's end, killing it when it still runs at the deadline (seconds
// from now, 0 none).
ProgramResult wait_program(StartedProgram& p, int deadline_seconds);
