// The run-option commands of the Machining and Option menus.
#include "run/run_commands.h"

#include "engine/outbound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/view.h"
#include "run/outbound.h"

namespace {

// The keep flags of the data levels 1 to 4 and whether the mouse tool goes back to view
// rotation (the NC search needs the line numbers).
struct DataLevel {
  int keep_undo_copy, keep_line_numbers, to_view_rotation;
};
// The row is the command's distance from kCmdDataLevel1, so the order must follow the ids. The
// last value is 1 in just the two rows that drop the line numbers.
constexpr DataLevel kDataLevels[4] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
constexpr int kMouseViewRotation = 11;

// The display-option redraw: the whole view again under the wait cursor.
void redraw_whole_view(void* window) {
  // The flags must be set before the repaint is requested, and the mode cursor comes back last, so
  // the caller's wait cursor stays during the redraw.
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
  set_mode_cursor();
}

constexpr RunCommandEntry kRunCommands[] = {
    {kCmdRealMachining, 1, 1, 0, "加工中", "Cutting"},
    {kCmdSkipMachining, 2, 1, 0, "加工中", "Cutting"},
    {kCmdResultMachining, 3, 1, 0, "加工中", "Cutting"},
    {kCmdOptimisedOutput, 3, 1, 1, "最適化中", "Optimizing"},
    {kCmdToolTipPath, 4, 0, 0, "工具先端パス表示", "Drawing Path"},
    {kCmdCommandPointPath, 5, 0, 0, "指令点パス表示", "Drawing Path"},
};

}  // namespace

const RunCommandEntry& run_command_entry(uintptr_t command_id) {
  for (const RunCommandEntry& e : kRunCommands)
    if (e.id == command_id) return e;
  // An unknown id gets the last row. The index is fixed, so it has to be adapted when rows are
  // added or removed.
  return kRunCommands[5];
}

// Returns 1 when the id was one of these commands and 0 when it was not, in which case nothing has
// been changed.
int run_option_command(void* window, unsigned id) {
  if (id == kCmdBlockSkip) {
    dialog_box(kDialogBlockSkip, window, block_skip_dialog_proc);
    return 1;
  }
  // The range tests and subtractions rely on consecutive ids: the first stop command gives mode 0,
  // while the first save level gives 1.
  if (id >= kCmdNonStop && id <= kCmdDefinedStop) {
    RunState.stop_position_mode = int(id - kCmdNonStop);
    begin_screen_dc(window);
    draw_stop_mode_cells();
    end_screen_dc(window);
  } else if (id >= kCmdSaveLevel1 && id <= kCmdSaveLevel3) {
    DmfDataSettings.save_level = int(id - kCmdSaveLevel1) + 1;
  } else if (id >= kCmdDataLevel1 && id <= kCmdDataLevel4) {
    const DataLevel& level = kDataLevels[id - kCmdDataLevel1];
    DmfDataSettings.keep_undo_copy = level.keep_undo_copy;
    DmfDataSettings.keep_line_numbers = level.keep_line_numbers;
    if (level.to_view_rotation) MouseState.mode = kMouseViewRotation;
    // The removed-volume command follows the undo copy, so data levels 3 and 4 disable it.
    enable_menu_item(AppWindows.main_menu, kCmdRemovedVolume, level.keep_undo_copy);
  } else if (id == kCmdMeshMode) {
    DefineSettings.mesh_mode = DefineSettings.mesh_mode ? 0 : 1;
    // The setting changes even without a work; only the redraw depends on one.
    if (WorkModel.state > 0) {
      set_cursor(GdiResources.wait_cursor);
      redraw_whole_view(window);
    }
  } else if (id == kCmdOptimizeDrawing) {
    DefineSettings.optimize_drawing = DefineSettings.optimize_drawing ? 0 : 1;
    if (WorkModel.state > 0) {
      set_cursor(GdiResources.wait_cursor);
      // The mesh step, the visible range and the projected grid are renewed in this order before
      // the redraw, which would otherwise draw from the old setting's grid.
      compute_mesh_step(1);
      update_visible_mesh_range();
      project_work_grid();
      redraw_whole_view(window);
    }
  } else {
    return 0;
  }
  update_menu_checks(AppWindows.main_menu);
  return 1;
}
