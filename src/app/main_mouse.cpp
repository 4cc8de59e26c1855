/*
 * Turns the main window's mouse messages into panel commands, picks on the work, hand tool strokes
 * and view or light drags. A left press goes first to an open dialog, menu or zoom box, then to
 * the command panel, and then to the mode in MouseState. That mode sets a drag flag which the
 * moves act on and the release clears. A pick passes the node's NC line on through
 * NcSourceState.search_line and its coordinates through StrokeBuffer, where the NC line display
 * and the measuring cells find them. Handlers that test PickState.cursor depend on the position
 * having been read beforehand.
 */
#include "app/main_mouse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/hand_tools.h"
#include "app/main_keys.h"
#include "app/main_timers.h"
#include "app/settings_dialogs.h"
#include "workfile/basic_compare.h"
#include "workfile/basic_model.h"
#include "app/window_utilities.h"
#include "engine/geometry.h"
#include "engine/outbound.h"
#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/app_sounds.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "config/definition_files.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"
#include "records/window.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/view_drags.h"
#include "view/view_overlays.h"
#include "view/work_drawing.h"

namespace {

// Stands for a pick that found no node. It lies far outside the line numbers because negative
// values are in use too: the search takes their absolute value, and 0 has its own strip mode.
constexpr int kNoLine = -99999999;
constexpr int kSoundPi = 12, kSoundTouch = 16, kSoundWorkset = 19, kSoundGrinder = 2;
constexpr int kSoundGrindoff = 4, kSoundHeraoku = 8, kSoundKanoku = 9, kSoundPaperoku = 11,
              kSoundWeldoku = 18;

void show_cursor(int id) { set_cursor(load_cursor(id)); }

// When the position cannot be had, the previous one stays in PickState.cursor, so callers go on
// with the last known point.
void read_cursor(void* window) {
  int x = 0, y = 0;
  if (get_cursor_pos(window, x, y)) PickState.cursor = CursorPoint{x, y};
}

bool has_work() { return WorkModel.state > 0; }

// The view begins right of the panel's background and below the first NC strip; a point exactly on
// either border does not count. It tests the stored cursor, so read_cursor must have run first.
bool in_view_area() {
  const CursorPoint c = PickState.cursor;
  return c.x > CommandPanel.background.right && c.y > CommandPanel.nc_strip_first.bottom;
}

void sound_once(int index) {
  if (DefineSettings.sound) play_table_sound(index, SoundMode::once);
}

bool rect_hit(const PanelRect& r) { return mouse_in_rect(r.left, r.top, r.right, r.bottom) != 0; }

// The back buffer over the window's view, then the tool and the gizmo.
void copy_back_buffer(void* window) {
  begin_screen_dc(window);
  const PanelRect& v = ViewSurface.view_rect;
  if (ViewSurface.back_buffer.width > 0) copy_view_to_window();
  // The overlays go onto the window's context after the copy, which would otherwise cover them.
  // The back buffer keeps the picture without them, so the next copy also wipes the old overlays.
  if (has_work() && DefineSettings.tool_display) draw_tool(ViewSurface.window_dc);
  draw_axis_gizmo(ViewSurface.window_dc);
  end_screen_dc(window);
  show_screen_rect(v.left, v.top, v.right, v.bottom);
}

// Panel drawing on the window's context, outside a paint.
template <class Draw>
void on_screen(void* window, Draw draw) {
  begin_screen_dc(window);
  draw();
  end_screen_dc(window);
}

void draw_pressed_cell(void* window, int cell) {
  on_screen(window, [&] { draw_pressed_panel_cell(cell); });
}

// ------------------------------------------------------------------------------------
// Command panel

void set_stop_mode(void* window, int mode) {
  RunState.stop_position_mode = mode;
  // The command id is computed from the mode, so the ids for modes 0 to 4 must stay consecutive
  // from kCmdNonStop; mode 3 posts kCmdNonStop + 3.
  post_message(window, WM_COMMAND, kCmdNonStop + unsigned(mode), 0);
}

// The command is posted, not run here, so the click handler finishes and the cell shows as pressed
// before the command's work begins.
void press_and_post(void* window, int cell, unsigned id) {
  restore_cursor(window, MainTimers.spin);
  draw_pressed_cell(window, cell);
  post_message(window, WM_COMMAND, id, 0);
}

// Declared ahead because panel_click tests the plug-in's cells in the middle of its order, while
// the function stands after the transfers it starts.
int sync_plugin_click(void* window);

// The column gives the direction and the row the axis. A hit moves ToolPosition by one controller
// unit, stores the cell for the repeat and starts the jog timer; on_lbutton_up ends both.
int jog_press(void* window) {
  const CommandPanelRecord& p = CommandPanel;
  const CursorPoint c = PickState.cursor;
  if (c.x < p.jog_plus[0].left || c.x >= p.jog_minus[0].right) return 0;
  const int increment = c.x < p.jog_plus[0].right ? 1 : -1;
  for (int row = 0; row < 3; ++row) {
    const PanelRect& r = p.jog_plus[size_t(row)];
    if (c.y <= r.top || c.y >= r.bottom) continue;
    // A controller without a unit count gets whole steps of 1.0, which also keeps the divisions
    // below away from zero.
    const double units = ControllerDef.unit_count > 0 ? ControllerDef.unit_count : 1.0;
    double& axis = ToolPosition[size_t(row)];
    // Rounding to the unit grid keeps repeated steps from piling up binary fractions. With 1000
    // units a press moves the axis by 0.001.
    axis = round_to_units(axis + increment / units) / units;
    // Cells are numbered from 1, minus before plus: row 0 gives 1 and 2, row 2 gives 5 and 6. 0
    // means that no jog cell is held, and the number must be set before the drawing below, which
    // reads it.
    PanelRepeat.cell = row * 2 + (increment > 0 ? 2 : 1);
    on_screen(window, [] {
      draw_pressed_jog_cell(PanelRepeat.cell);
      draw_position_cells(1);
    });
    // The first repeat waits 500 ms, so a short click makes a single step.
    MainTimers.timer1 = set_timer(window, kTimerJog, 500);
    return 1;
  }
  // The click lay in the jog columns but between or outside the three rows. It still counts as
  // handled, so no tool starts from it.
  on_screen(window, [] { draw_position_cells(1); });
  return 1;
}

// The panel's cells in their order; 1 when one was hit (it acted).
int panel_click(void* window) {
  const CommandPanelRecord& p = CommandPanel;
  if (rect_hit(p.controller_name)) {
    restore_cursor(window, MainTimers.spin);
    shell_open_with_args(window, ExecEditorSettings.ctl_editor, DefinitionFiles.ctl_path);
    return 1;
  }
  if (rect_hit(p.control_point_caption))
    return press_and_post(window, kPanelCellControlPoint, kCmdControlPoint), 1;
  if (rect_hit(p.radius_offsets))
    return press_and_post(window, kPanelCellDCodes, kCmdRadiusOffsets), 1;
  if (rect_hit(p.length_offsets))
    return press_and_post(window, kPanelCellHCodes, kCmdLengthOffsets), 1;
  if (rect_hit(p.work_coordinates))
    return press_and_post(window, kPanelCellWorkCoordinates, kCmdWorkCoordinates), 1;
  for (size_t k = 0; k < 3; ++k)
    if (rect_hit(p.position_axis[k]) || rect_hit(p.position_value[k])) {
      // A click on an axis name or its value switches between modes 0 and 1; both cell groups are
      // redrawn because they show the same mode.
      CommandPanel.position_mode = 1 - CommandPanel.position_mode;
      on_screen(window, [] {
        draw_position_axis_cells();
        draw_position_cells(1);
      });
      return 1;
    }
  // The measured cells are counted from 1 here, unlike the position cells above, so entry 0 does
  // not react.
  for (size_t k = 1; k <= 3; ++k)
    if (rect_hit(p.measured_labels[k]) || rect_hit(p.measured_values[k])) {
      CommandPanel.measure_mode = 1 - CommandPanel.measure_mode;
      on_screen(window, [] {
        draw_measure_axis_cells();
        draw_measured_point_cells();
      });
      return 1;
    }
  if (sync_plugin_click(window)) return 1;
  // The four stop cells act as one selector with mode 1 as its rest state. Clicking the active
  // cell returns to 1, another cell takes over: with mode 3 active, the single block cell gives 1
  // and the M01 cell gives 2.
  const int mode = RunState.stop_position_mode;
  if (rect_hit(p.no_stop)) return set_stop_mode(window, mode == 0 ? 1 : 0), 1;
  if (rect_hit(p.stop_m01)) return set_stop_mode(window, mode == 2 ? 1 : 2), 1;
  if (rect_hit(p.single_block)) return set_stop_mode(window, mode == 3 ? 1 : 3), 1;
  if (rect_hit(p.defined_stop)) return set_stop_mode(window, mode == 4 ? 1 : 4), 1;
  if (rect_hit(p.go)) {
    // The go cell swallows the click even when there is nothing to resume, and a run in an
    // external wait is not resumed from here.
    if (RunState.resumable && !RunState.external_wait) resume_paused_run(window);
    return 1;
  }
  if (rect_hit(p.escape)) {
    if (RunState.resumable) abort_paused_run(window, 0);
    return 1;
  }
  // One rectangle covers both strips: from the left edge of the first to the right edge of the
  // second, with the first one's height.
  if (mouse_in_rect(p.nc_strip_first.left, p.nc_strip_first.top, p.nc_strip_second.right,
                    p.nc_strip_first.bottom)) {
    post_message(window, WM_COMMAND, kCmdEditor, 0);
    return 1;
  }
  if (rect_hit(p.work_caption))
    return press_and_post(window, kPanelCellWorkCaption, kCmdDefineWorkTwoPoints), 1;
  if (rect_hit(p.pitch)) return press_and_post(window, kPanelCellPitch, kCmdPitch), 1;
  return jog_press(window);
}

// GET fills copies; they are taken (and the controller's MEMORY lines rewritten when the
// plug-in reports a change) only when every value is finite.
void sync_get() {
  ToolOffsetMemoryRecord tables = ToolOffsetMemory;
  auto works = SyncPlugin.work_offsets_float;
  int32_t changed = 0;
  // The tables are handed over from entry 1 on, so the plug-in's first value lands at index 1 and
  // entry 0 keeps what it had.
  SyncPlugin.get(&tables.d_geometry[1], &tables.d_wear[1], &tables.h_geometry[1],
                 &tables.h_wear[1], works[1].data(), &changed);
  auto finite = [](const auto& table) {
    for (float v : table)
      if (!std::isfinite(v)) return false;
    return true;
  };
  bool ok = finite(tables.d_geometry) && finite(tables.d_wear) && finite(tables.h_geometry) &&
            finite(tables.h_wear);
  // Stops at the first bad row. A single NaN or infinity rejects the whole transfer, so the tables
  // do not end up partly replaced.
  for (size_t k = 1; k <= 200 && ok; ++k) ok = finite(works[k]);
  if (!ok) {
    std::fprintf(stderr, "quarve: the offsets the sync plug-in gave are not all finite; "
                         "nothing changed\n");
    return;
  }
  ToolOffsetMemory.d_geometry = tables.d_geometry;
  ToolOffsetMemory.d_wear = tables.d_wear;
  ToolOffsetMemory.h_geometry = tables.h_geometry;
  ToolOffsetMemory.h_wear = tables.h_wear;
  SyncPlugin.work_offsets_float = works;
  // The offsets exist twice: as floats for the plug-in and as doubles in WorkOffsets. Both must be
  // updated together.
  for (size_t k = 1; k <= 200; ++k)
    for (size_t a = 0; a < 3; ++a) WorkOffsets.table[k][a] = double(works[k][a]);
  // The writers receive no table, so the new values have to be stored in the shared records before
  // these calls.
  if (changed) {
    write_tool_offset_memory(0);
    write_tool_offset_memory(1);
    write_work_offset_memory();
  }
}

// Refreshes the float copy from WorkOffsets first, since offsets may have changed there since the
// last transfer, then hands over the tables from entry 1 on. The change flag is needed for the
// call but not evaluated.
void sync_put() {
  for (size_t k = 1; k <= 200; ++k)
    for (size_t a = 0; a < 3; ++a)
      SyncPlugin.work_offsets_float[k][a] = float(WorkOffsets.table[k][a]);
  int32_t unused = 0;
  ToolOffsetMemoryRecord& t = ToolOffsetMemory;
  SyncPlugin.put(&t.d_geometry[1], &t.d_wear[1], &t.h_geometry[1], &t.h_wear[1],
                 SyncPlugin.work_offsets_float[1].data(), &unused);
}

int sync_plugin_click(void* window) {
  if (!SyncPlugin.enabled) return 0;
  const CommandPanelRecord& p = CommandPanel;
  const bool get = SyncPlugin.get && rect_hit(p.sync_get);
  // A cell counts only when the plug-in supplies its function; without one the click falls through
  // to the cells that panel_click tests next.
  const bool put = !get && SyncPlugin.put && rect_hit(p.sync_put);
  if (!get && !put) return 0;
  const int cell = get ? kPanelCellSyncGet : kPanelCellSyncPut;
  draw_pressed_cell(window, cell);
  if (get)
    sync_get();
  else
    sync_put();
  // Holds the pressed look for at least 100 ms, because a quick transfer would otherwise restore
  // the button before it could be seen.
  clock_sleep_ms(100);
  on_screen(window, [&] { draw_panel_button_cell(cell); });
  return 1;
}

// ------------------------------------------------------------------------------------
// Picking and measuring

float node_h(int c, int r) {
  return WorkModel.heights[size_t(r) * size_t(WorkModel.nx) + size_t(c)];
}

// The radius through a node and its two neighbours along one axis, 10000.0 for a line or
// without a neighbour on both sides.
double neighbour_radius(int col, int row, int along_x) {
  const WorkModelRecord& w = WorkModel;
  const int n = along_x ? w.nx : w.ny;
  if (n < 3) return 10000.0;
  // A pick on the border is measured one node further in, so that both neighbours exist: with 100
  // columns, column 0 uses 1 and column 99 uses 98.
  const int i = std::clamp(along_x ? col : row, 1, n - 2);
  const int c = along_x ? i : std::clamp(col, 0, w.last_col);
  const int r = along_x ? std::clamp(row, 0, w.last_row) : i;
  const float h = node_h(c, r);
  // The picked node becomes the origin, so the circle runs through (-pitch, a), (0, 0) and (pitch,
  // b).
  const double a = along_x ? node_h(c - 1, r) - h : node_h(c, r - 1) - h;
  const double b = along_x ? node_h(c + 1, r) - h : node_h(c, r + 1) - h;
  // The neighbours' height differences cancel, so the three points lie on a line and the centre
  // would need a division by zero.
  if (a + b == 0.0) return 10000.0;
  const double pitch = w.pitch;
  // Adding the circle equations of the two neighbours removes xc and leaves zc; the left
  // neighbour's equation then gives xc. With pitch 1 and a = b = 0.5, zc is 1.25 and xc is 0.
  const double zc = (2.0 * pitch * pitch + a * a + b * b) * 0.5 / (a + b);
  const double xc = single_precision((2.0 * a * zc - a * a - pitch * pitch) * 0.5 / pitch);
  // Rounds to tenths, so 1.25 becomes 1.3. The sign tells the shape: positive when the centre lies
  // above the node, as in a hollow, negative on a ridge.
  const double radius = std::trunc(std::sqrt(zc * zc + xc * xc) * 10.0 + 0.5) * 0.1;
  return zc < 0.0 ? -radius : radius;
}

// Prints a cross at the picked node on the window.
void show_pick(void* window, int col, int row, int mode) {
  begin_screen_dc(window);
  draw_measured_point_cells();
  if (mode == 1) draw_measured_result_cells();
  auto* dc = static_cast<Surface*>(ViewSurface.window_dc);
  const size_t n = size_t(WorkModel.node_count), k = size_t(row) * size_t(WorkModel.nx) + size_t(col);
  // The cache holds the x of all nodes first and then all y, hence the size of two entries per
  // node and the offset n for y. With a smaller cache the cross is left out and the cells are
  // still drawn.
  if (dc && NodeScreenCache.entries.size() >= 2 * n && GdiResources.fixed_pen) {
    const int x = NodeScreenCache.entries[k], y = NodeScreenCache.entries[n + k];
    draw_cross_on(*dc, x, y);
  }
  // In the NC search mode the pick also shows the difference from the basic model; a nonzero
  // result selects one of two displays without values.
  if (mode == 5) {
    float first = 0.0f, second = 0.0f;
    double p1[3] = {}, p2[3] = {};
    const int result = measure_basic_model_difference(first, second, p1, p2);
    if (result == 0)
      draw_difference_cells(0, first, second);
    else
      draw_difference_cells(result == 1 ? 1 : 2, 0.0f, 0.0f);
  }
  end_screen_dc(window);
}

// An index beyond the last node matches no node, so the watch is off without a separate flag.
void clear_watch() { WatchNode.node_index = int64_t(WorkModel.node_count) + 1; }

}  // namespace

// A delta of up to one standard notch of 120 counts as a full step, so fine wheels that send small
// deltas still zoom. Larger ones are divided and cut off: 30 gives 1, 240 gives 2, 300 gives 2 and
// -360 gives -3, before a possible reversal.
int wheel_notches(int delta, int reverse) {
  int n = 0;
  if (delta >= -120 && delta <= 120)
    n = delta > 0 ? 1 : -1;
  else
    n = delta / 120;
  return reverse ? -n : n;
}

// Looks up the node under the cursor, notes its NC line and its coordinates, and then does what
// the mode asks: measure, search or watch. It is called on the press and again on each move of a
// probe drag, so it has to cope with repeated hits on one node.
void pick_work_point(void* window) {
  if (!has_work()) return;
  int col = -1, row = 0;
  const int found = pick_node_under_cursor(window, col, row);
  const int mode = MouseState.mode;
  if (!found) {
    // Overwrites the line of an earlier pick, so that a search on empty space does not show it
    // again.
    NcSourceState.search_line = kNoLine;
    if (mode == 8 || mode == 9) clear_watch();
    return;
  }
  const WorkModelRecord& w = WorkModel;
  const size_t k = size_t(row) * size_t(w.nx) + size_t(col);
  if (DmfDataSettings.keep_line_numbers && w.line_numbers)
    NcSourceState.search_line = w.line_numbers[k];
  if (mode == 5) sound_once(kSoundTouch);
  StrokeBufferRecord& s = StrokeBuffer;
  const auto& total = WorkOffsets.total;
  const float h = w.heights[k];
  // Node indices become lengths through the pitch and the grid origin. Subtracting the total work
  // offset gives the point in the coordinates of the active work zero.
  s.last_point[0] = col * w.pitch + w.origin_x - total[0];
  s.last_point[1] = row * w.pitch + w.origin_y - total[1];
  s.last_point[2] = double(h) - total[2];
  // The buffer is used only at full size: 10000 markers and three floats for each of 10000 points.
  // Without it the pick is still shown but not stored.
  const bool buffer = s.points.size() >= 30000 && s.markers.size() >= 10000;
  if (buffer && s.count > 0) {
    const float* q = &s.points[size_t(s.count - 1) * 3];
    // Dragging within one node yields the same point again; returning here avoids duplicates and
    // repeated sounds. The new value is narrowed to float because the stored one was, and a double
    // would often compare unequal.
    if (q[0] == float(s.last_point[0]) && q[1] == float(s.last_point[1]) &&
        q[2] == float(s.last_point[2]))
      return;
  }
  if (MouseState.measure_held) sound_once(kSoundWorkset);
  if (mode == 1) {
    MeasureResult.radius_x = neighbour_radius(col, row, 1);
    MeasureResult.radius_y = neighbour_radius(col, row, 0);
    // Needs two stored points besides the new one, and must run before the new one is stored,
    // while count - 1 is still the previous point.
    MeasureResult.radius_3pt =
        buffer && s.count >= 2 ? three_point_radius(&s.points[size_t(s.count - 2) * 3],
                                                    &s.points[size_t(s.count - 1) * 3],
                                                    s.last_point)
                               : 0.0;
  }
  if (buffer && s.count < 10000) {
    // Watch modes leave the measured points alone and record only the node.
    if (mode != 8 && mode != 9) {
      const size_t i = size_t(s.count);
      s.markers[i] = 1;
      for (int a = 0; a < 3; ++a) s.points[i * 3 + size_t(a)] = float(s.last_point[a]);
      if (mode == 1 && s.count > 0) {
        const float* q = &s.points[(i - 1) * 3];
        // The differences are new point minus previous point: from (1, 2, 0) to (4, 6, 0) gives 3,
        // 4, 0 and a distance of 5. The first point has no predecessor and gives zeros.
        const double d[3] = {s.last_point[0] - q[0], s.last_point[1] - q[1],
                             s.last_point[2] - q[2]};
        MeasureResult.delta_x = d[0];
        MeasureResult.delta_y = d[1];
        MeasureResult.delta_z = d[2];
        MeasureResult.distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      } else {
        MeasureResult.delta_x = MeasureResult.delta_y = MeasureResult.delta_z = 0.0;
        MeasureResult.distance = 0.0;
      }
      // Only measuring keeps its point. In other modes the slot at count is filled but not
      // counted, so the next pick overwrites it.
      if (mode == 1) ++s.count;
    }
    s.last_col = col;
    s.last_row = row;
    if (mode == 8 || mode == 9) {
      // The height at the moment of the pick is kept with the node, as a reference for later
      // changes at that place.
      WatchNode.node_index = int64_t(k);
      WatchNode.pick_height = h;
    }
  } else if (buffer) {
    // The 10000 points are used up: the list starts again empty. The pick that found it full is
    // shown but not stored.
    s.count = 0;
    s.last_col = s.last_row = -1;
    if (mode == 8 || mode == 9) clear_watch();
  }
  show_pick(window, col, row, mode);
}

int pick_node_under_cursor(void* window, int& col, int& row) {
  PickStateRecord& p = PickState;
  // The request holds for one pick: it is cleared here and reported as a miss, and the cursor is
  // left unread.
  if (p.skip_next_pick == 1) {
    col = -1;
    row = 0;
    p.picked_col = -1;
    p.picked_row = 0;
    p.skip_next_pick = 0;
    return 0;
  }
  // Must come before the read, which overwrites the cursor.
  p.previous_cursor = p.cursor;
  read_cursor(window);
  screen_to_view_plane(p.cursor.x, p.cursor.y, p.view_plane_point);
  find_node_at_screen_point(p.cursor.x, p.cursor.y, col, row);
  p.picked_col = col;
  p.picked_row = row;
  // A column of -1 marks a miss, so the column alone decides and the row has no meaning then.
  return col >= 0 ? 1 : 0;
}

int fetch_nc_line(const char* path, int line, char* out, int out_size, long& byte_offset) {
  byte_offset = 0;
  if (!path || line < 1 || out_size < 1) return 0;
  FILE* f = input_open(path);
  if (!f) return 0;
  char buf[257];
  int got = 0;
  for (int k = 1; k <= line; ++k) {
    if (!std::fgets(buf, sizeof buf, f)) break;
    if (k < line) {
      byte_offset += long(std::strlen(buf));
      continue;
    }
    got = 1;
  }
  std::fclose(f);
  if (!got) return 0;
  size_t n = std::strlen(buf);
  // Removes the line end, with or without a carriage return. A last line without a newline is kept
  // whole.
  if (n > 0 && buf[n - 1] == '\n') {
    --n;
    if (n > 0 && buf[n - 1] == '\r') --n;
  }
  // Text longer than the caller's buffer is cut, leaving room for the terminating zero.
  n = std::min(n, size_t(out_size - 1));
  std::memcpy(out, buf, n);
  out[n] = '\0';
  return 1;
}

namespace {

void strip_mode(void* window, int mode) {
  CommandPanel.nc_strip_mode = mode;
  on_screen(window, [] { draw_nc_info_cells(); });
}

void wait_ms(int ms) { clock_sleep_ms(ms); }

// Advances the read plug-in until it reports line `line` (at most `line` calls; a block
// line 0 is one more than the one before); 1 when it did. With `preview` the block found
// gives the strip its motion and end point.
int plugin_advance_to(size_t slot, int line, bool preview) {
  QvReadPathFn path = ReadPluginTable.path[slot];
  if (!path) return 0;
  int previous = 0;
  for (int k = 0; k < line; ++k) {
    int32_t block = 0, motion = kMotionRapid, plane = kPlaneXY, color = 0, more = 0;
    double start[3] = {}, end[3] = {}, centre[3] = {}, feed = 0.0;
    uint8_t pass_through[800] = {};
    path(&block, &motion, start, end, centre, &plane, &feed, pass_through, &color, &more);
    // The plug-in has no more blocks, so the line was not reached.
    if (!more) return 0;
    // Blocks reported as 5, 0, 0 count as 5, 6, 7. The number must match exactly; a block that
    // skips past the line does not count as found.
    previous = block != 0 ? block : previous + 1;
    if (previous != line) continue;
    // Left out when a paused run is brought back to its place, so the strip keeps the motion and
    // end point of the searched block.
    if (preview) {
      NcSourceState.preview_motion = motion;
      for (int a = 0; a < 3; ++a) NcSourceState.preview_end[size_t(a)] = end[a];
    }
    return 1;
  }
  return 0;
}

// The read plug-in's line fetch: open, preview up to the line, close. A paused run's data
// are closed first and afterwards opened again and advanced to where the run stood.
int plugin_fetch_line(int line) {
  const int slot = NcSelection.reader_slot;
  // Slots 0 to 2 exist; a negative slot means that the NC file is read without a plug-in.
  if (slot < 0 || slot > 2) return 0;
  const size_t k = size_t(slot);
  const char* path = NcSelection.path.c_str();
  const bool paused = RunState.resumable != 0;
  // The plug-in functions take no handle, so the search and the paused run share one reading
  // position per slot. The run's reading has to be given up before the search opens the file.
  if (paused && ReadPluginTable.close[k]) ReadPluginTable.close[k]();
  if (ReadPluginTable.open[k]) ReadPluginTable.open[k](path);
  const int found = plugin_advance_to(k, line, true);
  if (ReadPluginTable.close[k]) ReadPluginTable.close[k]();
  if (paused) {
    if (ReadPluginTable.open[k]) ReadPluginTable.open[k](path);
    plugin_advance_to(k, NcSourceState.file_line, false);
  }
  // The plug-in delivers motion data but no text, so the text of an earlier search must not stay
  // in the strip.
  if (found) CommandPanel.line_text.clear();
  return found;
}

}  // namespace

void show_searched_nc_line(void* window) {
  if (NcSelection.loaded <= 0) return;
  const int search = NcSourceState.search_line;
  if (!WorkModel.allocated || search == 0) return strip_mode(window, 3);
  if (search == kNoLine) return strip_mode(window, 4);
  const int line = std::abs(search);
  char text[257];
  long offset = 0;
  if (NcSelection.reader_slot >= 0) {
    if (!plugin_fetch_line(line)) return strip_mode(window, 4);
    offset = -1;  // the plug-in counts blocks, not bytes: the editor gets the line only
  } else {
    // The search reads its own stream; a paused run's file keeps its position.
    if (!fetch_nc_line(NcSelection.path.c_str(), line, text, sizeof text, offset))
      return strip_mode(window, 4);
    CommandPanel.line_text = text;
  }
  if (DefineSettings.sound) play_table_sound(kSoundPi, SoundMode::wait);
  // The editor call takes an int, so an offset that does not fit is passed as -1, the same value
  // as for a plug-in line.
  if (EditorLink.linked)
    editor_jump_to_line(ExecEditorSettings.editor_kind, line,
                        offset > INT_MAX ? -1 : int(offset));
  strip_mode(window, 6);
  // The strip blinks between modes 6 and 5: a negative line number once after a longer pause, a
  // positive one twice. The sound paces the blinking when it is on, a 100 ms wait otherwise.
  wait_ms(search < 0 ? 200 : 100);
  strip_mode(window, 5);
  if (DefineSettings.sound) play_table_sound(kSoundPi, SoundMode::wait); else wait_ms(100);
  strip_mode(window, 6);
  if (search >= 1) {
    wait_ms(100);
    strip_mode(window, 5);
    if (DefineSettings.sound) play_table_sound(kSoundPi, SoundMode::wait); else wait_ms(100);
    strip_mode(window, 6);
  }
}

namespace {

void nc_search(void* window) {
  show_cursor(240);
  // The model must be there before the pick, because in this mode the pick compares the work with
  // it. The pick in turn must precede the display, which reads its line number.
  if (!BasicModel.file_name.empty()) ensure_basic_model(window);
  pick_work_point(window);
  show_searched_nc_line(window);
}

// ------------------------------------------------------------------------------------
// The handlers

void close_basis_point_dialog() {
  if (MouseState.basis_point_dialog) destroy_window(MouseState.basis_point_dialog);
  MouseState.basis_point_dialog = nullptr;
  MouseState.basis_point_open = 0;
}

void on_lbutton_down(void* window) {
  MouseStateRecord& m = MouseState;
  read_cursor(window);
  if (m.basis_point_open) return close_basis_point_dialog();
  // The click that dismisses the popup menu ends here, so it does not also start a tool on the
  // work.
  if (m.popup_open) {
    m.popup_open = 0;
    return;
  }
  if (ZoomBox.active) {
    // A second press while the box is being drawn keeps the first corner.
    if (ZoomBox.anchored) return;
    show_cursor(250);
    ZoomBox.anchored = 1;
    ZoomBox.start_x = ZoomBox.current_x = PickState.cursor.x;
    ZoomBox.start_y = ZoomBox.current_y = PickState.cursor.y;
    return;
  }
  PanelRepeat.step = 1.0;
  // Must be reset before panel_click, where a jog press sets it. A cell left over would make the
  // release take the jog branch.
  PanelRepeat.cell = 0;
  // With the capture the release arrives even when the button is let go outside the window;
  // without it a drag flag could stay set.
  set_capture(window);
  if (panel_click(window)) return;
  if (!in_view_area()) return;
  restore_cursor(window, MainTimers.spin);
  if (!has_work()) return;
  const bool down_switch = MouseSettings.move_switch == 1;
  // Modes above 10 move the view, except 14, which moves the light. With move_switch 1 the held
  // keys pick the motion anew at each press: right button 13, Ctrl 12, neither 11. Without it the
  // current mode stays unless Ctrl is held.
  if (m.mode > 10 && m.mode != 14) {
    if (key_is_down(VK_RBUTTON) && m.right_down) {
      if (down_switch) m.mode = 13;
    } else if (key_is_down(VK_CONTROL) && m.ctrl_down) {
      m.mode = 12;
    } else if (down_switch) {
      m.mode = 11;
    }
  }
  switch (m.mode) {
    case 11: case 12: case 13:
      show_cursor(m.mode == 11 ? 247 : m.mode == 12 ? 243 : 245);
      // The box is drawn at once, so it is visible before the first move.
      if (DefineSettings.boundary_box) {
        begin_screen_dc(window);
        draw_work_box(ViewSurface.window_dc);
        end_screen_dc(window);
      }
      m.view_drag = 1;
      break;
    case 14:
      show_cursor(257);
      begin_screen_dc(window);
      draw_light_arrow(ViewSurface.window_dc, 1);
      end_screen_dc(window);
      m.light_drag = 1;
      break;
    case 1:
      show_cursor(248);
      m.probe_drag = 1;
      // Set before the pick, which plays its extra sound while this flag is on.
      m.measure_held = 1;
      pick_work_point(window);
      break;
    case 8: case 9:
      show_cursor(m.mode == 8 ? 265 : 266);
      m.watch_kind = m.mode == 8 ? 1 : 2;
      // Kind 1 watches the first cut only, kind 2 does not; the right button swaps them while the
      // left one is held.
      m.first_cut_only = m.watch_kind == 1 ? 1 : 0;
      pick_work_point(window);
      break;
    case 2:
      show_cursor(249);
      hand_tool_stroke(window, 1, HandToolParams.welding_height, HandToolParams.welding_width);
      m.welding_drag = 1;
      break;
    case 3:
      show_cursor(241);
      if (DefineSettings.sound) play_table_sound(kSoundGrinder, SoundMode::loop);
      hand_tool_stroke(window, 2, -HandToolParams.grinder_depth, HandToolParams.grinder_width);
      m.grinder_drag = 1;
      break;
    case 4:
      show_cursor(246);
      // No stroke on the press: paper starts to work with the first move.
      m.paper_drag = 1;
      break;
    // Sets no drag flag, since the search is finished when the call returns.
    case 5: nc_search(window); break;
    case 6:
      m.brush_drag = 1;
      show_cursor(255);
      apply_paint_brush(window, HandToolParams.brush_width);
      break;
    case 7:
      show_cursor(244);
      apply_paint_brush(window, HandToolParams.spatula_width);
      m.spatula_drag = 1;
      break;
    default: break;
  }
}

void zoom_box_move(void* window) {
  if (!ZoomBox.anchored) return show_cursor(250);
  ZoomBox.current_x = PickState.cursor.x;
  ZoomBox.current_y = PickState.cursor.y;
  // Copying the stored picture first erases the box of the previous move.
  copy_back_buffer(window);
  begin_screen_dc(window);
  draw_zoom_box(ViewSurface.window_dc, ZoomBox.start_x, ZoomBox.start_y, ZoomBox.current_x,
                ZoomBox.current_y);
  end_screen_dc(window);
  const bool right = ZoomBox.current_x > ZoomBox.start_x, down = ZoomBox.current_y > ZoomBox.start_y;
  // The cursor follows the quadrant in which the free corner lies from the anchor. Equal
  // coordinates count as left or up.
  show_cursor(right ? (down ? 252 : 253) : (down ? 254 : 251));
}

// The drag flags are tested in turn and the first one set takes the move. With none set, the move
// decides which window gets the focus.
void on_mouse_move(void* window) {
  MouseStateRecord& m = MouseState;
  // PickState.cursor stays the drags' anchor: only the zoom box takes the position here.
  if (ZoomBox.active) {
    read_cursor(window);
    return zoom_box_move(window);
  }
  const bool down_switch = MouseSettings.move_switch == 1;
  if (m.view_drag) {
    // The button is no longer held, so nothing is dragged and the mode falls back to 11. The flag
    // itself is cleared by the release.
    if (!key_is_down(VK_LBUTTON)) {
      m.mode = 11;
      show_cursor(247);
      return;
    }
    if (key_is_down(VK_RBUTTON) && m.right_down) {
      if (down_switch) m.mode = 13;
    } else if (key_is_down(VK_CONTROL)) {
      // The keys can change the motion in mid-drag. Without move_switch 1, Ctrl takes over only
      // from 11 and letting it go leads back from 12, so a 13 chosen with the right button
      // persists.
      if (down_switch || m.mode == 11) m.mode = 12;
    } else if (down_switch || m.mode == 12) {
      m.mode = 11;
    }
    drag_view(window);
    // Without the box the whole work is projected and painted at every move. With it the stored
    // picture is only copied and the box drawn on top, and the full redraw waits for the release.
    if (!DefineSettings.boundary_box) {
      project_work_grid();
      paint_view_now(window);
    } else {
      copy_back_buffer(window);
      begin_screen_dc(window);
      draw_work_box(ViewSurface.window_dc);
      end_screen_dc(window);
    }
    show_cursor(m.mode == 11 ? 247 : m.mode == 12 ? 243 : 245);
    return;
  }
  if (m.light_drag) {
    drag_light(window);
    copy_back_buffer(window);
    begin_screen_dc(window);
    draw_light_arrow(ViewSurface.window_dc, 1);
    end_screen_dc(window);
    return;
  }
  if (m.probe_drag) {
    show_cursor(248);
    return pick_work_point(window);
  }
  if (m.welding_drag) {
    show_cursor(249);
    return hand_tool_stroke(window, 1, HandToolParams.welding_height, HandToolParams.welding_width);
  }
  if (m.grinder_drag) {
    hand_tool_stroke(window, 2, -HandToolParams.grinder_depth, HandToolParams.grinder_width);
    if (DefineSettings.sound) play_table_sound(kSoundGrinder, SoundMode::loop);
    return show_cursor(241);
  }
  if (m.paper_drag) {
    show_cursor(246);
    return hand_tool_stroke(window, 3, -HandToolParams.paper_depth, HandToolParams.paper_width);
  }
  if (m.brush_drag || m.spatula_drag) {
    show_cursor(m.brush_drag ? 255 : 244);
    apply_paint_brush(window, m.brush_drag ? HandToolParams.brush_width : HandToolParams.spatula_width);
    if (DefineSettings.sound) sound_stop();
    return;
  }
  // While a wheel zoom is pending the focus stays where it is.
  if (m.wheel_zoom) return;
  // The tool window takes the focus while the cursor lies inside it, else the main window.
  void* tool = AppWindows.tool_dialog;
  Rect r;
  int x = PickState.cursor.x, y = PickState.cursor.y;
  int cx = 0, cy = 0;
  if (get_cursor_pos(window, cx, cy)) x = cx, y = cy;
  // Window rectangles are in screen coordinates, so the client position must be converted before
  // the comparison.
  client_to_screen(window, x, y);
  const bool inside = SaveSettings.view_t && tool && get_window_rect(tool, r) && x > r.left &&
                      x < r.right && y > r.top && y < r.bottom;
  set_focus(inside ? tool : window);
}

void zoom_box_release(void* window) {
  set_cursor(GdiResources.wait_cursor);
  ZoomBox.current_x = PickState.cursor.x;
  ZoomBox.current_y = PickState.cursor.y;
  const int dx = std::abs(ZoomBox.current_x - ZoomBox.start_x);
  const int dy = std::abs(ZoomBox.current_y - ZoomBox.start_y);
  // A box under 5 pixels in either direction is not applied, and the zoom mode stays active. This
  // also keeps the divisions below away from zero.
  if (dx < 5 || dy < 5) return;
  PickState.cursor = CursorPoint{(ZoomBox.start_x + ZoomBox.current_x) / 2,
                                 (ZoomBox.start_y + ZoomBox.current_y) / 2};
  screen_to_view_plane(PickState.cursor.x, PickState.cursor.y, PickState.view_plane_point);
  // The node at the box centre is looked up with the old projection; after the scale changes, the
  // same pixel would belong to another place.
  int col = -1, row = 0;
  find_node_at_screen_point(PickState.cursor.x, PickState.cursor.y, col, row);
  const int vw = ViewSurface.view_width, vh = ViewSurface.view_height;
  // The smaller ratio is used so that the whole box fits. For a view of 800 x 600 and a box of 200
  // x 100, 4 is less than 6 and the scale grows by 4.
  if (vw / dx < vh / dy)
    ViewState.scale *= double(vw) / dx;
  else
    ViewState.scale *= double(vh) / dy;
  // The mesh step is computed from the new scale, so it follows the change and precedes the
  // projection.
  compute_mesh_step(1);
  ZoomBox.anchored = 0;
  ZoomBox.active = 0;
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  if (col >= 0)
    set_rotation_center_at_node(col, row);
  else
    set_rotation_center_at_cursor();
  ViewState.zoomed_in = 1;
  project_work_grid();
  paint_view_now(window);
  clip_cursor(nullptr);
  if (SaveSettings.view_p && AppWindows.command_menu) {
    show_window(AppWindows.command_menu, SW_SHOWNA);
    // Showing a tool window must not leave the keyboard with it, so the main window takes the
    // focus back.
    set_focus(window);
  }
  if (SaveSettings.view_t && AppWindows.tool_dialog) {
    show_window(AppWindows.tool_dialog, SW_SHOWNA);
    set_focus(window);
  }
}

// Finishes whatever the press began. The first active state is handled and returns: zoom box, view
// drag, light drag, held jog cell. The rest is the common end of the hand tools and of plain
// clicks.
void on_lbutton_up(void* window) {
  MouseStateRecord& m = MouseState;
  read_cursor(window);
  if (m.watch_kind > 0) m.watch_kind = 0;
  if (ZoomBox.active) return zoom_box_release(window);
  const int64_t now = clock_ms();
  if (m.view_drag) {
    if (DefineSettings.boundary_box) {
      // A box drag left the picture itself stale, so it is drawn anew here. If nothing changed, or
      // a wheel zoom is pending, copying the old picture suffices to remove the box.
      if (ViewState.view_changed && !m.wheel_zoom) {
        if (ViewState.zoomed_out || ViewState.rotated) ViewState.zoomed_in = 0;
        ViewState.zoomed_out = 0;
        ViewState.rotated = 0;
        set_cursor(GdiResources.wait_cursor);
        project_work_grid();
        paint_view_now(window);
      } else {
        copy_back_buffer(window);
      }
    }
    m.view_drag = 0;
    m.mode = 11;
    release_capture();
    set_mode_cursor();
    // Letting go while still moving keeps the view turning: a last step 40 ms ago starts the 10 ms
    // spin timer, one 80 ms ago does not.
    if (ViewState.drag_step != 0 && now - ViewState.drag_tick < 75) {
      set_class_cursor(window, load_cursor(238));
      m.cursor_override = 1;
      MainTimers.spin = set_timer(window, kTimerViewSpin, 10);
    }
    return;
  }
  if (m.light_drag) {
    if (ViewState.view_changed && !m.wheel_zoom) {
      set_cursor(GdiResources.wait_cursor);
      project_work_grid();
      paint_view_now(window);
    } else {
      copy_back_buffer(window);
    }
    m.light_drag = 0;
    m.mode = 14;
    release_capture();
    // The same rule as for the view: a release within 75 ms of the last step lets the light go on
    // moving.
    if (ViewState.drag_step != 0 && now - ViewState.drag_tick < 75) {
      begin_screen_dc(window);
      draw_light_arrow(ViewSurface.window_dc, 0);
      end_screen_dc(window);
      set_class_cursor(window, load_cursor(258));
      m.cursor_override = 1;
      MainTimers.spin = set_timer(window, kTimerLightSpin, 10);
    } else {
      set_mode_cursor();
    }
    return;
  }
  if (PanelRepeat.cell != 0) {
    // The timer must go before the cell is cleared, or a further tick could find no cell to
    // repeat.
    kill_timer(window, kTimerJog);
    MainTimers.timer1 = 0;
    PanelRepeat.cell = 0;
    release_capture();
    on_screen(window, [] { draw_jog_cells(); });
    if (has_work()) copy_back_buffer(window);
    return;
  }
  StrokeBufferRecord& s = StrokeBuffer;
  // A marker of 0 on the last stored point closes the stroke, so the next point begins a new one.
  // The size test covers a buffer that was not allocated.
  if (s.count > 0 && size_t(s.count) <= s.markers.size()) s.markers[size_t(s.count - 1)] = 0;
  if (DefineSettings.sound) {
    int end_sound = -1;
    if (m.welding_drag) end_sound = kSoundWeldoku;
    if (m.grinder_drag) end_sound = kSoundGrindoff;
    if (m.paper_drag) end_sound = kSoundPaperoku;
    if (m.brush_drag) end_sound = kSoundKanoku;
    if (m.spatula_drag) end_sound = kSoundHeraoku;
    if (end_sound >= 0) {
      // The grinder's sound runs in a loop and has to be stopped before the closing sound.
      sound_stop();
      play_table_sound(end_sound, SoundMode::once);
    }
  }
  // A value no real height reaches marks the reference as unset for the next stroke.
  StrokeBuffer.reference_height = 999999.0;
  m.probe_drag = m.welding_drag = m.grinder_drag = m.paper_drag = 0;
  m.brush_drag = m.spatula_drag = 0;
  m.measure_held = 0;
  release_capture();
  set_mode_cursor();
  int x = 0, y = 0;
  if (get_cursor_pos(window, x, y)) set_cursor_pos(window, x, y);
}

void on_rbutton_down(void* window) {
  MouseStateRecord& m = MouseState;
  read_cursor(window);
  // During a watch the right button swaps the two kinds and does nothing else, so no menu opens.
  if (m.watch_kind > 0) {
    m.watch_kind = m.watch_kind == 1 ? 2 : 1;
    m.first_cut_only = m.watch_kind == 1 ? 1 : 0;
    show_cursor(m.watch_kind == 1 ? 265 : 266);
    return;
  }
  m.right_down = 1;
  if (MouseSettings.move_switch == 1) {
    if (m.view_drag && m.mode > 10) {
      m.mode = 13;
      show_cursor(245);
      return;
    }
  } else {
    if (m.view_drag) {
      // Without move_switch 1 the button toggles instead of being held: 11 becomes 13, and 13 or
      // 12 becomes 11.
      m.mode = m.mode == 11 ? 13 : 11;
      show_cursor(m.mode == 13 ? 245 : 247);
      return;
    }
    if (m.light_drag) return;
  }
  close_basis_point_dialog();
  int zx = 0, zy = 0;
  work_zero_screen_point(zx, zy);
  // The distance to the work zero is the sum of both differences: 12 and 7 make 19 and open the
  // dialog, 12 and 8 make 20 and do not.
  if (std::abs(PickState.cursor.x - zx) + std::abs(PickState.cursor.y - zy) < 20 &&
      has_work()) {
    register_settings_dialog_templates();
    m.basis_point_dialog = create_dialog(kDialogBasisPoint, window, basis_point_dialog_proc);
    if (m.basis_point_dialog) {
      int sx = PickState.cursor.x, sy = PickState.cursor.y;
      client_to_screen(window, sx, sy);
      Rect r;
      get_window_rect(m.basis_point_dialog, r);
      // Moves the dialog to the click, in screen coordinates, and keeps its size.
      move_window(m.basis_point_dialog, sx, sy, r.width(), r.height(), 1);
      show_window(m.basis_point_dialog, SW_SHOW);
    }
    trace_event("dialog:225:open");
    m.basis_point_open = 1;
    return;
  }
  // Near the work zero but without a work there is nothing to set, and the menu stays closed as
  // well.
  if (std::abs(PickState.cursor.x - zx) + std::abs(PickState.cursor.y - zy) < 20) return;
  if (!in_view_area()) return;
  // The menu takes over the mouse, so running strokes are dropped; otherwise later moves would go
  // on working the material.
  m.probe_drag = m.welding_drag = m.grinder_drag = m.paper_drag = 0;
  m.brush_drag = m.spatula_drag = 0;
  m.watch_kind = 0;
  m.popup_open = 1;
  track_popup_menu(AppWindows.popup_menu, PickState.cursor.x, PickState.cursor.y, window);
}

void on_rbutton_up(void*) {
  MouseStateRecord& m = MouseState;
  m.right_down = 0;
  if (m.basis_point_open) return close_basis_point_dialog();
  const bool down_switch = MouseSettings.move_switch == 1;
  if (m.view_drag) {
    // Ctrl may still be held when the right button goes up, so the drag continues in its mode and
    // not in plain 11.
    if (m.ctrl_down) {
      m.mode = 12;
      show_cursor(243);
    } else if (down_switch) {
      m.mode = 11;
      show_cursor(247);
    }
    return;
  }
  if (down_switch && m.mode > 10 && m.mode != 14) m.mode = 11;
}

void on_wheel(void* window, uintptr_t wparam) {
  MouseStateRecord& m = MouseState;
  read_cursor(window);
  const int notches = wheel_notches(GET_WHEEL_DELTA_WPARAM(wparam), MouseSettings.wheel_zoom_reverse);
  // Without a work there is nothing to zoom, and no timer is started.
  if (!has_work()) return;
  wheel_zoom(window, notches);
  // Read before a timer is set: further notches during the wait use the running timer and do not
  // start a second one.
  const bool armed = MainTimers.timer4 != 0;
  if (DefineSettings.boundary_box) {
    copy_back_buffer(window);
    begin_screen_dc(window);
    draw_work_box(ViewSurface.window_dc);
    end_screen_dc(window);
    // Renewed at every notch with the box shown, so the waiting time counts from the last one.
    // Without the box it is set only when the timer starts.
    m.wheel_last_tick = clock_ms();
    if (!armed) {
      m.wheel_zoom = 1;
      MainTimers.timer4 = set_timer(window, kTimerWheel, 100);
    }
    return;
  }
  if (!armed) {
    m.wheel_zoom = 1;
    m.wheel_last_tick = clock_ms();
    MainTimers.timer4 = set_timer(window, kTimerWheel, 100);
  }
}

}  // namespace

int on_main_mouse(void* window, unsigned message, uintptr_t wparam, intptr_t) {
  // In batch mode mouse input is reported as handled but has no effect, so it cannot disturb the
  // run.
  if (AppState.batch_mode) return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL ? 1 : 0;
  switch (message) {
    case WM_LBUTTONDOWN: on_lbutton_down(window); return 1;
    case WM_MOUSEMOVE: on_mouse_move(window); return 1;
    case WM_LBUTTONUP: on_lbutton_up(window); return 1;
    case WM_RBUTTONDOWN: on_rbutton_down(window); return 1;
    case WM_RBUTTONUP: on_rbutton_up(window); return 1;
    case WM_MOUSEWHEEL: on_wheel(window, wparam); return 1;
    // Tells the caller that the message was not handled here.
    default: return 0;
  }
}


