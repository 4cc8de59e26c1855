/*
 * Counts the processors this process may run on, unless overridden, and works out the size of
 * physical memory.
 */
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

namespace {
int g_override = 0;
}

int processor_count() {
  if (g_override > 0) return g_override;
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 0;
  // The affinity mask comes first: a process bound to 2 of 8 processors gets 2, not 8.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = int(::sysconf(_SC_NPROCESSORS_ONLN));
  return n > 0 ? n : 1;
}

void processor_count_override(int n) { g_override = n > 0 ? n : 0; }

unsigned long long physical_memory_bytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
}
