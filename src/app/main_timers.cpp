// The main window's timers 1 to 5.
#include "app/main_timers.h"

#include <algorithm>

#include "engine/outbound.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "records/window.h"
#include "run/outbound.h"
#include "run/sync_wait.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"
#include "view/projection.h"

namespace {

// Turns each timer id into one tick that changes shared records and redraws what depends on them.
// The view and light spins both step through spin_step, with ViewState's drag axis and step as
// their common state, and raise the redraw flags before paint_view_now. The wheel tick and the
// paused-run tick end their own timers when their wait is over, and the latter then posts the
// command that resumes the run.
constexpr int kSyncNo = 0, kSyncSync = 1;

void kill_paused_run_timer(void* window) {
  restore_cursor(window, MainTimers.spin);
  kill_timer(window, MainTimers.timer5);
  // A WM_TIMER already queued survives the kill; paused_run_tick takes the zero set here as no
  // timer and ignores it.
  MainTimers.timer5 = 0;
}

// Timer 1: the jog cell under the pressed button adds a growing step to its axis.
void jog_repeat_tick(void* window) {
  int x = 0, y = 0;
  if (get_cursor_pos(window, x, y)) PickState.cursor = CursorPoint{x, y};
  // Setting the same id again replaces the timer, so whatever delay was in force, the repeat asks
  // for 1 ms from the first tick on.
  MainTimers.timer1 = set_timer(window, kTimerJog, 1);
  if (PanelRepeat.cell <= 0) return;  // released, left, or idle: nothing more this press
  const CommandPanelRecord& p = CommandPanel;
  const CursorPoint c = PickState.cursor;
  int cell = 0;
  for (int row = 0; row < 3; ++row) {
    const size_t k = size_t(row);
    if (c.x < p.jog_plus[k].left || c.x >= p.jog_minus[k].right) continue;
    if (c.y < p.jog_plus[k].top || c.y >= p.jog_plus[k].bottom) continue;
    // Cells count 1 to 6, odd for minus and even for plus: plus in the second row is 1 * 2 + 2 =
    // 4, and (4 - 1) / 2 below gives axis 1 back.
    cell = row * 2 + (c.x < p.jog_plus[k].right ? 2 : 1);
  }
  if (cell != PanelRepeat.cell) {
    // With -1 the later ticks stop at the test above, so moving back onto the cell does not
    // restart the jog.
    PanelRepeat.cell = -1;
    draw_jog_cells();
    return;
  }
  // Truncation makes the count grow on every second tick: a step of 1.0 gives counts 1, 2, 2, 3 on
  // the next four ticks.
  if (PanelRepeat.step < 1000.0) PanelRepeat.step += 0.5;
  const int count = int(PanelRepeat.step);
  const int increment = cell % 2 == 0 ? count : -count;
  const double units = ControllerDef.unit_count > 0 ? ControllerDef.unit_count : 1.0;
  double& axis = ToolPosition[size_t((cell - 1) / 2)];
  // With 1000 units a count of 3 moves the axis by 0.003; rounding to whole units keeps repeated
  // additions from drifting.
  axis = round_to_units(axis + increment / units) / units;
  draw_position_cells(1);
}

// One step of the spin: the turn wraps through 360, the tilt bounces at its limits.
void spin_step(double& turn, double& tilt, double tilt_low, double tilt_high) {
  const int step = ViewState.drag_step;
  if (ViewState.drag_axis == 1) {
    turn += 2.5 * step;
    // A turn of 358.0 with step 1 becomes 360.5 and then 0.5; one subtraction is enough while a
    // tick turns less than 360 degrees.
    if (step > 0 && turn >= 360.0) turn -= 360.0;
    if (step <= 0 && turn < 0.0) turn += 360.0;
    return;
  }
  tilt = std::clamp(tilt + 2.5 * step, tilt_low, tilt_high);
  // The clamp makes the equality exact: 89 with step 1 stops at 90, and the next tick goes to
  // 87.5.
  if (tilt == tilt_low || tilt == tilt_high) ViewState.drag_step = -step;
}

// Timer 2: the view turns on after a quick drag.
void view_spin_tick(void* window) {
  double a = DefineSettings.view_angle_a, b = DefineSettings.view_angle_b;
  spin_step(a, b, 0.0, 90.0);
  DefineSettings.view_angle_a = float(a);
  DefineSettings.view_angle_b = float(b);
  ViewState.zoomed_in = 0;
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  update_view_rotation();
  project_work_grid();
  paint_view_now(window);
}

// Timer 3: the light turns on after a quick light drag.
void light_spin_tick(void* window) {
  double& azimuth = ViewState.light_angles[0];
  double& polar = ViewState.light_angles[1];
  spin_step(azimuth, polar, -90.0, 90.0);
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  // Both zoom flags are read here before they are cleared.
  if (ViewState.zoomed_in || ViewState.zoomed_out) project_work_grid();
  ViewState.zoomed_in = 0;
  ViewState.zoomed_out = 0;
  // From the angles just stepped, for a tilt spin too (the drag's working values are old).
  update_light_direction(1);
  paint_view_now(window);
}

// Timer 4: the end of a wheel zoom once the wheel has been still long enough.
void wheel_end_tick(void* window) {
  const bool boundary_box = DefineSettings.boundary_box != 0;
  const int64_t wait = boundary_box ? 500 : 200;
  if (clock_ms() - MouseState.wheel_last_tick <= wait) return;
  kill_timer(window, kTimerWheel);
  if (ViewState.zoomed_out || ViewState.rotated) ViewState.zoomed_in = 0;
  ViewState.zoomed_out = 0;
  ViewState.rotated = 0;
  MainTimers.timer4 = 0;
  MouseState.wheel_last_tick = 0;
  MouseState.wheel_zoom = 0;
  // The wheel state is already reset here; with a drag in progress the redraw is left out.
  if (boundary_box && (MouseState.view_drag || MouseState.light_drag)) return;
  if (boundary_box) set_cursor(GdiResources.wait_cursor);
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  project_work_grid();
  paint_view_now(window);
  if (boundary_box) set_mode_cursor();
}

}  // namespace

void paint_view_now(void* window) {
  const PanelRect& v = ViewSurface.view_rect;
  const Rect r{v.left, v.top, v.right, v.bottom};
  invalidate_rect(window, &r);
  update_window(window);
}

void post_run_command(void* window) {
  // Posted, not sent, so the command runs after the tick has returned and cleared timer5_busy.
  if (const unsigned id = timer5_resume_command()) post_message(window, WM_COMMAND, id, 0);
}

void paused_run_tick(void* window) {
  if (MouseState.wheel_zoom || MouseState.view_drag || MainTimers.timer5 == 0 ||
      MainTimers.timer5_busy)
    return;
  // Keeps a second tick out if a call below dispatches messages before this one ends.
  MainTimers.timer5_busy = 1;
  const int mode = SyncSettings.sync_mode;
  if (mode == kSyncNo) {
    set_foreground_window(window);
    set_focus(window);
    RunState.pause_blink = RunState.pause_blink ? 0 : 1;
    begin_screen_dc(window);
    draw_stop_mode_cells();
    end_screen_dc(window);
    update_window_title(window);
  }
  // Taken before the release test, so the choice below does not depend on what that call does to
  // the flag.
  const int was_external = RunState.external_wait;
  if (timer5_release_test()) {
    // The timer ends before the command is posted, so no later tick posts it a second time.
    kill_paused_run_timer(window);
    if (!was_external && mode == kSyncSync) {
      begin_screen_dc(window);
      draw_pressed_run_cell(0);
      end_screen_dc(window);
    }
    post_run_command(window);
  }
  MainTimers.timer5_busy = 0;
}

int on_main_timer(void* window, uintptr_t id) {
  switch (id) {
    case kTimerJog: jog_repeat_tick(window); return 1;
    case kTimerViewSpin: view_spin_tick(window); return 1;
    case kTimerLightSpin: light_spin_tick(window); return 1;
    case kTimerWheel: wheel_end_tick(window); return 1;
    case kTimerPausedRun: paused_run_tick(window); return 1;
    default: return 0;
  }
}
