// Keys, foreground, focus, cursor and capture: the key table a run polls, which window has
// the user's attention, and where the mouse is.
#pragma once
#include <cstdint>

#include "platform/window_types.h"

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
// 1 while a request to close the window waits in the queue (the user's close of its frame,
// the choice of its close command, set_close_command), so that work which does not take
// messages can see it as it sees a key; pending toolkit events go in first, as for
// get_async_key_state. The request is gone once its message is taken, by whatever loop.
int close_requested(void* window);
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
