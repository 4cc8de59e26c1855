// Keys, foreground, focus, cursor and capture.
#include "platform/window_keys.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// When the backend's events were last polled for the key table; the cursor of
// set_window_cursor (null: the class cursor) and the confinement of clip_cursor.
struct KeysState {
  // Far enough back that the first poll runs even with the clock at 0: 0 - (-1000) is over 10.
  int64_t last_poll = -1000;
  void* cursor = nullptr;
  int cursor_clipped = 0;
  Rect cursor_clip;  // desktop pixels, right and bottom excluded
};
KeysState g_keys;

}  // namespace

void poll_backend_events() {
  if (!g_backend->poll_events) return;
  const int64_t now = clock_ms();
  // The second test handles a clock that went back: with last_poll at 5000 and now at 0, the first
  // alone would stop polling until 5010.
  if (now - g_keys.last_poll >= 10 || now < g_keys.last_poll) {
    // Stored before the backend is called, so a nested call within the same 10 ms does not poll
    // again.
    g_keys.last_poll = now;
    schedule_surface_damage();
    g_backend->poll_events();
  }
}

int16_t get_async_key_state(int vk) {
  if (vk < 0 || vk > 255) return 0;
  poll_backend_events();
  const size_t k = size_t(vk);
  // The count goes up before the comparison: a tap entry of 3 makes the read that brings it to 3
  // report both down and pressed (0x8001), and no other read.
  const int read = ++SideEffects.key_reads[k];
  const bool tapped = SideEffects.key_tap_at_read[k] == read;
  const bool down = SideEffects.keys_down[k] || tapped || WindowLayer.key_down[k];
  const bool pressed = WindowLayer.key_pressed[k] || tapped;
  // Reading uses up the press, so a second caller asking for the same key sees only whether it is
  // still down.
  WindowLayer.key_pressed[k] = 0;
  return int16_t((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

// Polls first so that long work which runs no message loop still learns of a close. The request
// itself stays queued.
int close_requested(void* window) {
  poll_backend_events();
  Win* w = as_win(window);
  return w && w->close_requests > 0 ? 1 : 0;
}

// Clears only the remembered press; a key still held goes on reading as down.
void forget_key_press(int vk) {
  if (vk >= 0 && vk <= 255) WindowLayer.key_pressed[size_t(vk)] = 0;
}

// Unlike get_async_key_state, this neither polls, counts a read nor uses up the press; its low bit
// is the toggle state.
int16_t get_key_state(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const size_t k = size_t(vk);
  const bool down = SideEffects.keys_down[k] || WindowLayer.key_down[k];
  return int16_t((down ? 0x8000 : 0) | (WindowLayer.key_toggle[k] & 1));
}

int is_foreground_window(void* window) {
  if (!window_backend_has_display()) return SideEffects.foreground ? 1 : 0;
  Win* fg = WindowLayer.foreground;
  // A null window asks whether any window of the layer is in front.
  return fg && (!window || fg == as_win(window)) ? 1 : 0;
}

// Only tells the backend: WindowLayer.foreground is not written here, whereas set_focus stores its
// window at once.
int set_foreground_window(void* window) {
  ++SideEffects.foreground_requests;
  SideEffects.events.push_back("foreground");
  if (Win* w = as_win(window)) notify(w, WINDOW_CHANGED_FOREGROUND);
  return 1;
}

void* get_foreground_window() {
  if (!window_backend_has_display())
    return SideEffects.foreground ? static_cast<void*>(main_top_level_window()) : nullptr;
  return WindowLayer.foreground;
}

void set_focus(void* window) {
  ++SideEffects.focus_requests;
  SideEffects.events.push_back("focus");
  if (Win* w = as_win(window)) {
    WindowLayer.focus = w;
    notify(w, WINDOW_CHANGED_FOCUS);
  }
}

void* get_focus() { return WindowLayer.focus; }

void* get_active_window() {
  if (Win* fg = WindowLayer.foreground) return fg;
  return main_top_level_window();
}

void* load_cursor(int id) {
  // One stable handle per id; the backend maps the ids to shapes.
  static std::map<int, int> handles;
  // Map nodes stay in place as ids are added, so the addresses given out remain valid; a vector
  // could move them.
  auto it = handles.find(id);
  if (it == handles.end()) it = handles.emplace(id, id).first;
  return &it->second;
}

void set_window_cursor(void* cursor) {
  SideEffects.cursors.push_back(cursor);
  SideEffects.events.push_back("cursor");
  g_keys.cursor = cursor;
  notify(static_cast<Win*>(get_active_window()), WINDOW_CHANGED_CURSOR);
}

void set_class_cursor(void* window, void* cursor) {
  if (Win* w = as_win(window)) {
    w->class_cursor = cursor;
    notify(w, WINDOW_CHANGED_CURSOR);
  }
}

void* get_current_cursor() {
  if (g_keys.cursor) return g_keys.cursor;
  Win* w = static_cast<Win*>(get_active_window());
  return w ? w->class_cursor : nullptr;
}

namespace {

bool is_mouse_message(unsigned m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) || m == WM_MOUSEWHEEL;
}

// Desktop to client of w (the client sits inside the frame as client_to_screen has it).
void desktop_to_client(Win* w, int dx, int dy, int& x, int& y) {
  // Side borders take half of fx each and the bottom the same; the rest of fy lies above the
  // client. With fx = 16 and fy = 39 the client starts 8 right and 31 down from the frame's
  // corner.
  const int fx = w->frame_extra_w, fy = w->frame_extra_h;
  x = dx - w->frame.left - fx / 2;
  y = dy - w->frame.top - (fy - fx / 2);
}

}  // namespace

int get_cursor_pos(void* window, int& x, int& y) {
  Win* w = as_win(window);
  int dx = 0, dy = 0;
  if (!w) return 0;
  const WindowMessage& d = WindowLayer.dispatching;
  // While a mouse message is handled, its own point is used, not where the pointer has moved
  // since. It is relative to the message's window, which may not be w, hence the way through
  // desktop pixels.
  if (is_mouse_message(d.message) && as_win(d.window)) {
    dx = GET_X_LPARAM(d.lparam);
    dy = GET_Y_LPARAM(d.lparam);
    client_to_screen(d.window, dx, dy);
  } else if (g_backend->cursor_pos) {
    // A backend that can report the pointer has the last word: its failure does not fall back to
    // the scripted position.
    if (!g_backend->cursor_pos(dx, dy)) return 0;
  } else if (SideEffects.cursor_scripted) {
    dx = SideEffects.cursor_x;
    dy = SideEffects.cursor_y;
  } else {
    return 0;
  }
  if (g_keys.cursor_clipped) {
    const Rect& c = g_keys.cursor_clip;
    // The last position allowed is right - 1. For an empty rectangle max raises the upper bound to
    // left, since std::clamp is undefined when the bounds cross.
    dx = std::clamp(dx, c.left, std::max(c.left, c.right - 1));
    dy = std::clamp(dy, c.top, std::max(c.top, c.bottom - 1));
  }
  desktop_to_client(w, dx, dy, x, y);
  return 1;
}

int set_cursor_pos(void* window, int x, int y) {
  Win* w = as_win(window);
  if (!w) return 0;
  SideEffects.events.push_back("cursor-pos:" + std::to_string(x) + "," + std::to_string(y));
  int dx = x, dy = y;
  client_to_screen(w, dx, dy);
  if (g_backend->set_cursor_pos) g_backend->set_cursor_pos(dx, dy);
  // Kept in desktop pixels and unclipped; get_cursor_pos applies the confinement when it reads.
  SideEffects.cursor_scripted = true;
  SideEffects.cursor_x = dx;
  SideEffects.cursor_y = dy;
  return 1;
}

void clip_cursor(const Rect* desktop_rect) {
  g_keys.cursor_clipped = desktop_rect ? 1 : 0;
  g_keys.cursor_clip = desktop_rect ? *desktop_rect : Rect{};
  SideEffects.events.push_back(desktop_rect ? "clip-cursor:on" : "clip-cursor:off");
}

int get_clip_cursor(Rect& out) {
  out = g_keys.cursor_clip;
  return g_keys.cursor_clipped;
}

int inject_mouse_message(void* window, unsigned message, int x, int y, unsigned keys,
                         int wheel_delta) {
  Win* w = as_win(window);
  if (!w || !is_mouse_message(message)) return 0;
  WindowMessage m;
  m.window = w;
  m.message = message;
  // The wheel delta goes in the high word: -120 is stored as 0xFF88 and is -120 again when read as
  // a signed 16-bit value.
  m.wparam = message == WM_MOUSEWHEEL ? MAKEWPARAM(keys, unsigned(wheel_delta)) : keys;
  m.lparam = MAKELPARAM(x, y);
  int dx = x, dy = y;
  client_to_screen(w, dx, dy);
  SideEffects.cursor_scripted = true;
  SideEffects.cursor_x = dx;
  SideEffects.cursor_y = dy;
  post_input_message(m);
  return 1;
}

void set_capture(void* window) {
  WindowLayer.capture = as_win(window);
  notify(WindowLayer.capture, WINDOW_CHANGED_CAPTURE);
}

void release_capture() {
  Win* w = WindowLayer.capture;
  // Cleared before the backend is told, so it finds no capture by then; w still names the window
  // that lost it.
  WindowLayer.capture = nullptr;
  notify(w, WINDOW_CHANGED_CAPTURE);
}

void* get_capture() { return WindowLayer.capture; }

// The handles of load_cursor are not part of this state and stay valid.
void reset_keys_state() { g_keys = KeysState{}; }
