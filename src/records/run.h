// Records of the machining runs: the run state and its checks, the tool position, the
// interpolation of the move being cut, the command handling, and what the NC selection and
// the report left for the batch replay.
#pragma once
#include <array>
#include <cstdint>

#include "records/run_codes.h"

struct RunStateRecord {
  int run_mode = kRunIdle;  // RunMode: idle, real, skip, with result display, path displays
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
  int park_reason = kParkNone;  // ParkReason of the run's last park
  int end_reason = END_NORMAL;  // EndReason of the run that ended last
  int logging_run = 0;  // messages go to the log file
  int command_line_run = 0;  // the command line asked for the run (a run request of 2 or more)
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
  int64_t whole_moves = 0;  // fast run: moves cut by one whole-move kernel call
  // Fast run: seconds spent on moves cut whole and on moves cut in sub-steps (benchmarks).
  double whole_move_seconds = 0.0, sub_step_seconds = 0.0;
  // Fast run, mode 3: moves whose sub-steps were cut in one pass; one_pass_sub_steps 0 cuts
  // every sub-step on its own (the tests compare the two).
  int64_t one_pass_moves = 0;
  int one_pass_sub_steps = 1;
  // Sub-steps passed over without a cut of their own: the air steps of lines, arcs and NURBS
  // samples, and the settled stretch of a plunge cut as one. pass_over_sub_steps 0 cuts
  // every sub-step of a line or arc on its own (the tests compare the two).
  int64_t passed_sub_steps = 0;
  int pass_over_sub_steps = 1;
  // Positions of sub-steps computed to find those to pass over (the reach tests and the
  // settled stretches' tests): what passing over costs, bounded by the tests.
  int64_t pass_over_positions = 0;
  // Exit, or the main window's close, came while a run was going: the run stops at its next
  // poll of the escape key as if the key were down, and the close follows once it has ended.
  int exit_requested = 0;
};
extern RunControlRecord RunControl;

// What the NC selection, the report command and a run left for the batch replay, which
// clears a flag before it sends the command: fitting_work_failed 1 when the selection was
// to fit a work to the program and no grid could be had ("Memory over! Try again!");
// report_failed 1 when the verification report could not be written, output_failed 1 when
// a file of the run could not be created or written ("Write protect": an optimised NC
// output, the cut data, an interference report, a limit file, the required-length file;
// and the wait file of a wait M code, which stops the run);
// run_refused 1 when a simulator plug-in declined the run in its parameter entry, GETWORK
// or START, so that the run never started; undefined_tool the first T word of the run
// (built-in reader) for a pocket the tool table does not define, at undefined_tool_line.
struct NcRequestOutcomeRecord {
  int fitting_work_failed = 0;
  int report_failed = 0;
  int output_failed = 0;
  int run_refused = 0;
  int undefined_tool = 0;
  int undefined_tool_line = 0;
};
extern NcRequestOutcomeRecord NcRequestOutcome;
