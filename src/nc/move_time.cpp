/*
 * Collects feed moves into one pending chain and turns it into seconds only once its exit speed is
 * known, which is when a move arrives that cannot join it or when the chain is flushed. A closing
 * chain runs through close_chain, move_time_with_accel and accel_move_time, and the sums land in
 * CheckResults. PendingFeedMove carries the chain between calls and PathMove supplies the current
 * move's end points. A flush must follow the last feed move, or its time and length are never
 * booked.
 */
#include "nc/move_time.h"

#include <algorithm>
#include <cmath>

#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"


namespace {

// Keeps the division by the cruise speed finite when a feed or machine speed reads 0.
constexpr double kSpeedFloor = 10.0;  // mm/s in place of an exact 0
constexpr double kGravity = 9800.0;   // mm/s^2 per g
constexpr double kDegreesPerRadian = 57.29577951308232;

double length_of(const std::array<double, 3>& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

std::array<double, 3> difference(const std::array<double, 3>& a,
                                 const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The feed of the move being added: the modal F, or spindle speed times pitch while rigid
// tapping.
double move_feed() {
  const CannedCycleStateRecord& c = CannedCycleState;
  // Speed in rev/min times pitch in mm gives mm/min like F: 500 rev/min at a pitch of 1.25 gives
  // 625.
  if (c.rigid_tap && (c.cycle == 74 || c.cycle == 84))
    return c.rigid_tap_speed * c.rigid_tap_feed;
  return NcModalState.feed;
}

// Times the pending chain with exit feed f1 and books its length.
void close_chain(double f1) {
  PendingFeedMoveRecord& p = PendingFeedMove;
  CheckResultsRecord& r = CheckResults;
  // The chain's record is read here but not cleared, so the caller must start a new chain or reset
  // afterwards, otherwise the same length is booked twice.
  move_time_with_accel(p.motion, p.length, p.entry_feed, p.feed, f1);
  const size_t slot = current_check_slot();
  r.feed_length += p.length;
  // The limit matches the one in move_time_with_accel, so a chain's length and time fall in the
  // same class.
  if (p.feed < DefineSettings.rapid_feedrate) {
    r.cut_length += p.length;
    r.tool_cut_length[slot] += p.length;
  } else {
    r.rapid_length += p.length;
  }
  r.tool_length[slot] += p.length;
}

// Leaves entry_feed alone; the caller sets it from the way the previous chain ended.
void start_chain(double length, double feed, const std::array<double, 3>& e) {
  PendingFeedMoveRecord& p = PendingFeedMove;
  p.start = PathMove.start;
  p.end = PathMove.end;
  p.length = length;
  p.feed = feed;
  p.end_dir = e;
  p.count = 1;
  p.motion = NcModalState.motion;
}

}  // namespace

size_t current_check_slot() {
  // A tool count of 0 books to slot 0, and counts above kCheckSlotMax share the last slot.
  return size_t(std::clamp(CheckResults.tool_count - 1, 0, kCheckSlotMax - 1));
}

void reset_move_time() {
  PendingFeedMove.feed = 0.0;
  PendingFeedMove.entry_feed = 0.0;
  // Length 0 is what add_move_time takes as no chain; the old end points and direction may stay
  // because the next move overwrites them.
  PendingFeedMove.length = 0.0;
  PendingFeedMove.motion = kMotionRapid;
  PendingFeedMove.count = 0;
}

double accel_move_time(double d, double vs, double v, double ve, double accel_g) {
  // A speed has no sign here (a read plug-in's feed, a machine file's speed): a time is
  // never negative.
  d = std::fabs(d);
  vs = std::fabs(vs);
  v = std::fabs(v);
  ve = std::fabs(ve);
  if (vs == 0.0) vs = kSpeedFloor;
  if (v == 0.0) v = kSpeedFloor;
  if (ve == 0.0) ve = kSpeedFloor;
  // A machine file line without a number reads 0: the move is timed at its cruise speed.
  if (!(accel_g > 0.0)) return d / v;
  const double a = accel_g * kGravity;
  // With d 100, vs and ve 10, v 50 and a 980, each ramp takes 0.041 s over 1.22 mm, and the
  // remaining 97.55 mm at 50 bring the total to about 2.03 s.
  const double t1 = (v - vs) / a, t2 = (v - ve) / a;
  const double d1 = t1 * (v + vs) / 2.0, d2 = t2 * (v + ve) / 2.0;
  if (d > d1 + d2) return (d - d1 - d2) / v + t1 + t2;
  // Too short to reach v: the ramps meet at a peak speed vp. With d 1 and the same speeds, vp is
  // the root of 980 + 100, about 32.9, and the time about 0.047 s.
  const double vp = std::sqrt(std::max(0.0, a * d + vs * vs / 2.0 + ve * ve / 2.0));
  return (vp - vs) / a + (vp - ve) / a;
}

void move_time_with_accel(int motion, double length, double f0, double f, double f1) {
  const PendingFeedMoveRecord& p = PendingFeedMove;
  double time;
  // Only a chain of one move has end points that describe its direction, so a merged chain takes
  // the other branch.
  if (motion == kMotionLine && p.count == 1 && length > 0.0) {
    const double dx = std::fabs(p.start[0] - p.end[0]), dy = std::fabs(p.start[1] - p.end[1]),
                 dz = std::fabs(p.start[2] - p.end[2]);
    const int axis = (dx >= dy && dx >= dz) ? 0 : (dy >= dz ? 1 : 2);
    const double d = axis == 0 ? dx : axis == 1 ? dy : dz;
    // Scales the path feeds to the dominant axis. For X30 Y40 the length is 50, d is 40 and k is
    // 0.8, so F3000 becomes 40 mm/s on Y.
    const double k = d / length;
    time = accel_move_time(d, f0 * k / 60.0, f * k / 60.0, f1 * k / 60.0,
                           MachineDef.acceleration[size_t(axis)]);
  } else {
    time = accel_move_time(length, f0 / 60.0, f / 60.0, f1 / 60.0, MachineDef.acceleration[0]);
  }
  CheckResultsRecord& r = CheckResults;
  r.feed_time += time;
  if (f >= DefineSettings.rapid_feedrate) r.rapid_time += time;
  else r.cut_time += time;
  r.tool_time[current_check_slot()] += time;
}

void add_move_time(double length, const std::array<double, 3>& s,
                   const std::array<double, 3>& e) {
  PendingFeedMoveRecord& p = PendingFeedMove;
  const double f = move_feed();
  if (p.length == 0.0) {
    p.feed = f;
    p.start = PathMove.start;
    p.end = PathMove.end;
    p.length += length;
    p.end_dir = e;
    p.count += 1;
    p.motion = NcModalState.motion;
    return;
  }
  const double ls = length_of(s), le = length_of(p.end_dir);
  // A missing direction forces a stop and also keeps a zero out of the division below.
  bool stop = ls == 0.0 || le == 0.0;
  if (!stop) {
    const double dot = s[0] * p.end_dir[0] + s[1] * p.end_dir[1] + s[2] * p.end_dir[2];
    // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that.
    // Directions (1,0,0) and (1,1,0) give 45 degrees.
    const double angle = std::acos(std::clamp(dot / (ls * le), -1.0, 1.0)) * kDegreesPerRadian;
    stop = angle > double(ControllerDef.smooth_angle);
  }
  p.end = PathMove.start;
  // The corner is tested before the feeds, so a sharp one stops the chain even at an unchanged
  // feed.
  if (stop) {
    close_chain(0.0);
    p.entry_feed = 0.0;
  } else if (f == p.feed) {
    p.end = PathMove.end;
    p.length += length;
    p.end_dir = e;
    p.count += 1;
    p.motion = NcModalState.motion;
    return;
  } else if (f < p.feed) {
    close_chain(f);  // brakes to the new feed
    p.entry_feed = f;
  } else {
    // The speed change always falls in the faster chain: from F1000 to F2000 the new chain ramps
    // up, from F2000 to F1000 the old one ramps down.
    close_chain(p.feed);  // the new chain accelerates from the old feed
    p.entry_feed = p.feed;
  }
  start_chain(length, f, e);
}

void flush_move_time() {
  if (PendingFeedMove.length > 0.0) close_chain(0.0);
  reset_move_time();
}

double add_rapid_move_time() {
  // Must come before the zero-length return, so that even a G00 without travel ends the chain.
  flush_move_time();
  const std::array<double, 3> d = difference(PathMove.start, PathMove.end);
  const double length = length_of(d);
  if (length == 0.0) return 0.0;
  CheckResultsRecord& r = CheckResults;
  r.g00_length += length;
  r.rapid_length += length;
  const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
  // A tie between X and Y goes to X, a tie with Z for the longest goes to Z.
  const size_t axis = (ax >= ay && ax > az) ? 0 : (ay > ax && ay > az) ? 1 : 2;
  const double time = accel_move_time(std::fabs(d[axis]), 0.0, MachineDef.rapid_speed[axis] / 60.0,
                                      0.0, MachineDef.rapid_acceleration[axis]);
  r.g00_time += time;
  r.rapid_time += time;
  const size_t slot = current_check_slot();
  r.tool_length[slot] += length;
  r.tool_time[slot] += time;
  return length;
}

void add_tool_change_time() {
  // A change time below 0 in the machine file takes none.
  const double time = std::max(0.0, double(MachineDef.tool_change_time));
  CheckResults.g00_time += time;
  CheckResults.rapid_time += time;
}

void add_dwell_time(double seconds) {
  flush_move_time();
  seconds = std::max(0.0, seconds);  // a dwell below 0 dwells not at all
  CheckResultsRecord& r = CheckResults;
  if (NcModalState.motion == kMotionRapid) {
    r.g00_time += seconds;
    r.rapid_time += seconds;
  } else {
    r.feed_time += seconds;
    r.cut_time += seconds;
  }
  r.tool_time[current_check_slot()] += seconds;
}

void add_cycle_bottom_dwell() {
  const int c = CannedCycleState.cycle;
  if (c != 76 && c != 82 && c != 88 && c != 89) return;
  // The pending chain is not flushed here, unlike in add_dwell_time, so the plunge itself is
  // booked when its chain closes.
  if (!(PathMove.end[2] < PathMove.start[2])) return;
  CheckResultsRecord& r = CheckResults;
  const double seconds = std::max(0.0, NcBlockWords.p_value);
  r.feed_time += seconds;
  r.cut_time += seconds;
  r.tool_time[current_check_slot()] += seconds;
}
