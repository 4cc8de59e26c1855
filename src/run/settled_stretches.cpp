#include "run/settled_stretches.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/cut_position.h"
#include "engine/geometry.h"
#include "records/app.h"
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
#include "run/limit_report.h"
#include "run/sub_steps.h"

namespace {

constexpr double kEps = DBL_EPSILON;

// The tip of a tool position as the cut finds it (tool_tip_position): the position less
// the work origin in X and Y, plus the total work offset, the tool shift off Z.
std::array<double, 3> tip_of(const std::array<double, 3>& p) {
  const CutContextRecord& x = CutContext;
  std::array<double, 3> t{(p[0] - WorkModel.origin_x) + x.work_offset[0],
                          (p[1] - WorkModel.origin_y) + x.work_offset[1],
                          p[2] + x.work_offset[2]};
  t[2] -= CurrentTool.shift;
  return t;
}

std::array<double, 3> position_at(int k, int n) {
  ++RunControl.pass_over_positions;
  std::array<double, 3> p{};
  sub_step_position(k, n, p);
  return p;
}

// The range of a product of two ranges, widened against the rounding of the product.
void product_range(double a0, double a1, double b0, double b1, double& lo, double& hi) {
  const double p[4] = {a0 * b0, a0 * b1, a1 * b0, a1 * b1};
  lo = std::min({p[0], p[1], p[2], p[3]});
  hi = std::max({p[0], p[1], p[2], p[3]});
  lo -= std::abs(lo) * 2.0 * kEps;
  hi += std::abs(hi) * 2.0 * kEps;
}

// The range of d * d for d in [d0, d1].
void square_range(double d0, double d1, double& lo, double& hi) {
  if (d0 >= 0.0) {
    lo = d0 * d0, hi = d1 * d1;
  } else if (d1 <= 0.0) {
    lo = d1 * d1, hi = d0 * d0;
  } else {
    lo = 0.0, hi = std::max(d0 * d0, d1 * d1);
  }
}

// The node range of a reach about a tip coordinate, as tool_footprint_nodes takes it.
void node_range(double v, double reach, double pitch, int& first, int& last) {
  first = grid_index(std::ceil((v - reach) / pitch));
  last = grid_index(std::floor((v + reach) / pitch));
}

bool spindle_alarms() {
  const bool out_of_range =
      CheckModes.spindle_range_set == 1 && NcModalState.spindle == 1 &&
      (NcModalState.spindle_speed < DefineSettings.spindle_speed_min ||
       NcModalState.spindle_speed > DefineSettings.spindle_speed_max);
  return CheckModes.spindle > 0 && (NcModalState.spindle == 0 || out_of_range);
}

bool rapid_into_material() {
  const CutContextRecord& x = CutContext;
  return x.rapid_check > 0 && (x.motion == kMotionRapid || x.feed >= x.rapid_feedrate);
}

// Whether a cut going down can alarm, measure or mark at a node it lowers, or park the run
// at a watch node; at rapid feed with its check pausing (`pausing`), the alarm of every cut
// into material is allowed for.
bool cut_may_report(bool pausing) {
  const CutContextRecord& x = CutContext;
  if (!pausing && rapid_into_material()) return true;
  if (spindle_alarms()) return true;
  if (RunState.limit_alarm == 1 || limit_kind_of_pocket(CurrentTool.number) != 0) return true;
  if (x.paint_radius_interference) return true;
  if (CheckModes.edge_length == 1) return true;
  if (ToolProfile.chip_radius_sq > 0.0 && CheckModes.tip > 0) return true;
  const int64_t watch = WatchNode.node_index;
  return x.watch && watch >= 0 && watch < int64_t(WorkModel.nx) * WorkModel.ny;
}

// The range of cos(t) for t in [lo, hi], a little wider against the rounding of the angles.
void cos_range(double lo, double hi, double& c_lo, double& c_hi) {
  constexpr double kPi = 3.14159265358979323846, kTwoPi = 2.0 * kPi;
  const double slack = 1e-12 * (1.0 + std::abs(lo) + std::abs(hi));
  lo -= slack, hi += slack;
  if (hi - lo >= kTwoPi) {
    c_lo = -1.0, c_hi = 1.0;
    return;
  }
  const double a = std::cos(lo), b = std::cos(hi);
  c_hi = std::ceil(lo / kTwoPi) * kTwoPi <= hi ? 1.0 : std::min(1.0, std::max(a, b) + slack);
  c_lo = std::ceil((lo - kPi) / kTwoPi) * kTwoPi + kPi <= hi ? -1.0
                                                           : std::max(-1.0, std::min(a, b) - slack);
}

// Where the tips of sub-steps a to b lie: a box in plan holding every one of them as
// computed, the tips at a and b, and their heights there (along Z a tip moves one way).
struct TipBox {
  double x0, x1, y0, y1;
  std::array<double, 3> at_a, at_b;
};

// An arc's tips of sub-steps a to b lie within `ball` of the middle one; where its radius
// keeps its sign they lie on the circle's part between their angles too, within the tips'
// rounding: the box is the narrower of the two on each axis (near an angle where a tip
// coordinate turns, the ball is as wide as the stretch and the circle's part far narrower).
TipBox tip_box(const SettledStretches& s, int a, int b, int n) {
  const std::array<double, 3> ta = tip_of(position_at(a, n)), tb = tip_of(position_at(b, n));
  TipBox box{std::min(ta[0], tb[0]), std::max(ta[0], tb[0]), std::min(ta[1], tb[1]),
             std::max(ta[1], tb[1]), ta, tb};
  if (!s.arc) return box;  // a line's positions, as computed, move one way on each axis
  const int m = a + (b - a) / 2;
  const std::array<double, 3> pm = position_at(m, n);
  const double ball = double(std::max(m - a, b - m)) * s.plan_step * (1.0 + 1e-9) + 3.0 * s.rounding;
  const std::array<double, 3> lo = tip_of({pm[0] - ball, pm[1] - ball, pm[2]});
  const std::array<double, 3> hi = tip_of({pm[0] + ball, pm[1] + ball, pm[2]});
  box.x0 = lo[0];
  box.x1 = hi[0];
  box.y0 = lo[1];
  box.y1 = hi[1];
  if (!s.circle) return box;
  constexpr double kHalfPi = 1.57079632679489661923;
  const double step = SubStepState.arc_angle_step;
  const double t0 = double(a) * step, t1 = double(b) * step;
  const double angle_lo = std::min(t0, t1) + s.phase, angle_hi = std::max(t0, t1) + s.phase;
  const double f0 = double(a) / n, f1 = double(b) / n;
  const double r_a = std::abs(s.radius_0 * (1.0 - f0) + s.radius_1 * f0);
  const double r_b = std::abs(s.radius_0 * (1.0 - f1) + s.radius_1 * f1);
  const double rho_lo = std::min(r_a, r_b) * (1.0 - 4.0 * kEps);
  const double rho_hi = std::max(r_a, r_b) * (1.0 + 4.0 * kEps);
  double c_lo, c_hi, s_lo, s_hi, x_lo, x_hi, y_lo, y_hi;
  cos_range(angle_lo, angle_hi, c_lo, c_hi);
  cos_range(angle_lo - kHalfPi, angle_hi - kHalfPi, s_lo, s_hi);
  product_range(rho_lo, rho_hi, c_lo, c_hi, x_lo, x_hi);
  product_range(rho_lo, rho_hi, s_lo, s_hi, y_lo, y_hi);
  const double widen_x = s.tip_error + 4.0 * kEps * (std::abs(s.centre_x) + rho_hi);
  const double widen_y = s.tip_error + 4.0 * kEps * (std::abs(s.centre_y) + rho_hi);
  const double cx0 = s.centre_x + x_lo - widen_x, cx1 = s.centre_x + x_hi + widen_x;
  const double cy0 = s.centre_y + y_lo - widen_y, cy1 = s.centre_y + y_hi + widen_y;
  if (!std::isfinite(cx0 + cx1 + cy0 + cy1)) return box;
  box.x0 = std::min({std::max(box.x0, cx0), ta[0], tb[0]});
  box.x1 = std::max({std::min(box.x1, cx1), ta[0], tb[0]});
  box.y0 = std::min({std::max(box.y0, cy0), ta[1], tb[1]});
  box.y1 = std::max({std::min(box.y1, cy1), ta[1], tb[1]});
  return box;
}

// How far a node lies from the tips of sub-steps first to last: from the segment between
// the end tips (a line), from the arc of the circle (an arc), or else from the box; each
// widened by the tips' rounding.
struct DistanceModel {
  enum { kBox, kSegment, kCircle } kind = kBox;
  TipBox box{};
  double error = 0.0;
  double angle_lo = 0.0, angle_hi = 0.0;  // the angles of the circle's part

  DistanceModel() = default;
  DistanceModel(const SettledStretches& s, const TipBox& b, int first, int last) : box(b) {
    error = s.tip_error;
    if (!s.arc) {
      kind = kSegment;
      return;
    }
    if (!s.circle) return;
    kind = kCircle;
    const double step = SubStepState.arc_angle_step;
    const double t0 = double(first) * step, t1 = double(last) * step;
    angle_lo = std::min(t0, t1) + s.phase;
    angle_hi = std::max(t0, t1) + s.phase;
  }

  // The range of the node's squared distance as a cut computes it, from the box alone.
  void box_range(double x, double y, double& lo, double& hi) const {
    double dx2_lo, dx2_hi, dy2_lo, dy2_hi;
    square_range(box.x0 - x, box.x1 - x, dx2_lo, dx2_hi);
    square_range(box.y0 - y, box.y1 - y, dy2_lo, dy2_hi);
    lo = (dx2_lo + dy2_lo) * (1.0 - 4.0 * kEps);
    hi = (dx2_hi + dy2_hi) * (1.0 + 4.0 * kEps);
  }

  // The range from the box, narrowed by the path where the box leaves it undecided
  // against the cutting part's edge.
  void edge_range(const SettledStretches& s, int first, int last, int count, double x,
                  double y, double& lo, double& hi) const {
    box_range(x, y, lo, hi);
    if (!(lo > s.edge_sq) && !(hi <= s.edge_sq)) refine(s, first, last, count, x, y, lo, hi);
  }

  // The range narrowed by the segment or the circle (both hold, so their overlap does).
  void refine(const SettledStretches& s, int first, int last, int count, double x, double y,
              double& lo, double& hi) const {
    double near = 0.0, far = 0.0;
    if (kind == kSegment) {
      const double ax = box.at_a[0] - x, ay = box.at_a[1] - y;
      const double bx = box.at_b[0] - x, by = box.at_b[1] - y;
      const double ex = box.at_b[0] - box.at_a[0], ey = box.at_b[1] - box.at_a[1];
      const double e2 = ex * ex + ey * ey;
      const double t = e2 > 0.0 ? std::clamp(-(ax * ex + ay * ey) / e2, 0.0, 1.0) : 0.0;
      near = std::hypot(ax + t * ex, ay + t * ey);
      far = std::max(std::hypot(ax, ay), std::hypot(bx, by));
      const double slack = 8.0 * kEps * (far + std::sqrt(e2)) + error;
      near -= slack;
      far += slack;
    } else if (kind == kCircle) {
      // Between the centre and the node D; the tool's centre at radius rho and angle t
      // from the centre: distance^2 = D^2 + rho^2 - 2 rho D cos(t - node's angle).
      const double dx = x - s.centre_x, dy = y - s.centre_y;
      const double d = std::hypot(dx, dy), node_angle = std::atan2(dy, dx);
      const double t0 = double(first) / count, t1 = double(last) / count;
      const double r_a = s.radius_0 * (1.0 - t0) + s.radius_1 * t0;
      const double r_b = s.radius_0 * (1.0 - t1) + s.radius_1 * t1;
      const double rho_lo_k = std::min(std::abs(r_a), std::abs(r_b)) * (1.0 - 4.0 * kEps);
      const double rho_hi_k = std::max(std::abs(r_a), std::abs(r_b)) * (1.0 + 4.0 * kEps);
      double c_lo, c_hi;
      cos_range(angle_lo - node_angle, angle_hi - node_angle, c_lo, c_hi);
      auto f = [d](double rho, double c) { return d * d + rho * rho - 2.0 * rho * d * c; };
      const double most = std::max(f(rho_lo_k, c_lo), f(rho_hi_k, c_lo));
      const double least = f(std::clamp(d * c_hi, rho_lo_k, rho_hi_k), c_hi);
      const double slack = 16.0 * kEps * (d + rho_hi_k) * (d + rho_hi_k);
      near = std::sqrt(std::max(least - slack, 0.0)) - error;
      far = std::sqrt(most + slack) + error;
    } else {
      return;
    }
    near = std::max(near, 0.0);
    lo = std::max(lo, near * near * (1.0 - 8.0 * kEps));
    hi = std::min(hi, far * far * (1.0 + 8.0 * kEps));
  }
};

// What the cuts of sub-steps first to last have in common: where their tips lie, and
// the node rectangle they cut in, unless every tip lies above the work.
struct StretchView {
  TipBox whole;
  DistanceModel distance;
  bool above = false;  // every tip above the work: no cut finds anything
  bool empty = false;  // no node in reach
  int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
};

// A node's squared distance from a tip, as a cut computes it.
double distance_sq(double tip_x, double tip_y, double x, double y) {
  const double dx = tip_x - x, dy = tip_y - y, dy2 = dy * dy;
  return dx * dx + dy2;
}

bool inside_edge(const SettledStretches& s, const std::array<double, 3>& tip, double x, double y) {
  return !(distance_sq(tip[0], tip[1], x, y) > s.edge_sq);
}

// The node rectangle of a reach about a tip, as tool_footprint_nodes takes it (unclipped).
struct NodeRect {
  int c0, c1, r0, r1;
  bool operator==(const NodeRect& o) const {
    return c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1;
  }
};

NodeRect rect_at(double x, double y, double reach, double pitch) {
  NodeRect r;
  node_range(x, reach, pitch, r.c0, r.c1);
  node_range(y, reach, pitch, r.r0, r.r1);
  return r;
}

// The parts of a stretch whose bounds leave a test undecided are halved, down to parts
// of kPartSteps sub-steps whose tips are taken one by one. A search takes at most
// kMostPartTips tips so; a stretch that needs more is not taken. So a test costs about the
// log of the stretch's length where the bounds decide, and a bounded count where they do
// not (a node that stays within rounding of the edge).
constexpr int kPartSteps = 256;
constexpr int64_t kMostPartTips = int64_t(1) << 16;

// The tips of one search's sub-steps taken one by one, in blocks of kPartSteps: each
// taken once for every test and node of the search.
class PartTips {
 public:
  explicit PartTips(int n) : n_(n) {}

  // f(tip) for the tip of each sub-step a to b (b < n) in order, while f returns true;
  // false when f returned false or a block would pass the most.
  template <class F>
  bool each(int a, int b, F&& f) {
    for (int k = a; k <= b;) {
      const Block* tips = block_of(k / kPartSteps);
      if (!tips) return false;
      const int from = (k / kPartSteps) * kPartSteps;
      const int to = int(std::min<int64_t>(int64_t(from) + kPartSteps - 1, b));
      for (; k <= to; ++k)
        if (!f((*tips)[size_t(k - from)])) return false;
    }
    return true;
  }

  // What the tests of the search showed of a node the bounds of a stretch leave undecided:
  // every tip up to `upto` on the side of the first one, its squared distance from them
  // within lo to hi.
  struct Side {
    int upto = -1;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
  };
  Side& side_of(int64_t node) { return sides_[node]; }

 private:
  using Block = std::array<std::array<double, 2>, kPartSteps>;

  // The tips of block `block`, taken when first asked for; null past the most.
  const Block* block_of(int block) {
    auto it = blocks_.find(block);
    if (it != blocks_.end()) return &it->second;
    const int from = block * kPartSteps;
    const int to = int(std::min<int64_t>(int64_t(from) + kPartSteps, n_) - 1);
    taken_ += to - from + 1;
    if (taken_ > kMostPartTips) return nullptr;
    Block tips{};
    for (int j = from; j <= to; ++j) {
      const std::array<double, 3> t = tip_of(position_at(j, n_));
      tips[size_t(j - from)] = {t[0], t[1]};
    }
    return &blocks_.emplace(block, tips).first->second;
  }

  int n_;
  int64_t taken_ = 0;
  std::unordered_map<int, Block> blocks_;
  std::unordered_map<int64_t, Side> sides_;
};

class PartSplit {
 public:
  PartSplit(const SettledStretches& s, int n, double reach, double pitch, PartTips& tips)
      : s_(s), n_(n), reach_(reach), pitch_(pitch), tips_(tips) {}

  // Every tip of sub-steps a to b (their box `box`) has the node rectangle `want`.
  bool same_rect(int a, int b, const TipBox& box, const NodeRect& want) {
    if (rect_at(box.x0, box.y0, reach_, pitch_) == want &&
        rect_at(box.x1, box.y1, reach_, pitch_) == want)
      return true;  // each edge moves one way with its tip coordinate
    if (!(rect_at(box.at_a[0], box.at_a[1], reach_, pitch_) == want) ||
        !(rect_at(box.at_b[0], box.at_b[1], reach_, pitch_) == want))
      return false;
    if (b - a < kPartSteps) {
      return tips_.each(a, b, [&](const std::array<double, 2>& t) {
        return rect_at(t[0], t[1], reach_, pitch_) == want;
      });
    }
    const int m = a + (b - a) / 2;
    return same_rect(a, m, tip_box(s_, a, m, n_), want) &&
           same_rect(m + 1, b, tip_box(s_, m + 1, b, n_), want);
  }

  // same_side over the stretch first to last (its box `box`) of node `node`, whose tip at
  // first decides `inside`; lo and hi get the range. What an earlier test of the search
  // showed of the node (the tests of a search all start at first) is not tested again.
  bool same_side_from(int first, int last, const TipBox& box, int64_t node, double x, double y,
                      bool inside, double& lo, double& hi) {
    PartTips::Side& known = tips_.side_of(node);
    bool same = true;
    if (last > known.upto) {
      const int from = known.upto < first ? first : known.upto + 1;
      same = same_side(from, last, from == first ? box : tip_box(s_, from, last, n_), x, y,
                       inside, known.lo, known.hi);
      if (same) known.upto = last;
    }
    lo = known.lo;
    hi = known.hi;
    return same;
  }

  // Every tip of sub-steps a to b (their box `box`) has the node at (x, y) inside the
  // cutting part, or every one outside it, as `inside` says; lo and hi take in the range of
  // its squared distance from them (bounds, or the distances themselves).
  bool same_side(int a, int b, const TipBox& box, double x, double y, bool inside, double& lo,
                 double& hi) {
    const DistanceModel distance(s_, box, a, b);
    double d2_lo, d2_hi;
    distance.box_range(x, y, d2_lo, d2_hi);
    if (!(d2_lo > s_.edge_sq) && (!(d2_hi <= s_.edge_sq) || !s_.flat))
      distance.refine(s_, a, b, n_, x, y, d2_lo, d2_hi);
    if (d2_lo > s_.edge_sq || d2_hi <= s_.edge_sq) {
      if ((d2_hi <= s_.edge_sq) != inside) return false;
      lo = std::min(lo, d2_lo);
      hi = std::max(hi, d2_hi);
      return true;
    }
    if (inside_edge(s_, box.at_a, x, y) != inside || inside_edge(s_, box.at_b, x, y) != inside)
      return false;  // it comes in or goes out
    if (b - a < kPartSteps) {
      return tips_.each(a, b, [&](const std::array<double, 2>& t) {
        const double d2 = distance_sq(t[0], t[1], x, y);
        lo = std::min(lo, d2);
        hi = std::max(hi, d2);
        return !(d2 > s_.edge_sq) == inside;
      });
    }
    const int m = a + (b - a) / 2;
    return same_side(a, m, tip_box(s_, a, m, n_), x, y, inside, lo, hi) &&
           same_side(m + 1, b, tip_box(s_, m + 1, b, n_), x, y, inside, lo, hi);
  }

 private:
  const SettledStretches& s_;
  int n_;
  double reach_, pitch_;
  PartTips& tips_;
};

// Over sub-steps first to last: the same node rectangle, every node in it inside the
// cutting part or outside it throughout, and inside it the tool's height changing less
// than the tip's rise between any two sub-steps (and, going down with the edge length
// checked, staying below the edge's end by more than a sub-step's drop).
bool stretch_settles(const SettledStretches& s, int first, int last, int n, StretchView& v,
                     PartTips& tips) {
  const WorkModelRecord& w = WorkModel;
  v = StretchView{};
  v.whole = tip_box(s, first, last, n);
  const TipBox& b = v.whole;
  const double z_a = b.at_a[2], z_b = b.at_b[2];
  if (!std::isfinite(b.x0 + b.x1 + b.y0 + b.y1 + z_a + z_b)) return false;
  // Wholly above the work a cut finds nothing.
  if ((z_a > w.top_z) != (z_b > w.top_z)) return false;
  v.above = z_a > w.top_z;
  if (v.above) return true;
  const double reach = tool_reach_radius(z_a, 0);
  if (reach != tool_reach_radius(z_b, 0)) return false;
  v.distance = DistanceModel(s, b, first, last);
  const double pitch = w.pitch;
  PartSplit parts(s, n, reach, pitch, tips);
  // The rectangle: the one at the first tip, at every tip alike.
  const NodeRect rect = rect_at(b.at_a[0], b.at_a[1], reach, pitch);
  if (!parts.same_rect(first, last, b, rect)) return false;
  v.c0 = rect.c0, v.c1 = rect.c1, v.r0 = rect.r0, v.r1 = rect.r1;
  v.empty = v.c0 >= w.nx || v.c1 < 0 || v.r0 >= w.ny || v.r1 < 0;
  if (v.empty) return true;
  v.c0 = std::max(v.c0, 0);
  v.r0 = std::max(v.r0, 0);
  v.c1 = v.c1 >= w.nx ? w.last_col : v.c1;
  v.r1 = v.r1 >= w.ny ? w.last_row : v.r1;
  for (int r = v.r0; r <= v.r1; ++r) {
    const double y = double(r) * pitch;
    for (int c = v.c0; c <= v.c1; ++c) {
      const double x = double(c) * pitch;
      double d2_lo, d2_hi;
      v.distance.box_range(x, y, d2_lo, d2_hi);
      if (d2_lo > s.edge_sq) continue;  // outside the cutting part throughout
      bool refined = false;
      if (!(d2_hi <= s.edge_sq)) {
        v.distance.refine(s, first, last, n, x, y, d2_lo, d2_hi);
        refined = true;
        if (d2_lo > s.edge_sq) continue;
      }
      if (!(d2_hi <= s.edge_sq)) {
        // Undecided by the bounds of the whole: by those of its parts, down to the node's
        // distance at each tip, as a cut takes it.
        const bool inside = inside_edge(s, b.at_a, x, y);
        double lo, hi;
        if (!parts.same_side_from(first, last, b, int64_t(r) * w.nx + c, x, y, inside, lo, hi))
          return false;
        if (!inside) continue;
        // Both ranges hold the distances.
        d2_lo = std::max(d2_lo, lo);
        d2_hi = std::min(d2_hi, hi);
      } else if (!s.flat && !refined) {
        // The profile's change bounded by the narrower of the ranges.
        v.distance.refine(s, first, last, n, x, y, d2_lo, d2_hi);
      }
      double low = 0.0, high = 0.0;
      if (!s.flat) {
        low = cutting_part_height(s.part, d2_lo) - s.height_slack;
        high = cutting_part_height(s.part, d2_hi) + s.height_slack;
      }
      if (!(high - low <= s.least_rise)) return false;
      if (!s.rising && s.edge_check && !(high + s.most_rise < s.edge_length)) return false;
    }
  }
  return true;
}

// The cut-direction class of a node (the sign of move_x dy - move_y dx), as a cut finds it.
int side_of(double move_x, double move_y, double dx, double dy) {
  const double side = move_x * dy - move_y * dx;
  return side < 0.0 ? -1 : side > 0.0 ? 1 : 0;
}

// Whether the tool's height over every node inside the cutting part falls by more than
// two steps of single precision (`spacing`) at each sub-step of first to last: then every
// node a sub-step lowers is lowered again at the last one, whose cut alone gives it its
// cell's bits (which, for a node on the move's line, the rounding of each position decides).
bool lowered_at_every_sub_step(const SettledStretches& s, int first, int last, int n,
                               const StretchView& v, double spacing) {
  const double pitch = WorkModel.pitch;
  for (int r = v.r0; r <= v.r1; ++r) {
    const double y = double(r) * pitch;
    for (int c = v.c0; c <= v.c1; ++c) {
      const double x = double(c) * pitch;
      double d2_lo, d2_hi;
      v.distance.edge_range(s, first, last, n, x, y, d2_lo, d2_hi);
      if (d2_lo > s.edge_sq) continue;  // outside throughout
      double change = 0.0;  // the most the profile's height over it changes
      if (!s.flat)
        change = cutting_part_height(s.part, std::min(d2_hi, s.edge_sq)) -
                 cutting_part_height(s.part, d2_lo) + 2.0 * s.height_slack;
      if (!(s.least_rise - change > 2.0 * spacing)) return false;
    }
  }
  return true;
}

// The most sub-steps at the end of a stretch whose positions are taken one by one for the
// cut-direction bits; a longer tail is bounded as a whole.
constexpr int kMostTailSteps = 1024;

// Going down, a node's last cut of a settled stretch falls within its last sub-steps, where
// single precision still tells the tool heights apart: over those, every node inside the
// cutting part keeps its cell's cut-direction bits.
bool last_cuts_agree(const SettledStretches& s, int first, int last, int n,
                     const StretchView& v) {
  if (v.above || v.empty) return true;
  const TipBox& b = v.whole;
  const double magnitude = std::max(std::abs(b.at_a[2]), std::abs(b.at_b[2])) +
                           std::abs(cutting_part_height(s.part, s.edge_sq)) + 1.0;
  if (!(magnitude < double(FLT_MAX) / 2.0)) return false;
  const float f = float(magnitude);
  const double spacing = double(std::nextafter(f, HUGE_VALF)) - double(f);
  if (lowered_at_every_sub_step(s, first, last, n, v, spacing)) return true;
  const double tail = std::ceil(2.0 * spacing / s.least_rise) + 2.0;
  const int from = tail >= double(last - first) ? first + 1 : int(last - int64_t(tail));

  // The moves and the tips of the tail: each one as computed where there are few, else
  // their bounds.
  const bool each = last - from < kMostTailSteps;
  std::vector<std::array<double, 4>> steps;  // move x, y, tip x, y
  TipBox window{};
  double move_lo[2], move_hi[2];
  if (each) {
    steps.resize(size_t(last - from + 1));
    std::array<double, 3> before = position_at(from - 1, n);
    int still = 0;
    for (int k = from; k <= last; ++k) {
      const std::array<double, 3> at = position_at(k, n), tip = tip_of(at);
      steps[size_t(k - from)] = {at[0] - before[0], at[1] - before[1], tip[0], tip[1]};
      still += at[0] == before[0] && at[1] == before[1];
      before = at;
    }
    // A sub-step with no move in plan gives its cells the plunge's bits.
    if (still > 0) return false;
    window = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, {}, {}};
    move_lo[0] = move_lo[1] = HUGE_VAL;
    move_hi[0] = move_hi[1] = -HUGE_VAL;
    for (const auto& q : steps) {
      for (int k = 0; k < 2; ++k) {
        move_lo[k] = std::min(move_lo[k], q[size_t(k)]);
        move_hi[k] = std::max(move_hi[k], q[size_t(k)]);
      }
      window.x0 = std::min(window.x0, q[2]);
      window.x1 = std::max(window.x1, q[2]);
      window.y0 = std::min(window.y0, q[3]);
      window.y1 = std::max(window.y1, q[3]);
    }
  } else {
    window = tip_box(s, from, last, n);
    if (s.arc) {
      const int m = from + (last - from) / 2;  // m - 1 >= first >= 1
      const std::array<double, 3> before = position_at(m - 1, n), at = position_at(m, n);
      const double spread = double(std::max(m - from, last - m)) * s.turn + 4.0 * s.rounding;
      for (int k = 0; k < 2; ++k) {
        const double move = at[size_t(k)] - before[size_t(k)];
        const double d = spread + 2.0 * kEps * std::abs(move);
        move_lo[k] = move - d;
        move_hi[k] = move + d;
      }
    } else {
      for (int k = 0; k < 2; ++k) move_lo[k] = s.move_lo[size_t(k)], move_hi[k] = s.move_hi[size_t(k)];
    }
    const bool x_moves = move_lo[0] > 0.0 || move_hi[0] < 0.0;
    const bool y_moves = move_lo[1] > 0.0 || move_hi[1] < 0.0;
    if (!x_moves && !y_moves) return false;
  }

  const double pitch = WorkModel.pitch;
  for (int r = v.r0; r <= v.r1; ++r) {
    const double y = double(r) * pitch;
    for (int c = v.c0; c <= v.c1; ++c) {
      const double x = double(c) * pitch;
      double d2_lo, d2_hi;
      v.distance.edge_range(s, first, last, n, x, y, d2_lo, d2_hi);
      // Outside throughout by the bounds; a node they leave undecided is taken as inside.
      if (d2_lo > s.edge_sq) continue;
      double a_lo, a_hi, b_lo, b_hi;
      product_range(move_lo[0], move_hi[0], window.y0 - y, window.y1 - y, a_lo, a_hi);
      product_range(move_lo[1], move_hi[1], window.x0 - x, window.x1 - x, b_lo, b_hi);
      if (a_lo > b_hi || a_hi < b_lo) continue;                      // one side throughout
      if (a_lo == a_hi && b_lo == b_hi && a_lo == b_lo) continue;   // on the move's line
      if (!each) return false;
      const auto& q0 = steps[0];
      const int side = side_of(q0[0], q0[1], q0[2] - x, q0[3] - y);
      for (const auto& q : steps)
        if (side_of(q[0], q[1], q[2] - x, q[3] - y) != side) return false;
    }
  }
  return true;
}

// The tries of last_cut_disagreeing's sub-steps for the end of a stretch.
constexpr int kMostLastCutTries = 8;

// Going down over a settled stretch first to e, the tool's height over a node inside the
// cutting part never rises: the node is last lowered at the first sub-step k that reaches
// its height at e (if it is lowered at all), and that cut gives it its cell's bits. 0 when
// for every node inside they are the bits the one cut at e gives it; else such a k of a
// node whose bits differ (a later end ends there, where that node agrees); -1 when a
// sub-step there has no move in plan (its cut gives the plunge's bits).
int64_t last_cut_disagreeing(const SettledStretches& s, int first, int e, int n,
                             const StretchView& v) {
  if (v.above || v.empty) return 0;
  struct Step {
    std::array<double, 3> tip;
    double move_x, move_y;
  };
  auto step_at = [n](int k) {
    const std::array<double, 3> before = position_at(k - 1, n), at = position_at(k, n);
    return Step{tip_of(at), at[0] - before[0], at[1] - before[1]};
  };
  auto distance_sq = [](const std::array<double, 3>& tip, double x, double y) {
    const double dx = tip[0] - x, dy = tip[1] - y, dy2 = dy * dy;
    return dx * dx + dy2;
  };
  auto height = [&s](const std::array<double, 3>& tip, double d2) {
    return float(tip[2] + cutting_part_height(s.part, d2));
  };
  const Step end = step_at(e);
  if (end.move_x == 0.0 && end.move_y == 0.0) return -1;
  const std::array<double, 3> start_tip = tip_of(position_at(first, n));
  const double pitch = WorkModel.pitch;
  for (int r = v.r0; r <= v.r1; ++r) {
    const double y = double(r) * pitch;
    for (int c = v.c0; c <= v.c1; ++c) {
      const double x = double(c) * pitch;
      const double d2 = distance_sq(end.tip, x, y);
      if (d2 > s.edge_sq) continue;  // outside the cutting part throughout
      const float last = height(end.tip, d2);
      if (height(start_tip, distance_sq(start_tip, x, y)) == last) continue;  // never lowered
      int64_t above = first, reached = e;
      while (reached - above > 1) {
        const int64_t mid = above + (reached - above) / 2;
        const std::array<double, 3> tip = tip_of(position_at(int(mid), n));
        if (height(tip, distance_sq(tip, x, y)) == last) reached = mid;
        else above = mid;
      }
      if (reached == e) continue;  // the cut at e itself
      const Step k = step_at(int(reached));
      if (k.move_x == 0.0 && k.move_y == 0.0) return -1;
      if (side_of(k.move_x, k.move_y, k.tip[0] - x, k.tip[1] - y) !=
          side_of(end.move_x, end.move_y, end.tip[0] - x, end.tip[1] - y))
        return reached;
    }
  }
  return 0;
}

// A tip's height in single precision, as a flat cutting part stands over the nodes.
float tip_height(int k, int n) { return float(tip_of(position_at(k, n))[2]); }

// The first sub-step after first that reaches the height of the tip at last (the tip's
// height only falls): found by halving.
int first_at_last_height(int first, int last, int n) {
  const float height = tip_height(last, n);
  int above = first, reached = last;
  while (reached - above > 1) {
    const int mid = above + (reached - above) / 2;
    if (tip_height(mid, n) == height) reached = mid;
    else above = mid;
  }
  return reached;
}

// The most sub-steps back from the longest stretch tried for an end whose cut lowers the
// nodes as the walk's cut there does (a cutting part that is not flat).
constexpr int kMostFallTries = 64;

// Whether the one cut at e lowers just the nodes that the walk's cut at e lowers, each to
// the same height (the grid as the sub-step before the stretch left it): every node inside
// the cutting part that stands above the tool's height over it at e has that height fall
// at e. The walk's cut at e then lowers every node that a sub-step of the stretch lowers
// (each lies no lower than the tool left it at e - 1), with the same distance and height.
bool lowers_as_walked(const SettledStretches& s, int e, int n, const StretchView& v) {
  if (v.above || v.empty) return true;
  const WorkModelRecord& w = WorkModel;
  const std::array<double, 3> at = tip_of(position_at(e, n)), before = tip_of(position_at(e - 1, n));
  const double pitch = w.pitch;
  for (int r = v.r0; r <= v.r1; ++r) {
    const double y = double(r) * pitch;
    for (int c = v.c0; c <= v.c1; ++c) {
      const double x = double(c) * pitch;
      const double d2 = distance_sq(at[0], at[1], x, y);
      if (d2 > s.edge_sq) continue;  // outside the cutting part throughout
      const float h = float(at[2] + cutting_part_height(s.part, d2));
      if (!(h < w.heights[int64_t(r) * w.nx + c])) continue;  // lowered by no sub-step
      const double d2_before = distance_sq(before[0], before[1], x, y);
      if (!(h < float(before[2] + cutting_part_height(s.part, d2_before)))) return false;
    }
  }
  return true;
}

// The most sub-steps tried back from the end of a stretch for one whose next sub-step
// lowers a node.
constexpr int kMostNextTries = 4096;

// Whether the cut of sub-step e + 1 on its own, after the one cut at e (the grid as the
// sub-step before the stretch left it), lowers a node: then it records the interference
// point as the walk's cut there does, whatever the one cut at e recorded.
bool next_cut_lowers(const SettledStretches& s, int e, int n) {
  const WorkModelRecord& w = WorkModel;
  const std::array<double, 3> at = tip_of(position_at(e, n));
  const std::array<double, 3> next = tip_of(e + 1 < n ? position_at(e + 1, n) : PathMove.end);
  const double pitch = w.pitch, radius = std::sqrt(s.edge_sq) + pitch;
  int c0, c1, r0, r1;
  node_range(next[0], radius, pitch, c0, c1);
  node_range(next[1], radius, pitch, r0, r1);
  for (int r = std::max(r0, 0); r <= std::min(r1, w.last_row); ++r) {
    const double y = double(r) * pitch;
    for (int c = std::max(c0, 0); c <= std::min(c1, w.last_col); ++c) {
      const double x = double(c) * pitch;
      const double d2_next = distance_sq(next[0], next[1], x, y);
      if (d2_next > s.edge_sq) continue;
      float height = w.heights[int64_t(r) * w.nx + c];
      const double d2 = distance_sq(at[0], at[1], x, y);
      if (!(d2 > s.edge_sq)) height = std::min(height, float(at[2] + cutting_part_height(s.part, d2)));
      if (float(next[2] + cutting_part_height(s.part, d2_next)) < height) return true;
    }
  }
  return false;
}

// Into material at rapid feed with its check pausing, the run keeps the interference point
// of the last cut that lowers a node. The stretch first to good ends at its last sub-step
// whose cut lowers the nodes as the walk's does (for a flat cutting part the first that
// reaches the last height, where the tip's height falls), which gives every lowered node
// its cell's bits too; else at one whose next sub-step, cut on its own (`cut_next`), lowers
// a node, where the bits hold as without the check. first when none is found.
int pausing_stretch_end(const SettledStretches& s, int first, int good, int n, int least,
                        StretchView& v, PartTips& tips, bool& cut_next) {
  cut_next = false;
  if (!stretch_settles(s, first, good, n, v, tips)) return first;
  if (lowers_as_walked(s, good, n, v)) return good;
  if (s.flat) {
    const int reached = first_at_last_height(first, good, n);
    if (reached - first >= least && lowers_as_walked(s, reached, n, v)) return reached;
  } else {
    for (int e = good - 1, tries = 0; e - first >= least && tries < kMostFallTries; --e, ++tries)
      if (lowers_as_walked(s, e, n, v)) return e;
  }
  // Deep down single precision steps by more than a sub-step's drop: a node is lowered
  // only every so many sub-steps, which are tried back from the end.
  const double magnitude = std::max(std::abs(v.whole.at_a[2]), std::abs(v.whole.at_b[2])) +
                           std::abs(cutting_part_height(s.part, s.edge_sq)) + 1.0;
  if (!(magnitude < double(FLT_MAX) / 2.0)) return first;
  const float f = float(magnitude);
  const double spacing = double(std::nextafter(f, HUGE_VALF)) - double(f);
  const double every = std::ceil(2.0 * spacing / s.least_rise) + kMostFallTries;
  const int most_tries = every < double(kMostNextTries) ? int(every) : kMostNextTries;
  for (int e = good, tries = 0; e - first >= least && tries < most_tries; --e, ++tries) {
    if (!next_cut_lowers(s, e, n) || !stretch_settles(s, first, e, n, v, tips)) continue;
    if (!s.bits || last_cuts_agree(s, first, e, n, v) ||
        last_cut_disagreeing(s, first, e, n, v) == 0) {
      cut_next = true;
      return e;
    }
  }
  return first;
}

}  // namespace

SettledStretches settled_stretches_of_move(int n) {
  const SettledStretches none;
  const CutContextRecord& x = CutContext;
  const int motion = NcModalState.motion;
  const bool arc = is_arc_motion(motion);
  if (!RunControl.pass_over_sub_steps || RunState.optimise_output || n < 3 ||
      (!arc && motion != kMotionRapid && motion != kMotionLine) || AxisMapping.z_axis_index != 2 ||
      x.z_axis != 2)
    return none;
  if (arc && (NcModalState.normal_axis != 2 || CoordTransformState.rotation_state != 0))
    return none;
  const int type = CurrentTool.tool.type;
  if (type == kScribingTool || type == kRadiusMillTool) return none;
  if (x.motion == kMotionRapid && !x.fast_run && x.tool_clearance) return none;
  const ToolProfileRecord& p = ToolProfile;
  const bool beyond_edge = p.shank_radius_sq > p.edge_radius_sq || CurrentTool.arbor.present ||
                           p.attachment_check != 0;
  if ((beyond_edge && x.arbor_check != 0) || p.profile_falls) return none;

  SettledStretches s;
  s.arc = arc;
  const SubStepStateRecord& st = SubStepState;
  const std::array<double, 3>& start = PathMove.start;
  double rise = 0.0, plan = 0.0;
  if (arc) {
    rise = st.step_vector[2];
    const size_t a1 = size_t(std::clamp(NcModalState.plane_axis_1, 0, 2));
    const size_t a2 = size_t(std::clamp(NcModalState.plane_axis_2, 0, 2));
    const double r0 = NcMove.start_radius, r1 = NcMove.end_radius;
    const double largest = std::max(std::abs(r0), std::abs(r1)), widen = std::abs(r1 - r0) / n;
    const double d = std::hypot(NcMove.start_dir[a1], NcMove.start_dir[a2]);
    const double angle = std::abs(st.arc_angle_step);
    s.plan_step = d * (largest * angle + widen) * (1.0 + 1e-9);
    s.turn = d * (largest * angle * angle + 2.0 * widen * angle) * (1.0 + 1e-9);
    // The centre, the radius along the angle and the angle itself each rounded.
    const double centre = std::max(std::abs(PathMove.centre[a1]), std::abs(PathMove.centre[a2]));
    s.rounding = 2.0 * kEps * (centre + d * largest * (std::abs(NcMove.sweep) + 20.0));
    plan = s.plan_step;
    // The centre in tip coordinates, and the tip at angle a from the start direction (the
    // opposite one for a radius below 0) at the radius there.
    s.circle = (r0 > 0.0 && r1 > 0.0) || (r0 < 0.0 && r1 < 0.0);
    s.centre_x = (PathMove.centre[a1] - WorkModel.origin_x) + x.work_offset[0];
    s.centre_y = (PathMove.centre[a2] - WorkModel.origin_y) + x.work_offset[1];
    s.radius_0 = std::abs(r0) * d;
    s.radius_1 = std::abs(r1) * d;
    s.phase = std::atan2(NcMove.start_dir[a2], NcMove.start_dir[a1]) +
              (r0 < 0.0 ? 3.14159265358979323846 : 0.0);
    const double far = std::abs(WorkModel.origin_x) + std::abs(WorkModel.origin_y) +
                       std::abs(x.work_offset[0]) + std::abs(x.work_offset[1]);
    s.tip_error = 3.0 * (s.rounding + 4.0 * kEps * (centre + d * largest + far + 1.0));
    if (a1 != 0 || a2 != 1 || !std::isfinite(s.plan_step + s.turn + s.rounding + s.tip_error + s.phase))
      return none;
  } else {
    const std::array<double, 3> step = line_step();
    rise = step[2];
    if (step[0] == 0.0 && step[1] == 0.0) return none;  // a plunge
    for (size_t k = 0; k < 2; ++k) {
      // A position start + i step is off the exact line by at most u, a move by 2 u.
      const double u = kEps * (std::abs(start[k]) + double(n) * std::abs(step[k]));
      s.move_lo[k] = step[k] == 0.0 ? 0.0 : step[k] - 4.0 * u;
      s.move_hi[k] = step[k] == 0.0 ? 0.0 : step[k] + 4.0 * u;
    }
    plan = std::hypot(step[0], step[1]);
    const double far = std::max(std::abs(start[0]) + double(n) * std::abs(step[0]),
                                std::abs(start[1]) + double(n) * std::abs(step[1])) +
                       std::abs(WorkModel.origin_x) + std::abs(WorkModel.origin_y) +
                       std::abs(x.work_offset[0]) + std::abs(x.work_offset[1]) + 1.0;
    s.tip_error = 8.0 * kEps * far;
    if (!std::isfinite(s.tip_error)) return none;
  }
  // Nearly along the axis only: elsewhere the nodes under the tool change at every few
  // sub-steps, and no stretch would pay for its tests.
  if (!(rise != 0.0) || !std::isfinite(rise) || !(plan * 16.0 <= WorkModel.pitch)) return none;
  s.rising = rise > 0.0;
  if (!s.rising) {
    const int mode = RunState.run_mode;
    // The real run shows every cut; the skip run with sound plays the change between
    // cutting and air that single precision makes deep down.
    if (!(mode == kRunResult || (mode == kRunSkip && !DefineSettings.sound))) return none;
    // Every cut into material at rapid feed alarms; with the check pausing the run goes on,
    // unless the detailed interference report writes a line for each of them.
    s.pausing = rapid_into_material() && x.rapid_check == 2 &&
                !(InterferenceLog.use_interference2 && InterferenceLog.file);
    if (cut_may_report(s.pausing)) return none;
    s.edge_check = CheckModes.edge_length >= 2;
    s.bits = !RunState.fast_run;
  }
  // A tip height start + i rise is off the exact one by at most u.
  const double u = kEps * (std::abs(start[2]) + double(n) * std::abs(rise) +
                           std::abs(x.work_offset[2]) + std::abs(CurrentTool.shift) + 1.0);
  s.least_rise = std::abs(rise) - 8.0 * u;
  s.most_rise = std::abs(rise) + 8.0 * u;
  if (!(s.least_rise > 0.0)) return none;
  s.edge_length = double(CurrentTool.tool.edge_length);
  s.part = current_cutting_part();
  s.edge_sq = p.edge_radius_sq;
  s.flat = s.part.bottom_form == kFlatBottom && s.part.tip_sq >= s.edge_sq;
  // The square roots of the corner lose half the digits next to its end; the profile may
  // sink by 1e-9 and still count as never dipping.
  s.height_slack = 1e-7 * (1.0 + p.edge_radius + std::abs(s.part.hc) + std::abs(s.part.r) +
                           std::abs(s.part.side_offset) + std::abs(s.part.oval_f)) +
                   1e-9;
  s.on = true;
  return s;
}

int settled_stretch_end(const SettledStretches& s, int i, int n, int least, bool& cut_next) {
  cut_next = false;
  const int first = i - 1;
  const int64_t most = int64_t(n) - 1;
  if (!s.on || i < 2 || int64_t(first) + least > most) return first;
  StretchView v;
  PartTips tips(n);
  if (!stretch_settles(s, first, first + least, n, v, tips)) return first;
  int64_t good = first + least, bad = most + 1;
  // Doubling, then halving between the last stretch that settled and the first that did
  // not.
  while (good < most) {
    const int64_t next = std::min(first + 2 * (good - first), most);
    if (!stretch_settles(s, first, int(next), n, v, tips)) {
      bad = next;
      break;
    }
    good = next;
  }
  while (bad - good > 1) {
    const int64_t mid = good + (bad - good) / 2;
    if (stretch_settles(s, first, int(mid), n, v, tips)) good = mid;
    else bad = mid;
  }
  if (s.rising) return int(good);
  if (s.pausing) return pausing_stretch_end(s, first, int(good), n, least, v, tips, cut_next);
  if (!s.bits) return int(good);
  if (s.flat) {
    // A flat cutting part stands at the tip's height, in single precision, over every node
    // inside it, and that height only falls. So every node a sub-step of the stretch lowers
    // is lowered again at the first sub-step that reaches the stretch's last height, and
    // that cut alone gives it its cell's bits (which, for a node on the move's line, the
    // rounding of each position decides): the stretch ends there. Without a fall no node
    // is lowered at all.
    if (tip_height(first, n) == tip_height(int(good), n)) return int(good);
    const int reached = first_at_last_height(first, int(good), n);
    if (reached - first >= least && stretch_settles(s, first, reached, n, v, tips))
      return reached;
  }
  // The last cuts' bits: from the longest stretch back, by growing steps.
  for (int64_t e = good, back = 1; e >= int64_t(first) + least; e -= back, back *= 2)
    if (stretch_settles(s, first, int(e), n, v, tips) && last_cuts_agree(s, first, int(e), n, v))
      return int(e);
  // Else by each node's own last cut, at the sub-steps where one of them falls last.
  int64_t e = good;
  for (int tries = 0; tries < kMostLastCutTries && e >= int64_t(first) + least; ++tries) {
    if (!stretch_settles(s, first, int(e), n, v, tips)) break;
    const int64_t other = last_cut_disagreeing(s, first, int(e), n, v);
    if (other == 0) return int(e);
    if (other < 0 || other >= e) break;
    e = other;
  }
  return first;
}
