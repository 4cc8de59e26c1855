// The division of a move into sub-steps, the positions of the sub-steps (the last one on
// the exact end), the peak filter, and the shortest move that is cut.
#include <cmath>
#include <limits>
#include <numbers>

#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/run_commands.h"
#include "run/sub_steps.h"
#include "run/turn_fixture.h"

namespace {

using std::numbers::pi;

// The count is length / pitch rounded up and at least 1, so 10.2 at a pitch of 1.0 gives 11. For
// type 99 the larger of this and a count from the diameter is taken. A pitch that is zero,
// negative or not finite acts as 1.0, a quotient of 1e15 is held at the largest int, and a length
// that is not a number gives 1.
TEST(SubStepCount, FromLengthPitchAndTool) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double length, pitch;
    int type;
    double diameter;
    int n;
  } cases[] = {
      {10.0, 1.0, 2, 10.0, 10},
      {10.2, 1.0, 2, 10.0, 11},
      {0.3, 1.0, 2, 10.0, 1},
      {1.0, 1.0, 99, 0.2, 10},   // scribing: trunc(2 * 1 / 0.2 + 0.99)
      {1.0, 0.01, 99, 0.2, 100},  // the pitch gives more
      {1.0, 1.0, 99, 0.0, 1},    // no raise for a diameter of 0
      {1.0, 1.0, 99, -1.0, 1},
      {10.0, 0.0, 2, 10.0, 10},  // a pitch of 0 acts as 1.0
      {10.0, -2.0, 2, 10.0, 10},
      {10.0, nan, 2, 10.0, 10},
      {10.0, inf, 2, 10.0, 10},
      {1.0e12, 1.0e-3, 2, 10.0, std::numeric_limits<int>::max()},
      {nan, 1.0, 2, 10.0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sub_step_count(c.length, c.pitch, c.type, c.diameter), c.n)
        << c.length << " " << c.pitch << " " << c.type << " " << c.diameter;
}

// The helpers fill the move records directly instead of running a program, so every field the
// division and the placing read has to agree with the others.
struct SubStepTest : TurnTest {
  // A line move from a to b in G17.
  static void line(std::array<double, 3> a, std::array<double, 3> b, int motion = kMotionLine) {
    NcModalState.motion = motion;
    PathMove.start = a;
    PathMove.end = b;
    for (size_t k = 0; k < 3; ++k) NcMove.work_vector[k] = b[k] - a[k];
  }
  // An arc about (cx, cy) from angle a0 over the signed sweep (degrees), radius r0 at the
  // start and r1 at the end, Z from z0 to z1, in G17.
  static void arc(double cx, double cy, double r0, double r1, double a0, double sweep,
                  double z0, double z1) {
    const double s = a0 * pi / 180.0, e = (a0 + sweep) * pi / 180.0;
    // The direction goes into the motion code, 2 for a negative sweep and 3 otherwise, while the
    // stored sweep is a magnitude in radians.
    NcModalState.motion = sweep < 0 ? 2 : 3;
    NcMove.sweep = std::abs(sweep) * pi / 180.0;
    NcMove.start_radius = r0;
    NcMove.end_radius = r1;
    // The length uses the mean radius: 120 degrees from radius 5.0 to 5.5 gives 2.0944 * 5.25 =
    // 10.996, hence 11 sub-steps at a pitch of 1.0.
    NcMove.arc_length = NcMove.sweep * (r0 + r1) / 2.0;
    NcMove.start_dir = {std::cos(s), std::sin(s), 0.0};
    NcMove.helix_rise = z1 - z0;
    // The centre carries the Z of the start; the climb is held apart in helix_rise.
    PathMove.centre = {cx, cy, z0};
    PathMove.start = {cx + r0 * std::cos(s), cy + r0 * std::sin(s), z0};
    PathMove.end = {cx + r1 * std::cos(e), cy + r1 * std::sin(e), z1};
    for (size_t k = 0; k < 3; ++k) NcMove.work_vector[k] = PathMove.end[k] - PathMove.start[k];
  }
};

TEST_F(SubStepTest, LinesAreDividedByTheMovePitchAndEndExactlyOnTheirEnd) {
  line({0.0, 0.2, 0.3}, {10.0, 0.2, 0.3});
  EXPECT_EQ(divide_current_move(), 10);
  EXPECT_DOUBLE_EQ(SubStepState.step_length, 1.0);
  line({0.1, 0.2, 0.3}, {0.1, 10.4, -1.7});
  const int n = divide_current_move();
  ASSERT_EQ(n, 11);  // sqrt(10.2^2 + 2^2) = 10.394
  EXPECT_NEAR(SubStepState.step_length, std::hypot(10.2, 2.0) / 11, 1e-12);
  // The loop stops before n because the intermediate positions are allowed a tolerance, while the
  // last one is compared exactly.
  for (int i = 1; i < n; ++i) {
    place_tool_at_sub_step(i, n);
    EXPECT_NEAR(ToolPosition[1], 0.2 + 10.2 * i / n, 1e-12);
    EXPECT_NEAR(ToolPosition[2], 0.3 - 2.0 * i / n, 1e-12);
  }
  // The last sub-step must give the stored end itself; a sum such as 0.3 - 2.0 may differ from
  // -1.7 in its last bits, and such errors would carry into the next move.
  place_tool_at_sub_step(n, n);
  EXPECT_EQ(ToolPosition, PathMove.end);
}

TEST_F(SubStepTest, ArcsTurnByEqualAnglesWithTheRadiusRunningToTheEndRadius) {
  struct Case {
    const char* what;
    double r0, r1, sweep, z1;
  } cases[] = {
      {"quarter ccw", 5.0, 5.0, 90.0, 0.0},
      {"three quarters cw", 5.0, 5.0, -270.0, 0.0},
      {"radii differ", 5.0, 5.5, 120.0, 0.0},
      {"helix", 4.0, 4.0, 360.0, -3.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The z1 of a case is a rise relative to the start Z of 1.0, so the helix runs from 1.0 to
    // -2.1.
    arc(2.0, 3.0, c.r0, c.r1, 30.0, c.sweep, 1.0, 1.0 + c.z1);
    const int n = divide_current_move();
    const double arc_length = std::abs(c.sweep) * pi / 180.0 * (c.r0 + c.r1) / 2.0;
    // The rise counts toward the length: the helix has an arc of 25.13 and a rise of 3.1, together
    // 25.32, so 26 sub-steps.
    EXPECT_EQ(n, int(std::ceil(std::hypot(arc_length, c.z1))));
    for (int i = 1; i < n; ++i) {
      place_tool_at_sub_step(i, n);
      const double t = double(i) / n;
      // The sweep keeps its sign here, so the clockwise case runs from 30 down to -240 degrees.
      const double angle = (30.0 + t * c.sweep) * pi / 180.0;
      const double r = c.r0 + (c.r1 - c.r0) * t;
      EXPECT_NEAR(ToolPosition[0], 2.0 + r * std::cos(angle), 1e-9) << i;
      EXPECT_NEAR(ToolPosition[1], 3.0 + r * std::sin(angle), 1e-9) << i;
      EXPECT_NEAR(ToolPosition[2], 1.0 + c.z1 * t, 1e-6) << i;  // a single-precision step
    }
    place_tool_at_sub_step(n, n);
    EXPECT_EQ(ToolPosition, PathMove.end);
  }
}

TEST_F(SubStepTest, RotatedArcsTurnInTheirOwnPlane) {
  // A plane tilted about X: normal (0, -0.6, 0.8), start direction X, binormal
  // normal x start = (0, 0.8, 0.6); radius 3 over 180 degrees, rising 2 along the normal.
  arc(1.0, 2.0, 3.0, 3.0, 0.0, 180.0, 0.0, 0.0);
  // From here on the fields set by arc() for G17 are overridden, since in this rotation state the
  // position is built from the plane's normal and binormal.
  CoordTransformState.rotation_state = 2;
  NcMove.plane_normal = {0.0, -0.6, 0.8};
  NcMove.arc_binormal = {0.0, 0.8, 0.6};
  NcMove.helix_rise = 2.0;
  // After half a turn the binormal part is zero and X lies one radius on the other side of the
  // centre; Y and Z are the centre moved by 2 along the normal, 0.8 and 1.6.
  PathMove.end = {1.0 - 3.0, 2.0 - 0.6 * 2.0, 0.8 * 2.0};
  const int n = divide_current_move();
  EXPECT_EQ(n, int(std::ceil(std::hypot(3.0 * pi, 2.0))));
  for (int i = 1; i < n; ++i) {
    place_tool_at_sub_step(i, n);
    // Here a is the angle turned and k the distance risen along the normal. With n = 10, step 5
    // has a = 90 degrees and k = 1, which gives (1.0, 3.8, 2.6).
    const double a = pi * i / n, k = 2.0 * i / n;
    EXPECT_NEAR(ToolPosition[0], 1.0 + 3.0 * std::cos(a), 1e-12) << i;
    EXPECT_NEAR(ToolPosition[1], 2.0 - 0.6 * k + 3.0 * 0.8 * std::sin(a), 1e-12) << i;
    EXPECT_NEAR(ToolPosition[2], 0.8 * k + 3.0 * 0.6 * std::sin(a), 1e-12) << i;
  }
  place_tool_at_sub_step(n, n);
  EXPECT_EQ(ToolPosition, PathMove.end);
}

// The first row is the one that arms: 0.06 by 0.08 is 0.1 mm long and makes one sub-step. The
// other rows each break one condition, by tool type, pure Z, length or number of sub-steps.
TEST_F(SubStepTest, PeakFilterArmsForOneShortSubStep) {
  OptimizeSettings.peak_filter = 1;
  struct Case {
    const char* what;
    std::array<double, 3> end;
    int tool_type, pure_z, armed;
  } cases[] = {
      {"0.1 mm across", {0.06, 0.08, 0.0}, 2, 0, 1},
      {"taper ball", {0.06, 0.08, 0.0}, 4, 0, 0},
      {"pure Z", {0.0, 0.0, -0.1}, 2, 1, 0},
      {"0.25 mm: not below 0.2 of the pitch", {0.25, 0.0, 0.0}, 2, 0, 0},
      {"two sub-steps", {1.5, 0.0, 0.0}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset keeps an armed filter of the previous case from showing up in this one. It has to
    // come before pure_z is set, as it would clear that too.
    SubStepState = {};
    CurrentTool.tool.type = c.tool_type;
    line({0.0, 0.0, 0.0}, c.end);
    SubStepState.pure_z = c.pure_z;
    divide_current_move();
    EXPECT_EQ(SubStepState.peak_armed, c.armed);
    if (c.armed) {
      EXPECT_NEAR(SubStepState.peak_length, 0.5, 1e-12);
      EXPECT_NEAR(SubStepState.peak_planar_length, 0.1, 1e-12);
      EXPECT_NEAR(SubStepState.peak_planar_ratio, 0.01, 1e-12);
    }
  }
  // Two sub-steps, each short enough: the filter is for a move of one sub-step only.
  const double move_pitch = DefineSettings.move_pitch;
  // At this pitch the same 0.1 mm move makes two sub-steps of 0.05 mm.
  DefineSettings.move_pitch = 0.05;
  SubStepState = {};
  line({0.0, 0.0, 0.0}, {0.06, 0.08, 0.0});
  EXPECT_EQ(divide_current_move(), 2);
  EXPECT_EQ(SubStepState.peak_armed, 0);
  // The pitch is put back so that the move below is a single sub-step again and differs from the
  // arming row only in the filter being switched off.
  DefineSettings.move_pitch = move_pitch;
  OptimizeSettings.peak_filter = 0;
  SubStepState = {};
  CurrentTool.tool.type = 2;
  line({0.0, 0.0, 0.0}, {0.06, 0.08, 0.0});
  divide_current_move();
  EXPECT_EQ(SubStepState.peak_armed, 0);
}

TEST_F(SubStepTest, MovesShorterThanTheLeastIncrementAreNotCut) {
  // "1/1000": the least input increment is 0.0005 mm.
  for (const char* x : {"X10.0004", "X10.0006"}) {
    SCOPED_TRACE(x);
    // The work is made new for each pass, so that no cut of one pass can be taken for a cut of the
    // other.
    make_turn_work();
    // The tool starts inside the material at Z-1, so even a tiny move that is carried out lowers
    // the height there to -1.
    ToolPosition = {10.0, 10.0, -1.0};
    program(std::string("%\nG01 ") + x + " F100\n%\n");
    run(kCmdResultMachining);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    // From X10.0 the moves are 0.0004 and 0.0006 mm long, one on each side of 0.0005; the first
    // leaves the top at 0 and yet the run ends normally.
    EXPECT_EQ(height(10, 10), std::string(x) == "X10.0004" ? 0.0f : -1.0f);
  }
}

}  // namespace
