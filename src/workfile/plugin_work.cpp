#include "workfile/plugin_work.h"

#include <algorithm>
#include <cmath>

#include "engine/work_state.h"
#include "platform/window.h"
#include "records/app.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"

int run_modifier_plugin(void* window, int slot) {
  if (slot < 0 || slot >= kPluginSlots) return 0;
  const size_t k = size_t(slot);
  const ModPluginTableRecord& mod = ModPluginTable;
  WorkModelRecord& w = WorkModel;
  if (!mod.modules[k] || !mod.mod_work[k] || w.state == 0 || !w.heights) return 0;
  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  if (mod.parameter[k]) {
    mod.parameter[k](&result);
    if (result == 0) return 0;
  }
  if (mod.get_basic_model[k]) {
    BasicModelRecord& basic = BasicModel;
    if (!basic_model_on_work_grid()) {
      mod.get_basic_model[k](nullptr);
      message_box("Please select!", "Basic Model", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
      return 0;
    }
    mod.get_basic_model[k](basic.heights.data());
  }
  save_undo_copy();

  double max_corner[3] = {w.max_x, w.max_y, w.top_z};
  double min_corner[3] = {w.origin_x, w.origin_y, w.bottom_z};
  double pitch = w.pitch;
  int32_t nx = w.nx, ny = w.ny;
  mod.mod_work[k](max_corner, min_corner, &pitch, &nx, &ny, w.heights, w.cells, w.line_numbers,
                  &result);
  // The layers keep their size: a grid that would not fit them is not taken.
  const bool fits = nx >= 2 && ny >= 2 && std::isfinite(pitch) && pitch > 0.0 &&
                    int64_t(nx) * int64_t(ny) <= int64_t(w.node_count);
  if (fits) {
    w.nx = nx;
    w.ny = ny;
    w.pitch = pitch;
  }
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.pitch_squared = w.pitch * w.pitch;
  w.max_x = w.origin_x + w.last_col * w.pitch;
  w.max_y = w.origin_y + w.last_row * w.pitch;
  for (size_t i = 0; i < w.coord_table.size(); ++i) w.coord_table[i] = double(i) * w.pitch;
  const float* h = w.heights;
  const float top = *std::max_element(h, h + w.node_count);
  w.top_z = top;
  const bool flat = std::all_of(h, h + w.node_count, [top](float v) { return v == top; });
  const bool clear = std::all_of(w.cells, w.cells + w.node_count, [](uint8_t c) { return c == 0; });
  w.state = flat && clear ? 1 : 2;

  if (!AppState.batch_mode) {
    project_work_grid();
    ViewState.redraw_all = 1;
    invalidate_window(window);
    update_window(window);
  }
  return 1;
}
