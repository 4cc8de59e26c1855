// Timers: a WM_TIMER per due period, taken by the queue after everything else.
#include "platform/window_timers.h"

#include <string>

#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// The id a timer without a window or id gets next. window_layer_reset leaves it: an id given
// before a reset is not given again after it.
uintptr_t g_next_thread_timer = 0x7F00;

}  // namespace

uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms) {
  return set_timer(window, id, elapse_ms, nullptr);
}

uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms, TimerProc proc) {
  void* w = window;
  if (!w && id == 0) id = g_next_thread_timer++;
  if (w && id == 0) return 0;
  SideEffects.timers.push_back({id, elapse_ms, false});
  SideEffects.events.push_back("timer:" + std::to_string(id));
  const int64_t period = elapse_ms < 10 ? 10 : int64_t(elapse_ms);
  const int64_t due = clock_ms() + period;
  for (Timer& t : WindowLayer.timers)
    if (t.window == w && t.id == id) {
      t.period = period;
      t.due = due;
      t.proc = proc;
      return id;
    }
  WindowLayer.timers.push_back(Timer{w, id, period, due, proc});
  return id;
}

int kill_timer(void* window, uintptr_t id) {
  void* w = window;
  SideEffects.timers.push_back({id, 0, true});
  SideEffects.events.push_back("kill-timer:" + std::to_string(id));
  auto& ts = WindowLayer.timers;
  for (auto it = ts.begin(); it != ts.end(); ++it)
    if (it->window == w && it->id == id) {
      ts.erase(it);
      return 1;
    }
  return 0;
}
