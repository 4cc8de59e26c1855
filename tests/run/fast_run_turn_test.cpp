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
    EXPECT_EQ(RunState.run_mode, int(id) - 32879);
    EXPECT_EQ(ToolProfile.tool_clearance_margin, 0.0);  // no margins while parked
    EXPECT_EQ(height(10, 5), 0.0f);                    // the move behind the stop waits
    EXPECT_EQ(SideEffects.timers.back().elapse_ms, 500u);
    // A classic command leaves the parked fast run alone.
    EXPECT_EQ(run(kCmdResultMachining), 0);
    EXPECT_EQ(RunState.resumable, 1);
    EXPECT_EQ(go_until_done(), 2);  // "G" posts 32879 + mode twice
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.fast_run, 0);
    EXPECT_EQ(RunState.run_mode, 0);
    EXPECT_EQ(RunState.end_reason, reason);
    EXPECT_EQ(ToolProfile.tool_clearance_margin, 0.5);  // margins back at the end
    EXPECT_TRUE(heights() == unpaused);
  }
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
  EXPECT_EQ(RunState.end_reason, 0);
  EXPECT_EQ(height(5, 5), -1.0f);
}

TEST_F(FastTurnTest, TheHeadRefusesAParkedClassicRunAndClearsTheDetailedReportFlag) {
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\n%\n");
  RunState.resumable = 1;
  RunState.fast_run = 0;
  RunState.run_mode = 3;
  EXPECT_EQ(fast(), 0);
  EXPECT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.fast_run, 0);
  EXPECT_EQ(height(5, 5), 0.0f);
  RunState.resumable = 0;
  RunState.run_mode = 0;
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

}  // namespace
