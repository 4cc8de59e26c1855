// Cutting at one tool position: a ball plunged by its radius into a 2001 x 2001 grid at
// 0.1 mm cuts a raster of +X sub-steps of 0.1 mm (lines a quarter of the diameter apart),
// with 1 to 8 threads and with one slice per processor. Plain brute-force stamps of the
// same ball over the same raster are the baseline. Reported: positions/s and node updates/s
// (nodes lowered). Targets: one thread at least 3x the stamp for the ball of 10; N threads
// at least 8x one thread for the ball of 50.
#include <benchmark/benchmark.h>

#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "platform/processors.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/cut_context.h"

namespace {

constexpr int kNodes = 2001;
constexpr double kPitch = 0.1, kTop = 50.0, kStep = 0.1;

// The work, allocated once (DATA_LEVEL 3: line numbers, no undo copy).
bool ensure_work() {
  static bool ready = false;
  if (ready) return true;
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 1;
  WorkModelRecord& w = WorkModel;
  w.nx = w.ny = kNodes;
  w.last_col = w.last_row = kNodes - 1;
  w.node_count = kNodes * kNodes;
  w.pitch = kPitch;
  w.pitch_squared = kPitch * kPitch;
  w.top_z = kTop;
  w.bottom_z = 0.0;
  if (alloc_work_grid(1) != 1) return false;
  w.allocated = 1;
  ready = true;
  return true;
}

void fresh_work() {
  const size_t n = size_t(WorkModel.node_count);
  std::fill_n(WorkModel.heights, n, float(kTop));
  std::fill_n(WorkModel.cells, n, uint8_t(0));
  std::fill_n(WorkModel.line_numbers, n, 0);
  WorkModel.state = 1;
}

void use_ball(double diameter) {
  if (ToolTable.tools.empty()) {
    DefineSettings.max_magazine = 10;
    alloc_tool_table();
  }
  ToolRecord t;
  t.defined = 1;
  t.type = 1;
  t.diameter = float(diameter);
  t.corner_radius = float(diameter / 2);
  t.corner_height = float(diameter / 2);
  t.edge_length = float(2 * diameter);
  ToolTable.tools[1] = t;
  ToolTable.lengths[1] = {};
  ToolTable.arbors[1] = {};
  set_current_tool(1, 0, 0.0);
  CurrentTool.number = 1;
}

// The raster: +X lines from x = R to the far side, a quarter diameter apart.
struct Raster {
  double radius, x, y;
  void start(double r) {
    radius = r;
    x = r;
    y = r;
  }
  // Moves to the next position; false when the raster is done (and starts it again).
  bool next() {
    x += kStep;
    if (x <= (kNodes - 1) * kPitch - radius) return true;
    x = radius;
    y += radius / 2;
    if (y <= (kNodes - 1) * kPitch - radius) return true;
    y = radius;
    return false;
  }
};

int thread_count(int64_t arg) { return arg > 0 ? int(arg) : std::max(1, processor_count()); }

// min_slice_nodes: the break-even work of a slice (0: the pool's own).
void cut_ball(benchmark::State& state, int min_slice_nodes) {
  if (!ensure_work()) {
    state.SkipWithError("work grid refused");
    return;
  }
  const double diameter = double(state.range(0));
  const int threads = thread_count(state.range(1));
  const int own_min = CutWorkerPool.min_slice_nodes;
  if (min_slice_nodes > 0) CutWorkerPool.min_slice_nodes = min_slice_nodes;
  AppState.batch_mode = 1;
  RunState = {};
  NcModalState.motion = kMotionLine;
  NcModalState.plane = kPlaneXY;
  DefineSettings.cut_thread_slices = threads;
  CutWorkerPool.cut_threads = threads - 1;
  fresh_work();
  use_ball(diameter);
  alloc_worker_arrays();
  const WorkModelRecord& w = WorkModel;
  set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
               w.pitch_squared);
  start_cut_workers();
  build_cut_context();
  Raster raster;
  raster.start(diameter / 2);
  const double z = kTop - diameter / 2;
  int64_t lowered = 0;
  for (auto _ : state) {
    const bool more = raster.next();
    ToolPosition = {raster.x, raster.y, z};
    SubStepState.previous_point = {raster.x - kStep, raster.y, z};
    SubStepState.relative_position = ToolPosition;
    set_cut_context_position();
    cut_at_tool_position(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                         w.pitch, w.pitch_squared, kRunResult, 0, kStep, 0.0, 0.0);
    lowered += CutStepResult.lowered_nodes;
    if (!more) {
      state.PauseTiming();
      fresh_work();
      state.ResumeTiming();
    }
  }
  stop_cut_workers();
  CutWorkerPool.min_slice_nodes = own_min;
  state.counters["threads"] = threads;
  state.counters["positions/s"] = benchmark::Counter(double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  state.counters["nodes/s"] = benchmark::Counter(double(lowered), benchmark::Counter::kIsRate);
}

void BM_CutBall(benchmark::State& state) { cut_ball(state, 0); }
// The same with the break-even work of a slice as the third argument.
void BM_CutBallSliceSize(benchmark::State& state) { cut_ball(state, int(state.range(2))); }

// The baselines: every node of the ball's square, its height by the ball's formula
// (BM_StampBall) or by the tool's profile function (BM_StampProfile); a node it lowers gets
// the pen, the direction bits and the line number, as the kernel writes them.
template <bool Profile>
void stamp(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("work grid refused");
    return;
  }
  const double diameter = double(state.range(0)), r = diameter / 2, r2 = r * r;
  fresh_work();
  use_ball(diameter);
  Raster raster;
  raster.start(r);
  const double z = kTop - r;
  float* heights = WorkModel.heights;
  uint8_t* cells = WorkModel.cells;
  int32_t* lines = WorkModel.line_numbers;
  const uint8_t pen = 6;
  int64_t lowered = 0;
  for (auto _ : state) {
    const bool more = raster.next();
    const double x = raster.x, y = raster.y;
    const int c0 = std::max(0, int(std::ceil((x - r) / kPitch)));
    const int c1 = std::min(kNodes - 1, int(std::floor((x + r) / kPitch)));
    const int r0 = std::max(0, int(std::ceil((y - r) / kPitch)));
    const int r1 = std::min(kNodes - 1, int(std::floor((y + r) / kPitch)));
    for (int row = r0; row <= r1; ++row) {
      const double dy = y - row * kPitch;
      const uint8_t bits = dy < 0 ? 0x10 : dy > 0 ? 0x20 : 0;  // the side of the +X motion
      const int64_t base = int64_t(row) * kNodes;
      for (int c = c0; c <= c1; ++c) {
        const double dx = x - c * kPitch, d2 = dx * dx + dy * dy;
        if (d2 > r2) continue;
        const float h = Profile ? float(z + tool_underside_height(dx, dy))
                                : float(z + (r - std::sqrt(r2 - d2)));
        if (h < heights[base + c]) {
          heights[base + c] = h;
          cells[base + c] = uint8_t((cells[base + c] & 0x80) | bits | pen);
          lines[base + c] = 1;
          ++lowered;
        }
      }
    }
    if (!more) {
      state.PauseTiming();
      fresh_work();
      state.ResumeTiming();
    }
  }
  state.counters["positions/s"] = benchmark::Counter(double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  state.counters["nodes/s"] = benchmark::Counter(double(lowered), benchmark::Counter::kIsRate);
}
void BM_StampBall(benchmark::State& state) { stamp<false>(state); }
void BM_StampProfile(benchmark::State& state) { stamp<true>(state); }

// Diameters 2, 10 and 50 (and sizes between, to see where threads start to pay); thread
// count 1 to 16 and 0 (= one per processor).
BENCHMARK(BM_CutBall)
    ->ArgsProduct({{2, 4, 6, 10, 20, 50}, {1, 2, 4, 8, 16, 0}})
    ->ArgNames({"d", "threads"})
    ->Unit(benchmark::kMicrosecond);
// The pool of a classic run: its workers started and stopped, as at a run's head and end.
void BM_WorkerPoolStartStop(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("work grid refused");
    return;
  }
  const int threads = thread_count(state.range(0));
  DefineSettings.cut_thread_slices = threads;
  CutWorkerPool.cut_threads = threads - 1;
  const WorkModelRecord& w = WorkModel;
  set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
               w.pitch_squared);
  alloc_worker_arrays();
  for (auto _ : state) {
    start_cut_workers();
    stop_cut_workers();
  }
  free_worker_arrays();
  state.counters["threads"] = threads;
}
// One hand-out of a split to a standing pool and back: chunks (the second argument a slice)
// that do next to nothing, so that the time is the hand-over (the wake, the tickets, the
// wait and the park).
std::atomic<int64_t> g_chunks_done{0};
void count_chunk(int) { g_chunks_done.fetch_add(1, std::memory_order_relaxed); }

void BM_WorkerDispatch(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("work grid refused");
    return;
  }
  const int threads = thread_count(state.range(0));
  DefineSettings.cut_thread_slices = threads;
  CutWorkerPool.cut_threads = threads - 1;
  const WorkModelRecord& w = WorkModel;
  set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
               w.pitch_squared);
  alloc_worker_arrays();
  start_cut_workers();
  const int chunks = int(state.range(1)) * threads;
  for (auto _ : state) run_on_cut_workers(chunks, count_chunk);
  stop_cut_workers();
  free_worker_arrays();
  state.counters["threads"] = threads;
}
BENCHMARK(BM_WorkerDispatch)->ArgsProduct({{2, 4, 8}, {1, 4}})->ArgNames({"threads", "per_slice"})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK(BM_CutBallSliceSize)
    ->ArgsProduct({{10, 20, 50}, {4, 16}, {3000, 6000, 12000, 24000}})
    ->ArgNames({"d", "threads", "slice_nodes"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPoolStartStop)->Arg(2)->Arg(4)->Arg(16)->ArgName("threads")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StampBall)->Arg(2)->Arg(10)->Arg(50)->ArgName("d")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampProfile)->Arg(2)->Arg(10)->Arg(50)->ArgName("d")->Unit(benchmark::kMicrosecond);

}  // namespace
