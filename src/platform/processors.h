// Number of processors available to the program (at least 1). Tests can override it.
#pragma once

int processor_count();
void processor_count_override(int n);  // n <= 0 removes the override

// Bytes of physical memory (0 when the system does not say).
unsigned long long physical_memory_bytes();
