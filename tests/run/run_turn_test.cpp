// The turn of the classic run on small programs: stops and pauses at block boundaries, wait
// M codes, the special blocks, tool changes by changer type, air moves and the re-delivery
// of a line fetched for a stop test.
#include "records/dialog_ids.h"
#include "run/turn_fixture.h"

#include "engine/tool_profile.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/run_commands.h"

namespace {

using TurnTableTest = TurnTest;

TEST_F(TurnTableTest, M00ParksWithItsBlockPendingAndRunsItOnceOnResume) {
  program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nM00\nG01 X15.\nM30\n%\n");
  RunState.stop_position_mode = 1;
  EXPECT_EQ(run(kCmdRealMachining), 0);
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.run_mode, kRunReal);
  EXPECT_EQ(NcSourceState.file_line, 4);
  EXPECT_STREQ(NcSourceState.line_buffer.data(), "M00\n");
  EXPECT_EQ(height(5, 5), -1.0f);
  EXPECT_EQ(height(10, 5), 0.0f);  // the move behind the stop is not made yet
  ASSERT_FALSE(SideEffects.timers.empty());
  EXPECT_EQ(SideEffects.timers.back().id, 5u);
  EXPECT_EQ(SideEffects.timers.back().elapse_ms, 500u);
  EXPECT_EQ(MainTimers.timer5, 5u);

  EXPECT_EQ(press_go_key(), 1);
  EXPECT_EQ(RunState.resumable, 0);  // the M00 block ran once and did not park again
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(height(10, 5), -1.0f);
  EXPECT_EQ(MainTimers.timer5, 0u);
}

TEST_F(TurnTableTest, SingleBlockParksBeforeEveryBlockNotBetweenCyclePoints) {
  program("%\nG00 X5. Y5. Z5.\nG81 X10. Y10. Z-2. R1. F100\nX20.\nG80\nM30\n%\n");
  RunState.stop_position_mode = 3;
  run(kCmdResultMachining);
  std::vector<int> parked;
  while (RunState.resumable == 1 && parked.size() < 20) {
    parked.push_back(NcSourceState.file_line);
    ASSERT_EQ(press_go_key(), 1);
  }
  EXPECT_EQ(parked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));  // M30 ends nothing here
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(height(10, 10), -2.0f);
  EXPECT_EQ(height(20, 10), -2.0f);
}

TEST_F(TurnTableTest, APauseWaitsForTheHeldBackZMoves) {
  // Compensation reads the Z-only lines 5 and 6 ahead to find the element after line 4;
  // their moves wait in the Z queue. The rapid of line 5 enters the material (rapid check
  // 2: pause), but the run parks only once the queue has drained, at the Z of line 6.
  CheckModes.rapid = 2;
  CheckModes.any_pause = 1;
  ToolOffsetMemory.d_geometry[1] = 1.0f;
  program("%\nG00 X5. Y5. Z5.\nG41 D1 G01 X10. F100\nY15.\nG00 Z-1.\nG01 Z-2.\nX20.\n"
          "G40 X25.\nG00 Z5.\nM30\n%\n");
  run(kCmdResultMachining);
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_EQ(ToolPosition[2], -2.0);
  EXPECT_EQ(go_until_done(), 1);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
}

TEST_F(TurnTableTest, PauseKeyParksAResultRunButNotAnOptimisedOutputRun) {
  const std::string text = "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nX15.\n%\n";
  for (uintptr_t id : {uintptr_t(kCmdOptimisedOutput), uintptr_t(kCmdResultMachining)}) {
    SCOPED_TRACE(id);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = true;
    SideEffects.key_tap_at_read[size_t(DefineSettings.stop_key)] = 2;
    RunState.pause_request = 0;
    program(text);
    script_dialog(kDialogOptimizeNc, {dialog_script::ok()});
    run(id);
    if (id == kCmdOptimisedOutput) {
      EXPECT_EQ(RunState.resumable, 0);
      EXPECT_EQ(RunState.end_reason, END_NORMAL);
      EXPECT_EQ(RunState.pause_request, 1);  // the request stays set
    } else {
      EXPECT_EQ(RunState.resumable, 1);
      EXPECT_EQ(NcSourceState.file_line, 2);
      EXPECT_EQ(go_until_done(), 1);
    }
  }
}

TEST_F(TurnTableTest, WaitMCodeParksUntilItsFileIsGone) {
  WaitMCodeList.count = 1;
  WaitMCodeList.entries[0] = {50, "waitfile"};
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    if (existing) dir->write("waitfile", "keep me");
    program("%\nG00 X5. Y5. Z5.\nM50\nG01 Z-1. F100\n%\n");
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    run(kCmdResultMachining);
    ASSERT_EQ(RunState.resumable, 1);
    EXPECT_EQ(NcSourceState.file_line, 4);
    EXPECT_EQ(RunState.external_wait, 1);
    EXPECT_EQ(RunState.wait_index, 0);
    EXPECT_EQ(SideEffects.timers.back().elapse_ms, 100u);
    EXPECT_EQ(dir->read("waitfile"), existing ? "keep me" : "");
    EXPECT_EQ(press_go_key(), 0);  // refused while waiting for the outside
    EXPECT_EQ(tick_timer5(), 0);
    EXPECT_EQ(RunState.resumable, 1);
    EXPECT_EQ(height(5, 5), 0.0f);
    std::remove("waitfile");
    EXPECT_EQ(tick_timer5(), 1);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(height(5, 5), -1.0f);
  }
}

TEST_F(TurnTableTest, G92BlockCutsNothing) {
  // The tool stays where it is; only its coordinates change.
  program("%\nG92 X5. Y5. Z-5.\n%\n");
  run(kCmdRealMachining);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(count_below_top(), 0);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{5.0, 5.0, -5.0}));
  EXPECT_EQ(count_events("view:repaint"), 0);
}

TEST_F(TurnTableTest, ToolChangesByChangerType) {
  struct Case {
    int atc_type;
    const char* body;
    int number, selected, modal_tool;
  } cases[] = {
      {kWaitChanger, "T5\n", 1, 5, 5},           // pre-selected only
      {kWaitChanger, "T5\nM06\n", 5, 5, 0},      // changed by M06
      {kWait2Changer, "T5\nM06 T7\n", 5, 7, 7},  // the waiting 5 goes in, 7 waits
      {kDirectChanger, "T9\n", 1, 1, 0},         // undefined pocket: dropped
      {kDirectChanger, "T5\n", 5, 5, 0},         // direct change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    MachineDef.atc_type = c.atc_type;
    set_current_tool(1, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = 1;
    program(std::string("%\n") + c.body + "%\n");
    run(kCmdResultMachining);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(CurrentTool.number, c.number);
    EXPECT_EQ(CurrentTool.selected_number, c.selected);
    EXPECT_EQ(NcModalState.tool, c.modal_tool);
    EXPECT_EQ(ToolProfile.edge_radius, c.number == 5 ? 1.0 : 2.0);
  }
}

TEST_F(TurnTableTest, PureZUpFromInsideTheMaterialIsAirDownIsCut) {
  ToolPosition = {10.0, 10.0, -3.0};
  program("%\nG01 Z5. F100\n%\n");
  run(kCmdRealMachining);
  EXPECT_EQ(count_below_top(), 0);
  EXPECT_EQ(count_events("view:repaint"), 0);

  ToolPosition = {10.0, 10.0, 5.0};
  program("%\nG01 Z-3. F100\n%\n");
  run(kCmdRealMachining);
  EXPECT_EQ(height(10, 10), -3.0f);
  EXPECT_GT(count_events("view:repaint"), 0);
}

TEST_F(TurnTableTest, IgnoredRapidMovesNeitherCutNorDrawTheTool) {
  // A program without moves draws the tool as often as one whose only move is ignored.
  DefineSettings.ignore_g00 = 1;
  program("%\n%\n");
  run(kCmdRealMachining);
  const int empty_program_draws = count_events("view:redraw_tool");
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  program("%\nG00 X10. Y10. Z-3.\n%\n");
  run(kCmdRealMachining);
  EXPECT_EQ(count_below_top(), 0);
  EXPECT_EQ(count_events("view:redraw_tool"), empty_program_draws);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{10.0, 10.0, -3.0}));

  DefineSettings.ignore_g00 = 0;
  ToolPosition = {0.0, 0.0, 50.0};
  run(kCmdRealMachining);
  EXPECT_EQ(height(10, 10), -3.0f);
}

TEST_F(TurnTableTest, SubProgramFileEndingAtAStopTestIsNotCutAgain) {
  // Mode 2 repaints once at the end of every move it cuts: the plunge, the arc of the
  // sub-program file (which ends without M99) and the last line.
  dir->write("O0012", "G02 X20. Y10. I5. J0.\n");
  program("%\nG00 X10. Y10. Z5.\nG01 Z-1. F100\nM198 P12\nG01 X20. Y20.\nM30\n%\n");
  RunState.stop_position_mode = 3;
  run(kCmdSkipMachining);
  EXPECT_GT(go_until_done(), 3);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(height(15, 15), -1.0f);  // the top of the arc
  EXPECT_EQ(height(20, 20), -1.0f);
  EXPECT_EQ(count_events("view:repaint"), 3);
}

TEST_F(TurnTableTest, AnInterferingCycleBlockIsReportedOnce) {
  // The rapid down to R-1 enters the material (rapid check 2: pause); the record of the
  // block is written at the end of that turn. The cycle's feed move of the same block
  // interferes no more and adds no record; the run parks before the next block.
  CheckModes.rapid = 2;
  CheckModes.any_pause = 1;
  program("%\nG00 X10. Y10. Z5.\nG81 X10. Y10. Z-3. R-1. F100\nG80\n%\n");
  run(kCmdResultMachining);
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_EQ(NcSourceState.file_line, 4);
  EXPECT_EQ(height(10, 10), -3.0f);
  EXPECT_EQ(go_until_done(), 1);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(dir->read("interference.txt"),
            "<<< INTERFERENCE INFORMATION >>>\n--------------\nRAPID(G00)\n"
            "3:G81 X10. Y10. Z-3. R-1. F100\n");
}

TEST_F(TurnTableTest, AParkedFastRunIsNotResumedByAClassicCommand) {
  program("%\nG01 X10. Y10. Z-1. F100\n%\n");
  RunState.resumable = 1;
  RunState.fast_run = 1;
  RunState.run_mode = kRunSkip;
  EXPECT_EQ(run(kCmdResultMachining), 0);
  EXPECT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.run_mode, kRunSkip);
  EXPECT_EQ(count_below_top(), 0);
  EXPECT_TRUE(SideEffects.events.empty());
}

}  // namespace

namespace {

using PreReadTurnTest = TurnTest;

// Under "PRE READ" a stop test whose next block comes from the look-ahead buffer reads no
// line; the resume must not hand the line last read out a second time. Parking before
// every block gives the same cut and end as the run without stops; the last line without
// a line end or end of record ends the run.
TEST_F(PreReadTurnTest, ParkingBeforeBufferedBlocksRepeatsNoBlock) {
  for (const char* text :
       {"%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG41 D1 X10.\nG91\nX5.\nX5.\nY5.\n"
        "G90 G40 X25.\nM30\n%\n",
        "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG41 D1 X10.\nG91\nX5.\nX5."}) {
    SCOPED_TRACE(text);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    ControllerDef.pre_read = 5;
    ToolOffsetMemory.d_geometry[1] = 1.0f;
    program(text);
    RunState.stop_position_mode = 0;
    run(kCmdResultMachining);
    ASSERT_EQ(RunState.resumable, 0);
    const std::vector<float> unpaused = heights();
    const std::array<double, 3> end = ToolPosition;

    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    RunState.stop_position_mode = 3;
    run(kCmdResultMachining);
    EXPECT_LE(go_until_done(), 12);  // before each line, twice before the cancel
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(ToolPosition, end);
    EXPECT_EQ(heights(), unpaused);
    EXPECT_LE(CutterCompState.lookahead_count, 2);
  }
}

}  // namespace

namespace {

using FarMoveTest = TurnTest;

// A feed move far beyond the work: the sub-steps that cannot reach the grid are skipped by
// their geometry, so the run ends at once with the same cut. The scribing tool marks by its
// plan position alone, so only the plan decides for it; the radius mill's kernel takes the
// same tool position test as the others.
TEST_F(FarMoveTest, SubStepsOffTheWorkAreSkippedForEveryStraightCutter) {
  add_tool(9, kScribingTool, 2.0);
  add_tool(8, kRadiusMillTool, 6.0);  // a ring of 1.5 round a disc of 1 at 0.5 up
  ToolTable.tools[8].corner_radius = 1.5f;
  ToolTable.tools[8].corner_offset = 1.0f;
  ToolTable.tools[8].corner_height = 0.5f;
  for (int pocket : {1, 9, 8}) {
    SCOPED_TRACE(pocket);
    make_turn_work();
    set_current_tool(pocket, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = pocket;
    ToolPosition = {0.0, 0.0, 50.0};
    program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nX159999999999.\nM30\n%\n");
    run(kCmdResultMachining);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(ToolPosition[0], 159999999999.0);
    EXPECT_EQ(height(30, 5), height(10, 5));  // cut or scribed alike along the work
    EXPECT_EQ(height(30, 15), 0.0f);
  }
}

}  // namespace
