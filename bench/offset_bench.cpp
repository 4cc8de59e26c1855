// The grid offset in nodes per second: a ball of radius 1 mm over a 50 x 50 mm work at a
// 0.05 mm pitch (1001 x 1001 nodes) with a rough surface, at "threadno" NO, 4 and 16.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/cut_workers.h"
#include "engine/surface_offset.h"
#include "bench_grid.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

std::vector<float> g_input;

bool make_work() {
  static bool made = false, ok = false;
  if (made) return ok;
  made = true;
  if (!make_bench_grid(1001, 1001, 0.05)) return false;
  WorkModelRecord& w = WorkModel;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> height(0.0f, 2.0f);
  g_input.resize(size_t(w.node_count));
  for (float& h : g_input) h = height(rng);
  ok = true;
  return ok;
}

void BM_BallOffset(benchmark::State& state) {
  if (!make_work()) {
    state.SkipWithError("no memory for the work");
    return;
  }
  CutWorkerPool.dilation_bands = int(state.range(0));
  free_worker_arrays();
  if (!alloc_worker_arrays()) {
    state.SkipWithError("no band arrays");
    return;
  }
  WorkEditSettings.offset_direction = 1;
  for (auto _ : state) {
    dilate_height_map_threaded(WorkModel.heights, g_input.data(), 1.0f);
    benchmark::ClobberMemory();
  }
  state.counters["nodes/s"] = benchmark::Counter(
      double(WorkModel.node_count) * double(state.iterations()), benchmark::Counter::kIsRate);
  free_worker_arrays();
}
// 0 is "threadno" NO: one band on the calling thread.
BENCHMARK(BM_BallOffset)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
