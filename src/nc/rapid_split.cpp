#include "nc/rapid_split.h"

#include <algorithm>
#include <cmath>

#include "engine/surface_queries.h"
#include "records/run_codes.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"

namespace {

using Point = std::array<double, 3>;

constexpr double kArrivedTolerance = 1e-5;
constexpr double kFallbackSpeed = 10.0;  // mm/s, for a rapid speed that is not above 0

void append(int& count, std::array<Point, kRapidQueueSize>& points, const Point& p) {
  if (count < 0) count = 0;
  if (count >= kRapidQueueSize) return;
  points[size_t(count++)] = p;
}

int moving_axes(const Point& d) {
  return int(d[0] > 0.0) + int(d[1] > 0.0) + int(d[2] > 0.0);
}

// "ASYNC1": every axis at the same speed; each stops when it arrives.
void split_async1(const Point& start, const Point& end, const Point& d, int& count,
                  std::array<Point, kRapidQueueSize>& points) {
  const double dx = d[0], dy = d[1], dz = d[2];
  if (moving_axes(d) <= 1) return;
  if ((dx == 0.0 && dy == dz) || (dy == 0.0 && dz == dx) || (dz == 0.0 && dx == dy) ||
      (dx == dy && dy == dz))
    return;  // every moving axis arrives at once: a straight line
  const double lo = std::min({dx, dy, dz}), hi = std::max({dx, dy, dz});
  double mid = lo;
  for (double v : d)
    if (v != lo && v != hi) mid = v;
  const double segments[3] = {lo, mid - lo, hi - mid};

  Point at = start;
  bool arrived[3];
  for (size_t k = 0; k < 3; ++k) arrived[k] = start[k] == end[k];
  const int first = count;
  for (double length : segments) {
    if (length == 0.0) continue;
    for (size_t k = 0; k < 3; ++k) {
      if (arrived[k]) continue;
      at[k] += end[k] > start[k] ? length : -length;
      if (std::fabs(at[k] - end[k]) <= kArrivedTolerance) {
        at[k] = end[k];
        arrived[k] = true;
      }
    }
    append(count, points, at);
  }
  // The last point is the end, also where rounding kept an axis short of it.
  if (count > first) points[size_t(count - 1)] = end;
}

bool same_profile(const RapidAxisProfile& a, const RapidAxisProfile& b) {
  return a.speed == b.speed && a.acceleration == b.acceleration;
}

// The time profile of one axis moving distance d at speed v with acceleration a. An axis
// without acceleration (a missing MTL value reads as 0) moves at v from the start.
RapidAxisProfile axis_profile(double d, double v, double a) {
  RapidAxisProfile p;
  p.distance = d;
  p.speed = v;
  p.acceleration = a;
  if (d == 0.0) return p;
  if (a <= 0.0) {
    p.kind = 3;
    p.total_time = d / v;
    return p;
  }
  p.cruise = d - v * v / a;
  if (p.cruise <= 0.0) {
    p.kind = 1;
    p.half_time = std::sqrt(d / a);
    p.total_time = 2.0 * p.half_time;
  } else {
    p.kind = 2;
    p.accel_time = v / a;
    p.decel_start = p.cruise / v + p.accel_time;
    p.accel_distance = p.accel_time * p.accel_time * a / 2.0;
    p.total_time = 2.0 * p.accel_time + p.cruise / v;
  }
  return p;
}

// "ASYNC2": each axis by its own rapid speed and acceleration. Only the count and the
// profile are set; rapid_step_point makes the points.
void split_async2(const Point& start, const Point& end, const Point& d, int& count) {
  RapidProfileRecord profile;
  for (size_t k = 0; k < 3; ++k) {
    double v = double(MachineDef.rapid_speed[k]) / 60.0;
    if (!(v > 0.0) || !std::isfinite(v)) v = kFallbackSpeed;
    double a = double(MachineDef.rapid_acceleration[k]) * 1000.0;
    if (!(a > 0.0) || !std::isfinite(a)) a = 0.0;  // no acceleration phase
    profile.axes[k] = axis_profile(d[k], v, a);
  }
  const auto& ax = profile.axes;
  if (moving_axes(d) <= 1) return;
  // A straight line when every moving axis has the same distance, speed and acceleration.
  // (Equal profiles of two axes alone do not make one: a third axis that moves a different
  // distance still arrives at another time.)
  const RapidAxisProfile* first = nullptr;
  bool straight = true;
  for (const RapidAxisProfile& p : ax) {
    if (p.distance == 0.0) continue;
    if (!first) first = &p;
    else if (p.distance != first->distance || !same_profile(p, *first)) straight = false;
  }
  if (straight) return;

  const double tx = ax[0].total_time, ty = ax[1].total_time, tz = ax[2].total_time;
  size_t slowest;
  if (tz > std::max(std::max(tx, 0.0), ty)) slowest = 2;
  else if (tx < ty) slowest = 1;
  else slowest = 0;
  const int n = step_count(d[slowest], effective_move_pitch());
  if (n <= 1) {
    count = 0;
    return;
  }
  profile.start = start;
  profile.end = end;
  profile.time_step = ax[slowest].total_time / n;
  RapidProfile = profile;
  count = n;
}

// "UNKNOWN": Z first, then through the first node above the end level, or both L-shaped
// paths at the end level.
void split_unknown(const Point& start, const Point& end, const Point& d, int& count,
                   std::array<Point, kRapidQueueSize>& points) {
  if (moving_axes(d) < 2) return;
  const double ez = end[2];
  if (d[2] > 0.0) append(count, points, {start[0], start[1], ez});
  double node[2];
  if (find_node_above_level(start.data(), end.data(), ez, node)) {
    append(count, points, {node[0], node[1], ez});
  } else if (d[0] > 0.0 && d[1] > 0.0) {
    append(count, points, {start[0], end[1], ez});
    append(count, points, {end[0], end[1], ez});
    append(count, points, {start[0], start[1], ez});
    append(count, points, {end[0], start[1], ez});
  }
  append(count, points, end);
}

// Distance covered at time t by an axis profile (the whole distance from its end time on).
double covered(const RapidAxisProfile& p, double t) {
  const double a = p.acceleration, d = p.distance, T = p.total_time;
  if (t >= T) return d;
  switch (p.kind) {
    case 1:
      if (t <= p.half_time) return a * t * t / 2.0;
      return d - a * (T - t) * (T - t) / 2.0;
    case 2:
      if (t <= p.accel_time) return a * t * t / 2.0;
      if (t <= p.decel_start) return (t - p.accel_time) * p.speed + p.accel_distance;
      return d - a * (T - t) * (T - t) / 2.0;
    case 3:
      return p.speed * t;
    default:
      return 0.0;
  }
}

}  // namespace

void split_rapid_move(int mode, const Point& start, const Point& end, int& count,
                      std::array<Point, kRapidQueueSize>& points) {
  if (mode == 0) return;
  if (ControllerDef.g00_path == 1 && RunState.run_mode >= kRunToolTipPath) return;
  if (CoordTransformState.rotation_state > 0) return;
  const Point d = {std::fabs(end[0] - start[0]), std::fabs(end[1] - start[1]),
                   std::fabs(end[2] - start[2])};
  switch (mode) {
    case 1: split_async1(start, end, d, count, points); break;
    case 2: split_async2(start, end, d, count); break;
    case 9: split_unknown(start, end, d, count, points); break;
    default: break;
  }
}

void rapid_step_point(int n, int i, Point& point) {
  const RapidProfileRecord& r = RapidProfile;
  if (i >= n) {
    point = r.end;
    return;
  }
  const double t = i * r.time_step;
  for (size_t k = 0; k < 3; ++k) {
    const RapidAxisProfile& p = r.axes[k];
    if (p.kind == 0) {
      point[k] = r.start[k];
    } else if (t >= p.total_time) {
      point[k] = r.end[k];
    } else {
      const double s = covered(p, t);
      point[k] = r.end[k] > r.start[k] ? r.start[k] + s : r.start[k] - s;
    }
  }
}
