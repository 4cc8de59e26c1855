// NURBS moves in the classic run: the samples cut as sub-steps numbered over the whole
// curve, the repaint rhythm of mode 2, the escape key and an alarm in a stop setting in the
// middle of a curve, the arrays freed after the run; and the points the drawing projects.
#include "run/run_commands.h"

#include <climits>
#include <cmath>

#include "nc/nurbs.h"
#include "run/turn_fixture.h"
#include "records/view.h"
#include "view/nurbs_path.h"

namespace {

// Into the work at (5, 5), then an order-2 curve along the legs (5,5) - (15,5) - (15,15) at
// Z-1: each leg of length 10 takes trunc(10 / 1) + 1 = 11 samples, 22 in all.
constexpr const char* kLegs =
    "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG6.2 P2 X5. Y5. K0\nX15. K0\nY15. K1.\nK2.\nK2.\n"
    "G00 Z5.\nM30\n%\n";

struct NurbsRunTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    SideEffects.foreground = true;
  }
  void TearDown() override {
    free_nurbs_arrays();
    TurnTest::TearDown();
  }
  // The sub-step numbers drawn, from the first event at or after from.
  static std::vector<int> positions_from(size_t from) {
    std::vector<int> out;
    for (size_t i = from; i < SideEffects.events.size(); ++i)
      if (SideEffects.events[i].rfind("view:position:", 0) == 0)
        out.push_back(std::stoi(SideEffects.events[i].substr(14)));
    return out;
  }
};

TEST_F(NurbsRunTest, SamplesAreSubStepsNumberedOverTheCurve) {
  program(kLegs);
  run(kCmdSkipMachining);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  // The air move, the plunge 1 to 6, then the curve 1 to 22 across its two spans.
  std::vector<int> expected = {1, 1, 2, 3, 4, 5, 6};
  for (int i = 1; i <= 22; ++i) expected.push_back(i);
  std::vector<int> drawn = positions_from(0);
  ASSERT_GE(drawn.size(), expected.size());
  drawn.resize(expected.size());
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(count_events("view:repaint"), 2);  // mode 2: once for the plunge, once for the curve
  for (int c = 5; c <= 15; ++c) EXPECT_EQ(height(c, 5), -1.0f) << c;
  for (int r = 5; r <= 15; ++r) EXPECT_EQ(height(15, r), -1.0f) << r;
  EXPECT_EQ(height(10, 10), 0.0f);
  EXPECT_EQ(NcModalState.motion, kMotionRapid);
  EXPECT_EQ(NurbsCurve.allocated, 0);
}

TEST_F(NurbsRunTest, EscapeAtAMiddleSampleStopsThere) {
  // Mode 1 reads the key twice a sub-step: 12 reads for the plunge, so read 33 is the
  // first read of sample 11, the corner (15, 5).
  SideEffects.key_tap_at_read[size_t(DefineSettings.escape_key)] = 33;
  program(kLegs);
  run(kCmdRealMachining);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.stop_position, (std::array<double, 3>{15.0, 5.0, -1.0}));
  EXPECT_EQ(height(15, 6), -1.0f);  // within the radius of 2 at the corner
  EXPECT_EQ(height(15, 8), 0.0f);   // the second leg is not cut
  EXPECT_EQ(NurbsCurve.allocated, 0);
}

TEST_F(NurbsRunTest, AnAlarmSampleInAStopSettingEndsTheCurveAtOnce) {
  // The spindle is stopped (no M03) with the spindle check in its stop setting: the first
  // sample into material ends the run; the plunge is made above the work.
  CheckModes.spindle = 1;
  program("%\nG00 X5. Y5. Z5.\nG01 Z1. F100\nG6.2 P2 X5. Y5. Z-1. K0\nX15. K0\nY15. K1.\n"
          "K2.\nK2.\nM30\n%\n");
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.end_reason, END_SPINDLE_STOP);
  EXPECT_EQ(height(15, 5), 0.0f);
  EXPECT_EQ(NurbsCurve.allocated, 0);
}

TEST_F(NurbsRunTest, DrawnPointsAreTheSamplesAsCutWithOffsetsAndShift) {
  NurbsCurve = {};
  alloc_nurbs_arrays();
  NurbsCurve.order = 2;
  NurbsCurve.point_count = 3;
  NurbsCurve.knot_count = 5;
  NurbsCurve.points = {std::vector<double>{0, 10, 10}, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}};
  NurbsCurve.knots = {0, 0, 1, 2, 2};
  DefineSettings.move_pitch = 5.0;
  WorkOffsets.total = {1.0, 2.0, 3.0};
  WorkModel.origin_x = 0.5;
  WorkModel.origin_y = -0.5;
  CurrentTool.shift = 2.0f;
  CutterCompState.length_mode = 1;
  CutterCompState.length_offset = 10.0;
  RunState.run_mode = kRunToolTipPath;
  // The start of the curve, then the six samples the runs cut.
  const std::vector<std::array<double, 3>> points = nurbs_path_points();
  ASSERT_EQ(points.size(), 7u);
  const double third = 10.0 / 3.0;
  const double xy[7][2] = {{0, 0},      {third, 0},     {2 * third, 0}, {10, 0},
                           {10, third}, {10, 2 * third}, {10, 10}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(points[i][0], xy[i][0] + 1.0 - 0.5, 1e-12);
    EXPECT_NEAR(points[i][1], xy[i][1] + 2.0 + 0.5, 1e-12);
    EXPECT_NEAR(points[i][2], 0.0 + 10.0 - 2.0 + 3.0, 1e-12);
  }
  RunState.run_mode = kRunCommandPointPath;  // the command point: no shift
  EXPECT_NEAR(nurbs_path_points()[0][2], 13.0, 1e-12);
}

// A span through a control point some 1e11 away takes INT_MAX samples: those whose section of
// the curve cannot reach the grid are counted as air steps without being cut one by one, so
// the run ends at once at the curve's end, cutting where the curve crosses the work.
TEST_F(NurbsRunTest, SamplesOffTheWorkArePassedOver) {
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG132 P3 X5. Y5. Q0\nX10. Y109999999999. Q0\n"
          "X15. Y5. Q0\nQ1.\nQ1.\nQ1.\nM30\n%\n");
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{15.0, 5.0, -1.0}));
  EXPECT_GE(RunControl.sub_steps, int64_t(INT_MAX));
  EXPECT_EQ(height(5, 5), -1.0f);
  EXPECT_EQ(height(15, 5), -1.0f);
  EXPECT_EQ(height(10, 10), 0.0f);
  EXPECT_EQ(NurbsCurve.allocated, 0);
}

// The drawing of a span through a far control point: the runs of samples that project off
// the window are given by their last point alone, the others are the full rule's; also in
// a tilted perspective view.
TEST_F(NurbsRunTest, DrawingPassesOverSamplesOffTheWindow) {
  NurbsCurve = {};
  alloc_nurbs_arrays();
  NurbsCurve.order = 3;
  NurbsCurve.point_count = 3;
  NurbsCurve.knot_count = 6;
  NurbsCurve.points = {std::vector<double>{20, 30, 40}, {0, 109999999999., 0}, {0, 0, 0},
                       {1, 1, 1}};
  NurbsCurve.knots = {0, 0, 0, 1, 1, 1};
  DefineSettings.move_pitch = 5.0;
  RunState.run_mode = kRunToolTipPath;
  ViewSurface.client_rect = {0, 0, 800, 600};
  ViewSurface.center = {400.5, 300.5};
  ViewState.scale = 4.0;
  ViewState.center = {30.0, 0.0, 0.0};
  for (double tilt : {0.0, 60.0}) {
    SCOPED_TRACE(tilt);
    ViewState.tilt = tilt;
    ViewState.turn = 30.0;
    ViewState.cos_turn = std::cos(30.0 * 0.0174532925199433);
    ViewState.sin_turn = std::sin(30.0 * 0.0174532925199433);
    ViewState.cos_tilt = std::cos(tilt * 0.0174532925199433);
    ViewState.neg_sin_tilt = -std::sin(tilt * 0.0174532925199433);
    ViewState.eye_distance = 1000.0;
    DefineSettings.perspective = 1;
    const std::vector<std::array<double, 3>> points = nurbs_path_points();
    ASSERT_GE(points.size(), 3u);
    EXPECT_LT(points.size(), 2000u);
    EXPECT_EQ(points.front(), (std::array<double, 3>{20.0, 0.0, 0.0}));
    EXPECT_EQ(points.back(), (std::array<double, 3>{40.0, 0.0, 0.0}));
  }
}

}  // namespace
