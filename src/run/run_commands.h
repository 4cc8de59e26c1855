// Menu command ids of the runs and the run-option commands.
#pragma once
#include <cstdint>

// The classic run commands (run mode = id - 32773, except 32831: mode 3 with the
// optimised output).
constexpr unsigned kCmdRealMachining = 32774;    // mode 1
constexpr unsigned kCmdSkipMachining = 32775;    // mode 2
constexpr unsigned kCmdResultMachining = 32776;  // mode 3 (F5)
constexpr unsigned kCmdToolTipPath = 32777;      // mode 4 (F6)
constexpr unsigned kCmdCommandPointPath = 32778;  // mode 5
constexpr unsigned kCmdOptimisedOutput = 32831;  // mode 3, optimised NC output
// The removed-volume command, greyed without the undo copy.
constexpr unsigned kCmdRemovedVolume = 32822;
// Run options.
constexpr unsigned kCmdBlockSkip = 32852;
constexpr unsigned kCmdNonStop = 32853;      // 32853 to 32857: stop-position modes 0 to 4
constexpr unsigned kCmdDefinedStop = 32857;
constexpr unsigned kCmdSaveLevel1 = 32864;   // 32864 to 32866: save levels 1 to 3
constexpr unsigned kCmdSaveLevel3 = 32866;
constexpr unsigned kCmdDataLevel1 = 32867;   // 32867 to 32870: undo copy and line numbers
constexpr unsigned kCmdDataLevel4 = 32870;
constexpr unsigned kCmdMeshMode = 32872;
constexpr unsigned kCmdOptimizeDrawing = 32879;
// The fast run commands (run mode = id - 32879; F7 is 32882); a parked fast run is resumed
// by the same ids.
constexpr unsigned kCmdFastSkipMachining = 32881;    // mode 2
constexpr unsigned kCmdFastResultMachining = 32882;  // mode 3 (F7)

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
// display (32778).
const RunCommandEntry& run_command_entry(uintptr_t command_id);

// The run-option commands: returns 1 when id is one of them (carried out; the command
// handling ends), else 0.
// Writes: DefineSettings, DmfDataSettings, MouseState.
int run_option_command(void* window, unsigned id);
