// The test binaries' event trace, installed before the first test: every step the program
// traces joins SideEffects.events, in order with the headless backend's own records.
#include <string_view>

#include "platform/event_trace.h"
#include "platform/side_effects.h"

namespace {

void record_event(std::string_view event) { SideEffects.events.emplace_back(event); }

const bool kInstalled = [] {
  set_event_trace_hook(record_event);
  return true;
}();

}  // namespace
