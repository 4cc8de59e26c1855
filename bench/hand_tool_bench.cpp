// Welding steps per second with their repaint: a 100 x 100 mm work at a 0.05 mm pitch
// (2001 x 2001 nodes) in an 800 x 600 view, a 5 mm torch (101 x 101 nodes a step), the
// cursor moving one mesh node a step on a headless window. Target: at least 100 steps per second
// (a mouse's move rate).
#include <benchmark/benchmark.h>

#include "app/hand_tools.h"
#include "config/settings.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/window.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/view_services.h"
#include "view/work_drawing.h"
#include "run/outbound.h"
#include "engine/outbound.h"

namespace {

void* make_welding_view() {
  AppState.batch_mode = 0;
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 0;
  DefineSettings.sound = 0;
  DefineSettings.optimize_drawing = 1;
  DefineSettings.optimize_dots = 3.0f;
  DefineSettings.view_angle_a = 315.0f;
  DefineSettings.view_angle_b = 45.0f;
  set_command_panel_layout();
  WorkModelRecord& w = WorkModel;
  w.nx = w.ny = 2001;
  w.last_col = w.last_row = 2000;
  w.node_count = w.nx * w.ny;
  w.pitch = 0.05;
  w.pitch_squared = w.pitch * w.pitch;
  w.max_x = w.max_y = 100.0;
  w.top_z = 0.0;
  w.bottom_z = -30.0;
  if (!alloc_work_grid(1)) return nullptr;
  w.allocated = 1;
  init_work_model_view();
  for (int k = 0; k < w.node_count; ++k) {
    w.heights[k] = 0.0f;
    w.cells[k] = 0;
  }
  w.state = 1;
  w.low_z = -30.0;
  set_view_rect_from_client(800, 600);
  create_gdi_resources(nullptr);
  if (!create_view_back_buffer(800, 600)) return nullptr;
  ScreenSurfaceOf = get_window_surface;
  update_view_rotation();
  center_view_on_work();
  fit_view_to_work();
  compute_mesh_step(1);
  project_work_grid();
  WindowSpec desc;
  desc.class_name = "HandToolBench";
  desc.x = 0, desc.y = 0, desc.width = 800, desc.height = 600;
  void* window = create_window(desc);
  AppWindows.main_window = window;
  StrokeBuffer.points.assign(30000, 0.0f);
  StrokeBuffer.markers.assign(10000, 0);
  return window;
}

void BM_WeldingStepsWithRepaint(benchmark::State& state) {
  void* window = make_welding_view();
  if (!window) {
    state.SkipWithError("the work cannot be made");
    return;
  }
  const size_t n = size_t(WorkModel.node_count);
  // The cursor on nodes of the drawn mesh, whose screen points the projection keeps.
  const int m = GridView.mesh_step;
  int col = 600 / m * m;
  const int row = 1000 / m * m;
  for (auto _ : state) {
    const size_t k = size_t(row) * size_t(WorkModel.nx) + size_t(col);
    set_cursor_pos(window, NodeScreenCache.entries[k], NodeScreenCache.entries[n + k]);
    StrokeBuffer.last_col = -1;  // a new cell every step however the cursor rounds
    hand_tool_stroke(window, 1, 0.001, 5.0);
    col = col >= 1400 ? 600 / m * m : col + m;
  }
  state.counters["recorded"] = StrokeBuffer.count;
  state.counters["mesh_step"] = GridView.mesh_step;
  state.counters["steps_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  destroy_window(window);
  AppWindows.main_window = nullptr;
}

BENCHMARK(BM_WeldingStepsWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
