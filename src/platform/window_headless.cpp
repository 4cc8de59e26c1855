// The headless half of the window layer: waits that sleep (or move the virtual clock) to
// the next due timer, the idle close of the main window, scripted boxes and dialogs.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// Brings the clock to `until`: the virtual clock jumps, the real one is slept on (at most
// a second at a time, so a caller can look again).
void wait_until(int64_t until) {
  const int64_t now = clock_ms();
  if (until <= now) return;
  if (clock_is_virtual()) {
    clock_advance_virtual(until - now);
    return;
  }
  const int64_t ms = until - now > 1000 ? 1000 : until - now;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int headless_wait_for_message(int in_modal_loop) {
  if (!WindowLayer.queue.empty() || WindowLayer.quit_posted) return 1;
  const int64_t due = next_timer_due();
  if (due >= 0) {
    wait_until(due);
    return 1;
  }
  if (in_modal_loop) return 0;
  // Nothing is queued, no timer runs and no loop of ours waits for an answer: nothing
  // else could ever arrive. The main window is asked to close, so that the program ends
  // through its shut-down; without one the thread is told to quit.
  if (Win* main = main_top_level_window()) {
    SideEffects.events.push_back("idle-close");
    post_message(main, WM_CLOSE, 0, 0);
  } else {
    post_quit_message(0);
  }
  return 1;
}

int headless_message_box(void* owner, unsigned type) {
  int answer = message_box_default_answer(type);
  if (!SideEffects.scripted_box_answers.empty()) {
    answer = SideEffects.scripted_box_answers.front();
    SideEffects.scripted_box_answers.pop_front();
  }
  // The box stays open for its scripted time; its loop runs what comes meanwhile.
  if (SideEffects.box_open_ms > 0) {
    const int64_t close_at = clock_ms() + SideEffects.box_open_ms;
    run_modal_loop(owner, [&] {
      if (clock_ms() >= close_at) return true;
      if (WindowLayer.queue.empty() && !WindowLayer.quit_posted) {
        const int64_t due = next_timer_due();
        if (due < 0 || due > close_at) wait_until(close_at);
      }
      return clock_ms() >= close_at;
    });
  }
  return answer;
}

namespace {

const char* step_name(int kind) {
  switch (kind) {
    case STEP_SET: return "set";
    case STEP_LEAVE: return "leave";
    case STEP_TYPE: return "type";
    case STEP_CLICK: return "click";
    case STEP_TAB: return "tab";
    case STEP_SPIN: return "spin";
    case STEP_READ: return "read";
    default: return "step";
  }
}

// A step on a control that is missing, disabled or hidden cannot be done by a user: it is
// recorded as a failure and the dialog is cancelled.
bool usable(Win* dialog, const DialogStep& st) {
  Win* c = nullptr;
  for (Win* x : dialog->controls)
    if (x->control_id == st.id) c = x;
  const char* why = !c ? "missing" : !c->enabled ? "disabled" : !c->visible ? "hidden" : nullptr;
  if (!why) return true;
  const std::string failure = std::string(step_name(st.kind)) + "(" + std::to_string(st.id) +
                              ") on a " + why + " control of dialog " +
                              std::to_string(dialog->dialog_template);
  SideEffects.dialog_step_failures.push_back(failure);
  std::fprintf(stderr, "dialog script: %s\n", failure.c_str());
  return false;
}

void run_step(Win* dialog, const DialogStep& st) {
  switch (st.kind) {
    case STEP_SET:
    case STEP_TYPE:
      if (!usable(dialog, st)) break;
      edit_dlg_item(dialog, st.id, st.text);
      if (st.kind == STEP_TYPE) leave_dlg_item(dialog, st.id);
      return;
    case STEP_LEAVE:
      if (!usable(dialog, st)) break;
      leave_dlg_item(dialog, st.id);
      return;
    case STEP_CLICK:
      if (!usable(dialog, st)) break;
      click_dlg_item(dialog, st.id);
      return;
    case STEP_TAB:
      if (!usable(dialog, st)) break;
      choose_tab_item(dialog, st.id, st.value);
      return;
    case STEP_SPIN:
      if (!usable(dialog, st)) break;
      press_updown(dialog, st.id, st.value);
      return;
    case STEP_PAINT: invalidate_window(dialog); return;
    case STEP_MOUSE: {
      WindowMessage m;
      m.window = dialog;
      m.message = unsigned(st.value);
      m.wparam = st.keys;
      m.lparam = MAKELPARAM(st.x, st.y);
      post_input_message(m);
      return;
    }
    case STEP_READ:
      for (Win* c : dialog->controls)
        if (c->control_id == st.id) {
          dialog->dialog_reads.push_back(control_record(c));
          return;
        }
      usable(dialog, st);
      return;
    case STEP_OK: click_dlg_item(dialog, IDOK); return;
    case STEP_CANCEL: click_dlg_item(dialog, IDCANCEL); return;
    default: return;
  }
  end_dialog(dialog, IDCANCEL);
}

}  // namespace

namespace {

// Nothing left to do: the procedure gets IDCANCEL as from Esc; still open after it, the
// dialog ends with IDCANCEL.
void cancel_when_done(Win* dialog) {
  if (!dialog->dialog_cancel_sent) {
    dialog->dialog_cancel_sent = 1;
    if (click_dlg_item(dialog, IDCANCEL)) return;
  }
  end_dialog(dialog, IDCANCEL);
}

}  // namespace

void headless_dialog_idle(Win* dialog) {
  if (dialog->dialog_scripted) {
    if (dialog->dialog_next_step < dialog->dialog_steps.size()) {
      const DialogStep st = dialog->dialog_steps[dialog->dialog_next_step++];
      run_step(dialog, st);
    } else {
      cancel_when_done(dialog);
    }
    return;
  }
  if (SideEffects.dialog_idle && !dialog->dialog_idle_ran) {
    dialog->dialog_idle_ran = 1;
    auto hook = SideEffects.dialog_idle;
    hook(dialog);
    // Messages the hook queued (clicks, edits) are taken before the dialog is ended.
    if (!as_win(dialog) || dialog->dialog_ended || !WindowLayer.queue.empty()) return;
  }
  if (!SideEffects.scripted_dialog_results.empty() && !dialog->dialog_cancel_sent) {
    const intptr_t result = SideEffects.scripted_dialog_results.front();
    SideEffects.scripted_dialog_results.pop_front();
    end_dialog(dialog, result);
    return;
  }
  cancel_when_done(dialog);
}
