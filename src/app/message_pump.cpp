#include "app/message_pump.h"

#include "app/command_replay.h"
#include "config/settings.h"
#include "platform/clock.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/run.h"
#include "records/window.h"
#include "engine/outbound.h"
#include "platform/window.h"
#include "run/outbound.h"
#include "run/run_machining.h"
#include "records/run_codes.h"

int pump_messages() {
  if (AppState.pump_enabled != 1) return 0;
  int64_t now = clock_ms();
  int64_t elapsed = now - PumpState.last_tick;
  if (elapsed >= 0 && elapsed <= 3000) return 0;
  dispatch_one_pending_message();
  PumpState.last_tick = now;
  return 1;
}

void dispatch_one_pending_message() {
  WindowMessage& m = PumpState.message;
  if (!peek_message(m, nullptr, PM_REMOVE)) return;
  switch (m.message) {
    case WM_QUIT: post_quit_message(int(intptr_t(m.wparam))); return;
    case WM_CLOSE:
      if (!close_after_run(m.window)) DeferredMessages.kept.push_back(m);
      return;
    case WM_DROPFILES: DeferredMessages.kept.push_back(m); return;
    case WM_TIMER: return;
    case WM_COMMAND:
      // Exit is a request to close, as the window's close is: it ends a run first, and is
      // otherwise kept for the loop, never carried out under the work that pumps nor dropped.
      if (LOWORD(m.wparam) == kCmdExit) {
        if (!close_after_run(m.window)) DeferredMessages.kept.push_back(m);
        return;
      }
      if (DeferredMessages.keep_commands > 0) {
        DeferredMessages.kept.push_back(m);
        return;
      }
      break;
    default:
      // A simulator plug-in holds the work's layers: nothing that could free or swap them
      // (a load, an edit, an undo, a run) is handled before its run has ended.
      if (DeferredMessages.keep_input > 0 &&
          ((m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) ||
           (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONUP))) {
        DeferredMessages.kept.push_back(m);
        return;
      }
      break;
  }
  if (AppState.os_build < 19041 || !DefineSettings.ime_version_new) return;
  translate_message(m);
  dispatch_message(m);
}

bool close_after_run(void* window) {
  if (RunControl.executing == 0 && DeferredMessages.keep_commands == 0) return false;
  RunControl.exit_requested = 1;
  // A run stops at its next poll; its end still draws and writes its files (their syncs
  // may take a while), so the window is hidden now and destroyed once the run has ended.
  if (RunControl.executing) show_window(window, SW_HIDE);
  for (const WindowMessage& kept : DeferredMessages.kept)
    if (kept.message == WM_CLOSE && kept.window == window) return true;
  WindowMessage close;
  close.window = window;
  close.message = WM_CLOSE;
  DeferredMessages.kept.push_back(close);
  return true;
}

void close_main_window(void* window) {
  if (close_after_run(window)) return;
  if (RunState.resumable == 1 && RunState.run_mode > kRunIdle) {
    // Hidden now, as a going run's window: its end draws and writes its files.
    show_window(window, SW_HIDE);
    stop_parked_run_for_close();
    replay_after_parked_run(window);
  }
  destroy_window(window);
}

void keep_commands_during_long_work(int keep) {
  DeferredMessages.keep_commands += keep ? 1 : -1;
}

int long_work_escape_pressed() { return !AppState.batch_mode && key_is_down(VK_ESCAPE) ? 1 : 0; }

void report_long_work_memory_over() {
  if (AppState.batch_mode)
    write_log_line("Memory over! Try again! (Work Size: the grid offset needs more memory)\n");
  else
    message_box("Memory over! Try again!", "Work Size", MB_OK | MB_TOPMOST);
}
