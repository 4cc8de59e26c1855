// The entry of every sub-step: set-up of the tool position (results reset, tip position,
// reach radius, node rectangle) and the hand-over to the kernel of the tool type.
#include "engine/cut_position.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/cut_kernel.h"
#include "engine/cut_workers.h"
#include "engine/geometry.h"
#include "engine/radius_mill_kernel.h"
#include "engine/scribe_kernel.h"
#include "records/config_codes.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc_codes.h"
#include "records/run_codes.h"

namespace {

constexpr int kArborKind3 = 2;  // "ARBOR3"

// The tip position CutJob.position points at.
double g_tip[3] = {0.0, 0.0, 0.0};

// The step direction of a pure horizontal step in the G17 plane (0 for any other step).
int step_direction_of(double step_x, double step_y, double step_z) {
  if (CutContext.motion >= kMotionClockwise || step_z != 0.0 ||
      std::abs(CutContext.plane) != kPlaneXY)
    return 0;
  if (step_x == 0.0) return step_y > 0.0 ? 2 : step_y < 0.0 ? -2 : 0;
  if (step_y != 0.0) return 0;
  return step_x > 0.0 ? 1 : -1;
}

// The reach radius: how far from the axis material can be touched at tip height z.
double reach_radius(double z, int clearance_mode) {
  const ToolProfileRecord& p = ToolProfile;
  const ArborRecord& arbor = CurrentTool.arbor;
  const int sw = CutContext.arbor_check;
  const double top = WorkModel.top_z;
  // With the switch at 1 the holder and the attachment rise by the protrusion found so far.
  const double protrusion = CutContext.required_lengths ? (*CutContext.required_lengths)[0] : 0.0;
  const double lift = sw == 1 ? protrusion - p.holder_bottom[0] : 0.0;
  if (p.attachment_check == 1 && sw >= 1) {
    const int m = std::clamp(CurrentTool.attachment.count, 0, int(p.attachment_radius.size()) - 1);
    for (int k = m - 1; k >= 0; --k)
      if (z + p.attachment_bottom[size_t(k)] + lift < top) return p.attachment_radius[size_t(k + 1)];
  }
  if (arbor.present && sw >= 1) {
    const int n = std::clamp(arbor.count, 0, 10);
    for (int k = n; k >= 1; --k) {
      if (!(z + p.holder_bottom[size_t(k - 1)] + lift < top)) continue;
      if (arbor.kind == kArborKind3 && arbor.taper_flags[size_t(k - 1)])
        return p.holder_radius[size_t(k + 1)];
      return p.holder_radius[size_t(k)];
    }
  }
  if (sw == 0) return clearance_mode ? p.edge_reach_radius : p.edge_radius;
  return clearance_mode && p.edge_radius == p.shank_radius ? p.edge_reach_radius : p.shank_radius;
}

void reset_cut_results() {
  CutStepResult = {};
  InterferencePoint.nearest_distance = 1.0e5;
  InterferencePoint.farthest_distance = 0.0;
}

}  // namespace

double tool_reach_radius(double z, int clearance_mode) { return reach_radius(z, clearance_mode); }

void tool_tip_position(double tip[3]) {
  const CutContextRecord& x = CutContext;
  for (int k = 0; k < 3; ++k) tip[k] = x.relative_position[size_t(k)] + x.work_offset[size_t(k)];
  tip[std::clamp(x.z_axis, 0, 2)] -= CurrentTool.shift;
}

void clear_shown_area() {
  const CutNodeSink* sink = CutContext.sink;
  if (sink && sink->clear) sink->clear(sink->target);
}

void set_cut_grid(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double cell_area) {
  CutGridRefRecord& g = CutGridRef;
  g.heights = heights;
  g.cells = cells;
  g.line_numbers = line_numbers;
  g.nx = nx;
  g.ny = ny;
  g.last_col = last_col;
  g.last_row = last_row;
  g.cell_area = cell_area;
  g.pitch = WorkModel.pitch;
  ensure_mark_room(nx);
}

void set_cut_job(int run_mode, int centre_col_in, int next_col_in, int first_col, int last_col,
                 int centre_col, int next_col, int clearance_mode, const double* position,
                 double centre_z, int step_direction, float edge_limit_z) {
  CutJobRecord& j = CutJob;
  j.run_mode = run_mode;
  j.centre_col_in = centre_col_in;
  j.next_col_in = next_col_in;
  j.first_col = first_col;
  j.last_col = last_col;
  j.centre_col = centre_col;
  j.next_col = next_col;
  j.clearance_mode = clearance_mode;
  j.position = position;
  j.centre_z = centre_z;
  j.step_direction = step_direction;
  j.edge_limit_z = edge_limit_z;
}

int tool_footprint_nodes(const double position[3], double radius, double pitch, int nx, int ny,
                         int step_direction, double step_x, double step_y, int& col0,
                         int& col1, int& row0, int& row1) {
  const double x = position[0], y = position[1];
  if (!(pitch > 0.0)) return 0;
  col0 = grid_index(std::ceil((step_direction == 1 ? x - step_x : x - radius) / pitch));
  if (col0 >= nx) return 0;
  col1 = grid_index(std::floor((step_direction == -1 ? x - step_x : x + radius) / pitch));
  if (col1 < 0) return 0;
  row0 = grid_index(std::ceil((step_direction == 2 ? y - step_y : y - radius) / pitch));
  if (row0 >= ny) return 0;
  row1 = grid_index(std::floor((step_direction == -2 ? y - step_y : y + radius) / pitch));
  if (row1 < 0) return 0;
  return 1;
}

int prepare_tool_position(int run_mode, int sub_step_index, double pitch, int nx, int ny,
                          int last_col, int last_row, int step_direction, double step_x,
                          double step_y, CutJobRecord& job, int& row0, int& row1) {
  reset_cut_results();
  if (run_mode == kRunReal || (run_mode == kRunSkip && sub_step_index == 1)) clear_shown_area();
  return locate_tool_position(run_mode, pitch, nx, ny, last_col, last_row, step_direction,
                              step_x, step_y, job, row0, row1);
}

namespace {
int locate_at(const std::array<double, 3>& relative, const std::array<double, 3>& now,
              const std::array<double, 3>& before, int run_mode, double pitch, int nx, int ny,
              int last_col, int last_row, int step_direction, double step_x, double step_y,
              CutJobRecord& job, double tip[3], int& row0, int& row1);
}  // namespace

int locate_tool_position(int run_mode, double pitch, int nx, int ny, int last_col,
                         int last_row, int step_direction, double step_x, double step_y,
                         CutJobRecord& job, int& row0, int& row1) {
  const CutContextRecord& x = CutContext;
  return locate_at(x.relative_position, x.tool_position, x.previous_point, run_mode, pitch, nx,
                   ny, last_col, last_row, step_direction, step_x, step_y, job, g_tip, row0, row1);
}

namespace {

// locate_tool_position with the positions given (it writes nothing but its outputs: the
// bands of a stretch locate their sub-steps at once).
int locate_at(const std::array<double, 3>& relative, const std::array<double, 3>& now,
              const std::array<double, 3>& before, int run_mode, double pitch, int nx, int ny,
              int last_col, int last_row, int step_direction, double step_x, double step_y,
              CutJobRecord& job, double tip[3], int& row0, int& row1) {
  const CutContextRecord& x = CutContext;
  for (int k = 0; k < 3; ++k) tip[k] = relative[size_t(k)] + x.work_offset[size_t(k)];
  tip[std::clamp(x.z_axis, 0, 2)] -= CurrentTool.shift;
  // A tip deeper than a height can be (a sum of incremental moves, a scaled depth) cuts as
  // deep as one can: every height the kernels write is a finite single-precision number.
  tip[2] = std::max(tip[2], -double(FLT_MAX));
  const double z = tip[2];

  const float edge_limit_z =
      x.edge_length_check > 0 ? float(z + CurrentTool.tool.edge_length) : 0.0f;
  if (z > WorkModel.top_z) return 0;  // wholly above the work
  const int clearance_mode =
      x.optimise_output || (x.motion == kMotionRapid && !x.fast_run && x.tool_clearance) ? 1 : 0;
  const double radius = reach_radius(z, clearance_mode);
  int col0, col1;
  if (!tool_footprint_nodes(tip, radius, pitch, nx, ny, step_direction, step_x, step_y, col0,
                            col1, row0, row1))
    return 0;
  const int first_col = std::max(col0, 0), rect_last_col = col1 >= nx ? last_col : col1;
  row0 = std::max(row0, 0);
  row1 = row1 >= ny ? last_row : row1;
  if (first_col > rect_last_col || row0 > row1) return 0;  // no node inside the reach

  const int c = grid_index(std::floor(tip[0] / pitch));
  job.run_mode = run_mode;
  job.centre_col_in = c >= 0 ? 1 : 0;
  job.centre_col = std::min(c, last_col);
  job.next_col_in = c + 1 <= last_col ? 1 : 0;
  job.next_col = std::max(c + 1, 0);
  job.first_col = first_col;
  job.last_col = rect_last_col;
  job.clearance_mode = clearance_mode;
  job.position = tip;
  job.centre_z = z + ToolProfile.corner_center_height;
  job.step_direction = step_direction;
  job.edge_limit_z = edge_limit_z;
  job.plunge = now[0] == before[0] && now[1] == before[1];
  job.move_dx = now[0] - before[0];
  job.move_dy = now[1] - before[1];
  return 1;
}

}  // namespace

void cut_at_tool_position(float* heights, uint8_t* cells, int32_t* line_numbers, int nx,
                          int ny, int last_col, int last_row, double pitch, double cell_area,
                          int run_mode, int sub_step_index, double step_x, double step_y,
                          double step_z) {
  const int direction = step_direction_of(step_x, step_y, step_z);
  const int type = CurrentTool.tool.type;
  if (type == kScribingTool) {
    if (CutContext.motion != kMotionRapid)
      cut_scribe(heights, cells, line_numbers, run_mode, sub_step_index);
    return;
  }
  if (type == kRadiusMillTool) {
    cut_radius_mill(heights, cells, line_numbers, nx, ny, last_col, last_row, pitch, cell_area,
                    run_mode, sub_step_index, step_x, step_y, direction);
    return;
  }
  set_cut_grid(heights, cells, line_numbers, nx, ny, last_col, last_row, cell_area);
  CutGridRef.pitch = pitch;
  CutJobRecord job;
  int row0, row1;
  if (!prepare_tool_position(run_mode, sub_step_index, pitch, nx, ny, last_col, last_row,
                             direction, step_x, step_y, job, row0, row1))
    return;
  set_cut_job(job.run_mode, job.centre_col_in, job.next_col_in, job.first_col, job.last_col,
              job.centre_col, job.next_col, job.clearance_mode, job.position, job.centre_z,
              job.step_direction, job.edge_limit_z);
  CutJob.plunge = job.plunge;
  CutJob.move_dx = job.move_dx;
  CutJob.move_dy = job.move_dy;
  cut_row_range(row0, row1);
  if (CutStepResult.touched) WorkModel.state = 2;
}

namespace {

// One sub-step of a stretch cut together: what the run handed over, and its step direction.
// Written before the bands run and only read while they do.
struct StretchStep {
  SubStepCut in;
  int direction = 0;
};

// The set-up of a sub-step's cut as a band locates it (job.position points at `tip`).
struct LocatedStep {
  CutJobRecord job;
  double tip[3] = {0.0, 0.0, 0.0};
  int reaches = 0, row0 = 0, row1 = -1;
};

// What a band's cut of a sub-step found, as the run's turn asks for it between sub-steps.
enum StepFlags : uint8_t {
  kStepTouched = 1, kStepContact = 2, kStepHit = 4, kStepOwnRecord = 8, kStepLaterRecord = 16,
  kStepWatch = 32, kStepPainted = 64, kStepCut = 128
};

// One band of rows of a stretch: every sub-step located again (the same set-up, on the
// band's own thread), its results, its flags and its required lengths so far per sub-step,
// and its rows (with the row before the stretch for the first band and the row after it for
// the last) as they were. Cache lines of its own: each band's thread writes its slot at
// every sub-step, and reads its rows as often.
struct alignas(64) StretchBand {
  int first_row = 0, last_row = -1;
  int saved_row0 = 0, saved_row1 = -1, col0 = 0, col1 = -1;
  std::vector<LocatedStep> located;
  std::vector<SliceResults> results;
  std::vector<uint8_t> flags;
  std::vector<std::array<double, 7>> required;  // the largest up to each sub-step
  int marks_across = 0;  // a mark fell on another band's rows
  int uncovered = 0;     // a sub-step's rows reach past the stretch's
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  std::vector<int32_t> lines;
  WorkerSlot slot;
};

struct Stretch {
  std::vector<StretchStep> steps;
  std::vector<StretchBand> bands;
  int count = 0, bands_used = 0;
  int row0 = 0, row1 = -1;  // the rows the bands share out
  CutGridRefRecord grid;
  int run_mode = kRunIdle;
  double pitch = 0.0, cell_area = 0.0;
  int last_recorded = -1;  // the last sub-step taken that recorded an interference
};
Stretch g_stretch;

// The most sub-steps a stretch takes.
constexpr int kMostStretchSteps = 256;
// A band of a stretch is worth its hand-over when its share of a sub-step's cut holds at
// least kStretchBandNodes rectangle nodes (each band locates and sets up every sub-step
// again, its own copy, so that no band reads what another writes) and its share of the
// stretch kStretchBandWork.
constexpr int64_t kStretchBandNodes = 150;
constexpr int64_t kStretchBandWork = 5000;

// A stretch's arrays only grow: each is written before it is read, so a smaller stretch
// after a larger one neither frees nor clears them.
template <class V>
void hold_room(V& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

void save_band_rows(StretchBand& b, const CutGridRefRecord& g) {
  const size_t width = size_t(std::max(b.col1 - b.col0 + 1, 0));
  const size_t rows = size_t(std::max(b.saved_row1 - b.saved_row0 + 1, 0));
  hold_room(b.heights, rows * width);
  hold_room(b.cells, rows * width);
  if (g.line_numbers) hold_room(b.lines, rows * width);
  for (size_t k = 0; k < rows && width > 0; ++k) {
    const int64_t at = int64_t(b.saved_row0 + int(k)) * g.nx + b.col0;
    std::copy_n(g.heights + at, width, b.heights.data() + k * width);
    std::copy_n(g.cells + at, width, b.cells.data() + k * width);
    if (g.line_numbers) std::copy_n(g.line_numbers + at, width, b.lines.data() + k * width);
  }
}

void restore_band_rows(const StretchBand& b, const CutGridRefRecord& g) {
  const size_t width = size_t(std::max(b.col1 - b.col0 + 1, 0));
  const size_t rows = size_t(std::max(b.saved_row1 - b.saved_row0 + 1, 0));
  for (size_t k = 0; k < rows && width > 0; ++k) {
    const int64_t at = int64_t(b.saved_row0 + int(k)) * g.nx + b.col0;
    std::copy_n(b.heights.data() + k * width, width, g.heights + at);
    std::copy_n(b.cells.data() + k * width, width, g.cells + at);
    if (g.line_numbers) std::copy_n(b.lines.data() + k * width, width, g.line_numbers + at);
  }
}

// The marks a band's cut left for the row before or after its rows: applied at once where
// that row is the band's own (or no band's: the row before the stretch, the row after it);
// noted where it is another band's.
void settle_step_marks(StretchBand& b, int r0, int r1, bool first_band, bool last_band,
                       const CutGridRefRecord& g) {
  DeferredMarks& m = b.slot.marks;
  auto settle = [&](std::vector<uint8_t>& flags, int& lo, int& hi, int row, bool own) {
    if (hi < 0) return;
    if (own) {
      uint8_t* cells = g.cells + int64_t(row) * g.nx;
      for (int c = lo; c <= hi; ++c)
        if (flags[size_t(c)]) cells[c] |= 1;
    } else {
      b.marks_across = 1;
    }
    for (int c = lo; c <= hi; ++c) flags[size_t(c)] = 0;
    lo = std::numeric_limits<int>::max();
    hi = -1;
  };
  settle(m.before, m.before_lo, m.before_hi, r0 - 1, r0 - 1 >= b.first_row || first_band);
  settle(m.after, m.after_lo, m.after_hi, r1 + 1, r1 + 1 <= b.last_row || last_band);
}

// Band i: every sub-step located, the band's rows saved, then every sub-step cut over them
// in order.
void cut_stretch_band(int i) {
  Stretch& s = g_stretch;
  StretchBand& b = s.bands[size_t(i)];
  const CutGridRefRecord& g = s.grid;
  // Each band locates every sub-step into its own array (the same set-up on every band's
  // thread); band 0's stands for the run's turns.
  hold_room(b.located, size_t(kMostStretchSteps));
  b.col0 = std::numeric_limits<int>::max();
  b.col1 = -1;
  b.uncovered = 0;
  for (int j = 0; j < s.count; ++j) {
    const StretchStep& step = s.steps[size_t(j)];
    const SubStepCut& in = step.in;
    LocatedStep& st = b.located[size_t(j)];
    st.reaches = locate_at(in.relative_position, in.tool_position, in.previous_point, s.run_mode,
                           s.pitch, g.nx, g.ny, g.last_col, g.last_row, step.direction, in.step_x,
                           in.step_y, st.job, st.tip, st.row0, st.row1);
    st.job.position = st.tip;
    if (!st.reaches) continue;
    if (st.row0 < s.row0 || st.row1 > s.row1) b.uncovered = 1;
    if (std::max(b.first_row, st.row0) > std::min(b.last_row, st.row1)) continue;
    b.col0 = std::min(b.col0, st.job.first_col - 1);
    b.col1 = std::max(b.col1, st.job.last_col + 1);
  }
  b.col0 = std::max(b.col0, 0);
  b.col1 = std::min(b.col1, g.last_col);
  save_band_rows(b, g);
  b.marks_across = 0;
  if (b.uncovered) return;
  const bool first_band = i == 0, last_band = i + 1 == s.bands_used;
  const auto start = CutContext.required_lengths ? *CutContext.required_lengths
                                                 : std::array<double, 7>{};
  auto most = start;
  b.slot.reuse_tool = 0;
  b.slot.keep_row_work = 0;
  for (int j = 0; j < s.count; ++j) {
    const LocatedStep& st = b.located[size_t(j)];
    const int r0 = std::max(b.first_row, st.row0), r1 = std::min(b.last_row, st.row1);
    b.flags[size_t(j)] = 0;
    if (st.reaches && r0 <= r1) {
      b.slot.first_row = r0;
      b.slot.last_row = r1;
      b.slot.marks.keep_first_row = 0;
      cut_band(b.slot, st.job, g, 0, 0.0, 0.0);
      b.slot.reuse_tool = 1;
      const SliceResults& r = b.slot.results;
      b.results[size_t(j)] = r;
      const int hit = r.arbor_hit | r.side_hit | r.edge_hit | r.chip_hit | r.attachment_hit;
      b.flags[size_t(j)] = uint8_t(kStepCut | (r.touched ? kStepTouched : 0) |
                                   (r.contact > 0 ? kStepContact : 0) | (hit ? kStepHit : 0) |
                                   (r.own.recorded ? kStepOwnRecord : 0) |
                                   (r.after_contact.recorded ? kStepLaterRecord : 0) |
                                   (r.watch_hit ? kStepWatch : 0) | (r.painted ? kStepPainted : 0));
      for (size_t k = 0; k < 7; ++k) most[k] = std::max(most[k], r.required[k]);
      settle_step_marks(b, r0, r1, first_band, last_band, g);
    }
    b.required[size_t(j)] = most;
  }
}

// The whole results of sub-step j into the records, as cut_at_tool_position leaves them
// after it: the tool and position of the last interference recorded before it, the results
// reset, step j's bands merged, the required lengths of every sub-step up to it.
void take_whole_sub_step(int j) {
  Stretch& s = g_stretch;
  const LocatedStep& st = s.bands[0].located[size_t(j)];
  if (s.last_recorded >= 0 && s.last_recorded < j) {
    InterferencePoint.tool = CurrentTool.number;
    InterferencePoint.position = s.steps[size_t(s.last_recorded)].in.tool_position;
  }
  reset_cut_results();
  std::copy(st.tip, st.tip + 3, g_tip);
  // The required lengths of every sub-step up to j, whether or not j itself reaches.
  if (CutContext.required_lengths) {
    auto& v = *CutContext.required_lengths;
    for (int i = 0; i < s.bands_used; ++i) {
      const auto& most = s.bands[size_t(i)].required[size_t(j)];
      for (size_t k = 0; k <= 4; ++k) v[k] = std::max(v[k], most[k]);
    }
  }
  if (!st.reaches) return;
  const CutJobRecord& job = st.job;
  set_cut_job(job.run_mode, job.centre_col_in, job.next_col_in, job.first_col, job.last_col,
              job.centre_col, job.next_col, job.clearance_mode, g_tip, job.centre_z,
              job.step_direction, job.edge_limit_z);
  CutJob.plunge = job.plunge;
  CutJob.move_dx = job.move_dx;
  CutJob.move_dy = job.move_dy;
  int contact_before = 0;
  for (int i = 0; i < s.bands_used; ++i) {
    const StretchBand& b = s.bands[size_t(i)];
    if (b.flags[size_t(j)] & kStepCut) merge_band_results(b.results[size_t(j)], contact_before);
  }
  if (CutStepResult.touched) WorkModel.state = 2;
}

}  // namespace

int sub_steps_cut_together() {
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  const int type = CurrentTool.tool.type;
  if (cut_worker_slices() < 2 || type == kScribingTool || type == kRadiusMillTool) return 0;
  if (pool.layout_seed || pool.min_slice_nodes <= 0) return kMostStretchSteps;
  // The cut at the context's last position stands for the next ones: when even the square
  // of its reach is too small for two bands, no stretch is handed over.
  const CutContextRecord& x = CutContext;
  double tip[3];
  tool_tip_position(tip);
  const int clearance_mode =
      x.optimise_output || (x.motion == kMotionRapid && !x.fast_run && x.tool_clearance) ? 1 : 0;
  const double pitch = WorkModel.pitch;
  const double side = 2.0 * reach_radius(tip[2], clearance_mode) / pitch + 1.0;
  if (!(pitch > 0.0) || !std::isfinite(side)) return kMostStretchSteps;
  return side * side < 2.0 * double(kStretchBandNodes) ? 0 : kMostStretchSteps;
}

int cut_sub_steps_together(const SubStepCut* steps, int count, float* heights, uint8_t* cells,
                           int32_t* line_numbers, int nx, int ny, int last_col, int last_row,
                           double pitch, double cell_area, int run_mode) {
  Stretch& s = g_stretch;
  const int slices = cut_worker_slices();
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  if (count < 2 || slices < 2 || CurrentTool.tool.type == kScribingTool ||
      CurrentTool.tool.type == kRadiusMillTool)
    return 0;
  count = std::min(count, kMostStretchSteps);
  set_cut_grid(heights, cells, line_numbers, nx, ny, last_col, last_row, cell_area);
  CutGridRef.pitch = pitch;
  s.grid = CutGridRef;
  s.run_mode = run_mode;
  s.pitch = pitch;
  s.cell_area = cell_area;
  hold_room(s.steps, size_t(kMostStretchSteps));
  for (int j = 0; j < count; ++j) {
    StretchStep& st = s.steps[size_t(j)];
    st.in = steps[j];
    st.direction = step_direction_of(st.in.step_x, st.in.step_y, st.in.step_z);
  }
  // The rows to share out: the first and the last sub-step's rectangles, and every tip's
  // row with the larger of their reaches about it (a sub-step reaching past them leaves
  // the stretch to single cuts).
  // 64-bit: a far sub-step's row, and the reach of a step swept from the work to it, are
  // each held within +-1e9 and their sum is not.
  int64_t row_lo = std::numeric_limits<int64_t>::max(), row_hi = -1, half = 0;
  int64_t most_nodes = 0;
  for (int j : {0, count - 1}) {
    const StretchStep& st = s.steps[size_t(j)];
    CutJobRecord job;
    double tip[3];
    int r0 = 0, r1 = -1;
    if (!locate_at(st.in.relative_position, st.in.tool_position, st.in.previous_point, run_mode,
                   pitch, nx, ny, last_col, last_row, st.direction, st.in.step_x, st.in.step_y,
                   job, tip, r0, r1))
      continue;
    row_lo = std::min<int64_t>(row_lo, r0);
    row_hi = std::max<int64_t>(row_hi, r1);
    const int64_t tip_row = grid_index(std::floor(tip[1] / pitch));
    half = std::max({half, tip_row - r0, r1 - tip_row});
    most_nodes = std::max<int64_t>(most_nodes, int64_t(r1 - r0 + 1) * (job.last_col - job.first_col + 1));
  }
  // A cut worth splitting on its own is split so (a test layout stretches every cut).
  if (row_hi < row_lo || (!pool.layout_seed && most_nodes >= 2 * int64_t(pool.min_slice_nodes)))
    return 0;
  for (int j = 0; j < count; ++j) {
    const auto& rel = s.steps[size_t(j)].in.relative_position;
    double y = rel[1] + CutContext.work_offset[1];
    if (std::clamp(CutContext.z_axis, 0, 2) == 1) y -= CurrentTool.shift;  // as the tip has it
    if (!std::isfinite(y)) return 0;
    const int64_t r = grid_index(std::floor(y / pitch));
    row_lo = std::min(row_lo, r - half - 1);
    row_hi = std::max(row_hi, r + half + 1);
  }
  const int row_first = int(std::max<int64_t>(row_lo, 0));
  const int row_final = int(std::min<int64_t>(row_hi, last_row));
  const int rows = row_final - row_first + 1;
  int bands = std::min(slices, rows);
  if (!pool.layout_seed && pool.min_slice_nodes > 0)
    bands = int(std::min({int64_t(bands), most_nodes / kStretchBandNodes,
                          most_nodes * count / (kStretchBandWork * split_work_factor())}));
  if (bands < 2) return 0;
  s.count = count;
  s.bands_used = bands;
  s.row0 = row_first;
  s.row1 = row_final;
  s.last_recorded = -1;
  if (s.bands.size() < size_t(bands)) s.bands.resize(size_t(bands));
  // Bands of equal work: a row weighs the chords of the reach circle at a few of the
  // sub-steps (the rows through the middle of the tool hold the most nodes).
  static thread_local std::vector<double> weight;
  weight.assign(size_t(rows), 0.0);
  const double radius = (half + 1) * pitch;
  for (int q = 0; q < 4; ++q) {
    const int j = int(int64_t(count - 1) * q / 3);
    const auto& rel = s.steps[size_t(j)].in.relative_position;
    const double y = rel[1] + CutContext.work_offset[1];
    for (int r = 0; r < rows; ++r) {
      const double dy = y - (row_first + r) * pitch;
      weight[size_t(r)] += 1.0 + std::sqrt(std::max(0.0, radius * radius - dy * dy)) / pitch;
    }
  }
  static thread_local std::vector<int> ends;
  if (!random_band_ends(row_first, row_final, bands, ends))
    weighted_band_ends(weight, row_first, bands, ends);
  for (int i = 0; i < bands; ++i) {
    StretchBand& b = s.bands[size_t(i)];
    b.first_row = i == 0 ? row_first : ends[size_t(i - 1)] + 1;
    b.last_row = ends[size_t(i)];
    b.saved_row0 = i == 0 ? std::max(b.first_row - 1, 0) : b.first_row;
    b.saved_row1 = i + 1 == bands ? std::min(b.last_row + 1, last_row) : b.last_row;
    hold_room(b.results, size_t(kMostStretchSteps));
    hold_room(b.required, size_t(kMostStretchSteps));
    b.flags.assign(size_t(count), 0);
    prepare_band_marks(b.slot.marks, nx);
  }
  run_on_cut_workers(bands, cut_stretch_band);
  for (int i = 0; i < bands; ++i) {
    const StretchBand& b = s.bands[size_t(i)];
    if (!b.marks_across && !b.uncovered) continue;
    // A mark across two bands falls where the other band's cuts may come before or after
    // it; a sub-step reaching past the rows shared out was not cut whole: the stretch is
    // left to one cut per sub-step.
    for (int k = 0; k < bands; ++k) restore_band_rows(s.bands[size_t(k)], s.grid);
    s.count = 0;
    return 0;
  }
  return count;
}

void take_sub_step_cut(int j) {
  Stretch& s = g_stretch;
  const StretchStep& st = s.steps[size_t(j)];
  CutContextRecord& x = CutContext;
  x.relative_position = st.in.relative_position;
  x.tool_position = st.in.tool_position;
  x.previous_point = st.in.previous_point;
  CutGridRef = s.grid;
  // What the run looks at between sub-steps: touched, contact and the hits; a sub-step with a
  // hit (the run may end there), the last one and one the run asks for in full
  // (take_whole_sub_step_cut) take every result.
  uint8_t all = 0;
  int contact = 0, contact_before = 0, recorded = 0;
  for (int i = 0; i < s.bands_used; ++i) {
    const StretchBand& b = s.bands[size_t(i)];
    const uint8_t f = b.flags[size_t(j)];
    all |= f;
    recorded |= (contact_before ? f & kStepLaterRecord : f & kStepOwnRecord) != 0;
    if (f & kStepContact) {
      contact = b.results[size_t(j)].contact;
      contact_before = 1;
    }
  }
  const bool last = j + 1 == s.count;
  if ((all & kStepHit) || last) {
    take_whole_sub_step(j);
  } else {
    CutStepResult = {};
    CutStepResult.touched = (all & kStepTouched) ? 1 : 0;
    CutStepResult.contact = contact;
    if (all & kStepWatch) WatchNode.hit = 1;
    if (all & kStepPainted) WorkModel.paint_state = 2;
    if (CutStepResult.touched) WorkModel.state = 2;
  }
  if (recorded) s.last_recorded = j;
}

void end_sub_step_cuts(int taken) {
  Stretch& s = g_stretch;
  const int count = s.count;
  s.count = 0;
  if (taken >= count) return;
  // The run ended inside the stretch: the sub-steps after the last one taken were never
  // cut. The rows back as they were, and the ones taken cut again one by one, which leaves
  // every record as one cut per sub-step leaves it.
  for (int i = 0; i < s.bands_used; ++i) restore_band_rows(s.bands[size_t(i)], s.grid);
  CutContextRecord& x = CutContext;
  const auto kept_relative = x.relative_position, kept_tool = x.tool_position,
             kept_previous = x.previous_point;
  const CutGridRefRecord& g = s.grid;
  for (int j = 0; j < taken; ++j) {
    const SubStepCut& in = s.steps[size_t(j)].in;
    x.relative_position = in.relative_position;
    x.tool_position = in.tool_position;
    x.previous_point = in.previous_point;
    cut_at_tool_position(g.heights, g.cells, g.line_numbers, g.nx, g.ny, g.last_col, g.last_row,
                         s.pitch, s.cell_area, s.run_mode, in.sub_step_index, in.step_x,
                         in.step_y, in.step_z);
  }
  x.relative_position = kept_relative;
  x.tool_position = kept_tool;
  x.previous_point = kept_previous;
}
