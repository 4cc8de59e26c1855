// The pool of cutting workers of a classic run, and the split of one cut over it.
#include "engine/cut_workers.h"

#include <algorithm>
#include <new>

#include "engine/cut_kernel.h"
#include "engine/outbound.h"
#include "platform/processors.h"
#include "platform/threads.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/run.h"

namespace {

constexpr int kRun = 1, kDone = 2, kParked = 0, kQuit = -1;
// How a side waits for the other: a short spin, then polls that yield the processor (so
// that other work on a busy machine is not kept from running), then a block on the state
// word, so that an idle pool costs nothing. Waking a blocked thread takes tens of
// microseconds, far longer than a cut, so a run must not reach the block.
constexpr int kSpinPolls = 512;
constexpr int kYieldPolls = kSpinPolls + 4096;

void pause_or_wait(std::atomic<int>& state, int value, int polls) {
  if (polls < kSpinPolls)
    spin_pause();
  else if (polls < kYieldPolls)
    std::this_thread::yield();
  else
    state.wait(value, std::memory_order_acquire);
}

void worker_body(void* slot) { cut_rows(static_cast<WorkerSlot*>(slot)); }

// Worker: waits for a job (1) or the end (-1).
int wait_for_job(std::atomic<int>& state) {
  for (int polls = 0;; ++polls) {
    const int s = state.load(std::memory_order_acquire);
    if (s == kRun || s == kQuit) return s;
    pause_or_wait(state, s, polls);
  }
}

// Caller: waits until the worker has left state 1.
void wait_while_running(std::atomic<int>& state) {
  for (int polls = 0; state.load(std::memory_order_acquire) == kRun; ++polls)
    pause_or_wait(state, kRun, polls);
}

void release(std::atomic<int>& state, int value) {
  state.store(value, std::memory_order_release);
  state.notify_one();
}

// Waits for every threaded slot to report done, then parks it.
void park_workers() {
  for (WorkerSlot& s : CutWorkerPool.slots) {
    if (!s.threaded) continue;
    wait_while_running(s.state);
    s.state.store(kParked, std::memory_order_release);
  }
}

}  // namespace

int slice_last_row(int row0, int row1, int i, int n) {
  return row0 + int((int64_t(row1) - row0) * (i + 1) / n);
}

int alloc_worker_arrays() {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  if (!pool.cut_handles.empty() || pool.active_slices > 0) return 0;  // a pool stands
  const int n = std::max(0, DefineSettings.cut_thread_slices);
  const int bands = std::max(0, CutWorkerPool.dilation_bands);
  try {
    std::vector<WorkerSlot>(size_t(n)).swap(pool.slots);
    pool.cut_handles.reserve(size_t(std::max(n - 1, 0)));
    // The grid offset's bands, handles and exit codes.
    std::vector<ThreadBand>(size_t(bands)).swap(pool.offset_bands);
    std::vector<std::thread>(size_t(bands)).swap(pool.offset_handles);
    pool.offset_exit_codes.reset(new std::atomic<int>[size_t(std::max(bands, 1))]);
  } catch (const std::bad_alloc&) {
    std::vector<WorkerSlot>().swap(pool.slots);
    std::vector<ThreadBand>().swap(pool.offset_bands);
    std::vector<std::thread>().swap(pool.offset_handles);
    pool.offset_exit_codes.reset();
    return 0;
  }
  return 1;
}

void free_worker_arrays() {
  stop_cut_workers();
  std::vector<WorkerSlot>().swap(CutWorkerPool.slots);
  std::vector<std::thread>().swap(CutWorkerPool.cut_handles);
  std::vector<ThreadBand>().swap(CutWorkerPool.offset_bands);
  std::vector<std::thread>().swap(CutWorkerPool.offset_handles);
  CutWorkerPool.offset_exit_codes.reset();
}

void start_cut_workers() {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int n = DefineSettings.cut_thread_slices;
  if (n <= 0 || pool.active_slices > 0 || !pool.cut_handles.empty()) return;
  if (int(pool.slots.size()) != n && !alloc_worker_arrays()) return;
  ensure_mark_room(CutGridRef.nx);
  try {
    pool.cut_handles.reserve(size_t(n - 1));
  } catch (const std::bad_alloc&) {
    write_log_line("Cutting workers not started (out of memory); cutting on one thread.\n");
    return;
  }
  for (WorkerSlot& s : pool.slots) {
    s.threaded = 0;
    s.state.store(kParked);
  }
  for (int i = 0; i + 1 < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i)];
    s.threaded = 1;
    s.state.store(kRun, std::memory_order_release);
    pool.cut_handles.emplace_back();
    if (!start_thread(pool.cut_handles.back(), worker_body, &s)) {
      pool.cut_handles.pop_back();
      s.threaded = 0;
      s.state.store(kParked);
      write_log_line("A cutting worker could not be started; cutting on one thread.\n");
      park_workers();
      stop_cut_workers();
      return;
    }
  }
  park_workers();
  pool.active_slices = n;
}

void stop_cut_workers() {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  for (WorkerSlot& s : pool.slots)
    if (s.threaded) release(s.state, kQuit);
  for (std::thread& t : pool.cut_handles) join_thread(t);
  pool.cut_handles.clear();
  for (WorkerSlot& s : pool.slots) {
    s.threaded = 0;
    s.state.store(kParked);
  }
  pool.active_slices = 0;
}

void set_main_thread_ideal_processor(int processor_count, int index) {
  if (index >= 0 && processor_count > 1 && index < processor_count) set_ideal_processor_hint(index);
}

int run_parked_worker(WorkerSlot& slot) {
  for (;;) {
    release(slot.state, kDone);
    if (wait_for_job(slot.state) == kQuit) return 0;
    cut_band(slot, CutJob, CutGridRef, 0, 0.0, 0.0);
  }
}

void cut_row_range(int row0, int row1) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int n = RunState.fast_run ? 0 : std::min(pool.active_slices, int(pool.slots.size()));
  int contact_before = 0;
  if (n <= 0) {
    WorkerSlot& s = pool.inline_slot;
    s.first_row = row0;
    s.last_row = row1;
    cut_rows(&s);
    merge_slice_results(s, CutGridRef, contact_before);
    return;
  }
  pool.slots[0].first_row = row0;
  for (int i = 0; i < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i)];
    s.last_row = slice_last_row(row0, row1, i, n);
    if (i + 1 < n) {
      release(s.state, kRun);
      pool.slots[size_t(i + 1)].first_row = s.last_row + 1;
    } else {
      cut_rows(&s);
    }
  }
  park_workers();
  for (WorkerSlot& s : pool.slots) merge_slice_results(s, CutGridRef, contact_before);
}
