// The main window's timers 1 to 5.
#include "app/main_timers.h"

#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/run_sync.h"
#include "run/outbound.h"

namespace {

constexpr int kSyncNo = 0, kSyncSync = 1, kSyncMapFile = 2;

void kill_paused_run_timer(void* window) {
  restore_cursor(window, MainTimers.spin);
  kill_timer(window, MainTimers.timer5);
  MainTimers.timer5 = 0;
}

// The wait file of the current wait M code is gone (a name that cannot be checked counts
// as gone, as a file that cannot be opened does).
bool wait_file_gone() {
  const int i = RunState.wait_index;
  if (i < 0 || i >= int(WaitMCodeList.entries.size())) return true;
  const std::string& name = WaitMCodeList.entries[size_t(i)].file_name;
  return name.empty() || !file_exists(name);
}

}  // namespace

void post_run_command(void* window) {
  if (RunState.run_mode <= 0) return;
  const unsigned base = RunState.fast_run ? 32879u : 32773u;
  post_message(window, WM_COMMAND, uintptr_t(base + unsigned(RunState.run_mode)), 0);
}

void paused_run_tick(void* window) {
  if (MouseState.wheel_zoom || MouseState.view_drag || MainTimers.timer5 == 0 ||
      MainTimers.timer5_busy)
    return;
  MainTimers.timer5_busy = 1;
  const int mode = SyncSettings.sync_mode;
  if (mode == kSyncNo) {
    set_foreground_window(window);
    set_focus(window);
    RunState.pause_blink = RunState.pause_blink ? 0 : 1;
    draw_stop_mode_cells();
    update_window_title(window);
  }
  if (RunState.external_wait == 0) {
    const SyncBlock* block = SyncMapping.sync_block;
    const int total = SyncSettings.sync_total;
    if (mode == kSyncSync && block && total >= 0 && total < int(sizeof block->bytes) &&
        block->bytes[total] != 1) {
      kill_paused_run_timer(window);
      draw_stop_mode_cells();
      post_run_command(window);
    }
  } else {
    bool over = false;
    // "SYNC" tests the wait file as "NO" does, so that such a wait can end.
    if (mode == kSyncNo || mode == kSyncSync) over = wait_file_gone();
    else if (mode == kSyncMapFile)
      over = SyncMapping.exchange_block && SyncMapping.exchange_block->state == 0;
    if (over) {
      RunState.external_wait = 0;
      kill_paused_run_timer(window);
      post_run_command(window);
    }
  }
  MainTimers.timer5_busy = 0;
}

int on_main_timer(void* window, uintptr_t id) {
  switch (id) {
    case kTimerPausedRun: paused_run_tick(window); return 1;
    default: return 0;
  }
}
