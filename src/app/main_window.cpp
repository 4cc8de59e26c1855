// The main window's procedure: routing, creation, destruction, activation, movement, menu
// selection, the wheel driver's message, and for now the paint and size steps that keep the
// view rectangle (the rest of paint, size, keys, mouse, timers and drops arrive with their
// own issues and go to the default procedure meanwhile).
#include <algorithm>

#include "app/app_state.h"
#include "app/shell_services.h"
#include "app/start_up_services.h"
#include "app/window_utilities.h"
#include "config/definition_files.h"
#include "config/definitions.h"
#include "config/settings.h"
#include "config/shell_operations.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/window.h"
#include "resources/resources.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "view/view_services.h"
#include "view/view_state.h"

namespace {

// The command panel's fixed column and NC information strip: the view starts right of and
// below them.
constexpr int kPanelRight = 140;
constexpr int kStripBottom = 15;

void set_view_rect_from_client(void* window) {
  Rect c;
  get_client_rect(window, c);
  ViewSurface.client_rect = PanelRect{c.left, c.top, c.right, c.bottom};
  ViewSurface.view_rect = PanelRect{kPanelRight, kStripBottom, c.right, c.bottom};
}

uint32_t background_pixel() {
  const auto* brush = static_cast<const uint32_t*>(GdiResources.background_brush);
  return brush ? *brush : 0xFF000000u;
}

void reload_if_allowed(void* window) {
  if (DefinitionFiles.reload_guard == 1 && AppState.dropped_file == 0)
    reload_changed_definition_files(window);
}

intptr_t on_create(void* window) {
  AppWindows.main_window = window;
  AppWindows.main_menu = get_menu(window);
  load_message_file(AppWindows.main_menu);
  init_plugins(window, AppWindows.main_menu, AppState.english_ui);
  update_menu_checks(AppWindows.main_menu);

  ViewSurface.window_dc = window;
  // The interface font: height 13 unless the command line gave one; with an internal
  // leading the height grows by half of it.
  UiFont = UiFontRecord{};
  UiFont.height = CommandLineRequest.font_height > 0 ? CommandLineRequest.font_height : 13;
  if (CommandLineRequest.font_height <= 0 && UiFont.internal_leading > 0)
    UiFont.height = 13 + UiFont.internal_leading / 2;
  AppWindows.ui_font = &UiFont;

  set_view_rect_from_client(window);
  Rect desk;
  get_desktop_rect(desk);
  create_surface(ViewSurface.back_buffer, desk.width(), desk.height(), 0xFFFFFFFFu);
  const PanelRect& v = ViewSurface.view_rect;
  fill_rect(ViewSurface.back_buffer, v.left, v.top, v.right, v.bottom, background_pixel());
  ViewSurface.window_dc = nullptr;

  update_view_rotation();

  if (!AppState.batch_mode) {
    AppState.pump_enabled = AppState.os_code >= 24 ? 1 : 0;
    AppWindows.popup_menu = load_popup_menu_template(tool_popup_template());
    SideEffects.events.push_back("popup-built");
    Rect w, c;
    get_window_rect(window, w);
    get_client_rect(window, c);
    AppWindows.frame_border = int(unsigned(w.width() - c.width()) / 2u);
    if (AppState.composition_enabled)
      frame_adjust_for_os(AppState.os_code, AppWindows.frame_border, AppWindows.frame_dx,
                          AppWindows.frame_dy);
    AppWindows.command_menu = create_command_menu_window(window);
    if (AppWindows.command_menu) {
      if (SaveSettings.view_p == 0) show_window(AppWindows.command_menu, SW_HIDE);
      Rect r;
      get_window_rect(AppWindows.command_menu, r);
      AppWindows.command_menu_width = r.width();
      AppWindows.command_menu_height = r.height();
    }
    if (SaveSettings.view_t) {
      AppWindows.tool_dialog = create_tool_display_window(window);
      if (AppWindows.tool_dialog) {
        Rect r;
        get_window_rect(AppWindows.tool_dialog, r);
        AppWindows.tool_dialog_width = r.width();
        AppWindows.tool_dialog_height = r.height();
      }
    }
  }
  DefinitionFiles.reload_guard = 1;
  SideEffects.events.push_back("main:created");
  return 0;
}

intptr_t on_destroy() {
  if (!AppState.batch_mode) {
    save_display_settings(AppWindows.main_window);
    free_tool_outline();
  }
  call_plugin_free_entries();
  SideEffects.events.push_back("main:destroyed");
  post_quit_message(0);
  return 0;
}

intptr_t on_paint(void* window) {
  PaintInfo p;
  Surface* s = begin_paint(window, p);
  if (s && !is_iconic(window)) {
    // The picture is the back buffer's view rectangle.
    const PanelRect& v = ViewSurface.view_rect;
    blit(*s, v.left, v.top, ViewSurface.back_buffer, v.left, v.top, v.right - v.left,
         v.bottom - v.top);
    p.paint_rect = Rect{0, 0, s->width, s->height};
  }
  end_paint(window, p);
  if (!is_iconic(window)) update_window_title(window);
  if (DefinitionFiles.reload_guard == 1) reload_changed_definition_files(window);
  return 0;
}

intptr_t on_size(void* window) {
  if (AppState.batch_mode) return 0;
  Rect w, c;
  get_window_rect(window, w);
  get_client_rect(window, c);
  AppWindows.frame_border = int(unsigned(w.width() - c.width()) / 2u);
  if (AppState.composition_enabled)
    frame_adjust_for_os(AppState.os_code, AppWindows.frame_border, AppWindows.frame_dx,
                        AppWindows.frame_dy);
  set_view_rect_from_client(window);
  if (is_iconic(window)) return 0;
  const PanelRect& v = ViewSurface.view_rect;
  ViewSurface.center_x = (v.left + v.right) / 2;
  ViewSurface.center_y = (v.top + v.bottom) / 2;
  return 0;
}

intptr_t on_command(void* window, uintptr_t wparam, intptr_t lparam) {
  const unsigned id = LOWORD(wparam);
  switch (id) {
    case 105: destroy_window(window); return 0;
    case kCmdRealMachining:
    case kCmdSkipMachining:
    case kCmdResultMachining:
    case kCmdToolTipPath:
    case kCmdCommandPointPath:
    case kCmdOptimisedOutput: run_machining(window, id); return 0;
    default: break;
  }
  if (run_option_command(window, id)) return 0;
  return def_window_proc(window, WM_COMMAND, wparam, lparam);
}

}  // namespace

intptr_t main_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_MENUSELECT: restore_cursor(window, MainTimers.spin); return 0;
    case WM_WINDOWPOSCHANGED:
      reload_if_allowed(window);
      return def_window_proc(window, message, wparam, lparam);
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_ACTIVE || LOWORD(wparam) == WA_CLICKACTIVE)
        reload_if_allowed(window);
      return 0;
    case WM_CREATE: return on_create(window);
    case WM_DROPFILES:
      drag_finish(wparam);
      AppState.work_dropped_with_nc = 0;
      return 0;
    case WM_PAINT: return on_paint(window);
    case WM_SIZE: return on_size(window);
    case WM_MOVE: return 0;
    case WM_COMMAND: return on_command(window, wparam, lparam);
    case WM_CLOSE: destroy_window(window); return 0;
    case WM_DESTROY: return on_destroy();
    default: break;
  }
  if (AppState.wheel_mode == 1 && AppState.wheel_message != 0 &&
      message == AppState.wheel_message) {
    unsigned keys = 0;
    if (key_is_down(VK_CONTROL)) keys |= MK_CONTROL;
    if (key_is_down(VK_SHIFT)) keys |= MK_SHIFT;
    post_message(window, WM_MOUSEWHEEL, uintptr_t((uint64_t(wparam) << 16) | keys), lparam);
    set_focus(window);
    return 0;
  }
  return def_window_proc(window, message, wparam, lparam);
}
