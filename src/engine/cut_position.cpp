// The entry of every sub-step: set-up of the tool position (results reset, tip position,
// reach radius, node rectangle) and the hand-over to the kernel of the tool type.
#include "engine/cut_position.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/cut_kernel.h"
#include "engine/cut_workers.h"
#include "engine/radius_mill_kernel.h"
#include "engine/scribe_kernel.h"
#include "records/config_codes.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc_codes.h"
#include "records/run_codes.h"

namespace {

constexpr int kArborKind3 = 2;  // "ARBOR3"

// The tip position CutJob.position points at.
double g_tip[3] = {0.0, 0.0, 0.0};

// The step direction of a pure horizontal step in the G17 plane (0 for any other step).
int step_direction_of(double step_x, double step_y, double step_z) {
  if (CutContext.motion >= kMotionClockwise || step_z != 0.0 || std::abs(CutContext.plane) != 17)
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

void tool_tip_position(double tip[3]) {
  const CutContextRecord& x = CutContext;
  for (int k = 0; k < 3; ++k) tip[k] = x.relative_position[size_t(k)] + x.work_offset[size_t(k)];
  tip[std::clamp(x.z_axis, 0, 2)] -= CurrentTool.shift;
}

void clear_shown_area() {
  const CutNodeSink* sink = CutContext.sink;
  if (sink && sink->clear) sink->clear(sink->target);
}

int grid_index(double v) {
  if (!(v > -1.0e9)) return -1000000000;  // also NaN
  if (v > 1.0e9) return 1000000000;
  return int(v);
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

int locate_tool_position(int run_mode, double pitch, int nx, int ny, int last_col,
                         int last_row, int step_direction, double step_x, double step_y,
                         CutJobRecord& job, int& row0, int& row1) {
  const CutContextRecord& x = CutContext;
  tool_tip_position(g_tip);
  const double z = g_tip[2];

  const float edge_limit_z =
      x.edge_length_check > 0 ? float(z + CurrentTool.tool.edge_length) : 0.0f;
  if (z > WorkModel.top_z) return 0;  // wholly above the work
  const int clearance_mode =
      x.optimise_output || (x.motion == kMotionRapid && !x.fast_run && x.tool_clearance) ? 1 : 0;
  const double radius = reach_radius(z, clearance_mode);
  int col0, col1;
  if (!tool_footprint_nodes(g_tip, radius, pitch, nx, ny, step_direction, step_x, step_y, col0,
                            col1, row0, row1))
    return 0;
  const int first_col = std::max(col0, 0), rect_last_col = col1 >= nx ? last_col : col1;
  row0 = std::max(row0, 0);
  row1 = row1 >= ny ? last_row : row1;
  if (first_col > rect_last_col || row0 > row1) return 0;  // no node inside the reach

  const int c = grid_index(std::floor(g_tip[0] / pitch));
  job.run_mode = run_mode;
  job.centre_col_in = c >= 0 ? 1 : 0;
  job.centre_col = std::min(c, last_col);
  job.next_col_in = c + 1 <= last_col ? 1 : 0;
  job.next_col = std::max(c + 1, 0);
  job.first_col = first_col;
  job.last_col = rect_last_col;
  job.clearance_mode = clearance_mode;
  job.position = g_tip;
  job.centre_z = z + ToolProfile.corner_center_height;
  job.step_direction = step_direction;
  job.edge_limit_z = edge_limit_z;
  return 1;
}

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
  cut_row_range(row0, row1);
  if (CutStepResult.touched) WorkModel.state = 2;
}
