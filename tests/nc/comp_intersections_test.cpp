// Intersections of plane elements: lines and arcs in G17 (axes 0 and 1), the normal axis 2
// interpolated along each element. Expected values are worked out from the circle and line
// equations by hand.
#include "nc/comp_intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using P3 = std::array<double, 3>;
using std::numbers::pi;

PlaneElement line(P3 s, P3 e) { return {1, s, e, {}, 0.0}; }
PlaneElement arc(int motion, P3 s, P3 e, P3 c) {
  double r = std::hypot(s[0] - c[0], s[1] - c[1]);
  return {motion, s, e, c, r};
}

void expect_point(const P3& p, double x, double y, double z = 0.0) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
  EXPECT_NEAR(p[2], z, 1e-9);
}

TEST(IntersectLines, CrossingAtTheMidpoints) {
  ElementIntersections x;
  intersect_elements(line({0, 0, 0}, {10, 0, 0}), line({5, -5, 0}, {5, 5, 0}), 0, 1, x);
  EXPECT_EQ(x.error, 0);
  ASSERT_EQ(x.count, 1);
  EXPECT_DOUBLE_EQ(x.param_1[0], 0.5);
  EXPECT_DOUBLE_EQ(x.param_2[0], 0.5);
  expect_point(x.point_1[0], 5, 0);
  expect_point(x.point_2[0], 5, 0);
}

TEST(IntersectLines, DegenerateAndOutsideCases) {
  ElementIntersections x;
  intersect_elements(line({0, 0, 0}, {10, 0, 0}), line({0, 5, 0}, {10, 5, 0}), 0, 1, x);
  EXPECT_EQ(x.error, -2);  // parallel
  EXPECT_EQ(x.count, 0);
  intersect_elements(line({0, 0, 0}, {10, 0, 0}), line({3, 3, 0}, {3, 3, 7}), 0, 1, x);
  EXPECT_EQ(x.error, -2);  // no length in the plane
  // The extensions cross at (20, 0), outside the first line: the point is still given.
  intersect_elements(line({0, 0, 0}, {10, 0, 0}), line({20, -5, 0}, {20, 5, 0}), 0, 1, x);
  EXPECT_EQ(x.error, -1);
  ASSERT_EQ(x.count, 1);
  EXPECT_DOUBLE_EQ(x.param_1[0], 2.0);
  expect_point(x.point_1[0], 20, 0);
}

TEST(IntersectLines, NormalAxisAlongEachLine) {
  ElementIntersections x;
  // A ramp from Z0 to Z10 crossed at a quarter of its length by a line at Z4.
  intersect_elements(line({0, 0, 0}, {8, 0, 10}), line({2, -1, 4}, {2, 1, 4}), 0, 1, x);
  ASSERT_EQ(x.count, 1);
  EXPECT_DOUBLE_EQ(x.param_1[0], 0.25);
  EXPECT_DOUBLE_EQ(x.point_1[0][2], 2.5);
  EXPECT_DOUBLE_EQ(x.point_2[0][2], 4.0);
}

TEST(IntersectLineArc, TwoCrossingsNearerTheLineStartFirst) {
  // Upper half circle of radius 5 about the origin, counter-clockwise from (5,0) to (-5,0);
  // the line y = 3 crosses it at x = -4 and x = 4.
  ElementIntersections x;
  intersect_elements(line({-10, 3, 0}, {10, 3, 0}), arc(3, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0}), 0,
                     1, x);
  EXPECT_EQ(x.error, 0);
  ASSERT_EQ(x.count, 2);
  expect_point(x.point_1[0], -4, 3);
  expect_point(x.point_1[1], 4, 3);
  EXPECT_DOUBLE_EQ(x.param_1[0], 0.3);
  EXPECT_DOUBLE_EQ(x.param_1[1], 0.7);
  // The arc parameter is the angle from (5,0): atan2(3,-4) and atan2(3,4), over pi.
  EXPECT_NEAR(x.param_2[0], std::atan2(3.0, -4.0) / pi, 1e-12);
  EXPECT_NEAR(x.param_2[1], std::atan2(3.0, 4.0) / pi, 1e-12);
}

TEST(IntersectLineArc, TangentMissAndOneCrossingOnTheArc) {
  ElementIntersections x;
  PlaneElement upper = arc(3, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0});
  intersect_elements(line({-10, 5, 0}, {10, 5, 0}), upper, 0, 1, x);
  EXPECT_EQ(x.error, 0);
  ASSERT_EQ(x.count, 1);  // tangent at the top
  expect_point(x.point_1[0], 0, 5);
  EXPECT_NEAR(x.param_2[0], 0.5, 1e-12);
  intersect_elements(line({-10, 6, 0}, {10, 6, 0}), upper, 0, 1, x);
  EXPECT_EQ(x.count, 0);  // passes above the circle: no error
  EXPECT_EQ(x.error, 0);
  // y = -3 crosses the full circle below, where the upper arc is not: no intersection.
  intersect_elements(line({-10, -3, 0}, {10, -3, 0}), upper, 0, 1, x);
  EXPECT_EQ(x.count, 0);
  EXPECT_EQ(x.error, -1);
  // A line ending at x = 0 keeps only the crossing at x = -4.
  intersect_elements(line({-10, 3, 0}, {0, 3, 0}), upper, 0, 1, x);
  ASSERT_EQ(x.count, 1);
  expect_point(x.point_1[0], -4, 3);
  // A zero radius is no circle; a line without length is degenerate.
  PlaneElement point_arc = upper;
  point_arc.radius = 0.0;
  intersect_elements(line({-10, 0, 0}, {10, 0, 0}), point_arc, 0, 1, x);
  EXPECT_EQ(x.count, 0);
  EXPECT_EQ(x.error, 0);
  intersect_elements(line({1, 1, 0}, {1, 1, 0}), upper, 0, 1, x);
  EXPECT_EQ(x.error, -2);
}

TEST(IntersectLineArc, ArcFirstWritesTheResultsBack) {
  ElementIntersections x;
  intersect_elements(arc(3, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0}), line({4, -10, 0}, {4, 10, 0}), 0,
                     1, x);
  ASSERT_EQ(x.count, 1);  // x = 4 meets the upper arc at (4, 3) only
  expect_point(x.point_1[0], 4, 3);
  EXPECT_NEAR(x.param_1[0], std::atan2(3.0, 4.0) / pi, 1e-12);  // on the arc
  EXPECT_DOUBLE_EQ(x.param_2[0], 13.0 / 20.0);                      // on the line
}

TEST(ArcParameter, StartOfAPartialArcIsAboveOne) {
  PlaneElement quarter = arc(2, {0, 5, 0}, {5, 0, 0}, {0, 0, 0});  // clockwise, 90 degrees
  EXPECT_DOUBLE_EQ(arc_parameter(quarter, {0, 5, 0}, 0, 1), 4.0);  // 2 pi / (pi / 2)
  EXPECT_DOUBLE_EQ(arc_parameter(quarter, {5, 0, 0}, 0, 1), 1.0);
  double c = std::sqrt(12.5);
  EXPECT_NEAR(arc_parameter(quarter, {c, c, 0}, 0, 1), 0.5, 1e-12);
  // Beyond the end, the angle goes on clockwise.
  EXPECT_NEAR(arc_parameter(quarter, {0, -5, 0}, 0, 1), 2.0, 1e-12);
  // So a line through the start point of the arc does not count there.
  ElementIntersections x;
  intersect_elements(line({-10, 5, 0}, {10, 5, 0}), quarter, 0, 1, x);
  EXPECT_EQ(x.count, 0);
  EXPECT_EQ(x.error, -1);
}

TEST(IntersectArcs, CrossingTwiceTouchingAndDegenerate) {
  // Two full circles of radius 5 about (0,0) and (6,0): they cross at (3, 4) and (3, -4).
  PlaneElement a = arc(3, {5, 0, 0}, {5, 0, 0}, {0, 0, 0});
  PlaneElement b = arc(3, {1, 0, 0}, {1, 0, 0}, {6, 0, 0});
  ElementIntersections x;
  intersect_elements(a, b, 0, 1, x);
  EXPECT_EQ(x.error, 0);
  ASSERT_EQ(x.count, 2);
  expect_point(x.point_1[0], 3, -4);  // M + h w, w the centre line turned by -90 degrees
  expect_point(x.point_1[1], 3, 4);
  EXPECT_NEAR(x.param_1[1], std::atan2(4.0, 3.0) / (2 * pi), 1e-12);
  // On the second circle, counter-clockwise from (1,0): from 180 degrees round to 126.87.
  EXPECT_NEAR(x.param_2[1], (2 * pi - std::atan2(4.0, 3.0)) / (2 * pi), 1e-12);
  // Touching from outside at (5, 0).
  PlaneElement c = arc(3, {5, 0, 0}, {5, 0, 0}, {10, 0, 0});
  intersect_elements(a, c, 0, 1, x);
  ASSERT_EQ(x.count, 1);
  expect_point(x.point_1[0], 5, 0);
  // Concentric, apart, and one inside the other.
  intersect_elements(a, arc(3, {3, 0, 0}, {3, 0, 0}, {0, 0, 0}), 0, 1, x);
  EXPECT_EQ(x.error, -2);
  intersect_elements(a, arc(3, {21, 0, 0}, {21, 0, 0}, {20, 0, 0}), 0, 1, x);
  EXPECT_EQ(x.error, -2);
  intersect_elements(a, arc(3, {2, 0, 0}, {2, 0, 0}, {1, 0, 0}), 0, 1, x);
  EXPECT_EQ(x.count, 0);
  EXPECT_EQ(x.error, 0);
  // Only the upper half of the first circle: the crossing at (3, -4) is dropped.
  PlaneElement upper = arc(3, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0});
  intersect_elements(upper, b, 0, 1, x);
  ASSERT_EQ(x.count, 1);
  expect_point(x.point_1[0], 3, 4);
}

TEST(IntersectArcs, NormalAxisOnAHelix) {
  // A helical half turn rising from Z0 to Z10 against a flat circle at Z2: the crossing at
  // (3, 4) lies at the fraction atan2(4, 3) / pi of the helix.
  PlaneElement helix = arc(3, {5, 0, 0}, {-5, 0, 10}, {0, 0, 0});
  PlaneElement flat = arc(3, {1, 0, 2}, {1, 0, 2}, {6, 0, 2});
  ElementIntersections x;
  intersect_elements(helix, flat, 0, 1, x);
  ASSERT_EQ(x.count, 1);
  double t = std::atan2(4.0, 3.0) / pi;
  EXPECT_NEAR(x.point_1[0][2], 10.0 * t, 1e-12);
  EXPECT_NEAR(x.point_2[0][2], 2.0, 1e-12);
  // In G18 (plane axes Z, X: 2 and 0) the normal axis is Y. The half turn runs from Z5 to
  // Z-5 through X5 and rises along Y from 0 to 10; the line Z3 meets it at X4 Z3.
  PlaneElement helix_18 = {3, {0, 0, 5}, {0, 10, -5}, {0, 0, 0}, 5.0};
  ElementIntersections y;
  intersect_elements(helix_18, line({-10, 0, 3}, {10, 0, 3}), 2, 0, y);
  ASSERT_EQ(y.count, 1);
  EXPECT_NEAR(y.param_1[0], std::atan2(4.0, 3.0) / pi, 1e-12);
  expect_point(y.point_1[0], 4, 10.0 * std::atan2(4.0, 3.0) / pi, 3);
}

}  // namespace
