// Records of the machining runs that the settings and the shell read or fill.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct RunStateRecord {
  int run_mode = 0;  // 0 idle, 1 real, 2 skip, 3 with result display, 4 and 5 path display
  int stop_requested = 0;
  int pause_request = 0;  // park at the next block boundary; consumed by the stop test
  int resumable = 0;
  int pause_blink = 0;
  int external_wait = 0;
  int wait_index = 0;
  int fast_run = 0;
  int optimise_output = 0;  // 1 during the optimised-output run
  int hide_rapid_path = 0;
  int tool_window_notice = 0;
  int stop_position_mode = 0;  // 0 non-stop, 1 M00, 2 M00 and M01, 3 single block, 4 listed
};
extern RunStateRecord RunState;

// The check switches consulted during a run.
struct CheckModesRecord {
  int rapid = 0;        // 0 force cutting, 1 stop, 2 pause
  int arbor = 0;        // 0 ignore, 1 compute the protrusion, 2 force, 3 stop, 4 pause
  int edge_length = 0;  // 0 force, 1 compute the length, 2 stop, 3 pause
  int tip = 0;          // 0 force, 1 compute the chip width, 2 stop, 3 pause
  int spindle = 0;      // 0 off, 1 stop, 2 pause
  int any_pause = 0;
};
extern CheckModesRecord CheckModes;

// The simulated tool position in program coordinates (X, Y, Z).
using ToolPositionRecord = std::array<double, 3>;
extern ToolPositionRecord ToolPosition;

struct InterferenceLogRecord {
  int kind_flags = 0;
  int report_state = 0;
  std::FILE* file = nullptr;        // the open "interference.txt" or "interference2.txt"
  std::FILE* alarm_file = nullptr;  // the open "alarm.txt"
  int last_line = 0;                // line of the last line header written
};
extern InterferenceLogRecord InterferenceLog;

// The interpolation of the move being cut.
struct SubStepStateRecord {
  std::array<double, 3> previous_point{};  // tool position of the previous sub-step
  std::array<double, 3> step_vector{};  // one sub-step along plane axis 1, 2 and the normal
  std::array<double, 3> relative_position{};  // ToolPosition minus the origin in X and Y
  int peak_armed = 0;  // the peak filter of a single-sub-step move
  double peak_length = 0.0;
  double peak_planar_length = 0.0;
  double peak_planar_ratio = 0.0;
};
extern SubStepStateRecord SubStepState;

// The required-length result file of a classic run; the kernels only raise the values:
// [0] protrusion, [1] effective edge length, [2] tip width, [3] radius-mill centre height,
// [4] under-neck length, [5] neck length or step height (-1: no length suffices),
// [6] shank slope.
struct RequiredLengthFileRecord {
  std::FILE* file = nullptr;
  std::string path;
  std::array<double, 7> values{};
  int move_seen = 0;
};
extern RequiredLengthFileRecord RequiredLengthFile;

#pragma pack(push, 1)
// Shared block of "SYNC": one state byte per instance (slots 0 to total - 1), then the
// control byte at index total.
struct SyncBlock {
  uint8_t bytes[9];
};
// Shared block of "MAPFILE" (little-endian).
struct PositionExchangeBlock {
  int32_t state;
  int32_t line;
  double x, y, z;
  uint8_t unused[88];
};
#pragma pack(pop)
static_assert(sizeof(SyncBlock) == 9, "SyncBlock layout");
static_assert(sizeof(PositionExchangeBlock) == 120, "PositionExchangeBlock layout");
