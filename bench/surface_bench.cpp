// Surface queries per second on a 100 x 80 mm work at a 0.05 mm pitch (2001 x 1601 nodes)
// with a rough surface: the clearance height with a holder in reach, the highest surface
// along long moves (axis-parallel, sampled, and oblique, boxed), and the node search of a
// rapid move over a work that nothing stands above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "config/tool_table.h"
#include "engine/surface_queries.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/run.h"

namespace {

// The work, made once: heights between 20 and 30.
void make_work() {
  static bool made = false;
  if (made) return;
  made = true;
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 0;
  WorkModelRecord& w = WorkModel;
  w.nx = 2001;
  w.ny = 1601;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.pitch = 0.05;
  w.pitch_squared = w.pitch * w.pitch;
  if (!alloc_work_grid(1)) return;
  w.allocated = 1;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> height(20.0f, 30.0f);
  for (int i = 0; i < w.node_count; ++i) w.heights[i] = height(rng);
  w.state = 2;
}

// A ball of 10 mm on a LENGTH2 shank of 16 mm and a two-section arbor (radius 20 mm); the
// arbor switch decides whether the holder is in reach.
void make_tool(int arbor_switch) {
  if (ToolTable.tools.empty() && !alloc_tool_table()) return;
  ToolRecord& t = ToolTable.tools[1];
  t.defined = 1;
  t.type = 1;
  t.diameter = 10;
  t.corner_radius = 5;
  t.corner_height = 5;
  t.edge_length = 20;
  ToolTable.lengths[1] = {2, {60, 25, 5, 0, 0, 16}};
  ArborRecord& a = ToolTable.arbors[1];
  a.present = 1;
  a.count = 2;
  a.diameters = {25, 40};
  a.lengths = {20, 30};
  CheckModes.arbor = arbor_switch;
  set_current_tool(1, 0, 0.0);
  set_tool_clearance_margins();
}

bool ready(benchmark::State& state) {
  make_work();
  if (WorkModel.state == 0) state.SkipWithError("no memory for the work");
  return WorkModel.state != 0;
}

void BM_ClearanceHeightWithHolder(benchmark::State& state) {
  if (!ready(state)) return;
  make_tool(3);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> x(0.0, 100.0), y(0.0, 80.0);
  for (auto _ : state) {
    const double p[3] = {x(rng), y(rng), 0.0};
    benchmark::DoNotOptimize(tool_clearance_height_at(p));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("queries");
}
BENCHMARK(BM_ClearanceHeightWithHolder)->Unit(benchmark::kMicrosecond);

// A 100 mm move along X (or Y), sampled every 0.05 mm.
void BM_AlongAxisParallelMove(benchmark::State& state) {
  if (!ready(state)) return;
  make_tool(0);
  DefineSettings.move_pitch = 0.05;
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> y(0.0, 80.0);
  bool along_x = true;
  for (auto _ : state) {
    const double v = y(rng);
    const double a[3] = {along_x ? 0.0 : v, along_x ? v : 0.0, 0.0};
    const double b[3] = {along_x ? 100.0 : v, along_x ? v : 80.0, 0.0};
    along_x = !along_x;
    benchmark::DoNotOptimize(max_surface_height_along_move(a, b));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("queries");
}
BENCHMARK(BM_AlongAxisParallelMove)->Unit(benchmark::kMillisecond);

// A diagonal move across a quarter of the work: the highest node of its grown box.
void BM_AlongObliqueMove(benchmark::State& state) {
  if (!ready(state)) return;
  make_tool(0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(0.0, 50.0), y(0.0, 40.0);
  for (auto _ : state) {
    const double ax = x(rng), ay = y(rng);
    const double a[3] = {ax, ay, 0.0}, b[3] = {ax + 50.0, ay + 40.0, 0.0};
    benchmark::DoNotOptimize(max_surface_height_along_move(a, b));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("queries");
}
BENCHMARK(BM_AlongObliqueMove)->Unit(benchmark::kMillisecond);

// A rapid move across the whole work at a level above every node: every node is tested.
void BM_NodeAboveLevelNoneAbove(benchmark::State& state) {
  if (!ready(state)) return;
  make_tool(0);
  RunState.run_mode = kRunReal;
  const double a[2] = {0.0, 0.0}, b[2] = {100.0, 80.0};
  double out[2];
  for (auto _ : state) benchmark::DoNotOptimize(find_node_above_level(a, b, 31.0, out));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("queries");
}
BENCHMARK(BM_NodeAboveLevelNoneAbove)->Unit(benchmark::kMillisecond);

}  // namespace
