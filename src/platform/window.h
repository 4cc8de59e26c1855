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
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"

// ---------------------------------------------------------------------------------------
// Words and numbers

constexpr uint16_t LOWORD(uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
constexpr uintptr_t MAKEWPARAM(unsigned low, unsigned high) {
  return uintptr_t((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr intptr_t MAKELPARAM(int low, int high) {
  return intptr_t(uint32_t((uint32_t(low) & 0xFFFFu) | ((uint32_t(high) & 0xFFFFu) << 16)));
}
// The signed x and y of a mouse message's second parameter.
constexpr int GET_X_LPARAM(intptr_t lp) { return int(int16_t(lp & 0xFFFF)); }
constexpr int GET_Y_LPARAM(intptr_t lp) { return int(int16_t((lp >> 16) & 0xFFFF)); }
// The signed wheel delta in the high word of a wheel message's first parameter.
constexpr int GET_WHEEL_DELTA_WPARAM(uintptr_t wp) { return int(int16_t(HIWORD(wp))); }
constexpr int WHEEL_DELTA = 120;
constexpr int CW_USEDEFAULT = int(0x80000000u);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Messages.
constexpr unsigned WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002,
                   WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006,
                   WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
                   WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_PAINT = 0x000F,
                   WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                   WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_NOTIFY = 0x004E,
                   WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
                   WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                   WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                   WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
                   WM_TIMER = 0x0113, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
                   WM_MENUSELECT = 0x011F, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                   WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                   WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                   WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                   WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233,
                   WM_USER = 0x0400, WM_APP = 0x8000;
// The first message id that register_window_message hands out.
constexpr unsigned WM_REGISTERED_FIRST = 0xC000;

// WM_ACTIVATE low word; WM_SIZE first parameter.
constexpr unsigned WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr unsigned SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// show_window commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
              SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
// Key and button flags of mouse messages.
constexpr unsigned MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                   MK_MBUTTON = 0x10;
// Bits of a key message's second parameter: the repeat count in the low word, bit 29 Alt
// held (context code), bit 30 the key was down before (a repeat), bit 31 released.
constexpr intptr_t KF_ALTDOWN_BIT = intptr_t(1) << 29, KF_REPEAT_BIT = intptr_t(1) << 30;
constexpr intptr_t KF_UP_BIT = intptr_t(uint32_t(1u) << 31);
// Notification codes in the high word of WM_COMMAND's first parameter.
constexpr unsigned BN_CLICKED = 0, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
                   LBN_SELCHANGE = 1, CBN_SELCHANGE = 1;
// WM_NOTIFY codes (NMHDR.code): a tab control's selection is about to change, has changed;
// an up-down control's arrow was pressed (NMUPDOWN.iDelta +1 for the up arrow, -1 down).
constexpr int TCN_SELCHANGE = -551, TCN_SELCHANGING = -552, UDN_DELTAPOS = -722;
// WM_NOTIFY's second parameter points at one of these for the time of the call.
struct NMHDR {
  void* hwndFrom = nullptr;  // the control
  uintptr_t idFrom = 0;      // its id
  int code = 0;
};
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};
// peek_message removal.
constexpr unsigned PM_NOREMOVE = 0, PM_REMOVE = 1;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
              VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
              VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
              VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
              VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
              VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71,
              VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
              VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
              VK_F24 = 0x87, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0,
              VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4,
              VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC,
              VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0,
              VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
              VK_OEM_102 = 0xE2;

// ---------------------------------------------------------------------------------------
// Windows and messages

// A window procedure (window, message, first parameter, second parameter). Dialog
// procedures have the same shape and return non-zero for a message they handled.
using WindowProc = intptr_t (*)(void*, unsigned, uintptr_t, intptr_t);
using DialogProc = WindowProc;

// One message. `input` marks what the user did (keys, mouse, menu choices, drops): a
// disabled window never receives it, which is how a modal loop keeps its owner quiet.
struct WindowMessage {
  void* window = nullptr;
  unsigned message = WM_NULL;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  int64_t time = 0;        // clock_ms when it was queued
  int input = 0;           // 1 user input
  uint32_t character = 0;  // key messages: the character the key gives (0 none)
};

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

// Queues a message for the window (null: a message for the thread). 1 when queued.
int post_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// Calls the window's procedure at once and returns its result (0 for no window).
intptr_t send_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// WM_QUIT with this code comes once the posted and input messages are taken.
void post_quit_message(int exit_code);
// Takes the next message for any window (window null) or for the window and its children:
// posted and input messages in the order they came, then WM_QUIT, then WM_PAINT of an
// invalid window, then WM_TIMER of a due timer (one however late). Waits while there is
// none. Returns 0 for WM_QUIT (its code in out.wparam), else 1.
int get_message(WindowMessage& out, void* window = nullptr);
// The same order without waiting; 1 when a message was there. PM_NOREMOVE leaves a posted
// message queued (a synthesised WM_PAINT or WM_TIMER is the same either way).
int peek_message(WindowMessage& out, void* window, unsigned remove);
// Key messages with a character queue WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) right after.
int translate_message(const WindowMessage& msg);
// Calls the procedure of the message's window; input for a disabled window is dropped.
intptr_t dispatch_message(const WindowMessage& msg);
// Default handling: WM_WINDOWPOSCHANGED sends WM_MOVE (client origin), then WM_SIZE
// (SIZE_MINIMIZED/RESTORED, client size); WM_CLOSE destroys the window; WM_PAINT validates;
// anything else gives 0.
intptr_t def_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// The time of the last message taken.
int64_t get_message_time();
// The character of the key message being dispatched when it is the key-down of vk (the
// backend's character for the key, e.g. "@" whatever the layout), else 0 (a sent key
// message has none).
uint32_t key_message_character(uintptr_t vk);

// Runs a loop of ours until done() is true: every message is dispatched, except that the
// disabled owner (and every other disabled window) receives no user input. owner is
// disabled for the time of the loop and enabled again after it (when it was enabled).
void run_modal_loop(void* owner, const std::function<bool()>& done);

// ---------------------------------------------------------------------------------------
// Timers: one WM_TIMER per due period however late; periods below 10 ms act as 10; setting
// an existing id re-arms it. set returns the id (0 on failure; with no window the given id
// or a new one); kill returns 1 when the timer existed, else 0.
uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms);
int kill_timer(void* window, uintptr_t id);

// ---------------------------------------------------------------------------------------
// Title, text, paint

void set_window_title(void* window, const std::string& title);
std::string get_window_title(void* window);
// The whole client area is to be repainted; update paints what is invalid at once.
void invalidate_window(void* window);
// Adds the rectangle (null: the whole client) to the invalid area.
void invalidate_rect(void* window, const Rect* rect);
void validate_window(void* window);
void update_window(void* window);
// The invalid area, or 0 when none.
int get_update_rect(void* window, Rect& out);

// The window's own 32-bit surface, client-sized (resized with the client, kept otherwise).
Surface* get_window_surface(void* window);
// Between begin and end paint the surface may be drawn; end_paint validates the window and
// hands the painted rectangle to the display.
struct PaintInfo {
  Surface* surface = nullptr;
  Rect paint_rect;  // the invalid area when the paint began
};
Surface* begin_paint(void* window, PaintInfo& paint);
void end_paint(void* window, const PaintInfo& paint);
// Shows a rectangle of the window surface now, outside a paint.
void present_window_rect(void* window, const Rect& rect);
// Asks for a rectangle of the window surface to be shown with the next processing of the
// toolkit's events (a key poll of a long run processes them): drawing outside a paint
// during a run reaches the screen without a synchronous repaint each time.
void schedule_window_present(void* window, const Rect& rect);

// ---------------------------------------------------------------------------------------
// Keys, foreground, focus, cursor, capture

// The state of a key at the moment of the call: bit 15 (0x8000) set while it is down, bit 0
// when it was pressed since the last query of that key. Mouse buttons too (VK_LBUTTON...).
// With a display, pending toolkit events go into the table first (none of ours runs).
int16_t get_async_key_state(int vk);
// The state as of the message last taken: 0x8000 down (bit 0 the toggle of lock keys).
int16_t get_key_state(int vk);
// 1 while the key is down now.
inline int key_is_down(int vk) { return (get_async_key_state(vk) & 0x8000) != 0 ? 1 : 0; }
// 1 while the key is down now or when it went down since the last query of that key: a tap
// pressed and released between two polls still counts once.
inline int key_down_or_tapped(int vk) { return get_async_key_state(vk) != 0 ? 1 : 0; }
// Forgets a press of the key that no query has reported yet (no query is made).
void forget_key_press(int vk);
// 1 when window is the foreground window.
int is_foreground_window(void* window);
// Asks for window to become the foreground window; 1 when asked.
int set_foreground_window(void* window);
void* get_foreground_window();
void set_focus(void* window);
void* get_focus();
// The window of ours that is active (the foreground top-level, else the main window).
void* get_active_window();

// Cursors: the standard ones by their ids, others by resource id (0 when not known).
constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
              IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649;
void* load_cursor(int id);
// Sets the window's cursor (a cursor handle; null restores the class cursor).
void set_window_cursor(void* cursor);
// The class cursor of a window (shown while no other is set).
void set_class_cursor(void* window, void* cursor);
void* get_current_cursor();
// The cursor position in the window's client coordinates; 1 when known. While a mouse
// message is being dispatched it is that message's position (the point the user acted at),
// else the backend's (headless: the scripted desktop position of SideEffects, when one is
// scripted); clamped into the confinement of clip_cursor when one is set.
int get_cursor_pos(void* window, int& x, int& y);
// Moves the cursor to a client point of the window (headless: the scripted position);
// recorded as "cursor-pos:<x>,<y>" in client pixels. 1 when it was a window.
int set_cursor_pos(void* window, int x, int y);
// Confines the cursor to a desktop rectangle (right and bottom excluded); null frees it.
// The layer clamps every position it reports into it. Recorded as "clip-cursor:on"/"off".
void clip_cursor(const Rect* desktop_rect);
// The confinement; 1 while one is set.
int get_clip_cursor(Rect& out);
// Headless input of the mouse, as a backend posts it: a button, move or wheel message at
// the client point (x, y) in lparam, the MK_ flags in wparam's low word, the wheel delta in
// its signed high word (WM_MOUSEWHEEL); the button's key table entry follows, and the
// scripted cursor moves to the point. 1 when queued.
int inject_mouse_message(void* window, unsigned message, int x, int y, unsigned keys,
                         int wheel_delta = 0);
void set_capture(void* window);
void release_capture();
void* get_capture();

// ---------------------------------------------------------------------------------------
// Menus as data. An item: id 0 is a separator, a popup item has id -1 (as an unsigned,
// 0xFFFFFFFF) and a submenu. Items are found by command id (in submenus too) or by
// zero-based position (MF_BYPOSITION).
constexpr unsigned MF_BYCOMMAND = 0x0000, MF_ENABLED = 0x0000, MF_STRING = 0x0000,
                   MF_UNCHECKED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
                   MF_BITMAP = 0x0004, MF_CHECKED = 0x0008, MF_POPUP = 0x0010,
                   MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
                   MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800;
constexpr unsigned MENU_POPUP_ID = 0xFFFFFFFFu;
constexpr unsigned MENU_NOT_FOUND = 0xFFFFFFFFu;

struct MenuItem {
  unsigned id = 0;
  unsigned flags = 0;  // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, breaks, MF_BITMAP
  std::string text;
  int bitmap = 0;          // bitmap resource id with MF_BITMAP
  void* submenu = nullptr;
};

// A static menu description: depth 0 items belong to the bar, an item with MF_POPUP opens
// the items of depth + 1 that follow it.
struct MenuTemplateItem {
  int depth = 0;
  unsigned flags = 0;
  unsigned id = 0;
  const char* text = "";
  int bitmap = 0;
};

void* create_menu();        // an empty menu bar
void* create_popup_menu();  // an empty popup
void* load_menu_template(const std::vector<MenuTemplateItem>& items);
// The same into a popup menu (depth 0 items are the popup's own).
void* load_popup_menu_template(const std::vector<MenuTemplateItem>& items);
int destroy_menu(void* menu);
int is_menu(void* menu);
// Appends an item: flags MF_STRING, MF_SEPARATOR, MF_POPUP (id_or_submenu is then the
// submenu), MF_BITMAP (the bitmap given; a text names the picture, shown beside it and as
// its tip by a display backend), MF_GRAYED, MF_CHECKED, breaks.
int append_menu(void* menu, unsigned flags, uintptr_t id_or_submenu, const std::string& text,
                int bitmap = 0);
// Inserts before the item at position (MF_BYPOSITION) or before the item with that id;
// a position past the end appends.
int insert_menu(void* menu, unsigned position, unsigned flags, uintptr_t id_or_submenu,
                const std::string& text, int bitmap = 0);
int delete_menu(void* menu, unsigned item, unsigned by);
// Replaces an item's text; 1 when the item was found.
int set_menu_item_text(void* menu, unsigned item, unsigned by, const std::string& text);
std::string get_menu_item_text(void* menu, unsigned item, unsigned by);
int get_menu_item_count(void* menu);
// The id at a position: 0 a separator, MENU_POPUP_ID a popup, MENU_NOT_FOUND none.
unsigned get_menu_item_id(void* menu, int position);
void* get_sub_menu(void* menu, int position);
// A copy of the item (found: 1), for backends and tests.
int get_menu_item(void* menu, unsigned item, unsigned by, MenuItem& out);
// MF_GRAYED/MF_DISABLED/MF_ENABLED by command or position; returns the previous state
// (MF_GRAYED or MF_ENABLED) or MENU_NOT_FOUND.
unsigned enable_menu_item_by(void* menu, unsigned item, unsigned flags);
// MF_CHECKED/MF_UNCHECKED by command or position; returns the previous state.
unsigned check_menu_item_by(void* menu, unsigned item, unsigned flags);
// The item's flags, or MENU_NOT_FOUND.
unsigned get_menu_state(void* menu, unsigned item, unsigned by);
int set_menu(void* window, void* menu);
void* get_menu(void* window);

// Grey state and check mark of an item by command id (also recorded by id for tests).
void enable_menu_item(void* menu, unsigned id, int enabled);
void check_menu_item(void* menu, unsigned id, int checked);
void draw_menu_bar(void* window);
// As recorded by enable_menu_item/check_menu_item: 1 greyed (checked), 0 not, -1 never set.
int menu_item_greyed(unsigned id);
int menu_item_checked(unsigned id);

// The user chose a menu item of the window's menu bar or of its open popup: a greyed or
// missing item sends nothing (0); else WM_COMMAND (id, 0) is queued as input (1).
int choose_menu_item(void* window, unsigned id);
// The user opened a popup of the bar (position) or a popup menu: WM_INITMENUPOPUP and
// WM_MENUSELECT are queued as input.
void menu_opened(void* window, void* menu, int position);
// Shows a popup menu at the client point and returns at once (never a nested loop); the
// choice arrives as WM_COMMAND through choose_menu_item. Headless: recorded as
// "popup-menu", then the next scripted choice of SideEffects.scripted_popup_choices is
// chosen (0 dismisses); none scripted: dismissed.
int track_popup_menu(void* menu, int x, int y, void* window);

// ---------------------------------------------------------------------------------------
// Accelerators

constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct Accelerator {
  uint8_t flags = 0;  // FVIRTKEY: key is a VK code (WM_KEYDOWN/WM_SYSKEYDOWN), else a
                      // character (WM_CHAR, or WM_SYSCHAR with FALT)
  uint16_t key = 0;
  uint16_t command = 0;
};
// When msg matches an entry of the table, sends WM_COMMAND (command, 1) to window and
// returns 1; else 0.
int translate_accelerator(void* window, const std::vector<Accelerator>& table,
                          const WindowMessage& msg);

// ---------------------------------------------------------------------------------------
// Message boxes

// Message box types and answers (Windows numbering).
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                   MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                   MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
                   MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
              IDNO = 7;

// Shows a message box owned by the active window and returns the button chosen. Its loop
// is run_modal_loop: timers and posted messages go on, the owner takes no input.
int message_box(const std::string& text, const std::string& caption, unsigned type);
int message_box_owned(void* owner, const std::string& text, const std::string& caption,
                      unsigned type);
// The answer a box of this type gives when nobody chooses (its default button).
int message_box_default_answer(unsigned type);

// ---------------------------------------------------------------------------------------
// Dialogs from templates (sizes in dialog units: x * base_x / 4, y * base_y / 8 pixels)
//
// A template lists its controls with ids, kinds and rectangles in dialog units. dialog_box
// builds the dialog, sends WM_INITDIALOG to its procedure and runs our modal loop (the
// owner takes no input, its timers run) until the procedure calls end_dialog.
// What the procedure receives:
//   WM_INITDIALOG  once, before the dialog is shown to the user;
//   WM_COMMAND     (id, BN_CLICKED) for a click on a button, check box or radio button (the
//                  auto state already changed), also for IDOK (Enter, the OK button) and
//                  IDCANCEL (Esc, the close box, the Cancel button);
//                  (id, EN_CHANGE) after the user changed an edit field's text;
//                  (id, EN_KILLFOCUS) when the user left an edit field (or pressed Enter);
//   WM_NOTIFY      for tab controls TCN_SELCHANGING (selection still the old one), then
//                  TCN_SELCHANGE (the new one); for up-down controls UDN_DELTAPOS;
//   WM_PAINT, WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP on the dialog's client.
// A procedure returns non-zero for a message it handled; an unhandled WM_CLOSE becomes
// IDCANCEL. Every notification is queued and dispatched from our loop, never from inside
// another handler.
//
// Headless (no display), a modal dialog runs the steps a test queued for its template with
// script_dialog (side_effects.h), one list per opening (a nested dialog takes its own);
// when no list was queued, or its steps are used up while it is still open, its procedure
// gets IDCANCEL as from Esc, and a dialog still open after that ends with IDCANCEL.
// Modeless dialogs take no steps: a test drives them with the input calls below.

constexpr int DIALOG_BASE_X = 6, DIALOG_BASE_Y = 13;
// Control kinds.
constexpr int CONTROL_BUTTON = 0, CONTROL_DEFBUTTON = 1, CONTROL_CHECKBOX = 2,
              CONTROL_RADIO = 3, CONTROL_EDIT = 4, CONTROL_STATIC = 5, CONTROL_LISTBOX = 6,
              CONTROL_COMBOBOX = 7, CONTROL_GROUPBOX = 8, CONTROL_PICTURE = 9,
              CONTROL_PROGRESS = 10, CONTROL_TAB = 11, CONTROL_UPDOWN = 12;
// Control flags of a template: WS_GROUP starts a new group (auto radio buttons form one
// group from a control with WS_GROUP to the next); hidden and disabled at creation.
constexpr unsigned DC_GROUP = 0x1, DC_HIDDEN = 0x2, DC_DISABLED = 0x4;
constexpr int NO_FILL = -1;
struct DialogControl {
  int kind = CONTROL_STATIC;
  int id = 0;  // -1 for statics nobody addresses
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  unsigned style = 0;  // statics: 1 centred
  unsigned flags = 0;  // DC_GROUP, DC_HIDDEN, DC_DISABLED
  int fill = NO_FILL;  // statics: a filled rectangle of this COLORREF (0x00BBGGRR)
};
struct DialogTemplate {
  int id = 0;
  std::string caption;
  // Dialog units. A dialog opens centred on its owner (on the desktop without one) and
  // inside the desktop, whatever x and y say; a procedure that gives a position moves it.
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<DialogControl> controls;
  // 1: a tool window beside its owner: shown without activation, its controls take no
  // keyboard focus.
  int tool_window = 0;
  // 1: a small popup with no frame of the display's own (no window-manager decorations).
  int popup = 0;
};
// Makes the template known by its id (a later one of the same id replaces it).
void register_dialog_template(const DialogTemplate& t);
const DialogTemplate* find_dialog_template(int id);
// 1 when the window is a dialog of a template marked tool_window.
int is_tool_window(void* window);
// 1 when the window is a dialog of a template marked popup.
int is_popup_window(void* window);
// Converts a rectangle from dialog units to pixels.
void map_dialog_rect(Rect& r);

// Runs the modal dialog of a template: creates it with its controls, sends WM_INITDIALOG
// (first parameter the first control, second init_param), runs its modal loop until
// end_dialog and returns the value given there. Without a registered template nothing is
// shown: the result is the scripted one (a scripted list ending in ok() gives IDOK), else
// IDCANCEL; recorded either way.
intptr_t dialog_box(int template_id, void* owner, DialogProc proc, intptr_t init_param = 0);
// A modeless dialog of a template (hidden until show_window); null without a registered
// template. It lives until destroy_window (end_dialog destroys it too).
void* create_dialog(int template_id, void* owner, DialogProc proc, intptr_t init_param = 0);
int end_dialog(void* dialog, intptr_t result);
// Called with every dialog made from a template, its controls made, before WM_INITDIALOG:
// what the program sets alike in all its dialogs (the language of the shared buttons).
// Null for none.
using DialogInitHook = void (*)(void* dialog);
void set_dialog_init_hook(DialogInitHook hook);
// Keyboard handling of a modeless dialog; 1 when msg was taken for it.
int is_dialog_message(void* dialog, const WindowMessage& msg);
void* get_dlg_item(void* dialog, int id);
// Items are also windows: enable_window and show_window (SW_HIDE, SW_SHOW) act on them.
int set_dlg_item_text(void* dialog, int id, const std::string& text);
std::string get_dlg_item_text(void* dialog, int id);
// At most max_chars bytes of the item's text (a bounded read).
std::string get_dlg_item_text(void* dialog, int id, size_t max_chars);
int check_dlg_button(void* dialog, int id, int checked);
int is_dlg_button_checked(void* dialog, int id);
// A static's fill colour (NO_FILL: none).
int set_dlg_item_fill(void* dialog, int id, int colorref);
// The window stays above the others (1) or not (0); no move, no size change.
int set_window_topmost(void* window, int topmost);
int is_window_topmost(void* window);
// List and combo boxes: items and the current selection (-1 none).
int list_add_item(void* dialog, int id, const std::string& text);
int list_clear(void* dialog, int id);
int list_get_count(void* dialog, int id);
int list_set_selection(void* dialog, int id, int index);
int list_get_selection(void* dialog, int id);
std::string list_get_item(void* dialog, int id, int index);
// Tab controls: items (inserted at index, past the end appends; the first one inserted is
// selected), the selection (set without notifications), the count. -1 without the control.
int tab_insert_item(void* dialog, int id, int index, const std::string& text);
int tab_delete_all(void* dialog, int id);
int tab_get_count(void* dialog, int id);
int tab_set_selection(void* dialog, int id, int index);  // returns the previous one
int tab_get_selection(void* dialog, int id);
std::string tab_get_item(void* dialog, int id, int index);
// Progress bars: the range (default 0 to 100), the step and the position, kept within the
// range; set_pos returns the previous position (-1 without the control) and records
// "progress:<id>:<position>".
int progress_set_range(void* dialog, int id, int low, int high);
int progress_set_step(void* dialog, int id, int step);
int progress_set_pos(void* dialog, int id, int position);
int progress_get_pos(void* dialog, int id);

// What the user does to a dialog (backends and headless scripts). Each queues its
// notification as input; a disabled or hidden control takes nothing (0).
// A click (check boxes flip, an auto radio button is checked and the others of its group
// cleared): WM_COMMAND (id, BN_CLICKED). IDOK and IDCANCEL work without a control too.
int click_dlg_item(void* dialog, int id);
// The user changed an edit control's text: the text is set, WM_COMMAND (id, EN_CHANGE).
int edit_dlg_item(void* dialog, int id, const std::string& text);
// The user left an edit control (focus went elsewhere, or Enter): WM_COMMAND (id,
// EN_KILLFOCUS).
int leave_dlg_item(void* dialog, int id);
// The user chose tab index: WM_NOTIFY TCN_SELCHANGING, the selection changes, then
// TCN_SELCHANGE (both when the message is taken; nothing for the tab already chosen).
int choose_tab_item(void* dialog, int id, int index);
// The user pressed an up-down arrow: WM_NOTIFY UDN_DELTAPOS with delta +1 (up) or -1.
int press_updown(void* dialog, int id, int delta);

// ---------------------------------------------------------------------------------------
// Common dialogs and the clipboard

struct FileDialogRequest {
  int save = 0;                      // 1 a save dialog
  std::string title;
  std::string initial_folder;
  std::string initial_name;
  std::vector<std::string> filters;  // "description", "pattern;pattern", pairs
  int filter_index = 1;              // 1-based, in and out (the filter chosen)
  std::string accept_label;          // the Accept button's text ("" the default)
  int overwrite_prompt = 1;          // save: ask before replacing a file
  std::string chosen;                // the full path chosen
};
// 1 when a file was chosen (its path in chosen). An open dialog takes only existing files.
// A save adds the chosen filter's extension to a name typed without one ("work1" under
// "*.DMF" becomes "work1.dmf"). Headless: recorded (SideEffects.file_dialogs), then the
// scripted name and filter index, else 0.
int file_dialog(void* owner, FileDialogRequest& request);
// The extension a save adds under filter filter_index (1-based) of a filter list: the first
// pattern's, in lower case without its dot ("*.DMF;*.STL" gives "dmf"); "" when that pattern
// names no plain extension ("*.*", "*") or there is no such filter.
std::string filter_default_extension(const std::vector<std::string>& filters, int filter_index);
// path with "." and the extension appended when its file name has no extension of its own
// (no "." after its first character); path as it is otherwise or for an empty extension.
std::string with_default_extension(const std::string& path, const std::string& extension);
// 1 when a colour was chosen (0x00BBGGRR in colorref). Headless: scripted, else 0.
int choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]);
// 1 when a printer was chosen. Headless: 0.
int print_dialog(void* owner);
int set_clipboard_text(const std::string& text);
std::string get_clipboard_text();
// Puts a copy of the image on the clipboard as a bitmap (headless: kept and recorded as
// "clipboard:image"); 1 when done.
int set_clipboard_image(const Surface& image);
// The image this program last put on the clipboard; 0 when none.
int get_clipboard_image(Surface& out);

// ---------------------------------------------------------------------------------------
// Dropped files: WM_DROPFILES carries a drop handle in its first parameter.

void drag_accept_files(void* window, int accept);
// The number of paths of a drop, and one of them (as dropped, unchanged).
int drag_query_file_count(uintptr_t drop);
std::string drag_query_file(uintptr_t drop, int index);
// The client point of the drop; 1 when inside the client area.
int drag_query_point(uintptr_t drop, int& x, int& y);
void drag_finish(uintptr_t drop);
// The user dropped files on the window: queues WM_DROPFILES as input (0 when the window
// does not accept files).
int drop_files(void* window, const std::vector<std::string>& paths, int x, int y);

// ---------------------------------------------------------------------------------------
// Layer state

// Forgets every window, menu, timer, queued message, registered template and key state
// (tests; the headless record is reset apart, side_effects_reset).
void window_layer_reset();
