// The whole-grid edits in nodes per second over a 2001 x 1501 work at pitch 0.1: the ball
// offset of the paint (radius 10 pitches, the left half painted), the half turn and the
// flip and press, each without the undo copy (through their temporary copies).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench_grid.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "workfile/work_edits.h"

namespace {

std::vector<float> g_heights;
std::vector<uint8_t> g_cells;

bool make_work() {
  static bool made = false, ok = false;
  if (made) return ok;
  made = true;
  if (!make_bench_grid(2001, 1501, 0.1)) return false;
  WorkModelRecord& w = WorkModel;
  w.state = 2;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> height(0.0f, 2.0f);
  g_heights.resize(size_t(w.node_count));
  g_cells.resize(size_t(w.node_count));
  for (float& h : g_heights) h = height(rng);
  for (int r = 0; r < w.ny; ++r)
    for (int c = 0; c < w.nx; ++c) g_cells[size_t(r) * size_t(w.nx) + size_t(c)] = c < w.nx / 2;
  ok = true;
  return ok;
}

void restore() {
  std::copy(g_heights.begin(), g_heights.end(), WorkModel.heights);
  std::copy(g_cells.begin(), g_cells.end(), WorkModel.cells);
}

template <class Edit>
void run(benchmark::State& state, Edit edit) {
  if (!make_work()) {
    state.SkipWithError("no memory for the work");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    state.ResumeTiming();
    edit();
    benchmark::ClobberMemory();
  }
  state.counters["nodes/s"] = benchmark::Counter(
      double(WorkModel.node_count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BallOffsetOfPaint(benchmark::State& state) {
  WorkEditSettings.offset_direction = 1;
  run(state, [] { ball_offset_from_paint(1.0f); });
}
BENCHMARK(BM_BallOffsetOfPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalfTurn(benchmark::State& state) {
  WorkEditSettings.rotate_mode = 2;  // the counts stay, so every pass is alike
  run(state, [] { rotate_mirror_work_model(); });
}
BENCHMARK(BM_HalfTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlipAndPress(benchmark::State& state) {
  run(state, [] { flip_press_work_model(3); });
}
BENCHMARK(BM_FlipAndPress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
