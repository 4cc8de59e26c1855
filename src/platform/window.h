// Window services: windows with a procedure each, one message queue for the thread, timers,
// paint, keys, menus as data, message boxes, dialogs from templates and dropped files.
// The message and key names are the Windows vocabulary with their usual numbers.
//
// The queue, the windows, the timers and the menus live here for every backend; a backend
// (window_backend.h) only shows them and turns the toolkit's events into input messages.
// Without a backend installed (batch mode and tests) the headless one is used: no display;
// a message box is written to stderr as "caption: text", recorded, and answered with its
// default or a scripted answer; modal dialogs run the steps a test scripted for them
// (script_dialog) and end with IDCANCEL when none are left; the key-state table and the
// foreground flag are scripted (default: every key up, not foreground); titles, menus,
// cursors, focus and repaints are also recorded (side_effects.h).
//
// This header declares the windows themselves and includes the header of every other part
// of the layer, so that a caller includes this one alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_types.h"             // message, key and flag names, Rect
#include "platform/window_queue.h"             // post, send, get, dispatch, modal loop
#include "platform/window_timers.h"            // set_timer, kill_timer
#include "platform/window_paint.h"             // title, invalid area, surface, paint
#include "platform/window_keys.h"              // keys, foreground, focus, cursor, capture
#include "platform/window_menus.h"             // menus as data
#include "platform/window_accelerators.h"      // accelerator tables
#include "platform/window_message_boxes.h"     // message boxes
#include "platform/window_dialogs.h"           // dialogs from templates, their controls
#include "platform/window_common_dialogs.h"    // file, colour, print dialogs; clipboard
#include "platform/window_drops.h"             // dropped files

// ---------------------------------------------------------------------------------------
// Windows

// Kinds of window.
constexpr int WINDOW_TOP_LEVEL = 0, WINDOW_CHILD = 1, WINDOW_DIALOG = 2, WINDOW_CONTROL = 3,
              WINDOW_MESSAGE_BOX = 4;

struct WindowSpec {
  std::string class_name;
  std::string title;
  WindowProc proc = nullptr;  // null: def_window_proc
  void* owner = nullptr;      // owner or parent
  int kind = WINDOW_TOP_LEVEL;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  void* menu = nullptr;        // a menu bar of create_menu / load_menu_template
  int redraw_on_size = 1;      // the whole client is invalid after every size change
  int accept_files = 0;        // the window takes dropped files (WM_DROPFILES)
  int control_id = 0;          // for WINDOW_CONTROL
  intptr_t create_param = 0;   // WM_CREATE's second parameter
};

// Creates the window, sends WM_CREATE (a result of -1 destroys it again) and returns the
// window, or null. The window is hidden until show_window.
void* create_window(const WindowSpec& window_desc);
// Destroys the owned windows first, then sends WM_DESTROY, kills the window's timers,
// drops its queued messages and destroys its menu bar. 1 when it was a window.
int destroy_window(void* window);
int is_window(void* window);
int show_window(void* window, int show_command);  // 1 when it was visible before
int is_window_visible(void* window);
int is_iconic(void* window);  // 1 while minimised
// The normal (restored) frame rectangle and the show state (SW_SHOWMINIMIZED while
// minimised, SW_HIDE while hidden, else SW_SHOWNORMAL), as start-up places a window from
// [Save] X, Y, WIDE, HEIGHT and SHOW. 1, or 0 for no window.
int get_window_placement(void* window, Rect& normal, int& show);
// Enables or disables input to the window; returns 1 when it was disabled before.
int enable_window(void* window, int enable);
int is_window_enabled(void* window);
void* get_owner(void* window);
intptr_t get_window_user_data(void* window);
void set_window_user_data(void* window, intptr_t data);
int get_control_id(void* window);

// Client rectangle (origin 0, 0; a minimised window's is 0 x 0) and the window rectangle on
// the desktop (the frame included). 1 when it was a window.
int get_client_rect(void* window, Rect& out);
int get_window_rect(void* window, Rect& out);
// A point of the window's client area in desktop pixels (the client sits inside the frame
// as get_cursor_pos takes it). 1 when it was a window.
int client_to_screen(void* window, int& x, int& y);
// Moves and sizes the frame; sends WM_WINDOWPOSCHANGED at once. A dialog's control is
// placed in its dialog's client pixels instead (nothing is sent).
int move_window(void* window, int x, int y, int width, int height, int repaint);
// The desktop's rectangle (its work area).
void get_desktop_rect(Rect& out);
// The frame thickness of top-level windows: window size minus client size, each axis.
void get_frame_size(int& dx, int& dy);
// 1 when the system has a mouse wheel.
int mouse_wheel_present();

// Registers a message name; the same name gives the same id (WM_REGISTERED_FIRST on), 0 for
// an empty name.
unsigned register_window_message(const std::string& name);
// A window of ours by class name and title (either empty matches any); null when none.
void* find_window(const std::string& class_name, const std::string& title);
// The windows of ours that are not children or controls (top-level windows, dialogs and
// boxes), hidden ones too, in creation order.
std::vector<void*> top_level_windows();
// A window's class name ("" for none).
std::string get_class_name(void* window);

// ---------------------------------------------------------------------------------------
// Layer state

// Forgets every window, menu, timer, queued message, registered template and key state
// (tests; the headless record is reset apart, side_effects_reset).
void window_layer_reset();
