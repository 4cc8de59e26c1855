// The whole-program check in-process: extents, feeds, tool slots and tool changes, codes
// and the end steps, on small programs written into a private folder. The machine is the
// reset one (DIRECT changer unless a test says otherwise); pockets 1 to 5 hold flat mills.
#include <cmath>
#include <memory>
#include <string>

#include "nc/check_run.h"
#include "nc/move_time.h"
#include "nc/nurbs.h"
#include "nc_fixture.h"
#include "records/config_tools.h"
#include "records/config_settings.h"
#include "records/config_defs.h"
#include "engine/tool_profile.h"

namespace {

constexpr double kUnsetMax = -9999999.0, kUnsetMin = 9999999.0;
constexpr double kPi = 3.14159265358979323846;

struct CheckRunTest : NcTest {
  std::unique_ptr<TempDir> dir;

  void SetUp() override {
    NcTest::SetUp();
    dir = std::make_unique<TempDir>();
    ControllerDef.eor_char = '%';
    DefineSettings.max_magazine = 20;
    DefineSettings.progress_bar = 0;
    ASSERT_EQ(alloc_tool_table(), 1);
    for (int p = 1; p <= 5; ++p) {
      ToolTable.tools[size_t(p)].defined = 1;
      ToolTable.tools[size_t(p)].type = 2;
      ToolTable.tools[size_t(p)].diameter = 6.0f;
    }
    ToolTable.tools[15] = ToolTable.tools[1];  // beyond the magazine once it shrinks
    NcSelection.reader_slot = -1;
  }
  void TearDown() override {
    NcTest::TearDown();
    dir.reset();
  }

  // Checks a program as the report command does.
  void check(const std::string& text) {
    dir->write("t.nc", text);
    NcSelection.path = dir->file("t.nc");
    CheckResults.mode = 1;
    check_nc_program(nullptr);
    CheckResults.mode = 0;
  }
};

TEST_F(CheckRunTest, RapidsOnlyKeepTheCutSentinelsAndTheStartIsNoPoint) {
  // The start (0,0,0) and a zero-length G00 and G01, a G92 and a G68 block add nothing.
  check("%\nG90 G00 X0 Y0 Z0\nG01 X0 F100\nG00 X5. Y-2. Z3.\nG92 X50. Y50. Z50.\n"
        "G68 X0 Y0 R30.\nG69\nM30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  const CheckResultsRecord& r = CheckResults;
  expect_vec(r.max, 5, -2, 3);
  expect_vec(r.min, 5, -2, 3);
  expect_vec(r.cut_max, kUnsetMax, kUnsetMax, kUnsetMax);
  expect_vec(r.cut_min, kUnsetMin, kUnsetMin, kUnsetMin);
  EXPECT_NEAR(r.g00_length, std::sqrt(25.0 + 4.0 + 9.0), 1e-9);
  EXPECT_EQ(r.feed_length, 0.0);
  EXPECT_EQ(r.feed_time, 0.0);
  EXPECT_EQ(r.max_feed, kUnsetMax);  // the zero-length G01 counts for nothing
  EXPECT_EQ(r.min_feed, kUnsetMin);
  EXPECT_EQ(r.max_spindle, 0.0);     // blocks without S read 0
}

TEST_F(CheckRunTest, FullCircleSpansTheRadiusAndAHelixItsRise) {
  check("%\nG90 G00 X10. Y0 Z0\nG01 F100\nG02 X10. Y0 I-10. J0\nG03 X10. Y0 Z-5. I-10. J0\n"
        "M30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  const CheckResultsRecord& r = CheckResults;
  expect_vec(r.max, 10, 10, 0);
  expect_vec(r.min, -10, -10, -5);
  expect_vec(r.cut_max, 10, 10, 0);
  expect_vec(r.cut_min, -10, -10, -5);
  const double circle = 2 * kPi * 10;
  EXPECT_NEAR(r.feed_length, circle + std::sqrt(circle * circle + 25.0), 1e-6);
  EXPECT_EQ(r.max_feed, 100.0);
  EXPECT_EQ(r.min_feed, 100.0);
}

TEST_F(CheckRunTest, ToolTipIsPathPlusTotalOffsetMinusShift) {
  WorkOffsets.table[0] = {1, 2, 3};        // external
  WorkOffsets.table[1] = {100, 50, -20};   // G54
  ToolTable.shifts[1] = 2.5f;
  set_current_tool(1, 0, 0.0);
  check("%\nG90 G54 G01 X10. Y5. Z-1. F100\nM30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  expect_vec(CheckResults.cut_max, 111, 57, -20.5);
  expect_vec(CheckResults.max, 111, 57, -20.5);
}

TEST_F(CheckRunTest, WaitChangerReadiesAtTAndChangesAtM6) {
  MachineDef.atc_type = kWaitChanger;
  check("%\nG90 G01 X10. F100\nT5\nG01 X20.\nG00 Z5.\nM6\nG01 X30.\nM30\n%\n");
  const CheckResultsRecord& r = CheckResults;
  EXPECT_EQ(r.tool_count, 2);
  EXPECT_EQ(r.tools[0], 1);
  EXPECT_EQ(r.tools[1], 5);
  EXPECT_EQ(ToolTable.used_flags[5], 1);
  EXPECT_NEAR(r.g00_time, 1.0 + accel_move_time(5, 0, 10000 / 60.0, 0, 0.1), 1e-9);
  EXPECT_NEAR(r.tool_length[1], 10.0, 1e-9);
  // Restored at the end.
  EXPECT_EQ(CurrentTool.number, 1);
  EXPECT_EQ(CurrentTool.selected_number, 1);
}

TEST_F(CheckRunTest, TwoChangesWithoutAMoveShareASlotHoldingTheSecondTool) {
  check("%\nG90 G00 X10.\nT2 M6\nT3 M6\nG00 X20.\nM30\n%\n");
  const CheckResultsRecord& r = CheckResults;
  EXPECT_EQ(r.tool_count, 2);
  EXPECT_EQ(r.tools[0], 1);
  EXPECT_EQ(r.tools[1], 3);
  EXPECT_NEAR(r.g00_time - r.tool_time[0] - r.tool_time[1], 2.0, 1e-9);  // two changes
}

TEST_F(CheckRunTest, Wait2SwapsTheWaitingToolIn) {
  MachineDef.atc_type = kWait2Changer;
  check("%\nG90 G00 X10.\nT2 M6\nG00 X20.\nT3 M6\nG00 X30.\nT4\nG00 X40.\nM30\n%\n");
  const CheckResultsRecord& r = CheckResults;
  // Pocket 1 waits at the start: the first change brings it (again), the second brings 2;
  // "T4" without M6 only makes 4 wait.
  EXPECT_EQ(r.tool_count, 3);
  EXPECT_EQ(r.tools[0], 1);
  EXPECT_EQ(r.tools[1], 1);
  EXPECT_EQ(r.tools[2], 2);
  EXPECT_EQ(CurrentTool.number, 1);  // restored
}

TEST_F(CheckRunTest, PocketsBeyondTheMagazineOrUndefinedChangeNothing) {
  DefineSettings.max_magazine = 12;  // pocket 15 is defined but lies beyond
  check("%\nG90 G00 X10.\nT15 M6\nG00 X20.\nT9 M6\nG00 X30.\nM30\n%\n");
  const CheckResultsRecord& r = CheckResults;
  EXPECT_EQ(r.tool_count, 1);
  EXPECT_EQ(r.tools[0], 1);
  EXPECT_EQ(r.g00_time, r.tool_time[0]);  // no change time
  EXPECT_EQ(ToolTable.used_flags[15], 0);
  EXPECT_EQ(ToolTable.used_flags[9], 1);  // an undefined pocket in range is still used
}

TEST_F(CheckRunTest, AtMost200SlotsTheLastTakesTheRest) {
  std::string program = "%\nG90\n";
  for (int i = 1; i <= 205; ++i)
    program += std::string(i % 2 ? "T2 M6\n" : "T3 M6\n") + "G00 X" + std::to_string(i) + ".\n";
  program += "M30\n%\n";
  check(program);
  const CheckResultsRecord& r = CheckResults;
  EXPECT_EQ(r.tool_count, 200);
  EXPECT_EQ(r.tools[199], 2);  // the 205th change
  // Slots 0 to 198 each hold one 1 mm move; the last holds the six after them.
  EXPECT_NEAR(r.tool_length[198], 1.0, 1e-9);
  EXPECT_NEAR(r.tool_length[199], 6.0, 1e-9);
  EXPECT_NEAR(r.g00_time, 205 * 1.0 + [&] {
    double t = 0;
    for (int i = 0; i < 200; ++i) t += r.tool_time[size_t(i)];
    return t;
  }(), 1e-6);
}

TEST_F(CheckRunTest, CodesWordsAndLineCount) {
  check("(HEAD)\n%\nG90 G00 X0 Y0\nG01 G43 Z-1. H3 F100 S12000\nX5. D7\nG02 X10. R2.5\n"
        "T2\nM30\n%\n");
  const CheckResultsRecord& r = CheckResults;
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  for (int g : {0, 1, 2, 43, 90}) EXPECT_EQ(r.g_seen[size_t(g)], 1) << g;
  EXPECT_EQ(r.g_seen[3], 0);
  EXPECT_EQ(r.m_seen[30], 1);
  EXPECT_EQ(r.h_used[3], 1);
  EXPECT_EQ(r.d_used[7], 1);
  EXPECT_EQ(ToolTable.used_flags[2], 1);
  EXPECT_EQ(r.max_spindle, 12000.0);
  EXPECT_EQ(r.line_count, 9);
  EXPECT_EQ(NcStatus.check_run, 0);
}

TEST_F(CheckRunTest, NoStartCodeIs3AndAMissingFileIs101WithTheEndSteps) {
  check("G90 G01 X10. F100\nM30\n");
  EXPECT_EQ(NcStatus.error_code, kAlarmNoStartCode);
  EXPECT_EQ(CheckResults.feed_length, 0.0);
  EXPECT_EQ(CheckResults.line_count, 2);

  CurrentTool.number = CurrentTool.selected_number = 4;
  NcSelection.path = dir->file("gone.nc");
  CheckResults.mode = 1;
  check_nc_program(nullptr);
  EXPECT_EQ(NcStatus.error_code, kAlarmNcFileMissing);
  EXPECT_EQ(NcStatus.check_run, 0);
  EXPECT_EQ(NcSourceState.nc_file, nullptr);
  EXPECT_EQ(CurrentTool.number, 4);
  EXPECT_EQ(CheckResults.line_count, 0);
  EXPECT_EQ(CheckResults.tools[0], 4);
}

// The check walks a repeat within the count word's range to its last hole and stops on
// error 8 at once for one beyond it; a short chord on a huge radius spans its chord only.
TEST_F(CheckRunTest, RepeatBoundAndHugeRadiusChord) {
  check("%\nG90 G00 X10. Y10. Z10.\nG91 G81 X1. R-8. Z-5. F100 L9999\nG80 G90\nM30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  expect_vec(CheckResults.max, 10 + 9999, 10, 10);
  expect_vec(CheckResults.cut_min, 11, 10, -3);

  check("%\nG90 G00 X10. Y10. Z10.\nG91 G81 X1. R-8. Z-5. F100 L99999999\nG80 G90\nM30\n%\n");
  EXPECT_EQ(NcStatus.error_code, kAlarmRepeatCount);
  expect_vec(CheckResults.max, 10, 10, 10);  // no hole of the block was measured
  EXPECT_EQ(CheckResults.line_count, 3);
  EXPECT_EQ(NcStatus.check_run, 0);

  check("%\nG90 G00 X50. Y40. Z0\nG01 F100\nG02 X60. Y40. R1000000000.\nM30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  expect_vec(CheckResults.cut_max, 60, 40, 0);
  expect_vec(CheckResults.cut_min, 50, 40, 0);
  EXPECT_NEAR(CheckResults.feed_length, 10.0, 1e-6);
}

// A negative F and a T beyond the int range are alarms at their block, as on the
// controller: the check stops there, with nothing of the block measured, rather than
// timing a move backwards or naming a tool (T2147483647) nobody wrote. F-0, F0 and the
// int range's end are taken.
TEST_F(CheckRunTest, ANegativeFeedAndAToolNumberOutOfRangeAreAlarmsAtTheirBlock) {
  struct Case {
    const char* block;
    int error;
  } cases[] = {
      {"G01 X20. F-100", kAlarmNegativeFeed},
      {"G01 X20. F-0.5", kAlarmNegativeFeed},
      {"G02 X20. R5. F-1", kAlarmNegativeFeed},
      {"T99999999999 M06", kAlarmToolNumberRange},
      {"T-99999999999", kAlarmToolNumberRange},
      {"G01 X20. F-0", kNoAlarm},
      {"G01 X20. F0", kNoAlarm},
      {"T2147483647 M06", kNoAlarm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    check(std::string("%\nG90 G00 X10. Y0 Z0\nG01 F200\n") + c.block + "\nG00 Z5.\nM30\n%\n");
    EXPECT_EQ(NcStatus.error_code, c.error);
    if (c.error == kNoAlarm) continue;
    EXPECT_EQ(CheckResults.line_count, 4);
    EXPECT_EQ(CheckResults.feed_length, 0.0);
    EXPECT_EQ(NcModalState.feed, 200.0);  // the feed in force stays
  }
}

// No time of the estimate is ever negative: a move's speeds are taken by their magnitude
// (a read plug-in's feed, a machine file's speed), and a dwell or a tool change time below
// 0 takes none.
TEST_F(CheckRunTest, NoTimeIsNegative) {
  EXPECT_NEAR(accel_move_time(10.0, 0.0, -100.0, 0.0, 0.0), 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(accel_move_time(10.0, -5.0, -100.0, -5.0, 0.5),
                   accel_move_time(10.0, 5.0, 100.0, 5.0, 0.5));
  MachineDef.tool_change_time = -30.0f;
  check("%\nG90 G00 X0 Y0 Z0\nT1 M06\nG04 P-5000\nG04 X-5.\nG01 X10. F600\nG04 P-1\nM30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  const CheckResultsRecord& r = CheckResults;
  EXPECT_EQ(r.g00_time, 0.0);
  EXPECT_EQ(r.rapid_time, 0.0);
  EXPECT_NEAR(r.feed_time, r.cut_time, 1e-12);
  EXPECT_GT(r.cut_time, 0.0);
  EXPECT_NEAR(r.tool_time[0], r.cut_time, 1e-12);
}

TEST_F(CheckRunTest, ACurveIsMeasuredOnceAndItsArraysFreed) {
  // Order 2 over (0,0) - (10,0) - (10,10): 20 mm; the block after it is a rapid again.
  check("%\nG90 G00 X0 Y0 Z0\nG6.2 P2 X0 Y0 K0 F600\nX10. K0\nY10. K1.\nK2.\nK2.\nX20.\n"
        "M30\n%\n");
  ASSERT_EQ(NcStatus.error_code, kNoAlarm);
  EXPECT_NEAR(CheckResults.feed_length, 20.0, 1e-9);
  EXPECT_NEAR(CheckResults.g00_length, 10.0, 1e-9);
  expect_vec(CheckResults.cut_max, 10, 10, 0);
  expect_vec(CheckResults.max, 20, 10, 0);
  EXPECT_EQ(NurbsCurve.allocated, 0);
  EXPECT_TRUE(NurbsCurve.knots.empty());
}

TEST(AccelMoveTime, TrapezoidTriangleAndFloors) {
  struct Row {
    double d, vs, v, ve, g, expected;
  };
  const Row rows[] = {
      // Zero speeds become 10 mm/s; a = 980; t1 = t2 = 90/980; d1 = d2 = 55 t1.
      {100, 0, 100, 0, 0.1, 1.0826530612244898},
      // Triangle: 1 mm is too short; peak sqrt(980 + 100) = 32.863.
      {1, 0, 100, 0, 0.1, 2 * (std::sqrt(1080.0) - 10) / 980},
      // Peak below the entry speed: sqrt(980 + 5000 + 50) = 77.65 < 100, the time shrinks.
      {1, 100, 200, 0, 0.1, (2 * std::sqrt(6030.0) - 110) / 980},
      // No acceleration (a machine line without a number): the cruise time, v floored.
      {50, 0, 100, 0, 0.0, 0.5},
      {50, 0, 0, 0, -1.0, 5.0},
  };
  for (const Row& r : rows) {
    const double t = accel_move_time(r.d, r.vs, r.v, r.ve, r.g);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_NEAR(t, r.expected, 1e-12) << r.d << " " << r.vs << " " << r.v << " " << r.g;
  }
}

}  // namespace
