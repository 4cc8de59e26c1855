// The run commands and the run-option commands.
#pragma once
#include <cstdint>

#include "records/command_ids.h"
#include "records/run_codes.h"

// The classic run command of a run mode from kRunReal to kRunCommandPointPath (the
// optimised output, kCmdOptimisedOutput, is a result run of its own).
constexpr CommandId classic_run_command(int run_mode) {
  return CommandId(kCmdRealMachining + unsigned(run_mode - kRunReal));
}
// The fast run command of kRunSkip or kRunResult; a parked fast run is resumed by it too.
constexpr CommandId fast_run_command(int run_mode) {
  return CommandId(kCmdFastSkipMachining + unsigned(run_mode - kRunSkip));
}

// What a run command starts: its run mode, whether the undo copy is taken, whether it is
// the optimised-output run, and the progress caption (Japanese, English).
struct RunCommandEntry {
  unsigned id;
  int run_mode;
  int undo_copy;
  int optimise_output;
  const char* caption_ja;
  const char* caption_en;
};
// The entry of a command id compared as a whole; any other id is the command-point path
// display (kCmdCommandPointPath).
const RunCommandEntry& run_command_entry(uintptr_t command_id);

// The run-option commands: returns 1 when id is one of them (carried out; the command
// handling ends), else 0.
int run_option_command(void* window, unsigned id);
