// Geometry helpers: arc boxes, quadrants, the swept box of a tool along an arc, vectors,
// rounding and the axis-swing rotation.
#include "engine/geometry.h"
#include "records/workfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// Initialiser order is both minima and then both maxima, so {0, -10, 10, 10} means x 0..10 and y
// -10..10.
struct Box {
  double min_x, min_y, max_x, max_y;
};

// The expected box is that of the two end points, widened to centre plus or minus radius on each
// axis direction the sweep passes. Example: the arc from (0,-10) ccw by 3 pi / 2 starts at angle 3
// pi / 2 and ends at 3 pi; it passes 2 pi (max x 10) and 5 pi / 2 (max y 10), while the end points
// give both minima of -10. A sweep of 6.28 is a little short of 2 pi and must still count as
// closed.
TEST(Geometry, ArcExtents) {
  struct Case {
    const char* name;
    int motion;
    double sx, sy, ex, ey, cx, cy, r, sweep;
    Box box;
  } cases[] = {
      {"ccw quarter crosses 0 and pi/2", 3, 10, 0, 0, 10, 0, 0, 10, pi / 2, {0, 0, 10, 10}},
      {"cw half crosses 0", 2, 0, 10, 0, -10, 0, 0, 10, pi, {0, -10, 10, 10}},
      {"ccw half from the top crosses pi", 3, 0, 10, 0, -10, 0, 0, 10, pi, {-10, -10, 0, 10}},
      {"sweep 6.28 is a full circle", 3, 3, 4, 3, 4, 1, 1, 5, 6.28, {-4, -4, 6, 6}},
      {"ccw past 2 pi wraps", 3, 0, -10, -10, 0, 0, 0, 10, 3 * pi / 2, {-10, -10, 10, 10}},
      {"start at the centre keeps the end-point box", 3, 0, 0, 5, 2, 0, 0, 5, 1.0, {0, 0, 5, 2}},
      {"short arc crosses nothing", 3, 10, 1, 9, 3, 0, 0, 10, 0.2, {9, 1, 10, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third coordinate falls from 1 to -2, so a start above the end also has to come out as an
    // ordered minimum and maximum.
    const double s[3] = {c.sx, c.sy, 1}, e[3] = {c.ex, c.ey, -2}, ctr[3] = {c.cx, c.cy, 0};
    double mn[3] = {99, 99, 99}, mx[3] = {-99, -99, -99};
    arc_extents(0, 1, 2, c.motion, s, e, ctr, c.r, c.sweep, mn, mx);
    EXPECT_NEAR(mn[0], c.box.min_x, 1e-12);
    EXPECT_NEAR(mn[1], c.box.min_y, 1e-12);
    EXPECT_NEAR(mx[0], c.box.max_x, 1e-12);
    EXPECT_NEAR(mx[1], c.box.max_y, 1e-12);
    EXPECT_EQ(mn[2], -2.0);  // the helix spans its height change
    EXPECT_EQ(mx[2], 1.0);
  }
  // Another plane: XZ with Y normal.
  const double s[3] = {10, 5, 0}, e[3] = {0, 7, 10}, ctr[3] = {0, 0, 0};
  // Left unset on purpose of the call: arc_extents has to write the box and not widen what the
  // arrays hold.
  double mn[3], mx[3];
  // Y is the normal axis here, so its range is simply that of the end points, 5 to 7, whatever the
  // arc does in the plane.
  arc_extents(2, 0, 1, 3, s, e, ctr, 10, pi / 2, mn, mx);  // from +X (axis 2 = Z first)
  EXPECT_EQ(mn[1], 5.0);
  EXPECT_EQ(mx[1], 7.0);
}

// A point on an axis belongs to the quadrant that begins there going ccw. From the centre (1,1),
// the point (5,1) at angle 0 gives 1, (1,5) at pi/2 gives 2 and (-3,1) at pi gives 3. A point as
// near as 0.0005 to the centre has no usable direction and gives 0.
TEST(Geometry, ArcQuadrant) {
  const double c[3] = {1, 1, 0};
  struct Case {
    double x, y;
    int quadrant;
  } cases[] = {{1, 5, 2}, {5, 1, 1}, {0, 0, 3}, {2, 0, 4}, {0, 2, 2}, {1.0005, 1, 0}, {-3, 1, 3}};
  for (const Case& k : cases) {
    const double p[3] = {k.x, k.y, 0};
    EXPECT_EQ(arc_quadrant(p, c), k.quadrant) << k.x << "," << k.y;
  }
}

TEST(Geometry, ArcSweptBox) {
  struct Case {
    const char* name;
    int motion;
    double sx, sy, ex, ey, r0, sweep, t;
    Box box;
  } cases[] = {
      // Start (10,0) ccw to (0,10): start edge x 8..12, y 0; the end (angle pi/2, quadrant
      // 2) ccw lowers min x to -2 (min y to 8 leaves 0); crossing 0 and pi/2 sets max x
      // and max y to 12.
      {"ccw quarter", 3, 10, 0, 0, 10, 10, pi / 2, 2, {-2, 0, 12, 12}},
      // Start (0,10) cw to (10,0): start edge y 8..12; end in quadrant 1 cw: max x 12,
      // min y -2; crossing pi/2 sets max y 12.
      {"cw quarter", 2, 0, 10, 10, 0, 10, pi / 2, 2, {0, -2, 12, 12}},
      {"full circle", 3, 10, 0, 10, 0, 10, 2 * pi, 2, {-12, -12, 12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double s[3] = {c.sx, c.sy, 0}, e[3] = {c.ex, c.ey, 0}, ctr[3] = {0, 0, 0};
    // The box starts inverted, so every expected bound has to come from the arc and not from the
    // starting values.
    double mn[3] = {99, 99, 0}, mx[3] = {-99, -99, 0};
    arc_swept_box(c.motion, s, e, ctr, c.r0, c.sweep, c.t, mn, mx);
    EXPECT_NEAR(mn[0], c.box.min_x, 1e-12);
    EXPECT_NEAR(mn[1], c.box.min_y, 1e-12);
    EXPECT_NEAR(mx[0], c.box.max_x, 1e-12);
    EXPECT_NEAR(mx[1], c.box.max_y, 1e-12);
  }
  // A start 0.0002 from the centre counts as being on it. The four bounds differ from each other,
  // so a write to any one of them shows.
  const double s[3] = {0.0002, 0, 0}, e[3] = {5, 5, 0}, ctr[3] = {0, 0, 0};
  double mn[3] = {1, 2, 0}, mx[3] = {3, 4, 0};
  arc_swept_box(3, s, e, ctr, 0.0002, 1.0, 2, mn, mx);  // start at the centre: untouched
  EXPECT_EQ(mn[0], 1.0);
  EXPECT_EQ(mn[1], 2.0);
  EXPECT_EQ(mx[0], 3.0);
  EXPECT_EQ(mx[1], 4.0);
}

TEST(Geometry, VectorsAndRounding) {
  const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
  double out[3];
  vec3_add(a, b, out);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], -3);
  EXPECT_EQ(out[2], 9);
  vec3_sub(a, b, out);
  EXPECT_EQ(out[0], -3);
  EXPECT_EQ(out[1], 7);
  EXPECT_EQ(out[2], -3);
  vec3_cross(a, b, out);  // (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4)
  EXPECT_EQ(out[0], 27);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], -13);
  double c[3] = {1, 0, 0};
  const double y[3] = {0, 1, 0};
  // X cross Y is Z. Storing the first component before c[0] was read for the third would turn 1*1
  // - 0*0 into 0.
  vec3_cross(c, y, c);  // the output may be an input
  EXPECT_EQ(c[2], 1);
  EXPECT_EQ(vec3_dot(a, b), 4 - 10 + 18);
  const double v[3] = {2, 3, 6};
  EXPECT_EQ(vec3_length(v), 7.0);
  EXPECT_EQ(vec3_distance(v, a), std::sqrt(1 + 1 + 9.0));

  // Halves round away from zero, values beyond the int range stop at its limits, and NaN gives 0.
  struct Case {
    double x;
    int32_t n;
  } cases[] = {{2.5, 3},  {-2.5, -3}, {-0.4, 0},         {0.0, 0},         {2.49, 2},
               {-1e12, INT32_MIN},    {1e12, INT32_MAX}, {NAN, 0},          {0.5, 1}};
  for (const Case& k : cases) EXPECT_EQ(round_to_int(k.x), k.n) << k.x;
}

// Quotients beyond one billion either way are held at that limit, including those an int could
// store, such as 2147483647. NaN goes to the negative limit, unlike round_to_int, which makes it
// 0.
TEST(Geometry, GridIndexHoldsEveryQuotientWithinOneBillion) {
  constexpr int kFar = 1000000000;
  const struct {
    double v;
    int index;
  } cases[] = {{0.0, 0},         {-0.0, 0},          {41.0, 41},       {-3.0, -3},
               {999999999.0, 999999999},  {-999999999.0, -999999999},  {1e9, kFar},
               {-1e9, -kFar},   {1e9 + 1.0, kFar},   {2147483647.0, kFar},
               {2147483648.0, kFar},  {-2147483649.0, -kFar},  {1e20, kFar},  {-1e20, -kFar},
               {HUGE_VAL, kFar}, {-HUGE_VAL, -kFar},  {NAN, -kFar}};
  for (const auto& c : cases) EXPECT_EQ(grid_index(c.v), c.index) << c.v;
}

TEST(Geometry, SwingRotation) {
  RotarySettings = {};
  // Sine 1 and cosine 0 are a quarter turn with no rounding, which is why the results can be
  // compared exactly. The turn is right-handed: X goes to Y about Z, Y to Z about X, and X to -Z
  // about Y.
  RotarySettings.sine = 1.0;
  RotarySettings.cosine = 0.0;
  struct Case {
    int axis;
    double in[3], out[3];
  } cases[] = {
      {2, {1, 0, 5}, {0, 1, 5}},
      {0, {7, 1, 0}, {7, 0, 1}},
      {1, {1, 8, 0}, {0, 8, -1}},
      {9, {0, 1, 2}, {-1, 0, 2}},  // any other axis is Z
  };
  for (const Case& c : cases) {
    RotarySettings.axis = c.axis;
    double v[3] = {c.in[0], c.in[1], c.in[2]};
    rotate_about_swing_axis(v);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.out[i]) << c.axis << " " << i;
  }
  // The settings are global and this test has no fixture to restore them.
  RotarySettings = {};
}

}  // namespace
