// The sub-steps of a cutting move: the move divided into equal parts, the tool placed at
// the end of each part and the work cut there, with the checks, sounds, drawing, detailed
// interference records and escape-key polls after every part.
#pragma once
#include <array>

// How cut_move_in_substeps and cut_nurbs_in_substeps leave the turn.
constexpr int kMoveCut = 0;      // the move was cut: the turn goes on to its report step
constexpr int kMoveSkipped = 1;  // too short to cut: the turn ends without the report step
constexpr int kMoveEndedRun = 2;  // the run was ended (finish_run has run)

// Sub-steps of a move of the given length: ceil(length / move pitch), computed in double
// and held within 1 .. INT_MAX; a move pitch that is not above 0 or not finite counts as
// 1.0. A scribing tool (type 99) of a diameter above 0 takes at least
// trunc(2 * length / diameter + 0.99) sub-steps.
int sub_step_count(double move_length, double move_pitch, int tool_type, double diameter);

// The length of the current move (NcMove, NcModalState, CoordTransformState): the line
// length, or the arc length with the rise along the normal axis (the helix rise under a
// rotation).
double current_move_length();

// The division of the current move: its length, its sub-step count N (returned), the
// sub-step length and step, the arc angle step and the peak filter of a single short
// sub-step, in SubStepState. 0 for a move shorter than the least input increment
// (ControllerDef.unit_value), which is not cut.
int divide_current_move();
// The position of sub-step i < n of the current move, as place_tool_at_sub_step puts the
// tool there (under a rotation `out` keeps what it held where the arc has no direction).
void sub_step_position(int i, int n, std::array<double, 3>& out);
// One sub-step of the current line or rapid move along X, Y and Z.
std::array<double, 3> line_step();

// ToolPosition at the end of part i of n (exactly PathMove.end at n): a line's steps, or
// the arc by angle with its radius running from the start to the end radius and its rise
// along the normal axis (about the plane normal under a rotation).
void place_tool_at_sub_step(int i, int n);

// 1 when Exit or the main window's close was asked for during the run: by the pump's turn
// or a close handler (RunControl.exit_requested), or by a request still waiting in the
// queue (close_requested), which asks close_after_run to close the window once the run
// has ended. Read wherever the escape key is read, and at every turn.
int run_exit_requested();
// 1 when the run is to stop as by the escape key: run_exit_requested, or the key down (or
// tapped since the last read) while the synchronisation mode is "NO" and the main window is
// the foreground window.
int escape_key_pressed();
// A stop by the escape key: every sound stopped, the stop request set, and the exit code
// -1 when the command line asked to end the program after the run.
void stop_run_by_escape();

// Cuts the current line, rapid or arc move (PathMove, NcMove.work_vector set, ToolPosition
// at PathMove.end) in sub-steps; ends the run itself when an escape key, an alarm step in
// a stop setting or a stop request asks for it. A move passes over the sub-steps that can
// change nothing, leaving what cutting each of them leaves: those whose tool cannot reach
// the grid (air steps of a line, or of the parts of an arc or helix that lie off the work),
// and, outside the real run, those of a plunge straight down once it has settled, cut as
// one, also where every cut alarms at rapid feed with its check pausing the run
// (RunControl.passed_sub_steps counts them; the real and the skip run pass over only
// stretches they could not show anyway). So the work of one move is bounded by its
// sub-steps over the work, whatever its length.
int cut_move_in_substeps();
// The same for a NURBS move (motion 132): PathMove.end back at the tool position before
// the block, then every sample of the curve's sampling rule is a path move (its chord gives
// the previous point and the sub-step length) cut as a sub-step, numbered from 1 over the
// whole curve. An alarm step in a stop setting, the escape key or, at the end of a span, a
// stop request ends the curve. The motion goes back to 0 afterwards.
int cut_nurbs_in_substeps();
