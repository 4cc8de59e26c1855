// Rapid-move splitting by "G00MODE", checked against hand-computed points: ASYNC1 segment
// by segment, ASYNC2 from the axis time profiles, UNKNOWN with and without a work.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_records.h"
#include "nc/nc_fixture.h"
#include "engine/work_grid.h"
#include "nc/rapid_split.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"

namespace {

using Point = std::array<double, 3>;

class RapidSplitTest : public NcTest {
 protected:
  void SetUp() override {
    NcTest::SetUp();
    reset_engine_records();
    RapidProfile = {};
  }
  void TearDown() override {
    reset_engine_records();
    NcTest::TearDown();
  }

  // The points of one split (ASYNC2: every point as next_motion makes it at hand-out).
  static std::vector<Point> split(int mode, Point start, Point end) {
    std::array<Point, kRapidQueueSize> points{};
    int count = 0;
    split_rapid_move(mode, start, end, count, points);
    std::vector<Point> out;
    for (int i = 1; i <= count; ++i) {
      if (mode == 2) rapid_step_point(count, i, out.emplace_back());
      else out.push_back(points[size_t(i - 1)]);
    }
    return out;
  }

  static void expect_points(const std::vector<Point>& got, const std::vector<Point>& want,
                            double tolerance = 0.0) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      for (size_t k = 0; k < 3; ++k) {
        if (tolerance == 0.0) EXPECT_EQ(got[i][k], want[i][k]) << "point " << i << " axis " << k;
        else EXPECT_NEAR(got[i][k], want[i][k], tolerance) << "point " << i << " axis " << k;
      }
  }
};

TEST_F(RapidSplitTest, Async1MovesAxesAtOneSpeedUntilEachArrives) {
  expect_points(split(1, {0, 0, 0}, {10, 4, 0}), {{4, 4, 0}, {10, 4, 0}});
  expect_points(split(1, {0, 0, 10}, {10, 5, 0}), {{5, 5, 5}, {10, 5, 0}});
  expect_points(split(1, {10, 4, 0}, {0, 0, 0}), {{6, 0, 0}, {0, 0, 0}});
  expect_points(split(1, {0, 0, 0}, {10, 6, 3}), {{3, 3, 3}, {6, 6, 3}, {10, 6, 3}});
  for (Point end : {Point{10, 10, 10}, Point{0, 0, 50}, Point{0, 7, 7}, Point{7, 0, 7},
                    Point{7, 7, 0}, Point{0, 0, 0}})
    EXPECT_TRUE(split(1, {0, 0, 0}, end).empty()) << end[0] << "," << end[1] << "," << end[2];
}

TEST_F(RapidSplitTest, Async1SnapsArrivedAxesToTheirEnd) {
  // 0.1 + 0.2 is not 0.3 in binary; the X axis arrives within 1e-5 and takes 0.3 exactly.
  const std::vector<Point> p = split(1, {0.1, 0, 0}, {0.3, 0.7, 0});
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0][0], 0.3);
  EXPECT_DOUBLE_EQ(p[0][1], 0.2);
  EXPECT_EQ(p[1], (Point{0.3, 0.7, 0}));
}

TEST_F(RapidSplitTest, Async2TriangleProfilesOfTheDefaultMachine) {
  // v = 10000 / 60 = 166.667 mm/s, a = 0.1 x 1000 = 100 mm/s^2: X (100 mm) has a triangle
  // of 2 s, Y (10 mm) one of 2 sqrt(0.1) s; X is slowest, n = 100 / 10, steps of 0.2 s.
  DefineSettings.move_pitch = 10.0;
  expect_points(split(2, {0, 0, 0}, {100, 10, 0}),
                {{2, 2, 0}, {8, 7.2982, 0}, {18, 9.9473, 0}, {32, 10, 0}, {50, 10, 0},
                 {68, 10, 0}, {82, 10, 0}, {92, 10, 0}, {98, 10, 0}, {100, 10, 0}},
                1e-4);
  // Move pitch 1.0: 100 sub-moves, the last exactly the end.
  DefineSettings.move_pitch = 1.0;
  const std::vector<Point> p = split(2, {0, 0, 0}, {100, 10, 0});
  ASSERT_EQ(p.size(), 100u);
  EXPECT_EQ(p.back(), (Point{100, 10, 0}));
}

TEST_F(RapidSplitTest, Async2TrapezoidAndTheSlowestAxis) {
  DefineSettings.move_pitch = 10.0;
  MachineDef.rapid_acceleration = {10.0f, 10.0f, 0.1f};  // 10000 mm/s^2 in X and Y
  // X: t_a = 1/60 s, cruise 97.2222 mm, T = 0.61667 s; at 0.061667 s X has covered
  // 1.3889 + 0.045 x 166.667 = 8.8889 and Y (T = 0.076667 s) 10 - 5000 x 0.015^2 = 8.875.
  const std::vector<Point> p = split(2, {0, 0, 0}, {100, 10, 0});
  ASSERT_EQ(p.size(), 10u);
  EXPECT_NEAR(p[0][0], 8.8889, 1e-4);
  EXPECT_NEAR(p[0][1], 8.875, 1e-4);
  EXPECT_EQ(p[9], (Point{100, 10, 0}));
  // Moving down: the distances are subtracted.
  const std::vector<Point> q = split(2, {100, 10, 0}, {0, 0, 0});
  ASSERT_EQ(q.size(), 10u);
  EXPECT_NEAR(q[0][0], 100 - 8.8889, 1e-4);
  EXPECT_NEAR(q[0][1], 10 - 8.875, 1e-4);

  // Z is the slowest when its time is the longest: 20 mm of Z at the default acceleration.
  MachineDef.rapid_acceleration = {10.0f, 10.0f, 0.1f};
  const std::vector<Point> z = split(2, {0, 0, 0}, {30, 0, 20});
  ASSERT_EQ(z.size(), 2u);  // ceil(20 / 10)
  EXPECT_NEAR(z[0][2], 10.0, 1e-9);  // half of Z's triangle
  EXPECT_EQ(z[0][0], 30.0);          // X has long arrived
}

TEST_F(RapidSplitTest, Async2EqualAxesGiveNoSplit) {
  DefineSettings.move_pitch = 1.0;
  EXPECT_TRUE(split(2, {0, 0, 0}, {50, 50, 0}).empty());
  EXPECT_TRUE(split(2, {0, 0, 0}, {20, 20, 20}).empty());
  EXPECT_TRUE(split(2, {0, 0, 0}, {0, 30, 30}).empty());
  EXPECT_TRUE(split(2, {0, 0, 0}, {30, 0, 30}).empty());
  EXPECT_TRUE(split(2, {0, 0, 0}, {0, 0, 30}).empty());
  // Two equal axes and a third that moves another distance: not a line.
  EXPECT_EQ(split(2, {0, 0, 0}, {50, 50, 20}).size(), 50u);
  EXPECT_EQ(split(2, {0, 0, 0}, {50, 20, 20}).size(), 50u);
  // Equal distances at different speeds.
  MachineDef.rapid_speed = {10000.0f, 5000.0f, 10000.0f};
  EXPECT_EQ(split(2, {0, 0, 0}, {50, 50, 0}).size(), 50u);
  // A single step is no split.
  DefineSettings.move_pitch = 200.0;
  EXPECT_TRUE(split(2, {0, 0, 0}, {100, 10, 0}).empty());
}

TEST_F(RapidSplitTest, Async2WithoutAccelerationOrSpeedStaysFinite) {
  DefineSettings.move_pitch = 10.0;
  // No acceleration (a missing MTL number reads as 0): X moves at v from the start.
  MachineDef.rapid_acceleration = {0.0f, 0.1f, 0.1f};
  std::vector<Point> p = split(2, {0, 0, 0}, {100, 10, 0});
  // X: T = 100 / 166.667 = 0.6 s, Y: 0.632 s is the longer: Y slowest, n = 1: no split.
  EXPECT_TRUE(p.empty());
  p = split(2, {0, 0, 0}, {200, 10, 0});  // X: 1.2 s, n = 20
  ASSERT_EQ(p.size(), 20u);
  EXPECT_NEAR(p[0][0], 10.0, 1e-9);  // 166.667 x 0.06
  for (const Point& q : p)
    for (double v : q) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(p.back(), (Point{200, 10, 0}));

  // No speed: 10 mm/s.
  MachineDef.rapid_acceleration = {0.1f, 0.1f, 0.1f};
  MachineDef.rapid_speed = {0.0f, 10000.0f, 10000.0f};
  p = split(2, {0, 0, 0}, {100, 10, 0});
  ASSERT_EQ(p.size(), 10u);
  // X: s = 100 - 100 / 100 = 99 > 0: a trapezoid of T = 0.2 + 9.9 = 10.1 s; step 1.01 s.
  EXPECT_NEAR(p[0][0], (1.01 - 0.1) * 10 + 0.5, 1e-6);  // a from the float 0.1
  for (const Point& q : p)
    for (double v : q) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(p.back(), (Point{100, 10, 0}));

  // No move pitch: 1.0.
  DefineSettings.move_pitch = 0.0;
  MachineDef.rapid_speed = {10000.0f, 10000.0f, 10000.0f};
  EXPECT_EQ(split(2, {0, 0, 0}, {100, 10, 0}).size(), 100u);
}

TEST_F(RapidSplitTest, UnknownCoversTheWorstPath) {
  expect_points(split(9, {0, 0, 50}, {100, 100, 5}),
                {{0, 0, 5}, {0, 100, 5}, {100, 100, 5}, {0, 0, 5}, {100, 0, 5}, {100, 100, 5}});
  // Z first even when it rises; without Z only the L paths.
  expect_points(split(9, {0, 0, 5}, {100, 100, 50}),
                {{0, 0, 50}, {0, 100, 50}, {100, 100, 50}, {0, 0, 50}, {100, 0, 50},
                 {100, 100, 50}});
  expect_points(split(9, {0, 0, 5}, {100, 100, 5}),
                {{0, 100, 5}, {100, 100, 5}, {0, 0, 5}, {100, 0, 5}, {100, 100, 5}});
  expect_points(split(9, {0, 0, 50}, {100, 0, 5}), {{0, 0, 5}, {100, 0, 5}});
  EXPECT_TRUE(split(9, {0, 0, 50}, {0, 0, 5}).empty());
}

TEST_F(RapidSplitTest, UnknownGoesThroughTheFirstNodeAboveTheEndLevel) {
  // An uncut work from (20, 20, 0) to (80, 80, 30), pitch 1, under a 5 mm end level.
  set_grid_geometry(61, 61, 1.0, 20.0, 20.0);
  ASSERT_EQ(alloc_work_grid(1), 1);
  std::fill(WorkModel.heights, WorkModel.heights + WorkModel.node_count, 30.0f);
  WorkModel.state = 1;
  expect_points(split(9, {0, 0, 50}, {100, 100, 5}), {{0, 0, 5}, {20, 20, 5}, {100, 100, 5}});
  // Above the work: the four L points.
  EXPECT_EQ(split(9, {0, 0, 50}, {100, 100, 30}).size(), 6u);
  // The tip level counts the work offset and the tool shift: Z 25 + 10 - 4 = 31 > 30.
  WorkOffsets.total = {0, 0, 10};
  CurrentTool.shift = 4.0f;
  EXPECT_EQ(split(9, {0, 0, 50}, {100, 100, 25}).size(), 6u);
  // No node query in the path displays.
  RunState.run_mode = kRunToolTipPath;
  EXPECT_EQ(split(9, {0, 0, 50}, {100, 100, 5}).size(), 6u);
}

TEST_F(RapidSplitTest, NoSplitUnderRotationPathLineOrLineMode) {
  const Point s{0, 0, 0}, e{10, 4, 0};
  EXPECT_TRUE(split(0, s, e).empty());
  for (int state : {1, 2, 3}) {
    CoordTransformState.rotation_state = state;
    EXPECT_TRUE(split(1, s, e).empty()) << state;
  }
  CoordTransformState.rotation_state = 0;
  ControllerDef.g00_path = 1;
  RunState.run_mode = kRunResult;
  EXPECT_EQ(split(1, s, e).size(), 2u);
  for (int mode : {kRunToolTipPath, kRunCommandPointPath}) {
    RunState.run_mode = mode;
    EXPECT_TRUE(split(1, s, e).empty()) << mode;
    EXPECT_TRUE(split(9, {0, 0, 50}, {100, 100, 5}).empty()) << mode;
  }
  ControllerDef.g00_path = 0;
  EXPECT_EQ(split(1, s, e).size(), 2u);  // path display without "G00PATH" "LINE" splits
}

TEST_F(RapidSplitTest, PointsAppendAfterThoseQueuedAndStayInTheQueue) {
  std::array<Point, kRapidQueueSize> points{};
  int count = 7;
  split_rapid_move(9, {0, 0, 50}, {100, 100, 5}, count, points);
  EXPECT_EQ(count, kRapidQueueSize);  // six points, of which three fit
  EXPECT_EQ(points[7], (Point{0, 0, 5}));
  EXPECT_EQ(points[9], (Point{100, 100, 5}));
}

}  // namespace
