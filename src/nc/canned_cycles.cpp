#include "nc/canned_cycles.h"

#include <algorithm>
#include <cmath>

#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"
#include "records/run.h"
#include "records/run_codes.h"

namespace {

using Point = std::array<double, 3>;
using TypeQueue = std::array<int, kCycleQueueSize>;
using PointQueue = std::array<Point, kCycleQueueSize>;

constexpr int kPeckPointLimit = 995;  // pecking ends once the points exceed this
constexpr int kRapid = 0, kFeed = 1;

// The queue being filled and the points of the block before it.
struct Output {
  int& count;
  TypeQueue& types;
  PointQueue& points;
  int64_t before;

  int64_t total() const { return before + count; }
};

// One point of the hole at normal-axis level `level`.
void add(Output& out, const CannedCycleRepeatRecord& c, int type, double level) {
  if (out.count < 0) out.count = 0;
  if (out.count >= kCycleQueueSize) return;  // a hole never needs more (pecking stops at 995)
  Point p{};
  p[size_t(c.axis_1)] = c.end[size_t(c.axis_1)];
  p[size_t(c.axis_2)] = c.end[size_t(c.axis_2)];
  p[size_t(c.normal_axis)] = level;
  out.types[size_t(out.count)] = type;
  out.points[size_t(out.count)] = p;
  ++out.count;
}

bool drills_and_feeds_back(int cycle) {
  switch (cycle) {
    case 74: case 84: case 85: case 87: case 88: case 89: return true;
    default: return false;
  }
}

bool drills_and_rapids_back(int cycle) {
  switch (cycle) {
    case 76: case 81: case 82: case 86: return true;
    default: return false;
  }
}

bool has_drilling_points(int cycle) {
  return cycle == 73 || cycle == 83 || drills_and_feeds_back(cycle) ||
         drills_and_rapids_back(cycle);
}

// G73 and G83: feeds to R - kQ; after each peck a rapid up by the retract (G73), or to the
// R level and back down to the clearance above the depth reached (G83). The last feed
// becomes the bottom: in the skip and result runs at once, when a feed reaches the
// bottom, or when the points exceed the limit.
void add_pecks(Output& out, const CannedCycleRepeatRecord& c) {
  const bool single_feed = RunState.run_mode == kRunSkip || RunState.run_mode == kRunResult;
  for (int64_t k = 1;; ++k) {
    const double depth = c.r_level - double(k) * c.peck;
    add(out, c, kFeed, depth);
    if (single_feed || depth <= c.bottom || out.total() > kPeckPointLimit) {
      out.points[size_t(out.count - 1)][size_t(c.normal_axis)] = c.bottom;
      return;
    }
    if (c.cycle == 73) {
      add(out, c, kRapid, depth + c.g73_retract);
    } else {
      add(out, c, kRapid, c.r_level);
      add(out, c, kRapid, depth + c.g83_clearance);
    }
  }
}

// The points of the hole from c.start to c.end.
void expand_hole(Output& out, const CannedCycleRepeatRecord& c) {
  const size_t a1 = size_t(c.axis_1), a2 = size_t(c.axis_2), n = size_t(c.normal_axis);
  if (c.start[a1] != c.end[a1] || c.start[a2] != c.end[a2])
    add(out, c, kRapid, c.start[n]);  // positioning over the hole, at the start height
  if (c.l_word == 0) return;
  if (c.start_height != c.r_level) add(out, c, kRapid, c.r_level);
  if (c.clearance > 0.0) add(out, c, kRapid, c.r_level - c.clearance);
  if (c.cycle == 73 || c.cycle == 83) {
    add_pecks(out, c);
    add(out, c, kRapid, c.return_level);
  } else if (drills_and_feeds_back(c.cycle)) {
    add(out, c, kFeed, c.bottom);
    add(out, c, kFeed, c.r_level);
    if (c.return_mode > 0) add(out, c, kRapid, c.return_level);
  } else {
    add(out, c, kFeed, c.bottom);
    add(out, c, kRapid, c.return_level);
  }
}

// "HEIDENHAIN" (controller type 11): the G73 retract and the G83 clearance follow the peck depth.
double heidenhain_peck_retract(double q) {
  const double a = std::fabs(q);
  return a > 30.0 ? std::min(0.02 * a, 7.0) : 0.6;
}

bool valid_plane(int a1, int a2) {
  return a1 >= 0 && a1 <= 2 && a2 >= 0 && a2 <= 2 && a1 != a2;
}

}  // namespace

void expand_canned_cycle(int cycle, Point& start, Point& end, double z_point, double r_word,
                         double q_word, double /*p_word: dwells are not modelled*/,
                         int l_word, int incremental_at_start, int return_mode,
                         double initial_level, double osp_return_level, int axis_1, int axis_2,
                         int& count, TypeQueue& types, PointQueue& points, int& error) {
  count = 0;
  error = 0;
  MoveQueue.cycle_holes_left = 0;
  if (!has_drilling_points(cycle) || !valid_plane(axis_1, axis_2)) return;
  // A repeat beyond what a controller's count word takes is refused before any hole: its
  // holes would be walked one by one (and a zero step drills the same hole each time).
  if (incremental_at_start && l_word > kRepeatCountMax) {
    error = kAlarmRepeatCount;
    return;
  }

  CannedCycleRepeatRecord c;
  c.cycle = cycle;
  c.axis_1 = axis_1;
  c.axis_2 = axis_2;
  c.normal_axis = 3 - axis_1 - axis_2;
  const bool heidenhain = ControllerDef.controller_type == 11;
  if (heidenhain) {
    c.r_level = initial_level;
    c.bottom = z_point - r_word + initial_level;
  } else if (incremental_at_start) {
    c.r_level = initial_level + r_word;
    c.bottom = c.r_level + z_point;
  } else {
    c.r_level = r_word;
    c.bottom = z_point;
  }
  if (l_word > 1) {
    c.return_level = initial_level;
  } else {
    switch (return_mode) {
      case 0: c.return_level = c.r_level; break;
      case 1: c.return_level = initial_level; break;
      case 2: c.return_level = osp_return_level; break;
      default: c.return_level = 0.0; break;
    }
  }
  c.peck = q_word;
  c.g73_retract = heidenhain ? heidenhain_peck_retract(q_word) : double(ControllerDef.g73_d);
  c.g83_clearance = heidenhain ? heidenhain_peck_retract(q_word) : double(ControllerDef.g83_d);
  c.clearance = ControllerDef.cycle_clearances[size_t(cycle - 70)];
  c.return_mode = return_mode;
  c.l_word = l_word;
  c.start_height = start[size_t(c.normal_axis)];
  c.start = start;
  c.end = end;
  for (size_t k = 0; k < 3; ++k) c.step[k] = end[k] - start[k];
  c.step[size_t(c.normal_axis)] = 0.0;

  Output out{count, types, points, 0};
  expand_hole(out, c);
  c.points_before = count;
  CannedCycleRepeat = c;
  if (incremental_at_start && l_word > 1) MoveQueue.cycle_holes_left = l_word - 1;
}

int expand_next_cycle_hole(int& count, TypeQueue& types, PointQueue& points) {
  CannedCycleRepeatRecord& c = CannedCycleRepeat;
  count = 0;
  while (MoveQueue.cycle_holes_left > 0 && count == 0) {
    --MoveQueue.cycle_holes_left;
    for (size_t k : {size_t(c.axis_1), size_t(c.axis_2)}) {
      c.start[k] = c.end[k];
      c.end[k] += c.step[k];
    }
    Output out{count, types, points, c.points_before};
    expand_hole(out, c);
    c.points_before += count;
  }
  return count > 0 ? 1 : 0;
}
