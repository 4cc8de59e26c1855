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
#include "engine/geometry.h"
#include "engine/tool_profile.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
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
  first = std::max(0, int(std::max(a, 0.0)));
  final_ = std::min(last, int(std::min(b, double(last))));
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

struct Lowering {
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

  // Lowers node (c, r) to h when h lies below it; d_sq the distance at which h was taken.
  void node(int c, int r, double hd, double d_sq) {
    const int64_t i = int64_t(r) * nx + c;
    const float h = float(hd);
    if (!std::isfinite(h) || !(h < heights[i])) return;
    if (i == WatchNode.node_index && context.watch &&
        (!context.watch_first_cut_only || heights[i] == WatchNode.pick_height))
      WatchNode.hit = 1;
    heights[i] = h;
    if (sink) sink->reproject(sink->target, c, r, i, h, shown);
    cells[i] = CurrentTool.pen_byte;
    if (lines) tag_line_number(lines + i);
    if (penki) mark_node_neighbours(i, c, r);
    if (rapid_marks) mark_node_neighbours(i, c, r);
    CutStepResult.touched = 1;
    lowered = 1;
    ++count;
    const ToolProfileRecord& p = ToolProfile;
    if (holder_test && d_sq > p.edge_radius_sq) {
      if (context.arbor_check < 3) {
        cells[i] |= 1;
      } else {
        mark_node_neighbours(i, c, r);
        if (p.shank_radius_sq < d_sq && d_sq <= p.outer_radius_sq)
          CutStepResult.arbor_hit = 1;
        else if (d_sq <= p.shank_radius_sq)
          CutStepResult.side_hit = 1;
        WorkModel.paint_state = 2;
        record_interference_distance(d_sq, h, tip_z);
      }
    }
  }
};

struct Grid {
  int last_col, last_row;
  double pitch;
};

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
    CutStepResult.touched = 1;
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
                   g.last_row, r0, r1))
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
                   r1))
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
      !index_range(C[1] - outer, C[1] + outer, g.pitch, g.last_row, rr0, rr1))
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
  const Grid g{last_col, last_row, pitch};
  int result = 0;
  if (!arc) {
    if (S[2] > WorkModel.top_z && E[2] > WorkModel.top_z) return 0;
    low.rapid_marks = x.rapid_check > 0 && (motion == kMotionRapid || x.feed >= x.rapid_feedrate);
    if (level) {
      low.holder_test = 1;
      cut_horizontal_line(low, g, S, E, reach);
    } else {
      cut_ball_ramp(low, g, S, E);
    }
  } else if (normal == 2) {
    if (S[2] > WorkModel.top_z) return 0;
    low.holder_test = 1;
    cut_xy_arc(low, g, S, E, C, reach);
  } else {
    result = cut_vertical_arc(low, g, normal == 1 ? 0 : 1, S, E, C);
  }
  if (sink && sink->changed && low.shown.min_x <= low.shown.max_x)
    sink->changed(sink->target, low.shown);
  CutStepResult.lowered_nodes = low.count;
  if (low.lowered) WorkModel.state = 2;
  return result;
}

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
  // Per row, the covered column intervals, sorted and disjoint, and the ends the last
  // position's two half-rows found there: the next position's walks start from them.
  static thread_local std::vector<std::vector<std::pair<int, int>>> covered;
  static thread_local std::vector<std::pair<int, int>> ends;
  const size_t rows = size_t(rmax - rmin + 1);
  if (covered.size() < rows) covered.resize(rows);
  for (size_t r = 0; r < rows; ++r) covered[r].clear();
  constexpr int kNoEnd = INT_MIN;
  ends.assign(rows, {kNoEnd, kNoEnd});
  std::vector<std::pair<int, int>>* const covered_rows = covered.data();
  std::pair<int, int>* const ends_rows = ends.data();

  int64_t lowered = 0;
  const double inv_pitch = 1.0 / pitch;  // estimates only; the edge test decides
  for (int j = 0; j < n; ++j) {
    const int k = dir < 0 ? n - 1 - j : j;
    // A copy: the stores to the layers below cannot change it, so it stays in registers.
    const FlatStepCut s = steps[k];
    if (!s.reaches) continue;
    const float v = float(s.z);
    const bool last = k == n - 1;
    // The rows within the edge radius (one more each side against rounding; the test
    // below decides), of the rectangle's, which reaches as far as any part of the tool.
    const double edge = ToolProfile.edge_radius;
    const int r0 = std::max(s.row0, int(std::max(std::floor((s.y - edge) * inv_pitch), -1e9)) - 1);
    const int r1 = std::min(s.row1, int(std::min(std::ceil((s.y + edge) * inv_pitch), 1e9)) + 1);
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
        return int(std::clamp(t, -1e9, 1e9));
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
  return lowered;
}
