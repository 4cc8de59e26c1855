/*
 * Checks how a run reacts to an interference hit: whether it pauses or ends, which kinds get
 * marked, and what the reports contain. check_interference_stop() marks the kinds in
 * InterferenceLog and sets report_state to 1, report_interference() deals with the pending record
 * and moves the state to 2, and close_interference_log() writes what is still pending and shows
 * the report. A second, detailed report goes to interference2.txt and is used only if that file
 * already exists and a pause hit occurs. The records are global, and the relative report names
 * must resolve to the fixture's directory.
 */
#include <clocale>
#include <cstring>

#include "run/run_fixture.h"

#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/interference_report.h"
#include "nc/modal_state.h"

namespace {

struct InterferenceTest : RunTest {
  static void set_line(const char* text) {
    // The copy stops one short of the buffer, so the last byte is not written and has to be zero
    // already. strncpy fills the rest with zeros, so nothing of a longer earlier line remains.
    std::strncpy(NcSourceState.line_buffer.data(), text, NcSourceState.line_buffer.size() - 1);
  }
  // Replaces the whole step result, so flags from an earlier call do not add up with the new ones.
  static void hits(int side, int attachment, int arbor, int edge, int chip, int touched) {
    CutStepResult = {};
    CutStepResult.side_hit = side;
    CutStepResult.attachment_hit = attachment;
    CutStepResult.arbor_hit = arbor;
    CutStepResult.edge_hit = edge;
    CutStepResult.chip_hit = chip;
    CutStepResult.touched = touched;
  }
  // Lists the set flags in the order of kind_flags, not in the order they were marked: flags 2 and
  // 3 give "OVER LENGTH,OVER CHIP".
  static std::string marked() {
    // The position of each word has to match the index of its kind in kind_flags. The spelling
    // matters only to the expectations in this test.
    static const char* words[10] = {"RAPID(G00)", "ARBOR", "OVER LENGTH", "OVER CHIP",
                                    "TAPER", "TOO FAST", "ATTATCHMENT", "SPINDLE",
                                    "LOW SPINDLE", "OVER SPINDLE"};
    std::string s;
    for (int k = 0; k < 10; ++k)
      if (InterferenceLog.kind_flags[size_t(k)]) s += std::string(s.empty() ? "" : ",") + words[k];
    return s;
  }
};

// A stop setting that fires ends the run even if a pause setting fires in the same step, and the
// pause kind is still marked. An alarm step where no pause setting fires ends the run too.
TEST_F(InterferenceTest, StopDecision) {
  struct Case {
    const char* what;
    CheckModesRecord modes;
    int side, attachment, arbor, edge, chip, touched;
    int motion;
    double feed;
    int spindle;
    double speed;
    // blocks is the expected answer of interference_blocks_run(), ends that of
    // check_interference_stop(). They differ when the run ends without a stop setting having
    // fired, as with a limit alarm: blocks 0, ends 1.
    int blocks, ends;
    const char* kinds;
  };
  auto modes = [](int rapid, int arbor, int edge, int tip, int spindle, int range) {
    CheckModesRecord m;
    // The level that means pause differs by check: 2 for rapid and spindle, 4 for arbor, 3 for
    // edge and tip. The level one below it stops the run.
    m.rapid = rapid, m.arbor = arbor, m.edge_length = edge, m.tip = tip, m.spindle = spindle;
    m.spindle_range_set = range;
    // modes(1, 3, 3, 2, 0, 0) gives 1 because of the edge level 3, while modes(1, 3, 2, 2, 0, 0)
    // holds only stop levels and gives 0.
    m.any_pause = (rapid == 2 || arbor == 4 || edge == 3 || tip == 3 || spindle == 2) ? 1 : 0;
    return m;
  };
  const Case cases[] = {
      {"no pause setting: every alarm step ends", modes(1, 3, 2, 2, 0, 0), 0, 0, 0, 0, 0, 1,
       kMotionLine, 100, 1, 0, 0, 1, ""},
      {"rapid stop with an edge pause hit on G00", modes(1, 3, 3, 2, 0, 0), 0, 0, 0, 1, 0, 1,
       kMotionRapid, 0, 1, 0, 1, 1, "OVER LENGTH"},
      {"rapid stop, feed at the rapid rate", modes(1, 0, 3, 0, 0, 0), 0, 0, 0, 1, 0, 1, kMotionLine,
       999999999.0, 1, 0, 1, 1, "OVER LENGTH"},
      {"arbor pause: side and arbor hit mark TAPER only", modes(0, 4, 0, 0, 0, 0), 1, 0, 1, 0, 0, 1,
       kMotionLine, 100, 1, 0, 0, 0, "TAPER"},
      {"arbor pause: attachment before arbor", modes(0, 4, 0, 0, 0, 0), 0, 1, 1, 0, 0, 1,
       kMotionLine, 100, 1, 0, 0, 0, "ATTATCHMENT"},
      {"arbor stop", modes(0, 3, 3, 0, 0, 0), 0, 0, 1, 0, 0, 1, kMotionLine, 100, 1, 0, 1, 1, ""},
      {"edge and chip pause", modes(0, 0, 3, 3, 0, 0), 0, 0, 0, 1, 1, 1, kMotionLine, 100, 1, 0, 0,
       0, "OVER LENGTH,OVER CHIP"},
      {"chip stop, edge pause", modes(0, 0, 3, 2, 0, 0), 0, 0, 0, 1, 1, 1, kMotionLine, 100, 1, 0,
       1, 1, "OVER LENGTH"},
      {"spindle pause, stopped", modes(0, 0, 0, 0, 2, 1), 0, 0, 0, 0, 0, 1, kMotionLine, 100, 0, 0,
       0, 0, "SPINDLE"},
      {"spindle pause, low", modes(0, 0, 0, 0, 2, 1), 0, 0, 0, 0, 0, 1, kMotionLine, 100, 1, 50, 0,
       0, "LOW SPINDLE"},
      {"spindle pause, over", modes(0, 0, 0, 0, 2, 1), 0, 0, 0, 0, 0, 1, kMotionLine, 100, 1, 9000,
       0, 0, "OVER SPINDLE"},
      {"spindle pause, reverse turning is never out of range", modes(0, 0, 0, 0, 2, 1), 0, 0, 0, 0,
       0, 1, kMotionLine, 100, -1, 9000, 0, 1, ""},
      {"spindle pause, untouched", modes(0, 0, 0, 0, 2, 1), 0, 0, 0, 0, 0, 0, kMotionLine, 100, 0,
       0, 0, 1, ""},
      {"spindle stop, stopped and touched", modes(0, 0, 3, 0, 1, 0), 0, 0, 0, 0, 0, 1, kMotionLine,
       100, 0, 0, 1, 1, ""},
      {"spindle stop, over the range", modes(0, 0, 3, 0, 1, 1), 0, 0, 0, 0, 0, 1, kMotionLine, 100,
       1, 9000, 1, 1, ""},
      {"rapid pause on G00", modes(2, 0, 0, 0, 0, 0), 0, 0, 0, 0, 0, 1, kMotionRapid, 100, 1, 0, 0,
       0, "RAPID(G00)"},
      {"rapid pause, too fast", modes(2, 0, 0, 0, 0, 0), 0, 0, 0, 0, 0, 1, kMotionLine, 1e9, 1, 0,
       0, 0, "TOO FAST"},
      {"pause settings, nothing fired (a limit alarm)", modes(2, 4, 3, 3, 2, 1), 0, 0, 0, 0, 0, 0,
       kMotionLine, 100, 1, 500, 0, 1, ""},
  };
  // In the table 50 lies below this range, 9000 above it and 500 inside.
  DefineSettings.spindle_speed_min = 100.0;
  DefineSettings.spindle_speed_max = 8000.0;
  for (const Case& c : cases) {
    // Marks pile up until a report clears them, so each row starts from an empty log.
    InterferenceLog = {};
    CheckModes = c.modes;
    hits(c.side, c.attachment, c.arbor, c.edge, c.chip, c.touched);
    NcModalState.motion = c.motion;
    NcModalState.feed = c.feed;
    NcModalState.spindle = c.spindle;
    NcModalState.spindle_speed = c.speed;
    EXPECT_EQ(interference_blocks_run(), c.blocks) << c.what;
    EXPECT_EQ(check_interference_stop(), c.ends) << c.what;
    EXPECT_EQ(marked(), c.kinds) << c.what;
    // A record is pending exactly when at least one kind was marked.
    EXPECT_EQ(InterferenceLog.report_state, c.kinds[0] ? 1 : 0) << c.what;
  }
}

TEST_F(InterferenceTest, BlockRecordsGolden) {
  CheckModes.edge_length = 3;
  CheckModes.tip = 3;
  CheckModes.arbor = 4;
  // Set by hand here, so it has to agree with the pause levels above.
  CheckModes.any_pause = 1;
  NcModalState.motion = kMotionLine;
  NcModalState.feed = 300;
  // The report sets this alarm step back to 0, so that the run can go on.
  RunState.step_state = 4;

  // Two kinds in one block of the main program, marked over two sub-steps.
  NcSourceState.file_line = 12;
  set_line("G01X5.Y3.\n");
  hits(0, 0, 0, 1, 0, 1);
  EXPECT_EQ(check_interference_stop(), 0);
  // This replaces the edge hit of the first sub-step, but its mark stays in the log, so both kinds
  // reach the single report call below.
  hits(0, 0, 0, 0, 1, 1);
  EXPECT_EQ(check_interference_stop(), 0);
  report_interference();
  EXPECT_EQ(InterferenceLog.report_state, 2);
  EXPECT_EQ(RunState.step_state, 0);
  // The marks go with the report; otherwise they would turn up again in the record of the next
  // block.
  EXPECT_EQ(marked(), "");

  // One in a sub-program: its name and its own line counter.
  InterferenceLog.report_state = 0;
  SubprogramStack.depth = 1;
  SubprogramStack.names[1] = "O0100";
  // Differs from the file_line of 13 set below, so the two counters can be told apart in the
  // golden file.
  SubprogramStack.level_line[1] = 3;
  NcSourceState.file_line = 13;
  set_line("G01Z-2.\n");
  // Side and arbor together mark TAPER alone, as in the table of stop decisions.
  hits(1, 0, 1, 0, 0, 1);
  EXPECT_EQ(check_interference_stop(), 0);
  // The record is still pending at the end of the run: the closing writes it.
  close_interference_log();
  EXPECT_EQ(dir->read("interference.txt"), fixture("interference.golden"));
  EXPECT_EQ(InterferenceLog.report_state, 0);
  // The report is shown once for the run, not once for each record.
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{"interference.txt"});
}

// With nothing pending, neither the report call nor the closing may touch or open the file of an
// earlier run.
TEST_F(InterferenceTest, RunWithoutPauseRecordsLeavesTheOldReport) {
  dir->write("interference.txt", "earlier run\n");
  report_interference();  // detailed report in use elsewhere: nothing pending
  InterferenceLog = {};
  close_interference_log();
  EXPECT_EQ(dir->read("interference.txt"), "earlier run\n");
  EXPECT_TRUE(SideEffects.spawns.empty());
}

TEST_F(InterferenceTest, DetailedReportGolden) {
  // Positions are written with a point whatever the locale says.
  struct CommaLocale {
    // This number locale makes the C formatting functions print 1.5 as 1,5, which would break the
    // match with the golden file.
    CommaLocale() { std::setlocale(LC_NUMERIC, "de_DE.utf8"); }
    // The locale holds for the whole process. A destructor puts it back even when a failed ASSERT
    // leaves the test early.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
  } comma;
  // The presence of this file is what turns the detailed report on.
  dir->write("interference2.txt", "switched on by the user\n");
  CheckModes.rapid = 2;
  CheckModes.edge_length = 3;
  CheckModes.arbor = 4;
  CheckModes.any_pause = 1;
  NcModalState.motion = kMotionLine;
  NcModalState.feed = DefineSettings.rapid_feedrate;
  NcSourceState.file_line = 7;
  set_line("G01X10.\n");
  hits(0, 0, 0, 1, 0, 1);

  open_interference2_log();
  ASSERT_EQ(InterferenceLog.use_interference2, 1);
  ASSERT_NE(InterferenceLog.file, nullptr);
  // The file is replaced only when the report is closed.
  EXPECT_EQ(dir->read("interference2.txt"), "switched on by the user\n");
  const double xs[] = {1.5, 2.0};
  for (int step = 3; step <= 4; ++step) {
    // xs starts at step 3: step 3 takes 1.5 and step 4 takes 2.0.
    ToolPosition = {xs[step - 3], 2.0, -0.25};
    EXPECT_EQ(check_interference_stop(), 0);
    format_interference2_line();
    write_interference2_position(step, 10);
  }
  report_interference();  // no block record beside the detailed report
  // State 2 is reached although no block record was written.
  EXPECT_EQ(InterferenceLog.report_state, 2);

  SubprogramStack.depth = 1;
  SubprogramStack.names[1] = "O0100";
  SubprogramStack.level_line[1] = 2;
  set_line("G01X-3.\n");
  NcModalState.feed = 100;
  hits(1, 0, 0, 0, 0, 1);
  ToolPosition = {-3.0, 0.0, 0.0};
  open_interference2_log();  // already open: nothing changes
  format_interference2_line();
  write_interference2_position(1, 4);

  close_interference_log();
  // Closing has put the temporary file in place, so the text written at the start of the test is
  // gone.
  EXPECT_EQ(dir->read("interference2.txt"), fixture("interference2.golden"));
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{"interference2.txt"});
}

TEST_F(InterferenceTest, DetailedReportNeedsAPauseHitAndTheFile) {
  // Only stop-mode hits: the prepared file stays as it is.
  dir->write("interference2.txt", "keep me\n");
  // Levels 1 and 2 are the stop levels of these two checks.
  CheckModes.rapid = 1;
  CheckModes.edge_length = 2;
  hits(0, 0, 0, 1, 0, 1);
  open_interference2_log();
  EXPECT_EQ(InterferenceLog.use_interference2, 0);
  EXPECT_EQ(InterferenceLog.file, nullptr);
  close_interference_log();
  EXPECT_EQ(dir->read("interference2.txt"), "keep me\n");

  // A pause hit without the file: the block report stays in use and nothing is created.
  std::remove("interference2.txt");
  // Level 3 turns the same edge hit into a pause hit, so only the missing file keeps the detailed
  // report off.
  CheckModes.edge_length = 3;
  CheckModes.any_pause = 1;
  InterferenceLog.use_interference2 = 1;  // left from an earlier run
  open_interference2_log();
  // The old flag has to be cleared: with it set, report_interference() writes no block record, and
  // the hit would go unreported.
  EXPECT_EQ(InterferenceLog.use_interference2, 0);
  EXPECT_EQ(InterferenceLog.file, nullptr);
  EXPECT_FALSE(file_exists("interference2.txt"));
}

TEST_F(InterferenceTest, InterpreterResetClosesAReportLeftOpen) {
  dir->write("interference2.txt", "old\n");
  CheckModes.rapid = 2;
  CheckModes.any_pause = 1;
  hits(1, 0, 0, 0, 0, 1);
  open_interference2_log();
  ASSERT_NE(InterferenceLog.file, nullptr);
  // Copied first, so the check below does not depend on what the reset leaves in the log.
  const std::string temp = InterferenceLog.file_temp_path;
  reset_interpreter_state();
  EXPECT_EQ(InterferenceLog.file, nullptr);
  EXPECT_FALSE(file_exists(temp));  // closed and renamed, not left open under its temporary name
  EXPECT_NE(dir->read("interference2.txt"), "old\n");
}

TEST_F(InterferenceTest, ReportStateTwoEvenWithoutARecord) {
  // The detailed report is flagged as in use but has no file open, so there is nowhere to write a
  // record. The state, the step and the marks have to move on all the same, or the run would stay
  // at its alarm step.
  InterferenceLog.use_interference2 = 1;
  InterferenceLog.report_state = 1;
  InterferenceLog.kind_flags[KIND_TAPER] = 1;
  RunState.step_state = 4;
  SaveSettings.view_t = 1;
  DefineSettings.sound = 1;
  report_interference();
  EXPECT_EQ(InterferenceLog.report_state, 2);
  EXPECT_EQ(RunState.step_state, 0);
  EXPECT_EQ(RunState.tool_window_notice, 1);
  EXPECT_EQ(marked(), "");
  EXPECT_EQ(InterferenceLog.file, nullptr);
  ASSERT_EQ(SideEffects.sounds.size(), 1u);
  EXPECT_EQ(SideEffects.sounds[0].what, "SystemHand");
}

// batch_mode keeps both files from being opened, no_open_logs affects only interference.txt, and
// alarm.txt is opened only with an open_mode of 2.
TEST_F(InterferenceTest, ClosingOpensTheReportsWithTheShell) {
  struct Case {
    int batch, no_open_logs, open_mode;
    bool report_opened, alarm_opened;
  } cases[] = {
      {0, 0, 2, true, true},   {1, 0, 2, false, false}, {0, 1, 2, false, true},
      {0, 0, 1, true, false},  {0, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    side_effects_reset();
    AppState.batch_mode = c.batch;
    CommandLineRequest.no_open_logs = c.no_open_logs;
    ControllerDef.check_radius_offset = {1, 0, c.open_mode, 0};
    CutterCompState.radius_interference = 1;
    TempOutput alarm;  // opened as the compensation writer opens it
    ASSERT_EQ(temp_output_open(alarm, "alarm.txt"), 1);
    // The handle and the temporary path go over to the log together: closing needs the first, the
    // rename into place the second.
    InterferenceLog.alarm_file = alarm.file;
    InterferenceLog.alarm_temp_path = alarm.temp_path;
    // Closing uses up the pending record, so each row marks a new one; state 1 makes the closing
    // write it.
    InterferenceLog.kind_flags[KIND_ARBOR] = 1;
    InterferenceLog.report_state = 1;
    close_alarm_log();
    close_interference_log();
    EXPECT_EQ(CutterCompState.radius_interference, 0);
    EXPECT_EQ(InterferenceLog.alarm_file, nullptr);
    EXPECT_TRUE(file_exists("alarm.txt"));  // renamed into place
    EXPECT_EQ(InterferenceLog.file, nullptr);
    EXPECT_EQ(side_effect_event_index("open:alarm.txt") >= 0, c.alarm_opened) << c.batch;
    EXPECT_EQ(side_effect_event_index("open:interference.txt") >= 0, c.report_opened)
        << c.batch << c.no_open_logs;
    // The record is expected in every row, including those where the report is not opened.
    EXPECT_NE(dir->read("interference.txt").find("ARBOR"), std::string::npos);
  }
}

}  // namespace
