// next_motion with the rapid split and cycle queues filled by the real splitting and
// expansion: what each call hands out, the start the moves keep, and a long incremental
// repeat that passes through a queue of one hole at a time.
#include <string>
#include <vector>

#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/run.h"
#include "nc/nc_fixture.h"

namespace {

struct Move {
  int motion;
  Vec start, end;
  int line;
};

struct NextMotionQueues : NcTest {
  TempDir dir;

  void program(const std::string& text, const Vec& tool = {0, 0, 50}) {
    ControllerDef.eor_char = '%';
    dir.write("prog.nc", text);
    ToolPosition = tool;
    reset_interpreter_state();
    open_nc(dir.file("prog.nc"));
    SubprogramStack.folder = dir.path;
  }
  // One call; the move it yields, if any (the call that reads the end of record moves
  // nothing).
  static bool step(Move& m) {
    next_motion();
    if (NcStatus.error_code || !NcStatus.record_start || NcStatus.record_mark) return false;
    if (NcStatus.end_state >= 2) return false;
    m = {NcModalState.motion, NcMove.start, NcMove.end, NcSourceState.move_line};
    return true;
  }
  // Every move until the end, with the largest cycle queue count seen.
  static std::vector<Move> run(int* largest_queue = nullptr) {
    std::vector<Move> moves;
    int largest = 0;
    while (NcStatus.end_state < 2) {
      Move m;
      if (step(m)) moves.push_back(m);
      largest = std::max(largest, MoveQueue.cycle_count);
      if (moves.size() > 100000) break;
    }
    if (largest_queue) *largest_queue = largest;
    return moves;
  }
};

TEST_F(NextMotionQueues, SplitPointsKeepTheBlockStart) {
  ControllerDef.g00_mode = 1;
  program("%\nG00 X10. Y4.\nG01 X0 F100\n%\n", {0, 0, 0});
  const std::vector<Move> m = run();
  ASSERT_EQ(m.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(m[size_t(i)].motion, kMotionRapid);
    EXPECT_EQ(m[size_t(i)].start, (Vec{0, 0, 0}));  // the block's start during its points
    EXPECT_EQ(m[size_t(i)].line, 2);
  }
  EXPECT_EQ(m[0].end, (Vec{4, 4, 0}));
  EXPECT_EQ(m[1].end, (Vec{10, 4, 0}));
  EXPECT_EQ(m[2].start, (Vec{10, 4, 0}));
  EXPECT_EQ(m[2].line, 3);
}

TEST_F(NextMotionQueues, Async2PointsAreMadeAtHandOut) {
  ControllerDef.g00_mode = 2;
  DefineSettings.move_pitch = 10.0;
  program("%\nG00 X100. Y10.\n%\n", {0, 0, 0});
  const std::vector<Move> m = run();
  ASSERT_EQ(m.size(), 10u);
  EXPECT_NEAR(m[1].end[1], 7.2982, 1e-4);
  EXPECT_EQ(m[9].end, (Vec{100, 10, 0}));
  EXPECT_EQ(MoveQueue.rapid_count, 0);
}

TEST_F(NextMotionQueues, OnlyTheFirstCyclePointIsSplit) {
  ControllerDef.g00_mode = 1;
  program("%\nG91 G99 G81 X10. Y4. R-48. Z-12. L2 F100\n%\n");
  const std::vector<Move> m = run();
  const std::vector<Vec> ends = {{4, 4, 50},  {10, 4, 50}, {10, 4, 2}, {10, 4, -10},
                                 {10, 4, 50}, {20, 8, 50}, {20, 8, 2}, {20, 8, -10},
                                 {20, 8, 50}};
  ASSERT_EQ(m.size(), ends.size());
  for (size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(m[i].end, ends[i]) << i;
  EXPECT_EQ(m[1].start, (Vec{0, 0, 50}));  // a split point
  EXPECT_EQ(m[2].start, (Vec{10, 4, 50}));
  EXPECT_EQ(m[5].start, (Vec{10, 4, 50}));
}

TEST_F(NextMotionQueues, LongIncrementalRepeatThroughASmallQueue) {
  program("%\nG91 G83 X10. R-48. Z-12. Q4. L400 F100\nG90 G80 G00 X0\n%\n");
  int largest = 0;
  const std::vector<Move> m = run(&largest);
  ASSERT_EQ(m.size(), 99u * 10 + 7 + 300 * 4 + 1);
  EXPECT_LE(largest, 10);  // one hole at a time
  // Hole 400 drills in one feed and returns to the initial level.
  const size_t last = m.size() - 2;
  EXPECT_EQ(m[last - 3].end, (Vec{4000, 0, 50}));
  EXPECT_EQ(m[last - 1].motion, kMotionLine);
  EXPECT_EQ(m[last - 1].end, (Vec{4000, 0, -10}));
  EXPECT_EQ(m[last].end, (Vec{4000, 0, 50}));
  EXPECT_EQ(m.back().end, (Vec{0, 0, 50}));
  EXPECT_EQ(m.back().line, 3);
  for (size_t i = 0; i + 1 < m.size(); ++i) {
    EXPECT_EQ(m[i].line, 2);
    if (i > 0) {
      EXPECT_EQ(m[i].start, m[i - 1].end) << i;
    }
  }
}

TEST_F(NextMotionQueues, AnIncrementalRepeatIsOneBlockUntilItsLastHole) {
  // Between two holes the cycle queue is not drained: its count and read index stay above
  // 0, as the run's block-boundary test and the end-of-input state need, with and without
  // "PRE READ", and in a program that ends in the block without an end-of-record line.
  for (int pre_read : {0, 1})
    for (const char* tail : {"G90 G80 G00 X0\n%\n", ""}) {
      SCOPED_TRACE(std::to_string(pre_read) + (*tail ? " with a line after" : " ending in it"));
      ControllerDef.pre_read = pre_read;
      program(std::string("%\nG91 G81 X10. R-48. Z-12. L3 F100\n") + tail);
      std::vector<Move> holes;
      Move m;
      for (int call = 0; call < 40 && holes.size() < 12; ++call) {
        if (!step(m)) continue;
        holes.push_back(m);
        if (holes.size() < 12) {
          EXPECT_GT(MoveQueue.cycle_index, 0) << holes.size();
          EXPECT_GT(MoveQueue.cycle_count, 0) << holes.size();
        }
      }
      ASSERT_EQ(holes.size(), 12u);  // four points a hole
      EXPECT_EQ(MoveQueue.cycle_count, 0);
      EXPECT_EQ(MoveQueue.cycle_index, 0);
      for (int h = 0; h < 3; ++h)
        EXPECT_EQ(holes[size_t(4 * h + 2)].end, (Vec{10.0 + 10 * h, 0, -10}));
      for (const Move& hole : holes) EXPECT_EQ(hole.line, 2);
      const std::vector<Move> rest = run();
      EXPECT_EQ(rest.size(), *tail ? 1u : 0u);
      EXPECT_EQ(NcStatus.end_state, 2);
    }
  ControllerDef.pre_read = 0;
}

TEST_F(NextMotionQueues, ResetDropsTheHolesToCome) {
  program("%\nG91 G81 X10. R-48. Z-12. L50 F100\n%\n");
  Move m;
  for (int i = 0; i < 6; ++i) step(m);
  EXPECT_GT(MoveQueue.cycle_holes_left, 0);
  program("%\nG01 X5. F100\n%\n");
  EXPECT_EQ(MoveQueue.cycle_holes_left, 0);
  const std::vector<Move> moves = run();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].end, (Vec{5, 0, 50}));
}

}  // namespace
