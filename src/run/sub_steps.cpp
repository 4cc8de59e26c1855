// The sub-steps of a cutting move and the checks after each of them.
#include "run/sub_steps.h"

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/cut_move_fast.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/geometry.h"
#include "engine/grid_tops.h"
#include "engine/tool_profile.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "run/cut_context.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/outbound.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/run_sounds.h"
#include "run/settled_stretches.h"

namespace {

// The peak filter of a move made in one sub-step: armed when the sub-step is shorter than
// this fraction of the work pitch, with a peak length of this factor times the sub-step.
constexpr double kPeakStepPitchFraction = 0.2;
constexpr double kPeakLengthFactor = 5.0;

size_t axis(int index) { return size_t(index < 0 || index > 2 ? 0 : index); }

// The sub-step length, the line step or the arc angle step, and the peak filter of a
// single short sub-step.
void set_up_division(int n) {
  SubStepStateRecord& s = SubStepState;
  const std::array<double, 3>& v = NcMove.work_vector;
  const size_t a1 = axis(NcModalState.plane_axis_1), a2 = axis(NcModalState.plane_axis_2),
               an = axis(NcModalState.normal_axis);
  s.step_length = s.move_length / n;
  if (is_arc_motion(NcModalState.motion)) {
    s.arc_angle_step = NcMove.sweep / n;
    if (NcModalState.motion == kMotionClockwise) s.arc_angle_step = -s.arc_angle_step;
    s.step_vector[2] = single_precision(v[an] / n);
  } else {
    s.step_vector = {v[a1] / n, v[a2] / n, v[an] / n};
  }
  if (n == 1 && !s.pure_z && !RunState.fast_run && OptimizeSettings.peak_filter &&
      CurrentTool.tool.type != kTaperBallTool &&
      s.step_length < kPeakStepPitchFraction * WorkModel.pitch) {
    const double planar = std::hypot(v[0], v[1]);
    s.peak_length = kPeakLengthFactor * s.step_length;
    s.peak_armed = 1;
    s.peak_planar_length = planar;
    s.peak_planar_ratio = planar * planar / WorkModel.pitch_squared;
  }
}

bool spindle_out_of_range() {
  return CheckModes.spindle_range_set == 1 && NcModalState.spindle == 1 &&
         (NcModalState.spindle_speed < DefineSettings.spindle_speed_min ||
          NcModalState.spindle_speed > DefineSettings.spindle_speed_max);
}

// Whether a sub-step that touched material or has contact is an alarm step.
bool alarm_step() {
  const CutStepResultRecord& r = CutStepResult;
  const bool rapid = NcModalState.motion == kMotionRapid;
  return (CheckModes.rapid > 0 && (rapid || NcModalState.feed >= DefineSettings.rapid_feedrate) &&
          !(RunState.optimise_output && r.contact)) ||
         (CheckModes.spindle > 0 && NcModalState.spindle == 0 && r.touched) ||
         (CheckModes.spindle > 0 && r.touched && spindle_out_of_range()) || r.arbor_hit ||
         r.side_hit || r.attachment_hit || r.edge_hit || r.chip_hit || RunState.limit_alarm == 1;
}

// The step state of a sub-step: an alarm step, a cutting step, or the tool in the air.
void set_step_state() {
  const CutStepResultRecord& r = CutStepResult;
  RunStateRecord& run = RunState;
  const bool rapid = NcModalState.motion == kMotionRapid;
  if (r.touched || r.contact > 0) {
    if (alarm_step()) {
      run.step_state = 4;
    } else if (run.step_state != 1) {
      start_run_loop_sound(SOUND_CUTTING1);
      run.step_state = 1;
    }
    return;
  }
  const int air_state = rapid ? 0 : 2;
  if (run.step_state != air_state) {
    start_run_loop_sound(SOUND_AIRCUT1);
    run.step_state = air_state;
  }
}

void repaint_after_sub_step() {
  repaint_work_region(ViewSurface.memory_dc, DefineSettings.tool_display);
  if (DefineSettings.tool_display)
    redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, ToolPosition.data());
}

// One sub-step: the cut at the tool position and what it is accounted for (the NC outputs
// record it as sub-step record_index).
void cut_sub_step(int i, int record_index) {
  SubStepStateRecord& s = SubStepState;
  WorkModelRecord& w = WorkModel;
  const int mode = RunState.run_mode;
  s.relative_position = {ToolPosition[0] - w.origin_x, ToolPosition[1] - w.origin_y,
                         ToolPosition[2]};
  if (AppState.pump_enabled == 1) pump_messages();
  if (mode == kRunReal || mode == kRunSkip) draw_position_cells(i);
  set_cut_context_position();
  cut_at_tool_position(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                       w.pitch, w.pitch_squared, mode, mode == kRunResult ? 0 : i,
                       s.step_vector[0], s.step_vector[1], s.step_vector[2]);
  const CutStepResultRecord& r = CutStepResult;
  if (!RunState.optimise_output && !RunState.fast_run && NcModalState.motion > kMotionRapid &&
      r.touched &&
      limit_kind_of_pocket(CurrentTool.number) != 0)
    check_sub_step_limit();
  if (RunState.optimise_output) {
    const bool has_length = s.step_length > 0.0;
    s.volume_rate = has_length ? r.removed_volume / s.step_length : 0.0;
    s.moment_rate = has_length ? r.volume_moment / s.step_length : 0.0;
    record_move_for_nc_output(r.touched || r.contact ? 1 : 0, record_index);
  }
}

// The widest the current tool reaches round its axis: every zone, holder section and
// attachment step, with the clearance margin.
double widest_reach() {
  const ToolProfileRecord& p = ToolProfile;
  double r = std::max({p.edge_radius, p.edge_reach_radius, p.shank_radius, p.neck_radius,
                       p.outer_radius, p.attachment_outer_radius, p.corner_outer_radius});
  for (double h : p.holder_radius) r = std::max(r, h);
  for (double a : p.attachment_radius) r = std::max(r, a);
  return r + 2.0 * p.tool_clearance_margin;
}

// Narrows [lo, hi] to the i where a + b i lies within [low, high] (widened by one sub-step
// each side against rounding); an empty range leaves lo > hi.
void keep_within(double a, double b, double low, double high, double& lo, double& hi) {
  if (b == 0.0) {
    if (a < low || a > high) lo = 1.0, hi = 0.0;
    return;
  }
  double i0 = (low - a) / b, i1 = (high - a) / b;
  if (i0 > i1) std::swap(i0, i1);
  lo = std::max(lo, std::floor(i0) - 1.0);
  hi = std::min(hi, std::ceil(i1) + 1.0);
}

}  // namespace

// The sub-step of a straight move along X, Y and Z.
std::array<double, 3> line_step() {
  const SubStepStateRecord& s = SubStepState;
  std::array<double, 3> step{};
  step[axis(NcModalState.plane_axis_1)] = s.step_vector[0];
  step[axis(NcModalState.plane_axis_2)] = s.step_vector[1];
  step[axis(NcModalState.normal_axis)] = s.step_vector[2];
  return step;
}

// The position of sub-step i < n: a line's steps, or the arc by angle with its radius
// running from the start to the end radius and its rise along the normal axis (about the
// plane normal under a rotation). Under a rotation `out` keeps what it held where the arc
// has no direction.
void sub_step_position(int i, int n, std::array<double, 3>& out) {
  const SubStepStateRecord& s = SubStepState;
  const size_t a1 = axis(NcModalState.plane_axis_1), a2 = axis(NcModalState.plane_axis_2),
               an = axis(NcModalState.normal_axis);
  if (!is_arc_motion(NcModalState.motion)) {
    out[a1] = PathMove.start[a1] + i * s.step_vector[0];
    out[a2] = PathMove.start[a2] + i * s.step_vector[1];
    out[an] = PathMove.start[an] + i * s.step_vector[2];
    return;
  }
  const double arc_angle = i * s.arc_angle_step;
  const double t = double(i) / n;
  const double r = NcMove.start_radius * (1.0 - t) + NcMove.end_radius * t;
  const double c = std::cos(arc_angle), sn = std::sin(arc_angle);
  if (CoordTransformState.rotation_state == 0) {
    const double d1 = NcMove.start_dir[a1], d2 = NcMove.start_dir[a2];
    out[a1] = PathMove.centre[a1] + r * (c * d1 - sn * d2);
    out[a2] = PathMove.centre[a2] + r * (sn * d1 + c * d2);
    out[an] = PathMove.start[an] + i * s.step_vector[2];
  } else {
    offset_point_along_direction(PathMove.centre.data(), NcMove.start_dir.data(),
                                 NcMove.arc_binormal.data(), NcMove.plane_normal.data(), r, c,
                                 sn, i * NcMove.helix_rise / n, out.data());
  }
}

namespace {

// A run of consecutive sub-steps of the current move.
struct SubStepSpan {
  int first, last;
};

// The spans of sub-steps whose cut may reach the grid, in order and apart, as
// reachable_sub_steps leaves them (kept between moves for their room).
std::vector<SubStepSpan> g_reaching;

void add_reaching_span(int first, int last) {
  if (first > last) return;
  if (!g_reaching.empty() && g_reaching.back().last + 1 >= first)
    g_reaching.back().last = std::max(g_reaching.back().last, last);
  else
    g_reaching.push_back({first, last});
}

// The box a tool tip must lie in, in grid terms (tool_tip_position), for its cut to find
// a node.
struct ReachBox {
  std::array<double, 3> origin;
  size_t z;                    // the coordinate the tool shift is taken off
  double plan_lo, plan_hi[2];  // the tip's plan coordinates within them, both axes
  double top;                  // the tip at or below it (not for the scribing tool)
  bool plan_only;
};

ReachBox reach_box(double reach) {
  const WorkModelRecord& w = WorkModel;
  ReachBox b;
  b.origin = {w.origin_x, w.origin_y, 0.0};
  b.z = size_t(std::clamp(AxisMapping.z_axis_index, 0, 2));
  b.plan_lo = -reach;
  b.plan_hi[0] = (w.nx - 1) * w.pitch + reach;
  b.plan_hi[1] = (w.ny - 1) * w.pitch + reach;
  b.top = w.top_z;
  // The scribing kernel marks by the plan position alone; the others cut below the top.
  b.plan_only = CurrentTool.tool.type == kScribingTool;
  return b;
}

std::array<double, 3> grid_tip(const ReachBox& b, const std::array<double, 3>& p) {
  std::array<double, 3> tip;
  for (size_t k = 0; k < 3; ++k) tip[k] = p[k] - b.origin[k] + WorkOffsets.total[k];
  tip[b.z] -= CurrentTool.shift;
  return tip;
}

// Where the tips of sub-steps first..last lie (grid terms, as cut_at_tool_position finds
// them): within lo..hi on each axis; along the tool axis they move one way when
// `z_one_way`, so that the ends bound every one between.
struct SpanTips {
  std::array<double, 3> lo, hi;
  bool z_one_way;
};

// A span's tip at sub-step i < n, as the division places the tool there.
std::array<double, 3> tip_at_sub_step(const ReachBox& b, int i, int n) {
  ++RunControl.pass_over_positions;
  std::array<double, 3> p = PathMove.start;
  sub_step_position(i, n, p);
  return grid_tip(b, p);
}

// The moves whose tips the reach test follows: a line by its end tips (its positions move
// one way on every axis), an arc by a ball about its middle tip (along the normal axis
// without a rotation by its end tips).
struct MoveReach {
  int n;
  ReachBox box;
  bool arc;
  size_t one_way_axis;  // an arc's axis its tips move one way along (3: none)
  // An arc's sub-steps j and i lie at most |i - j| times `per_step` apart in its plane (or
  // anywhere, under a rotation), within `margin` of rounding.
  double per_step, margin;
  // The nodes within `reach` of a tip whose tip lies more than `floor` below them could be
  // cut or touched (the lowest point of the tool's underside, plus a margin); 0 reach: no
  // test by the nodes' heights (the scribing tool, the radius mill).
  double reach, floor;

  SpanTips tips(int first, int last) const {
    SpanTips t;
    const std::array<double, 3> a = tip_at_sub_step(box, first, n), b = tip_at_sub_step(box, last, n);
    for (size_t k = 0; k < 3; ++k) t.lo[k] = std::min(a[k], b[k]), t.hi[k] = std::max(a[k], b[k]);
    t.z_one_way = !arc || one_way_axis == box.z;
    if (!arc) return t;
    const int middle = first + (last - first) / 2;
    const std::array<double, 3> m = tip_at_sub_step(box, middle, n);
    const double size = std::max({std::abs(m[0]), std::abs(m[1]), std::abs(m[2])});
    const double ball =
        double(std::max(middle - first, last - middle)) * per_step * (1.0 + 1e-6) + margin +
        1e-12 * size;
    for (size_t k = 0; k < 3; ++k) {
      if (k == one_way_axis) continue;
      t.lo[k] = m[k] - ball;
      t.hi[k] = m[k] + ball;
    }
    return t;
  }

  // The highest a tip may stand for its cut to find a node within reach of tips inside the
  // plan box of t (above it, every node lies below the tool's underside).
  double ceiling(const SpanTips& t) const {
    const double p = WorkModel.pitch;
    const double top =
        grid_top_within(grid_index(std::floor((t.lo[0] - reach) / p)),
                        grid_index(std::ceil((t.hi[0] + reach) / p)),
                        grid_index(std::floor((t.lo[1] - reach) / p)),
                        grid_index(std::ceil((t.hi[1] + reach) / p)));
    return top + floor;
  }
};

// A leaf of the split by the nodes' heights spans no more than this many work pitches in
// plan; moves shorter than kLocalLeast sub-steps are not split by them.
constexpr double kLocalLeafPitches = 16.0;
constexpr int kLocalLeast = 16;

// Of sub-steps first..last (< n), those whose tip lies at or below the ceiling, the tips
// moving one way along the tool axis: found by halving.
void add_span_at_or_below(const MoveReach& m, int first, int last, double ceiling) {
  const size_t z = m.box.z;
  const double a = tip_at_sub_step(m.box, first, m.n)[z], b = tip_at_sub_step(m.box, last, m.n)[z];
  if (!(a > ceiling) && !(b > ceiling)) {  // also where a height is no number
    add_reaching_span(first, last);
    return;
  }
  if (a > ceiling && b > ceiling) return;
  // One end above, the other at or below: the boundary between them.
  int above = a > ceiling ? first : last, below = a > ceiling ? last : first;
  while (std::abs(above - below) > 1) {
    const int mid = above + (below - above) / 2;
    if (tip_at_sub_step(m.box, mid, m.n)[z] > ceiling) above = mid;
    else below = mid;
  }
  if (above < below) add_reaching_span(below, last);
  else add_reaching_span(first, below);
}

// The spans of sub-steps first..last (< n) whose tool may reach the grid: a part whose tips
// all miss the reach box, or lie above the work's top or the nodes in reach of them, is
// passed over; one within the box and below the top is taken whole (by the nodes' heights,
// once it spans a few blocks of nodes, as far as its tips lie no higher than those allow);
// any other part is halved, down to a few sub-steps taken as they are.
void add_reaching_spans(const MoveReach& m, int first, int last) {
  const SpanTips t = m.tips(first, last);
  const ReachBox& b = m.box;
  if (!std::isfinite(t.lo[0] + t.lo[1] + t.lo[2] + t.hi[0] + t.hi[1] + t.hi[2])) {
    add_reaching_span(first, last);
    return;
  }
  bool misses = !b.plan_only && t.lo[b.z] > b.top;
  bool within = b.plan_only || t.hi[b.z] <= b.top;
  for (size_t k = 0; k < 2; ++k) {
    misses = misses || t.hi[k] < b.plan_lo || t.lo[k] > b.plan_hi[k];
    within = within && t.lo[k] >= b.plan_lo && t.hi[k] <= b.plan_hi[k];
  }
  if (misses) return;
  const bool short_span = last - first < 8;
  if (m.reach > 0.0) {
    const double ceiling = m.ceiling(t);
    if (t.lo[b.z] > ceiling) return;
    const double leaf = kLocalLeafPitches * WorkModel.pitch;
    if (short_span || (t.hi[0] - t.lo[0] <= leaf && t.hi[1] - t.lo[1] <= leaf)) {
      if (t.z_one_way) add_span_at_or_below(m, first, last, ceiling);
      else add_reaching_span(first, last);
      return;
    }
  } else if (within || short_span) {
    add_reaching_span(first, last);
    return;
  }
  const int middle = first + (last - first) / 2;
  add_reaching_spans(m, first, middle);
  add_reaching_spans(m, middle + 1, last);
}

// The reach test by the nodes' heights for the current tool: the reach of its cut and the
// lowest point of its underside, less a margin against the rounding of the heights. None
// for the scribing tool (it marks by the plan position alone) and the radius mill (its
// underside dips below the ring).
void set_local_reach(MoveReach& m) {
  const int type = CurrentTool.tool.type;
  m.reach = type == kScribingTool || type == kRadiusMillTool ? 0.0 : widest_reach() + WorkModel.pitch;
  m.floor = -ToolProfile.running_floor[0] + 1e-3;
  if (!std::isfinite(m.reach + m.floor)) m.reach = 0.0;
}

// The sub-steps of a straight move whose cut can reach the grid: one span by the work's
// box and top, narrowed by the nodes' heights where it is long.
void reachable_line_sub_steps(int n) {
  const std::array<double, 3> step = line_step();
  const ReachBox b = reach_box(widest_reach() + std::hypot(step[0], step[1]) + WorkModel.pitch);
  double lo = 1.0, hi = double(n);
  const std::array<double, 3> tip = grid_tip(b, PathMove.start);  // at sub-step 0
  if (!b.plan_only) keep_within(tip[2], step[2], -HUGE_VAL, b.top, lo, hi);
  for (size_t k = 0; k < 2; ++k) keep_within(tip[k], step[k], b.plan_lo, b.plan_hi[k], lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) {  // no narrowing
    add_reaching_span(1, n);
    return;
  }
  if (lo > hi) return;
  const int first = int(std::clamp(lo, 1.0, double(n))), last = int(std::clamp(hi, 1.0, double(n)));
  MoveReach m{n, b, false, 3, 0.0, 0.0, 0.0, 0.0};
  set_local_reach(m);
  // The last sub-step is cut whatever it reaches.
  if (m.reach > 0.0 && std::min(last, n - 1) - first + 1 >= kLocalLeast) {
    add_reaching_spans(m, first, std::min(last, n - 1));
    if (last == n) add_reaching_span(n, n);
    return;
  }
  add_reaching_span(first, last);
}

// The sub-steps of an arc whose cut can reach the grid (the last one is always cut). Not
// narrowed under a rotation whose directions are not a unit pair at right angles (the
// placement then does not follow the angle alone).
void reachable_arc_sub_steps(int n) {
  const SubStepStateRecord& s = SubStepState;
  const double r0 = NcMove.start_radius, r1 = NcMove.end_radius;
  const double largest = std::max(std::abs(r0), std::abs(r1));
  const double angle = std::abs(s.arc_angle_step), widen = std::abs(r1 - r0) / n;
  MoveReach m{n, reach_box(widest_reach() + WorkModel.pitch), true, 3, 0.0, 0.0, 0.0, 0.0};
  if (CoordTransformState.rotation_state == 0) {
    // In the plane a chord is no longer than its arc; along the normal the rise is linear.
    const size_t a1 = axis(NcModalState.plane_axis_1), a2 = axis(NcModalState.plane_axis_2);
    const double d = std::hypot(NcMove.start_dir[a1], NcMove.start_dir[a2]);
    m.per_step = d * (largest * angle + widen);
    m.one_way_axis = axis(NcModalState.normal_axis);
  } else {
    const double* u = NcMove.start_dir.data();
    const double* v = NcMove.arc_binormal.data();
    const bool unit_pair = std::abs(vec3_length(u) - 1.0) < 1e-6 &&
                           std::abs(vec3_length(v) - 1.0) < 1e-6 &&
                           std::abs(vec3_dot(u, v)) < 1e-6;
    if (!unit_pair) {
      add_reaching_span(1, n);
      return;
    }
    m.per_step = largest * angle * (1.0 + 1e-5) + widen +
                 std::abs(NcMove.helix_rise / n) * vec3_length(NcMove.plane_normal.data());
  }
  const double size = std::max({largest, std::abs(PathMove.centre[0]),
                                std::abs(PathMove.centre[1]), std::abs(PathMove.centre[2])});
  // The positions come within a few units in the last place of the centre and the radius
  // (some 1e-15 of them); a wider margin would keep, of an arc of 2^31 sub-steps with a huge
  // radius, every sub-step within it of the work.
  m.margin = 1e-3 + 1e-12 * size;
  if (!std::isfinite(m.per_step) || !std::isfinite(m.margin)) {
    add_reaching_span(1, n);
    return;
  }
  if (n - 1 >= kLocalLeast) set_local_reach(m);
  add_reaching_spans(m, 1, n - 1);
}

// The sub-steps of a line, rapid or arc move whose cut can reach the grid: g_reaching.
// Outside them the tool tip is above the work or the tool stands farther from the grid
// than it reaches, so the cut finds no node there, as cut_at_tool_position decides it (the
// scribing tool by its plan position only; the radius-mill kernel by the same tool
// position test as the others). Not narrowed: the optimised NC output (it records every
// sub-step) and RunControl.pass_over_sub_steps 0; nor a scribing move whose sub-steps
// each alarm or check a limit: the scribing kernel keeps the results of the cut before,
// so a touch left there stands for every sub-step of the move.
void reachable_sub_steps(int n) {
  g_reaching.clear();
  const CutStepResultRecord& r = CutStepResult;
  const bool scribe_kept_touch =
      CurrentTool.tool.type == kScribingTool && (r.touched || r.contact > 0) &&
      (alarm_step() || (r.touched && limit_kind_of_pocket(CurrentTool.number) != 0));
  if (RunState.optimise_output || !RunControl.pass_over_sub_steps || n < 3 || scribe_kept_touch) {
    add_reaching_span(1, n);
    return;
  }
  if (is_arc_motion(NcModalState.motion))
    reachable_arc_sub_steps(n);
  else
    reachable_line_sub_steps(n);
}

// A plunge: a line or rapid move straight down the tool axis, its plan position fixed. Each
// sub-step leaves every node under the tool at the lower of its own height and the tool's
// there; the tool's shape over the nodes stays and it only goes lower. So once its reach no
// longer changes, sub-steps i to n - 1 leave the heights, cells and line numbers that one cut
// at n - 1 leaves, and sub-step n finds what it would find after all of them: heights keep
// falling below the work's bottom, so every sub-step of a deep plunge cuts (or, where single
// precision steps by more than a sub-step, every few), but their sum is that one cut. This
// holds while no sub-step of the stretch can alarm, measure or record otherwise than every
// other one does: plunge_cut decides that for the move, plunge_settled_after for the
// sub-step just cut.

// With the edge length checked: a node that sub-step i > 1 lowers lies no higher than the
// tool left it at i - 1, so it cannot stand above the edge's end while the drop of a
// sub-step plus the highest the cutting part stands over a node stays below the edge length
// (the heights and the edge's end are both rounded to single precision, and rounding keeps
// their order). The margin takes in the rounding of the sub-step positions.
bool edge_ends_stay_above(double drop) {
  const WorkModelRecord& w = WorkModel;
  const ToolProfileRecord& p = ToolProfile;
  // The tip's plan position as tool_tip_position has it at every sub-step of the move.
  const double tip[3] = {PathMove.start[0] - w.origin_x + WorkOffsets.total[0],
                         PathMove.start[1] - w.origin_y + WorkOffsets.total[1], 0.0};
  const CuttingPart part = current_cutting_part();
  double highest = 0.0;
  int c0, c1, r0, r1;
  if (tool_footprint_nodes(tip, p.edge_radius, w.pitch, w.nx, w.ny, 0, 0.0, 0.0, c0, c1, r0, r1)) {
    for (int r = std::max(r0, 0); r <= std::min(r1, w.last_row); ++r) {
      const double dy = tip[1] - double(r) * w.pitch, dy2 = dy * dy;
      for (int c = std::max(c0, 0); c <= std::min(c1, w.last_col); ++c) {
        const double dx = tip[0] - double(c) * w.pitch, d2 = dx * dx + dy2;
        if (d2 <= p.edge_radius_sq) highest = std::max(highest, cutting_part_height(part, d2));
      }
    }
  }
  const double edge = CurrentTool.tool.edge_length;
  const double size = std::abs(PathMove.start[2]) + std::abs(PathMove.end[2]) +
                      std::abs(WorkOffsets.total[2]) + std::abs(CurrentTool.shift) + edge + highest;
  return std::isfinite(size) && highest + drop + 64.0 * DBL_EPSILON * size < edge;
}

// How the sub-steps of a plunge are cut: `settles` when the settled stretch may be cut as
// one; `pausing_alarms` when every cut into material alarms at rapid feed with the check
// pausing the run ("INTERFERENCE" STOP), so that the run goes on to the move's end; then the
// last `tail` sub-steps before the end are still cut one by one (recording_plunge_tail).
struct PlungeCut {
  bool settles = false;
  bool pausing_alarms = false;
  int64_t tail = 0;
};

// A plunge into material at rapid feed records the interference position of every cut that
// lowers a node, and the run keeps the last. Single precision lowers a node under the tool
// again only once the tool has dropped by a float step at the node's height, so the nodes
// a settled plunge keeps lowering are each lowered again within every run of this many
// sub-steps (four float steps at the largest height a lowered node can take, between the
// lowest tip height plus the lowest part of the profile and the work's top, which no
// height exceeds): cut one by one at the end of the stretch, they hold the last cut that
// lowers a node, as the full walk has it. -1 when that is not a finite count.
int64_t recording_plunge_tail(double step_z) {
  const double shift = CurrentTool.shift, offset = WorkOffsets.total[2];
  const double z0 = PathMove.start[2] + offset - shift, z1 = PathMove.end[2] + offset - shift;
  const double largest = std::max(std::abs(z0), std::abs(z1)) +
                         std::abs(ToolProfile.running_floor[0]) + std::abs(WorkModel.top_z) + 1.0;
  if (!(largest < double(FLT_MAX)) || !(std::abs(step_z) > 0.0)) return -1;
  const float f = float(largest);
  const double spacing = double(std::nextafter(f, HUGE_VALF)) - double(f);
  const double tail = std::ceil(4.0 * spacing / std::abs(step_z)) + 2.0;
  return tail < double(INT_MAX) ? int64_t(tail) : -1;
}

PlungeCut plunge_cut(int n) {
  const PlungeCut none;
  const int mode = RunState.run_mode, motion = NcModalState.motion;
  if (!RunControl.pass_over_sub_steps || n < 4 || RunState.optimise_output ||
      (motion != kMotionRapid && motion != kMotionLine) || AxisMapping.z_axis_index != 2)
    return none;
  // The skip run plays a sound at every change between cutting and air, which the sub-steps
  // of a deep plunge make as single precision rounds them.
  if (!(mode == kRunResult || (mode == kRunSkip && !DefineSettings.sound))) return none;
  const std::array<double, 3> step = line_step();
  if (step[0] != 0.0 || step[1] != 0.0 || !(step[2] < 0.0)) return none;
  // No sub-step may alarm, record a limit or mark (the radius offset's "PENKI"), nor a
  // watch node park the run; but a move into material at rapid feed with its check pausing
  // alarms at every cut alike and goes on, unless the detailed interference report records
  // each of those cuts.
  const bool rapid = motion == kMotionRapid;
  PlungeCut cut;
  cut.pausing_alarms =
      CheckModes.rapid > 0 && (rapid || NcModalState.feed >= DefineSettings.rapid_feedrate);
  if (cut.pausing_alarms &&
      (CheckModes.rapid != 2 || (InterferenceLog.use_interference2 && InterferenceLog.file)))
    return none;
  if (CheckModes.spindle > 0 && (NcModalState.spindle == 0 || spindle_out_of_range()))
    return none;
  if (RunState.limit_alarm == 1 || limit_kind_of_pocket(CurrentTool.number) != 0) return none;
  if (ControllerDef.check_radius_offset[3] && CutterCompState.radius_interference == 1)
    return none;
  const int64_t watch = WatchNode.node_index;
  if (!AppState.batch_mode && watch >= 0 && watch < int64_t(WorkModel.nx) * WorkModel.ny)
    return none;
  if (cut.pausing_alarms) {
    cut.tail = recording_plunge_tail(step[2]);
    if (cut.tail < 0) return none;
  }
  cut.settles = true;
  // The scribing kernel marks by the plan position alone: every sub-step marks alike.
  const int type = CurrentTool.tool.type;
  if (type == kScribingTool) return cut;
  // The radius mill's kernel passes over the nodes at or below the tool height of the node
  // before in the half-row, and its underside drops from the disc to the ring: where that
  // drop exceeds a sub-step, a deep plunge cuts the nodes there only every other sub-step,
  // and what the last sub-step finds depends on how many came before.
  if (type == kRadiusMillTool) return none;
  // The clearance test of a rapid move records contacts.
  if (rapid && !RunState.fast_run && DefineSettings.tool_clearance_mode != 0) return none;
  // A neck, holder or attachment beyond the edge alarms or is measured when it meets the
  // work; only cut with it ("ARBOR CHECK" CUT) or ignored (NO) it changes nothing but the
  // heights.
  const ToolProfileRecord& p = ToolProfile;
  const bool beyond_edge =
      p.shank_radius_sq > p.edge_radius_sq || CurrentTool.arbor.present || p.attachment_check == 1;
  if (beyond_edge && CheckModes.arbor != 0 && CheckModes.arbor != 2) return none;
  // Into material at rapid feed the cutting part's nodes are tested for nothing else.
  if (cut.pausing_alarms) return cut;
  // The edge length measured ("HEIGHT CHECK" OUTPUT) keeps the largest gap under the tip,
  // which rounding decides sub-step by sub-step; the chip width checked alarms at every cut
  // near the axis.
  if (CheckModes.edge_length == 1 || (p.chip_radius_sq > 0.0 && CheckModes.tip >= 2)) return none;
  if (CheckModes.edge_length != 0 && !edge_ends_stay_above(-step[2])) return none;
  return cut;
}

// The tool's reach (reach_radius of the cut) stays from tip height z down: every holder
// section and attachment step below the top, or the arbor check off.
bool reach_settled(double z) {
  if (CheckModes.arbor == 0) return true;
  const ToolProfileRecord& p = ToolProfile;
  const double top = WorkModel.top_z;
  if (p.attachment_check == 1) {
    const int m =
        std::clamp(CurrentTool.attachment.count, 0, int(p.attachment_radius.size()) - 1);
    for (int k = 0; k < m; ++k)
      if (!(z + p.attachment_bottom[size_t(k)] < top)) return false;
  }
  if (CurrentTool.arbor.present) {
    const int count = std::clamp(CurrentTool.arbor.count, 0, 10);
    for (int k = 0; k < count; ++k)
      if (!(z + p.holder_bottom[size_t(k)] < top)) return false;
  }
  return true;
}

// After the sub-step just cut, the rest of a settling plunge may be cut as one: the tip
// below the top and the reach settled. Not after an alarm step, but where every cut of a
// plunge into material at rapid feed alarms with its check pausing: after one of them that
// hit nothing else, once no detailed interference report is in use (an alarm step with
// no report open looks for one, so that must have been an alarm step then).
bool plunge_settled_after(const PlungeCut& plunge) {
  const bool alarm = RunState.step_state == 4;
  if (plunge.pausing_alarms) {
    const CutStepResultRecord& r = CutStepResult;
    const InterferenceLogRecord& log = InterferenceLog;
    if (log.file ? log.use_interference2 != 0 : !alarm) return false;
    if (alarm && (r.arbor_hit || r.side_hit || r.attachment_hit || r.edge_hit || r.chip_hit ||
                  RunState.limit_alarm == 1))
      return false;
  } else if (alarm) {
    return false;
  }
  if (CurrentTool.tool.type == kScribingTool) return true;
  double tip[3];
  tool_tip_position(tip);
  return tip[2] <= WorkModel.top_z && reach_settled(tip[2]);
}

// Into material at rapid feed with its check pausing, whether the alarm of a cut writes no
// line of its own: the fast run writes none; a classic run none while the report it writes
// is not the detailed one ("interference2.txt"), which an alarm step with no report open
// looks for, so that the sub-step just cut must have been one then.
bool alarms_unrecorded() {
  const InterferenceLogRecord& log = InterferenceLog;
  if (RunState.fast_run) return true;
  return log.file ? log.use_interference2 == 0 : RunState.step_state == 4;
}

// The skip run passes over a stretch of sub-steps only from this length on: each sub-step
// of a shorter one shows its tool position.
constexpr int64_t kSkipRunLeastPassed = 1 << 14;
// A stretch of a move nearly along the tool axis is taken from this length on; after none
// was found, the next is looked for that many sub-steps later, the wait doubling up to the
// most.
constexpr int kSettledLeast = 8;
constexpr int64_t kSettledMostWait = 256;

// An area to repaint that takes in every screen point.
constexpr DirtyRectRecord kWholeScreen{100000, 100000, -100000, -100000};

// The one cut that stands for a settled stretch makes no edge-length test: the gap it spans
// is not a sub-step's, and plunge_cut has shown that none of those finds one.
struct EdgeTestPaused {
  int kept = CheckModes.edge_length, kept_in_context = CutContext.edge_length_check;
  EdgeTestPaused() { CheckModes.edge_length = CutContext.edge_length_check = 0; }
  ~EdgeTestPaused() {
    CheckModes.edge_length = kept;
    CutContext.edge_length_check = kept_in_context;
  }
  EdgeTestPaused(const EdgeTestPaused&) = delete;
  EdgeTestPaused& operator=(const EdgeTestPaused&) = delete;
};

// The reach test of a curve's sub-steps: false when the tool, anywhere in the hull the
// samples' path points lie in (as make_path_move places them), stands farther from the grid
// than it reaches or above the work (the scribing tool by its plan position alone), as
// reachable_sub_steps decides for a straight move. Empty (every sub-step cut) where that
// narrows nothing.
NurbsReach nurbs_grid_reach() {
  const int mode = RunState.run_mode;
  if (RunState.optimise_output || mode == kRunReal || mode == kRunSkip) return {};
  return [](const std::vector<std::array<double, 3>>& hull) {
    const WorkModelRecord& w = WorkModel;
    const int type = CurrentTool.tool.type;
    const size_t z = size_t(std::clamp(AxisMapping.z_axis_index, 0, 2));
    const double reach = widest_reach() + w.pitch;
    const double span[2] = {(w.nx - 1) * w.pitch, (w.ny - 1) * w.pitch};
    const std::array<double, 3> origin{w.origin_x, w.origin_y, 0.0};
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::array<double, 3> p : hull) {
      if (CutterCompState.length_mode != 0) p[z] += CutterCompState.length_offset;
      transform_point(p);
      p[z] -= CurrentTool.shift;
      for (size_t k = 0; k < 3; ++k) {
        const double v = p[k] - origin[k] + WorkOffsets.total[k];
        lo[k] = std::min(lo[k], v);
        hi[k] = std::max(hi[k], v);
      }
    }
    // Against rounding in the hull and in the path points (which snap below 1e-6 to 0).
    const auto margin = [](double a, double b) {
      return 1e-3 + 1e-9 * std::max(std::abs(a), std::abs(b));
    };
    for (size_t k = 0; k < 2; ++k)
      if (hi[k] < -reach - margin(lo[k], hi[k]) || lo[k] > span[k] + reach + margin(lo[k], hi[k]))
        return false;
    if (type != kScribingTool && lo[2] > w.top_z + margin(lo[2], hi[2])) return false;
    // Above every node in reach of the hull, by the lowest point of the tool's underside.
    if (type != kScribingTool && type != kRadiusMillTool) {
      const double near = reach + margin(lo[0], hi[0]) + margin(lo[1], hi[1]);
      const double top = grid_top_within(grid_index(std::floor((lo[0] - near) / w.pitch)),
                                         grid_index(std::ceil((hi[0] + near) / w.pitch)),
                                         grid_index(std::floor((lo[1] - near) / w.pitch)),
                                         grid_index(std::ceil((hi[1] + near) / w.pitch)));
      if (lo[2] + ToolProfile.running_floor[0] > top + margin(lo[2], hi[2])) return false;
    }
    return true;
  };
}

}  // namespace

int sub_step_count(double move_length, double move_pitch, int tool_type, double diameter) {
  const double pitch = move_pitch > 0.0 && std::isfinite(move_pitch) ? move_pitch : 1.0;
  double n = std::ceil(move_length / pitch);
  if (tool_type == kScribingTool && diameter > 0.0) {
    const double scribe = std::trunc(2.0 * move_length / diameter + 0.99);
    if (scribe > n) n = scribe;
  }
  if (!(n >= 1.0)) return 1;  // also NaN
  return n >= double(INT_MAX) ? INT_MAX : int(n);
}

double current_move_length() {
  const std::array<double, 3>& v = NcMove.work_vector;
  if (!is_arc_motion(NcModalState.motion))
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double rise = CoordTransformState.rotation_state == 0
                          ? v[axis(NcModalState.normal_axis)]
                          : NcMove.helix_rise;
  return std::sqrt(NcMove.arc_length * NcMove.arc_length + rise * rise);
}

int divide_current_move() {
  SubStepStateRecord& s = SubStepState;
  s.move_length = current_move_length();
  if (s.move_length < ControllerDef.unit_value) return 0;
  const int n =
      !RunState.fast_run ? sub_step_count(s.move_length, DefineSettings.move_pitch,
                                          CurrentTool.tool.type, CurrentTool.tool.diameter)
      : s.pure_z ? 1
                 : fast_sub_step_count(s.move_length, DefineSettings.move_pitch);
  set_up_division(n);
  return n;
}

void place_tool_at_sub_step(int i, int n) {
  if (i == n) {
    ToolPosition = PathMove.end;
    return;
  }
  if (is_arc_motion(NcModalState.motion)) SubStepState.arc_angle = i * SubStepState.arc_angle_step;
  sub_step_position(i, n, ToolPosition);
}

int run_exit_requested() {
  if (RunControl.exit_requested) return 1;
  // Without waiting for the pump's turn, which hands on one message every 3 seconds.
  void* const main = AppWindows.main_window;
  return close_requested(main) && close_after_run(main) ? 1 : 0;
}

int escape_key_pressed() {
  if (run_exit_requested()) return 1;
  // A press since the last read counts too: a tap between two polls still stops the run.
  return SyncSettings.sync_mode == 0 && is_foreground_window(AppWindows.main_window) &&
         key_down_or_tapped(DefineSettings.escape_key);
}

void stop_run_by_escape() {
  if (DefineSettings.sound) sound_stop();
  RunState.stop_requested = 1;
  if (CommandLineRequest.exit_after_run) AppState.exit_code = -1;
}

namespace {

// Sub-steps whose tool cannot reach the grid, the tool already at the last of them: counted
// as air steps with nothing cut, the escape key polled once where each of them would poll
// it. False when the escape key stopped the run.
bool pass_air_sub_steps(int64_t count, bool poll) {
  // The scribing kernel leaves the results of the cut before as they are.
  if (CurrentTool.tool.type != kScribingTool) {
    CutStepResult = {};
    InterferencePoint.nearest_distance = 1.0e5;
    InterferencePoint.farthest_distance = 0.0;
  }
  RunControl.sub_steps += count;
  RunControl.passed_sub_steps += count;
  set_step_state();
  if (poll && escape_key_pressed()) {
    stop_run_by_escape();
    return false;
  }
  // The real run clears a stop request after every sub-step's key poll.
  if (RunState.run_mode == kRunReal) RunState.stop_requested = 0;
  return true;
}

// Whether the sub-steps of the current move may be cut in stretches by the workers
// (cut_sub_steps_together): in the classic result run with slices, where nothing between
// two sub-steps looks at the grid or hands messages on, where no check keeps its own record
// per sub-step (the optimised output, the limit kinds, the required lengths above the edge
// that move the reach), and where not every cut alarms (a rapid feed or the spindle checked
// as stopped or out of range: the run ends at the first cut then).
bool stretches_fit(int n) {
  if (n < 2 || RunState.run_mode != kRunResult || RunState.fast_run || RunState.optimise_output ||
      AppState.pump_enabled == 1 || cut_worker_slices() < 2)
    return false;
  if (CheckModes.arbor == 1 || limit_kind_of_pocket(CurrentTool.number) != 0) return false;
  const int type = CurrentTool.tool.type;
  if (type == kScribingTool || type == kRadiusMillTool) return false;
  if (CheckModes.rapid > 0 &&
      (NcModalState.motion == kMotionRapid || NcModalState.feed >= DefineSettings.rapid_feedrate))
    return false;
  if (CheckModes.spindle > 0 && (NcModalState.spindle == 0 || spindle_out_of_range())) return false;
  return true;
}

// A stretch of sub-steps cut together, taken one by one as the loop comes to them.
struct TakenStretch {
  int from = 1, to = 0;  // the sub-steps of the stretch in hand
  int taken = 0;         // how many of them the loop took
  int declined_to = 0;   // the sub-steps of the last stretch declined are cut one by one
  std::vector<SubStepCut> steps;

  // The positions of sub-steps i..last (at most as many as a stretch takes) handed over;
  // true when they were cut together. The tool stays at sub-step i. A stretch declined is
  // not offered again before the sub-steps it held are cut: the next offer holds the ones
  // after them; when the engine takes no stretch of the move's cuts, none is offered.
  bool start(int i, int last, int n) {
    end();
    if (i <= declined_to) return false;
    const int most = sub_steps_cut_together();
    if (most < 2) {  // not for this move's cuts
      declined_to = last;
      return false;
    }
    const int count = std::min(last - i + 1, most);
    if (count < 2) return false;
    const WorkModelRecord& w = WorkModel;
    const SubStepStateRecord& s = SubStepState;
    steps.resize(size_t(count));
    std::array<double, 3> previous = s.previous_point;
    for (int j = 0; j < count; ++j) {
      place_tool_at_sub_step(i + j, n);
      SubStepCut& c = steps[size_t(j)];
      c.relative_position = {ToolPosition[0] - w.origin_x, ToolPosition[1] - w.origin_y,
                             ToolPosition[2]};
      c.tool_position = ToolPosition;
      c.previous_point = previous;
      c.step_x = s.step_vector[0];
      c.step_y = s.step_vector[1];
      c.step_z = s.step_vector[2];
      c.sub_step_index = 0;  // as cut_sub_step numbers it in the result run
      previous = ToolPosition;
    }
    place_tool_at_sub_step(i, n);
    const int cut = cut_sub_steps_together(steps.data(), count, w.heights, w.cells, w.line_numbers,
                                           w.nx, w.ny, w.last_col, w.last_row, w.pitch,
                                           w.pitch_squared, RunState.run_mode);
    if (cut == 0) {
      declined_to = i + count - 1;
      return false;
    }
    from = i;
    to = i + cut - 1;
    taken = 0;
    return true;
  }

  // Sub-step i of the stretch as cut_sub_step leaves it (the tool already placed).
  void take(int i) {
    SubStepStateRecord& s = SubStepState;
    const WorkModelRecord& w = WorkModel;
    s.relative_position = {ToolPosition[0] - w.origin_x, ToolPosition[1] - w.origin_y,
                           ToolPosition[2]};
    set_cut_context_position();
    take_sub_step_cut(i - from);
    taken = i - from + 1;
    if (i == to) end();
  }

  // The stretch ended: every sub-step taken, or the run left it early.
  void end() {
    if (to < from) return;
    end_sub_step_cuts(taken);
    from = 1;
    to = 0;
    taken = 0;
  }
};

}  // namespace

int cut_move_in_substeps() {
  const int n = divide_current_move();
  if (n == 0) return kMoveSkipped;
  build_cut_context();
  reachable_sub_steps(n);
  size_t span = 0;  // the first span of g_reaching not ended before the sub-step
  // Sub-steps that draw nothing poll the keys in the classic result run and the real run;
  // the real and the skip run show the tool position at every sub-step and pass over only
  // long stretches.
  const int run_mode = RunState.run_mode;
  const bool air_steps_poll =
      (run_mode == kRunResult && !RunState.fast_run) || run_mode == kRunReal;
  const int64_t least_passed =
      run_mode == kRunSkip || run_mode == kRunReal ? kSkipRunLeastPassed : 1;
  const PlungeCut plunge = plunge_cut(n);
  bool stood = false;  // the settled stretch of the plunge was cut as one
  int last_cut = 0;    // the last sub-step cut on its own
  // A move nearly along the tool axis: stretches of its sub-steps are looked for from the
  // sub-step after a cut, and after one is not found, again only a while later.
  const SettledStretches settled =
      plunge.settles ? SettledStretches{} : settled_stretches_of_move(n);
  const int settled_least = int(std::max<int64_t>(kSettledLeast, least_passed));
  int64_t settled_next = 2, settled_wait = 1;
  const bool stretches = !plunge.settles && !settled.on && stretches_fit(n);
  TakenStretch stretch;
  // 64-bit, so the count may be INT_MAX without the increment overflowing.
  for (int64_t k = 1; k <= n; ++k) {
    int i = int(k);
    while (span < g_reaching.size() && g_reaching[span].last < i) ++span;
    const bool reaches = span < g_reaching.size() && g_reaching[span].first <= i;
    // Sub-steps that cannot reach the grid are air steps: they are counted and the tool
    // goes to the last of them, exactly where the full division puts it. The skip run's
    // first sub-step clears the area to repaint: it is always cut.
    const int skipped_to =
        span < g_reaching.size() ? std::min(g_reaching[span].first, n) - 1 : n - 1;
    if (i < n && !reaches && skipped_to - i + 1 >= least_passed &&
        !(i == 1 && run_mode == kRunSkip)) {
      place_tool_at_sub_step(skipped_to, n);
      k = skipped_to;
      if (!pass_air_sub_steps(skipped_to - i + 1, air_steps_poll)) break;
      continue;
    }
    // The stretch of a settled plunge ends at sub-step n - 1, or before the tail cut one by
    // one.
    const int64_t stretch_end = int64_t(n) - 1 - plunge.tail;
    const bool stands_for_stretch = plunge.settles && !stood && i > 1 && last_cut == i - 1 &&
                                    stretch_end + 1 - i >= std::max<int64_t>(2, least_passed) &&
                                    plunge_settled_after(plunge);
    int settled_to = 0;  // the last sub-step of a stretch found from i
    if (settled.on && !stands_for_stretch && i > 1 && i < n && last_cut == i - 1 &&
        i >= settled_next && (!settled.pausing || alarms_unrecorded())) {
      bool cut_next = false;
      const int e = settled_stretch_end(settled, i, n, settled_least, cut_next);
      if (e >= i) {
        settled_to = e;
        settled_wait = 1;
        // The sub-step after it records the interference point: it is cut on its own.
        if (cut_next) settled_next = int64_t(e) + 2;
      } else {
        settled_next = i + settled_wait;
        settled_wait = std::min(2 * settled_wait, kSettledMostWait);
      }
    }
    if (settled_to && settled.rising) {
      // Going up, none of them cuts anything: air steps, the tool at the last of them.
      place_tool_at_sub_step(settled_to, n);
      k = settled_to;
      if (!pass_air_sub_steps(settled_to - i + 1, air_steps_poll)) break;
      last_cut = settled_to;
      continue;
    }
    if (stands_for_stretch || settled_to) {
      // The plunge has settled, or the stretch holds: sub-steps i to its end are counted
      // and cut as one at its end.
      const int64_t end = stands_for_stretch ? stretch_end : settled_to;
      const int64_t passed = end - i;
      RunControl.sub_steps += passed;
      RunControl.passed_sub_steps += passed;
      k = i = int(end);
      stood = stood || stands_for_stretch;
    }
    SubStepState.previous_point = i == 1 ? PathMove.start : ToolPosition;
    // The one cut takes its move from the sub-step before it, as the walk's last cut does.
    if (settled_to) sub_step_position(i - 1, n, SubStepState.previous_point);
    place_tool_at_sub_step(i, n);
    if (stands_for_stretch || settled_to) {
      EdgeTestPaused paused;
      cut_sub_step(i, i);
      // On the screen the nodes passed through every height of the stretch.
      if (RunState.run_mode == kRunSkip && !AppState.batch_mode) DirtyRect = kWholeScreen;
    } else if (stretches &&
               (i <= stretch.to || stretch.start(i, reaches ? g_reaching[span].last : n, n))) {
      stretch.take(i);
    } else {
      cut_sub_step(i, i);
    }
    last_cut = i;
    ++RunControl.sub_steps;
    set_step_state();

    const int mode = RunState.run_mode;
    const bool alarm = RunState.step_state == 4;
    if (mode == kRunReal || mode == kRunSkip) {
      const bool draw = mode == kRunReal ? RunState.step_state == 1 || alarm : i == n || alarm;
      if (draw) repaint_after_sub_step();
      if (!draw && mode == kRunSkip) continue;
    }
    if (alarm && !RunState.fast_run) {
      if (!InterferenceLog.file) open_interference2_log();
      if (InterferenceLog.use_interference2 && InterferenceLog.file) {
        format_interference2_line();
        write_interference2_position(i, n);
      }
      if ((mode == kRunReal || mode == kRunSkip) && check_interference_stop()) break;
    } else if (alarm && mode == kRunSkip && check_interference_stop()) {
      break;
    }
    if (mode == kRunReal || mode == kRunSkip) {
      if (escape_key_pressed()) {
        stop_run_by_escape();
        break;
      }
      RunState.stop_requested = 0;
    }
    if (alarm && check_interference_stop()) break;
    if (RunState.fast_run) continue;  // mode 3 polls the keys once per turn
    if (escape_key_pressed()) {
      stop_run_by_escape();
      break;
    }
  }
  stretch.end();

  if (RunState.stop_requested == 1 ||
      (RunState.step_state == 4 && check_interference_stop())) {
    finish_run();
    return kMoveEndedRun;
  }
  return kMoveCut;
}

int cut_nurbs_in_substeps() {
  build_cut_context();
  begin_nurbs_path_moves();
  for_each_nurbs_sample(DefineSettings.move_pitch, false, [](const NurbsSample& sample) {
    make_nurbs_sample_path_move(sample.point);
    if (sample.passed > 0) {
      // Sub-steps whose tool cannot reach the grid are air steps: counted, the tool at the
      // last of them.
      ToolPosition = PathMove.end;
      return pass_air_sub_steps(sample.passed, true);
    }
    SubStepStateRecord& s = SubStepState;
    s.previous_point = PathMove.start;
    s.step_length = vec3_distance(PathMove.start.data(), PathMove.end.data());
    ToolPosition = PathMove.end;
    cut_sub_step(sample.index, 1);
    ++RunControl.sub_steps;
    set_step_state();

    const int mode = RunState.run_mode;
    const bool alarm = RunState.step_state == 4;
    if (is_drawing_mode(mode)) {
      const bool draw = mode == kRunReal && RunState.step_state != 2 ? true : sample.last || alarm;
      if (draw) repaint_after_sub_step();
      if (!draw && mode == kRunSkip) return true;
    }
    if (alarm && is_drawing_mode(mode) && check_interference_stop()) return false;
    if (is_drawing_mode(mode)) {
      if (escape_key_pressed()) {
        stop_run_by_escape();
        return false;
      }
      RunState.stop_requested = 0;
    }
    if (alarm && check_interference_stop()) return false;
    if (escape_key_pressed()) {
      stop_run_by_escape();
      return false;
    }
    // The end of a span.
    if (sample.step == sample.steps &&
        (RunState.stop_requested == 1 ||
         (RunState.step_state == 4 && check_interference_stop())))
      return false;
    return true;
  }, nurbs_grid_reach());

  const bool ended = RunState.stop_requested == 1 ||
                     (RunState.step_state == 4 && check_interference_stop());
  // The end reason still sees the curve's motion.
  if (ended) finish_run();
  NcModalState.motion = kMotionRapid;
  return ended ? kMoveEndedRun : kMoveCut;
}

int fast_sub_step_count(double move_length, double move_pitch) {
  const double pitch = move_pitch > 0.0 && std::isfinite(move_pitch) ? move_pitch : 1.0;
  const double n = std::trunc(move_length / pitch + 0.99);
  if (!(n >= 1.0)) return 1;  // also NaN
  return n >= double(INT_MAX) ? INT_MAX : int(n);
}

namespace {

// The whole-move kernel takes the move: a line that is not pure-Z at one Z, or any line of
// a ball; an arc at one coordinate along its plane normal, in the XY plane or with a ball.
// The radius mill's disc and the scribe's undo-copy depth are not in the profile, and an
// arc tilted by a rotation has its normal off the plane's axis: those go to sub-steps.
bool whole_move_fits() {
  const int type = CurrentTool.tool.type;
  if (type == kRadiusMillTool || type == kScribingTool) return false;
  const bool ball = type == kBallTool;
  const int motion = NcModalState.motion;
  if (motion == kMotionRapid || motion == kMotionLine) {
    if (SubStepState.pure_z) return false;
    const size_t z = axis(AxisMapping.z_axis_index);
    return PathMove.start[z] == PathMove.end[z] || ball;
  }
  if (!is_arc_motion(motion)) return false;
  // An arc whose end radius differs from its start radius is a spiral: the kernel cuts a
  // circle.
  if (std::fabs(std::fabs(NcMove.end_radius) - std::fabs(NcMove.start_radius)) > 1e-4)
    return false;
  const size_t n = axis(NcModalState.normal_axis);
  if (PathMove.start[n] != PathMove.end[n]) return false;
  if (CoordTransformState.rotation_state != 0) {
    const auto& pn = NcMove.plane_normal;
    for (size_t k = 0; k < 3; ++k)
      if (k != n && pn[k] != 0.0) return false;
  }
  return n == 2 || ball;
}

}  // namespace

namespace {

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// In mode 3 the sub-steps of a ramp or helix of a flat-bottomed tool are cut in one
// pass when nothing but the flat cutting part can act at any of them: no test that alarms
// or marks (rapid feed, spindle, edge length, chip width, "PENKI", the watch node, a limit
// kind) and nothing above the cutting part that reaches the work (arbor switch 0, or the
// lowest part above it over the work's top at the lowest sub-step). The pass leaves what
// one cut per sub-step leaves: heights, cells, line numbers, the last sub-step's touched
// state, the step state; not the required lengths, which the fast run does not write.
bool one_pass_fits() {
  if (!RunControl.one_pass_sub_steps || !RunState.fast_run || RunState.run_mode != kRunResult ||
      RunState.optimise_output ||
      (NcModalState.motion != kMotionLine && !is_arc_motion(NcModalState.motion)))
    return false;
  const int type = CurrentTool.tool.type;
  if (type == kRadiusMillTool || type == kScribingTool) return false;
  const ToolProfileRecord& p = ToolProfile;
  const CuttingPart part = current_cutting_part();
  if (!(part.tip_sq >= p.edge_radius_sq && part.bottom_form == kFlatBottom)) return false;
  if (CheckModes.rapid > 0 && NcModalState.feed >= DefineSettings.rapid_feedrate) return false;
  if (CheckModes.spindle > 0 && (NcModalState.spindle == 0 || spindle_out_of_range())) return false;
  if (CheckModes.arbor == 1 || CheckModes.edge_length >= 2) return false;
  if (p.chip_radius_sq > 0.0 && CheckModes.tip > 0) return false;
  if (ControllerDef.check_radius_offset[3] && CutterCompState.radius_interference == 1) return false;
  if (limit_kind_of_pocket(CurrentTool.number) != 0) return false;
  const int64_t watch = WatchNode.node_index;
  if (!AppState.batch_mode && watch >= 0 && watch < int64_t(WorkModel.nx) * WorkModel.ny) return false;
  return true;
}

// The one-pass cut of the current move (one_pass_fits); -1 when it does not take the move
// (nothing cut, the tool where it was).
int cut_move_in_one_pass() {
  SubStepStateRecord& s = SubStepState;
  const int n = divide_current_move();
  if (n == 0) return kMoveSkipped;
  build_cut_context();
  constexpr int kMostSteps = 1 << 20;
  if (n < 2 || n > kMostSteps || s.pure_z) return -1;
  const std::array<double, 3> tool_before = ToolPosition;
  static thread_local std::vector<FlatStepCut> steps;
  steps.assign(size_t(n), FlatStepCut{});
  WorkModelRecord& w = WorkModel;
  double lowest = HUGE_VAL;
  for (int i = 1; i <= n; ++i) {
    s.previous_point = i == 1 ? PathMove.start : ToolPosition;
    place_tool_at_sub_step(i, n);
    s.relative_position = {ToolPosition[0] - w.origin_x, ToolPosition[1] - w.origin_y,
                           ToolPosition[2]};
    set_cut_context_position();
    FlatStepCut& f = steps[size_t(i - 1)];
    CutJobRecord job;
    int row0 = 0, row1 = -1;
    // The tip as the set-up finds it (job.position), the rectangle of a cut in mode 3 with
    // nothing reset: the pass sets the results once for the move.
    f.reaches = locate_tool_position(kRunResult, w.pitch, w.nx, w.ny, w.last_col, w.last_row,
                                     0, s.step_vector[0], s.step_vector[1], job, row0, row1);
    double tip[3];
    tool_tip_position(tip);
    f.x = tip[0];
    f.y = tip[1];
    f.z = tip[2];
    lowest = std::min(lowest, tip[2]);
    if (!f.reaches) continue;
    f.row0 = row0;
    f.row1 = row1;
    f.first_col = job.first_col;
    f.last_col = job.last_col;
    f.centre_col = job.centre_col;
    f.next_col = job.next_col;
    f.centre_in = job.centre_col_in;
    f.next_in = job.next_col_in;
  }
  const bool above_clear = CheckModes.arbor == 0 ||
                           lowest + ToolProfile.running_floor[3] > WorkModel.top_z + 1e-3;
  int64_t lowered = -1, lowered_last = 0;
  if (above_clear) {
    if (AppState.pump_enabled == 1) pump_messages();
    lowered = cut_flat_sub_steps(steps.data(), n, lowered_last);
  }
  if (lowered < 0) {
    ToolPosition = tool_before;
    return -1;
  }
  CutStepResult = {};
  CutStepResult.touched = lowered_last > 0 ? 1 : 0;
  CutStepResult.lowered_nodes = lowered_last;
  InterferencePoint.nearest_distance = 1.0e5;
  InterferencePoint.farthest_distance = 0.0;
  if (lowered > 0) WorkModel.state = 2;
  RunControl.sub_steps += n;
  ++RunControl.one_pass_moves;
  set_step_state();
  if (RunState.stop_requested == 1 || (RunState.step_state == 4 && check_interference_stop())) {
    finish_run();
    return kMoveEndedRun;
  }
  return kMoveCut;
}

int fast_run_substeps() {
  const double t0 = seconds_now();
  int r = one_pass_fits() ? cut_move_in_one_pass() : -1;
  if (r == -1) r = cut_move_in_substeps();
  RunControl.sub_step_seconds += seconds_now() - t0;
  return r;
}

}  // namespace

int cut_move_in_fast_run() {
  if (!whole_move_fits()) return fast_run_substeps();
  // Shorter than the least input increment: not cut, as in sub-steps.
  if (current_move_length() < ControllerDef.unit_value) return kMoveSkipped;
  WorkModelRecord& w = WorkModel;
  SubStepState.previous_point = PathMove.start;
  ToolPosition = PathMove.end;
  if (AppState.pump_enabled == 1) pump_messages();
  if (is_arc_motion(NcModalState.motion) && NcMove.start_radius < 0.0) {
    // The arc of the opposite start direction with a positive radius, for the kernel and
    // for the sub-steps of an arc it leaves to them.
    NcMove.start_radius = -NcMove.start_radius;
    NcMove.end_radius = -NcMove.end_radius;
    for (auto& v : NcMove.start_dir) v = -v;
    for (auto& v : NcMove.end_dir) v = -v;
  }
  build_cut_context();
  const int mode = RunState.run_mode;
  const double t0 = seconds_now();
  const int whole = cut_move_fast(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col,
                                  w.last_row, w.pitch, mode);
  RunControl.whole_move_seconds += seconds_now() - t0;
  if (whole == -1) return fast_run_substeps();
  ++RunControl.whole_moves;
  set_step_state();
  const bool alarm = RunState.step_state == 4;
  if (mode == kRunSkip) {
    repaint_work_region(ViewSurface.memory_dc, DefineSettings.tool_display);
    if (DefineSettings.tool_display)
      redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, PathMove.end.data());
    if (alarm && check_interference_stop()) {
      finish_run();
      return kMoveEndedRun;
    }
    if (escape_key_pressed()) {
      stop_run_by_escape();
      finish_run();
      return kMoveEndedRun;
    }
  }
  if (RunState.stop_requested == 1 || (alarm && check_interference_stop())) {
    finish_run();
    return kMoveEndedRun;
  }
  return kMoveCut;
}
