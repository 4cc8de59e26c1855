// Monotonic millisecond clock. Tests switch to a virtual clock they advance themselves.
#pragma once
#include <cstdint>

int64_t clock_ms();
void clock_use_virtual(bool on, int64_t start_ms = 0);
void clock_advance_virtual(int64_t ms);
bool clock_is_virtual();
