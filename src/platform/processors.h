// Number of processors available to the program (at least 1). Tests can override it.
#pragma once

int processor_count();
void processor_count_override(int n);  // n <= 0 removes the override
