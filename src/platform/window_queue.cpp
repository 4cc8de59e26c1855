// The message queue: posting and sending, the order messages are taken in (posted and input
// messages, WM_QUIT, WM_PAINT, WM_TIMER), dispatch to a window's procedure, our modal loop.
#include "platform/window_queue.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/window_internal.h"

Win* paint_candidate(Win* filter) {
  for (Win* w : WindowLayer.creation_order)
    if (w->invalid && w->visible && !w->minimised && (!filter || owned_by(w, filter)))
      return w;
  return nullptr;
}

namespace {

// The time of the last message taken, and how many of our modal loops run.
struct QueueState {
  int64_t last_message_time = 0;
  int modal_depth = 0;
};
QueueState g_queue;

Timer* due_timer(Win* filter, int64_t now) {
  Timer* best = nullptr;
  for (Timer& t : WindowLayer.timers) {
    if (t.due > now) continue;
    if (filter && !owned_by(as_win(t.window), filter)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

// Takes the first queued message (of filter, when given); 1 when one was there.
int take_queued(WindowMessage& out, Win* filter, bool remove) {
  auto& q = WindowLayer.queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (filter && !owned_by(as_win(it->window), filter)) continue;
    out = *it;
    if (remove) {
      q.erase(it);
      Win* w = as_win(out.window);
      if (w && out.input && is_close_request(out) && w->close_requests > 0) --w->close_requests;
    }
    g_queue.last_message_time = out.time;
    return 1;
  }
  return 0;
}

// Takes the next message in priority order; 1 when one was there.
int take_message(WindowMessage& out, Win* filter, bool remove) {
  if (take_queued(out, filter, remove)) return 1;
  // The user's input comes before what the layer makes itself (the quit, a paint, a timer):
  // the toolkit's waiting events are read first, else a timer always due again (a spin whose
  // paints take longer than its period) would keep the input, a close among it, out for good.
  poll_backend_events();
  if (take_queued(out, filter, remove)) return 1;
  const int64_t now = clock_ms();
  if (WindowLayer.quit_posted) {
    out = WindowMessage{};
    out.message = WM_QUIT;
    out.wparam = uintptr_t(intptr_t(WindowLayer.quit_code));
    out.time = now;
    if (remove) WindowLayer.quit_posted = 0;
    return 1;
  }
  if (Win* w = paint_candidate(filter)) {
    out = WindowMessage{};
    out.window = w;
    out.message = WM_PAINT;
    out.time = now;
    return 1;
  }
  if (Timer* t = due_timer(filter, now)) {
    out = WindowMessage{};
    out.window = t->window;
    out.message = WM_TIMER;
    out.wparam = t->id;
    out.lparam = intptr_t(t->proc);
    out.time = now;
    // One WM_TIMER however late; the next period counts from now. Taken or peeked alike.
    t->due = now + t->period;
    return 1;
  }
  return 0;
}

}  // namespace

// Dialog windows: the dialog procedure first, then the default handling of dialogs.
intptr_t call_window(Win* w, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (w->kind == WINDOW_DIALOG) {
    if (message == kTabChosen) {
      notify_tab_choice(w, int(wparam), int(lparam));
      return 0;
    }
    if (message == kUpDownPressed) {
      notify_updown(w, int(wparam), int(lparam));
      return 0;
    }
    intptr_t handled = w->proc ? w->proc(w, message, wparam, lparam) : 0;
    if (handled || !as_win(w)) return handled;
    if (message == WM_CLOSE) send_message(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    // A paint the procedure left alone is done: else it would come again at once.
    if (message == WM_PAINT) validate_window(w);
    return 0;
  }
  if (w->proc) return w->proc(w, message, wparam, lparam);
  return def_window_proc(w, message, wparam, lparam);
}

// What was drawn on the windows' surfaces outside their paints (a run drawing the path,
// the tool, a drag's box) is shown once the toolkit next looks at its events.
void schedule_surface_damage() {
  if (!g_backend->schedule_present) return;
  for (Win* w : WindowLayer.creation_order) {
    const CanvasRect d = take_surface_damage(w->surface);
    if (d.right > d.left && d.bottom > d.top && w->visible)
      schedule_window_present(w, Rect{d.left, d.top, d.right, d.bottom});
  }
}

int post_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (window && !as_win(window)) return 0;
  WindowMessage m;
  m.window = window;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = clock_ms();
  WindowLayer.queue.push_back(m);
  return 1;
}

intptr_t send_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  Win* w = as_win(window);
  if (!w) return 0;
  return call_window(w, message, wparam, lparam);
}

void post_quit_message(int exit_code) {
  WindowLayer.quit_posted = 1;
  WindowLayer.quit_code = exit_code;
}

namespace {

int wait_backend_events(int timeout_ms) {
  schedule_surface_damage();
  return g_backend->wait_events(timeout_ms);
}

}  // namespace

int get_message(WindowMessage& out, void* window) {
  Win* filter = window ? as_win(window) : nullptr;
  for (;;) {
    if (take_message(out, filter, true)) return out.message == WM_QUIT ? 0 : 1;
    if (g_backend->wait_events) {
      const int64_t due = next_timer_due();
      int timeout = -1;
      if (due >= 0) timeout = int(std::clamp<int64_t>(due - clock_ms(), 0, 1 << 30));
      wait_backend_events(timeout);
    } else {
      headless_wait_for_message(0);
    }
  }
}

int peek_message(WindowMessage& out, void* window, unsigned remove) {
  Win* filter = window ? as_win(window) : nullptr;
  if (take_message(out, filter, (remove & PM_REMOVE) != 0)) return 1;
  if (g_backend->wait_events) {
    wait_backend_events(0);
    return take_message(out, filter, (remove & PM_REMOVE) != 0);
  }
  return 0;
}

int translate_message(const WindowMessage& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.character == 0)
    return 0;
  WindowMessage c = msg;
  c.message = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wparam = msg.character;
  c.time = clock_ms();
  // Right after the key, ahead of what came later.
  auto& q = WindowLayer.queue;
  q.push_front(c);
  return 1;
}

intptr_t dispatch_message(const WindowMessage& msg) {
  // A timer with its own procedure: that is called, for a window or none.
  if (msg.message == WM_TIMER && msg.lparam != 0) {
    TimerProc proc = reinterpret_cast<TimerProc>(msg.lparam);
    if (msg.window && !as_win(msg.window)) return 0;
    proc(msg.window, WM_TIMER, msg.wparam, msg.time);
    return 0;
  }
  Win* w = as_win(msg.window);
  if (!w) return 0;
  // User input never reaches a disabled window (nor a control of a disabled dialog).
  if (msg.input) {
    if (!w->enabled) return 0;
    if (w->kind == WINDOW_CONTROL && w->owner && !w->owner->enabled) return 0;
  }
  const WindowMessage outer = WindowLayer.dispatching;
  WindowLayer.dispatching = msg;
  const intptr_t result = call_window(w, msg.message, msg.wparam, msg.lparam);
  WindowLayer.dispatching = outer;
  return result;
}

intptr_t def_window_proc(void* window, unsigned message, uintptr_t, intptr_t) {
  Win* w = as_win(window);
  if (!w) return 0;
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      send_message(w, WM_MOVE, 0, MAKELPARAM(w->frame.left, w->frame.top));
      if (!as_win(w)) return 0;
      send_message(w, WM_SIZE, w->minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
                   MAKELPARAM(w->client_w, w->client_h));
      return 0;
    }
    case WM_CLOSE: destroy_window(w); return 0;
    case WM_PAINT: {
      PaintInfo p;
      begin_paint(w, p);
      end_paint(w, p);
      return 0;
    }
    default: return 0;
  }
}

int64_t get_message_time() { return g_queue.last_message_time; }

uint32_t key_message_character(uintptr_t vk) {
  const WindowMessage& m = WindowLayer.dispatching;
  if ((m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) || m.wparam != vk) return 0;
  return m.character;
}

void run_modal_loop(void* owner, const std::function<bool()>& done) {
  Win* o = as_win(owner);
  const int was_disabled = o ? enable_window(o, 0) : 1;
  ++g_queue.modal_depth;
  while (!done()) {
    WindowMessage m;
    if (peek_message(m, nullptr, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        post_quit_message(int(intptr_t(m.wparam)));
        break;
      }
      translate_message(m);
      dispatch_message(m);
      continue;
    }
    if (done()) break;
    if (g_backend->wait_events) {
      const int64_t due = next_timer_due();
      int timeout = 50;
      if (due >= 0) timeout = int(std::clamp<int64_t>(due - clock_ms(), 0, 50));
      wait_backend_events(timeout);
    } else if (!headless_wait_for_message(1)) {
      break;
    }
  }
  --g_queue.modal_depth;
  if (o && as_win(o) && !was_disabled) enable_window(o, 1);
}

void reset_queue_state() { g_queue = QueueState{}; }
