#include "support/run_driver.h"

#include <cstdint>

#include "app/main_keys.h"
#include "app/main_timers.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_commands.h"
#include "run/run_machining.h"

namespace {

// Carries out the run commands the handlers posted, as the main window's command handler
// (the fast run's two commands to the fast run).
int carry_out_posted_commands() {
  int n = 0;
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT) {
    if (m.message != WM_COMMAND) continue;
    if (m.wparam == kCmdFastSkipMachining || m.wparam == kCmdFastResultMachining)
      run_fast_machining(AppWindows.main_window, m.wparam);
    else
      run_machining(AppWindows.main_window, m.wparam);
    ++n;
  }
  return n;
}

}  // namespace

int tick_timer5() {
  if (MainTimers.timer5 == 0) return 0;
  // The run tests keep a stand-in window handle: the command goes to the thread's queue.
  paused_run_tick(nullptr);
  return carry_out_posted_commands() > 0 ? 1 : 0;
}

int press_go_key() {
  if (RunState.resumable != 1 || RunState.external_wait != 0) return 0;
  on_main_key_down(nullptr, 'G', 0);
  return carry_out_posted_commands() > 0 ? 1 : 0;
}

int go_until_done(int limit) {
  int parks = 0;
  while (RunState.resumable == 1 && parks < limit && press_go_key()) ++parks;
  return parks;
}
