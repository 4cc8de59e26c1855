// The seam between the window layer and a display backend (window_backend.h): the installed
// backend, and the input, geometry and activation a backend feeds back into the layer.
#include "platform/window_backend.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/window_internal.h"

namespace {

// Holds the installed backend and turns what it reports into layer state plus queued messages.
// Input updates the key table as it is posted, while geometry and activation changes update the
// window record first and then queue a notice. No window procedure is called here; handlers see
// the new state when the queue is dispatched later. This table has null hooks, which is why
// callers test a hook before using it.
const WindowBackend kHeadless{};

}  // namespace

const WindowBackend* g_backend = &kHeadless;

// Null selects kHeadless, so g_backend can be dereferenced without a null test.
void set_window_backend(const WindowBackend* backend) {
  g_backend = backend ? backend : &kHeadless;
}
const WindowBackend& window_backend() { return *g_backend; }
int window_backend_has_display() { return g_backend != &kHeadless ? 1 : 0; }

void post_input_message(const WindowMessage& msg) {
  WindowMessage m = msg;
  m.input = 1;
  m.time = clock_ms();
  auto set_key = [](int vk, int down) {
    if (vk < 0 || vk > 255) return;
    // Only a change from up to down counts as a press. A held key that repeats WM_KEYDOWN
    // therefore neither sets key_pressed again nor flips key_toggle back.
    if (down && !WindowLayer.key_down[size_t(vk)]) {
      WindowLayer.key_pressed[size_t(vk)] = 1;
      WindowLayer.key_toggle[size_t(vk)] ^= 1;
    }
    WindowLayer.key_down[size_t(vk)] = uint8_t(down ? 1 : 0);
  };
  switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: set_key(int(m.wparam & 0xFF), 1); break;
    case WM_KEYUP: case WM_SYSKEYUP: set_key(int(m.wparam & 0xFF), 0); break;
    case WM_LBUTTONDOWN: set_key(VK_LBUTTON, 1); break;
    case WM_LBUTTONUP: set_key(VK_LBUTTON, 0); break;
    case WM_RBUTTONDOWN: set_key(VK_RBUTTON, 1); break;
    case WM_RBUTTONUP: set_key(VK_RBUTTON, 0); break;
    case WM_MBUTTONDOWN: set_key(VK_MBUTTON, 1); break;
    case WM_MBUTTONUP: set_key(VK_MBUTTON, 0); break;
    default: break;
  }
  // Counted when the request is queued, before any handler has seen it.
  if (is_close_request(m))
    if (Win* w = as_win(m.window)) ++w->close_requests;
  WindowLayer.queue.push_back(m);
}

void set_key_table_state(int vk, int down) {
  if (vk < 0 || vk > 255) return;
  if (down && !WindowLayer.key_down[size_t(vk)]) WindowLayer.key_pressed[size_t(vk)] = 1;
  WindowLayer.key_down[size_t(vk)] = uint8_t(down ? 1 : 0);
}

int key_table_down(int vk) {
  return vk >= 0 && vk <= 255 && WindowLayer.key_down[size_t(vk)] ? 1 : 0;
}

void window_geometry_changed(void* window, const Rect& frame, int client_width,
                             int client_height, int minimised) {
  Win* w = as_win(window);
  if (!w) return;
  // Compared before the fields below are overwritten; afterwards the old size is lost.
  const bool resized = client_width != w->client_w || client_height != w->client_h;
  w->frame = frame;
  w->client_w = std::max(0, client_width);
  w->client_h = std::max(0, client_height);
  w->minimised = minimised ? 1 : 0;
  if (w->minimised) {
    w->client_w = w->client_h = 0;
  } else {
    // The border size is taken only from a window that is not minimised, so the last real value
    // survives minimising. A frame 816 wide around a client area 800 wide gives 16.
    w->frame_extra_w = std::max(0, frame.width() - w->client_w);
    w->frame_extra_h = std::max(0, frame.height() - w->client_h);
  }
  resize_surface(w);
  if (resized && w->redraw_on_size) invalidate_whole(w);
  WindowMessage m;
  m.window = w;
  m.message = WM_WINDOWPOSCHANGED;
  m.time = clock_ms();
  WindowLayer.queue.push_back(m);
}

void window_activation_changed(void* window, unsigned state) {
  Win* w = as_win(window);
  if (!w) return;
  // Only the current foreground window can clear the flag. If B's activation arrives before A's
  // deactivation, the foreground stays B.
  if (state == WA_INACTIVE) {
    if (WindowLayer.foreground == w) WindowLayer.foreground = nullptr;
  } else {
    WindowLayer.foreground = w;
  }
  WindowMessage m;
  m.window = w;
  m.message = WM_ACTIVATE;
  m.wparam = state;
  m.time = clock_ms();
  WindowLayer.queue.push_back(m);
}

void window_close_requested(void* window) {
  Win* w = as_win(window);
  if (!w) return;
  WindowMessage m;
  m.window = w;
  m.message = WM_CLOSE;
  // Goes through post_input_message so that the request is marked as user input and passes the
  // close-request count there.
  post_input_message(m);
}

void* window_native(void* window) {
  Win* w = as_win(window);
  return w ? w->native : nullptr;
}
void set_window_native(void* window, void* native) {
  if (Win* w = as_win(window)) w->native = native;
}
int window_kind(void* window) {
  Win* w = as_win(window);
  return w ? w->kind : -1;
}

// The pointers are a snapshot in template order; the layer still owns the windows. A null or
// unknown dialog gives an empty list.
std::vector<void*> dialog_controls(void* dialog) {
  std::vector<void*> out;
  if (Win* d = as_win(dialog))
    for (Win* c : d->controls) out.push_back(c);
  return out;
}

// Leaves out untouched when it returns 0, which includes windows that are not controls.
int get_control_state(void* control, ControlState& out) {
  Win* c = as_win(control);
  if (!c || c->kind != WINDOW_CONTROL) return 0;
  out.kind = c->control_kind;
  out.id = c->control_id;
  out.text = c->title;
  out.checked = c->checked;
  out.enabled = c->enabled;
  out.visible = c->visible;
  out.items = c->items;
  out.selection = c->selection;
  out.range_low = c->range_low;
  out.range_high = c->range_high;
  out.position = c->position;
  out.style = c->control_style;
  out.fill = c->fill;
  out.rect = c->control_rect;
  return 1;
}

int64_t next_timer_due() {
  // A negative value means that no timer has been seen yet, so the first one is taken whatever its
  // time.
  int64_t best = -1;
  for (const Timer& t : WindowLayer.timers)
    if (best < 0 || t.due < best) best = t.due;
  return best;
}
