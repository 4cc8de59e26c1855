// The main window's keyboard: the key table of WM_KEYDOWN, Ctrl's WM_KEYUP, and the
// resume and abort of a paused run the keys share with the command panel.
#include "app/image_output.h"
#include "app/main_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_timers.h"
#include "app/menu_commands.h"
#include "app/main_mouse.h"
#include "view/difference_lines.h"
#include "workfile/basic_model.h"
#include "app/window_geometry.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "records/window.h"
#include "records/workfile.h"
#include "run/interference_report.h"
#include "run/outbound.h"
#include "run/run_machining.h"
#include "run/sync_wait.h"
#include "view/gdi_resources.h"
#include "view/command_panel.h"
#include "view/projection.h"

namespace {

// The sync_mode value with which resume and abort act through the shared sync control instead of
// on this run alone.
constexpr int kSyncSync = 1;

// Ctrl held: down, the main window in front, not in batch mode.
bool ctrl_held(void* window) {
  // Asks for the key and window state directly. MouseState.ctrl_down is separate: the key-down and
  // key-up handlers below set it, and the view turns read it.
  return !AppState.batch_mode && key_is_down(VK_CONTROL) && is_foreground_window(window);
}

// The character the key stands for in the table: the backend's character where the key
// message had one (so "@" is found on any layout), else the virtual key's own: letters upper
// case, digits (the keypad's too), "+", "-" and "@". 0 for any other key.
int key_character(uintptr_t vk) {
  uint32_t c = key_message_character(vk);
  // Folds lower case to upper, so "g" (103) becomes "G" (71) and the table needs one entry per
  // letter.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  // Only characters the key table can hold are taken from the message; anything else falls through
  // to the virtual key below.
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '@')
    return int(c);
  const int v = int(vk);
  // The virtual-key codes of letters and digits equal their ASCII codes, so they pass unchanged.
  if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')) return v;
  // The keypad codes are consecutive: VK_NUMPAD7 gives '0' + 7 = '7'.
  if (v >= VK_NUMPAD0 && v <= VK_NUMPAD9) return '0' + (v - VK_NUMPAD0);
  if (v == VK_ADD || v == VK_OEM_PLUS) return '+';
  if (v == VK_SUBTRACT || v == VK_OEM_MINUS) return '-';
  if (v == VK_OEM_3) return '@';
  return 0;
}

bool has_work() { return WorkModel.state > 0; }

void post_command(void* window, unsigned id) { post_message(window, WM_COMMAND, id, 0); }

// The words of an option string: blanks separate them, double quotes keep blanks inside
// one and are dropped.
std::vector<std::string> split_words(const std::string& text) {
  // For example, -a "b c" "" gives three words: -a, then b c, then an empty one.
  std::vector<std::string> out;
  std::string word;
  // "any" records that a word has begun even if it has no characters yet; without it an empty pair
  // of quotes would be lost and repeated blanks would give empty words.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to end it. A quote left open runs to the end of the text
  // and still gives a word.
  if (any) out.push_back(word);
  return out;
}

// A second instance of the program with the [ExecSelf] options, no shell in between.
void start_second_instance() {
  // /proc/self/exe is Linux's link to the running executable, used when the program path is not
  // known.
  const std::string program =
      AppPaths.program_path.empty() ? std::string("/proc/self/exe") : AppPaths.program_path;
  spawn_program(program, split_words(ExecSelfSettings.option));
}

// The new view angles applied (a work re-centred and refitted with Ctrl down, else
// re-centred on the node under the cursor).
void apply_view_angles(void* window) {
  // Without a work there is nothing to centre on or fit, so only the rotation is brought up to
  // date.
  if (WorkModel.state < 1) {
    update_view_rotation();
    return;
  }
  ViewState.view_changed = 1;
  if (MouseState.ctrl_down) {
    update_view_rotation();
    center_view_on_work();
    fit_view_to_work();
    return;
  }
  int col = 0, row = 0;
  // The node must be picked before the rotation changes, while the cursor still points into the
  // view the user sees; afterwards that same node becomes the centre.
  const int found = pick_node_under_cursor(window, col, row);
  update_view_rotation();
  if (found) set_rotation_center_at_node(col, row);
}

// Sets the angles and applies them; when they are already there and Ctrl is not down,
// nothing is redrawn.
void set_view_angles(void* window, float a, float b, bool keep_b) {
  float& va = DefineSettings.view_angle_a;
  float& vb = DefineSettings.view_angle_b;
  // With keep_b the tilt is neither compared nor set, so the value passed for b has no effect.
  // Ctrl passes this test because it asks for a refit even at unchanged angles.
  if (va == a && (keep_b || vb == b) && !MouseState.ctrl_down) {
    // on_main_key_down sets redraw_all to 1 before the key is handled; clearing it here cancels
    // the repaint.
    ViewState.redraw_all = 0;
    return;
  }
  va = a;
  if (!keep_b) vb = b;
  apply_view_angles(window);
}

void turn_by(void* window, float delta) {
  float a = DefineSettings.view_angle_a + delta;
  // One correction is enough for an angle in 0 to 360 and steps of at most 180: 5 - 15 becomes
  // 350, and 225 + 180 = 405 becomes 45.
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  DefineSettings.view_angle_a = a;
  apply_view_angles(window);
}

void tilt_by(void* window, float delta) {
  float& b = DefineSettings.view_angle_b;
  // At the end of the range in the direction of travel the key does nothing, unless Ctrl asks for
  // a refit.
  if (!(delta < 0 ? b > 0.0f : b < 90.0f) && !MouseState.ctrl_down) {
    ViewState.redraw_all = 0;
    return;
  }
  float v = std::clamp(b + delta, 0.0f, 90.0f);
  // The first step away from either end is 5 degrees, the others 10. From 90 upward keys give 80,
  // turned into 85, then 75; from 0 the other way gives 10, turned into 5, then 15. Both
  // directions so pass through the same angles, and the clamp makes the last step 5 again.
  if (delta < 0 && v == 80.0f) v = 85.0f;
  if (delta > 0 && v == 10.0f) v = 5.0f;
  b = v;
  apply_view_angles(window);
}

// The tool, the panel and the gizmo again after the tool position changed (no full redraw).
void redraw_tool_position(void* window) {
  begin_screen_dc(window);
  draw_command_panel();
  redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, ToolPosition.data());
  draw_axis_gizmo(ViewSurface.window_dc);
  end_screen_dc(window);
}

// The view painted once at full detail when it was painted thinned and the user allows it.
int full_detail_first(void* window) {
  // Only a view last painted with a mesh step above 1 in mesh mode 0 has detail to gain; otherwise
  // the user is not asked.
  if (!(GridView.drawn_mesh_step > 1 && GridView.drawn_mesh_mode == 0)) return 0;
  if (!confirm_detail_display(window)) return 0;
  // These settings are changed for a single paint, so the mesh mode and the visible node range are
  // kept for putting back.
  const int mesh_mode = DefineSettings.mesh_mode;
  const std::array<int, 4> visible = GridView.visible_nodes;
  DefineSettings.mesh_mode = 0;
  compute_mesh_step(0);
  project_work_grid();
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(window);
  // The paint has to happen here, before the settings go back; an invalidation alone would leave
  // it for later, when the thinned mesh is in force again.
  update_window(window);
  DefineSettings.mesh_mode = mesh_mode;
  compute_mesh_step(1);
  // Put back after compute_mesh_step and before the range update, so that the update starts from
  // the range in force before the detailed paint.
  GridView.visible_nodes = visible;
  update_visible_mesh_range();
  return 1;
}

// The tool (when shown) and the gizmo drawn into the back buffer.
void draw_overlays_into_back_buffer() {
  // The outline is projected with the current view and tool position just before it is drawn,
  // since either may have changed since the last projection.
  if (DefineSettings.tool_display && has_work() && CurrentTool.tool.defined) {
    project_tool_outline(ToolPosition.data());
    draw_tool(ViewSurface.memory_dc);
  }
  draw_axis_gizmo(ViewSurface.memory_dc);
}

// Ctrl+C: the view rectangle of the back buffer as a bitmap on the clipboard.
void copy_view_to_clipboard(void* window) {
  // The return value is not needed: when no detailed paint took place, the view is copied as it
  // stands.
  full_detail_first(window);
  draw_overlays_into_back_buffer();
  const PanelRect& v = ViewSurface.view_rect;
  Surface image;
  // With an empty view rectangle or no memory for the surface, the clipboard is left as it was.
  if (v.right <= v.left || v.bottom <= v.top ||
      !create_surface(image, v.right - v.left, v.bottom - v.top))
    return;
  blit(image, 0, 0, ViewSurface.back_buffer, v.left, v.top, image.width, image.height);
  set_clipboard_image(image);
}

// C: the work exchanged with its undo copy and everything derived from it recomputed.
void undo_and_recompute(void* window) {
  // The two copies change places, so pressing C again brings back the work as it was before. The
  // exchanged work may differ in size and pitch, which is why the values below are derived anew.
  undo_work_model();
  WorkModelRecord& w = WorkModel;
  w.node_count = w.nx * w.ny;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  // The table must reach the longer side but not pass its own size: a 300 by 200 work fills 300
  // entries if the table has that many.
  const size_t entries = std::min(size_t(std::max(w.nx, w.ny)), w.coord_table.size());
  // Each entry is index times pitch; at pitch 0.5, entry 4 is 2.0.
  for (size_t k = 0; k < entries; ++k) w.coord_table[k] = double(k) * w.pitch;
  DefineSettings.work_pitch = w.pitch;
  if (DefineSettings.move_pitch_auto) {
    // A factor that is zero or negative counts as 1, so the move pitch stays equal to the work
    // pitch.
    const double f = DefineSettings.move_pitch_factor > 0.0 ? DefineSettings.move_pitch_factor : 1.0;
    DefineSettings.move_pitch = w.pitch * f;
  }
  w.pitch_squared = w.pitch * w.pitch;
  // The tool is set again with the new pitch before anything is drawn.
  set_current_tool(CurrentTool.number, 1, w.pitch);
  // The mesh step and visible range come before the projection, and the projection before the
  // paint.
  compute_mesh_step(1);
  update_visible_mesh_range();
  project_work_grid();
  invalidate_window(window);
  update_window(window);
  draw_work_extent_cells();
}

void zoom(void* window, bool in) {
  int col = 0, row = 0;
  // Picked at the old scale, while the cursor still matches the view on screen.
  const int found = pick_node_under_cursor(window, col, row);
  // A rate that is not positive is replaced by 5, which also keeps the divisions below from
  // dividing by zero.
  const double rate = DefineSettings.expand_rate > 0.0 ? DefineSettings.expand_rate : 5.0;
  ViewState.scale = in ? ViewState.scale * rate : ViewState.scale / rate;
  ViewState.view_changed = 1;
  compute_mesh_step(1);
  // Without a node under the cursor, zooming in centres on the cursor position itself, while
  // zooming out keeps the present centre.
  if (found) set_rotation_center_at_node(col, row);
  else if (in) set_rotation_center_at_cursor();
  if (!in) return;
  const PanelRect& v = ViewSurface.view_rect;
  // zoomed_in is set only when the cursor lies inside a margin of half the view size divided by
  // the rate. For a view 1000 wide at rate 5 the margin is 100, so x must lie strictly between 100
  // and 900 from the left edge.
  const double mx = (v.right - v.left) / 2.0 / rate, my = (v.bottom - v.top) / 2.0 / rate;
  const CursorPoint p = PickState.cursor;
  if (p.x > v.left + mx && p.x < v.right - mx && p.y > v.top + my && p.y < v.bottom - my)
    ViewState.zoomed_in = 1;
}

// L, "+" and "-": the difference to the basic model, as an overlay or drawn once.
void difference_display(void* window, int key_mode) {
  // Cleared first so that an early return leaves no result of an earlier comparison.
  DifferenceOverlay.result = 0;
  if (BasicModel.file_name.empty()) return;
  if (!ensure_basic_model(window)) return;
  if (DefineSettings.difference_mode == 1) {
    // In overlay mode the same key pressed twice turns the overlay off, while another of the three
    // keys switches straight to its own kind.
    DifferenceOverlay.mode = DifferenceOverlay.mode == key_mode ? 0 : key_mode;
    ViewState.view_changed = 1;
    ViewState.redraw_all = 1;
    project_work_grid();
    set_cursor(GdiResources.wait_cursor);
    invalidate_window(window);
    update_window(window);
    // The result is read after the forced paint. A positive one takes the overlay off again, so
    // later paints do not repeat the failed comparison.
    if (DifferenceOverlay.result > 0) DifferenceOverlay.mode = 0;
  } else {
    set_cursor(GdiResources.wait_cursor);
    // "+" gives sign 1, "-" gives -1 and L gives 0.
    const int sign = key_mode == 2 ? 1 : key_mode == 3 ? -1 : 0;
    begin_screen_dc(window);
    DifferenceOverlay.result = draw_basic_model_difference(ViewSurface.window_dc, sign);
    end_screen_dc(window);
    DifferenceOverlay.mode = key_mode;
  }
  set_mode_cursor();
  static const char* const kEnglish[] = {"", "File is not found.", "Positions differ.",
                                         "Sizes differ.", "Work Pitches differ."};
  static const char* const kJapanese[] = {"", "ファイルが存在しません", "位置が異なります",
                                          "サイズが異なります", "精度が異なります"};
  // Results 1 to 4 index the message tables; 0 and values outside the tables show no box.
  const int r = DifferenceOverlay.result;
  if (r >= 1 && r <= 4)
    message_box_owned(window, AppState.english_ui ? kEnglish[r] : kJapanese[r],
                      BasicModel.file_name, MB_OK | MB_TOPMOST);
}

// Z: the zoom box of the mouse starts; the windows over the view are hidden meanwhile.
void start_zoom_box(void* window) {
  ZoomBox.active = 1;
  const PanelRect& v = ViewSurface.view_rect;
  int x0 = v.left, y0 = v.top, x1 = v.right, y1 = v.bottom;
  // The cursor clip works in screen coordinates, so both corners of the view are converted from
  // client coordinates.
  client_to_screen(window, x0, y0);
  client_to_screen(window, x1, y1);
  ZoomBox.clip_rect = Rect{x0, y0, x1, y1};
  clip_cursor(&ZoomBox.clip_rect);  // the box stays inside the view until its release
  // A window is hidden only when its view setting is on and it exists.
  if (SaveSettings.view_p && AppWindows.command_menu) show_window(AppWindows.command_menu, SW_HIDE);
  if (SaveSettings.view_t && AppWindows.tool_dialog) show_window(AppWindows.tool_dialog, SW_HIDE);
  set_window_cursor(load_cursor(250));
}

// Opens a definition file in its editor program.
void edit_file(void* window, const std::string& program, const std::string& path) {
  restore_cursor(window, MainTimers.spin);
  shell_open_with_args(window, program, path);
}

// Keys that are no redraw rows: 1 when the key was one of them (handled).
bool plain_key(void* window, uintptr_t vk, int ch) {
  const bool nc = NcSelection.loaded > 0;
  switch (int(vk)) {
    case VK_F1:
      if (ctrl_held(window)) {
        restore_cursor(window, MainTimers.spin);
        if (AppState.english_ui)
          message_box_owned(window, "Please reboot QUARVE for reflection of setting after edit",
                            "Editing INI-FILE", MB_OK | MB_TOPMOST);
        else
          message_box_owned(window, "編集後、設定を反映するにはQUARVEを再起動して下さい。",
                            "初期設定ファイルの編集", MB_OK | MB_TOPMOST);
        shell_open_with_args(window, ExecEditorSettings.ini_editor, AppPaths.ini_path);
      } else {
        show_help_page(window);
      }
      return true;
    case VK_F2:
      if (ctrl_held(window)) {
        // A definition file in the start folder takes precedence over the one in the program
        // folder.
        const std::string local = AppPaths.start_folder + "verify_form.def";
        edit_file(window, ExecEditorSettings.def_editor,
                  file_exists(local) ? local : AppPaths.program_folder + "verify_form.def");
      } else {
        restore_cursor(window, MainTimers.spin);
        // When an atl path is set, that file is opened as well as the ttl file, not instead of it.
        if (!DefinitionFiles.atl_path.empty())
          shell_open_with_args(window, ExecEditorSettings.ttl_editor, DefinitionFiles.atl_path);
        shell_open_with_args(window, ExecEditorSettings.ttl_editor, DefinitionFiles.ttl_path);
      }
      return true;
    case VK_F3: edit_file(window, ExecEditorSettings.ctl_editor, DefinitionFiles.ctl_path); return true;
    case VK_F4: edit_file(window, ExecEditorSettings.mtl_editor, DefinitionFiles.mtl_path); return true;
    case VK_F5: case VK_F6: case VK_F7: run_function_key(window, vk); return true;
    case VK_F8:
    case VK_F9: {
      const size_t slot = vk == uintptr_t(VK_F8) ? 0 : 1;
      // F8 stands for module slot 0 and F9 for slot 1. With a module present the key counts as
      // handled even if no NC is loaded, but the command is posted only when one is.
      if (!SimPluginTable.modules[slot]) return false;  // falls through: nothing
      if (nc) post_command(window, kCmdSimulatorSlot0 + unsigned(slot));
      return true;
    }
    default: break;
  }
  // G is used up even when there is no run to resume. During an external wait it is passed on and
  // matches nothing further down.
  if (ch == 'G' && !RunState.external_wait) {
    if (RunState.resumable) resume_paused_run(window);
    return true;
  }
  // The escape key is configurable, so it is compared as a virtual key and tested before the
  // letters; a letter chosen for it aborts a resumable run rather than doing its usual work.
  if (int(vk) == DefineSettings.escape_key && RunState.resumable && !RunState.external_wait) {
    abort_paused_run(window, 1);
    return true;
  }
  // Without a basic model file these keys fall through and have no effect.
  if ((ch == 'L' || ch == '+' || ch == '-') && !BasicModel.file_name.empty()) {
    difference_display(window, ch == 'L' ? 1 : ch == '+' ? 2 : 3);
    return true;
  }
  switch (ch) {
    // Posted commands run from the message queue after this key has been handled, not inside it.
    case 'E': post_command(window, kCmdEditor); return true;
    case 'Y':
      if (DefineSettings.mesh_mode == 0)
        post_command(window, DefineSettings.color_mode == 0 ? kCmdColorByDirection : kCmdColorByPen);
      return true;
    case 'N':
      if (DefineSettings.optimize_dots > 1.0f) post_command(window, kCmdOptimizeDrawing);
      return true;
    case 'H': post_command(window, kCmdMeshMode); return true;
    case 'X': start_second_instance(); return true;
    case 'I':
      if (DefineSettings.tool_display && has_work()) {
        // The two positions change places, so a second press shows the first position again.
        std::swap(ToolPosition, ToolPositionAlternate);
        redraw_tool_position(window);
      }
      return true;
    case 'J':
      // A negative tool number means that no interference position is held. Here too the swap
      // makes a second press go back.
      if (DefineSettings.tool_display && InterferencePoint.tool >= 0) {
        std::swap(ToolPosition, InterferencePoint.position);
        redraw_tool_position(window);
      }
      return true;
    default: return false;
  }
}

// The redraw rows; they leave ViewState.redraw_all 1 when the view is to be painted again.
// "P" sets full_detail_once: the mesh settings are restored after the paint.
void redraw_key(void* window, int ch, bool& full_detail_once) {
  // A case that returns keeps the repaint requested by the caller unless it or its helper clears
  // redraw_all; a case that breaks reaches the last line, which cancels it.
  const bool work = has_work();
  const bool ctrl = ctrl_held(window);
  // The work changes under a run that is being carried out: refused until it is parked.
  const bool run_busy = RunControl.executing != 0;
  ViewStateRecord& v = ViewState;
  switch (ch) {
    // Refused while a run is executing, since the copy would be taken of a work that is being cut.
    case 'B':
      if (DmfDataSettings.keep_undo_copy && work && !run_busy) save_undo_copy();
      v.redraw_all = 0;
      return;
    case 'C':
      // Ctrl+C only reads the picture, so it is allowed during a run; plain C exchanges the work
      // and is not.
      if (work && ctrl) copy_view_to_clipboard(window);
      else if (DmfDataSettings.keep_undo_copy && work && !run_busy) undo_and_recompute(window);
      v.redraw_all = 0;  // both paint what they need themselves
      return;
    case 'F':
      if (!work) break;
      v.view_changed = 1;
      {
        int col = 0, row = 0;
        pick_node_under_cursor(window, col, row);
      }
      center_view_on_work();
      fit_view_to_work();
      return;
    // Goes back to the initial angles, with or without a work; centring and fitting need one.
    case 'R':
      DefineSettings.view_angle_a = DefineSettings.view_angle_a_ini;
      DefineSettings.view_angle_b = DefineSettings.view_angle_b_ini;
      update_view_rotation();
      if (work) {
        v.view_changed = 1;
        center_view_on_work();
        fit_view_to_work();
      }
      return;
    // Keys 1 to 4 set only the turn and keep the tilt; the 0 passed for it is ignored.
    case '1': set_view_angles(window, 225.0f, 0.0f, true); return;
    case '2': set_view_angles(window, 135.0f, 0.0f, true); return;
    case '3': set_view_angles(window, 45.0f, 0.0f, true); return;
    case '4': set_view_angles(window, 315.0f, 0.0f, true); return;
    case '5': turn_by(window, -15.0f); return;
    case '6': turn_by(window, 15.0f); return;
    case '7': turn_by(window, 180.0f); return;
    // Keys 8, 9 and 0 set both angles.
    case '8': set_view_angles(window, 0.0f, 90.0f, false); return;
    case '9': set_view_angles(window, 270.0f, 90.0f, false); return;
    case '0': set_view_angles(window, 0.0f, 0.0f, false); return;
    case 'U': tilt_by(window, -10.0f); return;
    case 'D': tilt_by(window, 10.0f); return;
    case 'W':
      if (!work) break;
      zoom(window, true);
      return;
    case 'S':
      if (!work) break;
      zoom(window, false);
      return;
    case 'M':
      if (!work) break;
      v.view_changed = 1;
      {
        int col = 0, row = 0;
        if (pick_node_under_cursor(window, col, row)) set_rotation_center_at_node(col, row);
        else set_rotation_center_at_cursor();
      }
      return;
    case '@':
      if (!work) break;
      v.view_changed = 1;
      DefineSettings.perspective = DefineSettings.perspective ? 0 : 1;
      return;
    case 'T':
      // Refused during a run, because showing the tool sets the current tool again.
      if (run_busy) break;
      DefineSettings.tool_display = DefineSettings.tool_display ? 0 : 1;
      if (DefineSettings.tool_display) {
        set_current_tool(CurrentTool.number, 1, 0.0);
        set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
      }
      update_menu_checks(AppWindows.main_menu);
      v.view_changed = 1;
      return;
    case 'P':
      if (!work) break;
      if (ctrl) {
        // The detailed paint comes first, then the overlays, then the file; in another order the
        // picture would lack the tool or the detail.
        full_detail_first(window);
        draw_overlays_into_back_buffer();
        const int written = capture_to_png(window, "tmp.png");
        set_mode_cursor();
        if (written) show_document(window, "tmp.png", AppState.english_ui != 0);
        else write_protect_box(window, "tmp.png");
        // full_detail_first may have set redraw_all to 1 for its own paint; left so, the caller
        // would paint a second time.
        v.redraw_all = 0;
        return;
      }
      // Once without thinning by the pixel rule (with Shift without any thinning).
      DefineSettings.mesh_mode = 0;
      if (key_is_down(VK_SHIFT)) {
        compute_mesh_step(0);
      } else {
        // optimize_dots is lowered only for this one calculation and put back at once. mesh_mode
        // stays 0 until the caller has painted.
        const float dots = DefineSettings.optimize_dots;
        DefineSettings.optimize_dots = 1.0f;
        compute_mesh_step(1);
        DefineSettings.optimize_dots = dots;
      }
      // P projects here with its own mesh step, and on_main_key_down therefore skips its
      // projection for this key.
      project_work_grid();
      full_detail_once = true;
      return;
    default: break;
  }
  v.redraw_all = 0;
}

// Each character listed here needs a case in redraw_key, and a new case there has no effect until
// its character is added here. Keys that plain_key handles never get this far.
bool is_redraw_row(int ch) {
  static const std::string kRows = "BCFR1234567890UDWSM@TP";
  return ch != 0 && kRows.find(char(ch)) != std::string::npos;
}

}  // namespace

// Gives other code the detailed repaint: 1 when the view was painted again, 0 when it was not
// thinned or the user declined.
int redraw_view_full_detail(void* window) { return full_detail_first(window); }
void draw_view_overlays() { draw_overlays_into_back_buffer(); }

// Clears the interference state of the pause, then continues in one of two ways. In sync mode,
// with its own slot in state 3, it only changes the sync control and returns. Otherwise it takes
// down the pause's cursor and timers and posts the run command, so the run goes on from the
// message queue and not from inside this call.
void resume_paused_run(void* window) {
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  if (SyncSettings.sync_mode == kSyncSync && sync_own_slot_state() == 3) {
    set_sync_control(0);  // the others release the barrier
    return;
  }
  restore_cursor(window, MainTimers.spin);
  kill_timer(window, MainTimers.timer5);
  // The timer and spin entries are zeroed once used, so nothing later acts on a timer that has
  // been stopped.
  MainTimers.timer5 = 0;
  MainTimers.spin = 0;
  begin_screen_dc(window);
  draw_pressed_run_cell(0);
  end_screen_dc(window);
  post_run_command(window);
}

// The logs are closed in both cases. In sync mode only the stop request follows; the steps below
// belong to a run that this program ends by itself: release the run, reset the window, close its
// files and go idle. by_key is 1 when the escape key asked for the abort.
void abort_paused_run(void* window, int by_key) {
  close_alarm_log();
  close_interference_log();
  if (SyncSettings.sync_mode == kSyncSync) {
    set_sync_control(2);  // stop all: the run ends through the barrier
    return;
  }
  if (DefineSettings.sound) sound_stop();
  restore_cursor(window, MainTimers.spin);
  kill_timer(window, MainTimers.timer5);
  MainTimers.timer5 = 0;
  MainTimers.spin = 0;
  begin_screen_dc(window);
  draw_pressed_run_cell(1);
  end_screen_dc(window);
  release_aborted_run();
  if (EditorLink.linked) editor_follow_line(ExecEditorSettings.editor_kind, 1);
  // Cleared before the title and menus are updated, and from here on G and the escape key no
  // longer act on this run.
  RunState.resumable = 0;
  update_window_title(window);
  enable_menus_after_run(window, AppWindows.main_menu);
  CommandPanel.nc_strip_mode = 1;
  begin_screen_dc(window);
  draw_nc_info_cells();
  draw_stop_mode_cells();
  end_screen_dc(window);
  close_aborted_run_files();
  // Only an abort by key, in a program started to exit after its run, changes the exit code.
  if (by_key && CommandLineRequest.exit_after_run) AppState.exit_code = -1;
  // The run mode goes idle last, after the files of the aborted run are closed.
  RunState.run_mode = kRunIdle;
  RunState.stop_requested = 0;
}

// Keys are tried in a fixed order: Ctrl, then Z, then the keys that need no common repaint, then
// the redraw rows. It returns 1 in every case, including for keys it ignores.
int on_main_key_down(void* window, uintptr_t vk, intptr_t) {
  // While the zoom box is open all keys are ignored, Ctrl included, so the view cannot change
  // under the box.
  if (ZoomBox.active) return 1;
  if (vk == uintptr_t(VK_CONTROL)) {
    // In mode 14 Ctrl is used up without setting ctrl_down. A view drag in mode 11 changes to mode
    // 12 with its own cursor, and the key-up handler changes it back.
    if (MouseState.mode != 14) {
      MouseState.ctrl_down = 1;
      if (MouseState.view_drag && MouseState.mode == 11) {
        MouseState.mode = 12;
        set_window_cursor(load_cursor(243));
      }
    }
    return 1;
  }
  // This test follows the Ctrl handling because Ctrl must still work during a view drag; the other
  // keys are ignored until the drag ends.
  if (MouseState.view_drag || MouseState.light_drag) return 1;
  ViewState.view_changed = 0;
  set_focus(window);
  const int ch = key_character(vk);

  if (ch == 'Z') {
    if (has_work()) start_zoom_box(window);
    return 1;
  }
  if (plain_key(window, vk, ch)) return 1;
  if (!is_redraw_row(ch)) return 1;

  set_cursor(GdiResources.wait_cursor);
  // The repaint is assumed here, and redraw_key or its helpers cancel it where nothing is to be
  // painted.
  ViewState.redraw_all = 1;
  bool full_detail_once = false;
  // Kept for P, which changes the mesh settings for one paint only.
  const int mesh_mode = DefineSettings.mesh_mode;
  const std::array<int, 4> visible = GridView.visible_nodes;
  redraw_key(window, ch, full_detail_once);
  if (ViewState.redraw_all) {
    if (has_work() && ch != 'P') project_work_grid();
    const PanelRect& v = ViewSurface.view_rect;
    const Rect r{v.left, v.top, v.right, v.bottom};
    invalidate_rect(window, &r);
    update_window(window);
    // update_window has painted by now, so the user's mesh settings can return without touching
    // the detailed picture. The next repaint uses them again.
    if (full_detail_once) {
      DefineSettings.mesh_mode = mesh_mode;
      compute_mesh_step(1);
      GridView.visible_nodes = visible;
      update_visible_mesh_range();
    }
  }
  set_mode_cursor();
  return 1;
}

int on_main_key_up(void* window, uintptr_t vk, intptr_t) {
  if (vk != uintptr_t(VK_CONTROL)) return 1;
  (void)window;
  // Cleared for every release of Ctrl, whatever the mouse mode, so a missed change of mode cannot
  // leave it set.
  MouseState.ctrl_down = 0;
  if (MouseState.view_drag && MouseState.mode == 12) {
    MouseState.mode = 11;
    set_window_cursor(load_cursor(247));
  } else if (!MouseState.view_drag && MouseState.mode > 10 && MouseState.mode != 14) {
    // Without a view drag, any mode above 10 other than 14 goes to 11, and the cursor is left as
    // it is.
    MouseState.mode = 11;
  }
  return 1;
}
