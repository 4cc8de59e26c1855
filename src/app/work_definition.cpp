#include "app/work_dialogs.h"
#include "app/work_definition.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/work_commands.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "nc/modal_state.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/view_services.h"
#include "workfile/work_pitch.h"
#include "app/menu_state.h"

namespace {

void box(const std::string& text, const char* caption) {
  message_box(text, caption, MB_OK | MB_TOPMOST);
}

// A fixed pitch the dialogs stored as typed: not above 0 or not finite is refused.
bool pitch_accepted() {
  const double p = DefineSettings.work_pitch;
  if (DefineSettings.work_pitch_auto || (p > 0.0 && std::isfinite(p))) return true;
  if (AppState.english_ui) box("The pitch is 0.0 or less.", "Warning");
  else box("ピッチが0.0以下になっています。", "警告");
  return false;
}

// The first axis whose maximum is not above its minimum gets its box; false then.
bool corners_in_order() {
  const WorkBoxRecord& b = WorkBox;
  const bool en = AppState.english_ui != 0;
  if (!(b.xmax > b.xmin))
    box(en ? "The maximum and the minimum of X value are reversed." : "X値の最大最小が逆転しています",
        "QUARVE2000");
  else if (!(b.ymax > b.ymin))
    box(en ? "The maximum and the minimum of Y value are reversed." : "Y値の最大最小が逆転しています",
        "QUARVE2000");
  else if (!(b.zmax > b.zmin))
    box(en ? "The maximum and the minimum of Z value are reversed." : "Z値の最大最小が逆転しています",
        "QUARVE2000");
  else
    return true;
  return false;
}

void settle_pitch() {
  set_cursor(GdiResources.wait_cursor);
  enable_work_menu_items();
  choose_work_pitch();
  WorkModel.pitch_squared = WorkModel.pitch * WorkModel.pitch;
  set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
}

// Nodes over an extent: max(2, trunc(extent / pitch + 1.5)) in double; 0 when it does not
// fit in an int.
int extent_nodes(double extent, double pitch) {
  const double n = std::trunc(extent / pitch + 1.5);
  if (!std::isfinite(n) || n > double(INT32_MAX)) return 0;
  return n < 2.0 ? 2 : int(n);
}

// The node counts and what follows from them; false when the grid cannot be counted.
bool set_counts(double extent_x, double extent_y) {
  WorkModelRecord& w = WorkModel;
  const int nx = extent_nodes(extent_x, w.pitch), ny = extent_nodes(extent_y, w.pitch);
  if (nx == 0 || ny == 0 || int64_t(nx) * ny > INT32_MAX) return false;
  w.nx = nx;
  w.ny = ny;
  w.node_count = nx * ny;
  w.last_col = nx - 1;
  w.last_row = ny - 1;
  return true;
}

// cause: why the grid could not be had when not the memory alone, on a line of its own.
void memory_over(void* window, const std::string& cause = "") {
  box(cause.empty() ? "Memory over! Try again!" : "Memory over! Try again!\n" + cause,
      "Work Size");
  free_work_grid();
  clear_view_area(window);
}

// The allocated grid becomes an uncut work at its top with its undo copy.
void make_uncut_work() {
  WorkModelRecord& w = WorkModel;
  w.allocated = 1;
  StrokeBuffer.count = 0;
  w.paint_state = 0;
  w.state = 0;  // init_work_model_view fills the heights from state 0 only
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  save_undo_copy();
}

// The tool by "NEW CONTROL POINT", and the key written back to the INI file.
void place_tool() {
  const WorkModelRecord& w = WorkModel;
  const char* word = "BOX-TOP";
  switch (DefineSettings.new_control_point) {
    case 1:
      word = "CURRENT";
      if (ToolPosition[2] < w.top_z) ToolPosition[2] = w.top_z;
      break;
    case 2:
      word = "SPECIFY";
      ToolPosition = SpecifiedPoint;
      break;
    default:
      ToolPosition = {w.origin_x, w.origin_y, w.top_z};
      break;
  }
  if (!AppPaths.ini_path.empty())
    profile_write_string("Define", "NEW CONTROL POINT", word, AppPaths.ini_path);
}

// The new work has no file; the second tool position starts where the tool is.
void forget_work_file() {
  CommandLineRequest.work_file.clear();
  ToolPositionAlternate = ToolPosition;
}

void redraw_new_work(void* window) {
  update_view_rotation();
  fit_view_to_work();
  project_work_grid();
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
  if (DefineSettings.sound) play_table_sound(SOUND_WORKSET, SoundMode::once);
}

void two_points(void* window) {
  if (!corners_in_order() || !pitch_accepted()) return;
  settle_pitch();
  WorkModelRecord& w = WorkModel;
  WorkBoxRecord& b = WorkBox;
  w.origin_x = b.xmin;
  w.origin_y = b.ymin;
  w.bottom_z = b.zmin;
  w.top_z = b.zmax;
  BasicModel.display_state = 0;
  if (!set_counts(b.xmax - b.xmin, b.ymax - b.ymin)) return memory_over(window);
  w.max_x = b.xmax = b.xmin + w.last_col * w.pitch;
  w.max_y = b.ymax = b.ymin + w.last_row * w.pitch;
  if (!alloc_work_grid(1)) return memory_over(window, work_grid_failure());
  make_uncut_work();
  place_tool();
  forget_work_file();
  select_initial_work_offset();
  redraw_new_work(window);
  update_menu_checks(AppWindows.main_menu);
}

}  // namespace

void define_work_two_points(void* window) {
  if (define_work_2points_dialog(window) == 1) two_points(window);
  if (!AppState.batch_mode) draw_work_cell(window);
}

void define_work_from_origin(void* window) {
  if (define_work_origin_dialog(window) != 1 || !pitch_accepted()) return;
  settle_pitch();
  const DmfDataSettingsRecord& s = DmfDataSettings;
  // The low-side margin of an axis is its second slot, the high-side one its first.
  auto length = [&](int a) { return s.initial_size2_length[size_t(a)]; };
  auto low_margin = [&](int a) { return s.initial_size2_offsets[size_t(a)][1]; };
  auto high_margin = [&](int a) { return s.initial_size2_offsets[size_t(a)][0]; };
  if (!set_counts(length(0) + low_margin(0) + high_margin(0),
                  length(1) + low_margin(1) + high_margin(1))) {
    memory_over(window);
    if (!AppState.batch_mode) draw_work_cell(window);
    return;
  }
  double corner[3];
  for (int a = 0; a < 3; ++a) {
    const int side = s.initial_size2_side[size_t(a)];
    corner[a] = side < 0 ? 0.0 : side == 0 ? -(length(a) * 0.5) : -length(a);
    corner[a] += WorkOffsets.table[0][size_t(a)];
    const int index = WorkOffsets.index;
    if (index > 0 && size_t(index) < WorkOffsets.table.size())
      corner[a] += WorkOffsets.table[size_t(index)][size_t(a)];
    corner[a] -= low_margin(a);
  }
  WorkModelRecord& w = WorkModel;
  w.origin_x = corner[0];
  w.origin_y = corner[1];
  w.bottom_z = corner[2];
  w.max_x = w.origin_x + w.last_col * w.pitch;
  w.max_y = w.origin_y + w.last_row * w.pitch;
  w.top_z = w.bottom_z + length(2) + high_margin(2);
  BasicModel.display_state = 0;
  if (!alloc_work_grid(1)) {
    memory_over(window, work_grid_failure());
    if (!AppState.batch_mode) draw_work_cell(window);
    return;
  }
  WorkBox = {w.origin_x, w.origin_y, w.bottom_z, w.max_x, w.max_y, w.top_z};
  make_uncut_work();
  place_tool();
  forget_work_file();
  redraw_new_work(window);
}
