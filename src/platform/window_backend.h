// The seam between the window layer (window.h) and a display backend. The layer keeps the
// windows, the queue, the timers, the menus and the dialogs' controls as data; a backend
// shows them and feeds the user's actions back through the input functions below. Every
// hook may be null: the headless behaviour is then used. A backend never calls a window
// procedure itself: it only queues messages and updates the key table, so that every
// handler runs from our own dispatch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

// What changed on a window (window_changed).
constexpr int WINDOW_CHANGED_TITLE = 1, WINDOW_CHANGED_SHOW = 2, WINDOW_CHANGED_ENABLE = 3,
              WINDOW_CHANGED_GEOMETRY = 4, WINDOW_CHANGED_MENU = 5,
              WINDOW_CHANGED_CURSOR = 6, WINDOW_CHANGED_CONTROL = 7,
              WINDOW_CHANGED_FOCUS = 8, WINDOW_CHANGED_CAPTURE = 9,
              WINDOW_CHANGED_FOREGROUND = 10, WINDOW_CHANGED_TOPMOST = 11;

struct WindowBackend {
  const char* name = "headless";
  // A window was created (after its record exists, before WM_CREATE) or is being
  // destroyed (before its record goes).
  void (*window_created)(void* window) = nullptr;
  void (*window_destroyed)(void* window) = nullptr;
  // A property of the window changed (WINDOW_CHANGED_*); for WINDOW_CHANGED_CONTROL the
  // window is the control.
  void (*window_changed)(void* window, int what) = nullptr;
  // An item or the items of a menu changed (texts, grey, checks, insertions).
  void (*menu_changed)(void* menu) = nullptr;
  // Shows the rectangle of the window's surface (end_paint, present_window_rect).
  void (*present)(void* window, const Rect& rect) = nullptr;
  // The same once the toolkit next processes its events (an update, not a repaint).
  void (*schedule_present)(void* window, const Rect& rect) = nullptr;
  // Processes toolkit events: waits until at least one was processed or timeout_ms passed
  // (-1: no limit; 0: only what is pending, no waiting). Returns 1 when any was processed.
  // The layer looks at its queue (and at an open box's answer) after every return.
  int (*wait_events)(int timeout_ms) = nullptr;
  // Processes pending toolkit events into the key table and the queue; dispatches none of
  // ours (the key reads and the look for a message before a paint, timer or quit the layer
  // makes itself call it, at most every 10 ms).
  void (*poll_events)() = nullptr;
  // Message box: opens one and returns a box id (>0), or 0 when it cannot be shown. The
  // layer runs its modal loop until box_answer gives the button (0 while open); box_close
  // forgets it.
  int (*box_open)(void* owner, const std::string& text, const std::string& caption,
                  unsigned type) = nullptr;
  int (*box_answer)(int box) = nullptr;
  void (*box_close)(int box) = nullptr;
  // Popup menu at a client point of window; the choice comes through choose_menu_item.
  // Returns 1 when shown.
  int (*popup_menu)(void* menu, int x, int y, void* window) = nullptr;
  // Common dialogs; 1 chosen, 0 cancelled. The layer calls them from its own loop.
  int (*file_dialog)(void* owner, FileDialogRequest& request) = nullptr;
  int (*choose_color)(void* owner, uint32_t& colorref, uint32_t custom_colors[16]) = nullptr;
  int (*set_clipboard_text)(const std::string& text) = nullptr;
  std::string (*get_clipboard_text)() = nullptr;
  int (*set_clipboard_image)(const Surface& image) = nullptr;
  // The language of the toolkit's own texts: Japanese (english 0) or English.
  void (*set_language)(int english) = nullptr;
  // Display facts: the desktop rectangle and the frame size of a top-level window.
  void (*desktop_rect)(Rect& out) = nullptr;
  void (*frame_size)(int& dx, int& dy) = nullptr;
  int (*mouse_wheel_present)() = nullptr;
  // The dialog base units in pixels (the UI font's average character width and its
  // height); a template's x units are x * base_x / 4 pixels, its y units y * base_y / 8.
  void (*dialog_base_units)(int& base_x, int& base_y) = nullptr;
  // The cursor position on the desktop; 1 when known.
  int (*cursor_pos)(int& x, int& y) = nullptr;
  // Moves the cursor to a desktop position.
  void (*set_cursor_pos)(int x, int y) = nullptr;
};

// Installs a backend (null: headless again). The table must outlive its use.
void set_window_backend(const WindowBackend* backend);
const WindowBackend& window_backend();
// 1 while a backend other than the headless one is installed.
int window_backend_has_display();

// Input from a backend: queues msg as user input (input = 1, time = now). Key messages
// also set the key table (down, pressed since the last query); button messages too.
// Keys: WM_KEYDOWN/WM_KEYUP with the VK code in wparam, WM_SYSKEYDOWN/WM_SYSKEYUP while Alt
// is held (KF_ALTDOWN_BIT in lparam), a repeat with KF_REPEAT_BIT, the key's character in
// msg.character (translate_message turns it into WM_CHAR/WM_SYSCHAR). Mouse: client x, y in
// lparam (MAKELPARAM), MK_ flags in wparam; WM_MOUSEWHEEL has the delta (120 a notch) in
// the high word of wparam. Menu choices go through choose_menu_item, drops through
// drop_files.
void post_input_message(const WindowMessage& msg);
// Updates the key table without a message (a key the toolkit saw go down or up elsewhere).
void set_key_table_state(int vk, int down);
// 1 when the virtual key is down in the table.
int key_table_down(int vk);
// The toolkit moved, resized, minimised or restored a top-level window: the layer records
// the frame and client geometry and queues WM_WINDOWPOSCHANGED (input = 0); a size change of
// a redraw_on_size window invalidates it. Geometry in desktop pixels; client size 0 x 0
// while minimised.
void window_geometry_changed(void* window, const Rect& frame, int client_width,
                             int client_height, int minimised);
// Activation: WM_ACTIVATE (WA_ACTIVE, WA_CLICKACTIVE or WA_INACTIVE) is queued and the
// foreground flag follows.
void window_activation_changed(void* window, unsigned state);
// The user asked to close the window (the toolkit's close is refused): WM_CLOSE queued.
void window_close_requested(void* window);
// The layer's record of a window, for backends: the native object they keep with it.
void* window_native(void* window);
void set_window_native(void* window, void* native);
int window_kind(void* window);
// The controls of a dialog (its control windows in template order).
std::vector<void*> dialog_controls(void* dialog);
// A control's data (kind, text, check, list items, selection, pixel rectangle).
struct ControlState {
  int kind = 0;
  int id = 0;
  std::string text;
  int checked = 0;
  int enabled = 1;
  int visible = 1;
  std::vector<std::string> items;  // list, combo and tab items
  int selection = -1;
  int range_low = 0, range_high = 100, position = 0;  // progress bars
  unsigned style = 0;  // the template's style (statics: 1 centred)
  int fill = NO_FILL;  // statics: the fill colour (COLORREF)
  Rect rect;  // pixels in the dialog's client area
};
int get_control_state(void* control, ControlState& out);
// The next due timer's time (clock_ms), or -1 when no timer is armed.
int64_t next_timer_due();
