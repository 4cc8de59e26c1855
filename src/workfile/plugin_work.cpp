/*
 * Runs plug-ins on the work model: a modifier edits the grid in place, a loader sizes and fills a
 * caller's layers, and a saver is handed the current work. Slots and function pointers are checked
 * before a call goes through them. MODWORK writes into the live layers, so the scalars and the
 * undo copy are taken first; its answer is then accepted or put back, and refresh_grid rebuilds
 * what depends on the grid. Modifiers and savers answer PARAMETER through the shared
 * PluginParameterBlock.result.
 */
#include "workfile/plugin_work.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/work_state.h"
#include "platform/file_utilities.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "workfile/dmf_file.h"

namespace {

// The scalars of the work a refused answer puts back.
struct WorkScalars {
  // The last column and row, node count, squared pitch and coordinate table are not kept, because
  // refresh_grid derives them again from these.
  int nx, ny;
  double pitch, origin_x, origin_y, max_x, max_y, top_z, bottom_z, low_z;
};

WorkScalars scalars_of(const WorkModelRecord& w) {
  return {w.nx, w.ny, w.pitch, w.origin_x, w.origin_y, w.max_x, w.max_y,
          w.top_z, w.bottom_z, w.low_z};
}

void put_back(const WorkScalars& s) {
  WorkModelRecord& w = WorkModel;
  w.nx = s.nx;
  w.ny = s.ny;
  w.pitch = s.pitch;
  w.origin_x = s.origin_x;
  w.origin_y = s.origin_y;
  w.max_x = s.max_x;
  w.max_y = s.max_y;
  w.top_z = s.top_z;
  w.bottom_z = s.bottom_z;
  w.low_z = s.low_z;
}

bool finite3(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The derived values, the top and the state after MODWORK (or the refusal before it).
void refresh_grid() {
  // Needs at least one node, since the maximum is dereferenced. Origin, bottom_z and low_z are
  // left as they are.
  WorkModelRecord& w = WorkModel;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.pitch_squared = w.pitch * w.pitch;
  // Nodes sit on both edges, so the span is one pitch less than nx pitches: origin 10, nx 101 and
  // pitch 0.5 give 10 + 100 * 0.5 = 60.
  w.max_x = w.origin_x + w.last_col * w.pitch;
  w.max_y = w.origin_y + w.last_row * w.pitch;
  // Entries are offsets without the origin: at pitch 0.5 entry 4 is 2.0. The table keeps its
  // length and only its values change.
  for (size_t i = 0; i < w.coord_table.size(); ++i) w.coord_table[i] = double(i) * w.pitch;
  const float* h = w.heights;
  const float top = *std::max_element(h, h + w.node_count);
  w.top_z = top;
  const bool flat = std::all_of(h, h + w.node_count, [top](float v) { return v == top; });
  const bool clear = std::all_of(w.cells, w.cells + w.node_count, [](uint8_t c) { return c == 0; });
  // State 1 needs every height bit for bit equal in value to the top and every cell 0; a single
  // marked cell on a flat work already gives 2.
  w.state = flat && clear ? 1 : 2;
}

}  // namespace

bool heights_finite(const float* heights, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(heights[i])) return false;
  return true;
}

int run_modifier_plugin(void* window, int slot) {
  const size_t k = size_t(slot);
  const ModPluginTableRecord& mod = ModPluginTable;
  WorkModelRecord& w = WorkModel;
  // An empty slot or no work: not carried out.
  if (slot < 0 || slot >= kPluginSlots || !mod.modules[k] || !mod.mod_work[k] || w.state == 0 ||
      !w.heights || !w.cells) {
    WorkEditOutcome.failed = 1;
    return 0;
  }
  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  // A plug-in without PARAMETER goes straight on, whatever value result still holds from an
  // earlier call.
  if (mod.parameter[k]) {
    mod.parameter[k](&result);
    if (result == 0) {
      WorkEditOutcome.failed = 1;  // the plug-in's own cancel: the edit is not carried out
      return 0;
    }
  }
  const BasicModelRecord& basic = BasicModel;
  const bool no_basic = !basic_model_on_work_grid();
  if (mod.get_basic_model[k])
    mod.get_basic_model[k](no_basic ? nullptr : const_cast<float*>(basic.heights.data()));
  // Must come before MODWORK, which overwrites the heights and cells directly; a later copy would
  // hold the edited layers.
  save_undo_copy();

  int called = 0;
  if (mod.get_basic_model[k] && no_basic) {
    message_box("Please select!", "Basic Model", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    WorkEditOutcome.failed = 1;
  } else {
    const WorkScalars before = scalars_of(w);
    double max_corner[3] = {w.max_x, w.max_y, w.top_z};
    double min_corner[3] = {w.origin_x, w.origin_y, w.bottom_z};
    double pitch = w.pitch;
    int32_t nx = w.nx, ny = w.ny;
    // Corners, pitch and counts go in as local copies, so a refused answer in them never reaches
    // the work; the layers are the work's own.
    mod.mod_work[k](max_corner, min_corner, &pitch, &nx, &ny, w.heights, w.cells,
                    w.line_numbers, &result);
    called = 1;
    // The layers keep their size: counts that would not fit them, numbers that are none or
    // a pitch outside the range a work file may give bring the work before the call back.
    const bool grid = nx >= 2 && ny >= 2 && int64_t(nx) * int64_t(ny) <= int64_t(w.node_count) &&
                      int64_t(nx) * int64_t(ny) <= w.layer_capacity &&
                      dmf_pitch_acceptable(pitch) && finite3(max_corner) && finite3(min_corner);
    // The grid test comes first and short-circuits, so the height scan runs only over counts that
    // fit the layers. The 64-bit products matter there: 100000 x 100000 nodes would overflow an
    // int.
    const bool fits = grid && heights_finite(w.heights, size_t(nx) * size_t(ny));
    if (fits) {
      // The corners were checked but are not taken: the origin and bottom stay, and refresh_grid
      // derives the maximum and the top.
      w.nx = nx;
      w.ny = ny;
      w.pitch = pitch;
    } else {
      std::fprintf(stderr,
                   "quarve: the modifier plug-in %s answered a grid of %d x %d nodes, pitch %g%s, "
                   "that does not fit the work; the work is put back\n",
                   mod.names[k].c_str(), int(nx), int(ny), pitch,
                   grid ? ", with heights that are not finite numbers" : "");
      if (DmfDataSettings.keep_undo_copy && w.heights_spare && w.cells_spare) {
        undo_work_model();
        save_undo_copy();
      }
      // Runs with or without an undo copy and before the loop below, which relies on the restored
      // counts and bottom.
      put_back(before);
      // Without an undo copy the heights it wrote stay; one that is no number becomes the
      // bottom, so that none enters the work.
      const float bottom = float(w.bottom_z);
      for (int i = 0; i < w.nx * w.ny; ++i)
        if (!std::isfinite(w.heights[i])) w.heights[i] = bottom;
      WorkEditOutcome.failed = 1;
    }
  }
  // Also needed after a refusal: without an undo copy the layers may hold changed heights, so the
  // top and state must follow them.
  refresh_grid();

  if (!AppState.batch_mode) {
    project_work_grid();
    ViewState.redraw_all = 1;
    invalidate_window(window);
    update_window(window);
  }
  // Still 1 when the answer was refused; WorkEditOutcome.failed tells the two apart.
  return called;
}

namespace {

// Gives the loader table when the slot can be used, else nullptr. LOADWORK is demanded only with
// load_entry, so a size query works without it.
const LoaderPluginTableRecord* loader_with(int slot, bool load_entry) {
  if (slot < 0 || slot >= kPluginSlots) return nullptr;
  const LoaderPluginTableRecord& t = LoaderPluginTable;
  const size_t k = size_t(slot);
  if (!t.modules[k] || !t.get_work_size[k] || (load_entry && !t.load_work[k])) return nullptr;
  return &t;
}

}  // namespace

int loader_plugin_work_size(int slot, const std::string& path, double max_corner[3],
                            double min_corner[3], double& pitch) {
  // A plug-in that writes nothing thus answers pitch 0 and equal corners, which passes as a size
  // with the pitch left to the caller.
  for (int a = 0; a < 3; ++a) max_corner[a] = min_corner[a] = 0.0;
  pitch = 0.0;
  const LoaderPluginTableRecord* t = loader_with(slot, false);
  if (!t) return 0;
  t->get_work_size[size_t(slot)](path.c_str(), max_corner, min_corner, &pitch);
  // NaN is tested by itself because it fails every comparison and would otherwise slip past both
  // pitch checks. A pitch of 2000 gives -3, while -1 falls through to 0, abandoned.
  if (std::isnan(pitch) || (pitch > 0.0 && !dmf_pitch_acceptable(pitch))) return -3;
  if (pitch < 0.0) return 0;
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(max_corner[a]) || !std::isfinite(min_corner[a]) ||
        max_corner[a] < min_corner[a])
      return -3;
  return 1;
}

int loader_plugin_load_layers(int slot, const std::string& path, double pitch, int nx, int ny,
                              float* heights, uint8_t* cells, int32_t* line_numbers) {
  const LoaderPluginTableRecord* t = loader_with(slot, true);
  if (!t) return 0;
  double given_pitch = pitch;
  int32_t given_nx = nx, given_ny = ny;  // copies: nothing is read back
  t->load_work[size_t(slot)](path.c_str(), &given_pitch, &given_nx, &given_ny, heights, cells,
                              line_numbers);
  // Scans the caller's nx * ny, not the counts the plug-in may have changed, so nodes it left
  // alone are checked too.
  return heights_finite(heights, size_t(nx) * size_t(ny)) ? 1 : -1;
}

int match_loader_plugin_slot(const std::string& name) {
  for (int n = 0; n < kPluginSlots; ++n)
    if (match_extension_list(LoaderPluginTable.modules[size_t(n)], name,
                             LoaderPluginTable.extensions[size_t(n)]))
      return n;
  return -1;
}

int save_through_plugin(int slot, const std::string& path) {
  if (slot < 0 || slot >= kPluginSlots) return 0;
  const size_t k = size_t(slot);
  const SaverPluginTableRecord& saver = SaverPluginTable;
  if (!saver.modules[k] || !saver.save_work[k] || WorkModel.state == 0) return 0;
  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  if (saver.parameter[k]) {
    saver.parameter[k](&result);
    if (result == 0) return 0;
  }
  if (saver.get_basic_model[k]) {
    BasicModelRecord& basic = BasicModel;
    // Settled before GETBASICMODEL is called, so a saver never gets a null model here, unlike a
    // modifier.
    const bool held = basic_model_on_work_grid() != 0;
    if (!held) {
      // Asked interactively only; an unattended save ends without a box.
      if (!AppState.batch_mode)
        message_box("Please select!", "Basic Model", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
      return 0;
    }
    saver.get_basic_model[k](basic.heights.data());
  }
  if (saver.get_save_level[k]) {
    int32_t level = DmfDataSettings.save_level;
    saver.get_save_level[k](&level);
    // The level the plug-in answers stays in the settings after this save.
    DmfDataSettings.save_level = level;
  }
  // Copies of the corners, pitch and counts: nothing is read back.
  double max_corner[3] = {WorkModel.max_x, WorkModel.max_y, WorkModel.top_z};
  double min_corner[3] = {WorkModel.origin_x, WorkModel.origin_y, WorkModel.bottom_z};
  double pitch = WorkModel.pitch;
  int32_t nx = WorkModel.nx, ny = WorkModel.ny;
  // The layers are passed without a copy, so anything a saver writes into them changes the current
  // work.
  saver.save_work[k](path.c_str(), max_corner, min_corner, &pitch, &nx, &ny, WorkModel.heights,
                     WorkModel.cells, WorkModel.line_numbers);
  return 1;
}
