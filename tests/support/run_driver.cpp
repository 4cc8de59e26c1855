#include "support/run_driver.h"

#include <cstdint>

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

void give_run_command() {
  if (RunState.run_mode <= 0) return;
  const unsigned base = RunState.fast_run ? 32879u : kCmdRealMachining - 1;
  run_machining(AppWindows.main_window, uintptr_t(base + unsigned(RunState.run_mode)));
}

void kill_timer5() {
  kill_timer(AppWindows.main_window, MainTimers.timer5);
  MainTimers.timer5 = 0;
}

}  // namespace

int tick_timer5() {
  if (MainTimers.timer5 == 0) return 0;
  RunState.pause_blink = RunState.pause_blink ? 0 : 1;
  if (RunState.external_wait != 1) return 0;
  const int i = RunState.wait_index;
  if (i >= 0 && i < int(WaitMCodeList.entries.size()) &&
      file_exists(WaitMCodeList.entries[size_t(i)].file_name))
    return 0;
  RunState.external_wait = 0;
  kill_timer5();
  give_run_command();
  return 1;
}

int press_go_key() {
  if (RunState.resumable != 1 || RunState.external_wait != 0) return 0;
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  kill_timer5();
  give_run_command();
  return 1;
}

int go_until_done(int limit) {
  int parks = 0;
  while (RunState.resumable == 1 && parks < limit && press_go_key()) ++parks;
  return parks;
}
