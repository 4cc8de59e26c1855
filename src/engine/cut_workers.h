// The cutting workers: one cut at a tool position is split into row chunks, a few per
// "threadnc" slice, that parked threads and the calling thread take one after the other from
// a shared counter until none is left. A cut with little work uses fewer slices (one:
// inline), and the chunk ends follow the rows' work in the last cut. Each chunk keeps its
// partial results; the calling thread merges them in row order once every worker is done,
// so every thread count and layout gives the results of one pass over the rows. The same
// pool runs other splits by rows (run_on_cut_workers): a whole move of the fast run, a move
// cut in one pass, a stretch of small classic cuts (engine/cut_position.h).
//
// Slot states: 1 run, 3 taken, 2 done and waiting, 0 parked, -1 quit. The caller writes 1,
// 0 and -1; a worker takes its slot from 1 to 3 before it takes chunks (the caller does so
// for a worker that has not started once no chunk is left: that worker then has nothing to
// do), and writes 2 when it finds no chunk left. Every write is a release and every read an
// acquire, so the chunks, the job, the grid and the profile the caller wrote before 1 are
// seen by the worker, and the worker's rows and results by the caller once it sees 2.
// Parked workers block on the state word (wait/notify) instead of being suspended.
#pragma once
#include <vector>

#include "platform/processors.h"
#include "records/engine_workers.h"

// The last row of slice i of n over rows row0..row1: row0 + (row1 - row0)(i + 1) / n.
int slice_last_row(int row0, int row1, int i, int n);

// Slots and handle room for DefineSettings.cut_thread_slices slices (at start-up, after
// the INI). 1, or 0 while a pool stands (between start_cut_workers and stop_cut_workers)
// or when the memory cannot be had.
int alloc_worker_arrays();
// Stops any worker and releases the arrays (at exit).
void free_worker_arrays();
// At the head of a classic run, after the grid was handed over: the pool of N slices. Its
// N - 1 worker threads start with the first cut that is split (a run whose cuts all stay
// below the break-even size starts none and so pays nothing for them); a job handed to a
// worker that has not yet run is cut by the calling thread. N <= 0 starts nothing (cuts run
// inline). A worker the system refuses stops the started ones (logged); the cuts then run
// inline.
void start_cut_workers();
// At the end of that run: every worker ends and is joined. A second call does nothing.
void stop_cut_workers();
// Records the main thread's ideal processor when index is in 0..count-1 and count > 1.
void set_main_thread_ideal_processor(int processor_count, int index);

// The worker side of a threaded slot: cut the slot's rows at every 1 it takes (reporting
// 2), return 0 at -1.
int run_parked_worker(WorkerSlot& slot);

// Cuts rows row0..row1 of the current CutJob: through the inline slot, or split over the
// running pool's slices; then merges the results into the records.
void cut_row_range(int row0, int row1);

// The slices of the running pool (0 or 1: every cut runs on the calling thread).
int cut_worker_slices();
// How many times a slice's break-even work a split that comes now and then (a stretch, a
// move of the fast run) must hold to be worth it: 1 while the pool's workers wait on their
// processors, kWakeWorkFactor when one of them is not started yet or blocks after an idle
// spell (starting or waking a worker takes the calling thread tens of microseconds, and
// the worker as long again to run), so that a run whose splits are few pays nothing for
// the workers. A cut split at every sub-step keeps them awake: its break-even stays.
constexpr int kWakeWorkFactor = 4;
int split_work_factor();
// Test layouts (CutWorkerPool.layout_seed non-zero): the last rows of `bands` bands over
// rows row0..row1 at random, every band holding a row. False without a seed (or rows).
bool random_band_ends(int row0, int row1, int bands, std::vector<int>& ends);
// The last rows of `bands` bands over the rows row0.. of `weight` (one per row), each with
// about an equal share of the weight and at least one row (bands at most the rows).
void weighted_band_ends(const std::vector<double>& weight, int row0, int bands,
                        std::vector<int>& ends);
// Runs chunk(i) for i in 0..count-1 on the running pool's threads and the calling thread,
// and returns once every chunk is done (on the calling thread alone without a pool, or
// for a single chunk). The chunks write disjoint data; what the caller wrote before is seen
// by every chunk, what every chunk wrote by the caller after the return.
void run_on_cut_workers(int count, void (*chunk)(int));
