// Window services. The headless backend (batch mode and tests) has no display: a message
// box is written to stderr as "caption: text", recorded, and answered with its default or a
// scripted answer; modal dialogs answer a scripted result (default 1, OK); the key-state
// table and the foreground flag are scripted (default: every key up, not foreground);
// timers, titles, menus, cursors, focus and repaints are recorded only.
#pragma once
#include <cstdint>
#include <string>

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

// Shows a message box and returns the button chosen.
int message_box(const std::string& text, const std::string& caption, unsigned type);
// The answer a box of this type gives when nobody chooses (its default button).
int message_box_default_answer(unsigned type);

// Virtual-key codes (Windows numbering).
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
              VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B,
              VK_SPACE = 0x20, VK_F1 = 0x70, VK_F12 = 0x7B;

// The state of a key at the moment of the call: bit 15 (0x8000) set while it is down.
int16_t get_async_key_state(int vk);
// 1 while the key is down now.
inline int key_is_down(int vk) { return (get_async_key_state(vk) & 0x8000) != 0 ? 1 : 0; }
// 1 when window is the foreground window.
int is_foreground_window(void* window);
// Asks for window to become the foreground window; 1 when asked.
int set_foreground_window(void* window);
void set_focus(void* window);

// A dialog procedure (window, message, wparam, lparam).
using DialogProc = intptr_t (*)(void*, unsigned, uintptr_t, intptr_t);
// Runs the modal dialog of a template and returns the value it ended with.
intptr_t dialog_box(int template_id, void* owner, DialogProc proc);

// Timers of a window: set returns the id (0 on failure); kill returns 1 when it existed.
uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms);
int kill_timer(void* window, uintptr_t id);

void set_window_title(void* window, const std::string& title);
// The whole client area is to be repainted; update paints what is invalid at once.
void invalidate_window(void* window);
void update_window(void* window);

// Menus as data: grey state and check mark of an item by command id.
void enable_menu_item(void* menu, unsigned id, int enabled);
void check_menu_item(void* menu, unsigned id, int checked);
void draw_menu_bar(void* window);
// 1 while the item is greyed, 0 enabled, -1 never touched.
int menu_item_greyed(unsigned id);
// 1 while the item is checked, 0 not, -1 never touched.
int menu_item_checked(unsigned id);

// Sets the window's cursor (a cursor handle; null restores the class cursor).
void set_window_cursor(void* cursor);
