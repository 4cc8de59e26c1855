// Work-model file save and load: a cut 2001 x 2001 work at SAVE_LEVEL 3 with line numbers
// (9 bytes a node, 36 MB), float (REAL) and integer (INT) heights, plain ".DMF" and
// compressed ".DMFZ". The save runs the save command's writer, the load the whole load
// command (grid, body, undo copy). Reported: MB/s of the plain file size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/work_commands.h"
#include "config/settings.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "probe_work.h"

namespace {

constexpr int kNodes = 2001;

// The cut work, defined once: a wavy surface with pens and line numbers.
bool ensure_work() {
  static bool ready = false;
  if (ready) return true;
  AppState.batch_mode = 1;
  SideEffects.boxes_to_stderr = false;
  DmfDataSettings.save_level = 3;
  DmfDataSettings.keep_line_numbers = 1;
  const double box[6] = {0, 0, -20, 200, 200, 0};
  if (!define_box_work(box, 0.1)) return false;
  WorkModelRecord& w = WorkModel;
  if (w.nx != kNodes || w.ny != kNodes) return false;
  for (int i = 0; i < w.ny; ++i)
    for (int j = 0; j < w.nx; ++j) {
      const size_t k = size_t(i) * size_t(w.nx) + size_t(j);
      w.heights[k] = float(-2.0 + std::sin(j * 0.01) * std::cos(i * 0.013));
      w.cells[k] = uint8_t(2 * ((i / 100 + j / 100) % 8));
      w.line_numbers[k] = 1000 + i / 10;
    }
  w.state = 2;
  ready = true;
  return true;
}

std::string bench_path(const char* suffix) {
  return private_temp_folder() + "bench" + suffix;
}

void set_bytes(benchmark::State& state) {
  const int64_t plain = 156 + int64_t(kNodes) * kNodes * 9 + 12;
  state.SetBytesProcessed(int64_t(state.iterations()) * plain);
  state.counters["MB/s"] = benchmark::Counter(double(plain) / 1e6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// range(0): 0 REAL, 1 INT; range(1): 0 ".DMF", 1 ".DMFZ".
void BM_SaveWork(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("no work");
    return;
  }
  DmfDataSettings.integer_values = int(state.range(0));
  const std::string path = bench_path(state.range(1) ? ".DMFZ" : ".DMF");
  for (auto _ : state) {
    CommandLineRequest.output_file = path;
    if (save_work_command(nullptr, 1) != 1) state.SkipWithError("save failed");
  }
  set_bytes(state);
  remove_file(path);
}

void BM_LoadWork(benchmark::State& state) {
  if (!ensure_work()) {
    state.SkipWithError("no work");
    return;
  }
  DmfDataSettings.integer_values = int(state.range(0));
  const std::string path = bench_path(state.range(1) ? ".DMFZ" : ".DMF");
  CommandLineRequest.output_file = path;
  if (save_work_command(nullptr, 1) != 1) state.SkipWithError("save failed");
  for (auto _ : state) {
    CommandLineRequest.work_file = path;
    CommandLineRequest.work_given = 1;
    load_work_command(nullptr, kCmdLoadWork);
    if (WorkModel.nx != kNodes || !SideEffects.boxes.empty()) state.SkipWithError("load failed");
  }
  set_bytes(state);
  remove_file(path);
}

BENCHMARK(BM_SaveWork)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"int", "dmfz"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadWork)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"int", "dmfz"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
