/*
 * Carries out the Work-menu commands that compare, mark, merge or thin the loaded work. The
 * editing commands share one path: check that a work exists, take the settings from a dialog or
 * from the command line, save the undo copy, change the grid, redraw. The undo copy has to come
 * after the last check that can still refuse and before the first change to the grid. Failure is
 * reported through WorkEditOutcome.failed, which nothing here clears; a cancelled dialog returns
 * without setting it.
 */
#include "app/basic_model_commands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/work_dialogs.h"
#include "app/work_commands.h"
#include "engine/tool_profile.h"
#include "engine/outbound.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "view/gdi_resources.h"
#include "view/progress_window.h"
#include "workfile/basic_compare.h"
#include "workfile/basic_model.h"

namespace {

void fail() { WorkEditOutcome.failed = 1; }

// Also records the failure itself, so callers just return. A positive state alone is not enough:
// both node arrays must exist too.
bool no_work() {
  if (WorkModel.state > 0 && WorkModel.heights && WorkModel.cells) return false;
  fail();
  return true;
}

void redraw(void* window) {
  ViewState.redraw_all = 1;
  project_work_grid();
  invalidate_window(window);
  update_window(window);
}

void view_redraw(void* window) {
  ViewState.view_changed = 1;
  redraw(window);
}

// What a new grid (counts or pitch) makes of everything derived from it.
void refresh_grid() {
  // Runs after the node counts or the pitch changed. The counts come first because the loops below
  // are bounded by them.
  WorkModelRecord& w = WorkModel;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  // The table has a fixed room, so a longer axis fills just the entries that fit.
  const size_t entries = std::min(size_t(std::max(w.nx, w.ny)), w.coord_table.size());
  for (size_t k = 0; k < entries; ++k) w.coord_table[k] = double(k) * w.pitch;
  DefineSettings.work_pitch = w.pitch;
  // With the automatic setting, a pitch of 0.5 and a factor of 2 give a move pitch of 1.0.
  if (DefineSettings.move_pitch_auto)
    DefineSettings.move_pitch = w.pitch * DefineSettings.move_pitch_factor;
  w.pitch_squared = w.pitch * w.pitch;
  set_current_tool(CurrentTool.number, 1, w.pitch);
  compute_mesh_step(1);
  update_visible_mesh_range();
  // State 1 is kept only for an untouched flat block. Heights 5, 5, 5 with all cells 0 stay at 1;
  // a single height of 4.9 or one nonzero cell makes it 2. Share mode starts at 2 and so skips the
  // second scan.
  w.state = DmfDataSettings.share_mode ? 2 : 1;
  const size_t n = size_t(w.node_count);
  double top = -999999.9;
  for (size_t k = 0; k < n; ++k) top = std::max(top, double(w.heights[k]));
  w.top_z = top;
  for (size_t k = 0; k < n && w.state != 2; ++k)
    if (double(w.heights[k]) != top || w.cells[k] != 0) w.state = 2;
}

void memory_over() {
  message_box("Memory over! Try again!", "Work Size", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

}  // namespace

void choose_basic_model_command(void* window) {
  if (no_work()) return;
  OpenDialogMode.basic_model = 1;
  // A dropped file has already put its name in BasicModel.file_name, so the dialog is skipped.
  bool chosen = AppState.dropped_file != 0;
  if (!chosen) {
    // The dialog works on copies, so Cancel leaves the current model name as it was.
    std::string folder = DmfDataSettings.work_folder, path = BasicModel.file_name;
    if (open_setting_file_dialog(window, kOpenBasicModel, folder, path) == 1) {
      chosen = true;
      BasicModel.file_name = path;
    }
  }
  // The flag serves one command; left set, the next menu choice would skip its dialog.
  AppState.dropped_file = 0;
  OpenDialogMode.basic_model = 0;
  if (!chosen) return;
  set_cursor(GdiResources.wait_cursor);
  DmfDataSettings.basic_model_requested = 0;
  if (!BasicModel.file_name.empty()) {
    free_basic_model_heights();
    if (!load_basic_model(window, BasicModel.file_name)) {
      set_mode_cursor();
      return fail();
    }
    enable_menu_item(AppWindows.main_menu, kCmdDifferencePaint, 1);
  }
  set_mode_cursor();
  // A repaint is needed only while the difference overlay is in use.
  if (DefineSettings.difference_mode == 1 && DifferenceOverlay.mode > 0) view_redraw(window);
}

void difference_paint_command(void* window) {
  if (no_work()) return;
  if (!CommandLineRequest.difference && !difference_paint_dialog(window)) return;
  if (BasicModel.file_name.empty()) {
    // Nothing to compare with: from the command line a request not carried out.
    if (CommandLineRequest.difference) fail();
    return;
  }
  if (!ensure_basic_model(window)) return fail();
  begin_screen_dc(window);
  set_cursor(GdiResources.wait_cursor);
  const size_t n = size_t(WorkModel.node_count);
  std::vector<int32_t> flags;
  // The flag array holds one entry per node and may not fit in memory. This happens before the
  // undo copy, so the early exit only has to give back the screen DC and the cursor.
  try {
    flags.assign(n, 0);
  } catch (const std::exception&) {
    memory_over();
    end_screen_dc(window);
    set_mode_cursor();
    return fail();
  }
  save_undo_copy();
  const bool progress = DefineSettings.progress_bar && DefineSettings.difference_direction == 1;
  if (progress)
    open_progress_window(window, kProgressCount, int(n), nullptr, "差分計算中",
                         "Checking of Difference");
  // Zero means success. The flags it fills are the input of the spreading below.
  const int marked = mark_basic_model_difference(flags.data());
  if (progress) close_progress_window();
  if (marked == 0 && DefineSettings.difference_offset > 0.0)
    spread_flagged_cells_by_radius(
        DefineSettings.difference_uses_pen ? DefineSettings.difference_pen : 99,
        DefineSettings.difference_offset, flags.data());
  set_mode_cursor();
  end_screen_dc(window);
  if (marked != 0) return fail();
  if (!AppState.batch_mode) view_redraw(window);
}

void emphasis_command(void* window, intptr_t argument) {
  if (no_work()) return;
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (AppState.batch_mode) {
    e.emphasis_target = int(argument);
  } else {
    if (!emphasis_dialog(window)) return;
    set_cursor(GdiResources.wait_cursor);
  }
  const int t = e.emphasis_target;
  // Batch mode passes the argument through unchecked, so it is tested here before the undo copy is
  // made.
  if (t != 99 && (t < 1 || t > 7)) return fail();
  save_undo_copy();
  if (!spread_marks_by_radius(t, e.emphasis_width)) return fail();
  if (!AppState.batch_mode) {
    set_mode_cursor();
    redraw(window);
  }
}

void merge_model_command(void* window, intptr_t argument) {
  if (no_work()) return;
  OpenDialogMode.merge = 1;
  // The destructor covers every return below. Swapping with an empty vector releases the storage,
  // which clear() would keep.
  struct ClearMerge {
    ~ClearMerge() {
      OpenDialogMode.merge = 0;
      std::vector<float>().swap(MergeModel.heights);
    }
  } clear_at_end;
  std::string& name = CommandLineRequest.merge_file;
  int mode = int(argument);
  if (argument == 0) {
    std::string chosen = name;
    if (!WorkFileDialogHooks.open ||
        !WorkFileDialogHooks.open(window, DmfDataSettings.work_folder, chosen))
      return;
    name = chosen;
    if (!merge_keep_dialog(window)) return;
    mode = MergeModel.keep_mode;
  } else {
    // The stored mode is reduced to 1 or -1, while mode keeps the argument as given.
    MergeModel.keep_mode = mode > 0 ? 1 : -1;
  }
  if (name.empty() || !load_basic_model(window, name)) return fail();
  save_undo_copy();
  merge_model_into_work(mode);
  if (argument == 0) redraw(window);
}

void thin_work_command(void* window) {
  if (no_work()) return;
  if (!thinning_dialog(window)) return;
  if (DefineSettings.thin_count < 2) return fail();
  save_undo_copy();
  // The thinning changes the grid itself, so the derived values must be rebuilt before anything is
  // drawn.
  coarsen_work_grid();
  refresh_grid();
  redraw(window);
}

// An empty name is no error here, and a failed load does not set WorkEditOutcome.failed.
void reload_named_basic_model(void* window) {
  if (BasicModel.file_name.empty()) return;
  free_basic_model_heights();
  if (load_basic_model(window, BasicModel.file_name))
    enable_menu_item(AppWindows.main_menu, kCmdDifferencePaint, 1);
}
