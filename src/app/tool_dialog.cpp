#include "app/tool_dialog.h"

#include <cstdlib>
#include <string>

#include "app/definition_loads.h"
#include "app/dialog_procedures.h"
#include "app/file_dialogs.h"
#include "app/menu_state.h"
#include "engine/tool_profile.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/window.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/tool_display.h"

namespace {

constexpr int kClientWidth = 660, kClientHeight = 200;

bool inside(const PanelRect& r, int x, int y) {
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

int highest_pocket() { return ToolTable.highest_pocket > 0 ? ToolTable.highest_pocket : 1; }

bool pocket_defined(int p) {
  return p >= 0 && size_t(p) < ToolTable.tools.size() && ToolTable.tools[size_t(p)].defined;
}

void draw_turn_cell(void* d, int forward, int border) {
  Surface* dc = get_window_surface(d);
  if (!dc || AppState.batch_mode) return;
  const PanelRect& r = forward ? ToolWindowLayout.turn_forward : ToolWindowLayout.turn_back;
  const Font* saved = dc->font;
  const uint32_t text = dc->text_pixel;
  dc->font = &ViewFonts.ui_font;
  dc->text_pixel = make_pixel(0, 0, 0);
  draw_status_cell(*dc, {r.left, r.top, r.right, r.bottom}, forward ? "\t>>\t" : "\t<<\t", border);
  dc->font = saved;
  dc->text_pixel = text;
  present_window_rect(d, Rect{r.left, r.top, r.right, r.bottom});
}

// One step of the magazine: forward +1 (1 after the highest), backward -1.
void turn_step(int forward, int set_modal) {
  int& b = CurrentTool.selected_number;
  const int highest = highest_pocket();
  b += forward ? 1 : -1;
  if (b > highest) b = 1;
  if (b < 1) b = highest;
  if (set_modal) NcModalState.tool = b;
  paint_tool_window(2);
}

void turn_steps(int forward, int steps) {
  for (int k = 0; k < steps; ++k) {
    turn_step(forward, 1);
    clock_sleep_ms(100);
  }
}

void stop_turn(void* d) {
  ToolDialogStateRecord& s = ToolDialogState;
  if (s.timer) kill_timer(d, kToolDialogTimer);
  const int held = s.turn;
  s.timer = 0;
  s.ticks = 0;
  s.turn = 0;
  if (held) draw_turn_cell(d, held > 0, CELL_RAISED);
}

// The tool drawn again in the main view after a change.
void redraw_main_view_tool() {
  void* main = AppWindows.main_window;
  if (WorkModel.state <= 0 || DefineSettings.tool_display != 1 || !main) return;
  begin_screen_dc(main);
  const double p[3] = {ToolPosition[0], ToolPosition[1], ToolPosition[2]};
  redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, p);
  draw_axis_gizmo(ViewSurface.window_dc);
  end_screen_dc(main);
}

void tool_change_sound(SoundMode mode) {
  if (DefineSettings.sound == 1 && !AppState.batch_mode) play_table_sound(SOUND_TOOLCHG, mode);
}

// A run in progress or a paused one keeps its tool.
bool run_holds_tool() { return RunState.run_mode > kRunIdle || RunState.resumable; }

void change_spindle_tool(void* d) {
  const int b = CurrentTool.selected_number;
  if (run_holds_tool() || b == CurrentTool.number || !pocket_defined(b)) return;
  CurrentTool.number = b;
  set_current_tool(b, 1, 0.0);
  set_current_tool(b, 0, WorkModel.pitch);
  tool_change_sound(SoundMode::wait);
  paint_tool_window(1);
  (void)d;
  redraw_main_view_tool();
}

void on_lbutton_down(void* d, int x, int y) {
  if (CurrentTool.from_plugin) return;
  ToolWindowLayoutRecord& lay = ToolWindowLayout;
  if (inside(lay.silhouette, x, y)) {
    lay.mode = lay.mode >= 2 ? 0 : lay.mode + 1;
    paint_tool_window(1);
    return;
  }
  if (inside(lay.pots[5], x, y)) return change_spindle_tool(d);
  if (y < lay.pots[0].bottom) {
    for (int k = 0; k <= 4; ++k)
      if (inside(lay.pots[size_t(k)], x, y)) return turn_steps(0, 5 - k);
  }
  if (y > lay.pots[6].top) {
    for (int k = 6; k <= 10; ++k)
      if (inside(lay.pots[size_t(k)], x, y)) return turn_steps(1, k - 5);
  }
  for (int forward = 1; forward >= 0; --forward) {
    if (!inside(forward ? lay.turn_forward : lay.turn_back, x, y)) continue;
    ToolDialogState.turn = forward ? 1 : -1;
    ToolDialogState.ticks = 0;
    draw_turn_cell(d, forward, CELL_SUNKEN);
    turn_step(forward, 1);
    ToolDialogState.timer = set_timer(d, kToolDialogTimer, 10);
    return;
  }
}

void on_timer(void* d) {
  ToolDialogStateRecord& s = ToolDialogState;
  if (s.turn == 0) return;
  if (++s.ticks > 1000) s.ticks = 200;
  if (s.ticks == 5) s.timer = set_timer(d, kToolDialogTimer, 50);
  if (s.ticks >= 6) turn_step(s.turn > 0, 1);
}

void on_mouse_move(void* d, int x, int y) {
  const ToolDialogStateRecord& s = ToolDialogState;
  if (s.turn != 0) {
    const PanelRect& held = s.turn > 0 ? ToolWindowLayout.turn_forward : ToolWindowLayout.turn_back;
    if (!inside(held, x, y)) stop_turn(d);
    return;
  }
  if (MouseState.view_drag || MouseState.wheel_zoom) return;
  if (!is_foreground_window(d)) set_focus(d);
}

void on_wheel(int delta) {
  if (CurrentTool.from_plugin || MouseState.view_drag || MouseState.wheel_zoom) return;
  const int steps = std::abs(delta) > WHEEL_DELTA ? delta / WHEEL_DELTA : (delta > 0 ? 1 : -1);
  int& b = CurrentTool.selected_number;
  b += steps;
  if (b > highest_pocket()) b = 1;
  if (b < 1) b = highest_pocket();
  NcModalState.tool = b;
  paint_tool_window(2);
}

void first_button() {
  if (CurrentTool.from_plugin || CurrentTool.selected_number == 1) return;
  const int b = CurrentTool.selected_number;
  const int forward = highest_pocket() - b >= b ? 0 : 1;
  while (CurrentTool.selected_number != 1) {
    turn_step(forward, 0);
    clock_sleep_ms(50);
  }
  NcModalState.tool = 1;
}

void editor_button(void* d) {
  if (CurrentTool.from_plugin) return;
  if (DefinitionFiles.atl_state == 1)
    shell_open_with_args(d, ExecEditorSettings.ttl_editor, DefinitionFiles.atl_path);
  shell_open_with_args(d, ExecEditorSettings.ttl_editor, DefinitionFiles.ttl_path);
}

void change_button(void* d) {
  if (run_holds_tool()) return;
  std::string folder = TableSettings.ttl_folder, path = DefinitionFiles.ttl_path;
  if (open_setting_file_dialog(d, kOpenToolTable, folder, path) != 1) return;
  DefinitionFiles.ttl_path = path;
  TableSettings.ttl_folder = folder;
  load_tool_table();
  if (AppWindows.main_window) update_window_title(AppWindows.main_window);
  tool_change_sound(SoundMode::once);
  invalidate_window(d);
  update_window(d);
  redraw_main_view_tool();
}

void on_paint(void* d) {
  PaintInfo paint;
  Surface* dc = begin_paint(d, paint);
  const int notice = RunState.tool_window_notice;
  if (dc && ToolDialogState.turn == 0 && !AppState.batch_mode) {
    if (notice == 1 || notice == 2) {
      paint_tool_window_on(*dc, notice);
      RunState.tool_window_notice = 0;
    } else {
      paint_tool_window_on(*dc, 3);
      end_paint(d, paint);
      draw_turn_cell(d, 1, CELL_RAISED);
      draw_turn_cell(d, 0, CELL_RAISED);
      return;
    }
  }
  end_paint(d, paint);
}

void close_dialog(void* d) {
  stop_turn(d);
  SaveSettings.view_t = 0;
  if (AppWindows.main_menu) update_menu_checks(AppWindows.main_menu);
  if (AppWindows.tool_dialog == d) AppWindows.tool_dialog = nullptr;
  end_dialog(d, 0);
}

// The client made exactly 660 x 200 pixels.
void size_client(void* d) {
  Rect client, frame;
  get_client_rect(d, client);
  get_window_rect(d, frame);
  const int dw = frame.width() - client.width(), dh = frame.height() - client.height();
  move_window(d, frame.left, frame.top, kClientWidth + dw, kClientHeight + dh, 0);
}

// The three buttons keep their columns and sit 5 pixels above the bottom edge: the client
// is fixed in pixels, the buttons' template in dialog units, which follow the font.
void place_buttons(void* d) {
  const DialogTemplate* t = find_dialog_template(kDialogToolDisplay);
  if (!t) return;
  for (const DialogControl& c : t->controls) {
    Rect r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    map_dialog_rect(r);
    move_window(get_dlg_item(d, c.id), r.left, kClientHeight - 5 - r.height(), r.width(),
                r.height(), 1);
  }
}

}  // namespace

void compute_tool_window_layout(int L, int T, int R, int B) {
  ToolWindowLayoutRecord& lay = ToolWindowLayout;
  const int w = R / 11, h = B / 12, m = B / 2;
  lay.silhouette = {L + 5, T + 5, L + 2 * (B - T) / 3 - 5, B - 5};
  for (int k = 0; k <= 4; ++k) {
    const int left = R - (k + 1) * w - 4 - k;
    const int right = k == 0 ? R - 5 : left + w - 1;
    lay.pots[size_t(k)] = {left, 5, right, m - h};
    lay.pots[size_t(10 - k)] = {left, m + h, right, B - 5};
  }
  const int mid_left = R - 6 * w - 9, mid_height = m - h - 5;
  const int mid_top = m - mid_height / 2;
  lay.pots[5] = {mid_left, mid_top, mid_left + w - 1, mid_top + mid_height};
  const PanelRect& p3 = lay.pots[3];
  const PanelRect& p4 = lay.pots[4];
  lay.turn_forward = {p3.left + 4, m - h + 3, p3.right - 4, m + h - 2};
  lay.turn_back = {p4.left + 4, m - h + 3, p4.right - 4, m + h - 2};
  lay.mode = 0;
}

void* create_tool_display_window(void* main_window) {
  register_program_template(kDialogToolDisplay);
  void* d = create_dialog(kDialogToolDisplay, main_window, tool_display_dialog_proc);
  if (d) show_window(d, SW_SHOWNA);
  return d;
}

intptr_t tool_display_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (AppState.english_ui) {
        set_dlg_item_text(d, kToolFirstButton, "1-st");
        set_dlg_item_text(d, kToolEditorButton, "Editor");
        set_dlg_item_text(d, kToolChangeButton, "Change");
      }
      size_client(d);
      place_buttons(d);
      Rect c;
      get_client_rect(d, c);
      compute_tool_window_layout(c.left, c.top, c.right, c.bottom);
      ToolDialogState = {};
      AppWindows.tool_dialog = d;
      return 1;
    }
    case WM_PAINT: on_paint(d); return 1;
    case WM_LBUTTONDOWN: on_lbutton_down(d, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 1;
    case WM_LBUTTONUP: stop_turn(d); return 1;
    case WM_MOUSEMOVE: on_mouse_move(d, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 1;
    case WM_MOUSEWHEEL: on_wheel(GET_WHEEL_DELTA_WPARAM(wparam)); return 1;
    case WM_TIMER:
      if (wparam == kToolDialogTimer) on_timer(d);
      return 1;
    case WM_CLOSE: close_dialog(d); return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kToolFirstButton: first_button(); return 1;
        case kToolEditorButton: editor_button(d); return 1;
        case kToolChangeButton: change_button(d); return 1;
        case IDCANCEL: close_dialog(d); return 1;
        default: return 0;
      }
    default: return 0;
  }
}
