// Timers: one WM_TIMER per due period however late; periods below 10 ms act as 10; setting
// an existing id re-arms it. set returns the id (0 on failure; with no window the given id
// or a new one); kill returns 1 when the timer existed, else 0.
#pragma once
#include <cstdint>

uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms);
// A timer whose WM_TIMER, when dispatched, calls proc (with the window, WM_TIMER, the id and
// the message time) in place of a window procedure; with no window it still fires.
using TimerProc = void (*)(void* window, unsigned message, uintptr_t id, int64_t time);
uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms, TimerProc proc);
int kill_timer(void* window, uintptr_t id);
