// The main window's procedure: routing, creation, destruction, activation, movement, menu
// selection, the wheel driver's message, the paint of the view and the size steps that keep
// the view rectangle (keys, mouse, timers and drops arrive with their own issues and go to
// the default procedure meanwhile). Commands, geometry, paint, drops and timers 6 and 7 have
// their own files.
#include <algorithm>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/message_pump.h"
#include "app/editor_link.h"
#include "app/shell_services.h"
#include "app/start_up_services.h"
#include "plugin/plugin_host.h"
#include "app/main_keys.h"
#include "app/main_mouse.h"
#include "app/main_timers.h"
#include "app/window_utilities.h"
#include "app/work_definition.h"
#include "config/definition_files.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "config/shell_operations.h"
#include "platform/event_trace.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/window.h"
#include "resources/resources.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/tool_outline.h"
#include "view/view_services.h"
#include "view/work_drawing.h"
#include "records/view_draw.h"
#include "records/view.h"
#include "run/outbound.h"
#include "app/definition_loads.h"
#include "app/dialog_language.h"
#include "app/file_dialogs.h"
#include "app/menu_commands.h"
#include "app/window_geometry.h"

namespace {

// The view rectangle, its size and centre from the client size.
void set_view_from_client(void* window) {
  Rect c;
  get_client_rect(window, c);
  set_view_rect_from_client(c.width(), c.height());
}

void reload_if_allowed(void* window) {
  if (DefinitionFiles.reload_guard == 1 && AppState.dropped_file == 0)
    reload_changed_definition_files(window);
}

intptr_t on_create(void* window) {
  AppWindows.main_window = window;
  AppWindows.main_menu = get_menu(window);
  // Exit chosen from the menu during a run is seen by the run at once, as the frame's close.
  set_close_command(kCmdExit);
  install_file_dialog_hooks();
  install_dialog_language_hook();
  load_message_file(AppWindows.main_menu);
  set_toolkit_language(AppState.english_ui);
  init_plugins(window, AppWindows.main_menu, AppState.english_ui);
  update_menu_checks(AppWindows.main_menu);

  // The interface font (the command line's height, else 13 grown by half its internal
  // leading) and the off-screen buffer of the desktop's size.
  if (!create_ui_font(CommandLineRequest.font_height))
    message_box(ViewFonts.error_text, "QUARVE2000", MB_OK | MB_ICONERROR);
  UiFont = UiFontRecord{};
  UiFont.height = ViewFonts.ui_font.cell_height;
  UiFont.internal_leading = ViewFonts.ui_font.internal_leading;
  AppWindows.ui_font = &ViewFonts.ui_font;

  set_view_from_client(window);
  Rect desk;
  get_desktop_rect(desk);
  create_view_back_buffer(desk.width(), desk.height());

  update_view_rotation();

  if (!AppState.batch_mode) {
    AppState.pump_enabled = AppState.os_code >= 24 ? 1 : 0;
    AppWindows.popup_menu = load_popup_menu_template(tool_popup_template());
    if (AppState.english_ui)
      for (const MenuTemplateItem& t : tool_popup_template())
        if (t.flags & MF_BITMAP)
          set_menu_item_text(AppWindows.popup_menu, t.id, MF_BYCOMMAND,
                             tool_popup_english_name(t.id));
    trace_event("popup-built");
    Rect w, c;
    get_window_rect(window, w);
    get_client_rect(window, c);
    AppWindows.frame_border = int(unsigned(std::max(0, w.width() - c.width())) / 2u);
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
  trace_event("main:created");
  return 0;
}

intptr_t on_destroy() {
  if (!AppState.batch_mode) {
    // Without a display no user changed anything the settings keep (as in batch mode):
    // the INI file stays as the user wrote it.
    if (window_backend_has_display()) save_display_settings(AppWindows.main_window);
    free_tool_outline();
  }
  if (ExecEditorSettings.close_end && EditorLink.linked) editor_close(ExecEditorSettings.editor_kind);
  editor_link_forget();
  call_plugin_free_entries();
  trace_event("main:destroyed");
  AppState.main_destroyed = 1;
  post_quit_message(0);
  return 0;
}

intptr_t on_command(void* window, uintptr_t wparam, intptr_t lparam) {
  if (dispatch_menu_command(window, LOWORD(wparam), lparam) == 0) return 0;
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
    case WM_DROPFILES: return on_main_drop(window, wparam);
    case WM_PAINT: return on_main_paint(window);
    case WM_SIZE: return on_main_size(window);
    case WM_MOVE: return on_main_move(window);
    case WM_TIMER:
      if (on_geometry_timer(window, wparam)) return 0;
      if (on_main_timer(window, wparam)) return 0;
      break;
    case WM_KEYDOWN:
      on_main_key_down(window, wparam, lparam);
      return 0;
    case WM_KEYUP:
      on_main_key_up(window, wparam, lparam);
      return 0;
    // With Alt held (and F10) no row of the key table applies; only Ctrl's state follows,
    // so that a Ctrl pressed or let go with Alt is not left out of step.
    case WM_SYSKEYDOWN:
      if (wparam == uintptr_t(VK_CONTROL)) on_main_key_down(window, wparam, lparam);
      break;
    case WM_SYSKEYUP:
      if (wparam == uintptr_t(VK_CONTROL)) on_main_key_up(window, wparam, lparam);
      break;
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MOUSEWHEEL:
      if (on_main_mouse(window, message, wparam, lparam)) return 0;
      break;
    case WM_COMMAND: return on_command(window, wparam, lparam);
    case WM_CLOSE: close_main_window(window); return 0;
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
