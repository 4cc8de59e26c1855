/*
 * Wraps std::thread so that a refused start comes back as 0 instead of an exception, and keeps the
 * recorded processor hint and the countdown that makes a chosen start fail.
 */
#include "platform/threads.h"

#include <new>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
int g_ideal_processor = -1;
int g_fail_countdown = 0;  // the start that reaches 0 fails
}  // namespace

int start_thread(std::thread& thread, ThreadBody body, void* arg) {
  // With a countdown of 3, two starts go through and the third returns 0; the count then rests at
  // 0 and later starts run normally.
  if (g_fail_countdown > 0 && --g_fail_countdown == 0) return 0;
  try {
    thread = std::thread(body, arg);
  } catch (const std::system_error&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void join_thread(std::thread& thread) {
  if (thread.joinable()) thread.join();
}

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void set_ideal_processor_hint(int index) { g_ideal_processor = index; }
int ideal_processor_hint() { return g_ideal_processor; }

void threads_inject_start_failure(int nth) { g_fail_countdown = nth > 0 ? nth : 0; }
