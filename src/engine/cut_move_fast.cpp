#include "engine/cut_move_fast.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/cut_kernel.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/geometry.h"
#include "engine/tool_profile.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc_codes.h"
#include "records/run_codes.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kArborKind3 = 2;  // "ARBOR3"

// A point of the move in grid coordinates: the total work offset added, the work origin
// taken off X and Y, the tool shift off the machine-Z coordinate.
void to_grid(const std::array<double, 3>& p, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = p[size_t(k)] + CutContext.work_offset[size_t(k)];
  out[0] -= WorkModel.origin_x;
  out[1] -= WorkModel.origin_y;
  out[std::clamp(CutContext.z_axis, 0, 2)] -= CurrentTool.shift;
}

// The node indices of [x0, x1] (floor of both quotients, so a bound just below 0 gives -1
// and not 0); false when the interval misses 0..last. Clamped to the grid.
bool index_range(double x0, double x1, double pitch, int last, int& first, int& final_) {
  const double a = std::ceil(x0 / pitch), b = std::floor(x1 / pitch);
  if (!(a <= double(last)) || !(b >= 0.0) || a > b) return false;
  first = std::max(0, grid_index(a));
  final_ = std::min(last, grid_index(b));
  return first <= final_;
}

// How far from the axis the move can touch material at tip height z.
double fast_reach(double z) {
  const ToolProfileRecord& p = ToolProfile;
  if (CutContext.arbor_check <= 1) return p.edge_radius;
  const ArborRecord& arbor = CurrentTool.arbor;
  if (arbor.present) {
    const int n = std::clamp(arbor.count, 0, 10);
    for (int k = n; k >= 1; --k) {
      if (!(p.holder_bottom[size_t(k - 1)] + z < WorkModel.top_z)) continue;
      if (arbor.kind == kArborKind3 && arbor.taper_flags[size_t(k - 1)])
        return p.holder_radius[size_t(k + 1)];
      return p.holder_radius[size_t(k)];
    }
  }
  return p.shank_radius;
}

// tool_profile_height with the cutting part already read.
float profile_height(const CuttingPart& part, double tip_z, double centre_z, double d,
                     double d_sq) {
  const ToolProfileRecord& p = ToolProfile;
  (void)centre_z;  // the corner arc is taken from the cutting part, relative to the tip
  if (d_sq <= p.tip_radius_sq || d_sq <= p.corner_outer_radius_sq || d_sq <= p.edge_radius_sq)
    return float(tip_z + cutting_part_height(part, d_sq));
  if (d_sq <= p.shank_radius_sq) return float(tip_z + tool_neck_height(d, d_sq));
  if (CurrentTool.arbor.present && d_sq <= p.outer_radius_sq) {
    const double h = tool_holder_height(d, d_sq);
    return h == std::numeric_limits<double>::infinity() ? 0.0f : float(tip_z + h);
  }
  return float(tip_z + p.side_offset + p.side_slope * d);
}

// One band of rows of a whole move (every row when it is not split): the lowering of its
// nodes and what it finds, kept for the merge in row order. Marks on the rows just outside
// the band wait in `marks`. A cache line of its own: the bands of a split count apart.
struct alignas(64) Lowering {
  float* heights;
  uint8_t* cells;
  int32_t* lines;
  int nx;
  int run_mode;
  int rapid_marks;       // straight moves into material at rapid feed
  int penki;             // radius offset interference painted
  int holder_test;       // horizontal lines and XY arcs
  double tip_z;          // for the interference distance
  const CutContextRecord& context;
  const CutNodeSink* sink;  // run mode 2 with nodes re-projected; else null
  int lowered = 0;
  int64_t count = 0;
  CutScreenBox shown;
  int first_row = 0, last_row = 0;  // the band's rows
  int grid_last_col = 0, grid_last_row = 0;
  DeferredMarks* marks = nullptr;  // with a band narrower than the grid
  int touched = 0, arbor_hit = 0, side_hit = 0, painted = 0, watch_hit = 0;
  InterferenceExtremes extremes{};

  // Bit 0 of the node and its neighbours inside the grid; rows outside the band wait.
  void mark(int c, int r) {
    const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, grid_last_col);
    for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, grid_last_row); ++rr) {
      if (rr < first_row || rr > last_row) {
        const bool before = rr < first_row;
        std::vector<uint8_t>& flags = before ? marks->before : marks->after;
        int& lo = before ? marks->before_lo : marks->after_lo;
        int& hi = before ? marks->before_hi : marks->after_hi;
        for (int k = c0; k <= c1; ++k) flags[size_t(k)] = 1;
        lo = std::min(lo, c0);
        hi = std::max(hi, c1);
        continue;
      }
      for (int k = c0; k <= c1; ++k) cells[int64_t(rr) * nx + k] |= 1;
    }
  }

  // Lowers node (c, r) to h when h lies below it; d_sq the distance at which h was taken.
  void node(int c, int r, double hd, double d_sq) {
    const int64_t i = int64_t(r) * nx + c;
    const float h = float(hd);
    if (!std::isfinite(h) || !(h < heights[i])) return;
    if (i == WatchNode.node_index && context.watch &&
        (!context.watch_first_cut_only || heights[i] == WatchNode.pick_height))
      watch_hit = 1;
    heights[i] = h;
    if (sink) sink->reproject(sink->target, c, r, i, h, shown);
    cells[i] = CurrentTool.pen_byte;
    if (lines) lines[i] = context.line_value;
    if (penki || rapid_marks) mark(c, r);
    touched = 1;
    lowered = 1;
    ++count;
    const ToolProfileRecord& p = ToolProfile;
    if (holder_test && d_sq > p.edge_radius_sq) {
      if (context.arbor_check < 3) {
        cells[i] |= 1;
      } else {
        mark(c, r);
        if (p.shank_radius_sq < d_sq && d_sq <= p.outer_radius_sq)
          arbor_hit = 1;
        else if (d_sq <= p.shank_radius_sq)
          side_hit = 1;
        painted = 1;
        // As record_interference_distance takes it: the first nearest and farthest count.
        const double d = std::sqrt(d_sq), depth = h - tip_z;
        extremes.recorded = 1;
        if (d < extremes.nearest_distance) {
          extremes.nearest_distance = d;
          extremes.nearest_depth = depth;
        }
        if (d > extremes.farthest_distance) {
          extremes.farthest_distance = d;
          extremes.farthest_depth = depth;
        }
      }
    }
  }
};

struct Grid {
  int last_col, last_row;
  double pitch;
  int band_row0, band_row1;  // the rows this call cuts (of the move's node box)
};

// The node box rows r0..r1 held to the band's rows; false when none is left.
bool keep_to_band(const Grid& g, int& r0, int& r1) {
  r0 = std::max(r0, g.band_row0);
  r1 = std::min(r1, g.band_row1);
  return r0 <= r1;
}

// A horizontal line along X or Y over the node box c0..c1 x r0..r1, in the order and with
// the arithmetic of the general line below: with one of the direction's components zero,
// the line parameter of a node depends on its column alone (its row for a line along Y)
// and its distance from the line on its row alone (column), so each is worked out once,
// and the band's height once per row (column); only the nodes beyond the end take their
// distance from the end point.
void cut_axis_line(Lowering& low, const Grid& g, const double S[3], const double E[3],
                   double reach_sq, const CuttingPart& part, double zc, int c0, int c1, int r0,
                   int r1) {
  const double dx = E[0] - S[0], dy = E[1] - S[1];
  const double l2 = dx * dx + dy * dy, len = std::sqrt(l2);
  const double z = S[2];
  const bool along_x = dy == 0.0;
  // Per column (along X) or per row (along Y): the line parameter t of the node and, for
  // the other index, the squared distance from the line.
  static thread_local std::vector<double> t_of, band_sq;
  static thread_local std::vector<float> band_h;
  const int n_t = along_x ? c1 - c0 + 1 : r1 - r0 + 1;
  const int n_band = along_x ? r1 - r0 + 1 : c1 - c0 + 1;
  t_of.resize(size_t(n_t));
  band_sq.resize(size_t(n_band));
  band_h.resize(size_t(n_band));
  for (int k = 0; k < n_t; ++k) {
    const double X = (along_x ? c0 + k : 0) * g.pitch, Y = (along_x ? 0 : r0 + k) * g.pitch;
    // The general t with the zero component's product left out: it only adds a zero.
    t_of[size_t(k)] = (along_x ? (X - S[0]) * dx : (Y - S[1]) * dy) / l2;
  }
  for (int k = 0; k < n_band; ++k) {
    const double X = (along_x ? 0 : c0 + k) * g.pitch, Y = (along_x ? r0 + k : 0) * g.pitch;
    const double dl = std::fabs(along_x ? (S[1] - Y) * dx : (S[0] - X) * dy) / len;
    band_sq[size_t(k)] = dl * dl;
    band_h[size_t(k)] = dl * dl > reach_sq
                            ? std::numeric_limits<float>::infinity()
                            : float(profile_height(part, z, zc, std::sqrt(dl * dl), dl * dl));
  }
  float* const heights = low.heights;
  uint8_t* const cells = low.cells;
  int32_t* const lines = low.lines;
  const int64_t nx = low.nx;
  const float floor_z = float(z + ToolProfile.running_floor[0]);
  // A band node within the cutting edge that nothing tests, marks, shows or watches: the
  // store of node() done here (height, pen byte, line number, counts).
  const int64_t watch = WatchNode.node_index;
  const bool plain = !low.penki && !low.rapid_marks && !low.sink &&
                     !(low.context.watch && watch >= 0 && watch < nx * (g.last_row + 1));
  const double edge_sq = ToolProfile.edge_radius_sq;
  const uint8_t pen = CurrentTool.pen_byte;
  const int32_t line = low.context.line_value;
  int64_t stored = 0;
  for (int r = r0; r <= r1; ++r) {
    const double Y = r * g.pitch;
    const int64_t base = int64_t(r) * nx;
    for (int c = c0; c <= c1; ++c) {
      const int64_t i = base + c;
      if (!(heights[i] > floor_z)) continue;
      const double t = t_of[size_t(along_x ? c - c0 : r - r0)];
      if (t < 0.0) continue;
      const int b = along_x ? r - r0 : c - c0;
      if (t <= 1.0) {
        const float h = band_h[size_t(b)];
        if (!(h < heights[i])) continue;  // as node() would find
        if (plain && band_sq[size_t(b)] <= edge_sq && std::isfinite(h)) {
          heights[i] = h;
          cells[i] = pen;
          if (lines) lines[i] = line;
          ++stored;
          continue;
        }
        low.node(c, r, h, band_sq[size_t(b)]);
        continue;
      }
      const double X = c * g.pitch;
      const double d_sq = (X - E[0]) * (X - E[0]) + (Y - E[1]) * (Y - E[1]);
      if (d_sq > reach_sq) continue;
      low.node(c, r, profile_height(part, z, zc, std::sqrt(d_sq), d_sq), d_sq);
    }
  }
  if (stored > 0) {
    low.touched = 1;
    low.lowered = 1;
    low.count += stored;
  }
}

// A horizontal line: the tip stays at z. Axis-parallel lines take the start row (column)
// itself; other lines only what lies ahead of the start.
void cut_horizontal_line(Lowering& low, const Grid& g, const double S[3], const double E[3],
                         double reach) {
  const double dx = E[0] - S[0], dy = E[1] - S[1];
  const double l2 = dx * dx + dy * dy;
  const bool axis = dx == 0.0 || dy == 0.0;
  if (l2 == 0.0) return;  // nothing beyond what the move before cut
  if (!axis && std::sqrt(l2) < 0.0001) return;
  int c0, c1, r0, r1;
  if (!index_range(std::min(S[0], E[0]) - reach, std::max(S[0], E[0]) + reach, g.pitch,
                   g.last_col, c0, c1) ||
      !index_range(std::min(S[1], E[1]) - reach, std::max(S[1], E[1]) + reach, g.pitch,
                   g.last_row, r0, r1) ||
      !keep_to_band(g, r0, r1))
    return;
  const double z = S[2], zc = z + ToolProfile.corner_center_height;
  const CuttingPart part = current_cutting_part();
  const double reach_sq = reach * reach;
  const float floor_z = float(z + ToolProfile.running_floor[0]);
  const double len = std::sqrt(l2);
  if (axis) {
    cut_axis_line(low, g, S, E, reach_sq, part, zc, c0, c1, r0, r1);
    return;
  }
  for (int r = r0; r <= r1; ++r) {
    const double Y = r * g.pitch;
    for (int c = c0; c <= c1; ++c) {
      if (!(low.heights[int64_t(r) * low.nx + c] > floor_z)) continue;
      const double X = c * g.pitch;
      const double t = ((X - S[0]) * dx + (Y - S[1]) * dy) / l2;
      if (axis ? t < 0.0 : t <= 0.0) continue;
      double d_sq;
      if (t <= 1.0) {
        const double dl = std::fabs((S[0] - X) * dy - (S[1] - Y) * dx) / len;
        d_sq = dl * dl;
      } else {
        d_sq = (X - E[0]) * (X - E[0]) + (Y - E[1]) * (Y - E[1]);
      }
      if (d_sq > reach_sq) continue;
      low.node(c, r, profile_height(part, z, zc, std::sqrt(d_sq), d_sq), d_sq);
    }
  }
}

// A ball whose tip height changes along the line: the tangent of the swept ball where
// its contact lies on the segment, the end ball beyond it; the start ball belongs to the
// move before.
void cut_ball_ramp(Lowering& low, const Grid& g, const double S[3], const double E[3]) {
  const ToolProfileRecord& p = ToolProfile;
  const double R = p.edge_radius, R2 = p.edge_radius_sq, rc2 = p.corner_radius_sq;
  const double hc = p.corner_center_height;
  const double cs = S[2] + hc, ce = E[2] + hc;
  const double dx = E[0] - S[0], dy = E[1] - S[1], dz = E[2] - S[2];
  const double l2sq = dx * dx + dy * dy;
  int c0, c1, r0, r1;
  if (!index_range(std::min(S[0], E[0]) - R, std::max(S[0], E[0]) + R, g.pitch, g.last_col, c0,
                   c1) ||
      !index_range(std::min(S[1], E[1]) - R, std::max(S[1], E[1]) + R, g.pitch, g.last_row, r0,
                   r1) ||
      !keep_to_band(g, r0, r1))
    return;
  const float floor_z = float(std::min(S[2], E[2]));
  const double l2 = std::sqrt(l2sq), l3 = std::sqrt(l2sq + dz * dz);
  const double k = l2 > 0.0 ? R * std::fabs(dz) / (l3 * l2) : 0.0;
  for (int r = r0; r <= r1; ++r) {
    const double Y = r * g.pitch;
    for (int c = c0; c <= c1; ++c) {
      if (!(low.heights[int64_t(r) * low.nx + c] > floor_z)) continue;
      const double X = c * g.pitch;
      const double ex = X - E[0], ey = Y - E[1];
      const double end_sq = ex * ex + ey * ey;
      if (l2sq == 0.0) {  // plunge: the end ball; a vertical retract cuts nothing
        if (dz < 0.0 && end_sq <= R2) low.node(c, r, ce - std::sqrt(std::max(0.0, rc2 - end_sq)), end_sq);
        continue;
      }
      const double t = ((X - S[0]) * dx + (Y - S[1]) * dy) / l2sq;
      const double dl = std::fabs((S[0] - X) * dy - (S[1] - Y) * dx) / l2;
      if (dl > R) continue;
      const double a = std::sqrt(std::max(0.0, 1.0 - dl * dl / R2));
      const double s = dz < 0.0 ? t + k * a : t - k * a;
      if (s < 0.0) continue;
      if (s <= 1.0) {
        low.node(c, r, cs + t * dz - a * R * l3 / l2, dl * dl);
      } else if (end_sq <= R2) {
        low.node(c, r, ce - std::sqrt(std::max(0.0, rc2 - end_sq)), end_sq);
      }
    }
  }
}

// An arc in the XY plane: the band of the path circle within the sweep, and the reach
// beyond the end point; the side of the start belongs to the move before.
void cut_xy_arc(Lowering& low, const Grid& g, const double S[3], const double E[3],
                const double C[3], double reach) {
  const CutContextRecord& m = low.context;
  const double r0 = (m.start_radius < 0.0 ? -m.start_radius : m.start_radius), sweep = m.sweep;
  const double z = S[2], zc = z + ToolProfile.corner_center_height;
  const CuttingPart part = current_cutting_part();
  const double reach_sq = reach * reach;
  int c0, c1, rr0, rr1;
  const double outer = r0 + reach;
  if (!index_range(C[0] - outer, C[0] + outer, g.pitch, g.last_col, c0, c1) ||
      !index_range(C[1] - outer, C[1] + outer, g.pitch, g.last_row, rr0, rr1) ||
      !keep_to_band(g, rr0, rr1))
    return;
  const float floor_z = float(E[2] + ToolProfile.running_floor[0]);
  // A negative radius runs the start direction the other way.
  const double sign = m.start_radius < 0.0 ? -1.0 : 1.0;
  const double ux = sign * m.start_dir[0], uy = sign * m.start_dir[1];
  const bool clockwise = m.motion == kMotionClockwise;
  for (int r = rr0; r <= rr1; ++r) {
    const double Y = r * g.pitch, dy = Y - C[1];
    if (std::fabs(dy) - r0 > reach) continue;
    for (int c = c0; c <= c1; ++c) {
      if (!(low.heights[int64_t(r) * low.nx + c] > floor_z)) continue;
      const double X = c * g.pitch, dx = X - C[0];
      const double rho = std::sqrt(dx * dx + dy * dy);
      const bool on_centre = rho < 1e-9;
      const double dd = on_centre ? r0 : std::fabs(rho - r0);
      if (dd > reach) continue;
      double phi = 0.0;
      if (!on_centre) {
        const double nx = dx / rho, ny = dy / rho;
        phi = std::acos(std::clamp(nx * ux + ny * uy, -1.0, 1.0));
        const double cross = ux * ny - uy * nx;
        if ((clockwise && cross > 0.0) || (!clockwise && cross < 0.0)) phi = kTwoPi - phi;
      }
      if (phi <= sweep) {
        low.node(c, r, profile_height(part, z, zc, dd, dd * dd), dd * dd);
      } else if (phi - sweep <= kTwoPi - phi) {
        const double d_sq = (X - E[0]) * (X - E[0]) + (Y - E[1]) * (Y - E[1]);
        if (d_sq <= reach_sq) low.node(c, r, profile_height(part, z, zc, std::sqrt(d_sq), d_sq), d_sq);
      }
    }
  }
}

// An arc of a ball in the XZ (h = 0) or YZ (h = 1) plane that runs monotonically along h:
// per line of the normal axis, the section of the ball swept along the arc. 0, or -1 when
// the arc is not monotone along h or its radius is below the ball's.
int cut_vertical_arc(Lowering& low, const Grid& g, int h, const double S[3], const double E[3],
                     const double C[3]) {
  const CutContextRecord& m = low.context;
  const ToolProfileRecord& p = ToolProfile;
  const double R = p.edge_radius, R2 = p.edge_radius_sq, hc = p.corner_center_height;
  const double r0 = (m.start_radius < 0.0 ? -m.start_radius : m.start_radius);
  const int a1 = m.plane_axis_1, a2 = m.plane_axis_2;
  const int n = 3 - a1 - a2;
  const int motion = m.motion;
  const double ps[3] = {m.path_start[0], m.path_start[1], m.path_start[2]};
  const double pe[3] = {m.path_end[0], m.path_end[1], m.path_end[2]};
  const double pc[3] = {m.path_centre[0], m.path_centre[1], m.path_centre[2]};
  double lo[3], hi[3];
  arc_extents(a1, a2, n, motion, ps, pe, pc, r0, m.sweep, lo, hi);
  int cls = 0;
  const bool start_low = lo[h] == ps[h] && hi[h] == pe[h];
  const bool end_low = lo[h] == pe[h] && hi[h] == ps[h];
  const bool over = h == 0 ? motion == kMotionCounterClockwise : motion == kMotionClockwise;
  if (start_low) cls = over ? 1 : -1;
  else if (end_low) cls = over ? -1 : 1;
  if (cls == 0 || r0 < R) return -1;
  const double zoff = m.work_offset[2] - CurrentTool.shift;
  if (lo[2] + zoff > WorkModel.top_z && hi[2] + zoff > WorkModel.top_z) return 0;
  const double origin[2] = {WorkModel.origin_x, WorkModel.origin_y};
  double box_lo[2], box_hi[2];
  for (int k = 0; k < 2; ++k) {
    box_lo[k] = lo[k] + m.work_offset[size_t(k)] - origin[k] - R;
    box_hi[k] = hi[k] + m.work_offset[size_t(k)] - origin[k] + R;
  }
  int c0, c1, r0i, r1i;
  if (!index_range(box_lo[0], box_hi[0], g.pitch, g.last_col, c0, c1) ||
      !index_range(box_lo[1], box_hi[1], g.pitch, g.last_row, r0i, r1i))
    return 0;
  // The ends at the low and the high side of h, in grid coordinates.
  const bool s_first = S[h] <= E[h];
  const double* lo_end = s_first ? S : E;
  const double* hi_end = s_first ? E : S;
  const double* plo = s_first ? ps : pe;
  const double* phi = s_first ? pe : ps;
  auto cos_of = [&](const double* q) {
    const double a = q[h] - pc[h], b = q[2] - pc[2];
    const double l = std::sqrt(a * a + b * b);
    return l > 0.0 ? a / l : 0.0;
  };
  const double cos_lo = cos_of(plo), cos_hi = cos_of(phi);
  const double zm = lo_end[2] + hc, zM = hi_end[2] + hc;
  const int other = 1 - h;
  const int n0 = other == 0 ? c0 : r0i, n1 = other == 0 ? c1 : r1i;
  const int w0 = h == 0 ? c0 : r0i, w1 = h == 0 ? c1 : r1i;
  for (int a = n0; a <= n1; ++a) {
    const double off = a * g.pitch - S[other];
    if (std::fabs(off) > R) continue;
    const double w2 = R2 - off * off, w = std::sqrt(w2);
    const double xa = lo_end[h] - cls * w * cos_lo, xb = hi_end[h] - cls * w * cos_hi;
    for (int b = w0; b <= w1; ++b) {
      const double X = b * g.pitch;
      double hh;
      if (X < lo_end[h] - w) continue;
      if (X < xa) {
        hh = zm - std::sqrt(std::max(0.0, w2 - (X - lo_end[h]) * (X - lo_end[h])));
      } else if (X < xb) {
        const double q = cls > 0 ? r0 - w : r0 + w, u = X - C[h];
        const double root = std::sqrt(std::max(0.0, q * q - u * u));
        hh = C[2] + hc + (cls > 0 ? root : -root);
      } else if (X < hi_end[h] + w) {
        hh = zM - std::sqrt(std::max(0.0, w2 - (X - hi_end[h]) * (X - hi_end[h])));
      } else {
        break;
      }
      const int c = h == 0 ? b : a, r = h == 0 ? a : b;
      low.node(c, r, hh, 0.0);
    }
  }
  return 0;
}

// A whole move split into bands of rows: the shape and its points, and each band's
// lowering. Filled by the calling thread before the bands run.
struct FastSplit {
  enum Kind { kLine, kRamp, kArc, kVerticalArc } kind = kLine;
  Grid g{};
  double S[3] = {}, E[3] = {}, C[3] = {};
  double reach = 0.0;
  std::vector<Lowering> bands;
  std::vector<DeferredMarks> marks;
};
FastSplit g_split;

// One band of the move: the shape's walk over the band's rows.
int cut_fast_band_of(Lowering& low, const Grid& whole) {
  FastSplit& f = g_split;
  Grid g = whole;
  g.band_row0 = low.first_row;
  g.band_row1 = low.last_row;
  switch (f.kind) {
    case FastSplit::kLine: cut_horizontal_line(low, g, f.S, f.E, f.reach); return 0;
    case FastSplit::kRamp: cut_ball_ramp(low, g, f.S, f.E); return 0;
    case FastSplit::kArc: cut_xy_arc(low, g, f.S, f.E, f.C, f.reach); return 0;
    default: {
      const int normal = 3 - low.context.plane_axis_1 - low.context.plane_axis_2;
      return cut_vertical_arc(low, g, normal == 1 ? 0 : 1, f.S, f.E, f.C);
    }
  }
}

void cut_fast_band(int i) { cut_fast_band_of(g_split.bands[size_t(i)], g_split.g); }

// The work a slice of a split must hold to be worth its hand-over (some 25 us of cutting):
// the nodes of a whole move's box, the rows walked by the positions of a move cut in one
// pass (each position's walk of a row costs about as much as 80 nodes of a whole move).
constexpr int64_t kWholeMoveSliceNodes = 20000;
constexpr int64_t kOnePassSliceRows = 300;
// A one-pass move's bands each look at every position: two chunks a slice, not the pool's.
constexpr int kOnePassChunks = 2;

// The bands of a split of `work` over `rows` rows: one unless the pool's slices each get
// `slice_work` (several chunks a slice, so that a slice held up by other work is helped by
// the others). With the pool's break-even at 0 every split is taken (tests).
int fast_band_count(int64_t work, int rows, int64_t slice_work, int chunks_per_slice) {
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  const int slices = cut_worker_slices();
  if (slices < 2 || rows < 2) return 1;
  int n = slices;
  if (!pool.layout_seed && pool.min_slice_nodes > 0)
    n = int(std::min<int64_t>(slices, work / (slice_work * split_work_factor())));
  if (n < 2) return 1;
  return std::max(1, std::min(n * chunks_per_slice, rows));
}

}  // namespace

float tool_profile_height_sq(double tip_z, double centre_z, double d_sq) {
  return tool_profile_height(tip_z, centre_z, std::sqrt(d_sq), d_sq);
}

float tool_profile_height(double tip_z, double centre_z, double d, double d_sq) {
  return profile_height(current_cutting_part(), tip_z, centre_z, d, d_sq);
}

int cut_move_fast(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double pitch, int run_mode) {
  (void)ny;
  const CutContextRecord& x = CutContext;
  double S[3], E[3], C[3];
  to_grid(x.path_start, S);
  to_grid(x.path_end, E);
  to_grid(x.path_centre, C);
  CutStepResult.removed_volume = 0.0;
  CutStepResult.volume_moment = 0.0;
  CutStepResult.arbor_hit = CutStepResult.side_hit = CutStepResult.edge_hit = 0;
  CutStepResult.chip_hit = CutStepResult.attachment_hit = 0;
  CutStepResult.touched = 0;
  CutStepResult.lowered_nodes = 0;
  if (run_mode == kRunSkip) clear_shown_area();

  const int motion = x.motion;
  const bool arc = motion == kMotionClockwise || motion == kMotionCounterClockwise;
  const int normal = arc ? 3 - x.plane_axis_1 - x.plane_axis_2 : 2;
  const bool level = S[2] == E[2];
  const double reach = fast_reach(S[2]);

  const CutNodeSink* sink =
      run_mode == kRunSkip && x.sink && x.sink->reproject ? x.sink : nullptr;
  Lowering low{heights, cells, x.keep_line_numbers ? line_numbers : nullptr, nx,
               run_mode, 0, 0, 0, E[2], x, sink, 0, 0, CutScreenBox{}};
  low.penki = x.paint_radius_interference;
  low.first_row = 0;
  low.last_row = last_row;
  low.grid_last_col = last_col;
  low.grid_last_row = last_row;
  FastSplit& split = g_split;
  split.g = Grid{last_col, last_row, pitch, 0, last_row};
  std::copy(S, S + 3, split.S);
  std::copy(E, E + 3, split.E);
  std::copy(C, C + 3, split.C);
  split.reach = reach;
  int result = 0;
  // The node box of the move (as each shape finds it) for its split into bands of rows.
  bool splits = false;
  int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
  if (!arc) {
    if (S[2] > WorkModel.top_z && E[2] > WorkModel.top_z) return 0;
    low.rapid_marks = x.rapid_check > 0 && (motion == kMotionRapid || x.feed >= x.rapid_feedrate);
    const double r = level ? reach : ToolProfile.edge_radius;
    split.kind = level ? FastSplit::kLine : FastSplit::kRamp;
    low.holder_test = level ? 1 : 0;
    splits = index_range(std::min(S[0], E[0]) - r, std::max(S[0], E[0]) + r, pitch, last_col, c0, c1) &&
             index_range(std::min(S[1], E[1]) - r, std::max(S[1], E[1]) + r, pitch, last_row, r0, r1);
  } else if (normal == 2) {
    if (S[2] > WorkModel.top_z) return 0;
    low.holder_test = 1;
    split.kind = FastSplit::kArc;
    const double outer = (x.start_radius < 0.0 ? -x.start_radius : x.start_radius) + reach;
    splits = index_range(C[0] - outer, C[0] + outer, pitch, last_col, c0, c1) &&
             index_range(C[1] - outer, C[1] + outer, pitch, last_row, r0, r1);
  } else {
    split.kind = FastSplit::kVerticalArc;  // its walks go down the columns: never split
  }
  const int bands = splits ? fast_band_count(int64_t(r1 - r0 + 1) * (c1 - c0 + 1), r1 - r0 + 1,
                                             kWholeMoveSliceNodes,
                                             std::max(CutWorkerPool.chunks_per_slice, 1))
                           : 1;
  static thread_local std::vector<int> ends;
  const bool random = bands > 1 && random_band_ends(r0, r1, bands, ends);
  split.bands.clear();
  if (split.marks.size() < size_t(bands)) split.marks.resize(size_t(bands));
  for (int i = 0; i < bands; ++i) {
    split.bands.push_back(low);
    Lowering& b = split.bands.back();
    // Equal shares of the box's rows; the first band from row 0, the last to the last row.
    b.first_row = i == 0 ? 0 : random ? ends[size_t(i - 1)] + 1 : r0 + int(int64_t(r1 - r0 + 1) * i / bands);
    b.last_row = i + 1 == bands ? last_row
                 : random       ? ends[size_t(i)]
                                : r0 + int(int64_t(r1 - r0 + 1) * (i + 1) / bands) - 1;
    if (bands > 1) {
      DeferredMarks& m = split.marks[size_t(i)];
      prepare_band_marks(m, nx);
      b.marks = &m;
      if (i > 0) {  // its first row as it was, for the marks of the band before
        m.first_row_col0 = c0;
        m.first_row_col1 = c1;
        const float* row = heights + int64_t(b.first_row) * nx;
        m.first_row.assign(row + c0, row + c1 + 1);
      }
    }
  }
  if (bands > 1) {
    run_on_cut_workers(bands, cut_fast_band);
  } else {
    result = cut_fast_band_of(split.bands[0], split.g);
  }

  const CutGridRefRecord grid{0.0, heights, cells, line_numbers, nx, ny, last_col, last_row, pitch};
  for (int i = 0; i < bands; ++i) {
    Lowering& b = split.bands[size_t(i)];
    CutStepResult.touched |= b.touched;
    CutStepResult.arbor_hit |= b.arbor_hit;
    CutStepResult.side_hit |= b.side_hit;
    if (b.painted) WorkModel.paint_state = 2;
    if (b.watch_hit) WatchNode.hit = 1;
    const InterferenceExtremes& e = b.extremes;
    record_interference_extremes(e);
    if (sink && sink->changed && b.shown.min_x <= b.shown.max_x)
      sink->changed(sink->target, b.shown);
    CutStepResult.lowered_nodes += b.count;
    if (b.lowered) WorkModel.state = 2;
    if (b.marks) {
      const bool more = i + 1 < bands;
      apply_band_marks(*b.marks, b.first_row, b.last_row, grid,
                       more ? split.bands[size_t(i + 1)].marks : nullptr,
                       more ? split.bands[size_t(i + 1)].first_row : 0, false);
    }
  }
  return result;
}

namespace {

constexpr int kNoEnd = INT_MIN;

// A pass of cut_flat_sub_steps: the positions, the layers and what a cut node takes, the
// bands and what each lowered.
struct FlatPass {
  const FlatStepCut* steps = nullptr;
  int n = 0, dir = 0;
  float* heights = nullptr;
  uint8_t* cells = nullptr;
  int32_t* lines = nullptr;
  int nx = 0;
  double pitch = 0.0, edge_sq = 0.0;
  uint8_t pen = 0;
  int32_t line = 0;
  // Per position, the rows within the edge radius (one more each side against rounding;
  // the test decides), of its rectangle's, which reaches as far as any part of the tool;
  // none where the position does not reach the grid. Found once for every band.
  std::vector<std::pair<int, int>> step_rows;
  std::vector<std::pair<int, int>> band_rows;
  std::vector<std::pair<int64_t, int64_t>> band_lowered;  // all, and at the last position
};
FlatPass g_flat;

// Rows first_row..last_row of the pass: every position in order, each over its rows within
// the band. Per row, the covered column intervals, sorted and disjoint, and the ends the
// last position's two half-rows found there (the next position's walks start from them),
// kept by the thread for its band's rows alone, and the counts in locals: the bands of a
// split write no line another band writes.
void cut_flat_rows(FlatPass& f, int first_row, int last_row, int64_t& lowered_out,
                   int64_t& lowered_last_out) {
  const FlatStepCut* const steps = f.steps;
  const int n = f.n, dir = f.dir, nx = f.nx, rmin = first_row;
  float* const heights = f.heights;
  uint8_t* const cells = f.cells;
  int32_t* const lines = f.lines;
  const double pitch = f.pitch, edge_sq = f.edge_sq;
  const uint8_t pen = f.pen;
  const int32_t line = f.line;
  if (last_row < first_row) return;
  static thread_local std::vector<std::vector<std::pair<int, int>>> covered;
  static thread_local std::vector<std::pair<int, int>> ends;
  const size_t rows = size_t(last_row - first_row + 1);
  if (covered.size() < rows) covered.resize(rows);
  for (size_t r = 0; r < rows; ++r) covered[r].clear();
  ends.assign(rows, {kNoEnd, kNoEnd});
  std::vector<std::pair<int, int>>* const covered_rows = covered.data();
  std::pair<int, int>* const ends_rows = ends.data();
  int64_t lowered = 0, lowered_last = 0;
  const std::pair<int, int>* const step_rows = f.step_rows.data();
  const double inv_pitch = 1.0 / pitch;  // estimates only; the edge test decides
  for (int j = 0; j < n; ++j) {
    const int k = dir < 0 ? n - 1 - j : j;
    const int r0 = std::max(step_rows[k].first, first_row);
    const int r1 = std::min(step_rows[k].second, last_row);
    if (r0 > r1) continue;
    // A copy: the stores to the layers below cannot change it, so it stays in registers.
    const FlatStepCut s = steps[k];
    const float v = float(s.z);
    const bool last = k == n - 1;
    const bool left = s.centre_in && s.centre_col >= s.first_col;
    const bool right = s.next_in && s.next_col <= s.last_col;
    for (int r = r0; r <= r1; ++r) {
      const double dy = s.y - double(r) * pitch, dy2 = dy * dy;
      if (dy2 > edge_sq) continue;
      auto inside = [&](int c) {
        const double dx = s.x - double(c) * pitch;
        return dx * dx + dy2 <= edge_sq;
      };
      // The kernel's two half-rows: from the centre column outward while within the edge.
      // Along a row the nodes within the edge are one run of columns (every term of the
      // test is monotone in the column), so each walk ends at the run's end, clipped,
      // whatever column it starts from: the last position's end in this row, else an
      // estimate from the half chord.
      auto& end = ends_rows[r - rmin];
      auto chord = [&](double sign) {
        const double t = (s.x + sign * std::sqrt(edge_sq - dy2)) * inv_pitch;
        return grid_index(t);
      };
      // A half-row that lies within the row's one covered interval [lo, hi] is passed
      // over: its centre-side column within it and the node past the interval's end outside
      // the edge (or off the rectangle) keep the run's end within it, whatever the centre
      // node is.
      auto& list = covered_rows[r - rmin];
      bool left_within = !left, right_within = !right;
      if (list.size() == 1) {
        const int lo = list[0].first, hi = list[0].second;
        if (left && lo <= s.centre_col && s.centre_col <= hi)
          left_within = lo - 1 < s.first_col || !inside(lo - 1);
        if (right && lo <= s.next_col && s.next_col <= hi)
          right_within = hi + 1 > s.last_col || !inside(hi + 1);
      }
      if (left_within && right_within) continue;
      int a = 1, b = 0;
      if (!left_within && inside(s.centre_col)) {
        int c = std::clamp(end.first != kNoEnd ? end.first : chord(-1.0), s.first_col,
                           s.centre_col);
        while (c > s.first_col && inside(c - 1)) --c;
        while (c < s.centre_col && !inside(c)) ++c;
        a = c;
        b = s.centre_col;
        end.first = c;
      }
      if (!right_within && inside(s.next_col)) {
        int c = std::clamp(end.second != kNoEnd ? end.second : chord(1.0), s.next_col,
                           s.last_col);
        while (c < s.last_col && inside(c + 1)) ++c;
        while (c > s.next_col && !inside(c)) --c;
        if (a > b) a = s.next_col;
        b = c;
        end.second = c;
      }
      if (a > b) continue;
      const int64_t base = int64_t(r) * nx;
      auto cut_span = [&](int c0, int c1) {
        for (int c = c0; c <= c1; ++c) {
          const int64_t i = base + c;
          if (!(v < heights[i])) continue;
          heights[i] = v;
          cells[i] = pen;
          if (lines) lines[i] = line;
          ++lowered;
          if (last) ++lowered_last;
        }
      };
      // The common case: one covered interval that [a, b] meets or touches.
      if (list.size() == 1 && list[0].first <= b + 1 && list[0].second >= a - 1) {
        auto& span = list[0];
        if (a < span.first) cut_span(a, span.first - 1), span.first = a;
        if (b > span.second) cut_span(span.second + 1, b), span.second = b;
        continue;
      }
      // The parts of [a, b] no earlier position covered.
      int from = a;
      size_t at = 0;
      while (at < list.size() && list[at].second < a - 1) ++at;
      size_t merge_from = at;
      while (from <= b && at < list.size() && list[at].first <= b + 1) {
        if (list[at].first > from) cut_span(from, std::min(b, list[at].first - 1));
        from = std::max(from, list[at].second + 1);
        ++at;
      }
      if (from <= b) cut_span(from, b);
      // Merge [a, b] with the intervals it meets or touches.
      int lo = a, hi = b;
      if (merge_from < at) {
        lo = std::min(lo, list[merge_from].first);
        hi = std::max(hi, list[at - 1].second);
      }
      list.erase(list.begin() + long(merge_from), list.begin() + long(at));
      list.insert(list.begin() + long(merge_from), {lo, hi});
    }
  }
  lowered_out += lowered;
  lowered_last_out += lowered_last;
}

void cut_flat_band(int i) {
  FlatPass& f = g_flat;
  auto& out = f.band_lowered[size_t(i)];
  cut_flat_rows(f, f.band_rows[size_t(i)].first, f.band_rows[size_t(i)].second, out.first, out.second);
}

}  // namespace

int64_t cut_flat_sub_steps(const FlatStepCut* steps, int n, int64_t& lowered_last) {
  lowered_last = 0;
  if (n <= 0) return 0;
  // The order of the cut: the lowest tip first, so that a node's first position is its
  // lowest one.
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(steps[k].x) || !std::isfinite(steps[k].y) || !std::isfinite(steps[k].z))
      return -1;
  int dir = 0;
  for (int k = 1; k < n; ++k) {
    const float a = float(steps[k - 1].z), b = float(steps[k].z);
    const int d = b < a ? -1 : b > a ? 1 : 0;
    if (d == 0 || (dir != 0 && d != dir)) return -1;
    dir = d;
  }
  const WorkModelRecord& w = WorkModel;
  float* heights = w.heights;
  uint8_t* cells = w.cells;
  int32_t* lines = CutContext.keep_line_numbers ? w.line_numbers : nullptr;
  const int nx = w.nx;
  const double pitch = w.pitch, edge_sq = ToolProfile.edge_radius_sq;
  const uint8_t pen = CurrentTool.pen_byte;
  int32_t line = 0;
  tag_line_number(&line);

  int rmin = INT32_MAX, rmax = -1;
  for (int k = 0; k < n; ++k)
    if (steps[k].reaches) {
      rmin = std::min(rmin, steps[k].row0);
      rmax = std::max(rmax, steps[k].row1);
    }
  if (rmax < rmin) return 0;
  FlatPass& f = g_flat;
  const size_t rows = size_t(rmax - rmin + 1);
  f.step_rows.resize(size_t(n));
  const double inv_pitch = 1.0 / pitch;  // estimates only; the edge test decides
  const double edge = ToolProfile.edge_radius;
  for (int k = 0; k < n; ++k) {
    const FlatStepCut& s = steps[k];
    auto& [first, last] = f.step_rows[size_t(k)];
    first = 1;
    last = 0;
    if (!s.reaches) continue;
    first = std::max(s.row0, grid_index(std::floor((s.y - edge) * inv_pitch)) - 1);
    last = std::min(s.row1, grid_index(std::ceil((s.y + edge) * inv_pitch)) + 1);
  }
  f.steps = steps;
  f.n = n;
  f.dir = dir;
  f.heights = heights;
  f.cells = cells;
  f.lines = lines;
  f.nx = nx;
  f.pitch = pitch;
  f.edge_sq = edge_sq;
  f.pen = pen;
  f.line = line;
  // The positions' rows in bands when the pass is worth splitting: every band walks every
  // position over its own rows, in the same order (two chunks a slice: each band looks at
  // every position).
  int64_t work = 0;
  for (const auto& [first, last] : f.step_rows) work += std::max(last - first + 1, 0);
  const int bands = fast_band_count(work, int(rows), kOnePassSliceRows, kOnePassChunks);
  f.band_rows.clear();
  f.band_lowered.assign(size_t(bands), {0, 0});
  static thread_local std::vector<int> ends;
  if (bands > 1 && !random_band_ends(rmin, rmax, bands, ends)) {
    // Bands of equal work: a row weighs the chords of the edge circle at a few positions
    // (the rows through the middle of the tool hold the most nodes).
    static thread_local std::vector<double> weight;
    weight.assign(rows, 0.0);
    for (int q = 0; q < 4; ++q) {
      const FlatStepCut& st = steps[size_t(int64_t(n - 1) * q / 3)];
      for (size_t r = 0; r < rows; ++r) {
        const double dy = st.y - double(rmin + int(r)) * pitch;
        weight[r] += 1.0 + std::sqrt(std::max(0.0, edge * edge - dy * dy)) / pitch;
      }
    }
    weighted_band_ends(weight, rmin, bands, ends);
  }
  for (int i = 0; i < bands; ++i)
    f.band_rows.push_back(bands > 1 ? std::pair<int, int>{i == 0 ? rmin : ends[size_t(i - 1)] + 1, ends[size_t(i)]}
                                    : std::pair<int, int>{rmin, rmax});
  if (bands > 1) {
    run_on_cut_workers(bands, cut_flat_band);
  } else {
    cut_flat_band(0);
  }
  int64_t lowered = 0;
  for (const auto& [all, last] : f.band_lowered) {
    lowered += all;
    lowered_last += last;
  }
  return lowered;
}

