// The fast run in the test process: pauses and their resumes (M00 by "G", a wait M code by
// timer 5, MAPFILE every turn), the run state while parked, the head's refusals and what a
// paused run ends with.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "support/run_driver.h"
#include "turn_fixture.h"
#include "engine/work_grid.h"
#include "records/config_tools.h"

namespace {

struct FastTurnTest : TurnTest {
  static intptr_t fast(uintptr_t id = kCmdFastResultMachining) {
    return run_fast_machining(AppWindows.main_window, id);
  }
};

TEST_F(FastTurnTest, M00ParksAndGResumesTheFastRunWhichEndsAsAnUnpausedOne) {
  DefineSettings.tool_clearance_mode = 2;
  DefineSettings.tool_clearance = 0.5;
  const char* body = "G00 X5. Y5. Z5.\nG01 Z-1. F100\nG01 X15.\nG01 Y12.\nM30\n%\n";
  program(std::string("%\n") + body);
  fast();
  ASSERT_EQ(RunState.resumable, 0);
  const std::vector<float> unpaused = heights();
  const int reason = RunState.end_reason;

  for (uintptr_t id : {kCmdFastSkipMachining, kCmdFastResultMachining}) {
    SCOPED_TRACE(id);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    RunState.stop_position_mode = 1;
    program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nM00\nG01 X15.\nM00\nG01 Y12.\nM30\n%\n");
    fast(id);
    ASSERT_EQ(RunState.resumable, 1);
    EXPECT_EQ(RunState.fast_run, 1);  // kept while parked: the resume posts the fast command
    EXPECT_EQ(RunState.run_mode, kRunSkip + int(id - kCmdFastSkipMachining));
    EXPECT_EQ(ToolProfile.tool_clearance_margin, 0.0);  // no margins while parked
    EXPECT_EQ(height(10, 5), 0.0f);                    // the move behind the stop waits
    EXPECT_EQ(SideEffects.timers.back().elapse_ms, 500u);
    // A classic command leaves the parked fast run alone.
    EXPECT_EQ(run(kCmdResultMachining), 0);
    EXPECT_EQ(RunState.resumable, 1);
    EXPECT_EQ(go_until_done(), 2);  // "G" posts the fast command of the mode twice
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.fast_run, 0);
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(RunState.end_reason, reason);
    EXPECT_EQ(ToolProfile.tool_clearance_margin, 0.5);  // margins back at the end
    EXPECT_TRUE(heights() == unpaused);
  }
}

// In skip mode every move shows its first position before it is cut: the air move, the
// pure-Z plunge and the move cut whole alike (then each sub-step of a move cut in them, and
// the run's end).
TEST_F(FastTurnTest, SkipModeShowsEveryMovesFirstPosition) {
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG01 X15.\nM30\n%\n");
  fast(kCmdFastSkipMachining);
  ASSERT_EQ(RunState.run_mode, kRunIdle);
  ASSERT_EQ(RunControl.whole_moves, 1);
  std::vector<std::string> drawn;
  for (const std::string& e : SideEffects.events)
    if (e.rfind("view:position:", 0) == 0) drawn.push_back(e);
  // The air move, the plunge and its one sub-step, the move cut whole, the end.
  EXPECT_EQ(drawn, std::vector<std::string>(5, "view:position:1"));
}

TEST_F(FastTurnTest, AWaitMCodeIsResumedByTimer5OnceItsFileIsGone) {
  WaitMCodeList.count = 1;
  WaitMCodeList.entries[0] = {50, "waitfile"};
  program("%\nG00 X5. Y5. Z5.\nM50\nG01 Z-1. F100\n%\n");
  fast();
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.external_wait, 1);
  EXPECT_EQ(SideEffects.timers.back().elapse_ms, 100u);
  EXPECT_EQ(press_go_key(), 0);
  EXPECT_EQ(tick_timer5(), 0);
  EXPECT_EQ(height(5, 5), 0.0f);
  std::remove("waitfile");
  EXPECT_EQ(tick_timer5(), 1);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.fast_run, 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(height(5, 5), -1.0f);
}

TEST_F(FastTurnTest, TheHeadRefusesAParkedClassicRunAndClearsTheDetailedReportFlag) {
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\n%\n");
  RunState.resumable = 1;
  RunState.fast_run = 0;
  RunState.run_mode = kRunResult;
  EXPECT_EQ(fast(), 0);
  EXPECT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.fast_run, 0);
  EXPECT_EQ(height(5, 5), 0.0f);
  RunState.resumable = 0;
  RunState.run_mode = kRunIdle;
  // No work: nothing at all.
  WorkModel.state = 0;
  EXPECT_EQ(fast(), 0);
  EXPECT_EQ(RunState.fast_run, 0);
  EXPECT_TRUE(SideEffects.events.empty());
  // A fresh head clears the flag an earlier classic run with "interference2.txt" left.
  WorkModel.state = 1;
  InterferenceLog.use_interference2 = 1;
  fast();
  EXPECT_EQ(InterferenceLog.use_interference2, 0);
  EXPECT_EQ(height(5, 5), -1.0f);
}

TEST_F(FastTurnTest, MapfileParksEveryTurnWithoutGreyingAndEndsWithState2) {
  alignas(8) PositionExchangeBlock exchange{};
  SyncMapping = {};
  SyncMapping.exchange_block = &exchange;
  SyncSettings.sync_mode = 2;
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG01 X15.\n%\n");
  fast();
  int parks = 0;
  while (RunState.resumable == 1 && parks < 20) {
    ++parks;
    EXPECT_EQ(exchange.state, 1);
    EXPECT_EQ(RunState.fast_run, 1);
    EXPECT_EQ(SideEffects.timers.back().elapse_ms, 0u);
    exchange.state = 0;  // the peer has taken the position
    ASSERT_EQ(tick_timer5(), 1);
  }
  EXPECT_GE(parks, 3);  // one per turn
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(exchange.state, 2);
  EXPECT_EQ(RunState.fast_run, 0);
  EXPECT_EQ(height(10, 5), -1.0f);
  EXPECT_EQ(count_events("menus:run-disabled"), 0);
  SyncSettings.sync_mode = 0;
  SyncMapping = {};
}

// Mode 3 cuts the sub-steps of a flat tool's ramps in one pass; with the pass switched off
// every sub-step is cut on its own. Both leave the same bytes.
struct OnePassOutcome {
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  std::vector<int32_t> lines;
  int64_t sub_steps, one_pass;
  int step_state, end_reason, state;
};

TEST_F(FastTurnTest, OnePassRampsLeaveWhatOneCutPerSubStepLeaves) {
  // Ramps down and up, diagonal, along each axis, off the grid edge and out of it, a shallow
  // one shorter than the tool, a plunge between them; a ramp with a wait between (G04);
  // helices down (a full turn, a half turn) and up past the grid's edge.
  const std::string nc =
      "%\nG00 X-1. Y2. Z1.\nG01 X9. Y7. Z-2. F300\nG01 X3. Y11. Z-0.4\nG01 X3.2 Z-0.41\n"
      "G01 Y-2. Z-3.\nG01 X12.5 Y1. Z-1.7\nG01 Z-4.\nG01 X5. Y3. Z-0.5\nG04 X0.1\n"
      "G01 X-3. Y9. Z-5.\nG00 Z5.\nG00 X8. Y6.\nG01 Z0.5\n"
      "G03 X8. Y6. I-2.5 J0. Z-1.5\nG02 X11. Y9. I3. J0. Z-2.5\nG02 X11. Y9. I0. J-6. Z-1.\n"
      "G00 Z5.\nM30\n%\n";
  const struct {
    const char* name;
    int arbor, edge_check, tool;
    double move_pitch;
    bool one_pass_expected;
  } cases[] = {
      {"flat D2, arbor switch 0", 0, 0, 5, 0.13, true},
      // Sub-steps several columns apart, and many within one column: the walks from the
      // last position's row ends, long and short, and half-rows within the covered span.
      {"flat D2, sub-steps 0.7 apart", 0, 0, 5, 0.7, true},
      {"flat D2, sub-steps 0.011 apart", 0, 0, 5, 0.011, true},
      {"flat D4, arbor 3, holder clear", 3, 0, 1, 0.3, true},
      {"flat D4, height check OUTPUT", 3, 1, 1, 0.25, true},
      {"flat D4, height check STOP: sub-steps", 3, 2, 1, 0.25, false},
      {"ball D4: sub-steps", 0, 0, 7, 0.2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnePassOutcome out[2];
    for (int one_pass = 1; one_pass >= 0; --one_pass) {
      set_grid_geometry(71, 64, 0.2);
      WorkModel.top_z = 0.0;
      WorkModel.bottom_z = -20.0;
      ASSERT_EQ(alloc_work_grid(1), 1);
      WorkModel.allocated = 1;
      WorkModel.state = 1;
      init_work_model_view();
      fill_line_numbers();
      fill_cell_bytes();
      for (int i = 0; i < 71 * 64; ++i) WorkModel.heights[i] = i % 7 ? 0.0f : -0.05f * float(i % 13);
      CheckModes.arbor = c.arbor;
      CheckModes.edge_length = c.edge_check;
      DefineSettings.move_pitch = c.move_pitch;
      set_current_tool(c.tool, 0, WorkModel.pitch);
      CurrentTool.number = CurrentTool.selected_number = c.tool;
      ToolPosition = {0.0, 0.0, 50.0};
      RunControl.one_pass_sub_steps = one_pass;
      program(nc);
      fast();
      ASSERT_EQ(RunState.resumable, 0);
      const size_t n = size_t(WorkModel.node_count);
      OnePassOutcome& o = out[one_pass];
      o.heights.assign(WorkModel.heights, WorkModel.heights + n);
      o.cells.assign(WorkModel.cells, WorkModel.cells + n);
      o.lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
      o.sub_steps = RunControl.sub_steps;
      o.one_pass = RunControl.one_pass_moves;
      o.step_state = RunState.step_state;
      o.end_reason = RunState.end_reason;
      o.state = WorkModel.state;
      free_work_grid();
    }
    // Every ramp and helix of two sub-steps or more, or none.
    EXPECT_EQ(out[1].one_pass >= 9, c.one_pass_expected) << out[1].one_pass;
    if (!c.one_pass_expected) {
      EXPECT_EQ(out[1].one_pass, 0);
    }
    EXPECT_EQ(out[0].one_pass, 0);
    EXPECT_TRUE(out[1].heights == out[0].heights);
    EXPECT_TRUE(out[1].cells == out[0].cells);
    EXPECT_TRUE(out[1].lines == out[0].lines);
    for (size_t i = 0, shown = 0; i < out[0].heights.size() && shown < 4; ++i)
      if (out[1].heights[i] != out[0].heights[i] || out[1].lines[i] != out[0].lines[i] ||
          out[1].cells[i] != out[0].cells[i]) {
        ADD_FAILURE() << "node " << i % 71 << "," << i / 71 << ": one pass " << out[1].heights[i]
                      << " line " << out[1].lines[i] << " cell " << int(out[1].cells[i])
                      << ", sub-steps " << out[0].heights[i] << " line " << out[0].lines[i]
                      << " cell " << int(out[0].cells[i]);
        ++shown;
      }
    EXPECT_EQ(out[1].sub_steps, out[0].sub_steps);
    EXPECT_EQ(out[1].step_state, out[0].step_state);
    EXPECT_EQ(out[1].end_reason, out[0].end_reason);
    EXPECT_EQ(out[1].state, out[0].state);
    int cut = 0;
    for (float h : out[0].heights) cut += h < -0.7f;
    EXPECT_GT(cut, 200);
  }
  RunControl.one_pass_sub_steps = 1;
}

}  // namespace
