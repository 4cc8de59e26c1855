// The cutting kernel: one band of grid rows under the tool of a cut. Every half-row is walked
// outward from the tool axis with a running height: a node at or below the last tool height
// computed in the half-row cannot be cut (the underside rises with the distance; where it
// dips, the running height keeps to the profile's floors) and is passed over without its
// distance; the half-row ends at the first node beyond every part of the tool. A band
// writes only its own rows; what it finds goes into its slot's results, and neighbour
// marks on other rows wait in the slot until the merge.
#include "engine/cut_kernel.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "engine/radius_mill_kernel.h"
#include "engine/tool_profile.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_codes.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc_codes.h"
#include "records/run_codes.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// In the optimised-output run a node this close below the grown cutting part is a near
// contact (contact 2).
constexpr double kNearContact = 0.1;

enum Zone { kNeckZone = 4, kHolderZone = 5, kAttachmentZone = 6 };

// Everything a band reads, copied from the records when it starts (nothing writes them
// while bands run). Locals keep the node loop free of reloads after byte stores.
struct KernelParams {
  float* heights;
  uint8_t* cells;
  int32_t* lines;  // null: no line numbers to write
  int nx, last_col, last_row;
  double pitch, cell_area;

  double x, y, z, zc;
  float tip_f;
  int direction, clearance;
  float edge_limit;
  int first_col, rect_last_col, centre_col, next_col, centre_in, next_in;

  CuttingPart part;
  double tip_sq, corner_outer_sq, edge_sq, shank_sq, outer_sq, edge_radius;
  double xc, r2;
  double margin;
  double half_diameter, chip_sq;
  int falls;                  // the underside dips: the running height keeps to the floors
  float start_height;         // the running height at the start of a half-row
  std::array<float, 7> floor;  // absolute running floors by zone

  int mill;
  double mill_sq, disc_radius;
  float disc_z;
  double mill_step_x, mill_step_y;

  int arbor_switch, has_arbor, attachment;
  int measure_above_edge;  // arbor switch 1: every node above the edge is measured
  int length_kind;
  double l1, l2, l3;
  double neck_radius, neck_sq, neck_slope, shank_radius, shank_slope;
  double check_edge_sq, check_neck_sq, check_margin_edge, check_margin_neck, holder_bottom0;

  int fast, batch, paint_radius_interference, rapid_into, tip_switch, edge_switch, optimise;
  int plain_cuts;  // a cut node needs no test, volume or re-projection (edge lengths aside)
  int above_edge_clear;  // every part above the cutting edge stays above the work's top
  int volume, torque, peak_armed;
  double peak_length, peak_planar_length, peak_planar_ratio;
  int32_t line_value;
  uint8_t pen_byte;
  int plunge;
  double move_dx, move_dy;
  int watch;  // the watched node can fire
  int64_t watch_index;
  int watch_first_only;
  float pick_height;
  int reproject;  // cut and marked nodes go to the sink
  const CutNodeSink* sink;
};

// The band being cut: its results and its deferred marks.
struct Band {
  SliceResults& res;
  DeferredMarks& marks;
  int first_row, last_row;
  int32_t* row_work;  // nodes walked per row (indexed by row), or null
};

// What a band reads of the tool, the grid and the context: the same for every cut of a run
// of bands with one tool.
void load_tool_params(KernelParams& k, const CutGridRefRecord& g, int mill, double mill_step_x,
                      double mill_step_y) {
  const ToolProfileRecord& p = ToolProfile;
  const CurrentToolRecord& ct = CurrentTool;
  const CutContextRecord& x = CutContext;
  const ToolRecord& t = ct.tool;
  k.heights = g.heights;
  k.cells = g.cells;
  k.lines = x.keep_line_numbers ? g.line_numbers : nullptr;
  k.nx = g.nx;
  k.last_col = g.last_col;
  k.last_row = g.last_row;
  k.pitch = g.pitch;
  k.cell_area = g.cell_area;

  k.tip_sq = p.tip_radius_sq;
  k.corner_outer_sq = p.corner_outer_radius_sq;
  k.edge_sq = p.edge_radius_sq;
  k.shank_sq = p.shank_radius_sq;
  k.outer_sq = p.outer_radius_sq;
  k.edge_radius = p.edge_radius;
  k.part = current_cutting_part();
  k.xc = k.part.xc;
  k.r2 = k.part.r2;
  k.margin = p.tool_clearance_margin;
  k.half_diameter = t.diameter / 2.0;
  k.chip_sq = p.chip_radius_sq;
  k.falls = !mill && p.profile_falls;

  k.mill = mill;
  k.mill_sq = p.mill_radius_sq;
  k.disc_radius = t.corner_offset;
  k.mill_step_x = std::fabs(mill_step_x);
  k.mill_step_y = std::fabs(mill_step_y);

  k.arbor_switch = x.arbor_check;
  k.has_arbor = ct.arbor.present ? 1 : 0;
  k.attachment = p.attachment_check;
  k.length_kind = ct.length.kind;
  k.measure_above_edge = k.arbor_switch == 1;
  k.l1 = ct.length.values[1];
  k.l2 = ct.length.values[2];
  k.l3 = ct.length.values[3];
  k.neck_radius = p.neck_radius;
  k.neck_sq = p.neck_radius_sq;
  k.neck_slope = p.neck_slope;
  k.shank_radius = p.shank_radius;
  k.shank_slope = p.shank_slope;
  k.check_edge_sq = p.check_radius_edge_sq;
  k.check_neck_sq = p.check_radius_neck_sq;
  k.check_margin_edge = p.check_margin_edge;
  k.check_margin_neck = p.check_margin_neck;
  k.holder_bottom0 = p.holder_bottom[0];

  k.fast = x.fast_run;
  // "PENKI": the nodes cut while the radius offset interferes are painted with their
  // neighbours.
  k.paint_radius_interference = x.paint_radius_interference;
  k.rapid_into = x.rapid_check > 0 && (x.motion == kMotionRapid || x.feed >= x.rapid_feedrate);
  k.tip_switch = x.tip_check;
  k.edge_switch = x.edge_length_check;
  k.optimise = x.optimise_output;
  k.volume = x.optimise_output || x.limit_kind != 0;
  k.torque = x.torque;
  k.peak_armed = x.peak_armed;
  k.peak_length = x.peak_length;
  k.peak_planar_length = x.peak_planar_length;
  k.peak_planar_ratio = x.peak_planar_ratio;
  k.line_value = x.line_value;
  k.pen_byte = ct.pen_byte;
  k.watch = x.watch;
  k.watch_index = WatchNode.node_index;
  k.watch_first_only = x.watch_first_cut_only;
  k.pick_height = WatchNode.pick_height;
  k.sink = x.sink;
}

// What a band reads of its tool position.
void load_job_params(KernelParams& k, const CutJobRecord& job, int mill) {
  const ToolProfileRecord& p = ToolProfile;
  k.x = job.position[0];
  k.y = job.position[1];
  k.z = job.position[2];
  k.zc = job.centre_z;
  k.tip_f = float(k.z);
  k.direction = job.step_direction;
  k.clearance = job.clearance_mode;
  k.edge_limit = job.edge_limit_z;
  k.first_col = job.first_col;
  k.rect_last_col = job.last_col;
  k.centre_col = job.centre_col;
  k.next_col = job.next_col;
  k.centre_in = job.centre_col_in;
  k.next_in = job.next_col_in;
  k.start_height = mill ? k.tip_f : float(k.z + p.running_floor[0]);
  for (size_t z = 0; z < k.floor.size(); ++z) k.floor[z] = float(k.z + p.running_floor[z]);
  k.disc_z = k.tip_f + CurrentTool.tool.corner_height;
  k.plunge = job.plunge;
  k.move_dx = job.move_dx;
  k.move_dy = job.move_dy;
  k.reproject = k.sink && k.sink->reproject && k.sink->touch && job.run_mode != kRunResult;
  // Nothing beyond the edge cuts with the arbor switch at 0, nor where every part there
  // stays above the work's top (the heights stay at or below it, as the reach radius has
  // it too; the margin takes in the rounding of the profile's sampled floor).
  k.above_edge_clear =
      k.arbor_switch == 0 || k.z + p.above_edge_floor > WorkModel.top_z + 1e-3;
  k.plain_cuts = !k.rapid_into && !(k.chip_sq > 0.0 && k.tip_switch > 0) &&
                 !k.paint_radius_interference && !k.volume && !k.reproject;
}

// The tool height (absolute, single precision) of the cutting part at d2.
template <bool Mill>
inline float cutting_height(const KernelParams& k, double d2) {
  if constexpr (Mill) return radius_mill_height(k.disc_z, k.zc, k.xc, k.r2, k.mill_sq, d2);
  return float(k.z + cutting_part_height(k.part, d2));
}

inline void grow_rect(CutScreenBox& rect, int x, int y) {
  rect.max_x = std::max(rect.max_x, x);
  rect.max_y = std::max(rect.max_y, y);
  rect.min_x = std::min(rect.min_x, x);
  rect.min_y = std::min(rect.min_y, y);
}

void raise_extremes(InterferenceExtremes& e, double d, double depth) {
  e.recorded = 1;
  if (d < e.nearest_distance) {
    e.nearest_distance = d;
    e.nearest_depth = depth;
  }
  if (d > e.farthest_distance) {
    e.farthest_distance = d;
    e.farthest_depth = depth;
  }
}

// An interfering point as a single pass records it: always as seen after an earlier band's
// contact; under the band's own state unless a clearance record comes before any contact.
void record_distance(const KernelParams& k, Band& b, double d2, double surface_z,
                     bool clearance_record) {
  const double d = std::sqrt(d2), depth = surface_z - k.z;
  raise_extremes(b.res.after_contact, d, depth);
  if (!clearance_record || b.res.contact > 0) raise_extremes(b.res.own, d, depth);
}

void flag_column(std::vector<uint8_t>& flags, int& lo, int& hi, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) flags[size_t(c)] = 1;
  lo = std::min(lo, c0);
  hi = std::max(hi, c1);
}

// The running height after a node of the cutting part at d2 with tool height h.
inline float running_height(const KernelParams& k, double d2, float h) {
  if (!k.falls) return h;
  const int zone = d2 <= k.tip_sq ? 1 : d2 <= k.corner_outer_sq ? 2 : 3;
  return std::min(h, k.floor[size_t(zone)]);
}

// Bit 0 of the node and its neighbours; rows outside the band wait in the slot.
void mark_neighbours(const KernelParams& k, Band& b, int col, int row) {
  const int c0 = std::max(col - 1, 0), c1 = std::min(col + 1, k.last_col);
  for (int rr = std::max(row - 1, 0); rr <= std::min(row + 1, k.last_row); ++rr) {
    if (rr < b.first_row) {
      flag_column(b.marks.before, b.marks.before_lo, b.marks.before_hi, c0, c1);
    } else if (rr > b.last_row) {
      flag_column(b.marks.after, b.marks.after_lo, b.marks.after_hi, c0, c1);
    } else {
      uint8_t* cells = k.cells + int64_t(rr) * k.nx;
      for (int c = c0; c <= c1; ++c) {
        cells[c] |= 1;
        // A marked node changes its cells' colour: the repaint must reach it.
        if (k.reproject) k.sink->touch(k.sink->target, int64_t(rr) * k.nx + c, b.res.dirty);
      }
    }
  }
}

// A marked interference: neighbours, paint state, distance.
void interference(const KernelParams& k, Band& b, int col, int row, double d2, float surface) {
  mark_neighbours(k, b, col, row);
  b.res.painted = 1;
  record_distance(k, b, d2, surface, false);
}

// Zones 4 to 6 with the arbor switch at 1: the node is never cut, the required lengths
// rise. Returns the running height after the node.
float raise_required_lengths(const KernelParams& k, Band& b, int zone, double d2, double rho,
                             float old, float h) {
  auto& v = b.res.required;
  if (zone != kNeckZone) {
    if (!k.has_arbor) return h;
    // The holder and the attachment raised to the protrusion found so far.
    const float hs = float(v[0] - k.holder_bottom0) + h;
    if (hs < old) v[0] += double(old) - hs;
    return hs;
  }
  const double u = v[4], e = k.edge_radius;
  const float hr = h + float(u - k.l1);
  double lowest;  // the neck's lowest allowed point
  if (k.length_kind == 3 && d2 > k.neck_sq) {
    lowest = k.z + u + k.l2;
    if (d2 > k.check_neck_sq) lowest += (rho - k.neck_radius - k.check_margin_neck) * k.shank_slope;
  } else {
    lowest = k.z + u;
    if (d2 > k.check_edge_sq)
      lowest += (rho - e - k.check_margin_edge) * (k.length_kind == 3 ? k.neck_slope : k.shank_slope);
  }
  if (old > lowest) v[4] = u + (old - lowest);
  if (v[5] >= 0.0) {
    const double base = k.z + k.l1, re = rho - e;
    if (k.length_kind == 3) {
      const double shank_line = base + re * k.shank_slope;
      if (old > shank_line) {
        if (k.l3 <= 0.0)
          v[5] = std::max(v[5], old - shank_line);
        else if (old > base + re * k.neck_slope)
          v[5] = -1.0;
        else
          v[5] = std::max(v[5], k.neck_slope * (old - shank_line) / (k.neck_slope - k.shank_slope));
      }
    } else {
      const double s = v[6];
      const double zs = base + double(float(k.shank_slope * re) + float((s - k.shank_slope) * re));
      if (old > zs) {
        if (rho == e) {
          v[5] = -1.0;
        } else {
          v[6] = s + (old - zs) / re;
          v[5] = v[6] * (k.shank_radius - e);
        }
      }
    }
  }
  return hr;
}

// The cut-direction class of a node at (dx, dy) from the axis, with its cell bits.
inline int direction_class(const KernelParams& k, double dx, double dy, uint8_t& bits) {
  if (k.plunge) {
    bits = kCellVerticalCut;
    return 1;
  }
  const double side = k.move_dx * dy - k.move_dy * dx;
  bits = side < 0.0 ? kCellUpCut : side > 0.0 ? kCellDownCut : 0;
  return side < 0.0 ? 2 : side > 0.0 ? 3 : 0;
}

// The cell byte of a cut node: pen and direction class (in a fast run the pen alone).
inline void write_cut_cell(const KernelParams& k, int64_t i, double dx, double dy, int& direction) {
  if (k.fast) {
    k.cells[i] = k.pen_byte;
    return;
  }
  uint8_t bits;
  direction = combine_cut_direction(direction, direction_class(k, dx, dy, bits));
  k.cells[i] = uint8_t((k.cells[i] & kCellKeptBit) | bits | k.pen_byte);
}

inline bool watch_fires(const KernelParams& k, int64_t i, float old) {
  return i == k.watch_index && (!k.watch_first_only || old == k.pick_height);
}

// Cuts one node to h (h < old): cell byte, line number, tests, volume, store.
template <bool Mill>
void cut_node(const KernelParams& k, Band& b, int64_t i, int c, int r, double dx, double dy,
              double d2, float old, float h, bool beyond_edge, double weight) {
  SliceResults& res = b.res;
  write_cut_cell(k, i, dx, dy, res.cut_direction);
  if (k.lines) k.lines[i] = k.line_value;
  res.touched = 1;
  if (k.paint_radius_interference) mark_neighbours(k, b, c, r);

  double rho = -1.0;  // taken only where a rule needs it
  auto distance = [&] { return rho >= 0.0 ? rho : (rho = std::sqrt(d2)); };
  if (!beyond_edge) {
    if (k.rapid_into) {
      interference(k, b, c, r, d2, h);
    } else {
      if constexpr (Mill) {
        if (k.tip_switch >= 1 && d2 < k.mill_sq) {
          if (k.tip_switch == 1) {  // the centre height is only measured; the node stays
            res.required[3] = std::max(res.required[3], double(old) - h);
            return;
          }
          res.chip_hit = 1;
          interference(k, b, c, r, d2, h);
        }
      } else if (k.chip_sq > 0.0 && k.tip_switch > 0) {
        if (k.tip_switch == 1) {
          res.required[2] = std::max(res.required[2], k.half_diameter - distance());
        } else if (d2 < k.chip_sq) {
          res.chip_hit = 1;
          interference(k, b, c, r, d2, h);
        }
      }
      if (k.edge_switch == 1) {
        res.required[1] = std::max(res.required[1], old - k.z);
      } else if (k.edge_switch >= 2 && old > k.edge_limit) {
        res.edge_hit = 1;
        interference(k, b, c, r, d2, h);
      }
    }
  } else if (k.arbor_switch < 3) {
    k.cells[i] |= 1;
  } else {
    if (d2 <= k.shank_sq) res.side_hit = 1;
    else if (d2 <= k.outer_sq) res.arbor_hit = 1;
    else res.attachment_hit = 1;
    interference(k, b, c, r, d2, h);
  }

  if (k.volume) {
    double v = (double(old) - h) * weight;
    if (c == 0 || c == k.last_col) v *= 0.5;
    if (k.peak_armed && old - h > k.peak_length && k.edge_radius - distance() < k.peak_planar_length)
      v *= k.peak_planar_ratio;
    res.removed_volume += v;
    if (k.torque) res.volume_moment += v * distance();
  }

  ++res.lowered_nodes;
  if (k.watch && watch_fires(k, i, old)) res.watch_hit = 1;
  k.heights[i] = h;
  if (k.reproject) k.sink->reproject(k.sink->target, c, r, i, h, res.dirty);
}

// A node beyond the cutting part (d2 > edge_radius_sq) by the neck, shank, holder and
// attachment zones and the arbor switch. Returns the running height after it.
template <bool Mill>
float cut_beyond_edge(const KernelParams& k, Band& b, int64_t i, int c, int r, double dx,
                      double dy, double d2, float old, float hr, double weight) {
  if (k.arbor_switch == 0) return hr;  // the shape above the edge is ignored
  const double rho = std::sqrt(d2);
  int zone = kNeckZone;
  double above = kInf;
  if (d2 <= k.shank_sq) {
    above = tool_neck_height(rho, d2);
  } else {
    if (k.has_arbor && d2 <= k.outer_sq) {
      zone = kHolderZone;
      above = tool_holder_height(rho, d2);
    }
    if (above == kInf && k.attachment) {
      zone = kAttachmentZone;
      above = tool_attachment_height(std::fabs(dx), std::fabs(dy));
    }
  }
  if (above == kInf) return hr;  // no part of the tool over this node
  const float h = float(k.z + above);
  if (k.arbor_switch == 1) return raise_required_lengths(k, b, zone, d2, rho, old, h);
  if (h < old) cut_node<Mill>(k, b, i, c, r, dx, dy, d2, old, h, true, weight);
  return k.falls ? std::min(h, k.floor[size_t(zone)]) : h;
}

// One half-row from column `from` to `to` (step +1 or -1) of row r, every rule; hr is the
// running height at `from`.
template <bool Mill>
void cut_half_row(const KernelParams& k, Band& b, int r, double dy, double weight,
                  int from, int to, int step, bool swept_x, bool swept_y, float hr) {
  const double dy2 = dy * dy, ady = std::fabs(dy);
  const int64_t row_base = int64_t(r) * k.nx;
  // The radius mill's underside dips from the disc to the ring: it skips nothing until
  // the tip radius is reached, except where the step swept the half-row.
  bool shortcut = !Mill || swept_x;
  for (int c = from; step > 0 ? c <= to : c >= to; c += step) {
    const int64_t i = row_base + c;
    const float old = k.heights[i];
    const double dx = k.x - double(c) * k.pitch;
    double d2 = -1.0;
    auto distance_sq = [&] {
      if (d2 >= 0.0) return d2;
      if constexpr (Mill) {
        if (swept_x && ady >= k.xc && std::fabs(dx) < k.mill_step_x) d2 = dy2;
        else if (swept_y && std::fabs(dx) >= k.xc && ady < k.mill_step_y) d2 = dx * dx;
        else d2 = dx * dx + dy2;
      } else {
        d2 = swept_x ? dy2 : swept_y ? dx * dx : dx * dx + dy2;
      }
      return d2;
    };

    bool grown = false;  // inside the grown cutting part of the clearance test
    if (k.clearance) {
      const double d = std::sqrt(distance_sq()) - k.margin;
      const double reduced_sq = d > 0.0 ? d * d : 0.0;
      if (reduced_sq <= k.edge_sq) {
        grown = true;
        float hg;
        if constexpr (Mill)
          hg = radius_mill_clearance_height(k.disc_z, k.zc, k.xc, k.r2, k.disc_radius, k.margin,
                                            std::sqrt(d2));
        else
          hg = float(k.z + cutting_part_height(k.part, reduced_sq));
        if (old > hg) b.res.contact = 1;
        else if (k.optimise && double(old) > double(hg) - kNearContact) b.res.contact = 2;
        record_distance(k, b, d2, hg, true);
      }
    }
    if (Mill && !shortcut && distance_sq() >= k.tip_sq) shortcut = true;
    if (shortcut && old <= hr) {
      // With the arbor switch at 1 nothing above the cutting part cuts, but every node
      // there may raise a required length: the neck and the holder are each raised by
      // their own requirement, so their heights do not rise with the distance and the
      // running height bounds none of them.
      if (!k.measure_above_edge || distance_sq() <= k.edge_sq) continue;
    }
    distance_sq();
    if (d2 > k.outer_sq && !k.attachment) {
      if (grown) continue;
      break;  // beyond every part of the tool
    }
    if (d2 > k.edge_sq) {
      hr = cut_beyond_edge<Mill>(k, b, i, c, r, dx, dy, d2, old, hr, weight);
      continue;
    }
    const float h = cutting_height<Mill>(k, d2);
    hr = running_height(k, d2, h);
    if (h < old) cut_node<Mill>(k, b, i, c, r, dx, dy, d2, old, h, false, weight);
  }
}

// What the plain loop reads, copied into locals at the start of each half-row: nothing
// is then reached through memory that a byte store could alias, and no call is made.
struct PlainRow {
  float* heights;
  uint8_t* cells;
  int32_t* lines;
  int64_t row_base;
  double x, z, pitch, dy, dy2, edge_sq, outer_sq, move_dx, move_dy;
  double tip_sq, corner_outer_sq;  // the zones of the running floors
  CuttingPart part;
  float edge_limit, hr;
  int32_t line_value;
  uint8_t pen, row_bits;  // row_bits: the direction bits when they hold for the whole row
  bool stop_beyond, plain, edge_check, edge_measure;
  bool falls;  // the running height keeps to the floors of the cutting part's zones
  float floor1, floor2, floor3;
  float top_cut;     // edge_measure: the highest height a cut node had before the cut
  unsigned classes;  // bit n: a node of direction class n was cut
  int64_t lowered;
  int walk_end;  // the last column the half-row looked at
};

// Direction bits: per node (general), or one value for the row (a fast run, a plunge, or a
// step along X, where the side of the motion depends on dy alone).
enum PlainBits { kNodeBits, kRowBits };

// The common node of the common case: a plain cut of the cutting part. Walks the half-row
// until a node needs more than that and returns its column (past `to` when none did); the
// running height, the classes and the count of lowered nodes go back in p.
// Sweep: 0 the full distance, 1 |dy|, 2 |dx|; Step: +1 or -1.
template <int Sweep, int Form, int Bits, int Step>
[[gnu::always_inline]] inline int plain_half_row(PlainRow& p, int from, int to) {
  constexpr int step = Step;
  float* const heights = p.heights;
  uint8_t* const cells = p.cells;
  int32_t* const lines = p.lines;
  const int64_t row_base = p.row_base;
  const double x = p.x, z = p.z, pitch = p.pitch, dy = p.dy, dy2 = p.dy2;
  const double edge_sq = p.edge_sq, outer_sq = p.outer_sq, move_dx = p.move_dx, move_dy = p.move_dy;
  const CuttingPart part = p.part;
  const float edge_limit = p.edge_limit;
  const int32_t line_value = p.line_value;
  const uint8_t pen = p.pen, row_bits = p.row_bits;
  const bool stop_beyond = p.stop_beyond, plain = p.plain, edge_check = p.edge_check;
  const bool edge_measure = p.edge_measure, falls = p.falls;
  const double tip_sq = p.tip_sq, corner_outer_sq = p.corner_outer_sq;
  const float floor1 = p.floor1, floor2 = p.floor2, floor3 = p.floor3;
  // The running height after a node of the cutting part at d2 with tool height h, as
  // running_height has it.
  auto running = [&](double d2, float h) {
    if (!falls) return h;
    return std::min(h, d2 <= tip_sq ? floor1 : d2 <= corner_outer_sq ? floor2 : floor3);
  };
  float hr = p.hr, top_cut = p.top_cut;
  unsigned classes = p.classes;
  int64_t lowered = p.lowered;
  int c = from;
  for (; step > 0 ? c <= to : c >= to; c += step) {
    const int64_t i = row_base + c;
    const float old = heights[i];
    if (old <= hr) continue;
    const double dx = x - double(c) * pitch;
    const double d2 = Sweep == 1 ? dy2 : Sweep == 2 ? dx * dx : dx * dx + dy2;
    if (d2 > edge_sq) {
      if (!(d2 > outer_sq && stop_beyond)) break;  // the shape above the edge
      p.walk_end = c;
      c = step > 0 ? to + 1 : to - 1;
      break;
    }
    const float h = float(z + cutting_part_height<Form>(part, d2));
    if (!(h < old)) {
      hr = running(d2, h);
      continue;
    }
    if (!plain || (edge_check && old > edge_limit)) break;  // a test to make
    hr = running(d2, h);
    if (edge_measure) top_cut = std::max(top_cut, old);
    if constexpr (Bits == kRowBits) {
      cells[i] = uint8_t((cells[i] & row_bits) | pen);
    } else {
      const double side = move_dx * dy - move_dy * dx;
      const unsigned left = side < 0.0, right = side > 0.0;
      static_assert(kCellUpCut == 1 << 4 && kCellDownCut == 1 << 5);
      cells[i] = uint8_t((cells[i] & kCellKeptBit) | left << 4 | right << 5 | pen);
      classes |= 1u << (2 * left + 3 * right);
    }
    if (lines) lines[i] = line_value;
    heights[i] = h;
    ++lowered;
  }
  if (step > 0 ? c <= to : c >= to) p.walk_end = c;
  else if (p.walk_end == INT_MIN) p.walk_end = to;
  p.hr = hr;
  p.top_cut = top_cut;
  p.classes = classes;
  p.lowered = lowered;
  return c;
}

// The rows of a band in the plain loop, one form and kind of direction bits: every half-row
// walked in this function's own locals (p does not leave it), handed to the general loop
// from the node where the plain loop stopped.
template <int Form, int Bits>
void plain_band_rows(const KernelParams& k, Band& b, PlainRow p) {
  // k's fields in locals: the byte stores of the walks could alias any field read through k.
  const double y = k.y, pitch = k.pitch;
  const int64_t nx = k.nx;
  const int direction = k.direction, last_row = k.last_row, first_row = b.first_row;
  const int band_last_row = b.last_row;
  const bool fast = k.fast;
  const int centre_in = k.centre_in, next_in = k.next_in;
  const int centre_col = k.centre_col, next_col = k.next_col;
  const int first_col = k.first_col, rect_last_col = k.rect_last_col;
  const float start_height = k.start_height;
  const uint8_t pen_byte = k.pen_byte;
  int32_t* const row_work = b.row_work;
  for (int r = first_row; r <= band_last_row; ++r) {
    p.dy = y - double(r) * pitch;
    p.dy2 = p.dy * p.dy;
    p.row_base = int64_t(r) * nx;
    const bool swept_y = (direction == 2 && p.dy >= 0.0) || (direction == -2 && p.dy <= 0.0);
    unsigned row_class = 0;
    if constexpr (Bits == kRowBits) {  // the byte keeps bit 7 and takes these bits with the pen
      uint8_t bits = 0;
      int node_class = 1;
      if (fast) {
        p.row_bits = 0;
      } else {
        node_class = direction_class(k, 0.0, p.dy, bits);
        p.row_bits = kCellKeptBit;
      }
      row_class = fast ? 0u : 1u << node_class;
      p.pen = uint8_t(pen_byte | bits);
    }
    const int64_t lowered_before = p.lowered;
    int walked = 0;
    for (int half = 0; half < 2; ++half) {
      if (!(half == 0 ? centre_in : next_in)) continue;
      const int from = half == 0 ? centre_col : next_col;
      const int to = half == 0 ? first_col : rect_last_col;
      const int step = half == 0 ? -1 : 1;
      const bool swept_x = direction == (half == 0 ? 1 : -1);
      p.hr = start_height;
      p.walk_end = INT_MIN;
      const int stop =
          half == 0 ? (swept_x   ? plain_half_row<1, Form, Bits, -1>(p, from, to)
                       : swept_y ? plain_half_row<2, Form, Bits, -1>(p, from, to)
                                 : plain_half_row<0, Form, Bits, -1>(p, from, to))
                    : (swept_x   ? plain_half_row<1, Form, Bits, 1>(p, from, to)
                       : swept_y ? plain_half_row<2, Form, Bits, 1>(p, from, to)
                                 : plain_half_row<0, Form, Bits, 1>(p, from, to));
      if (row_work)
        walked +=
            std::abs((step > 0 ? stop <= to : stop >= to) ? to - from : p.walk_end - from) + 1;
      if (step > 0 ? stop <= to : stop >= to) {
        const bool edge_row = r == 0 || r == last_row;
        const double weight = edge_row ? 0.5 * k.cell_area : k.cell_area;
        cut_half_row<false>(k, b, r, p.dy, weight, stop, to, step, swept_x, swept_y, p.hr);
      }
    }
    if (p.lowered > lowered_before) p.classes |= row_class;
    if (row_work) row_work[r] = walked;
  }
  if (p.lowered > 0) {
    b.res.touched = 1;
    b.res.lowered_nodes += p.lowered;
  }
  if (p.top_cut > -std::numeric_limits<float>::infinity())
    b.res.required[1] = std::max(b.res.required[1], double(p.top_cut) - k.z);
  // Classes fold as the node rule does: one class alone stays, any mix gives 0.
  if (p.classes) {
    const unsigned c = p.classes;
    const int folded = c == 2u ? 1 : c == 4u ? 2 : c == 8u ? 3 : 0;
    b.res.cut_direction = combine_cut_direction(b.res.cut_direction, folded);
  }
}

// Every row of a band for the common case: no clearance test, no required lengths above
// the edge (where the underside dips, the running height keeps to the floors as in the
// general loop). Each half-row runs the plain loop; from the first node that needs a test or
// the shape above the edge, the general loop takes over with the same running height, so
// the result is the general loop's. The effective edge length in measuring mode
// takes the highest height cut (the rounding of old - z keeps the order of the heights, so
// the largest difference is that of the highest). When every part above the cutting edge
// stays above the work's top, a half-row ends at the edge: no node beyond it can be cut.
void cut_band_rows_plain(const KernelParams& k, Band& b) {
  PlainRow p;
  p.heights = k.heights;
  p.cells = k.cells;
  p.lines = k.lines;
  p.x = k.x;
  p.z = k.z;
  p.pitch = k.pitch;
  p.edge_sq = k.edge_sq;
  p.outer_sq = k.above_edge_clear ? -kInf : k.outer_sq;
  p.move_dx = k.move_dx;
  p.move_dy = k.move_dy;
  p.part = k.part;
  p.edge_limit = k.edge_limit;
  p.line_value = k.line_value;
  p.pen = k.pen_byte;
  p.row_bits = 0;
  p.stop_beyond = !k.attachment || k.above_edge_clear;
  // A watch node that can fire is left to the general loop.
  const bool watch = k.watch && k.watch_index >= 0 &&
                     k.watch_index < int64_t(k.nx) * (k.last_row + 1);
  p.plain = k.plain_cuts && !watch;
  p.edge_check = k.edge_switch >= 2;
  p.edge_measure = k.edge_switch == 1;
  p.falls = k.falls;
  p.tip_sq = k.tip_sq;
  p.corner_outer_sq = k.corner_outer_sq;
  p.floor1 = k.floor[1];
  p.floor2 = k.floor[2];
  p.floor3 = k.floor[3];
  p.top_cut = -std::numeric_limits<float>::infinity();
  p.classes = 0;
  p.lowered = 0;
  const CuttingPart& part = k.part;
  // The ball form also gives the bottom's 0 on the axis (hc - sqrt(r^2) == 0).
  const int form = part.tip_sq == 0.0 && part.corner_form == kBallCorner &&
                           part.corner_outer_sq >= k.edge_sq && part.hc - std::sqrt(part.r2) == 0.0
                       ? kBallForm
                   : part.tip_sq >= k.edge_sq && part.bottom_form == kFlatBottom ? kFlatForm
                                                                                 : kAnyForm;
  const bool row_bits = k.fast || k.plunge || k.move_dy == 0.0;
  if (row_bits) {
    if (form == kBallForm) plain_band_rows<kBallForm, kRowBits>(k, b, p);
    else if (form == kFlatForm) plain_band_rows<kFlatForm, kRowBits>(k, b, p);
    else plain_band_rows<kAnyForm, kRowBits>(k, b, p);
  } else {
    if (form == kBallForm) plain_band_rows<kBallForm, kNodeBits>(k, b, p);
    else if (form == kFlatForm) plain_band_rows<kFlatForm, kNodeBits>(k, b, p);
    else plain_band_rows<kAnyForm, kNodeBits>(k, b, p);
  }
}

template <bool Mill>
void cut_band_rows(const KernelParams& k, Band& b) {
  if (!Mill && !k.clearance && !k.measure_above_edge) {
    cut_band_rows_plain(k, b);
    return;
  }
  const int width = k.rect_last_col - k.first_col + 1;
  for (int r = b.first_row; r <= b.last_row; ++r) {
    if (b.row_work) b.row_work[r] = width;
    const double dy = k.y - double(r) * k.pitch;
    const bool edge_row = r == 0 || r == k.last_row;
    const double weight = edge_row ? 0.5 * k.cell_area : k.cell_area;
    const bool swept_y = (k.direction == 2 && dy >= 0.0) || (k.direction == -2 && dy <= 0.0);
    if (k.centre_in)
      cut_half_row<Mill>(k, b, r, dy, weight, k.centre_col, k.first_col, -1,
                         k.direction == 1, swept_y, k.start_height);
    if (k.next_in)
      cut_half_row<Mill>(k, b, r, dy, weight, k.next_col, k.rect_last_col, 1,
                         k.direction == -1, swept_y, k.start_height);
  }
}

void reset_marks(DeferredMarks& m) {
  m.before_lo = m.after_lo = INT_MAX;
  m.before_hi = m.after_hi = -1;
}

void apply_marks(std::vector<uint8_t>& flags, int& lo, int& hi, uint8_t* row_cells) {
  for (int c = lo; c <= hi; ++c) {
    if (flags[size_t(c)]) row_cells[c] |= 1;
    flags[size_t(c)] = 0;
  }
  lo = INT_MAX;
  hi = -1;
}

// The screen points of the marks a band left for a neighbouring row grow the area to repaint
// (where nodes are re-projected: a shown run outside the result run).
void grow_by_deferred_marks(const std::vector<uint8_t>& flags, int lo, int hi, int row, int nx) {
  const CutNodeSink* sink = CutContext.sink;
  if (hi < 0 || row < 0 || !sink || !sink->reproject || !sink->touch || !sink->changed ||
      CutJob.run_mode == kRunResult || WorkModel.nx != nx)
    return;
  const int64_t nodes = int64_t(WorkModel.nx) * WorkModel.ny;
  CutScreenBox box;
  for (int c = std::max(lo, 0); c <= hi && size_t(c) < flags.size(); ++c) {
    const int64_t i = int64_t(row) * nx + c;
    if (flags[size_t(c)] && i < nodes) sink->touch(sink->target, i, box);
  }
  if (box.min_x <= box.max_x) sink->changed(sink->target, box);
}

void ensure_slot_marks(WorkerSlot& s, int nx) {
  const size_t n = size_t(std::max(nx, 0));
  if (s.marks.before.size() < n) s.marks.before.assign(n, 0);
  if (s.marks.after.size() < n) s.marks.after.assign(n, 0);
  if (s.marks.before_hi < 0 && s.marks.after_hi < 0) reset_marks(s.marks);
}

}  // namespace

int combine_cut_direction(int direction, int node_class) {
  if (direction == -1) return node_class;
  if ((direction == 2 && (node_class == 3 || node_class == 0)) ||
      (direction == 3 && (node_class == 2 || node_class == 0)))
    return 0;
  return direction;
}

void cut_band(WorkerSlot& slot, const CutJobRecord& job, const CutGridRefRecord& grid,
              int radius_mill, double mill_step_x, double mill_step_y) {
  // A stretch's band keeps the tool's set-up of its previous cut on this thread.
  static thread_local KernelParams k;
  if (!slot.reuse_tool) load_tool_params(k, grid, radius_mill, mill_step_x, mill_step_y);
  load_job_params(k, job, radius_mill);
  // Gathered on this thread's stack and stored once: the slot's line stays quiet.
  SliceResults results;
  if (CutContext.required_lengths) results.required = *CutContext.required_lengths;
  auto& work = CutWorkerPool.row_work;
  int32_t* row_work = slot.keep_row_work && !radius_mill && slot.last_row >= 0 &&
                              work.size() > size_t(slot.last_row)
                          ? work.data()
                          : nullptr;
  Band b{results, slot.marks, slot.first_row, slot.last_row, row_work};
  DeferredMarks& m = slot.marks;
  m.first_row_col1 = -1;
  if (m.keep_first_row && slot.first_row <= slot.last_row && k.first_col <= k.rect_last_col) {
    m.first_row_col0 = k.first_col;
    m.first_row_col1 = k.rect_last_col;
    const float* row = k.heights + int64_t(slot.first_row) * k.nx;
    m.first_row.assign(row + k.first_col, row + k.rect_last_col + 1);
  }
  if (radius_mill)
    cut_band_rows<true>(k, b);
  else
    cut_band_rows<false>(k, b);
  slot.results = results;
}

void ensure_mark_room(int nx) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  // Every cut asks; with 16 slices and their chunks the walk cost a third of a small cut.
  const CutWorkerPoolRecord::MarkRoom now{nx, pool.slots.data(), pool.slots.size(),
                                          pool.chunks.data(), pool.chunks.size()};
  if (now == pool.mark_room) return;
  ensure_slot_marks(pool.inline_slot, nx);
  for (WorkerSlot& s : pool.slots) ensure_slot_marks(s, nx);
  for (WorkerSlot& s : pool.chunks) ensure_slot_marks(s, nx);
  pool.mark_room = now;
}

int cut_rows(WorkerSlot* slot) {
  if (slot->threaded) return run_parked_worker(*slot);
  cut_band(*slot, CutJob, CutGridRef, 0, 0.0, 0.0);
  return 0;
}

void merge_slice_results(WorkerSlot& slot, const CutGridRefRecord& grid, int& contact_before,
                         const WorkerSlot* next) {
  merge_band_results(slot.results, contact_before);
  apply_band_marks(slot.marks, slot.first_row, slot.last_row, grid,
                   next ? &next->marks : nullptr, next ? next->first_row : 0, true);
}

void record_interference_extremes(const InterferenceExtremes& e) {
  if (!e.recorded) return;
  InterferencePointRecord& ip = InterferencePoint;
  ip.tool = CurrentTool.number;
  ip.position = CutContext.tool_position;
  if (e.nearest_distance < ip.nearest_distance) {
    ip.nearest_distance = e.nearest_distance;
    ip.nearest_depth = e.nearest_depth;
  }
  if (e.farthest_distance > ip.farthest_distance) {
    ip.farthest_distance = e.farthest_distance;
    ip.farthest_depth = e.farthest_depth;
  }
}

void merge_band_results(const SliceResults& s, int& contact_before) {
  CutStepResultRecord& r = CutStepResult;
  r.removed_volume += s.removed_volume;
  r.volume_moment += s.volume_moment;
  r.arbor_hit |= s.arbor_hit;
  r.side_hit |= s.side_hit;
  r.edge_hit |= s.edge_hit;
  r.chip_hit |= s.chip_hit;
  r.attachment_hit |= s.attachment_hit;
  r.touched |= s.touched;
  r.lowered_nodes += s.lowered_nodes;
  if (s.contact > 0) r.contact = s.contact;
  if (s.cut_direction != -1) r.cut_direction = combine_cut_direction(r.cut_direction, s.cut_direction);

  const InterferenceExtremes& e = contact_before ? s.after_contact : s.own;
  if (s.contact > 0) contact_before = 1;
  record_interference_extremes(e);

  const CutNodeSink* sink = CutContext.sink;
  if (s.dirty.min_x <= s.dirty.max_x && sink && sink->changed) sink->changed(sink->target, s.dirty);
  if (s.watch_hit) WatchNode.hit = 1;
  if (s.painted) WorkModel.paint_state = 2;

  if (CutContext.required_lengths) {
    auto& v = *CutContext.required_lengths;
    for (int j = 0; j <= 4; ++j) v[size_t(j)] = std::max(v[size_t(j)], s.required[size_t(j)]);
    // values[5] and values[6] belong together: the first band that found no length
    // suffices, else the band with the largest length.
    if (v[5] >= 0.0 && (s.required[5] < 0.0 || s.required[5] > v[5])) {
      v[5] = s.required[5];
      v[6] = s.required[6];
    }
  }
}

void apply_band_marks(DeferredMarks& m, int first_row, int last_row, const CutGridRefRecord& grid,
                      const DeferredMarks* next, int next_first_row, bool shown) {
  if (m.before_hi < 0 && m.after_hi < 0) return;  // no mark waits (the common cut)
  const int after_row = last_row + 1;
  if (m.after_hi >= 0 && next && next_first_row == after_row &&
      next->first_row_col0 <= next->first_row_col1) {
    // A node the next band lowered was rewritten after the mark in a single pass.
    const float* now = grid.heights + int64_t(after_row) * grid.nx;
    const int c0 = std::max(m.after_lo, next->first_row_col0);
    const int c1 = std::min(m.after_hi, next->first_row_col1);
    for (int c = c0; c <= c1; ++c)
      if (now[c] < next->first_row[size_t(c - next->first_row_col0)]) m.after[size_t(c)] = 0;
  }
  if (shown) {
    grow_by_deferred_marks(m.before, m.before_lo, m.before_hi, first_row - 1, grid.nx);
    grow_by_deferred_marks(m.after, m.after_lo, m.after_hi, after_row, grid.nx);
  }
  if (m.before_hi >= 0)
    apply_marks(m.before, m.before_lo, m.before_hi, grid.cells + int64_t(first_row - 1) * grid.nx);
  if (m.after_hi >= 0)
    apply_marks(m.after, m.after_lo, m.after_hi, grid.cells + int64_t(after_row) * grid.nx);
}

void prepare_band_marks(DeferredMarks& m, int nx) {
  const size_t n = size_t(std::max(nx, 0));
  if (m.before.size() < n) m.before.assign(n, 0);
  if (m.after.size() < n) m.after.assign(n, 0);
  reset_marks(m);
  m.first_row_col1 = -1;
}

void mark_node_neighbours(int64_t, int col, int row) {
  const WorkModelRecord& w = WorkModel;
  if (!w.cells) return;
  for (int rr = std::max(row - 1, 0); rr <= std::min(row + 1, w.last_row); ++rr)
    for (int c = std::max(col - 1, 0); c <= std::min(col + 1, w.last_col); ++c)
      w.cells[int64_t(rr) * w.nx + c] |= 1;
}

void tag_line_number(int32_t* line_slot) { *line_slot = CutContext.line_value; }

void record_interference_distance(double dist_sq, double surface_z, double tip_z) {
  InterferencePointRecord& ip = InterferencePoint;
  const double d = std::sqrt(dist_sq);
  ip.tool = CurrentTool.number;
  if (d < ip.nearest_distance) {
    ip.nearest_distance = d;
    ip.nearest_depth = surface_z - tip_z;
  }
  if (d > ip.farthest_distance) {
    ip.farthest_distance = d;
    ip.farthest_depth = surface_z - tip_z;
  }
  ip.position = CutContext.tool_position;
}
