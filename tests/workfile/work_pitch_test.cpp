// The pitch of a new work box: the fixed pitch, the automatic choice over the candidate
// list with its node limit and minimum, and the move pitch that follows it.
#include <gtest/gtest.h>

#include "engine/engine_records.h"
#include "records/config_settings.h"
#include "records/workfile.h"
#include "workfile/work_pitch.h"

namespace {

// The pitch choice reads and writes global records, so they are reset on both sides of a test and
// no setting or chosen pitch reaches the next one.
struct WorkPitchTest : ::testing::Test {
  void SetUp() override { reset_engine_records(); }
  void TearDown() override { reset_engine_records(); }
};

// The low corner stays at 0, 0, so ex and ey are the extents themselves, and a negative value
// gives a reversed box.
void set_box(double ex, double ey) { WorkBox = {0, 0, -10, ex, ey, 0}; }

TEST_F(WorkPitchTest, AutomaticChoice) {
  struct Row {
    const char* name;
    double ex, ey;
    int limit;
    double minimum;
    double previous;
    double expected;
  };
  // Each candidate is judged by its node count, extent / pitch + 1 per side. In the thin row 0.5
  // gives 3 x 20001 = 60003 nodes, over 40000, while 1.0 gives 2 x 10001 = 20002. In the
  // single-precision row 10001 x 10001 is really 100020001, but floats of that size are 8 apart,
  // so it rounds to 100020000 and equals the limit, which still passes.
  const Row rows[] = {
      {"100 x 100: 0.5 gives 40401 nodes, 1.0 gives 10201", 100, 100, 20000, 0, 7, 1.0},
      {"1 x 1: 0.005 gives 201 x 201, 0.01 gives 101 x 101", 1, 1, 20000, 0, 7, 0.01},
      {"10.0 still too fine: the previous pitch stays", 1e6, 1e6, 20000, 0, 7, 7},
      {"an extent beyond every count keeps the previous pitch", 1e300, 1e300, 20000, 0, 7, 7},
      {"a degenerate box: 2 x 2 for every candidate", 0, 0, 20000, 0, 7, 0.001},
      {"a reversed box counts 2 nodes", -50, -50, 20000, 0, 7, 0.001},
      {"the minimum raises a finer choice", 1, 1, 20000, 0.05, 7, 0.05},
      {"the minimum includes an equal pitch", 1, 1, 20000, 0.01, 7, 0.01},
      {"the minimum also raises a kept pitch", 1e6, 1e6, 20000, 9, 7, 9},
      {"single-precision product: 10001 x 10001 reads as 100020000", 10000, 10000, 100020000,
       0, 7, 1.0},
      {"thin and long: 3 x 20001 at 0.5 is too many", 1, 10000, 40000, 0, 7, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_engine_records();
    set_box(r.ex, r.ey);
    DefineSettings.work_pitch_auto = 1;
    DefineSettings.work_node_limit = r.limit;
    DefineSettings.minimum_work_pitch = r.minimum;
    // The previous pitch is what remains when no candidate fits. A 7 coming back therefore shows
    // that nothing was chosen, since no other row expects it.
    DefineSettings.work_pitch = r.previous;
    choose_work_pitch();
    EXPECT_EQ(DefineSettings.work_pitch, r.expected);
    EXPECT_EQ(WorkModel.pitch, r.expected);
    EXPECT_EQ(DefineSettings.move_pitch, 0.0);  // a fixed move pitch stays
  }
}

TEST_F(WorkPitchTest, FixedPitchAndTheMovePitch) {
  struct Row {
    const char* name;
    int automatic;
    double pitch;
    int move_auto;
    double expected_pitch, expected_move;
  };
  // The minimum of 0.05 applies to the automatic choice only, so a fixed 0.01 stays.
  const Row rows[] = {
      {"fixed 0.01 is not raised to the minimum", 0, 0.01, 0, 0.01, 3.0},
      {"fixed pitch with AUTO 0.5 moves", 0, 0.8, 1, 0.8, 0.4},
      {"automatic pitch with AUTO 0.5 moves", 1, 7, 1, 1.0, 0.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_engine_records();
    set_box(100, 100);
    DefineSettings.work_pitch_auto = r.automatic;
    DefineSettings.work_node_limit = 20000;
    DefineSettings.minimum_work_pitch = 0.05;
    DefineSettings.work_pitch = r.pitch;
    DefineSettings.move_pitch = 3.0;
    DefineSettings.move_pitch_auto = r.move_auto;
    DefineSettings.move_pitch_factor = 0.5;
    choose_work_pitch();
    EXPECT_EQ(WorkModel.pitch, r.expected_pitch);
    // With the automatic move pitch on, it is the final work pitch times the factor: 0.8 x 0.5 =
    // 0.4 and 1.0 x 0.5 = 0.5. Otherwise the 3.0 set above has to survive.
    EXPECT_EQ(DefineSettings.move_pitch, r.expected_move);
  }
}

}  // namespace
