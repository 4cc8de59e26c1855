/*
 * Serves milliseconds from the steady clock, or from a shared atomic counter once the virtual
 * clock is switched on.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtual_ms{0};
}  // namespace

int64_t clock_ms() {
  if (g_virtual.load(std::memory_order_relaxed)) return g_virtual_ms.load();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void clock_use_virtual(bool on, int64_t start_ms) {
  g_virtual_ms = start_ms;
  g_virtual = on;
}

void clock_advance_virtual(int64_t ms) { g_virtual_ms += ms; }
bool clock_is_virtual() { return g_virtual.load(); }

// On the virtual clock this returns at once; zero or negative ms leaves either clock alone, so
// time cannot run backwards here.
void clock_sleep_ms(int64_t ms) {
  if (ms <= 0) return;
  if (g_virtual.load()) {
    g_virtual_ms += ms;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
