// What the program notes of its own steps for the tests and probes ("command:<id>",
// "menus:run-disabled", "view:repaint", ...): handed to a hook the test installs, nothing
// without one. The headless backend's own record (boxes, dialogs, sounds, spawns, timers,
// titles) stays in SideEffects; the test hook appends each note to SideEffects.events so
// the two read in one order.
#pragma once
#include <string_view>

using EventTraceHook = void (*)(std::string_view event);

// The hook every note goes to; nullptr (the start) notes nothing.
void set_event_trace_hook(EventTraceHook hook);
EventTraceHook event_trace_hook();

// One note; the other forms join a word and its detail ("command:" and a command id),
// built only while a hook is installed.
void trace_event(std::string_view event);
void trace_event(std::string_view word, long long detail);
void trace_event(std::string_view word, std::string_view detail);
