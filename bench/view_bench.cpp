// Full redraws per second of a cut 100 x 100 mm work at a 0.05 mm pitch (2001 x 2001 nodes)
// into an 800 x 600 view, at mesh step 1 (every node, as a full-resolution capture draws)
// and at the step of the drawing rule; grid projections per second; and project_point
// calls per second (the cutting engine's per-node re-projection).
#include <benchmark/benchmark.h>

#include <cmath>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "engine/work_state.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/view_services.h"
#include "records/view.h"
#include "view/work_drawing.h"
#include "view/command_panel.h"
#include "run/outbound.h"
#include "engine/outbound.h"

namespace {

// The work, shown once: a bowl and grooves cut into a block, pens by groove.
bool make_view() {
  static bool made = false, ok = false;
  // Only the first call builds the work. `made` is set before the building and `ok` after its last
  // step, so a first attempt that failed returns false to every later benchmark instead of trying
  // again.
  if (made) return ok;
  made = true;
  AppState.batch_mode = 0;
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 0;
  DefineSettings.optimize_drawing = 1;
  DefineSettings.optimize_dots = 3.0f;
  DefineSettings.color_mode = 0;
  DefineSettings.view_angle_a = 315.0f;
  DefineSettings.view_angle_b = 45.0f;
  ColorTable[COLOR_WORK] = make_color(127, 127, 255);
  ColorTable[1] = make_color(0, 255, 0);
  ColorTable[2] = make_color(255, 255, 0);
  ColorTable[COLOR_BACKGROUND] = make_color(255, 255, 255);
  set_command_panel_layout();
  WorkModelRecord& w = WorkModel;
  // 2001 nodes make 2000 steps: 2000 * 0.05 = 100 mm, which max_x and max_y must match when the
  // size or the pitch changes.
  w.nx = w.ny = 2001;
  w.last_col = w.last_row = 2000;
  w.node_count = w.nx * w.ny;
  w.pitch = 0.05;
  w.pitch_squared = w.pitch * w.pitch;
  w.max_x = w.max_y = 100.0;
  w.top_z = 0.0;
  w.bottom_z = -30.0;
  if (!alloc_work_grid(1)) return false;
  w.allocated = 1;
  init_work_model_view();
  for (int r = 0; r < w.ny; ++r)
    for (int c = 0; c < w.nx; ++c) {
      const double x = c * w.pitch - 50.0, y = r * w.pitch - 50.0;
      // A cone about the centre node (1000, 1000): -12 at radius 0, -8 at radius 10, and 0 from
      // radius 30 outwards, where min() keeps the uncut top.
      double h = std::min(0.0, std::hypot(x, y) * 0.4 - 12.0);
      uint8_t cell = 0;
      // Adding 100 keeps the fmod argument between 50 and 150, so the 12 mm period runs on evenly
      // through the centre. The min() leaves the bowl where it is already deeper than the groove,
      // but the cell changes there too.
      if (std::fmod(std::fabs(x + 100.0), 12.0) < 3.0) h = std::min(h, -2.0), cell = 2;
      // Runs after the other grooves, so a crossing ends with cell 4 and a height of -4 or deeper.
      if (std::fmod(std::fabs(y + 100.0), 17.0) < 2.0) h = std::min(h, -4.0), cell = 4;
      w.heights[size_t(r) * size_t(w.nx) + size_t(c)] = float(h);
      w.cells[size_t(r) * size_t(w.nx) + size_t(c)] = cell;
    }
  w.state = 2;
  w.low_z = -30.0;
  set_view_rect_from_client(800, 600);
  create_gdi_resources(nullptr);
  if (!create_view_back_buffer(800, 600)) return false;
  update_view_rotation();
  center_view_on_work();
  fit_view_to_work();
  const float up[3] = {0, 0, 1};
  GridView.flat_shade = shade_from_normal(up);
  ok = true;
  return ok;
}

// The step and the projection are settled before the loop, so the time covers the drawing alone.
// The step is set on each run because GridView keeps the one from the benchmark before.
void redraws(benchmark::State& state, int use_rule) {
  if (!make_view()) {
    state.SkipWithError("the work cannot be made");
    return;
  }
  compute_mesh_step(use_rule);
  project_work_grid();
  const WorkModelRecord& w = WorkModel;
  for (auto _ : state) {
    draw_work_surface(w.nx, w.ny, w.node_count, w.last_col, w.last_row);
    // Makes the compiler treat the drawn memory as read, so the writes of a redraw count as
    // needed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["mesh_step"] = GridView.mesh_step;
  state.counters["redraws_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// BENCHMARK registers functions that take the state alone, so these two fix use_rule.
void BM_DrawWorkSurfaceStep1(benchmark::State& state) { redraws(state, 0); }
void BM_DrawWorkSurfaceRule(benchmark::State& state) { redraws(state, 1); }

void BM_ProjectWorkGridRule(benchmark::State& state) {
  if (!make_view()) {
    state.SkipWithError("the work cannot be made");
    return;
  }
  compute_mesh_step(1);
  for (auto _ : state) project_work_grid();
  state.SetItemsProcessed(state.iterations());
}

void BM_ProjectPoint(benchmark::State& state) {
  if (!make_view()) {
    state.SkipWithError("the work cannot be made");
    return;
  }
  // Stays set afterwards. This benchmark is registered last; moved up, it would change the setting
  // the drawing ones run with.
  DefineSettings.perspective = 1;
  int16_t x = 0, y = 0;
  int i = 0;
  for (auto _ : state) {
    // The low 11 bits of i pick the column and the next 11 the row: i = 2049 gives c = 0.05 and r
    // = 0.05. Both reach 2047 * 0.05 = 102.35, a little past the work's edge.
    const double c = double(i & 2047) * 0.05, r = double((i >> 11) & 2047) * 0.05;
    project_point(c, r, -1.5, &x, &y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DrawWorkSurfaceStep1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWorkSurfaceRule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectWorkGridRule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPoint);

}  // namespace
