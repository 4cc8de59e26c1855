/*
 * Sends each note to the hook in one atomic pointer shared by all threads, or drops it when that
 * is null.
 */
#include "platform/event_trace.h"

#include <atomic>
#include <string>

namespace {
std::atomic<EventTraceHook> g_hook{nullptr};
}  // namespace

void set_event_trace_hook(EventTraceHook hook) { g_hook.store(hook); }

EventTraceHook event_trace_hook() { return g_hook.load(std::memory_order_relaxed); }

void trace_event(std::string_view event) {
  // Loaded once for test and call, so clearing the hook in between cannot cause a null call.
  if (EventTraceHook hook = event_trace_hook()) hook(event);
}

void trace_event(std::string_view word, long long detail) {
  // "command:" and 12 arrive as "command:12", a temporary gone after the call.
  if (EventTraceHook hook = event_trace_hook()) hook(std::string(word) + std::to_string(detail));
}

void trace_event(std::string_view word, std::string_view detail) {
  if (EventTraceHook hook = event_trace_hook()) hook(std::string(word).append(detail));
}
