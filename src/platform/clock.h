// Monotonic millisecond clock. Tests switch to a virtual clock they advance themselves.
#pragma once
#include <cstdint>

int64_t clock_ms();
void clock_use_virtual(bool on, int64_t start_ms = 0);
void clock_advance_virtual(int64_t ms);
bool clock_is_virtual();
// Sleeps ms milliseconds; on the virtual clock the clock moves on by ms instead.
void clock_sleep_ms(int64_t ms);
