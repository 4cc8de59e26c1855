// The fast run's table in the test process: the progress captions, the repaints of mode 2
// (one per move cut whole) and of mode 3 (none), the stop key of mode 3 read once per turn,
// and the moves that go to sub-steps (a ball's helix, the radius mill, the scribing tool).
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tool_profile.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_codes.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/run.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/turn_fixture.h"

namespace {

// Into the work, three sides of a square at Z-1 (lines at one height: whole moves), out.
constexpr const char* kSquare = "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nX15.\nY15.\nX5.\nM30\n%\n";

struct FastTableTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    SideEffects.foreground = true;
  }
  static intptr_t fast(uintptr_t id = kCmdFastResultMachining) {
    return run_fast_machining(AppWindows.main_window, id);
  }
  static void use(int pocket) {
    set_current_tool(pocket, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = pocket;
  }
};

TEST_F(FastTableTest, ProgressCaptionsByTheInterfaceLanguage) {
  AppState.batch_mode = 1;  // the batch progress display: the caption as the window title
  DefineSettings.progress_bar = 1;
  for (int english : {0, 1}) {
    SCOPED_TRACE(english);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.english_ui = english;
    program(kSquare);
    fast();
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    ASSERT_FALSE(SideEffects.titles.empty());
    EXPECT_EQ(SideEffects.titles.front().rfind(english ? "Cutting" : "加工状況", 0), 0u)
        << SideEffects.titles.front();
  }
}

TEST_F(FastTableTest, Mode2RepaintsOncePerWholeMoveAndMode3Never) {
  const struct {
    uintptr_t id;
    int repaints;  // the plunge's one sub-step and the three sides cut whole
  } cases[] = {{kCmdFastSkipMachining, 4}, {kCmdFastResultMachining, 0}};
  std::vector<float> cut[2];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = true;
    program(kSquare);
    fast(c.id);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(RunControl.whole_moves, 3);
    EXPECT_EQ(RunControl.sub_steps, 1);
    EXPECT_EQ(count_events("view:repaint"), c.repaints);
    cut[c.id == kCmdFastResultMachining] = heights();
  }
  EXPECT_TRUE(cut[0] == cut[1]);
}

TEST_F(FastTableTest, TheStopKeyOfMode3ActsAtTheNextTurn) {
  // A flat tool's helix of many sub-steps, then a side at its depth. Mode 3 reads the key
  // once at the top of every turn, never between sub-steps: read 5 is the turn after the
  // helix, which is cut whole before the run stops.
  const char* nc = "%\nG00 X10. Y10. Z5.\nG01 Z0. F100\nG03 X10. Y10. I-4. J0. Z-2.\nG01 X25.\nM30\n%\n";
  program(nc);
  fast();
  ASSERT_EQ(RunState.end_reason, END_NORMAL);
  ASSERT_EQ(RunControl.whole_moves, 1);  // the side
  const std::vector<float> whole = heights();
  const int64_t all_steps = RunControl.sub_steps;

  make_turn_work();
  ToolPosition = {0.0, 0.0, 50.0};
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  SideEffects.foreground = true;
  SideEffects.key_tap_at_read[size_t(DefineSettings.escape_key)] = 5;
  program(nc);
  fast();
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.stop_position, (std::array<double, 3>{10.0, 10.0, -2.0}));
  EXPECT_EQ(RunControl.whole_moves, 0);
  EXPECT_EQ(RunControl.sub_steps, all_steps);  // the plunge and the helix's 26
  for (int r = 0; r < kNy; ++r)  // the helix, all of it, off the side's rows
    for (int c = 0; c < kNx && std::abs(r - 10) > 2; ++c)
      ASSERT_EQ(height(c, r), whole[size_t(r * kNx + c)]) << c << "," << r;
  EXPECT_LT(height(2, 10), -0.5f);
  EXPECT_LT(height(6, 15), -0.5f);
  EXPECT_EQ(height(20, 10), 0.0f);  // the side behind the stop is not cut
  EXPECT_LT(whole[10 * kNx + 20], -1.0f);
}

TEST_F(FastTableTest, BallHelixRadiusMillAndScribeGoToSubSteps) {
  add_tool(8, kRadiusMillTool, 6.0);  // a ring of 1.5 round a disc of 1 at 0.5 up
  ToolTable.tools[8].corner_radius = 1.5f;
  ToolTable.tools[8].corner_offset = 1.0f;
  ToolTable.tools[8].corner_height = 0.5f;
  add_tool(9, kScribingTool, 2.0);
  const struct {
    const char* name;
    int pocket;
    const char* nc;
    int64_t sub_steps;  // trunc(L / 1 + 0.99) of the move after its plunge
  } cases[] = {
      // From (10, 10): down to Z-1 in one sub-step, then the move.
      // One turn of radius 4 from Z-1 down to Z-2: L = hypot(8 pi, 1) = 25.15.
      {"ball helix", 2, "G03 X10. Y10. I-4. J0. Z-2.", 26},
      {"radius mill line", 8, "G01 X20.", 10},
      {"radius mill arc", 8, "G03 X6. Y14. I-4. J0.", 7},
      {"scribe line", 9, "G01 X20.", 10},
      {"scribe arc", 9, "G03 X6. Y14. I-4. J0.", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_turn_work();
    use(c.pocket);
    ToolPosition = {10.0, 10.0, 5.0};
    program(std::string("%\nG01 Z-1. F100\n") + c.nc + "\nM30\n%\n");
    fast();
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(RunControl.whole_moves, 0);
    EXPECT_EQ(RunControl.sub_steps, 1 + c.sub_steps);
    EXPECT_GT(count_below_top(), 10);
  }
}

}  // namespace
