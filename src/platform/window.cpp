// The window layer for every backend: windows, the queue, timers, paint, keys, menus,
// accelerators, boxes, dialogs and drops. Display work goes through the installed backend.
#include "platform/window.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window_backend.h"
#include "platform/window_internal.h"

WindowLayerState WindowLayer;

namespace {

const WindowBackend kHeadless{};
const WindowBackend* g_backend = &kHeadless;

constexpr int kDefaultClientW = 1024, kDefaultClientH = 768;
constexpr int kFrameDx = 16, kFrameDy = 39;
constexpr int kDesktopW = 1920, kDesktopH = 1080;

void notify(Win* w, int what) {
  if (w && g_backend->window_changed) g_backend->window_changed(w, what);
}

void notify_menu(void* menu) {
  if (menu && g_backend->menu_changed) g_backend->menu_changed(menu);
}

Menu* as_menu(void* menu) {
  auto* m = static_cast<Menu*>(menu);
  return m && WindowLayer.menus.count(m) ? m : nullptr;
}

bool owned_by(const Win* w, const Win* ancestor) {
  for (const Win* p = w; p; p = p->owner)
    if (p == ancestor) return true;
  return false;
}

void resize_surface(Win* w) {
  if (w->surface.width != w->client_w || w->surface.height != w->client_h)
    create_surface(w->surface, w->client_w, w->client_h);
}

void invalidate_whole(Win* w) {
  w->invalid = 1;
  w->invalid_rect = Rect{0, 0, w->client_w, w->client_h};
}

Win* paint_candidate(Win* filter) {
  for (Win* w : WindowLayer.creation_order)
    if (w->invalid && w->visible && !w->minimised && (!filter || owned_by(w, filter)))
      return w;
  return nullptr;
}

Timer* due_timer(Win* filter, int64_t now) {
  Timer* best = nullptr;
  for (Timer& t : WindowLayer.timers) {
    if (t.due > now) continue;
    if (filter && !owned_by(as_win(t.window), filter)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

// Takes the next message in priority order; 1 when one was there.
int take_message(WindowMessage& out, Win* filter, bool remove) {
  auto& q = WindowLayer.queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (filter && !owned_by(as_win(it->window), filter)) continue;
    out = *it;
    if (remove) q.erase(it);
    WindowLayer.last_message_time = out.time;
    return 1;
  }
  const int64_t now = clock_ms();
  if (WindowLayer.quit_posted) {
    out = WindowMessage{};
    out.message = WM_QUIT;
    out.wparam = uintptr_t(intptr_t(WindowLayer.quit_code));
    out.time = now;
    if (remove) WindowLayer.quit_posted = 0;
    return 1;
  }
  if (Win* w = paint_candidate(filter)) {
    out = WindowMessage{};
    out.window = w;
    out.message = WM_PAINT;
    out.time = now;
    return 1;
  }
  if (Timer* t = due_timer(filter, now)) {
    out = WindowMessage{};
    out.window = t->window;
    out.message = WM_TIMER;
    out.wparam = t->id;
    out.time = now;
    // One WM_TIMER however late; the next period counts from now. Taken or peeked alike.
    t->due = now + t->period;
    return 1;
  }
  return 0;
}

void remove_timers_of(Win* w) {
  auto& t = WindowLayer.timers;
  t.erase(std::remove_if(t.begin(), t.end(), [w](const Timer& x) { return x.window == w; }),
          t.end());
}

std::vector<MenuItem>* items_of(void* menu) {
  Menu* m = as_menu(menu);
  return m ? &m->items : nullptr;
}

// Finds an item by command id (searching submenus) or by position.
MenuItem* find_item(void* menu, unsigned item, unsigned by, void** holder = nullptr) {
  Menu* m = as_menu(menu);
  if (!m) return nullptr;
  if (by & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = m;
    return &m->items[item];
  }
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (holder) *holder = m;
      return &it;
    }
    if (it.submenu)
      if (MenuItem* found = find_item(it.submenu, item, by, holder)) return found;
  }
  return nullptr;
}

MenuItem make_item(unsigned flags, uintptr_t id_or_submenu, const std::string& text, int bmp) {
  MenuItem it;
  it.flags = flags & ~unsigned(MF_BYPOSITION);
  if (flags & MF_POPUP) {
    it.id = MENU_POPUP_ID;
    it.submenu = reinterpret_cast<void*>(id_or_submenu);
  } else if (flags & MF_SEPARATOR) {
    it.id = 0;
  } else {
    it.id = unsigned(id_or_submenu);
  }
  if (!(flags & MF_SEPARATOR)) it.text = text;
  it.bitmap = bmp;
  return it;
}

void set_control_kind_defaults(Win* c, const DialogControl& dc) {
  c->control_kind = dc.kind;
  c->control_style = dc.style;
  c->control_flags = dc.flags;
  c->fill = dc.fill;
  c->enabled = (dc.flags & DC_DISABLED) ? 0 : 1;
  Rect r{dc.x, dc.y, dc.x + dc.cx, dc.y + dc.cy};
  map_dialog_rect(r);
  c->control_rect = r;
}

Win* dialog_control(void* dialog, int id) {
  Win* d = as_win(dialog);
  if (!d) return nullptr;
  for (Win* c : d->controls)
    if (c->control_id == id) return c;
  return nullptr;
}

// Private messages of the layer: a tab or an up-down arrow the user chose, queued as input
// and turned into the WM_NOTIFY calls when taken (first parameter the control id, second
// the tab index or the delta).
constexpr unsigned kTabChosen = 0x03F0, kUpDownPressed = 0x03F1;

intptr_t call_window(Win* w, unsigned message, uintptr_t wparam, intptr_t lparam);

void notify_tab_choice(Win* d, int id, int index) {
  Win* c = dialog_control(d, id);
  if (!c || c->control_kind != CONTROL_TAB || index < 0 || size_t(index) >= c->items.size() ||
      index == c->selection)
    return;
  NMHDR h;
  h.hwndFrom = c;
  h.idFrom = uintptr_t(id);
  h.code = TCN_SELCHANGING;
  call_window(d, WM_NOTIFY, uintptr_t(id), intptr_t(reinterpret_cast<uintptr_t>(&h)));
  if (!as_win(d) || !as_win(c)) return;
  c->selection = index;
  notify(c, WINDOW_CHANGED_CONTROL);
  h.code = TCN_SELCHANGE;
  call_window(d, WM_NOTIFY, uintptr_t(id), intptr_t(reinterpret_cast<uintptr_t>(&h)));
}

void notify_updown(Win* d, int id, int delta) {
  Win* c = dialog_control(d, id);
  if (!c || c->control_kind != CONTROL_UPDOWN) return;
  NMUPDOWN u;
  u.hdr.hwndFrom = c;
  u.hdr.idFrom = uintptr_t(id);
  u.hdr.code = UDN_DELTAPOS;
  u.iPos = c->position;
  u.iDelta = delta;
  call_window(d, WM_NOTIFY, uintptr_t(id), intptr_t(reinterpret_cast<uintptr_t>(&u)));
}

// Dialog windows: the dialog procedure first, then the default handling of dialogs.
intptr_t call_window(Win* w, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (w->kind == WINDOW_DIALOG) {
    if (message == kTabChosen) {
      notify_tab_choice(w, int(wparam), int(lparam));
      return 0;
    }
    if (message == kUpDownPressed) {
      notify_updown(w, int(wparam), int(lparam));
      return 0;
    }
    intptr_t handled = w->proc ? w->proc(w, message, wparam, lparam) : 0;
    if (handled || !as_win(w)) return handled;
    if (message == WM_CLOSE) send_message(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    // A paint the procedure left alone is done: else it would come again at once.
    if (message == WM_PAINT) validate_window(w);
    return 0;
  }
  if (w->proc) return w->proc(w, message, wparam, lparam);
  return def_window_proc(w, message, wparam, lparam);
}

Win* new_window(const WindowSpec& window_desc) {
  auto* w = new Win;
  w->kind = window_desc.kind;
  w->class_name = window_desc.class_name;
  w->title = window_desc.title;
  w->proc = window_desc.proc;
  w->owner = as_win(window_desc.owner);
  w->menu = window_desc.menu;
  w->redraw_on_size = window_desc.redraw_on_size;
  w->accept_files = window_desc.accept_files;
  w->control_id = window_desc.control_id;
  int cw = kDefaultClientW, ch = kDefaultClientH;
  int dx = kFrameDx, dy = kFrameDy;
  if (window_desc.kind == WINDOW_CONTROL) dx = dy = 0;
  else get_frame_size(dx, dy);
  if (window_desc.width != CW_USEDEFAULT) cw = std::max(0, window_desc.width - dx);
  if (window_desc.height != CW_USEDEFAULT) ch = std::max(0, window_desc.height - dy);
  const int x = window_desc.x == CW_USEDEFAULT ? 40 : window_desc.x;
  const int y = window_desc.y == CW_USEDEFAULT ? 40 : window_desc.y;
  w->client_w = cw;
  w->client_h = ch;
  w->frame_extra_w = dx;
  w->frame_extra_h = dy;
  w->frame = Rect{x, y, x + cw + dx, y + ch + dy};
  w->class_cursor = load_cursor(IDC_ARROW);
  WindowLayer.windows.insert(w);
  WindowLayer.creation_order.push_back(w);
  return w;
}

}  // namespace

Win* as_win(void* window) {
  auto* w = static_cast<Win*>(window);
  return w && WindowLayer.windows.count(w) ? w : nullptr;
}

Win* main_top_level_window() {
  for (Win* w : WindowLayer.creation_order)
    if (w->kind == WINDOW_TOP_LEVEL && !w->owner && !w->destroying) return w;
  return nullptr;
}

// --------------------------------------------------------------------------------------
// Backend seam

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
  const bool resized = client_width != w->client_w || client_height != w->client_h;
  w->frame = frame;
  w->client_w = std::max(0, client_width);
  w->client_h = std::max(0, client_height);
  w->minimised = minimised ? 1 : 0;
  if (w->minimised) {
    w->client_w = w->client_h = 0;
  } else {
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

std::vector<void*> dialog_controls(void* dialog) {
  std::vector<void*> out;
  if (Win* d = as_win(dialog))
    for (Win* c : d->controls) out.push_back(c);
  return out;
}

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
  int64_t best = -1;
  for (const Timer& t : WindowLayer.timers)
    if (best < 0 || t.due < best) best = t.due;
  return best;
}

// --------------------------------------------------------------------------------------
// Windows

void* create_window(const WindowSpec& window_desc) {
  Win* w = new_window(window_desc);
  resize_surface(w);
  if (g_backend->window_created) g_backend->window_created(w);
  if (call_window(w, WM_CREATE, 0, window_desc.create_param) == -1) {
    destroy_window(w);
    return nullptr;
  }
  return as_win(w);
}

int destroy_window(void* window) {
  Win* w = as_win(window);
  if (!w || w->destroying) return 0;
  w->destroying = 1;
  // Owned windows first, the newest first.
  std::vector<Win*> owned;
  for (Win* o : WindowLayer.creation_order)
    if (o->owner == w) owned.push_back(o);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) destroy_window(*it);
  call_window(w, WM_DESTROY, 0, 0);
  remove_timers_of(w);
  auto& q = WindowLayer.queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [w](const WindowMessage& m) { return m.window == w; }),
          q.end());
  if (g_backend->window_destroyed) g_backend->window_destroyed(w);
  // A window's menu bar goes with it.
  if (w->menu) {
    void* menu = w->menu;
    w->menu = nullptr;
    destroy_menu(menu);
  }
  if (WindowLayer.foreground == w) WindowLayer.foreground = nullptr;
  if (WindowLayer.focus == w) WindowLayer.focus = nullptr;
  if (WindowLayer.capture == w) WindowLayer.capture = nullptr;
  if (Win* o = w->owner; o && as_win(o)) {
    auto& c = o->controls;
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
  }
  WindowLayer.windows.erase(w);
  auto& order = WindowLayer.creation_order;
  order.erase(std::remove(order.begin(), order.end(), w), order.end());
  delete w;
  return 1;
}

int is_window(void* window) { return as_win(window) ? 1 : 0; }

int show_window(void* window, int cmd) {
  Win* w = as_win(window);
  if (!w) return 0;
  const int was_visible = w->visible;
  const int was_min = w->minimised;
  w->visible = cmd == SW_HIDE ? 0 : 1;
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
    w->minimised = 1;
  else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED ||
           cmd == SW_SHOWDEFAULT)
    w->minimised = 0;
  notify(w, WINDOW_CHANGED_SHOW);
  if (w->kind != WINDOW_CONTROL && (w->minimised != was_min || w->visible != was_visible)) {
    if (w->minimised != was_min) {
      if (w->minimised) {
        w->client_w = w->client_h = 0;
      } else {
        w->client_w = std::max(0, w->frame.width() - w->frame_extra_w);
        w->client_h = std::max(0, w->frame.height() - w->frame_extra_h);
      }
      resize_surface(w);
    }
    if (w->visible && !w->minimised) invalidate_whole(w);
    send_message(w, WM_WINDOWPOSCHANGED, 0, 0);
  }
  return was_visible;
}

int is_window_visible(void* window) {
  Win* w = as_win(window);
  return w && w->visible ? 1 : 0;
}

int is_iconic(void* window) {
  Win* w = as_win(window);
  return w && w->minimised ? 1 : 0;
}

int get_window_placement(void* window, Rect& normal, int& show) {
  Win* w = as_win(window);
  if (!w) return 0;
  normal = w->frame;  // a minimised window keeps its restored frame
  show = w->minimised ? SW_SHOWMINIMIZED : w->visible ? SW_SHOWNORMAL : SW_HIDE;
  return 1;
}

int enable_window(void* window, int enable) {
  Win* w = as_win(window);
  if (!w) return 0;
  const int was_disabled = w->enabled ? 0 : 1;
  w->enabled = enable ? 1 : 0;
  if (was_disabled == w->enabled) notify(w, w->kind == WINDOW_CONTROL ? WINDOW_CHANGED_CONTROL
                                                                      : WINDOW_CHANGED_ENABLE);
  return was_disabled;
}

int is_window_enabled(void* window) {
  Win* w = as_win(window);
  return w && w->enabled ? 1 : 0;
}

void* get_owner(void* window) {
  Win* w = as_win(window);
  return w ? w->owner : nullptr;
}
intptr_t get_window_user_data(void* window) {
  Win* w = as_win(window);
  return w ? w->user_data : 0;
}
void set_window_user_data(void* window, intptr_t data) {
  if (Win* w = as_win(window)) w->user_data = data;
}
int get_control_id(void* window) {
  Win* w = as_win(window);
  return w ? w->control_id : 0;
}

int get_client_rect(void* window, Rect& out) {
  Win* w = as_win(window);
  if (!w) return 0;
  out = Rect{0, 0, w->client_w, w->client_h};
  return 1;
}

int client_to_screen(void* window, int& x, int& y) {
  Win* w = as_win(window);
  if (!w) return 0;
  const int fx = w->frame_extra_w, fy = w->frame_extra_h;
  x += w->frame.left + fx / 2;
  y += w->frame.top + (fy - fx / 2);
  return 1;
}

int get_window_rect(void* window, Rect& out) {
  Win* w = as_win(window);
  if (!w) return 0;
  out = w->frame;
  return 1;
}

int move_window(void* window, int x, int y, int width, int height, int repaint) {
  Win* w = as_win(window);
  if (!w) return 0;
  if (w->kind == WINDOW_CONTROL) {
    w->control_rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    notify(w, WINDOW_CHANGED_CONTROL);
    return 1;
  }
  // The window keeps its own frame around the client: a dialog's differs from the main
  // window's (no menu bar) and may be none at all.
  const int dx = w->frame_extra_w, dy = w->frame_extra_h;
  w->frame = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  const int cw = w->minimised ? 0 : std::max(0, width - dx);
  const int ch = w->minimised ? 0 : std::max(0, height - dy);
  const bool resized = cw != w->client_w || ch != w->client_h;
  w->client_w = cw;
  w->client_h = ch;
  resize_surface(w);
  if ((resized && w->redraw_on_size) || repaint) invalidate_whole(w);
  notify(w, WINDOW_CHANGED_GEOMETRY);
  send_message(w, WM_WINDOWPOSCHANGED, 0, 0);
  return 1;
}

void get_desktop_rect(Rect& out) {
  if (g_backend->desktop_rect) {
    g_backend->desktop_rect(out);
    return;
  }
  out = Rect{0, 0, kDesktopW, kDesktopH};
}

void get_frame_size(int& dx, int& dy) {
  if (g_backend->frame_size) {
    g_backend->frame_size(dx, dy);
    return;
  }
  dx = kFrameDx;
  dy = kFrameDy;
}

int mouse_wheel_present() {
  return g_backend->mouse_wheel_present ? g_backend->mouse_wheel_present() : 0;
}

unsigned register_window_message(const std::string& name) {
  if (name.empty()) return 0;
  auto it = WindowLayer.registered.find(name);
  if (it != WindowLayer.registered.end()) return it->second;
  if (WindowLayer.next_registered > 0xFFFF) return 0;
  return WindowLayer.registered[name] = WindowLayer.next_registered++;
}

void* find_window(const std::string& class_name, const std::string& title) {
  for (Win* w : WindowLayer.creation_order)
    if ((class_name.empty() || w->class_name == class_name) &&
        (title.empty() || w->title == title) && w->kind != WINDOW_CONTROL)
      return w;
  return nullptr;
}

int is_tool_window(void* window) {
  Win* w = as_win(window);
  if (!w || w->dialog_template == 0) return 0;
  const DialogTemplate* t = find_dialog_template(w->dialog_template);
  return t && t->tool_window ? 1 : 0;
}

int is_popup_window(void* window) {
  Win* w = as_win(window);
  if (!w || w->dialog_template == 0) return 0;
  const DialogTemplate* t = find_dialog_template(w->dialog_template);
  return t && t->popup ? 1 : 0;
}

std::vector<void*> top_level_windows() {
  std::vector<void*> out;
  for (Win* w : WindowLayer.creation_order)
    if (w->kind != WINDOW_CONTROL && w->kind != WINDOW_CHILD) out.push_back(w);
  return out;
}

std::string get_class_name(void* window) {
  Win* w = as_win(window);
  return w ? w->class_name : std::string();
}

// --------------------------------------------------------------------------------------
// Queue

int post_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (window && !as_win(window)) return 0;
  WindowMessage m;
  m.window = window;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = clock_ms();
  WindowLayer.queue.push_back(m);
  return 1;
}

intptr_t send_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  Win* w = as_win(window);
  if (!w) return 0;
  return call_window(w, message, wparam, lparam);
}

void post_quit_message(int exit_code) {
  WindowLayer.quit_posted = 1;
  WindowLayer.quit_code = exit_code;
}

namespace {

// What was drawn on the windows' surfaces outside their paints (a run drawing the path,
// the tool, a drag's box) is shown once the toolkit next looks at its events.
void schedule_surface_damage() {
  if (!g_backend->schedule_present) return;
  for (Win* w : WindowLayer.creation_order) {
    const CanvasRect d = take_surface_damage(w->surface);
    if (d.right > d.left && d.bottom > d.top && w->visible)
      schedule_window_present(w, Rect{d.left, d.top, d.right, d.bottom});
  }
}

int wait_backend_events(int timeout_ms) {
  schedule_surface_damage();
  return g_backend->wait_events(timeout_ms);
}

}  // namespace

int get_message(WindowMessage& out, void* window) {
  Win* filter = window ? as_win(window) : nullptr;
  for (;;) {
    if (take_message(out, filter, true)) return out.message == WM_QUIT ? 0 : 1;
    if (g_backend->wait_events) {
      const int64_t due = next_timer_due();
      int timeout = -1;
      if (due >= 0) timeout = int(std::clamp<int64_t>(due - clock_ms(), 0, 1 << 30));
      wait_backend_events(timeout);
    } else {
      headless_wait_for_message(0);
    }
  }
}

int peek_message(WindowMessage& out, void* window, unsigned remove) {
  Win* filter = window ? as_win(window) : nullptr;
  if (take_message(out, filter, (remove & PM_REMOVE) != 0)) return 1;
  if (g_backend->wait_events) {
    wait_backend_events(0);
    return take_message(out, filter, (remove & PM_REMOVE) != 0);
  }
  return 0;
}

int translate_message(const WindowMessage& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.character == 0)
    return 0;
  WindowMessage c = msg;
  c.message = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wparam = msg.character;
  c.time = clock_ms();
  // Right after the key, ahead of what came later.
  auto& q = WindowLayer.queue;
  q.push_front(c);
  return 1;
}

intptr_t dispatch_message(const WindowMessage& msg) {
  Win* w = as_win(msg.window);
  if (!w) return 0;
  // User input never reaches a disabled window (nor a control of a disabled dialog).
  if (msg.input) {
    if (!w->enabled) return 0;
    if (w->kind == WINDOW_CONTROL && w->owner && !w->owner->enabled) return 0;
  }
  const WindowMessage outer = WindowLayer.dispatching;
  WindowLayer.dispatching = msg;
  const intptr_t result = call_window(w, msg.message, msg.wparam, msg.lparam);
  WindowLayer.dispatching = outer;
  return result;
}

intptr_t def_window_proc(void* window, unsigned message, uintptr_t, intptr_t) {
  Win* w = as_win(window);
  if (!w) return 0;
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      send_message(w, WM_MOVE, 0, MAKELPARAM(w->frame.left, w->frame.top));
      if (!as_win(w)) return 0;
      send_message(w, WM_SIZE, w->minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
                   MAKELPARAM(w->client_w, w->client_h));
      return 0;
    }
    case WM_CLOSE: destroy_window(w); return 0;
    case WM_PAINT: {
      PaintInfo p;
      begin_paint(w, p);
      end_paint(w, p);
      return 0;
    }
    default: return 0;
  }
}

int64_t get_message_time() { return WindowLayer.last_message_time; }

void run_modal_loop(void* owner, const std::function<bool()>& done) {
  Win* o = as_win(owner);
  const int was_disabled = o ? enable_window(o, 0) : 1;
  ++WindowLayer.modal_depth;
  while (!done()) {
    WindowMessage m;
    if (peek_message(m, nullptr, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        post_quit_message(int(intptr_t(m.wparam)));
        break;
      }
      translate_message(m);
      dispatch_message(m);
      continue;
    }
    if (done()) break;
    if (g_backend->wait_events) {
      const int64_t due = next_timer_due();
      int timeout = 50;
      if (due >= 0) timeout = int(std::clamp<int64_t>(due - clock_ms(), 0, 50));
      wait_backend_events(timeout);
    } else if (!headless_wait_for_message(1)) {
      break;
    }
  }
  --WindowLayer.modal_depth;
  if (o && as_win(o) && !was_disabled) enable_window(o, 1);
}

// --------------------------------------------------------------------------------------
// Timers

uintptr_t set_timer(void* window, uintptr_t id, unsigned elapse_ms) {
  void* w = window;
  if (!w && id == 0) id = WindowLayer.next_thread_timer++;
  if (w && id == 0) return 0;
  SideEffects.timers.push_back({id, elapse_ms, false});
  SideEffects.events.push_back("timer:" + std::to_string(id));
  const int64_t period = elapse_ms < 10 ? 10 : int64_t(elapse_ms);
  const int64_t due = clock_ms() + period;
  for (Timer& t : WindowLayer.timers)
    if (t.window == w && t.id == id) {
      t.period = period;
      t.due = due;
      return id;
    }
  WindowLayer.timers.push_back(Timer{w, id, period, due});
  return id;
}

int kill_timer(void* window, uintptr_t id) {
  void* w = window;
  SideEffects.timers.push_back({id, 0, true});
  SideEffects.events.push_back("kill-timer:" + std::to_string(id));
  auto& ts = WindowLayer.timers;
  for (auto it = ts.begin(); it != ts.end(); ++it)
    if (it->window == w && it->id == id) {
      ts.erase(it);
      return 1;
    }
  return 0;
}

// --------------------------------------------------------------------------------------
// Title, paint

void set_window_title(void* window, const std::string& title) {
  SideEffects.titles.push_back(title);
  SideEffects.events.push_back("title:" + title);
  if (Win* w = as_win(window)) {
    w->title = title;
    notify(w, w->kind == WINDOW_CONTROL ? WINDOW_CHANGED_CONTROL : WINDOW_CHANGED_TITLE);
  }
}

std::string get_window_title(void* window) {
  Win* w = as_win(window);
  return w ? w->title : std::string();
}

void invalidate_window(void* window) {
  ++SideEffects.invalidations;
  SideEffects.events.push_back("invalidate");
  if (Win* w = as_win(window)) invalidate_whole(w);
}

void invalidate_rect(void* window, const Rect* rect) {
  Win* w = as_win(window);
  if (!w) return;
  if (!rect) {
    invalidate_whole(w);
    return;
  }
  Rect r{std::max(0, rect->left), std::max(0, rect->top), std::min(w->client_w, rect->right),
         std::min(w->client_h, rect->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!w->invalid) {
    w->invalid = 1;
    w->invalid_rect = r;
    return;
  }
  Rect& u = w->invalid_rect;
  u = Rect{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
           std::max(u.bottom, r.bottom)};
}

void validate_window(void* window) {
  if (Win* w = as_win(window)) w->invalid = 0;
}

void update_window(void* window) {
  ++SideEffects.updates;
  SideEffects.events.push_back("update");
  Win* w = as_win(window);
  if (w && w->invalid && w->visible && !w->minimised) send_message(w, WM_PAINT, 0, 0);
}

int get_update_rect(void* window, Rect& out) {
  Win* w = as_win(window);
  if (!w || !w->invalid) return 0;
  out = w->invalid_rect;
  return 1;
}

Surface* get_window_surface(void* window) {
  Win* w = as_win(window);
  if (!w) return nullptr;
  resize_surface(w);
  return &w->surface;
}

Surface* begin_paint(void* window, PaintInfo& paint) {
  Win* w = as_win(window);
  paint = PaintInfo{};
  if (!w) return nullptr;
  resize_surface(w);
  paint.surface = &w->surface;
  paint.paint_rect = w->invalid ? w->invalid_rect : Rect{};
  w->invalid = 0;
  return paint.surface;
}

void end_paint(void* window, const PaintInfo& paint) {
  Win* w = as_win(window);
  if (!w) return;
  w->invalid = 0;
  // The painted rectangle and whatever else was drawn on the surface meanwhile.
  Rect shown = paint.paint_rect;
  const CanvasRect d = take_surface_damage(w->surface);
  if (d.right > d.left && d.bottom > d.top) {
    if (shown.width() <= 0 || shown.height() <= 0) {
      shown = Rect{d.left, d.top, d.right, d.bottom};
    } else {
      shown.left = std::min(shown.left, d.left);
      shown.top = std::min(shown.top, d.top);
      shown.right = std::max(shown.right, d.right);
      shown.bottom = std::max(shown.bottom, d.bottom);
    }
  }
  if (g_backend->present && shown.width() > 0 && shown.height() > 0)
    g_backend->present(w, shown);
}

void present_window_rect(void* window, const Rect& rect) {
  Win* w = as_win(window);
  if (w && g_backend->present) g_backend->present(w, rect);
}

void schedule_window_present(void* window, const Rect& rect) {
  Win* w = as_win(window);
  if (!w || rect.right <= rect.left || rect.bottom <= rect.top) return;
  ++SideEffects.scheduled_presents;
  if (g_backend->schedule_present) g_backend->schedule_present(w, rect);
}

// --------------------------------------------------------------------------------------
// Keys, foreground, focus, cursor, capture

int16_t get_async_key_state(int vk) {
  if (vk < 0 || vk > 255) return 0;
  if (g_backend->poll_events) {
    const int64_t now = clock_ms();
    if (now - WindowLayer.last_poll >= 10 || now < WindowLayer.last_poll) {
      WindowLayer.last_poll = now;
      schedule_surface_damage();
      g_backend->poll_events();
    }
  }
  const size_t k = size_t(vk);
  const int read = ++SideEffects.key_reads[k];
  const bool tapped = SideEffects.key_tap_at_read[k] == read;
  const bool down = SideEffects.keys_down[k] || tapped || WindowLayer.key_down[k];
  const bool pressed = WindowLayer.key_pressed[k] || tapped;
  WindowLayer.key_pressed[k] = 0;
  return int16_t((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

void forget_key_press(int vk) {
  if (vk >= 0 && vk <= 255) WindowLayer.key_pressed[size_t(vk)] = 0;
}

int16_t get_key_state(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const size_t k = size_t(vk);
  const bool down = SideEffects.keys_down[k] || WindowLayer.key_down[k];
  return int16_t((down ? 0x8000 : 0) | (WindowLayer.key_toggle[k] & 1));
}

int is_foreground_window(void* window) {
  if (!window_backend_has_display()) return SideEffects.foreground ? 1 : 0;
  Win* fg = WindowLayer.foreground;
  return fg && (!window || fg == as_win(window)) ? 1 : 0;
}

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
  auto it = handles.find(id);
  if (it == handles.end()) it = handles.emplace(id, id).first;
  return &it->second;
}

void set_window_cursor(void* cursor) {
  SideEffects.cursors.push_back(cursor);
  SideEffects.events.push_back("cursor");
  WindowLayer.cursor = cursor;
  notify(static_cast<Win*>(get_active_window()), WINDOW_CHANGED_CURSOR);
}

void set_class_cursor(void* window, void* cursor) {
  if (Win* w = as_win(window)) {
    w->class_cursor = cursor;
    notify(w, WINDOW_CHANGED_CURSOR);
  }
}

void* get_current_cursor() {
  if (WindowLayer.cursor) return WindowLayer.cursor;
  Win* w = static_cast<Win*>(get_active_window());
  return w ? w->class_cursor : nullptr;
}

namespace {

bool is_mouse_message(unsigned m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) || m == WM_MOUSEWHEEL;
}

// Desktop to client of w (the client sits inside the frame as client_to_screen has it).
void desktop_to_client(Win* w, int dx, int dy, int& x, int& y) {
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
  if (is_mouse_message(d.message) && as_win(d.window)) {
    dx = GET_X_LPARAM(d.lparam);
    dy = GET_Y_LPARAM(d.lparam);
    client_to_screen(d.window, dx, dy);
  } else if (g_backend->cursor_pos) {
    if (!g_backend->cursor_pos(dx, dy)) return 0;
  } else if (SideEffects.cursor_scripted) {
    dx = SideEffects.cursor_x;
    dy = SideEffects.cursor_y;
  } else {
    return 0;
  }
  if (WindowLayer.cursor_clipped) {
    const Rect& c = WindowLayer.cursor_clip;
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
  SideEffects.cursor_scripted = true;
  SideEffects.cursor_x = dx;
  SideEffects.cursor_y = dy;
  return 1;
}

void clip_cursor(const Rect* desktop_rect) {
  WindowLayer.cursor_clipped = desktop_rect ? 1 : 0;
  WindowLayer.cursor_clip = desktop_rect ? *desktop_rect : Rect{};
  SideEffects.events.push_back(desktop_rect ? "clip-cursor:on" : "clip-cursor:off");
}

int get_clip_cursor(Rect& out) {
  out = WindowLayer.cursor_clip;
  return WindowLayer.cursor_clipped;
}

int inject_mouse_message(void* window, unsigned message, int x, int y, unsigned keys,
                         int wheel_delta) {
  Win* w = as_win(window);
  if (!w || !is_mouse_message(message)) return 0;
  WindowMessage m;
  m.window = w;
  m.message = message;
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
  WindowLayer.capture = nullptr;
  notify(w, WINDOW_CHANGED_CAPTURE);
}

void* get_capture() { return WindowLayer.capture; }

// --------------------------------------------------------------------------------------
// Menus

void* create_menu() {
  auto* m = new Menu;
  m->bar = 1;
  WindowLayer.menus.insert(m);
  return m;
}

void* create_popup_menu() {
  auto* m = new Menu;
  WindowLayer.menus.insert(m);
  return m;
}

namespace {
void fill_menu_from_template(void* bar, const std::vector<MenuTemplateItem>& items) {
  std::vector<void*> stack{bar};
  for (const MenuTemplateItem& t : items) {
    if (t.depth < 0 || size_t(t.depth) >= stack.size()) continue;  // malformed: skipped
    stack.resize(size_t(t.depth) + 1);
    void* parent = stack.back();
    if (t.flags & MF_POPUP) {
      void* sub = create_popup_menu();
      append_menu(parent, t.flags, reinterpret_cast<uintptr_t>(sub), t.text, t.bitmap);
      stack.push_back(sub);
    } else {
      append_menu(parent, t.flags, t.id, t.text ? t.text : "", t.bitmap);
    }
  }
}
}  // namespace

void* load_menu_template(const std::vector<MenuTemplateItem>& items) {
  void* bar = create_menu();
  fill_menu_from_template(bar, items);
  return bar;
}

void* load_popup_menu_template(const std::vector<MenuTemplateItem>& items) {
  void* popup = create_popup_menu();
  fill_menu_from_template(popup, items);
  return popup;
}

int destroy_menu(void* menu) {
  Menu* m = as_menu(menu);
  if (!m) return 0;
  for (MenuItem& it : m->items)
    if (it.submenu) destroy_menu(it.submenu);
  WindowLayer.menus.erase(m);
  for (Win* w : WindowLayer.creation_order)
    if (w->menu == m) w->menu = nullptr;
  delete m;
  return 1;
}

int is_menu(void* menu) { return as_menu(menu) ? 1 : 0; }

int append_menu(void* menu, unsigned flags, uintptr_t id_or_submenu, const std::string& text,
                int bitmap) {
  auto* items = items_of(menu);
  if (!items) return 0;
  items->push_back(make_item(flags, id_or_submenu, text, bitmap));
  notify_menu(menu);
  return 1;
}

int insert_menu(void* menu, unsigned position, unsigned flags, uintptr_t id_or_submenu,
                const std::string& text, int bitmap) {
  Menu* m = as_menu(menu);
  if (!m) return 0;
  MenuItem it = make_item(flags, id_or_submenu, text, bitmap);
  if (flags & MF_BYPOSITION) {
    const size_t at = std::min<size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + std::ptrdiff_t(at), it);
    notify_menu(m);
    return 1;
  }
  void* holder = nullptr;
  MenuItem* before = find_item(m, position, MF_BYCOMMAND, &holder);
  if (!before) {
    m->items.push_back(it);
    notify_menu(m);
    return 1;
  }
  auto& v = static_cast<Menu*>(holder)->items;
  v.insert(v.begin() + (before - v.data()), it);
  notify_menu(holder);
  return 1;
}

int delete_menu(void* menu, unsigned item, unsigned by) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, by, &holder);
  if (!it) return 0;
  auto& v = static_cast<Menu*>(holder)->items;
  void* sub = it->submenu;
  v.erase(v.begin() + (it - v.data()));
  if (sub) destroy_menu(sub);
  notify_menu(holder);
  return 1;
}

int set_menu_item_text(void* menu, unsigned item, unsigned by, const std::string& text) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, by, &holder);
  if (!it) return 0;
  it->text = text;
  notify_menu(holder);
  return 1;
}

std::string get_menu_item_text(void* menu, unsigned item, unsigned by) {
  MenuItem* it = find_item(menu, item, by);
  return it ? it->text : std::string();
}

int get_menu_item_count(void* menu) {
  auto* items = items_of(menu);
  return items ? int(items->size()) : -1;
}

unsigned get_menu_item_id(void* menu, int position) {
  auto* items = items_of(menu);
  if (!items || position < 0 || size_t(position) >= items->size()) return MENU_NOT_FOUND;
  return (*items)[size_t(position)].id;
}

void* get_sub_menu(void* menu, int position) {
  auto* items = items_of(menu);
  if (!items || position < 0 || size_t(position) >= items->size()) return nullptr;
  return (*items)[size_t(position)].submenu;
}

int get_menu_item(void* menu, unsigned item, unsigned by, MenuItem& out) {
  MenuItem* it = find_item(menu, item, by);
  if (!it) return 0;
  out = *it;
  return 1;
}

unsigned enable_menu_item_by(void* menu, unsigned item, unsigned flags) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, flags, &holder);
  if (!it) return MENU_NOT_FOUND;
  const unsigned before = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~unsigned(MF_GRAYED | MF_DISABLED)) |
              (flags & (MF_GRAYED | MF_DISABLED));
  notify_menu(holder);
  return before;
}

unsigned check_menu_item_by(void* menu, unsigned item, unsigned flags) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, flags, &holder);
  if (!it) return MENU_NOT_FOUND;
  const unsigned before = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~unsigned(MF_CHECKED)) | (flags & MF_CHECKED);
  notify_menu(holder);
  return before;
}

unsigned get_menu_state(void* menu, unsigned item, unsigned by) {
  MenuItem* it = find_item(menu, item, by);
  return it ? it->flags : MENU_NOT_FOUND;
}

int set_menu(void* window, void* menu) {
  Win* w = as_win(window);
  if (!w) return 0;
  w->menu = as_menu(menu);
  notify(w, WINDOW_CHANGED_MENU);
  return 1;
}

void* get_menu(void* window) {
  Win* w = as_win(window);
  return w ? w->menu : nullptr;
}

void enable_menu_item(void* menu, unsigned id, int enabled) {
  SideEffects.menu_items[id].greyed = enabled ? 0 : 1;
  enable_menu_item_by(menu, id, enabled ? MF_ENABLED : MF_GRAYED);
}

void check_menu_item(void* menu, unsigned id, int checked) {
  SideEffects.menu_items[id].checked = checked ? 1 : 0;
  check_menu_item_by(menu, id, checked ? MF_CHECKED : MF_UNCHECKED);
}

void draw_menu_bar(void* window) {
  ++SideEffects.menu_bar_draws;
  if (Win* w = as_win(window)) notify(w, WINDOW_CHANGED_MENU);
}

int menu_item_greyed(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.greyed;
}

int menu_item_checked(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.checked;
}

namespace {
void* g_open_popup = nullptr;  // the popup menu last tracked
}

int choose_menu_item(void* window, unsigned id) {
  Win* w = as_win(window);
  if (!w) return 0;
  MenuItem* it = find_item(w->menu, id, MF_BYCOMMAND);
  if (!it && g_open_popup) it = find_item(g_open_popup, id, MF_BYCOMMAND);
  if (!it || (it->flags & (MF_GRAYED | MF_DISABLED))) return 0;
  WindowMessage m;
  m.window = w;
  m.message = WM_COMMAND;
  m.wparam = MAKEWPARAM(id, 0);
  post_input_message(m);
  return 1;
}

void menu_opened(void* window, void* menu, int position) {
  Win* w = as_win(window);
  if (!w) return;
  WindowMessage m;
  m.window = w;
  m.message = WM_INITMENUPOPUP;
  m.wparam = reinterpret_cast<uintptr_t>(menu);
  m.lparam = position;
  post_input_message(m);
  m.message = WM_MENUSELECT;
  m.wparam = MAKEWPARAM(unsigned(position), MF_POPUP);
  m.lparam = intptr_t(reinterpret_cast<uintptr_t>(w->menu));
  post_input_message(m);
}

int track_popup_menu(void* menu, int x, int y, void* window) {
  if (!as_menu(menu) || !as_win(window)) return 0;
  SideEffects.events.push_back("popup-menu");
  g_open_popup = menu;
  if (g_backend->popup_menu) return g_backend->popup_menu(menu, x, y, window);
  if (!SideEffects.scripted_popup_choices.empty()) {
    const unsigned id = SideEffects.scripted_popup_choices.front();
    SideEffects.scripted_popup_choices.pop_front();
    if (id != 0) choose_menu_item(window, id);
  }
  return 1;
}

// --------------------------------------------------------------------------------------
// Accelerators

int translate_accelerator(void* window, const std::vector<Accelerator>& table,
                          const WindowMessage& msg) {
  Win* w = as_win(window);
  if (!w || !w->enabled) return 0;
  const unsigned m = msg.message;
  const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  const bool alt = m == WM_SYSKEYDOWN || m == WM_SYSCHAR || (msg.lparam & KF_ALTDOWN_BIT);
  const bool shift = (get_key_state(VK_SHIFT) & 0x8000) != 0;
  const bool ctrl = (get_key_state(VK_CONTROL) & 0x8000) != 0;
  for (const Accelerator& a : table) {
    if (a.flags & FVIRTKEY) {
      if (!key || a.key != (msg.wparam & 0xFFFF)) continue;
      if (bool(a.flags & FSHIFT) != shift || bool(a.flags & FCONTROL) != ctrl ||
          bool(a.flags & FALT) != alt)
        continue;
    } else {
      if (!chr || a.key != (msg.wparam & 0xFFFF)) continue;
      if (bool(a.flags & FALT) != alt) continue;
    }
    send_message(w, WM_COMMAND, MAKEWPARAM(a.command, 1), 0);
    return 1;
  }
  return 0;
}

// --------------------------------------------------------------------------------------
// Message boxes

int message_box_default_answer(unsigned type) {
  unsigned buttons = type & 0xF;
  int def = (type & 0xF00) >> 8;  // 0 first, 1 second, 2 third button
  switch (buttons) {
    case MB_OKCANCEL: return def == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return def == 1 ? IDRETRY : def == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL: return def == 1 ? IDNO : def == 2 ? IDCANCEL : IDYES;
    case MB_YESNO: return def == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return def == 1 ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

int message_box(const std::string& text, const std::string& caption, unsigned type) {
  return message_box_owned(get_active_window(), text, caption, type);
}

int message_box_owned(void* owner, const std::string& text, const std::string& caption,
                      unsigned type) {
  SideEffects.events.push_back("box:" + caption);
  int answer = 0;
  if (g_backend->box_open) {
    if (int box = g_backend->box_open(owner, text, caption, type); box > 0) {
      run_modal_loop(owner, [&] { return (answer = g_backend->box_answer(box)) != 0; });
      if (g_backend->box_close) g_backend->box_close(box);
    }
    if (answer == 0) answer = message_box_default_answer(type);
  } else {
    if (SideEffects.boxes_to_stderr)
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    answer = headless_message_box(owner, type);
  }
  SideEffects.boxes.push_back({caption, text, type, answer});
  return answer;
}

// --------------------------------------------------------------------------------------
// Dialogs

void register_dialog_template(const DialogTemplate& t) { WindowLayer.templates[t.id] = t; }

const DialogTemplate* find_dialog_template(int id) {
  auto it = WindowLayer.templates.find(id);
  return it == WindowLayer.templates.end() ? nullptr : &it->second;
}

void map_dialog_rect(Rect& r) {
  int bx = DIALOG_BASE_X, by = DIALOG_BASE_Y;
  if (g_backend->dialog_base_units) g_backend->dialog_base_units(bx, by);
  r.left = r.left * bx / 4;
  r.right = r.right * bx / 4;
  r.top = r.top * by / 8;
  r.bottom = r.bottom * by / 8;
}

namespace {

// Where a dialog of this frame size opens: centred on its owner (on the desktop without
// one), moved inside the desktop. A procedure that gives its own position moves it after.
void dialog_origin(void* owner, int width, int height, int& x, int& y) {
  Rect desk;
  get_desktop_rect(desk);
  Rect around = desk;
  if (as_win(owner)) get_window_rect(owner, around);
  x = around.left + (around.width() - width) / 2;
  y = around.top + (around.height() - height) / 2;
  x = std::max(desk.left, std::min(x, desk.right - width));
  y = std::max(desk.top, std::min(y, desk.bottom - height));
}

Win* build_dialog(const DialogTemplate& t, void* owner, DialogProc proc, int modal) {
  Rect r{0, 0, t.cx, t.cy};
  map_dialog_rect(r);
  WindowSpec window_desc;
  window_desc.class_name = "#32770";
  window_desc.title = t.caption;
  window_desc.owner = owner;
  window_desc.kind = WINDOW_DIALOG;
  int dx = 0, dy = 0;
  get_frame_size(dx, dy);
  window_desc.width = r.width() + dx;
  window_desc.height = r.height() + dy;
  dialog_origin(owner, window_desc.width, window_desc.height, window_desc.x, window_desc.y);
  window_desc.redraw_on_size = 0;
  Win* d = new_window(window_desc);
  d->dialog_template = t.id;
  d->dialog_modal = modal;
  for (const DialogControl& dc : t.controls) {
    WindowSpec cs;
    cs.class_name = "control";
    cs.title = dc.text;
    cs.owner = d;
    cs.kind = WINDOW_CONTROL;
    cs.control_id = dc.id;
    cs.redraw_on_size = 0;
    Win* c = new_window(cs);
    set_control_kind_defaults(c, dc);
    c->visible = (dc.flags & DC_HIDDEN) ? 0 : 1;
    d->controls.push_back(c);
  }
  resize_surface(d);
  d->proc = proc;
  if (g_backend->window_created) g_backend->window_created(d);
  if (WindowLayer.dialog_init) WindowLayer.dialog_init(d);
  return d;
}

}  // namespace

namespace {

// Nothing queued and nothing to paint: a headless dialog may take its next step.
bool layer_idle() {
  return WindowLayer.queue.empty() && !WindowLayer.quit_posted && !paint_candidate(nullptr);
}

DialogRecord dialog_record(Win* d, int template_id, intptr_t result) {
  DialogRecord r;
  r.template_id = template_id;
  r.result = result;
  if (d) {
    r.title = d->title;
    r.topmost = d->topmost;
    for (Win* c : d->controls) r.controls.push_back(control_record(c));
    r.reads = std::move(d->dialog_reads);
  }
  return r;
}

}  // namespace

ControlRecord control_record(const Win* c) {
  ControlRecord r;
  r.id = c->control_id;
  r.kind = c->control_kind;
  r.text = c->title;
  r.checked = c->checked;
  r.enabled = c->enabled;
  r.visible = c->visible;
  r.selection = c->selection;
  r.items = c->items;
  r.fill = c->fill;
  return r;
}

intptr_t dialog_box(int template_id, void* owner, DialogProc proc, intptr_t init_param) {
  SideEffects.events.push_back("dialog:" + std::to_string(template_id));
  std::vector<DialogStep> steps;
  bool scripted = false;
  if (!window_backend_has_display()) {
    auto it = SideEffects.scripted_dialogs.find(template_id);
    if (it != SideEffects.scripted_dialogs.end() && !it->second.empty()) {
      steps = std::move(it->second.front());
      it->second.pop_front();
      scripted = true;
    }
  }
  const DialogTemplate* t = find_dialog_template(template_id);
  if (!t) {
    intptr_t result = IDCANCEL;
    if (scripted) {
      for (const DialogStep& st : steps)
        if (st.kind == STEP_OK || st.kind == STEP_CANCEL)
          result = st.kind == STEP_OK ? IDOK : IDCANCEL;
    } else if (!SideEffects.scripted_dialog_results.empty()) {
      result = SideEffects.scripted_dialog_results.front();
      SideEffects.scripted_dialog_results.pop_front();
    }
    SideEffects.dialogs.push_back(dialog_record(nullptr, template_id, result));
    return result;
  }
  Win* d = build_dialog(*t, owner, proc, 1);
  d->dialog_scripted = scripted ? 1 : 0;
  d->dialog_steps = std::move(steps);
  void* first = d->controls.empty() ? nullptr : d->controls.front();
  call_window(d, WM_INITDIALOG, reinterpret_cast<uintptr_t>(first), init_param);
  intptr_t result = 0;
  DialogRecord record;
  if (as_win(d) && !d->dialog_ended) show_window(d, SW_SHOW);
  if (as_win(d)) {
    run_modal_loop(owner, [&] {
      if (!as_win(d)) return true;
      if (d->dialog_ended) return true;
      // Headless: steps until one queued something or the dialog ended (each step makes
      // progress, so this ends).
      if (window_backend_has_display()) return false;
      while (as_win(d) && !d->dialog_ended && layer_idle()) headless_dialog_idle(d);
      return !as_win(d) || d->dialog_ended != 0;
    });
    if (as_win(d)) {
      result = d->dialog_result;
      record = dialog_record(d, template_id, result);
      destroy_window(d);
    }
  }
  record.template_id = template_id;
  record.result = result;
  SideEffects.dialogs.push_back(std::move(record));
  return result;
}

void set_dialog_init_hook(DialogInitHook hook) { WindowLayer.dialog_init = hook; }

void* create_dialog(int template_id, void* owner, DialogProc proc, intptr_t init_param) {
  const DialogTemplate* t = find_dialog_template(template_id);
  SideEffects.events.push_back("modeless:" + std::to_string(template_id));
  if (!t) return nullptr;
  Win* d = build_dialog(*t, owner, proc, 0);
  void* first = d->controls.empty() ? nullptr : d->controls.front();
  call_window(d, WM_INITDIALOG, reinterpret_cast<uintptr_t>(first), init_param);
  return as_win(d);
}

int end_dialog(void* dialog, intptr_t result) {
  Win* d = as_win(dialog);
  if (!d || d->kind != WINDOW_DIALOG) return 0;
  d->dialog_result = result;
  d->dialog_ended = 1;
  if (!d->dialog_modal) destroy_window(d);
  return 1;
}

int is_dialog_message(void* dialog, const WindowMessage& msg) {
  Win* d = as_win(dialog);
  Win* w = as_win(msg.window);
  if (!d || !w || !owned_by(w, d) || msg.message != WM_KEYDOWN) return 0;
  if (msg.wparam == unsigned(VK_RETURN) || msg.wparam == unsigned(VK_ESCAPE)) {
    if (d->enabled)
      send_message(d, WM_COMMAND,
                   MAKEWPARAM(msg.wparam == unsigned(VK_RETURN) ? IDOK : IDCANCEL, 0), 0);
    return 1;
  }
  return 0;
}

void* get_dlg_item(void* dialog, int id) { return dialog_control(dialog, id); }

int set_dlg_item_text(void* dialog, int id, const std::string& text) {
  Win* c = dialog_control(dialog, id);
  if (!c) return 0;
  c->title = text;
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

std::string get_dlg_item_text(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c ? c->title : std::string();
}

std::string get_dlg_item_text(void* dialog, int id, size_t max_chars) {
  Win* c = dialog_control(dialog, id);
  return c ? c->title.substr(0, max_chars) : std::string();
}

int set_dlg_item_fill(void* dialog, int id, int colorref) {
  Win* c = dialog_control(dialog, id);
  if (!c) return 0;
  c->fill = colorref < 0 ? NO_FILL : colorref & 0xFFFFFF;
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

int set_window_topmost(void* window, int topmost) {
  Win* w = as_win(window);
  if (!w) return 0;
  w->topmost = topmost ? 1 : 0;
  notify(w, WINDOW_CHANGED_TOPMOST);
  return 1;
}

int is_window_topmost(void* window) {
  Win* w = as_win(window);
  return w && w->topmost ? 1 : 0;
}

int tab_insert_item(void* dialog, int id, int index, const std::string& text) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_TAB) return -1;
  const size_t at = index < 0 || size_t(index) > c->items.size() ? c->items.size()
                                                                  : size_t(index);
  c->items.insert(c->items.begin() + std::ptrdiff_t(at), text);
  if (c->selection < 0) c->selection = 0;
  else if (at <= size_t(c->selection) && c->items.size() > 1) ++c->selection;
  notify(c, WINDOW_CHANGED_CONTROL);
  return int(at);
}

int tab_delete_all(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_TAB) return 0;
  c->items.clear();
  c->selection = -1;
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

int tab_get_count(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c && c->control_kind == CONTROL_TAB ? int(c->items.size()) : -1;
}

int tab_set_selection(void* dialog, int id, int index) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_TAB) return -1;
  const int previous = c->selection;
  if (index >= 0 && size_t(index) < c->items.size()) c->selection = index;
  notify(c, WINDOW_CHANGED_CONTROL);
  return previous;
}

int tab_get_selection(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c && c->control_kind == CONTROL_TAB ? c->selection : -1;
}

std::string tab_get_item(void* dialog, int id, int index) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_TAB || index < 0 || size_t(index) >= c->items.size())
    return std::string();
  return c->items[size_t(index)];
}

int check_dlg_button(void* dialog, int id, int checked) {
  Win* c = dialog_control(dialog, id);
  if (!c) return 0;
  c->checked = checked;
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

int is_dlg_button_checked(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c ? c->checked : 0;
}

int list_add_item(void* dialog, int id, const std::string& text) {
  Win* c = dialog_control(dialog, id);
  if (!c) return -1;
  c->items.push_back(text);
  notify(c, WINDOW_CHANGED_CONTROL);
  return int(c->items.size()) - 1;
}

int list_clear(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  if (!c) return 0;
  c->items.clear();
  c->selection = -1;
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

int list_get_count(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c ? int(c->items.size()) : -1;
}

int list_set_selection(void* dialog, int id, int index) {
  Win* c = dialog_control(dialog, id);
  if (!c) return -1;
  c->selection = index >= 0 && size_t(index) < c->items.size() ? index : -1;
  if (c->control_kind == CONTROL_COMBOBOX && c->selection >= 0)
    c->title = c->items[size_t(c->selection)];
  notify(c, WINDOW_CHANGED_CONTROL);
  return c->selection;
}

int list_get_selection(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c ? c->selection : -1;
}

std::string list_get_item(void* dialog, int id, int index) {
  Win* c = dialog_control(dialog, id);
  if (!c || index < 0 || size_t(index) >= c->items.size()) return std::string();
  return c->items[size_t(index)];
}

int progress_set_range(void* dialog, int id, int low, int high) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_PROGRESS) return 0;
  c->range_low = low;
  c->range_high = std::max(low, high);
  c->position = std::clamp(c->position, c->range_low, c->range_high);
  notify(c, WINDOW_CHANGED_CONTROL);
  return 1;
}

int progress_set_step(void* dialog, int id, int step) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_PROGRESS) return 0;
  c->step = step;
  return 1;
}

int progress_set_pos(void* dialog, int id, int position) {
  Win* c = dialog_control(dialog, id);
  if (!c || c->control_kind != CONTROL_PROGRESS) return -1;
  const int previous = c->position;
  c->position = std::clamp(position, c->range_low, c->range_high);
  SideEffects.events.push_back("progress:" + std::to_string(id) + ":" +
                               std::to_string(c->position));
  notify(c, WINDOW_CHANGED_CONTROL);
  return previous;
}

int progress_get_pos(void* dialog, int id) {
  Win* c = dialog_control(dialog, id);
  return c && c->control_kind == CONTROL_PROGRESS ? c->position : -1;
}

namespace {

// Queues what the user did to a dialog as input for it.
void post_dialog_input(Win* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  WindowMessage m;
  m.window = d;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  post_input_message(m);
}

intptr_t control_param(Win* c) { return intptr_t(reinterpret_cast<uintptr_t>(c)); }

}  // namespace

int click_dlg_item(void* dialog, int id) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || (!c && id != IDOK && id != IDCANCEL)) return 0;
  if (c && (!c->enabled || !c->visible)) return 0;
  if (c && c->control_kind == CONTROL_CHECKBOX) c->checked = c->checked ? 0 : 1;
  if (c && c->control_kind == CONTROL_RADIO) {
    // The group: from the nearest control with WS_GROUP at or before it to the next one.
    const auto& all = d->controls;
    size_t at = size_t(std::find(all.begin(), all.end(), c) - all.begin());
    size_t first = at;
    while (first > 0 && !(all[first]->control_flags & DC_GROUP)) --first;
    for (size_t i = first; i < all.size(); ++i) {
      if (i > first && (all[i]->control_flags & DC_GROUP)) break;
      if (all[i] != c && all[i]->control_kind == CONTROL_RADIO && all[i]->checked) {
        all[i]->checked = 0;
        notify(all[i], WINDOW_CHANGED_CONTROL);
      }
    }
    c->checked = 1;
  }
  if (c) notify(c, WINDOW_CHANGED_CONTROL);
  post_dialog_input(d, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), control_param(c));
  return 1;
}

int edit_dlg_item(void* dialog, int id, const std::string& text) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || !c || !c->enabled || !c->visible) return 0;
  c->title = text;
  post_dialog_input(d, WM_COMMAND, MAKEWPARAM(unsigned(id), EN_CHANGE), control_param(c));
  return 1;
}

int leave_dlg_item(void* dialog, int id) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || !c || !c->enabled || !c->visible) return 0;
  post_dialog_input(d, WM_COMMAND, MAKEWPARAM(unsigned(id), EN_KILLFOCUS), control_param(c));
  return 1;
}

int choose_tab_item(void* dialog, int id, int index) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || !c || c->control_kind != CONTROL_TAB || !c->enabled || !c->visible) return 0;
  if (index < 0 || size_t(index) >= c->items.size()) return 0;
  post_dialog_input(d, kTabChosen, uintptr_t(id), index);
  return 1;
}

int press_updown(void* dialog, int id, int delta) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || !c || c->control_kind != CONTROL_UPDOWN || !c->enabled || !c->visible) return 0;
  post_dialog_input(d, kUpDownPressed, uintptr_t(id), delta < 0 ? -1 : 1);
  return 1;
}

// --------------------------------------------------------------------------------------
// Common dialogs, clipboard

std::string filter_default_extension(const std::vector<std::string>& filters, int filter_index) {
  const size_t at = size_t(filter_index - 1) * 2 + 1;
  if (filter_index < 1 || at >= filters.size()) return "";
  const std::string& patterns = filters[at];
  const std::string first = patterns.substr(0, patterns.find(';'));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return "";
  std::string extension;
  for (char c : first.substr(2)) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '.' || c == ' ' || c == '/')
      return "";
    extension += ascii_lower(c);
  }
  return extension;
}

std::string with_default_extension(const std::string& path, const std::string& extension) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (extension.empty() || name.empty() || name.find('.', 1) != std::string::npos) return path;
  return path + "." + extension;
}

namespace {

int chosen_file(void* owner, FileDialogRequest& request) {
  if (g_backend->file_dialog) return g_backend->file_dialog(owner, request);
  if (SideEffects.scripted_file_names.empty()) return 0;
  request.chosen = SideEffects.scripted_file_names.front();
  SideEffects.scripted_file_names.pop_front();
  if (!SideEffects.scripted_filter_indexes.empty()) {
    if (!request.chosen.empty()) request.filter_index = SideEffects.scripted_filter_indexes.front();
    SideEffects.scripted_filter_indexes.pop_front();
  }
  return request.chosen.empty() ? 0 : 1;
}

}  // namespace

int file_dialog(void* owner, FileDialogRequest& request) {
  SideEffects.events.push_back(request.save ? "file-dialog:save" : "file-dialog:open");
  SideEffects.file_dialogs.push_back({request.save, request.title, request.initial_folder,
                                      request.initial_name, request.accept_label,
                                      request.filters, request.filter_index});
  const int chosen = chosen_file(owner, request);
  if (chosen == 1 && request.save)
    request.chosen = with_default_extension(
        request.chosen, filter_default_extension(request.filters, request.filter_index));
  return chosen;
}

int choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]) {
  SideEffects.events.push_back("color-dialog");
  if (g_backend->choose_color) return g_backend->choose_color(owner, colorref, custom_colors);
  SideEffectRecord::ColorChooserRecord r;
  r.initial = colorref;
  if (custom_colors) std::copy(custom_colors, custom_colors + 16, r.custom.begin());
  SideEffects.color_choosers.push_back(r);
  if (!SideEffects.scripted_custom_colors.empty()) {
    if (custom_colors) {
      const auto& kept = SideEffects.scripted_custom_colors.front();
      std::copy(kept.begin(), kept.end(), custom_colors);
    }
    SideEffects.scripted_custom_colors.pop_front();
  }
  if (SideEffects.scripted_colors.empty()) return 0;
  colorref = SideEffects.scripted_colors.front();
  SideEffects.scripted_colors.pop_front();
  return 1;
}

int print_dialog(void*) {
  SideEffects.events.push_back("print-dialog");
  return 0;
}

int set_clipboard_text(const std::string& text) {
  WindowLayer.clipboard_text = text;
  if (g_backend->set_clipboard_text) return g_backend->set_clipboard_text(text);
  return 1;
}

std::string get_clipboard_text() {
  if (g_backend->get_clipboard_text) return g_backend->get_clipboard_text();
  return WindowLayer.clipboard_text;
}

int set_clipboard_image(const Surface& image) {
  WindowLayer.clipboard_image = image;
  SideEffects.events.push_back("clipboard:image");
  if (g_backend->set_clipboard_image) return g_backend->set_clipboard_image(image);
  return 1;
}

int get_clipboard_image(Surface& out) {
  if (WindowLayer.clipboard_image.width <= 0) return 0;
  out = WindowLayer.clipboard_image;
  return 1;
}

uint32_t key_message_character(uintptr_t vk) {
  const WindowMessage& m = WindowLayer.dispatching;
  if ((m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) || m.wparam != vk) return 0;
  return m.character;
}

// --------------------------------------------------------------------------------------
// Drops

void drag_accept_files(void* window, int accept) {
  if (Win* w = as_win(window)) w->accept_files = accept ? 1 : 0;
}

int drag_query_file_count(uintptr_t drop) {
  auto it = WindowLayer.drops.find(drop);
  return it == WindowLayer.drops.end() ? 0 : int(it->second.paths.size());
}

std::string drag_query_file(uintptr_t drop, int index) {
  auto it = WindowLayer.drops.find(drop);
  if (it == WindowLayer.drops.end() || index < 0 ||
      size_t(index) >= it->second.paths.size())
    return std::string();
  return it->second.paths[size_t(index)];
}

int drag_query_point(uintptr_t drop, int& x, int& y) {
  auto it = WindowLayer.drops.find(drop);
  if (it == WindowLayer.drops.end()) return 0;
  x = it->second.x;
  y = it->second.y;
  return it->second.inside;
}

void drag_finish(uintptr_t drop) { WindowLayer.drops.erase(drop); }

int drop_files(void* window, const std::vector<std::string>& paths, int x, int y) {
  Win* w = as_win(window);
  if (!w || !w->accept_files || paths.empty()) return 0;
  const uintptr_t handle = WindowLayer.next_drop++;
  Drop d;
  d.paths = paths;
  d.x = x;
  d.y = y;
  d.inside = x >= 0 && y >= 0 && x < w->client_w && y < w->client_h ? 1 : 0;
  WindowLayer.drops[handle] = std::move(d);
  WindowMessage m;
  m.window = w;
  m.message = WM_DROPFILES;
  m.wparam = handle;
  post_input_message(m);
  return 1;
}

// --------------------------------------------------------------------------------------

void window_layer_reset() {
  while (!WindowLayer.creation_order.empty()) {
    Win* w = WindowLayer.creation_order.back();
    // Forget without calling procedures: the records of a test may be gone already.
    w->proc = nullptr;
    w->kind = w->kind == WINDOW_DIALOG ? WINDOW_TOP_LEVEL : w->kind;
    if (g_backend->window_destroyed) g_backend->window_destroyed(w);
    WindowLayer.windows.erase(w);
    WindowLayer.creation_order.pop_back();
    delete w;
  }
  for (Menu* m : WindowLayer.menus) delete m;
  WindowLayer.menus.clear();
  const uintptr_t next_timer = WindowLayer.next_thread_timer;
  WindowLayer = WindowLayerState{};
  WindowLayer.next_thread_timer = next_timer;
  g_open_popup = nullptr;
}
