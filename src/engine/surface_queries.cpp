#include "engine/surface_queries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/geometry.h"
#include "engine/tool_profile.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_codes.h"

namespace {

constexpr double kNoHeight = -9999999.0;
constexpr int kArborKind3 = 2;  // "ARBOR3"

// A double held within the float range, as float.
float to_float(double x) { return float(std::clamp(x, -double(FLT_MAX), double(FLT_MAX))); }

// The node columns (or rows) of the coordinate interval [lo, hi]: ceil(lo / p) to
// trunc(hi / p), clamped to 0..last. false when the interval misses the grid.
bool node_range(double lo, double hi, double pitch, int last, int& first, int& end) {
  if (!(pitch > 0.0) || last < 0) return false;
  const double a = std::max(std::ceil(lo / pitch), 0.0);
  const double b = std::min(std::trunc(hi / pitch), double(last));
  if (!(a <= b)) return false;  // also for NaN
  first = grid_index(a);
  end = grid_index(b);
  return true;
}

// Program XY to grid XY: plus the total offset (by axis index), minus the grid origin.
void to_grid(const double p[2], double& gx, double& gy) {
  gx = p[0] + WorkOffsets.total[size_t(AxisMapping.x_axis_index)] - WorkModel.origin_x;
  gy = p[1] + WorkOffsets.total[size_t(AxisMapping.y_axis_index)] - WorkModel.origin_y;
}

bool grid_present() { return WorkModel.heights != nullptr && WorkModel.pitch > 0.0; }

// The neck and shank zone as the clearance query measures it: its cones start at the
// required-length check radii.
double neck_height(double d, double d_sq) {
  const ToolProfileRecord& p = ToolProfile;
  const double l1 = CurrentTool.length.values[1], l2 = CurrentTool.length.values[2];
  if (CurrentTool.length.kind == 3) {
    if (d_sq <= p.neck_radius_sq) {
      if (d_sq <= p.check_radius_edge * p.check_radius_edge) return l1;
      return l1 + p.neck_slope * (d - p.check_radius_edge);
    }
    if (d_sq <= p.check_radius_neck * p.check_radius_neck) return l1 + l2;
    return l1 + l2 + p.shank_slope * (d - p.check_radius_neck);
  }
  if (d_sq <= p.check_radius_edge * p.check_radius_edge) return l1;
  return l1 + p.shank_slope * (d - p.check_radius_edge);
}

// The height above the tip of the tool's underside at the reduced distance d (d_sq its
// square, 0 when d is not above 0) and the raw offsets dx, dy (for the attachment square,
// which takes no margin). false when the node is under no part of the tool.
bool underside_height(double d, double d_sq, double dx, double dy, double& h) {
  const ToolProfileRecord& p = ToolProfile;
  const double rho = d > 0.0 ? d : 0.0;
  if (d_sq <= p.edge_radius_sq) {  // bottom, corner and side
    h = tool_underside_height(rho, 0.0);
    return true;
  }
  if (d_sq <= p.shank_radius_sq) {
    h = neck_height(rho, d_sq);
    return true;
  }
  if (CurrentTool.arbor.present && d_sq <= p.outer_radius_sq) {  // holder sections
    h = tool_underside_height(rho, 0.0);
    if (std::isfinite(h)) return true;
  }
  if (!p.attachment_check) return false;
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax > p.attachment_outer_radius || ay > p.attachment_outer_radius) return false;
  const int m = std::clamp(CurrentTool.attachment.count, 0, int(p.attachment_radius.size()) - 1);
  for (int k = 1; k <= m; ++k) {
    if (ax <= p.attachment_radius[size_t(k)] && ay <= p.attachment_radius[size_t(k)]) {
      h = p.attachment_bottom[size_t(k - 1)];
      return true;
    }
  }
  return false;
}

// One half-row of the clearance query, from column `from` by `step` to column `to`
// (inclusive); t is the running tip height. The half ends at a node that passes the
// pretest but lies beyond the tool.
void clear_half_row(int row, int from, int to, int step, double x, double dy, float& t) {
  const WorkModelRecord& w = WorkModel;
  const ToolProfileRecord& p = ToolProfile;
  const float* heights = w.heights + int64_t(row) * w.nx;
  const bool arbor_off = CheckModes.arbor == 0;
  float u = t;  // the pretest value
  for (int c = from; step > 0 ? c <= to : c >= to; c += step) {
    const float g = heights[c];
    if (!(g > u)) continue;
    const double dx = x - w.coord_table[size_t(c)];
    const double d = std::sqrt(dx * dx + dy * dy) - p.tool_clearance_margin;
    const double d_sq = d > 0.0 ? d * d : 0.0;
    if (arbor_off ? d_sq > p.edge_radius_sq : d_sq > p.outer_radius_sq && !p.attachment_check)
      return;
    double h;
    if (!underside_height(d, d_sq, dx, dy, h)) continue;  // outside the attachment square
    u = to_float(double(t) + h);
    // The tip rises by g - u, to g - h: taken in double and converted once, since t + (g - u)
    // in single precision loses up to a unit at a start as low as -9999999.
    if (g > u) t = std::max(t, to_float(double(g) - h));
  }
}

}  // namespace

double surface_query_reach() {
  const ToolProfileRecord& p = ToolProfile;
  const ArborRecord& a = CurrentTool.arbor;
  const double tool_reach = std::max(p.edge_reach_radius, p.shank_radius);
  if (CheckModes.arbor == 0) return tool_reach;
  if (p.attachment_check == 1) return p.attachment_outer_radius;
  if (!a.present) return tool_reach;
  const int n = std::clamp(a.count, 0, 10);
  if (a.kind == kArborKind3 && n >= 1 && a.taper_flags[size_t(n - 1)])
    return p.holder_radius[size_t(n + 1)];
  return p.holder_radius[size_t(n)];
}

double effective_move_pitch() {
  const double pitch = DefineSettings.move_pitch;
  return pitch > 0.0 ? pitch : 1.0;
}

int step_count(double length, double pitch) {
  if (!(pitch > 0.0)) pitch = 1.0;
  const double n = std::ceil(length / pitch);
  if (!(n >= 1.0)) return 1;  // also for NaN
  return n >= double(INT32_MAX) ? INT32_MAX : int(n);
}

float tool_clearance_height_at(const double point[3]) {
  const WorkModelRecord& w = WorkModel;
  const double x = point[0], y = point[1];
  float t = to_float(point[2]);
  if (!grid_present()) return t;
  const double reach = surface_query_reach(), p = w.pitch;
  int c0, c1, r0, r1;
  if (!node_range(x - reach, x + reach, p, w.last_col, c0, c1) ||
      !node_range(y - reach, y + reach, p, w.last_row, r0, r1))
    return t;
  // The centre column, held near the grid so that it fits an int.
  const int cc = std::clamp(grid_index(std::trunc(x / p)), -1, w.last_col + 1);
  for (int r = r0; r <= r1; ++r) {
    const double dy = y - w.coord_table[size_t(r)];
    if (cc >= 0) clear_half_row(r, std::min(cc, c1), c0, -1, x, dy, t);
    if (cc + 1 <= w.last_col) clear_half_row(r, std::max(cc + 1, c0), c1, 1, x, dy, t);
  }
  return t;
}

int find_node_above_level(const double a[2], const double b[2], double z, double out[2]) {
  const WorkModelRecord& w = WorkModel;
  if (w.state == 0 || RunState.run_mode >= kRunToolTipPath || !grid_present()) return 0;
  const float level = to_float(WorkOffsets.total[size_t(AxisMapping.z_axis_index)] -
                               double(CurrentTool.shift) + z);
  double ax, ay, bx, by;
  to_grid(a, ax, ay);
  to_grid(b, bx, by);
  int c0, c1, r0, r1;
  if (!node_range(std::min(ax, bx), std::max(ax, bx), w.pitch, w.last_col, c0, c1) ||
      !node_range(std::min(ay, by), std::max(ay, by), w.pitch, w.last_row, r0, r1))
    return 0;
  for (int r = r0; r <= r1; ++r) {
    const float* row = w.heights + int64_t(r) * w.nx;
    for (int c = c0; c <= c1; ++c) {
      if (!(level < row[c])) continue;
      out[0] = w.coord_table[size_t(c)] + w.origin_x -
               WorkOffsets.total[size_t(AxisMapping.x_axis_index)];
      out[1] = w.coord_table[size_t(r)] + w.origin_y -
               WorkOffsets.total[size_t(AxisMapping.y_axis_index)];
      return 1;
    }
  }
  return 0;
}

float max_surface_height_along_move(const double a[3], const double b[3]) {
  const WorkModelRecord& w = WorkModel;
  double ax, ay, bx, by;
  to_grid(a, ax, ay);
  to_grid(b, bx, by);
  if (a[0] == b[0] || a[1] == b[1]) {  // parallel to an axis in XY, or a pure Z move
    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
    const int n = step_count(length, effective_move_pitch());
    double point[3] = {ax, ay, kNoHeight};
    for (int i = 0; i <= n; ++i) {
      if (i == n) {
        point[0] = bx;
        point[1] = by;
      } else if (i > 0) {
        const double f = double(i) / n;
        point[0] = ax + f * (bx - ax);
        point[1] = ay + f * (by - ay);
      }
      point[2] = tool_clearance_height_at(point);
    }
    return float(point[2]);
  }
  const double reach = surface_query_reach();
  int c0, c1, r0, r1;
  if (!grid_present() ||
      !node_range(std::min(ax, bx) - reach, std::max(ax, bx) + reach, w.pitch, w.last_col, c0,
                  c1) ||
      !node_range(std::min(ay, by) - reach, std::max(ay, by) + reach, w.pitch, w.last_row, r0,
                  r1))
    return to_float(std::max(a[2], b[2]));  // program Z, not converted
  float highest = float(kNoHeight);
  for (int r = r0; r <= r1; ++r) {
    const float* row = w.heights + int64_t(r) * w.nx;
    highest = std::max(highest, *std::max_element(row + c0, row + c1 + 1));
  }
  return highest;
}
