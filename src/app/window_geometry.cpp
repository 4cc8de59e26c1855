#include "app/window_geometry.h"

#include <algorithm>
#include <string>

#include "app/definition_loads.h"
#include "app/file_dialogs.h"
#include "app/shell_services.h"
#include "app/menu_commands.h"
#include "app/command_replay.h"
#include "config/settings.h"
#include "app/window_utilities.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/file_utilities.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/run_commands.h"
#include "run/run_sounds.h"
#include "view/progress_window.h"
#include "view/projection.h"
#include "view/work_drawing.h"
#include "records/view_draw.h"
#include "workfile/plugin_work.h"

namespace {

// Moved without resizing while hidden, then shown and painted.
void place_companion(void* companion, int x, int y) {
  if (!companion) return;
  Rect r;
  get_window_rect(companion, r);
  keep_companion_on_desktop(r.width(), r.height(), x, y);
  show_window(companion, SW_HIDE);
  move_window(companion, x, y, r.width(), r.height(), 0);
  show_window(companion, SW_SHOWNA);
  send_message(companion, WM_PAINT, 0, 0);
}

void dock_companions(void* window) {
  Rect main;
  get_window_rect(window, main);
  const AppWindowsRecord& a = AppWindows;
  const int inset_x = a.frame_dx - a.frame_border;
  const int inset_y = a.frame_dy - a.frame_border;
  if (SaveSettings.view_p)
    place_companion(a.command_menu, main.right - a.command_menu_width + inset_x,
                    main.bottom - a.command_menu_height + inset_x);
  if (SaveSettings.view_t)
    place_companion(a.tool_dialog,
                    main.right - a.command_menu_width - a.tool_dialog_width + inset_y,
                    main.bottom - a.tool_dialog_height + inset_x);
}

bool ends_with_any_case(const std::string& name, const char* ending) {
  const std::string e(ending);
  return name.size() >= e.size() && ascii_iequals(std::string_view(name).substr(name.size() - e.size()), e);
}

bool loader_extension(const std::string& name) { return match_loader_plugin_slot(name) >= 0; }

bool model_ending(const std::string& name) {
  return ends_with_any_case(name, ".DMF") || ends_with_any_case(name, ".DMFZ") ||
         ends_with_any_case(name, ".STL");
}

bool known_ending(const std::string& name) {
  for (const char* e : {".TTL", ".CTL", ".MTL", ".CTC", ".STL", ".DMF", ".DMFZ"})
    if (ends_with_any_case(name, e)) return true;
  return loader_extension(name);
}

std::string fetch_dropped(uintptr_t drop, int index) {
  std::string name = drag_query_file(drop, index);
  if (ends_with_any_case(name, ".lnk")) resolve_shortcut(name);
  return name;
}

void send_command(void* window, unsigned id) { send_message(window, WM_COMMAND, id, 0); }

void apply_dropped_colors(void* window, const std::string& name) {
  const int read = read_color_file_changed(name);
  if (read < 0) {
    message_box(AppState.english_ui ? "File is not found." : "ファイルが存在しません", name,
                MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
    return;
  }
  if (read > 0) apply_color_changes();
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  const PanelRect& v = ViewSurface.view_rect;
  const Rect r{v.left, v.top, v.right, v.bottom};
  invalidate_rect(window, &r);
  update_window(window);
  set_mode_cursor();
  if (DefineSettings.sound && !AppState.batch_mode) play_table_sound(SOUND_WORKSET, SoundMode::once);
}

}  // namespace

void keep_companion_on_desktop(int width, int height, int& x, int& y) {
  Rect desk;
  get_desktop_rect(desk);
  x = std::max(desk.left, std::min(x, desk.right - width));
  y = std::max(desk.top, std::min(y, desk.bottom - height));
}

intptr_t on_main_move(void* window) {
  if (is_iconic(window)) return 0;
  dock_companions(window);
  return 0;
}

intptr_t on_main_size(void* window) {
  if (!AppState.batch_mode) {
    Rect w, c;
    get_window_rect(window, w);
    get_client_rect(window, c);
    AppWindows.frame_border = int(unsigned(std::max(0, w.width() - c.width())) / 2u);
    if (AppState.composition_enabled)
      frame_adjust_for_os(AppState.os_code, AppWindows.frame_border, AppWindows.frame_dx,
                          AppWindows.frame_dy);
    ViewSurfaceRecord& s = ViewSurface;
    if (is_iconic(window)) {
      // Minimised: the view keeps its size until the window is restored.
      s.minimised_size = {s.view_width, s.view_height};
    } else {
      const int kept_x = s.center_x, kept_y = s.center_y;
      const std::array<double, 2> kept = s.center;
      set_view_rect_from_client(c.width(), c.height());
      if (s.view_width == s.minimised_size[0] && s.view_height == s.minimised_size[1]) {
        // Restored without a change of size: the view stays where it was.
        s.center_x = kept_x;
        s.center_y = kept_y;
        s.center = kept;
        s.panel_redraw = 1;
      } else if (WorkModel.state > 0) {
        if (DefineSettings.update) fit_view_to_work();
        s.last_resize_tick = clock_ms();
        if (s.resize_pending == 0) {
          s.resize_pending = 1;
          MainTimers.timer6 = set_timer(window, kTimerResizeRepaint, 50);
        }
      }
      s.minimised_size = {0, 0};
      dock_companions(window);
      if (DefineSettings.progress_bar) place_progress_window(AppWindows.main_window);
    }
  }
  if (AppState.batch_mode && CommandLineRequest.pending) {
    CommandLineRequest.pending = 0;
    MainTimers.timer7 = set_timer(window, kTimerCommandLine, 100);
  }
  return 0;
}

intptr_t on_main_paint(void* window) {
  PaintInfo p;
  Surface* s = begin_paint(window, p);
  if (s && !is_iconic(window)) {
    paint_main_view(window, s);
    p.paint_rect = Rect{0, 0, s->width, s->height};
  }
  end_paint(window, p);
  if (!is_iconic(window) && ViewSurface.resize_pending == 0) update_window_title(window);
  if (DefinitionFiles.reload_guard == 1) reload_changed_definition_files(window);
  if (CommandLineRequest.pending && !AppState.batch_mode) {
    CommandLineRequest.pending = 0;
    MainTimers.timer7 = set_timer(window, kTimerCommandLine, 10);
  }
  return 0;
}

intptr_t on_main_drop(void* window, uintptr_t drop) {
  const int count = drag_query_file_count(drop);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(fetch_dropped(drop, i));
  auto first = [&](auto&& match) -> const std::string* {
    for (const std::string& n : names)
      if (match(n)) return &n;
    return nullptr;
  };
  // While a run holds the work only a colour file is taken.
  const bool run_active = RunState.run_mode > kRunIdle;
  if (!run_active) {
    struct Pass {
      const char* ending;
      std::string* target;
      unsigned command;
    } passes[] = {{".MTL", &DefinitionFiles.mtl_path, kCmdMachine},
                  {".CTL", &DefinitionFiles.ctl_path, kCmdController},
                  {".TTL", &DefinitionFiles.ttl_path, kCmdToolTable}};
    for (const Pass& pass : passes) {
      if (const std::string* n = first([&](const std::string& s) {
            return ends_with_any_case(s, pass.ending);
          })) {
        AppState.dropped_file = 1;
        *pass.target = *n;
        send_command(window, pass.command);
        AppState.dropped_file = 0;
      }
    }
  }
  if (const std::string* n = first([](const std::string& s) {
        return ends_with_any_case(s, ".CTC");
      }))
    apply_dropped_colors(window, *n);
  if (!run_active) {
    if (const std::string* n = first([](const std::string& s) {
          return model_ending(s) || loader_extension(s);
        })) {
      if (model_ending(*n) && key_is_down(VK_CONTROL)) {
        if (WorkModel.state > 0) {
          AppState.dropped_file = 1;
          BasicModel.file_name = *n;
          send_command(window, kCmdChooseBasicModel);
        }
      } else {
        AppState.dropped_file = 1;
        CommandLineRequest.work_file = *n;
        send_command(window, kCmdLoadWork);
        AppState.work_dropped_with_nc = 1;
      }
      AppState.dropped_file = 0;
    }
    if (const std::string* n = first([](const std::string& s) { return !known_ending(s); })) {
      AppState.dropped_file = 1;
      NcSelection.path = *n;
      send_command(window, kCmdSelectNc);
      AppState.dropped_file = 0;
    }
  }
  drag_finish(drop);
  AppState.work_dropped_with_nc = 0;
  return 0;
}

int on_geometry_timer(void* window, uintptr_t id) {
  if (id == kTimerResizeRepaint) {
    const int64_t now = clock_ms();
    if (now - ViewSurface.last_resize_tick > 350) {
      set_cursor(GdiResources.wait_cursor);
      kill_timer(window, kTimerResizeRepaint);
      MainTimers.timer6 = 0;
      ViewSurface.last_resize_tick = now;
      ViewState.redraw_all = 1;
      project_work_grid();
      ViewSurface.resize_pending = 0;
      ViewSurface.panel_redraw = 1;
      invalidate_window(window);
      update_window(window);
      set_mode_cursor();
    }
    return 1;
  }
  if (id == kTimerCommandLine) {
    if (MainTimers.timer7 != 0) {
      kill_timer(window, kTimerCommandLine);
      MainTimers.timer7 = 0;
      run_command_line_actions(window);
    }
    return 1;
  }
  return 0;
}

int run_function_key(void* window, uintptr_t vk) {
  unsigned id = 0;
  if (vk == uintptr_t(VK_F5)) id = kCmdResultMachining;
  else if (vk == uintptr_t(VK_F6)) id = kCmdToolTipPath;
  else if (vk == uintptr_t(VK_F7)) id = kCmdFastResultMachining;
  else if (vk == uintptr_t(VK_F8) || vk == uintptr_t(VK_F9)) {
    // The simulator of slot 0 or 1, while it is held.
    const size_t slot = vk == uintptr_t(VK_F8) ? 0 : 1;
    if (!SimPluginTable.modules[slot]) return 1;
    id = kCmdSimulatorSlot0 + unsigned(slot);
  } else {
    return 0;
  }
  if (NcSelection.loaded > 0) post_message(window, WM_COMMAND, id, 0);
  return 1;
}
