/*
 * Checks what finish_run() does when a run ends: the end reason it picks, the message and sounds,
 * the exit code, and the files it closes and shows. The tests fill the global records the way a
 * run would have left them, call finish_run(), and read back the records and the calls noted in
 * SideEffects. Step state 4 stands for an end on an alarm, 1 for a normal end or an escape stop.
 * Because finish_run() changes several of these shared records, the loops set them up again on
 * each pass.
 */
#include <cstring>

#include "run/limit_report.h"
#include "run/run_fixture.h"

#include "platform/side_effects.h"
#include "platform/sound.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "run/run_machining.h"

namespace {

struct FinishRunTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    // Without a start-of-record line finish_run() reports the missing start code in place of a
    // normal end, so the tests begin with that line already seen.
    NcStatus.record_start = 1;
    NcSelection.path = "/nc/part.nc";
    // The captions compared below are the English ones.
    AppState.english_ui = 1;
  }
  // An alarm step of the last sub-step in the given mode.
  static void alarm_step(int mode) {
    RunState.run_mode = mode;
    RunState.step_state = 4;
  }
  // Keeps the order of the events, since the tests compare the whole list. rfind with position 0
  // can match only at the front, so it serves as a prefix test.
  static std::vector<std::string> sound_events() {
    std::vector<std::string> out;
    for (const std::string& e : SideEffects.events)
      if (e.rfind("sound:", 0) == 0) out.push_back(e);
    return out;
  }
};

// Rows with several hits fix the precedence: side and attachment win over arbor, arbor over edge
// length, edge length over chip. The last row sets no cause at all, so END_RAPID_FEED is what
// remains when nothing else matches.
TEST_F(FinishRunTest, EndReasonTable) {
  struct Case {
    const char* what;
    int side, attachment, arbor, edge, chip, touched;
    // With spindle_check 1 a stopped spindle gives END_SPINDLE_STOP; with 2 the same step falls
    // through to END_RAPID_FEED. The speed is judged under both values, but only with range_set on
    // and the tool touching.
    int spindle_check, range_set, spindle;
    double speed;
    // The G00 row also sets limit to 1, so the rapid motion has to be tested ahead of the limit.
    int error, motion, limit;
    int reason;
  } cases[] = {
      {"side and arbor", 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_TOOL_SIDE},
      {"attachment", 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_ATTACHMENT},
      {"arbor", 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_ARBOR},
      {"edge length", 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_EDGE_LENGTH},
      {"chip", 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_TIP_WIDTH},
      {"spindle stopped", 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, kNoAlarm, kMotionLine, 0, END_SPINDLE_STOP},
      {"spindle stopped, pause setting", 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, kNoAlarm, kMotionLine, 0,
       END_RAPID_FEED},
      {"low speed", 0, 0, 0, 0, 0, 1, 2, 1, 1, 50, kNoAlarm, kMotionLine, 0, END_SPINDLE_SPEED},
      {"high speed", 0, 0, 0, 0, 0, 1, 1, 1, 1, 9000, kNoAlarm, kMotionLine, 0, END_SPINDLE_SPEED},
      {"speed without a range", 0, 0, 0, 0, 0, 1, 1, 0, 1, 9000, kNoAlarm, kMotionLine, 0,
       END_RAPID_FEED},
      {"speed, untouched", 0, 0, 0, 0, 0, 0, 1, 1, 1, 9000, kNoAlarm, kMotionLine, 0,
       END_RAPID_FEED},
      {"interpreter alarm", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, kAlarmBadCharacter, kMotionLine, 0,
       end_reason_of_alarm(kAlarmBadCharacter)},
      {"G00", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionRapid, 1, END_G00},
      {"limit", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 1, END_LIMIT},
      {"too fast", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, kNoAlarm, kMotionLine, 0, END_RAPID_FEED},
  };
  // Speed 50 in the table lies below this range and 9000 above it.
  DefineSettings.spindle_speed_min = 100;
  DefineSettings.spindle_speed_max = 8000;
  for (const Case& c : cases) {
    CutStepResult = {};
    CutStepResult.side_hit = c.side;
    CutStepResult.attachment_hit = c.attachment;
    CutStepResult.arbor_hit = c.arbor;
    CutStepResult.edge_hit = c.edge;
    CutStepResult.chip_hit = c.chip;
    CutStepResult.touched = c.touched;
    CheckModes.spindle = c.spindle_check;
    CheckModes.spindle_range_set = c.range_set;
    NcModalState.spindle = c.spindle;
    NcModalState.spindle_speed = c.speed;
    NcStatus.error_code = c.error;
    NcModalState.motion = c.motion;
    RunState.limit_alarm = c.limit;
    // Needed on every pass, because finish_run() leaves the mode idle and the step state 0.
    alarm_step(kRunReal);
    finish_run();
    EXPECT_EQ(RunState.end_reason, c.reason) << c.what;
    EXPECT_EQ(RunState.run_mode, kRunIdle) << c.what;
    EXPECT_EQ(RunState.step_state, 0) << c.what;
  }
}

// Four ends run one after the other on the same records, so later expectations build on earlier
// values: the tool position {8, 9, 10} set for the second end is still expected after the third.
TEST_F(FinishRunTest, EscapeStopAndCleanEnd) {
  // With sound on, the empty sound list below shows that an escape stop is silent, not that the
  // setting is off.
  DefineSettings.sound = 1;
  WorkOffsets.machine_start = {0.0, 0.0, 100.0};
  WorkOffsets.total_at_reset = {1.0, 2.0, 3.0};
  // An escape stop in mode 1: reason 0, the stop point kept, no message, no sound.
  RunState.run_mode = kRunReal;
  RunState.step_state = 1;
  RunState.stop_requested = 1;
  RunState.pause_request = 1;
  RunState.resumable = 1;
  ToolPosition = {5.0, 6.0, 7.0};
  finish_run();
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  // The stop point has to be taken before the tool goes back to machine_start: it holds {5, 6, 7}
  // while ToolPosition ends at {0, 0, 100}.
  EXPECT_EQ(RunState.stop_position, (std::array<double, 3>{5.0, 6.0, 7.0}));
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(WorkOffsets.total, WorkOffsets.total_at_reset);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_TRUE(sound_events().empty());
  // The pause request outlives the end of the run, while the stop request and the resumable flag
  // are used up.
  EXPECT_EQ(RunState.pause_request, 1);
  EXPECT_EQ(RunState.stop_requested, 0);
  EXPECT_EQ(RunState.resumable, 0);

  // A clean end of a cutting run keeps the last position.
  RunState.run_mode = kRunResult;
  RunState.step_state = 1;
  ToolPosition = {8.0, 9.0, 10.0};
  WorkOffsets.total = {0.5, 0.5, 0.5};
  finish_run();
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{8.0, 9.0, 10.0}));
  // The offset total stays as well; going back to total_at_reset would give {1, 2, 3}.
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{0.5, 0.5, 0.5}));
  EXPECT_EQ(RunState.pause_request, 1);

  // A clean end after a recorded interference clears the point.
  InterferencePoint.tool = 3;
  SaveSettings.view_t = 1;
  RunState.run_mode = kRunSkip;
  finish_run();
  // A tool number of -1 stands for no recorded point.
  EXPECT_EQ(InterferencePoint.tool, -1);
  EXPECT_EQ(RunState.tool_window_notice, 1);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{8.0, 9.0, 10.0}));

  // An escape stop before the start-of-record line is an error 3.
  NcStatus.record_start = 0;
  ControllerDef.eor_char = '%';
  RunState.run_mode = kRunResult;
  // The same request ended on END_NORMAL in the first case; here the missing start-of-record line
  // turns it into an alarm reason.
  RunState.stop_requested = 1;
  finish_run();
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNoStartCode));
}

// A run that ends before its start-of-record line is an error 3, unless an alarm met
// before it (a line that never ends, the NC file gone) keeps its own code and message.
TEST_F(FinishRunTest, AnAlarmBeforeTheStartCodeKeepsItsCode) {
  // This character goes into the caption, which is why the first row expects "Start Code(%)".
  ControllerDef.eor_char = '%';
  struct Case {
    int error;
    int reason;
    const char* caption;
  } cases[] = {
      {kNoAlarm, end_reason_of_alarm(kAlarmNoStartCode), "Start Code(%) is not Fonud !"},
      {kAlarmEndlessLine, end_reason_of_alarm(kAlarmEndlessLine),
       "NC Line Error - No line end in 4MB."},
      {kAlarmNcFileMissing, end_reason_of_alarm(kAlarmNcFileMissing),
       "The NC data does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    NcStatus.record_start = 0;
    NcStatus.error_code = c.error;
    // A path display ends without a box when there is no error, so the box counted below comes
    // from the error alone.
    RunState.run_mode = kRunToolTipPath;
    RunState.step_state = 1;
    finish_run();
    EXPECT_EQ(RunState.end_reason, c.reason);
    // One box only: an alarm that keeps its own message must not be followed by the start code
    // message as well.
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, c.caption);
  }
}

// The alarm ends tried here play SystemHand first. The pokin sound follows for G00, a limit and a
// feed that is too fast, but not for a tool side hit or an interpreter alarm.
TEST_F(FinishRunTest, Sounds) {
  DefineSettings.sound = 1;
  for (int reason_case = 0; reason_case < 4; ++reason_case) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    CutStepResult = {};
    RunState.limit_alarm = 0;
    // Undoes the rapid motion of case 0. Left in place, it would make case 1 end on END_G00, since
    // the motion is tested before the limit.
    NcModalState.motion = kMotionLine;
    if (reason_case == 0) NcModalState.motion = kMotionRapid;  // END_G00
    if (reason_case == 1) RunState.limit_alarm = 1;            // END_LIMIT
    if (reason_case == 3) CutStepResult.side_hit = 1;          // END_TOOL_SIDE
    // Case 2 ends on END_RAPID_FEED.
    alarm_step(kRunReal);
    finish_run();
    std::vector<std::string> expected = {"sound:SystemHand"};
    if (reason_case != 3) expected.push_back("sound:play:pokin");
    EXPECT_EQ(sound_events(), expected) << RunState.end_reason;
    // The sounds list runs parallel to the filtered events, so index 1 below is pokin; the assert
    // guards that access.
    ASSERT_EQ(SideEffects.sounds.size(), expected.size());
    if (reason_case != 3) {
      EXPECT_EQ(SideEffects.sounds[1].mode, int(SoundMode::once));
    }
  }
  // An interpreter alarm: no pokin.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  NcStatus.error_code = kAlarmZeroFeed;
  alarm_step(kRunSkip);
  finish_run();
  EXPECT_EQ(sound_events(), std::vector<std::string>{"sound:SystemHand"});
  // Left set, the alarm would bring up a message in the normal ends below.
  NcStatus.error_code = kNoAlarm;

  // A normal end in modes 1 and 2 stops the sounds and waits for the tool change sound.
  for (int mode = kRunReal; mode <= kRunCommandPointPath; ++mode) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    RunState.run_mode = mode;
    RunState.step_state = 1;
    finish_run();
    if (mode <= 2) {
      EXPECT_EQ(sound_events(), (std::vector<std::string>{"sound:stop", "sound:play:toolchg"}));
      ASSERT_EQ(SideEffects.sounds.size(), 2u);
      EXPECT_EQ(SideEffects.sounds[1].mode, int(SoundMode::wait));
    } else {
      EXPECT_TRUE(sound_events().empty()) << mode;
    }
    EXPECT_TRUE(SideEffects.boxes.empty()) << mode;
  }
}

// Only kRunResult redraws the window before its message. The path displays show no box at a normal
// end, yet an error code brings one up there too.
TEST_F(FinishRunTest, MessageOrderByMode) {
  struct Case {
    int mode, error;
    int box;
    bool redraw_first;
  } cases[] = {
      {kRunReal, kNoAlarm, 1, false},
      {kRunSkip, kNoAlarm, 1, false},
      {kRunResult, kNoAlarm, 1, true},
      {kRunToolTipPath, kNoAlarm, 0, false},
      {kRunCommandPointPath, kNoAlarm, 0, false},
      {kRunToolTipPath, kAlarmZeroFeed, 1, false},
      {kRunCommandPointPath, kAlarmDoubleDecimalPoint, 1, false},
  };
  for (const Case& c : cases) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    CutStepResult = {};
    // Gives the rows without an error code a reason for their alarm.
    CutStepResult.arbor_hit = 1;
    NcStatus.error_code = c.error;
    alarm_step(c.mode);
    if (c.mode >= 4 && !c.error) RunState.step_state = 1;  // a path display ends normally
    finish_run();
    ASSERT_EQ(int(SideEffects.boxes.size()), c.box) << c.mode;
    if (!c.box) continue;
    EXPECT_EQ(SideEffects.boxes[0].text, "/nc/part.nc");
    // The indices give the order of the calls, and -1 means that the event did not occur. That is
    // why the redraw index is checked for 0 or more first: -1 would also pass as less than the box
    // index.
    int box = side_effect_event_index("box:" + SideEffects.boxes[0].caption);
    int redraw = side_effect_event_index("invalidate");
    if (c.redraw_first) {
      ASSERT_GE(redraw, 0);
      EXPECT_LT(redraw, box);
      EXPECT_GE(side_effect_event_index("update"), 0);
    } else {
      EXPECT_EQ(redraw, -1) << c.mode;
    }
  }
}

// The exit code is written only when exit_after_run is set: 0 after a clean end, -1 after an
// alarm.
TEST_F(FinishRunTest, ExitCodeOfAnUnattendedRun) {
  CommandLineRequest.exit_after_run = 1;
  RunState.run_mode = kRunResult;
  RunState.step_state = 1;
  finish_run();
  EXPECT_EQ(AppState.exit_code, 0);
  CutStepResult.edge_hit = 1;
  alarm_step(kRunResult);
  finish_run();
  EXPECT_EQ(AppState.exit_code, -1);
  // Starts from 0 so that the alarm end below, which gives -1 in an unattended run, shows that the
  // code is left alone.
  AppState.exit_code = 0;
  CommandLineRequest.exit_after_run = 0;
  alarm_step(kRunResult);
  finish_run();
  EXPECT_EQ(AppState.exit_code, 0);
}

// Closing and showing are separate: the length file is closed in each row, while a logging run,
// no_open_results or a path display only keeps it from being shown.
TEST_F(FinishRunTest, ResultFilesClosedAndShown) {
  // Required-length file: closed, shown unless asked otherwise.
  CheckModes.arbor = 1;
  OutputDataSettings.length_folder = dir->path;
  OutputDataSettings.length_naming = 1;  // "length.txt"
  RequiredLengthFile.path = dir->file("length.txt");
  struct Case {
    int logging, no_open_results, mode;
    bool shown;
  } cases[] = {{0, 0, kRunReal, true},
               {1, 0, kRunReal, false},
               {0, 1, kRunResult, false},
               {0, 0, kRunResult, true},
               {0, 0, kRunToolTipPath, false}};
  for (const Case& c : cases) {
    side_effects_reset();
    RunState.logging_run = c.logging;
    // finish_run() closes the file and clears the handle, so each row has to open it again.
    open_required_length_file();
    ASSERT_NE(RequiredLengthFile.file, nullptr);
    CommandLineRequest.no_open_results = c.no_open_results;
    RunState.run_mode = c.mode;
    RunState.step_state = 1;
    finish_run();
    EXPECT_EQ(RequiredLengthFile.file, nullptr);
    EXPECT_EQ(side_effect_event_index("open:" + RequiredLengthFile.path) >= 0, c.shown)
        << c.logging << c.no_open_results << c.mode;
  }
  // No file open (it could not be created): nothing to close or show.
  side_effects_reset();
  RunState.logging_run = 0;
  CommandLineRequest.no_open_results = 0;
  RunState.run_mode = kRunReal;
  // The last row left the handle null, so this end runs without a file.
  finish_run();
  EXPECT_TRUE(SideEffects.spawns.empty());
  CheckModes.arbor = 0;

  // Limit files: "limitp.txt", or "limitsp.txt" only for a tool of kind 12 now.
  ToolTable.limits.resize(6);
  ToolTable.limits[4].kind = 11;
  CurrentTool.number = 4;
  // Only the first row opens a file: the second has which 2 with a tool of kind 11, the third has
  // no records, and the fourth sets no_open_logs.
  struct LimitCase {
    int which, count, no_open_logs;
    const char* opened;
  } limits[] = {{1, 3, 0, "limitp.txt"}, {2, 3, 0, ""}, {1, 0, 0, ""}, {1, 3, 1, ""}};
  for (const LimitCase& c : limits) {
    side_effects_reset();
    open_limit_file(4);
    ASSERT_NE(LimitReport.file, nullptr);
    // These two are set by hand after the open, in place of records written during a run.
    LimitReport.which = c.which;
    LimitReport.record_count = c.count;
    CommandLineRequest.no_open_logs = c.no_open_logs;
    RunState.run_mode = kRunReal;
    finish_run();
    // The file is closed even in the rows that do not show it.
    EXPECT_EQ(LimitReport.file, nullptr);
    if (*c.opened) {
      ASSERT_EQ(SideEffects.spawns.size(), 1u);
      EXPECT_EQ(SideEffects.spawns[0].args[0], c.opened);
    } else {
      EXPECT_TRUE(SideEffects.spawns.empty());
    }
  }
  side_effects_reset();
  // With kind 12 a which of 2 now opens limitsp.txt, and a single record is enough.
  ToolTable.limits[4].kind = 12;
  open_limit_file(4);
  ASSERT_NE(LimitReport.file, nullptr);
  LimitReport.which = 2;
  LimitReport.record_count = 1;
  CommandLineRequest.no_open_logs = 0;
  finish_run();
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].args[0], "limitsp.txt");
}

// The line number has to be read from the innermost level before the stack is emptied, because the
// depth is 0 afterwards.
TEST_F(FinishRunTest, ClosesTheNcDataAndTheSubprogramLevels) {
  // tmpfile() gives real open handles whose files vanish when closed, so the closing can be tested
  // without named files.
  NcSourceState.nc_file = std::tmpfile();
  // Levels count from 1 here, so depth 2 means that files[1] and files[2] are in use.
  SubprogramStack.depth = 2;
  SubprogramStack.files[1] = std::tmpfile();
  SubprogramStack.files[2] = std::tmpfile();
  SubprogramStack.level_line[2] = 4;
  RunState.run_mode = kRunReal;
  RunState.step_state = 1;
  std::strcpy(NcSourceState.line_buffer.data(), "G01X5.\n");
  NcSourceState.file_line = 9;
  finish_run();
  EXPECT_EQ(NcSourceState.nc_file, nullptr);
  EXPECT_EQ(SubprogramStack.depth, 0);
  EXPECT_EQ(SubprogramStack.files[1], nullptr);
  EXPECT_EQ(SubprogramStack.files[2], nullptr);
  EXPECT_EQ(CommandPanel.nc_strip_mode, 2);
  // The line end in the buffer is dropped for the display.
  EXPECT_EQ(CommandPanel.line_text, "G01X5.");
  EXPECT_EQ(NcSourceState.program_line, 4);  // the line of the sub-program level
}

}  // namespace
