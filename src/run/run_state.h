// Records of the machining runs that the settings and the shell read or fill.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/nc_output.h"
#include "records/run_codes.h"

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
  int step_state = 0;  // 0 rapid or idle, 1 cutting, 2 feed in the air, 4 alarm step
  int end_reason = 0;  // EndReason of the run that ended last
  int logging_run = 0;  // messages go to the log file
  int optimise_start_pending = 0;  // the output headers wait for the first start block
  int limit_alarm = 0;  // a tool of limit kind 1 or 2 exceeded its limit in this run
  int redraw_counter = 0;  // moves since the last periodic full redraw
  int sync_result = 0;     // last answer of the SYNC wait: 0 go on, 3 pause, 4 stop
  std::array<double, 3> stop_position{};  // tool position of the last stop by request
};
extern RunStateRecord RunState;

// The check switches consulted during a run.
struct CheckModesRecord {
  int rapid = 0;        // 0 force cutting, 1 stop, 2 pause
  int arbor = 0;        // 0 ignore, 1 compute the protrusion, 2 force, 3 stop, 4 pause
  int edge_length = 0;  // 0 force, 1 compute the length, 2 stop, 3 pause
  int tip = 0;          // 0 force, 1 compute the chip width, 2 stop, 3 pause
  int spindle = 0;      // 0 off, 1 stop, 2 pause
  int spindle_range_set = 0;  // "SPINDLE CHECK" gave both the minimum and the maximum
  int any_pause = 0;
};
extern CheckModesRecord CheckModes;

// The simulated tool position in program coordinates (X, Y, Z).
using ToolPositionRecord = std::array<double, 3>;
extern ToolPositionRecord ToolPosition;

// Interference kinds of a block, in report order.
enum InterferenceKind : int {
  KIND_RAPID = 0,        // "RAPID(G00)"
  KIND_ARBOR = 1,        // "ARBOR"
  KIND_OVER_LENGTH = 2,  // "OVER LENGTH"
  KIND_OVER_CHIP = 3,    // "OVER CHIP"
  KIND_TAPER = 4,        // "TAPER"
  KIND_TOO_FAST = 5,     // "TOO FAST"
  KIND_ATTACHMENT = 6,   // "ATTATCHMENT"
  KIND_SPINDLE = 7,      // "SPINDLE"
  KIND_LOW_SPINDLE = 8,  // "LOW SPINDLE"
  KIND_OVER_SPINDLE = 9  // "OVER SPINDLE"
};

struct InterferenceLogRecord {
  std::array<uint8_t, 10> kind_flags{};  // one per InterferenceKind of the current block
  int use_interference2 = 0;  // the run writes "interference2.txt" instead
  int report_state = 0;  // 0 nothing pending, 1 a record is pending, 2 it was written
  std::FILE* file = nullptr;        // the open "interference.txt" or "interference2.txt"
  std::string file_temp_path;       // the temporary name file is written under until closed
  std::string file_target;          // the report it is renamed to
  std::FILE* alarm_file = nullptr;  // the open "alarm.txt"
  std::string alarm_temp_path;      // its temporary name until the close renames it
  int last_line = 0;                // line of the last line header written
};
extern InterferenceLogRecord InterferenceLog;

// The interpolation of the move being cut.
struct SubStepStateRecord {
  double move_length = 0.0;
  double arc_angle_step = 0.0;  // signed angle of one arc sub-step
  double arc_angle = 0.0;       // angle of the current arc sub-step from the arc start
  double step_length = 0.0;
  std::array<double, 3> step_vector{};  // one line sub-step: plane axis 1, 2, normal axis
  // PathMove.start and end with the tool-axis coordinate raised by the total work offset
  // and lowered by the tool shift (the air-move test).
  std::array<double, 3> comp_start{}, comp_end{};
  std::array<double, 3> relative_position{};  // ToolPosition minus the origin in X and Y
  std::array<double, 3> previous_point{};  // tool position of the previous sub-step
  int pure_z = 0;  // the line or rapid move changes only its Z coordinate
  int peak_armed = 0;
  double peak_length = 0.0;
  double peak_planar_length = 0.0;
  double peak_planar_ratio = 0.0;
  double volume_rate = 0.0;
  double moment_rate = 0.0;
  double removal_per_second = 0.0;
};
extern SubStepStateRecord SubStepState;

// The required-length result file of a classic run; the kernels only raise the values:
// [0] protrusion, [1] effective edge length, [2] tip width, [3] radius-mill centre height,
// [4] under-neck length, [5] neck length or step height (-1: no length suffices),
// [6] shank slope.
struct RequiredLengthFileRecord {
  std::FILE* file = nullptr;
  std::string path;  // at most 255 characters
  std::array<double, 7> values{};
  int move_seen = 0;  // set by every executed move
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

// The open limit file of a run.
struct LimitReportRecord {
  std::FILE* file = nullptr;
  int record_count = 0;
  int which = 0;  // 1 "limitp.txt", 2 "limitsp.txt"
};
extern LimitReportRecord LimitReport;


// The command handling of the classic run: the command that entered it last, whether a run
// command is being carried out now (a run command that arrives through the message pump
// meanwhile is ignored), whether the run started cutting workers and opened NC outputs, and
// how many sub-steps it has cut since its head (for benchmarks and tests).
struct RunControlRecord {
  uintptr_t command_id = 0;
  int executing = 0;
  int workers_running = 0;
  int nc_outputs_open = 0;
  int64_t sub_steps = 0;
};
extern RunControlRecord RunControl;
