// The main window's keyboard.
#include "app/main_keys.h"

#include "app/main_timers.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "run/outbound.h"

void resume_paused_run(void* window) {
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  SyncBlock* block = SyncMapping.sync_block;
  const int slot = SyncSettings.sync_no, total = SyncSettings.sync_total;
  if (SyncSettings.sync_mode == 1 && block && slot < int(sizeof block->bytes) &&
      total < int(sizeof block->bytes) && block->bytes[slot] == 3) {
    block->bytes[total] = 0;  // the others release the barrier
    return;
  }
  restore_cursor(window, MainTimers.spin);
  kill_timer(window, MainTimers.timer5);
  MainTimers.timer5 = 0;
  MainTimers.spin = 0;
  draw_stop_mode_cells();
  post_run_command(window);
}

int on_main_key_down(void* window, uintptr_t key, intptr_t) {
  switch (key) {
    case 'G':
      if (RunState.external_wait) return 0;  // a wait for the outside: the key does nothing
      if (RunState.resumable) resume_paused_run(window);
      return 1;
    default: return 0;
  }
}
