// NURBS curves (G6.2 with "K" knots, G132 with "Q" knots): the block reader, the basis
// functions and curve points, the span and total lengths, and the one sampling rule that
// the runs cut, the path drawing draws and the probe prints.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "records/nurbs.h"

// The arrays of NurbsCurve (made empty; they grow with the blocks), and their release.
void alloc_nurbs_arrays();
void free_nurbs_arrays();

// Reads a NURBS block into NurbsCurve: the rest of the line from pos (the only line whose
// P and F words count), then the lines that follow, one control point with its knot and
// weight each, then the knot-only lines. Comments are passed over. A block with an order
// outside 2 to 16, a weight that is not above 0, a knot below the one before or not
// finite, or cut short by the end of the input is read to its end and gives no curve
// (counts 0); the position and the programmed position stay where they were.
void parse_nurbs_block(const char* line, int pos, char knot_letter);

// The order (2 to 16) basis values N_{m-k+1} .. N_m of span m at u, into out[0 .. k-1].
void nurbs_basis(int order, int span, const double* knots, double u, double* out);
// The point P(u) of the current curve evaluated on span m (0, 0, 0 for a span the curve
// does not have).
std::array<double, 3> nurbs_point(double u, int span);
// Control point i (X, Y, Z) of the current curve.
std::array<double, 3> nurbs_control_point(int i);
// Length of span m: ten chords through eleven evenly spaced parameters (0 for a span the
// curve does not have).
double nurbs_span_length(int span);
// Sum of the lengths of the non-empty spans.
double nurbs_total_length();

// The whole-program check's extent points of the curve: every control point as it stands
// (after transform_point_list), its machine-Z coordinate lowered by the tool shift and, while
// length compensation is on, raised by the length offset, then moved by the total work
// offset.
std::vector<std::array<double, 3>> nurbs_extent_points();

// Steps of a span: trunc(length / move pitch) + 1, held within 1 .. INT_MAX; a move pitch
// that is not above 0 or not finite counts as 1.0.
int nurbs_span_steps(double span_length, double move_pitch);

struct NurbsSample {
  int span = 0;       // m
  int step = 0;       // j within the span (0 only for the start of the curve)
  int steps = 0;      // the span's step count s
  int index = 0;      // 1, 2, ... over the whole curve (0 for the start)
  double u = 0.0;
  std::array<double, 3> point{};  // P(u) in program coordinates
  bool last = false;  // the end of the curve
  // Above 0: this sample ends a run of `passed` samples (itself included) whose part of the
  // curve the reach test ruled out; only this one is evaluated, the others are not visited.
  int passed = 0;
};
// The reach test of the sampler: given points whose convex hull holds a section of the curve
// (program coordinates), false when no sample there can matter to the caller.
using NurbsReach = std::function<bool(const std::vector<std::array<double, 3>>& hull)>;
// The points of the rational Bezier segment of span m over [a, b] (within the span): the
// curve over [a, b] lies in their convex hull. Empty for a span the curve does not have.
std::vector<std::array<double, 3>> nurbs_segment_hull(int span, double a, double b);
// Calls visit for every sample of the sampling rule, span by span; with_start adds the
// start of the curve first (index 0). visit returns false to stop. With a reach test, runs
// of samples whose section of the curve (from the sample before them) it rules out are
// visited once, by their last sample with `passed` set (the end of the curve is always
// visited by itself); every sample visited has the parameter and point the full rule gives
// it. Returns the number of samples covered.
int for_each_nurbs_sample(double move_pitch, bool with_start,
                          const std::function<bool(const NurbsSample&)>& visit,
                          const NurbsReach& reaches = {});

// The path moves of a curve as the runs cut them: before the first sample PathMove.end goes
// back to the tool position before the block (the turn's PathMove.start); each sample then
// becomes NcMove.end and make_path_move gives its chord PathMove.start -> PathMove.end.
void begin_nurbs_path_moves();
void make_nurbs_sample_path_move(const std::array<double, 3>& point);
