/*
 * Finds where two path elements, each a line or an arc, meet in the plane of two axes, and how far
 * along each element the meeting lies, 0 at its start and 1 at its end. The dispatcher at the end
 * picks a routine by the motion types. The routines with an arc collect up to two plane points,
 * drop those off either element and then add the normal-axis coordinates. Two lines are solved
 * directly, and their crossing is reported even when it lies beyond the ends.
 */
#include "nc/comp_intersections.h"
#include "records/nc_codes.h"

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

using Point = std::array<double, 3>;


// Both ends count as on the element, with no tolerance.
bool within_unit(double t) { return t >= 0.0 && t <= 1.0; }

// The normal axis: the one that is neither plane axis.
size_t normal_axis(int a, int b) { return size_t(3 - a - b); }

// Normal-axis coordinate of an element at parameter t.
double normal_at(const PlaneElement& e, size_t n, double t) {
  // Linear in t, so an arc with a height difference is treated as a helix; a t outside 0 to 1
  // extrapolates.
  return e.start[n] + t * (e.end[n] - e.start[n]);
}

// Angle of p from the arc's start about its centre, in the arc's direction.
double arc_angle(const PlaneElement& arc, const Point& p, size_t a, size_t b) {
  double r_sq = arc.radius * arc.radius;
  // Keeps the division by r_sq below away from zero.
  if (r_sq == 0.0) return 0.0;
  double ua = arc.start[a] - arc.centre[a], ub = arc.start[b] - arc.centre[b];
  double va = p[a] - arc.centre[a], vb = p[b] - arc.centre[b];
  double c = (ua * va + ub * vb) / r_sq;
  // Rounding can push the cosine just past 1, where acos would give NaN.
  c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
  // The start direction counts as a full turn, not 0, so an arc that ends at its start sweeps the
  // whole circle.
  if (c == 1.0) return 2 * pi;
  double angle = std::acos(c);
  double cross = ua * vb - ub * va;
  // acos only gives 0 to pi; the sign of the cross product tells the side. From (1,0) to (0,1) the
  // cross product is 1: counter-clockwise keeps pi/2, clockwise becomes 3pi/2.
  if ((arc.motion == kMotionClockwise && cross > 0.0) ||
      (arc.motion == kMotionCounterClockwise && cross < 0.0))
    angle = 2 * pi - angle;
  return angle;
}

// Candidates of one routine before the selection, with their parameters on both elements.
struct Candidates {
  int count = 0;
  std::array<Point, 2> points{};
  std::array<double, 2> param_1{}, param_2{};

  // Compacts in place and keeps the order; kept never passes i, so no entry is overwritten before
  // it is read.
  void keep_where(bool (*on)(const Candidates&, int)) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (!on(*this, i)) continue;
      points[size_t(kept)] = points[size_t(i)];
      param_1[size_t(kept)] = param_1[size_t(i)];
      param_2[size_t(kept)] = param_2[size_t(i)];
      ++kept;
    }
    count = kept;
  }
};

bool first_on_element(const Candidates& c, int i) { return within_unit(c.param_1[size_t(i)]); }
// Valid only once param_2 has been filled for the remaining candidates.
bool second_on_element(const Candidates& c, int i) { return within_unit(c.param_2[size_t(i)]); }

// Writes the selected candidates with the normal-axis coordinates along each element.
void write_results(const Candidates& c, const PlaneElement& e1, const PlaneElement& e2,
                   size_t a, size_t b, ElementIntersections& out) {
  // The axis indices 0, 1 and 2 add up to 3, so axes 0 and 2 leave 1.
  size_t n = normal_axis(int(a), int(b));
  out.count = c.count;
  if (c.count == 0) out.error = -1;
  for (size_t i = 0; i < size_t(c.count); ++i) {
    out.param_1[i] = c.param_1[i];
    out.param_2[i] = c.param_2[i];
    // Both points share the plane coordinates but may differ in height, as each follows its own
    // element.
    for (Point* p : {&out.point_1[i], &out.point_2[i]}) {
      (*p)[a] = c.points[i][a];
      (*p)[b] = c.points[i][b];
    }
    out.point_1[i][n] = normal_at(e1, n, c.param_1[i]);
    out.point_2[i][n] = normal_at(e2, n, c.param_2[i]);
  }
}

}  // namespace

// The angle to p as a fraction of the arc's sweep: 45 degrees into a 90 degree arc gives 0.5.
double arc_parameter(const PlaneElement& arc, const std::array<double, 3>& p, int a, int b) {
  double sweep = arc_angle(arc, arc.end, size_t(a), size_t(b));
  if (sweep == 0.0) return 0.0;  // only a zero radius gives no angle
  return arc_angle(arc, p, size_t(a), size_t(b)) / sweep;
}

void intersect_line_line(const PlaneElement& l1, const PlaneElement& l2, int ai, int bi,
                         ElementIntersections& out) {
  size_t a = size_t(ai), b = size_t(bi), n = normal_axis(ai, bi);
  out = ElementIntersections{};
  double d1a = l1.end[a] - l1.start[a], d1b = l1.end[b] - l1.start[b];
  double d2a = l2.end[a] - l2.start[a], d2b = l2.end[b] - l2.start[b];
  // Zero for parallel lines and for a line without length in the plane.
  double det = d1a * d2b - d1b * d2a;
  if (det == 0.0) {
    out.error = -2;
    return;
  }
  // Cramer's rule. For (0,0)-(4,0) and (2,-1)-(2,3), det is 16 and t = 8/16 = 0.5, the point
  // (2,0); s below is then 1/4.
  double t = ((l2.start[a] - l1.start[a]) * d2b - (l2.start[b] - l1.start[b]) * d2a) / det;
  Point& p1 = out.point_1[0];
  p1[a] = l1.start[a] + t * d1a;
  p1[b] = l1.start[b] + t * d1b;
  p1[n] = normal_at(l1, n, t);
  // Divides by the larger component, which cannot be zero because det is not.
  double s = std::abs(d2a) <= std::abs(d2b) ? (p1[b] - l2.start[b]) / d2b
                                            : (p1[a] - l2.start[a]) / d2a;
  Point& p2 = out.point_2[0];
  p2[a] = l2.start[a] + s * d2a;
  p2[b] = l2.start[b] + s * d2b;
  p2[n] = normal_at(l2, n, s);
  out.param_1[0] = t;
  out.param_2[0] = s;
  out.count = 1;
  // The point and parameters stay filled in with this error, so count is 1 here too.
  if (!within_unit(t) || !within_unit(s)) out.error = -1;
}

void intersect_line_arc(const PlaneElement& line, const PlaneElement& arc, int ai, int bi,
                        ElementIntersections& out) {
  size_t a = size_t(ai), b = size_t(bi);
  out = ElementIntersections{};
  double r = arc.radius;
  if (r == 0.0) return;
  double da = line.end[a] - line.start[a], db = line.end[b] - line.start[b];
  double d_sq = da * da + db * db;
  if (d_sq == 0.0) {
    out.error = -2;
    return;
  }
  // Parameter of the foot of the perpendicular from the centre. Line (0,0)-(10,0), centre (5,3),
  // radius 5: u = 0.5, the half chord h is 4, and the points (1,0) and (9,0) get t = 0.1 and 0.9.
  double u = ((arc.centre[a] - line.start[a]) * da + (arc.centre[b] - line.start[b]) * db) / d_sq;
  double fa = line.start[a] + u * da, fb = line.start[b] + u * db;
  double dist_sq = (arc.centre[a] - fa) * (arc.centre[a] - fa) +
                   (arc.centre[b] - fb) * (arc.centre[b] - fb);
  if (dist_sq > r * r) return;
  double h = std::sqrt(r * r - dist_sq), d = std::sqrt(d_sq);
  bool along_a = std::abs(da) >= std::abs(db);
  Candidates c;
  // The minus sign comes first, so the candidates are in order along the line.
  for (double sign : {-1.0, 1.0}) {
    Point p{};
    p[a] = fa + sign * h * da / d;
    p[b] = fb + sign * h * db / d;
    double t = along_a ? (p[a] - line.start[a]) / da : (p[b] - line.start[b]) / db;
    if (!within_unit(t)) continue;
    if (c.count == 1 && t == c.param_1[0]) continue;  // tangent: one point
    c.points[size_t(c.count)] = p;
    c.param_1[size_t(c.count)] = t;
    ++c.count;
  }
  for (int i = 0; i < c.count; ++i)
    c.param_2[size_t(i)] = arc_parameter(arc, c.points[size_t(i)], ai, bi);
  c.keep_where(second_on_element);
  write_results(c, line, arc, a, b, out);
}

void intersect_arc_arc(const PlaneElement& arc1, const PlaneElement& arc2, int ai, int bi,
                       ElementIntersections& out) {
  size_t a = size_t(ai), b = size_t(bi);
  out = ElementIntersections{};
  double r1 = arc1.radius, r2 = arc2.radius;
  if (r1 == 0.0 || r2 == 0.0) return;
  double ca = arc2.centre[a] - arc1.centre[a], cb = arc2.centre[b] - arc1.centre[b];
  double dist = std::sqrt(ca * ca + cb * cb);
  // Concentric circles have no centre direction to divide by; circles further apart than both
  // radii cannot meet.
  if (dist == 0.0 || r1 + r2 < dist) {
    out.error = -2;
    return;
  }
  // Signed distance from the first centre to the common chord, negative when the chord lies behind
  // that centre. Radii 4 and 3 at distance 5 give 3.2, and h below becomes 2.4.
  double along = (dist * dist + r1 * r1 - r2 * r2) * 0.5 / dist;
  double ma = (along * arc2.centre[a] + (dist - along) * arc1.centre[a]) / dist;
  double mb = (along * arc2.centre[b] + (dist - along) * arc1.centre[b]) / dist;
  if (r1 * r1 < along * along) return;  // one circle inside the other
  double h = std::sqrt(r1 * r1 - along * along);
  // Unit vector perpendicular to the line of centres, along the chord.
  double wa = cb / dist, wb = -ca / dist;
  Candidates c;
  for (double sign : {1.0, -1.0}) {
    Point& p = c.points[size_t(c.count)];
    p[a] = ma + sign * h * wa;
    p[b] = mb + sign * h * wb;
    c.param_1[size_t(c.count)] = arc_parameter(arc1, p, ai, bi);
    ++c.count;
  }
  // Must come before the filtering, while both entries are still filled.
  if (c.param_1[0] == c.param_1[1]) c.count = 1;  // tangent
  c.keep_where(first_on_element);
  for (int i = 0; i < c.count; ++i)
    c.param_2[size_t(i)] = arc_parameter(arc2, c.points[size_t(i)], ai, bi);
  c.keep_where(second_on_element);
  write_results(c, arc1, arc2, a, b, out);
}

void intersect_elements(const PlaneElement& e1, const PlaneElement& e2, int a, int b,
                        ElementIntersections& out) {
  out = ElementIntersections{};
  bool arc1 = is_arc_motion(e1.motion), arc2 = is_arc_motion(e2.motion);
  if (!arc1 && !arc2) {
    intersect_line_line(e1, e2, a, b, out);
  } else if (!arc1) {
    intersect_line_arc(e1, e2, a, b, out);
  } else if (!arc2) {
    // The line is element 2: its results go back to the outputs of element 2.
    ElementIntersections swapped;
    // The line has to be the first argument, so the candidates follow the order along element 2
    // here.
    intersect_line_arc(e2, e1, a, b, swapped);
    out.count = swapped.count;
    out.error = swapped.error;
    out.param_1 = swapped.param_2;
    out.param_2 = swapped.param_1;
    out.point_1 = swapped.point_2;
    out.point_2 = swapped.point_1;
  } else {
    intersect_arc_arc(e1, e2, a, b, out);
  }
}
