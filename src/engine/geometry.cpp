/*
 * Finds the box an arc covers, both for the bare path and for a tool of reach t carried along it,
 * and holds small vector, rounding and rotation helpers. Both box functions answer a nearly full
 * circle from centre and radius at once; other arcs start from a box around their ends, which is
 * widened wherever the swept angles pass an axis direction. Angles are in radians, from the first
 * axis towards the second. Only the rotation reads shared state (RotarySettings).
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "records/nc_codes.h"
#include "records/workfile.h"

namespace {

using std::numbers::pi;
// In radians: an arc that stops this close to an axis direction counts as reaching it, so rounding
// cannot lose an extreme.
constexpr double kCrossTolerance = 1e-5;
constexpr double kNoDirection = 0.001;

// A sweep of 359.5 degrees is about 0.0087 short of 2 pi and counts as full; a sweep of 0 does
// not.
bool full_circle(double sweep) { return std::fabs(2 * pi - sweep) < 0.01; }

// Angle of (u, v) in [0, 2 pi) from the first axis towards the second.
double direction_angle(double u, double v) {
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. A zero
  // vector would divide by zero, so callers test the length first.
  const double a = std::acos(std::clamp(u / std::sqrt(u * u + v * v), -1.0, 1.0));
  return v >= 0.0 ? a : 2 * pi - a;
}

// The swept angle interval [lo, hi] of an arc starting at angle a0; within (-2 pi, 2 pi).
struct AngleSpan {
  double lo, hi;
  bool crosses(double q) const { return hi >= q - kCrossTolerance && lo <= q + kCrossTolerance; }
};

// A counter-clockwise arc that reaches 2 pi is moved back one turn, so it passes the first axis at
// 0: from 300 degrees with a sweep of 90 it becomes [-60, 30], the same span as a clockwise arc
// from 30 degrees.
AngleSpan swept_span(int motion, double a0, double sweep) {
  if (motion == kMotionClockwise) return {a0 - sweep, a0};
  if (a0 + sweep < 2 * pi) return {a0, a0 + sweep};
  return {a0 - 2 * pi, a0 + sweep - 2 * pi};
}

}  // namespace

void arc_extents(int a1, int a2, int n, int motion, const double start[3],
                 const double end[3], const double centre[3], double r, double sweep,
                 double min[3], double max[3]) {
  min[n] = std::min(start[n], end[n]);
  max[n] = std::max(start[n], end[n]);
  if (full_circle(sweep)) {
    min[a1] = centre[a1] - r;
    min[a2] = centre[a2] - r;
    max[a1] = centre[a1] + r;
    max[a2] = centre[a2] + r;
    return;
  }
  // The end points alone bound an arc that passes no axis direction; this box also stands when the
  // start is too close to the centre to give an angle.
  for (int axis : {a1, a2}) {
    min[axis] = std::min(start[axis], end[axis]);
    max[axis] = std::max(start[axis], end[axis]);
  }
  const double u = start[a1] - centre[a1], v = start[a2] - centre[a2];
  if (std::sqrt(u * u + v * v) < kNoDirection) return;
  const AngleSpan span = swept_span(motion, direction_angle(u, v), sweep);
  if (span.crosses(0.0)) max[a1] = std::max(max[a1], centre[a1] + r);
  // Spans can lie below zero, so one direction is tested at two angles: clockwise from 30 degrees
  // by 300 gives [-270, 30], which meets 90 degrees as -270.
  if (span.crosses(pi / 2) || span.crosses(-3 * pi / 2))
    max[a2] = std::max(max[a2], centre[a2] + r);
  if (span.crosses(pi) || span.crosses(-pi)) min[a1] = std::min(min[a1], centre[a1] - r);
  if (span.crosses(3 * pi / 2) || span.crosses(-pi / 2))
    min[a2] = std::min(min[a2], centre[a2] - r);
}

// Looks at X and Y only. A point on an axis belongs to the quadrant that begins there (90 degrees
// gives 2), and 0 means too close to the centre; arc_swept_box uses the result as a table index.
int arc_quadrant(const double p[3], const double c[3]) {
  const double dx = p[0] - c[0], dy = p[1] - c[1];
  if (std::sqrt(dx * dx + dy * dy) < kNoDirection) return 0;
  const double a = direction_angle(dx, dy);
  if (a < pi / 2) return 1;
  if (a < pi) return 2;
  if (a >= 3 * pi / 2) return 4;
  return 3;
}

// Fills X and Y only. When the start lies within kNoDirection of the centre and the sweep is not
// full, min and max keep what the caller put there.
void arc_swept_box(int motion, const double start[3], const double end[3],
                   const double centre[3], double r0, double sweep, double t, double min[3],
                   double max[3]) {
  const double reach = r0 + t;
  if (full_circle(sweep)) {
    min[0] = centre[0] - reach;
    min[1] = centre[1] - reach;
    max[0] = centre[0] + reach;
    max[1] = centre[1] + reach;
    return;
  }
  const double dx = start[0] - centre[0], dy = start[1] - centre[1];
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < kNoDirection) return;
  const double nx = dx / length, ny = dy / length;
  // The inner and outer edge of the tool at the start, on the radius through the start.
  min[0] = std::min(start[0] - t * nx, start[0] + t * nx);
  max[0] = std::max(start[0] - t * nx, start[0] + t * nx);
  min[1] = std::min(start[1] - t * ny, start[1] + t * ny);
  max[1] = std::max(start[1] - t * ny, start[1] + t * ny);

  // The leading side of the disc at the end point, by quadrant and sense: +1 grows the
  // maximum by t, -1 the minimum.
  static constexpr int kLead[5][2][2] = {
      {{0, 0}, {0, 0}},                                  // at the centre: nothing
      {{+1, -1}, {-1, +1}}, {{+1, +1}, {-1, -1}},        // quadrants 1 and 2
      {{-1, +1}, {+1, -1}}, {{-1, -1}, {+1, +1}}};       // quadrants 3 and 4
  const int q = arc_quadrant(end, centre);
  // Counter-clockwise in quadrant 1 the tool moves towards -X and +Y, so the entry {-1, +1} lowers
  // min X and raises max Y by t.
  const int sense = motion == kMotionClockwise ? 0 : 1;
  for (int axis = 0; axis < 2; ++axis) {
    const int lead = kLead[q][sense][axis];
    if (lead > 0) max[axis] = std::max(max[axis], end[axis] + t);
    if (lead < 0) min[axis] = std::min(min[axis], end[axis] - t);
  }

  const AngleSpan span = swept_span(motion, direction_angle(nx, ny), sweep);
  // Plain assignment is enough, as an arc of radius r0 with reach t extends no further than this.
  // The test at 2 pi catches a start just below the first axis.
  if (span.crosses(0.0) || span.crosses(2 * pi)) max[0] = centre[0] + reach;
  if (span.crosses(pi / 2) || span.crosses(-3 * pi / 2)) max[1] = centre[1] + reach;
  if (span.crosses(pi) || span.crosses(-pi)) min[0] = centre[0] - reach;
  if (span.crosses(3 * pi / 2) || span.crosses(-pi / 2)) min[1] = centre[1] - reach;
}

void vec3_add(const double a[3], const double b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}

void vec3_sub(const double a[3], const double b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The products go through locals so that out may be the same array as a or b.
void vec3_cross(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

double vec3_dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double vec3_length(const double a[3]) { return std::sqrt(vec3_dot(a, a)); }

double vec3_distance(const double a[3], const double b[3]) {
  double d[3];
  vec3_sub(a, b, d);
  return vec3_length(d);
}

double single_precision(double x) { return double(static_cast<float>(x)); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because converting an out-of-range double is undefined.
int32_t round_to_int(double x) {
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  double r = 0.0;
  if (x > 0.0) r = std::trunc(x + 0.5);
  else if (x < 0.0) r = std::trunc(x - 0.5);
  else return 0;  // also NaN
  return int32_t(std::clamp(r, kLow, kHigh));
}

// Truncates towards zero, so -0.5 gives 0. The limits leave room to add two results without
// overflowing an int.
int grid_index(double v) {
  if (!(v > -1.0e9)) return -1000000000;  // also NaN
  if (v > 1.0e9) return 1000000000;
  return int(v);
}

void rotate_about_swing_axis(double v[3]) {
  const double s = RotarySettings.sine, c = RotarySettings.cosine;
  // Copies are needed because v is overwritten while both old coordinates are still in use.
  const double x = v[0], y = v[1], z = v[2];
  switch (RotarySettings.axis) {
    case 0:
      v[1] = y * c - z * s;
      v[2] = y * s + z * c;
      break;
    case 1:
      v[0] = x * c + z * s;
      v[2] = -x * s + z * c;
      break;
    default:
      v[0] = x * c - y * s;
      v[1] = x * s + y * c;
      break;
  }
}

// With perpendicular unit vectors u and v, s = 3, t = 4 and m = 10, the point moves 6 along u and
// 8 along v, plus k times axis, which is not normalised.
void offset_point_along_direction(const double base[3], const double u[3], const double v[3],
                                  const double axis[3], double m, double s, double t,
                                  double k, double out[3]) {
  const double d[3] = {s * u[0] + t * v[0], s * u[1] + t * v[1], s * u[2] + t * v[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Without a direction out is left unwritten; the negated test also catches NaN.
  if (!(length > 0.0)) return;
  for (int i = 0; i < 3; ++i) out[i] = base[i] + k * axis[i] + m * d[i] / length;
}
