// Keys pressed during a run (scripted at a chosen read of the key), the resume of a parked
// run in the mode of the resuming command, the sounds of a run and the repaint rhythm of
// mode 2.
#include "records/dialog_ids.h"
#include "run/turn_fixture.h"

#include "app/log_file.h"
#include "engine/tool_profile.h"
#include "platform/side_effects.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/run_commands.h"
#include "run/run_machining.h"

namespace {

// Each line a move: into the work, a square at Z-1, out again.
constexpr const char* kSquare =
    "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nX15.\nY15.\nX5.\nM30\n%\n";

struct RunKeysTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    SideEffects.foreground = true;
  }
  static void tap(int vk, int read) { SideEffects.key_tap_at_read[size_t(vk)] = read; }
  // The index of the first event equal to text, or the number of events.
  static size_t event_at(const std::string& text, size_t from = 0) {
    int i = side_effect_event_index(text, int(from));
    return i < 0 ? SideEffects.events.size() : size_t(i);
  }
  static int count_events_from(const std::string& text, size_t from) {
    int n = 0;
    for (size_t i = from; i < SideEffects.events.size(); ++i) n += SideEffects.events[i] == text;
    return n;
  }
};

TEST_F(RunKeysTest, PauseKeyParksAndAnyRunCommandResumesInItsOwnMode) {
  program(kSquare);
  run(kCmdRealMachining);
  ASSERT_EQ(RunState.resumable, 0);
  const std::vector<float> unpaused = heights();

  struct Case {
    uintptr_t resume_id;
    int repaints_after_resume;  // mode 1 repaints every cutting sub-step, mode 3 never
  } cases[] = {
      {kCmdRealMachining, 1},
      {kCmdResultMachining, 0},
      {kCmdOptimisedOutput, 0},
      {0x10000u | kCmdRealMachining, 1},  // not a run command id: the parked mode stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resume_id);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = true;
    tap(DefineSettings.stop_key, 4);  // read once per turn: at the top of turn 4
    run(kCmdRealMachining);
    ASSERT_EQ(RunState.resumable, 1);
    EXPECT_EQ(RunState.run_mode, kRunReal);
    EXPECT_EQ(NcSourceState.file_line, 4);  // "X15." is pending
    EXPECT_EQ(SideEffects.timers.back().elapse_ms, 500u);
    EXPECT_GE(side_effect_event_index("menus:run-disabled"), 0);

    const size_t resumed = SideEffects.events.size();
    run(c.resume_id);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(heights(), unpaused);
    EXPECT_LT(event_at("menus:run-enabled", resumed), SideEffects.events.size());
    EXPECT_EQ(count_events_from("view:repaint", resumed) > 0, c.repaints_after_resume == 1);
    EXPECT_EQ(count_events("dialog:" + std::to_string(kDialogOptimizeNc)),
              0);  // no optimised-output start on a resume
    EXPECT_EQ(RunState.optimise_output, 0);
  }
}

// The pause read counts a press latched since its last read, but a press from before the
// run (the Ctrl of a shortcut, say) is dropped when the run starts or resumes.
TEST_F(RunKeysTest, PauseKeyPressedBeforeTheRunDoesNotParkIt) {
  for (uintptr_t id : {uintptr_t(kCmdRealMachining), uintptr_t(kCmdFastResultMachining)}) {
    SCOPED_TRACE(id);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    WindowMessage key;
    key.message = WM_KEYDOWN;
    key.wparam = uintptr_t(DefineSettings.stop_key);
    post_input_message(key);
    key.message = WM_KEYUP;
    post_input_message(key);
    program(kSquare);
    if (id == kCmdFastResultMachining) run_fast_machining(AppWindows.main_window, id);
    else run(id);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(RunState.run_mode, kRunIdle);
  }
}

TEST_F(RunKeysTest, EscapeStopsAtASubStepOfMode1) {
  // Mode 1 reads the escape key twice after every sub-step: the plunge from Z5 has 6,
  // so read 19 is the first read of sub-step 4 of "X15.", at X9.
  for (int exit_after_run : {0, 1}) {
    SCOPED_TRACE(exit_after_run);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = true;
    DefineSettings.sound = 1;
    AppState.exit_code = 0;
    CommandLineRequest.exit_after_run = exit_after_run;
    tap(DefineSettings.escape_key, 19);
    program(kSquare);
    run(kCmdRealMachining);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(RunState.stop_position, (std::array<double, 3>{9.0, 5.0, -1.0}));
    EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
    EXPECT_TRUE(SideEffects.boxes.empty());
    EXPECT_EQ(count_events("sound:play:toolchg"), 0);  // no end sound
    EXPECT_EQ(SideEffects.sounds.back().what, "stop");
    EXPECT_EQ(AppState.exit_code, exit_after_run ? -1 : 0);
    EXPECT_EQ(height(13, 5), 0.0f);  // the rest of the side is not cut
  }
}

TEST_F(RunKeysTest, EscapeStopsAtATurnOfMode3AndAnAlarmFailsAnUnattendedRun) {
  // Air moves only: mode 3 reads the key once at the top of each turn.
  program("%\nG00 X5. Y5. Z10.\nG00 X10.\nG00 X15.\nG00 X20.\n%\n");
  CommandLineRequest.exit_after_run = 1;
  tap(DefineSettings.escape_key, 4);
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(RunState.stop_position, (std::array<double, 3>{10.0, 5.0, 10.0}));
  EXPECT_EQ(AppState.exit_code, -1);

  // An alarm end of a run that is to end the program fails its exit code too.
  AppState.exit_code = 0;
  CheckModes.rapid = 1;
  program("%\nG00 X5. Y5. Z-1.\n%\n");
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.end_reason, END_G00);
  EXPECT_EQ(AppState.exit_code, -1);
}

TEST_F(RunKeysTest, KeysActOnlyInFrontAndThePauseKeyNotInBatchOrLoggingRuns) {
  struct Case {
    bool foreground, batch, logging;
    uintptr_t id;
  } cases[] = {
      {false, false, false, kCmdRealMachining},
      {false, false, false, kCmdResultMachining},
      {true, true, false, kCmdRealMachining},
      {true, false, true, kCmdRealMachining},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << c.batch << c.logging << " " << c.id);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    SideEffects.foreground = c.foreground;
    SideEffects.keys_down[size_t(DefineSettings.stop_key)] = 1;
    if (!c.foreground) SideEffects.keys_down[size_t(DefineSettings.escape_key)] = 1;
    AppState.batch_mode = c.batch;
    if (c.logging) request_logging_run();
    program(kSquare);
    run(c.id);
    close_log_file();
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ(height(10, 15), -1.0f);  // the whole square was cut
  }
}

TEST_F(RunKeysTest, LoopedSoundsFollowTheToolInMode1Only) {
  // Into the air (rapid), the plunge through the air and into the work, out of the work
  // at X > 42 during the feed move, up, a tool change, the end.
  const std::string text = "%\nG00 X5. Y10. Z5.\nG01 Z-1. F100\nX50.\nG00 Z5.\nT5 M06\n%\n";
  DefineSettings.sound = 1;
  SideEffects.foreground = false;
  program(text);
  run(kCmdRealMachining);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"aircut1:1", "aircut1:1", "cutting1:1",
                                                "aircut1:1", "stop", "toolchg:2", "aircut1:1",
                                                "stop", "toolchg:2"}));
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  make_turn_work();
  ToolPosition = {0.0, 0.0, 50.0};
  set_current_tool(1, 0, WorkModel.pitch);
  CurrentTool.number = CurrentTool.selected_number = 1;
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(RunKeysTest, Mode2RepaintsAtAnAlarmStepAndAtTheMoveEnd) {
  // Everything lies 5 below the top but one node: a rapid at Z-1 along Y10.3 reaches
  // node (3, 10) with a flat D2 only at the third of its 10 sub-steps (0.3 from its axis).
  for (int i = 0; i < kNx * kNy; ++i) WorkModel.heights[i] = -5.0f;
  WorkModel.heights[10 * kNx + 3] = 0.0f;
  set_current_tool(5, 0, WorkModel.pitch);
  CurrentTool.number = CurrentTool.selected_number = 5;
  CheckModes.rapid = 2;
  CheckModes.any_pause = 1;
  ToolPosition = {0.0, 10.3, 5.0};
  program("%\nG00 Z-1.\nG00 X10.\n%\n");
  run(kCmdSkipMachining);
  EXPECT_EQ(go_until_done(), 1);  // the interference parks the run once
  EXPECT_EQ(height(3, 10), -1.0f);
  // The plunge repaints at its end; the rapid at its alarm step 3 and at its end.
  std::vector<std::string> drawn;
  for (const std::string& e : SideEffects.events)
    if (e.rfind("view:position:", 0) == 0 || e == "view:repaint") drawn.push_back(e);
  std::vector<std::string> expected;
  for (int i = 1; i <= 6; ++i) expected.push_back("view:position:" + std::to_string(i));
  expected.push_back("view:repaint");
  for (int i = 1; i <= 10; ++i) {
    expected.push_back("view:position:" + std::to_string(i));
    if (i == 3 || i == 10) expected.push_back("view:repaint");
  }
  expected.push_back("view:position:1");  // the end of the run
  EXPECT_EQ(drawn, expected);
}

}  // namespace
