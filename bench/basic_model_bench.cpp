// The comparison with the basic model in nodes per second over a 2001 x 1501 work at pitch
// 0.1: the difference paint ("HEIGHT", the minus side, the paint) and a basic model
// resampled onto the work from a grid of half the pitch.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_grid.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "workfile/basic_compare.h"
#include "workfile/work_swing.h"

namespace {

// Times two whole-grid passes over one shared work and basic model, both first filled with random
// heights between 0 and 2. Each benchmark starts with make_work, which builds the grids on the
// first call and afterwards returns the remembered outcome, so a failed allocation skips both
// benchmarks instead of being tried again. The resampling writes into BasicModel.heights, so once
// it has run the random model heights are gone.
bool make_work() {
  static bool made = false, ok = false;
  if (made) return ok;
  made = true;
  if (!make_bench_grid(2001, 1501, 0.1) || !alloc_basic_model_heights()) return false;
  WorkModelRecord& w = WorkModel;
  w.state = 2;
  // The fixed seed gives one build the same heights on each run, which keeps timings comparable.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> height(0.0f, 2.0f);
  for (int k = 0; k < w.node_count; ++k) {
    w.heights[k] = height(rng);
    BasicModel.heights[size_t(k)] = height(rng);
    w.cells[k] = 0;
  }
  note_basic_model_grid();
  ok = true;
  return ok;
}

void BM_DifferencePaint(benchmark::State& state) {
  if (!make_work()) {
    state.SkipWithError("no memory for the work");
    return;
  }
  DefineSettings.difference_area = -1;
  DefineSettings.difference_margin = 0.01;
  DefineSettings.difference_direction = 0;
  DefineSettings.difference_uses_pen = 0;
  std::vector<int32_t> flags(size_t(WorkModel.node_count));
  for (auto _ : state) {
    mark_basic_model_difference(flags.data());
    // Makes the compiler treat the flags as read, so their writes cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.counters["nodes/s"] = benchmark::Counter(
      double(WorkModel.node_count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DifferencePaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampledBasicModel(benchmark::State& state) {
  if (!make_work()) {
    state.SkipWithError("no memory for the work");
    return;
  }
  const WorkModelRecord& w = WorkModel;
  // Halving the pitch over the same extent doubles the intervals, not the nodes: 2001 nodes span
  // 2000 intervals, so the source needs 4000 intervals, hence 4001 nodes by 3001 rows.
  const int sx = 2 * w.nx - 1, sy = 2 * w.ny - 1;
  std::vector<float> source(size_t(sx) * size_t(sy));
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> height(0.0f, 2.0f);
  for (float& h : source) h = height(rng);
  const double origin[2] = {0.0, 0.0};
  for (auto _ : state) {
    resample_height_grid(sx, sy, origin, w.pitch / 2, source.data(), w.nx, w.ny, origin, w.pitch,
                         BasicModel.heights.data());
    benchmark::ClobberMemory();
  }
  state.counters["nodes/s"] = benchmark::Counter(
      double(w.node_count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampledBasicModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
