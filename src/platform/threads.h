// Threads of the program: start and join a std::thread, the spin-wait pause, and the
// ideal-processor hint of the main thread. Linux has no such hint and nothing is pinned:
// the hint is only recorded.
#pragma once
#include <thread>

using ThreadBody = void (*)(void* arg);

// Starts body(arg) on a new thread held in `thread` (default stack). Returns 1, or 0 when
// the system refuses the thread (`thread` then stays empty).
int start_thread(std::thread& thread, ThreadBody body, void* arg);
// Waits for the thread to end; an empty thread is left alone.
void join_thread(std::thread& thread);

// One pause of a spin-wait loop (lets the sibling hardware thread run).
void spin_pause();

// The processor the main thread should prefer (-1: none), recorded only.
void set_ideal_processor_hint(int index);
int ideal_processor_hint();

// Test seam: the nth start_thread from now (1 = the next one) fails as a refused thread
// would; 0 removes the injection.
void threads_inject_start_failure(int nth);
