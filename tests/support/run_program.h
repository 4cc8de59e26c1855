// Runs a program of the build (never through a shell) in a given folder and collects its
// exit code and output. With a time limit (seconds, 0 none) a program still running then is
// killed and reported as timed out.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
  int exit_code = -1;  // -1 when it could not be started or did not exit normally
  std::string out;
  std::string err;
  bool timed_out = false;  // killed after the time limit
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder, int time_limit_seconds = 0);
