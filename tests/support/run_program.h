// Runs a program of the build (never through a shell) in a given folder and collects its
// exit code and output.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
  int exit_code = -1;  // -1 when it could not be started or did not exit normally
  std::string out;
  std::string err;
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder);
