// Timer 5 of the main window: the blink, the ends of a pause and of an external wait in each
// synchronisation mode, the run command posted once, and the ticks that do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_keys.h"
#include "app/main_timers.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "records/window.h"
#include "support/temp_dir.h"
#include "view/command_panel.h"

namespace {

// Runs the main window's timer and key handlers on a virtual clock and checks what they leave in
// the global records and the message queue. The fixture resets the records and creates a window
// whose procedure passes key presses to on_main_key_down; commands() then hands back the
// WM_COMMAND ids that were posted. A test fills the records, calls on_main_timer directly or
// through next_tick, or sends a key, and compares the result. The records are shared, so what one
// table row sets is still there for the next, and a row has to set whatever its outcome depends
// on.
intptr_t plain_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (m == WM_KEYDOWN && on_main_key_down(w, wp, lp)) return 0;
  return def_window_proc(w, m, wp, lp);
}

struct MainTimersTest : ::testing::Test {
  void* window = nullptr;
  TempDir dir;
  // batch_mode is set after the reset, which could otherwise undo it, and before the window
  // exists, so that nothing is drawn while it is created.
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    clock_use_virtual(true, 1000);
    AppState.batch_mode = 1;  // nothing drawn
    WindowSpec window_desc;
    window_desc.class_name = "T5";
    window_desc.proc = plain_proc;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
  }
  // The message queue outlives the window, so what is left in it is removed here; otherwise the
  // next test could read commands it did not cause.
  void TearDown() override {
    destroy_window(window);
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT) {
    }
    clock_use_virtual(false);
    reset_all_records();
    side_effects_reset();
  }
  // The commands posted to the window since the last call.
  std::vector<uintptr_t> commands() {
    std::vector<uintptr_t> out;
    WindowMessage m;
    // The other messages met on the way, WM_TIMER included, are removed and thrown away, so a tick
    // under test has to come from a direct call and not from the queue.
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT)
      if (m.message == WM_COMMAND) out.push_back(m.wparam);
    return out;
  }
};

TEST_F(MainTimersTest, PausedRunTicks) {
  const std::string wait_file = dir.path + "/wait.flag";
  // The rows show which source ends a pause. In mode 0 it is the missing wait file, and only with
  // external set; in mode 1 the block's byte, or the wait file when external is set; in mode 2 the
  // exchange state, even though the file is still there. run_mode and fast then choose the
  // command, and an idle run ends the timer without posting one.
  struct Case {
    const char* name;
    int sync_mode, external, file_present, control_byte, map_state, run_mode, fast;
    int blinks;           // 1: the blink toggles
    uintptr_t posted;     // 0: nothing
    int timer_kept;
  } cases[] = {
      {"NO, user pause", 0, 0, 1, 1, 1, kRunReal, 0, 1, 0, 1},
      {"NO, file kept", 0, 1, 1, 1, 1, kRunReal, 0, 1, 0, 1},
      {"NO, file deleted", 0, 1, 0, 1, 1, kRunReal, 0, 1, kCmdRealMachining, 0},
      {"NO, file deleted, skip", 0, 1, 0, 1, 1, kRunSkip, 0, 1, kCmdSkipMachining, 0},
      {"NO, file deleted, fast", 0, 1, 0, 1, 1, kRunSkip, 1, 1, kCmdFastSkipMachining, 0},
      {"NO, file deleted, no run", 0, 1, 0, 1, 1, kRunIdle, 0, 1, 0, 0},
      {"SYNC, paused by the block", 1, 0, 1, 1, 1, kRunReal, 0, 0, 0, 1},
      {"SYNC, block released", 1, 0, 1, 0, 1, kRunReal, 0, 0, kCmdRealMachining, 0},
      {"SYNC, block 2", 1, 0, 1, 2, 1, kRunReal, 0, 0, kCmdRealMachining, 0},
      {"SYNC, wait file kept", 1, 1, 1, 1, 1, kRunReal, 0, 0, 0, 1},
      {"SYNC, wait file deleted", 1, 1, 0, 1, 1, kRunReal, 0, 0, kCmdRealMachining, 0},
      {"MAPFILE, word 1", 2, 1, 1, 1, 1, kRunReal, 0, 0, 0, 1},
      {"MAPFILE, word 0", 2, 1, 1, 1, 0, kRunReal, 0, 0, kCmdRealMachining, 0},
  };
  // SyncMapping keeps the addresses of these two locals, so they are declared outside the loop and
  // must outlive the ticks that read them.
  SyncBlock block{};
  PositionExchangeBlock exchange{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is closed at the end of the statement, so the file already exists when
    // the tick looks for it.
    if (c.file_present) std::ofstream(wait_file) << "x";
    else std::remove(wait_file.c_str());
    // Slot 2 of 3 is used rather than slot 0, so a handler that ignored wait_index would look at a
    // different entry.
    WaitMCodeList.entries[2].file_name = wait_file;
    WaitMCodeList.count = 3;
    RunState.wait_index = 2;
    SyncSettings.sync_mode = uint8_t(c.sync_mode);
    SyncSettings.sync_total = 3;
    // The control byte sits at index sync_total, here 3. A 1 holds the run; the rows with 0 and 2
    // let it go on.
    block.bytes[3] = uint8_t(c.control_byte);
    exchange.state = c.map_state;
    SyncMapping.sync_block = &block;
    SyncMapping.exchange_block = &exchange;
    RunState.resumable = 1;  // parked
    RunState.external_wait = c.external;
    RunState.run_mode = c.run_mode;
    RunState.fast_run = c.fast;
    RunState.pause_blink = 0;
    // A real timer gives timer5 a nonzero id, which is how the checks below tell a kept timer from
    // an ended one. The clock is not advanced; the tick is the direct call.
    MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
    ASSERT_NE(MainTimers.timer5, 0u);
    on_main_timer(window, kTimerPausedRun);
    EXPECT_EQ(RunState.pause_blink, c.blinks);
    const auto posted = commands();
    if (c.posted) {
      EXPECT_EQ(posted, std::vector<uintptr_t>{c.posted});
    } else {
      EXPECT_TRUE(posted.empty());
    }
    EXPECT_EQ(MainTimers.timer5 != 0, c.timer_kept != 0);
    if (!c.timer_kept) {
      EXPECT_EQ(RunState.external_wait, 0);
      // On Windows a WM_TIMER already in the queue is still delivered after its timer was killed.
      // This second call plays that late tick, which must not start the run twice.
      on_main_timer(window, kTimerPausedRun);  // the timer is gone: once only
      EXPECT_TRUE(commands().empty());
    }
    kill_timer(window, MainTimers.timer5);
  }
  // A tick inside a tick, during a wheel zoom or a view drag does nothing.
  std::remove(wait_file.c_str());
  // With the file gone, an external wait and a real run, an unguarded tick would post
  // kCmdRealMachining, as the row "NO, file deleted" shows. Silence below therefore comes from the
  // guards alone.
  SyncSettings.sync_mode = 0;
  RunState.external_wait = 1;
  RunState.run_mode = kRunReal;
  for (int guard = 0; guard < 3; ++guard) {
    MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
    // Each round sets exactly one of the three flags and clears the other two, so a guard is
    // tested without help from its neighbours.
    MainTimers.timer5_busy = guard == 0;
    MouseState.wheel_zoom = guard == 1;
    MouseState.view_drag = guard == 2;
    RunState.pause_blink = 0;
    on_main_timer(window, kTimerPausedRun);
    EXPECT_EQ(RunState.pause_blink, 0) << guard;
    EXPECT_TRUE(commands().empty()) << guard;
    EXPECT_NE(MainTimers.timer5, 0u) << guard;
  }
}

// The next WM_TIMER on the virtual clock, handled; its id.
uintptr_t next_tick(void* window) {
  WindowMessage m;
  // Nothing else moves the clock in the jog test, so get_message is what carries it to the next
  // due timer. Messages other than WM_TIMER are dropped without being dispatched, and 0 comes back
  // only when get_message reports the end of the loop.
  while (get_message(m, nullptr))
    if (m.message == WM_TIMER) {
      on_main_timer(window, m.wparam);
      return m.wparam;
    }
  return 0;
}

TEST_F(MainTimersTest, JogRepeatWaitsThenGrowsAndEndsWhenTheCursorSlidesOff) {
  // Fills the CommandPanel rectangles that put_cursor reads, so it has to come first.
  set_command_panel_layout();
  // With 1000 counts to the unit, one jog count moves the tool by 0.001.
  ControllerDef.unit_count = 1000;
  // Places the scripted cursor two pixels inside a panel cell. The cell is in client coordinates
  // and the scripted cursor in screen coordinates, hence the conversion, which changes x and y in
  // place.
  auto put_cursor = [this](const PanelRect& r) {
    int x = r.left + 2, y = r.top + 2;
    client_to_screen(window, x, y);
    SideEffects.cursor_scripted = true;
    SideEffects.cursor_x = x;
    SideEffects.cursor_y = y;
  };
  put_cursor(CommandPanel.jog_plus[0]);
  // What the press leaves (the mouse's part): the cell, step 1 and timer 1 at 500 ms.
  PanelRepeat.cell = 2;
  PanelRepeat.step = 1.0;
  ToolPosition = {0.0, 0.0, 0.0};
  const int64_t pressed = clock_ms();
  MainTimers.timer1 = set_timer(window, kTimerJog, 500);
  std::vector<long> counts;
  std::vector<int64_t> times;
  for (int i = 0; i < 5; ++i) {
    const double before = ToolPosition[0];
    ASSERT_EQ(next_tick(window), kTimerJog);
    times.push_back(clock_ms() - pressed);
    // Turns the move of one tick back into whole counts; rounding removes the binary error of
    // adding thousandths. The five ticks add up to 1 + 2 + 2 + 3 + 3 = 11 counts, or 0.011 units.
    counts.push_back(std::lround((ToolPosition[0] - before) * 1000.0));
  }
  EXPECT_EQ(counts, (std::vector<long>{1, 2, 2, 3, 3}));
  EXPECT_EQ(times, (std::vector<int64_t>{500, 510, 520, 530, 540}));  // then the 10 ms floor
  EXPECT_EQ(ToolPosition[1], 0.0);
  // The Z minus cell counts down.
  PanelRepeat = {5, 1.0};
  put_cursor(CommandPanel.jog_minus[2]);
  next_tick(window);
  EXPECT_NEAR(ToolPosition[2], -0.001, 1e-12);
  // Sliding off ends the repetition for this press, even back on the cell.
  PanelRepeat = {2, 1.0};
  put_cursor(CommandPanel.jog_minus[0]);
  next_tick(window);
  EXPECT_EQ(PanelRepeat.cell, -1);
  const double x = ToolPosition[0];
  put_cursor(CommandPanel.jog_plus[0]);
  next_tick(window);
  next_tick(window);
  EXPECT_EQ(ToolPosition[0], x);
  EXPECT_NE(MainTimers.timer1, 0u);  // the release kills it
  kill_timer(window, kTimerJog);
}

TEST_F(MainTimersTest, SpinsWrapTheTurnAndBounceTheTilt) {
  // In these rows the angle changes by 2.5 degrees per unit of step. The turn wraps at 360: 355
  // with step 4 gives 365, so 5. The tilt stops at its limit and the step changes sign there: 85
  // with step 2 reaches 90 and leaves -2, while 80 gives 85 and keeps 2. The view's tilt runs from
  // 0 to 90, the light's from -90 to 90.
  struct Case {
    uintptr_t timer;
    int axis, step;
    double turn, tilt;             // before
    double turn_after, tilt_after;
    int step_after;
  } cases[] = {
      {kTimerViewSpin, 1, 4, 355, 30, 5, 30, 4},
      {kTimerViewSpin, 1, -4, 5, 30, 355, 30, -4},
      {kTimerViewSpin, 0, 2, 0, 85, 0, 90, -2},
      {kTimerViewSpin, 0, -2, 0, 5, 0, 0, 2},
      {kTimerViewSpin, 0, 2, 0, 80, 0, 85, 2},
      {kTimerLightSpin, 1, 8, 350, 0, 10, 0, 8},
      {kTimerLightSpin, 0, 2, 0, 85, 0, 90, -2},
      {kTimerLightSpin, 0, -2, 0, -85, 0, -90, 2},
      {kTimerLightSpin, 0, -2, 0, 0, 0, -5, -2},
  };
  for (const Case& c : cases) {
    ViewState.drag_axis = c.axis;
    ViewState.drag_step = c.step;
    // The view angles are floats and the light's are doubles. The table holds whole numbers that a
    // float stores exactly, so the double comparison below works for both.
    DefineSettings.view_angle_a = float(c.turn);
    DefineSettings.view_angle_b = float(c.tilt);
    ViewState.light_angles = {c.turn, c.tilt};
    on_main_timer(window, c.timer);
    const bool view = c.timer == kTimerViewSpin;
    EXPECT_DOUBLE_EQ(view ? DefineSettings.view_angle_a : ViewState.light_angles[0], c.turn_after);
    EXPECT_DOUBLE_EQ(view ? DefineSettings.view_angle_b : ViewState.light_angles[1], c.tilt_after);
    EXPECT_EQ(ViewState.drag_step, c.step_after);
    EXPECT_EQ(ViewState.redraw_all, 1);
  }
}

TEST_F(MainTimersTest, WheelZoomEndsAfterTheWheelWasStill) {
  for (int box : {0, 1}) {
    for (int drag : {0, 1}) {
      SCOPED_TRACE(box * 10 + drag);
      DefineSettings.boundary_box = box;
      MouseState.wheel_zoom = 1;
      MouseState.wheel_last_tick = clock_ms();
      MouseState.view_drag = drag;
      ViewState.zoomed_out = 1;
      ViewState.zoomed_in = 1;
      ViewState.redraw_all = 0;
      MainTimers.timer4 = set_timer(window, kTimerWheel, 100);
      // The wheel has to be still for longer than 500 ms with the boundary box and 200 ms without
      // it. A tick at exactly that time changes nothing; one millisecond later the zoom ends.
      const int64_t wait = box ? 500 : 200;
      clock_advance_virtual(wait);
      on_main_timer(window, kTimerWheel);
      EXPECT_EQ(MouseState.wheel_zoom, 1);  // not yet: the wait has to pass
      clock_advance_virtual(1);
      // Read between the two ticks, so that only an update made by the ending tick counts as a
      // repaint.
      const int updates = SideEffects.updates;
      on_main_timer(window, kTimerWheel);
      EXPECT_EQ(MouseState.wheel_zoom, 0);
      EXPECT_EQ(MouseState.wheel_last_tick, 0);
      EXPECT_EQ(MainTimers.timer4, 0u);
      EXPECT_EQ(ViewState.zoomed_out, 0);
      EXPECT_EQ(ViewState.zoomed_in, 0);  // a zoom-out took the zoom-in too
      // With "BOUNDARY BOX" the repaint waits for a drag in progress.
      const bool repainted = !(box && drag);
      EXPECT_EQ(ViewState.redraw_all, repainted ? 1 : 0);
      EXPECT_EQ(SideEffects.updates > updates, repainted);
      kill_timer(window, kTimerWheel);
    }
  }
  // After a pure zoom-in it stays set for the next projection.
  MouseState.view_drag = 0;
  ViewState.zoomed_in = 1;
  MouseState.wheel_last_tick = clock_ms() - 1000;
  on_main_timer(window, kTimerWheel);
  EXPECT_EQ(ViewState.zoomed_in, 1);
}

TEST_F(MainTimersTest, GoKeyResumesOnlyWithoutAnExternalWait) {
  SyncBlock block{};
  SyncMapping.sync_block = &block;
  SyncSettings.sync_total = 3;
  SyncSettings.sync_no = 1;
  // sync_no 1 puts this window's own byte at index 1, and sync_total 3 puts the control byte at
  // index 3. In the fourth row, with SYNC on and a slot byte of 3, the key posts no command but
  // clears the control byte; a timer 5 tick that finds 0 there then posts the run, as
  // PausedRunTicks shows. With a slot byte of 1 the key posts the command itself and leaves the
  // control byte alone.
  struct Case {
    int resumable, external, sync_mode, slot_byte;
    uintptr_t posted;
    int control_byte;  // afterwards
  } cases[] = {
      {1, 0, 0, 0, kCmdRealMachining, 1}, {0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1},
      {1, 0, 1, 3, 0, 0},     {1, 0, 1, 1, kCmdRealMachining, 1},
  };
  for (const Case& c : cases) {
    RunState.resumable = c.resumable;
    RunState.external_wait = c.external;
    RunState.run_mode = kRunReal;
    SyncSettings.sync_mode = uint8_t(c.sync_mode);
    block.bytes[1] = uint8_t(c.slot_byte);
    block.bytes[3] = 1;
    // Set before each key so that the check can see a resume clear it.
    InterferenceLog.report_state = 1;
    MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
    // send_message runs the procedure before it returns, so whatever the key posts is already in
    // the queue when commands() reads it.
    send_message(window, WM_KEYDOWN, 'G', 0);
    const auto posted = commands();
    if (c.posted) {
      EXPECT_EQ(posted, std::vector<uintptr_t>{c.posted});
      EXPECT_EQ(MainTimers.timer5, 0u);
      EXPECT_EQ(InterferenceLog.report_state, 0);
    } else {
      EXPECT_TRUE(posted.empty());
    }
    EXPECT_EQ(block.bytes[3], c.control_byte);
    kill_timer(window, MainTimers.timer5);
  }
}

}  // namespace
