// Radius compensation without look-ahead: the element and corner rules on blocks set up by
// hand, and whole programs through next_motion (the square, slot and start-up programs are
// golden files of quarve-dump; here the cases those do not show). Expected values come from
// the offset, corner and intersection rules worked by hand.
#include "nc/arcs.h"
#include "nc/cutter_comp.h"
#include "platform/files.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run_reports.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "nc/comp_fixture.h"

namespace {

using std::numbers::pi;

bool is_single(double v) { return double(float(v)) == v; }

struct Elements : NcTest {
  void SetUp() override {
    NcTest::SetUp();
    ControllerDef.unit_count = 1000;
  }
  static void line_block(Vec start, Vec end, double feed = 500) {
    NcModalState.motion = kMotionLine;
    NcMove.start = start;
    NcMove.end = end;
    NcModalState.feed = feed;
  }
  static void arc_block(int motion, Vec start, Vec end, Vec centre, double feed = 500) {
    NcModalState.motion = motion;
    NcMove.start = start;
    NcMove.end = end;
    NcMove.centre = centre;
    NcModalState.feed = feed;
    finish_arc_geometry(motion, false);
  }
  static const BlockSnapshot& next() { return BlockSnapshots.next_element; }
};

TEST_F(Elements, LineAt45DegreesInSinglePrecision) {
  CutterCompState.radius_offset = 5.0;
  line_block({0, 0, 1}, {10, 10, 2});
  adjust_offset_move(1);
  // |d| = float(sqrt(200)), factor = float(5 / |d|), each component a float: 3.535534.
  double n1 = next().start[0], n2 = next().start[1];
  EXPECT_TRUE(is_single(n1));
  EXPECT_TRUE(is_single(n2));
  EXPECT_NEAR(n1, -3.535534, 5e-7);
  EXPECT_NEAR(n2, 3.535534, 5e-7);
  EXPECT_NE(n2, 5.0 / std::sqrt(2.0));  // not the double value
  EXPECT_DOUBLE_EQ(next().end[0], 10 + n1);
  EXPECT_DOUBLE_EQ(next().end[1], 10 + n2);
  EXPECT_EQ(next().start[2], 1.0);  // the normal axis as programmed
  EXPECT_EQ(next().end[2], 2.0);
  EXPECT_EQ(next().feed, 500.0);

  // Start-up: the start stays programmed; cancel: from the current element's end to the
  // programmed end.
  adjust_offset_move(0);
  expect_vec(next().start, 0, 0, 1);
  EXPECT_DOUBLE_EQ(next().end[0], 10 + n1);
  BlockSnapshots.current_element.end = {7, 8, 9};
  adjust_offset_move(2);
  expect_vec(next().start, 7, 8, 1);
  expect_vec(next().end, 10, 10, 2);
  // G42 turns the normal round.
  CutterCompState.radius_offset = -5.0;
  adjust_offset_move(1);
  EXPECT_EQ(next().start[0], -n1);
  EXPECT_EQ(next().start[1], -n2);
}

TEST_F(Elements, BlockWithoutPlaneMotionHasNoNormal) {
  CutterCompState.radius_offset = 5.0;
  line_block({-20, -20, 0}, {-20, -20, -5});
  for (int mode : {0, 1}) {
    adjust_offset_move(mode);
    expect_vec(next().start, -20, -20, 0);
    expect_vec(next().end, -20, -20, -5);
  }
}

TEST_F(Elements, ArcRadiiChangeWithTheDirection) {
  struct Case {
    int motion;
    double offset;
    double radius;  // compensated radius of an arc of radius 10
  } cases[] = {{2, 5, 15}, {3, 5, 5}, {2, -5, 5}, {3, -5, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "G0" << c.motion << " offset " << c.offset);
    CutterCompState.radius_offset = c.offset;
    // A quarter from (10,0) to (0,10) about the origin (G03), or back the long way (G02).
    arc_block(c.motion, {10, 0, 0}, {0, 10, 0}, {0, 0, 0});
    double length = NcMove.arc_length;
    adjust_offset_move(1);
    EXPECT_DOUBLE_EQ(next().start_radius, c.radius);
    EXPECT_DOUBLE_EQ(next().end_radius, c.radius);
    expect_vec(next().start, c.radius, 0, 0);
    expect_vec(next().end, 0, c.radius, 0);
    EXPECT_NEAR(next().arc_length, length * c.radius / 10, 1e-12);
    // Start-up keeps the programmed start, cancel the programmed end.
    adjust_offset_move(0);
    EXPECT_DOUBLE_EQ(next().start_radius, 10.0);
    expect_vec(next().start, 10, 0, 0);
    EXPECT_DOUBLE_EQ(next().end_radius, c.radius);
    EXPECT_NEAR(next().arc_length, length * (10 + c.radius) / 20, 1e-12);
    adjust_offset_move(2);
    EXPECT_DOUBLE_EQ(next().start_radius, c.radius);
    EXPECT_DOUBLE_EQ(next().end_radius, 10.0);
    expect_vec(next().end, 0, 10, 0);
  }
}

TEST_F(Elements, ConcaveArcFeed) {
  CutterCompState.radius_offset = 5.0;  // G41
  arc_block(3, {20, 0, 0}, {-20, 0, 0}, {0, 0, 0}, 1000);  // concave: radius 15
  adjust_offset_move(1);
  EXPECT_DOUBLE_EQ(next().feed, 750.0);
  adjust_offset_move(2);
  EXPECT_DOUBLE_EQ(next().feed, 750.0);
  adjust_offset_move(0);  // not at start-up
  EXPECT_DOUBLE_EQ(next().feed, 1000.0);
  ControllerDef.concave_arc_feed = 0;  // "CONCAVE-ARC FEED" "KEEP"
  adjust_offset_move(1);
  EXPECT_DOUBLE_EQ(next().feed, 1000.0);
  ControllerDef.concave_arc_feed = 1;
  arc_block(2, {20, 0, 0}, {-20, 0, 0}, {0, 0, 0}, 1000);  // convex: radius 25
  adjust_offset_move(1);
  EXPECT_DOUBLE_EQ(next().feed, 1000.0);
}

TEST_F(Elements, ReversedArcIsErrorSixOnlyWhenChecked) {
  CutterCompState.radius_offset = 5.0;
  arc_block(3, {3, 0, 0}, {0, 3, 0}, {0, 0, 0});  // G03 R3 under G41 D5
  adjust_offset_move(1);
  EXPECT_DOUBLE_EQ(next().start_radius, -2.0);
  EXPECT_DOUBLE_EQ(next().end_radius, -2.0);
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  ControllerDef.check_reverse_arc = 1;
  adjust_offset_move(1);
  EXPECT_EQ(NcStatus.error_code, kAlarmReverseArc);
  // Exactly zero is not reversed.
  NcStatus.error_code = kNoAlarm;
  arc_block(3, {5, 0, 0}, {0, 5, 0}, {0, 0, 0});
  adjust_offset_move(1);
  EXPECT_EQ(next().start_radius, 0.0);
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
}

struct Corners : NcTest {
  static void block(BlockSnapshot& s, int motion, Vec start, Vec end, Vec start_dir = {},
                    Vec end_dir = {}) {
    s.motion = motion;
    s.start = start;
    s.end = end;
    s.start_dir = start_dir;
    s.end_dir = end_dir;
  }
  static int outside(double offset) {
    CutterCompState.radius_offset = offset;
    classify_comp_corner();
    return CutterCompState.outside_corner;
  }
};

TEST_F(Corners, ClassifyTurnsForEitherSide) {
  BlockSnapshotsRecord& s = BlockSnapshots;
  struct Case {
    const char* what;
    Vec previous_end, current_end;  // lines from (0,0) to (0,10), then on to current_end
    int g41, g42;
  } cases[] = {
      {"right turn", {0, 10, 0}, {10, 10, 0}, 1, 0},
      {"left turn", {0, 10, 0}, {-10, 10, 0}, 0, 1},
      {"straight on", {0, 10, 0}, {0, 20, 0}, 0, 0},
      {"reversal", {0, 10, 0}, {0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    block(s.previous_block, 1, {0, 0, 0}, c.previous_end);
    block(s.current_block, 1, c.previous_end, c.current_end);
    EXPECT_EQ(outside(5.0), c.g41);
    EXPECT_EQ(outside(-5.0), c.g42);
  }
  // Arcs: a G02 quarter ending at (10,0) about the origin runs downwards there (end vector
  // (1,0) turned by -90 degrees); a G03 arc starting there from the same centre runs up.
  block(s.previous_block, 2, {0, 10, 0}, {10, 0, 0}, {0, 1, 0}, {1, 0, 0});
  block(s.current_block, 1, {10, 0, 0}, {0, 0, 0});  // then left (-x): a right turn
  EXPECT_EQ(outside(5.0), 1);
  block(s.current_block, 3, {10, 0, 0}, {0, 10, 0}, {1, 0, 0}, {0, 1, 0});  // reversal
  EXPECT_EQ(outside(5.0), 0);
  EXPECT_EQ(outside(-5.0), 0);
}

TEST_F(Corners, CornerPointsTable) {
  struct Case {
    const char* what;
    int type;
    Vec p, q, o;
    double radius;
    std::vector<Vec> points;
  };
  double r = 3.535534143447876;  // the single-precision offset of the (50,-50) line
  const double h = std::sqrt(0.5) * 5;
  Case cases[] = {
      {"90 degrees: the meeting point, then Q", 2, {-5, 50, 0}, {0, 55, 0}, {0, 50, 0}, 5,
       {{-5, 55, 0}, {0, 55, 0}}},
      {"135 degrees", 2, {-5, 50, 0}, {r, 50 + r, 0}, {0, 50, 0}, 5,
       {{-5, 55, 0}, {0, 50 + 2 * r, 0}, {r, 50 + r, 0}}},
      {"135 degrees, G42", 3, {5, 50, 0}, {-r, 50 + r, 0}, {0, 50, 0}, 5,
       {{5, 55, 0}, {0, 50 + 2 * r, 0}, {-r, 50 + r, 0}}},
      {"45 degrees: tan 22.5", 2, {-5, 0, 0}, {-h, h, 0}, {0, 0, 0}, 5,
       {{-5, 5 * std::tan(pi / 8), 0}, {-h, h, 0}}},
      {"a reflex turn counts the long way", 2, {-5, 0, 0}, {0, -5, 0}, {0, 0, 0}, 5,
       {{-5, 5, 0}, {5, -5, 0}, {0, -5, 0}}},
      {"P next to Q", 2, {1, 1, 0}, {1.0004, 1.0005, 0}, {0, 0, 0}, 5, {{1.0004, 1.0005, 0}}},
      {"cos 1 or more", 2, {5, 0, 0}, {5.1, 0, 0}, {0, 0, 0}, 5, {{5.1, 0, 0}}},
      // Just above 90 degrees by one unit of the angle: Q - tQ equals P + tP and is dropped.
      {"equal second point", 2, {-4, 0, 0}, {2.1292565117247973e-16, 4, 0}, {0, 0, 0}, 4,
       {{-4, 4, 0}, {2.1292565117247973e-16, 4, 0}}},
      {"normal axis of P, then of Q", 2, {-5, 50, 1}, {r, 50 + r, 2}, {0, 50, 0}, 5,
       {{-5, 55, 1}, {0, 50 + 2 * r, 2}, {r, 50 + r, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompCornerMoves moves;
    comp_corner_points(c.type, c.p, c.q, c.o, c.radius, 0, 1, moves);
    ASSERT_EQ(moves.count, int(c.points.size()));
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(moves.types[i], 1);
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(moves.points[i][k], c.points[i][k], 1e-12);
    }
  }
  // 135 degrees to four places as the fixture prints them.
  CompCornerMoves m;
  comp_corner_points(2, {-5, 50, 0}, {r, 50 + r, 0}, {0, 50, 0}, 5.0, 0, 1, m);
  EXPECT_NEAR(m.points[1][1], 57.0711, 5e-5);
  EXPECT_NEAR(m.points[2][0], 3.5355, 5e-5);
  EXPECT_NEAR(m.points[2][1], 53.5355, 5e-5);
}

// Whole programs through next_motion.
struct CompPrograms : CompTest {};

TEST_F(CompPrograms, TwelveZOnlyBlocksAfterG41) {
  for (int pre_read : {0, 10}) {
    SCOPED_TRACE(pre_read);
    std::string text = "%\nG90 G17 G01 F500.\nG41 D1\n";
    for (int z = 1; z <= 12; ++z) text += "Z-" + std::to_string(z) + ".\n";
    text += "X0 Y0\nY50.\nG40 X-20. Y50.\n%\n";
    program(text, pre_read);
    size_t largest_buffer = 0;
    std::vector<CompMove> moves;
    CompMove m{};
    while (NcStatus.end_state < 2 && NcStatus.error_code == kNoAlarm) {
      if (step(m)) moves.push_back(m);
      largest_buffer = std::max(largest_buffer, CutterCompState.lookahead_lines.size());
    }
    // The Z levels -1 to -12 in order, every one; without look-ahead the first is the
    // start-up move, which also moves in the plane.
    std::vector<double> levels;
    for (const CompMove& move : moves)
      if (move.end[2] != move.start[2]) levels.push_back(move.end[2]);
    ASSERT_EQ(levels.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(levels[size_t(i)], -(i + 1));
    ASSERT_EQ(moves.size(), 15u);  // 12 Z moves, the start-up, X0 Y0's element, the cancel
    expect_end(moves.back(), -20, 50, -12);
    if (pre_read) {
      EXPECT_EQ(largest_buffer, 15u);  // the G41 line, 12 Z lines, X0 Y0 and Y50.
      EXPECT_EQ(moves[0].start, (Vec{-20, -20, 0}));  // the Z moves where the tool stands
      expect_end(moves[11], -20, -20, -12);
    }
  }
}

TEST_F(CompPrograms, EndOfRecordAfterACancelWithoutPlaneMotion) {
  // "ONLY G40" "OFFSET": the G40 waits for a plane block, but the record ends first: the
  // cancel move still comes out, to the programmed point.
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nY50.\nG40\n%\n");
  std::vector<CompMove> moves = run();
  ASSERT_EQ(moves.size(), 3u);
  expect_end(moves[0], -5, 0, 0);
  expect_end(moves[1], -5, 50, 0);
  EXPECT_EQ(moves[2].line, 5);
  expect_end(moves[2], 0, 50, 0);
  EXPECT_EQ(CutterCompState.state, 0);
}

TEST_F(CompPrograms, ContourContinuesAcrossASubprogramFile) {
  // The square of the golden files with its middle sides in the file O0007, which ends
  // without M99.
  dir.write("O0007", "X50.\nY0\n");
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nY50.\nM198 P7\nX0\nG40 X-20. Y-20.\n%\n");
  SubprogramStack.folder = dir.path;
  std::vector<CompMove> moves = run();
  const double ends[][2] = {{-5, 0},  {-5, 50}, {-5, 55}, {0, 55},  {50, 55}, {55, 55},
                            {55, 50}, {55, 0},  {55, -5}, {50, -5}, {0, -5},  {-20, -20}};
  ASSERT_EQ(moves.size(), std::size(ends));
  for (size_t i = 0; i < moves.size(); ++i) expect_end(moves[i], ends[i][0], ends[i][1], 0);
}

TEST_F(CompPrograms, ReversedArcNamesItsOwnLine) {
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nX10.\nG03 X13. Y3. R3.\nX20.\n%\n");
  ControllerDef.check_reverse_arc = 1;
  run();
  EXPECT_EQ(NcStatus.error_code, kAlarmReverseArc);
  EXPECT_EQ(NcSourceState.move_line, 5);
}

// The inside-corner connection, its record and the "CHECK RADIUS OFFSET" words. Each case
// runs in a private folder, where "alarm.txt" would be written.
struct Interference : CompTest {
  TempDir cwd_dir;
  ScopedCwd cwd{cwd_dir.path};
  // The 3 mm slot of the golden files (one line later), or a reversal (0,0)-(10,0)-(0,0)
  // with offset d, its corner made when line 5 is read.
  void slot() { program("%\nG90 G01 F500.\nX-10. Y0\nG41 D1 X0 Y0\nX50.\nY3.\nX0\nG40 X-10.\n%\n"); }
  void reversal(float d) {
    program("%\nG90 G01 F500.\nG41 D2 X0 Y0\nX10.\nX0\nG40 X-20.\n%\n");
    ToolOffsetMemory.d_geometry[2] = d;
  }
  // Runs until the line number has been read; returns the flag then.
  int flag_after_line(int line) {
    CompMove m{};
    while (NcSourceState.file_line < line && NcStatus.end_state < 2) step(m);
    return CutterCompState.radius_interference;
  }
  bool alarm_file_exists() {
    for (const auto& e : std::filesystem::directory_iterator(cwd_dir.path))
      if (e.path().filename().string().rfind("alarm.txt", 0) == 0) return true;
    return false;
  }
};

TEST_F(Interference, StopAloneRaisesTheFlagWithoutAFile) {
  slot();
  ControllerDef.check_radius_offset = {1, 1, 0, 0};  // "STOP"
  EXPECT_EQ(flag_after_line(5), 0);
  EXPECT_EQ(flag_after_line(6), 1);  // the corner (50,5)-(45,0) is made when line 6 is read
  run();
  EXPECT_EQ(close_radius_alarm_file(), -1);
  EXPECT_FALSE(alarm_file_exists());
}

TEST_F(Interference, NothingInTheCheckRunOrWithoutAWord) {
  for (int check_run : {1, 0}) {
    slot();
    NcStatus.check_run = check_run;
    ControllerDef.check_radius_offset = {check_run, 0, check_run, 0};  // "LIST" in the check run
    std::vector<CompMove> moves;
    CompMove m{};
    int flag = 0;
    while (NcStatus.end_state < 2) {
      if (step(m)) moves.push_back(m);
      flag |= CutterCompState.radius_interference;
    }
    EXPECT_EQ(flag, 0);
    ASSERT_GE(moves.size(), 4u);
    expect_end(moves[3], 45, 0, 0);  // the connection is made all the same
  }
  EXPECT_EQ(close_radius_alarm_file(), -1);
  EXPECT_FALSE(alarm_file_exists());
}

TEST_F(Interference, SmallGapsAndEqualPoints) {
  ControllerDef.check_radius_offset = {1, 0, 1, 0};  // "LIST"
  // Offset 0.004: P (10,0.004) and Q (10,-0.004) differ by 0.008: a connection, no record.
  reversal(0.004f);
  flag_after_line(5);
  EXPECT_EQ(CutterCompState.radius_interference, 0);
  EXPECT_EQ(MoveQueue.cycle_count, 1);
  EXPECT_NEAR(MoveQueue.cycle_points[0][1], -0.004, 1e-9);
  // Offset 0.0002: both points round to the same counts: nothing at all.
  reversal(0.0002f);
  flag_after_line(5);
  EXPECT_EQ(MoveQueue.cycle_count, 0);
  // Offset 0.02: a record.
  reversal(0.02f);
  flag_after_line(5);
  EXPECT_EQ(CutterCompState.radius_interference, 1);
  run();
  EXPECT_EQ(close_radius_alarm_file(), 1);
  EXPECT_EQ(cwd_dir.read("alarm.txt"),
            "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(0.020) OFFSET\n"
            "5:X0\n");
}

TEST_F(Interference, FailedCloseKeepsNoFile) {
  slot();
  ControllerDef.check_radius_offset = {1, 0, 2, 0};  // "OPEN"
  run();
  ASSERT_NE(InterferenceLog.alarm_file, nullptr);
  EXPECT_FALSE(std::filesystem::exists(cwd_dir.file("alarm.txt")));  // still the temporary
  files_inject_commit_failures(1);
  EXPECT_EQ(close_radius_alarm_file(), 0);
  EXPECT_EQ(InterferenceLog.alarm_file, nullptr);
  EXPECT_FALSE(alarm_file_exists());
}

TEST_F(CompPrograms, G39FlagWaitsForAnOutsideCorner) {
  // G39 before an inside corner (a left turn under G41) is kept for the next outside one.
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nX50.\nG39\nY50.\nX100.\nY0\nG40 X120.\n%\n");
  std::vector<CompMove> moves = run();
  int arcs = 0;
  for (const CompMove& m : moves) {
    if (m.motion != kMotionClockwise) continue;
    ++arcs;
    EXPECT_EQ(m.line, 7);  // made when X100. is read: the corner at (50,50)
    expect_end(m, 50, 55, 0);
  }
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(NcModalState.corner_arc, 0);
}

}  // namespace
