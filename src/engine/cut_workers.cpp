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

namespace {

constexpr int kRun = 1, kDone = 2, kParked = 0, kQuit = -1;
// A job taken: by its worker, or by the calling thread when the worker had not started it
// by the time the caller's own band was done (a worker kept off its processor by other work
// on the machine then costs the run nothing).
constexpr int kTaken = 3;
// How a side waits for the other: a short spin (about 14 us), then polls that yield the
// processor (so that other work on a busy machine is not kept from running; about 1 ms in
// all), then a block on the state word, so that an idle pool costs nothing. Waking a
// blocked thread takes tens of microseconds of the waker's time (more in a virtual
// machine, where an idle processor must be interrupted), far longer than a cut, so a run
// must not reach the block: the gaps between a run's cuts stay well inside the polls.
// `blocked` is 1 around the block: the other side calls into the system to wake it only
// then.
constexpr int kSpinPolls = 512;
constexpr int kYieldPolls = kSpinPolls + 2048;

void pause_or_wait(std::atomic<int>& state, int value, int polls, std::atomic<int>& blocked) {
  if (polls < kSpinPolls) {
    spin_pause();
  } else if (polls < kYieldPolls) {
    std::this_thread::yield();
  } else {
    // Either the waker's store is seen here, or the waker sees 1 (both sequentially
    // consistent) and wakes the block.
    blocked.store(1, std::memory_order_seq_cst);
    if (state.load(std::memory_order_seq_cst) == value) state.wait(value, std::memory_order_acquire);
    blocked.store(0, std::memory_order_relaxed);
  }
}

void release(std::atomic<int>& state, int value, std::atomic<int>& blocked) {
  state.store(value, std::memory_order_seq_cst);
  if (blocked.load(std::memory_order_seq_cst)) state.notify_one();
}

void worker_body(void* slot) { cut_rows(static_cast<WorkerSlot*>(slot)); }

// Cuts chunks of the current split cut until none is left: those of slice `own` first,
// then those left in the other slices.
void take_chunks(size_t own) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const size_t slices = pool.slice_tickets.size();
  if (slices == 0) return;
  own %= slices;
  for (size_t k = 0; k < slices; ++k) {
    std::atomic<int64_t>& word = pool.slice_tickets[(own + k) % slices].word;
    for (;;) {
      // A look first: an empty ticket is passed over without taking its line.
      const int64_t seen = word.load(std::memory_order_acquire);
      if ((seen & 0xffffffff) >= (seen >> 32)) break;
      const int64_t t = word.fetch_add(1, std::memory_order_acq_rel);
      const int64_t i = t & 0xffffffff, end = t >> 32;
      if (i >= end) break;
      // The ticket taken orders this read after the caller's write of the split's function.
      if (void (*chunk)(int) = pool.next_chunk.function.load(std::memory_order_acquire))
        chunk(int(i));
      else
        cut_band(pool.chunks[size_t(i)], CutJob, CutGridRef, 0, 0.0, 0.0);
      const int count = pool.next_chunk.count.load(std::memory_order_relaxed);
      if (pool.next_chunk.done.fetch_add(1, std::memory_order_seq_cst) + 1 == count &&
          pool.next_chunk.caller_blocked.load(std::memory_order_seq_cst))
        pool.next_chunk.done.notify_one();
    }
  }
}

// Worker: waits for a job (1) or the end (-1).
int wait_for_job(WorkerSlot& slot) {
  for (int polls = 0;; ++polls) {
    const int s = slot.state.load(std::memory_order_acquire);
    if (s == kRun || s == kQuit) return s;
    pause_or_wait(slot.state, s, polls, slot.blocked);
  }
}

// After the caller found no chunk left: waits for the chunks still being cut, then parks
// every worker. A worker that holds no chunk is not waited for: kept off its processor, it
// may still be about to look for one (and find none, or one of a later cut, which it then
// cuts as any thread would).
void finish_and_park_workers(int count) {
  std::atomic<int>& done = CutWorkerPool.next_chunk.done;
  for (int polls = 0;; ++polls) {
    const int d = done.load(std::memory_order_acquire);
    if (d >= count) break;
    pause_or_wait(done, d, polls, CutWorkerPool.next_chunk.caller_blocked);
  }
  for (WorkerSlot& s : CutWorkerPool.slots)
    if (s.threaded) s.state.store(kParked, std::memory_order_release);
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
  try {
    pool.cut_handles.reserve(size_t(n - 1));
    pool.row_work.assign(size_t(std::max(CutGridRef.ny, 0)), 0);
    pool.chunks.resize(n > 1 ? size_t(n) * size_t(std::max(pool.chunks_per_slice, 1)) : 0);
    std::vector<SliceTicket>(n > 1 ? size_t(n) : 0).swap(pool.slice_tickets);
    ensure_mark_room(CutGridRef.nx);
    pool.work_row0 = 0;
    pool.work_row1 = -1;
  } catch (const std::bad_alloc&) {
    write_log_line("Cutting workers not started (out of memory); cutting on one thread.\n");
    return;
  }
  for (WorkerSlot& s : pool.slots) {
    s.threaded = 0;
    s.state.store(kParked);
  }
  pool.active_slices = n;
}

namespace {

// The worker threads of the lasting pool, at its first split cut: each starts parked and
// waits for a job. False when the system refuses one: the started ones are stopped
// (logged) and the pool cuts inline from then on.
bool start_worker_threads() {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int n = pool.active_slices;
  for (int i = 0; i + 1 < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i)];
    s.threaded = 1;
    s.state.store(kParked, std::memory_order_release);
    pool.cut_handles.emplace_back();
    if (!start_thread(pool.cut_handles.back(), worker_body, &s)) {
      pool.cut_handles.pop_back();
      s.threaded = 0;
      write_log_line("A cutting worker could not be started; cutting on one thread.\n");
      stop_cut_workers();
      return false;
    }
  }
  return true;
}

}  // namespace

void stop_cut_workers() {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  for (WorkerSlot& s : pool.slots)
    if (s.threaded) release(s.state, kQuit, s.blocked);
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
    if (wait_for_job(slot) == kQuit) return 0;
    int expected = kRun;
    // Parked again before this worker took its slot: every chunk was cut without it.
    if (!slot.state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel)) continue;
    take_chunks(size_t(&slot - CutWorkerPool.slots.data()));
    // Only when the caller has not written the slot since (a later cut's 1, a park, the end).
    expected = kTaken;
    slot.state.compare_exchange_strong(expected, kDone, std::memory_order_acq_rel);
  }
}

namespace {

// A small generator for the test layouts (layout_seed).
uint32_t next_random(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// The work of a cut of rows row0..row1 (nodes): every row weighs one more than it walked in
// the last cut, so that a row outside that cut counts; without those weights (or with a
// test layout), the rectangle's nodes.
int64_t estimated_work(int row0, int row1, int cols) {
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  const auto& work = pool.row_work;
  const int w0 = std::max(row0, pool.work_row0), w1 = std::min(row1, pool.work_row1);
  if (pool.layout_seed || w0 > w1 || work.size() <= size_t(w1)) return int64_t(row1 - row0 + 1) * cols;
  int64_t total = int64_t(row1 - row0 + 1);
  for (int r = w0; r <= w1; ++r) total += work[size_t(r)];
  return total;
}

// The ends of a cut of rows row0..row1 over n slices of `per` chunks each into
// ends[0..n * per - 1] (inclusive, non-decreasing, the last row1): random with a seed, else
// by the rows' work in the last cut, else by rows. Each slice's share is equal; within it
// the chunks shrink (weights per, per - 1, .., 1), so that the chunks left to take at the
// end of a cut are small ones. Returns the estimated work of the cut (nodes).
int64_t layout_slices(int row0, int row1, int n, int per, int cols, std::vector<int>& ends) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int count = n * per;
  ends.assign(size_t(count), row1);
  if (pool.layout_seed) {
    for (int i = 0; i + 1 < count; ++i)
      ends[size_t(i)] = row0 - 1 + int(next_random(pool.layout_seed) % uint32_t(row1 - row0 + 2));
    std::sort(ends.begin(), ends.end() - 1);
    return int64_t(row1 - row0 + 1) * cols;
  }
  // End i lies at the fraction target(i) / (n * share) of the work.
  const int64_t share = int64_t(per) * (per + 1) / 2;
  auto target = [&](int i) {
    const int j = i % per;
    return int64_t(i / per) * share + int64_t(j + 1) * per - int64_t(j) * (j + 1) / 2;
  };
  const int64_t whole = int64_t(n) * share;
  const auto& work = pool.row_work;
  const int w0 = std::max(row0, pool.work_row0), w1 = std::min(row1, pool.work_row1);
  if (w0 > w1 || work.size() <= size_t(w1)) {
    // Equal slices; the chunks of each by its rows.
    int first = row0;
    for (int k = 0; k < n; ++k) {
      const int last = slice_last_row(row0, row1, k, n);
      const int64_t rows = int64_t(last) - first + 1;
      for (int j = 0; j < per; ++j) {
        const int64_t part = target(j);
        ends[size_t(k * per + j)] = first - 1 + int((rows * part + share - 1) / share);
      }
      first = last + 1;
    }
    return int64_t(row1 - row0 + 1) * cols;
  }
  const int64_t total = estimated_work(row0, row1, cols);
  // End i is the first row where the running sum reaches total * target(i) / whole.
  auto threshold = [&](int i) { return (total * target(i) + whole - 1) / whole; };
  int64_t sum = 0;
  int i = 0;
  int64_t next = threshold(0);
  for (int r = row0; r <= row1 && i + 1 < count; ++r) {
    sum += 1 + (r >= w0 && r <= w1 ? work[size_t(r)] : 0);
    while (i + 1 < count && sum >= next) {
      ends[size_t(i++)] = r;
      next = threshold(i);
    }
  }
  return total;
}

}  // namespace

void cut_row_range(int row0, int row1) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int slots = std::min(pool.active_slices, int(pool.slots.size()));
  int contact_before = 0;
  int n = 0;
  static thread_local std::vector<int> ends;
  const int64_t rect_nodes = int64_t(row1 - row0 + 1) * (CutJob.last_col - CutJob.first_col + 1);
  const bool small = !pool.layout_seed && rect_nodes < 2 * int64_t(pool.min_slice_nodes);
  if (small && slots >= 1) {
    n = 1;  // below two slices' worth whatever the rows walked
  } else if (slots > 1 || (slots == 1 && pool.layout_seed)) {
    const int64_t work = estimated_work(row0, row1, CutJob.last_col - CutJob.first_col + 1);
    // Below two slices' worth the hand-over costs more than the split saves.
    n = slots;
    if (!pool.layout_seed && pool.min_slice_nodes > 0)
      n = int(std::min<int64_t>(slots, work / pool.min_slice_nodes));
  } else if (slots == 1) {
    n = 1;
  }
  pool.work_row0 = row0;
  pool.work_row1 = row1;
  const int per_slice = std::max(pool.chunks_per_slice, 1);
  if (n > 1 && (pool.chunks.size() < size_t(n) * size_t(per_slice) || pool.slice_tickets.size() < size_t(n)))
    n = std::min(n, 1);
  if (n > 1 && pool.cut_handles.empty() && !start_worker_threads()) n = 0;
  if (n <= 1) {
    // One slice: the calling thread cuts every row through slot 0 (the inline slot without
    // a pool or in a fast run). A cut too small to split keeps no rows' work: a split cut
    // after it lays its rows out by their count.
    WorkerSlot& s = n == 1 ? pool.slots.back() : pool.inline_slot;
    s.first_row = row0;
    s.last_row = row1;
    s.marks.keep_first_row = 0;
    s.keep_row_work = small ? 0 : 1;
    if (small) pool.work_row1 = pool.work_row0 - 1;
    cut_band(s, CutJob, CutGridRef, 0, 0.0, 0.0);
    merge_slice_results(s, CutGridRef, contact_before);
    return;
  }
  // The rows go out in chunks, per_slice to a slice's share, laid out as slices are; slot i
  // shows the rows of share i. Every thread, the caller too, takes the next chunk until none
  // is left, so a worker kept off its processor delays the cut by one chunk at most.
  const int count = n * per_slice;
  layout_slices(row0, row1, n, per_slice, CutJob.last_col - CutJob.first_col + 1, ends);
  int first = row0;
  for (int i = 0; i < count; ++i) {
    WorkerSlot& c = pool.chunks[size_t(i)];
    c.first_row = first;
    c.last_row = ends[size_t(i)];
    c.marks.keep_first_row = i > 0;
    first = c.last_row + 1;
  }
  for (int i = 0; i < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i + 1 < n ? i : slots - 1)];
    s.first_row = pool.chunks[size_t(i * per_slice)].first_row;
    s.last_row = pool.chunks[size_t(i * per_slice + per_slice - 1)].last_row;
  }
  pool.next_chunk.done.store(0, std::memory_order_relaxed);
  pool.next_chunk.count.store(count, std::memory_order_relaxed);
  pool.next_chunk.function.store(nullptr, std::memory_order_relaxed);
  // Slice i's chunks i * per_slice.. on ticket i; the caller's are the last slice's.
  for (size_t i = 0; i < pool.slice_tickets.size(); ++i) {
    const int64_t from = int64_t(i) * per_slice, to = int(i) < n ? from + per_slice : 0;
    pool.slice_tickets[i].word.store(to << 32 | (int(i) < n ? from : 0), std::memory_order_release);
  }
  for (int i = 0; i + 1 < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i)];
    release(s.state, kRun, s.blocked);
  }
  take_chunks(size_t(n - 1));
  finish_and_park_workers(count);
  for (int i = 0; i < count; ++i) {
    const WorkerSlot* next = nullptr;
    for (int j = i + 1; j < count && !next; ++j)
      if (pool.chunks[size_t(j)].first_row <= pool.chunks[size_t(j)].last_row) next = &pool.chunks[size_t(j)];
    merge_slice_results(pool.chunks[size_t(i)], CutGridRef, contact_before, next);
  }
}

int cut_worker_slices() {
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  return std::min(pool.active_slices, int(pool.slots.size()));
}

int split_work_factor() {
  const CutWorkerPoolRecord& pool = CutWorkerPool;
  if (pool.cut_handles.empty()) return kWakeWorkFactor;
  for (const WorkerSlot& s : pool.slots)
    if (s.threaded && s.blocked.load(std::memory_order_relaxed)) return kWakeWorkFactor;
  return 1;
}

void run_on_cut_workers(int count, void (*chunk)(int)) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  const int slots = cut_worker_slices();
  const int n = std::min(slots, count);
  if (n <= 1 || int(pool.slice_tickets.size()) < n ||
      (pool.cut_handles.empty() && !start_worker_threads())) {
    for (int i = 0; i < count; ++i) chunk(i);
    return;
  }
  // Slice i's chunks on ticket i, the caller's the last slice's; every thread then takes
  // what is left in the others.
  const int per_slice = (count + n - 1) / n;
  pool.next_chunk.done.store(0, std::memory_order_relaxed);
  pool.next_chunk.count.store(count, std::memory_order_relaxed);
  pool.next_chunk.function.store(chunk, std::memory_order_relaxed);
  for (size_t i = 0; i < pool.slice_tickets.size(); ++i) {
    const int64_t from = std::min<int64_t>(int64_t(i) * per_slice, count);
    const int64_t to = int(i) < n ? std::min<int64_t>(from + per_slice, count) : 0;
    pool.slice_tickets[i].word.store(to << 32 | (int(i) < n ? from : 0), std::memory_order_release);
  }
  for (int i = 0; i + 1 < n; ++i) {
    WorkerSlot& s = pool.slots[size_t(i)];
    release(s.state, kRun, s.blocked);
  }
  take_chunks(size_t(n - 1));
  finish_and_park_workers(count);
  pool.next_chunk.function.store(nullptr, std::memory_order_relaxed);
}

bool random_band_ends(int row0, int row1, int bands, std::vector<int>& ends) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  if (!pool.layout_seed || bands < 1 || row1 - row0 + 1 < bands) return false;
  // bands - 1 distinct cuts among the rows' gaps.
  ends.clear();
  const int gaps = row1 - row0;
  std::vector<int> cuts;
  while (int(cuts.size()) < bands - 1) {
    const int g = row0 + int(next_random(pool.layout_seed) % uint32_t(gaps));
    if (std::find(cuts.begin(), cuts.end(), g) == cuts.end()) cuts.push_back(g);
  }
  std::sort(cuts.begin(), cuts.end());
  ends = cuts;
  ends.push_back(row1);
  return true;
}

void weighted_band_ends(const std::vector<double>& weight, int row0, int bands,
                        std::vector<int>& ends) {
  const int rows = int(weight.size());
  const int row1 = row0 + rows - 1;
  double total = 0.0;
  for (double w : weight) total += w;
  ends.assign(size_t(std::max(bands, 0)), row1);
  if (bands < 1) return;
  double sum = 0.0;
  int i = 0;
  for (int r = 0; r < rows && i + 1 < bands; ++r) {
    sum += weight[size_t(r)];
    // Band i ends at the first row where the sum reaches its share.
    while (i + 1 < bands && sum >= total * (i + 1) / bands) ends[size_t(i++)] = row0 + r;
  }
  // Every band a row of its own.
  for (int k = 1; k < bands; ++k) ends[size_t(k)] = std::max(ends[size_t(k)], ends[size_t(k - 1)] + 1);
  for (int k = bands - 2; k >= 0; --k)
    ends[size_t(k)] = std::min(ends[size_t(k)], row1 - (bands - 1 - k));
  ends[size_t(bands - 1)] = row1;
}
