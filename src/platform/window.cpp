// The window layer's windows for every backend: their records (created, destroyed, shown,
// moved, found) and the helpers the layer's other files share over them; the layer's reset.
// Display work goes through the installed backend.
#include "platform/window.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/window_internal.h"

// Shared by the files of the layer. windows and creation_order list the same records: the set
// answers whether a pointer is a live window, the vector keeps the order for searches and
// teardown. Code that adds or deletes a Win must update both.
WindowLayerState WindowLayer;

namespace {

constexpr int kDefaultClientW = 1024, kDefaultClientH = 768;
constexpr int kFrameDx = 16, kFrameDy = 39;
constexpr int kDesktopW = 1920, kDesktopH = 1080;

// The message names register_window_message gave ids to, and the next id it gives.
struct MessageNames {
  std::map<std::string, unsigned> registered;
  unsigned next_registered = WM_REGISTERED_FIRST;
};
MessageNames g_names;

void remove_timers_of(Win* w) {
  auto& t = WindowLayer.timers;
  t.erase(std::remove_if(t.begin(), t.end(), [w](const Timer& x) { return x.window == w; }),
          t.end());
}

}  // namespace

void notify(Win* w, int what) {
  // Backend callbacks may be null, so each is tested before it is called.
  if (w && g_backend->window_changed) g_backend->window_changed(w, what);
}

// A window counts as owned by itself, as the walk starts at w; a null ancestor gives false.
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

// Builds and lists the record without sending a message or telling the backend. The given size is
// that of the whole window: 800 x 600 with the fallback frame of 16 x 39 gives a client of 784 x
// 561. A size smaller than the frame gives an empty client, and the frame rectangle then keeps the
// frame's thickness.
Win* new_window(const WindowSpec& window_desc) {
  auto* w = new Win;
  w->kind = window_desc.kind;
  w->class_name = window_desc.class_name;
  w->title = window_desc.title;
  w->proc = window_desc.proc;
  // An owner that is not a live window becomes null.
  w->owner = as_win(window_desc.owner);
  w->menu = window_desc.menu;
  w->redraw_on_size = window_desc.redraw_on_size;
  w->accept_files = window_desc.accept_files;
  w->control_id = window_desc.control_id;
  int cw = kDefaultClientW, ch = kDefaultClientH;
  int dx = kFrameDx, dy = kFrameDy;
  // A control has no frame, so its client takes the full size asked for.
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

Win* as_win(void* window) {
  auto* w = static_cast<Win*>(window);
  // The pointer is looked up by value before anything reads through it, so a handle of a destroyed
  // window yields null. The public functions rely on this for their "no window" result.
  return w && WindowLayer.windows.count(w) ? w : nullptr;
}

Win* main_top_level_window() {
  // The oldest match wins; a window already in destroy_window is passed over.
  for (Win* w : WindowLayer.creation_order)
    if (w->kind == WINDOW_TOP_LEVEL && !w->owner && !w->destroying) return w;
  return nullptr;
}

// --------------------------------------------------------------------------------------
// Windows

void* create_window(const WindowSpec& window_desc) {
  Win* w = new_window(window_desc);
  // The surface has its size before the backend and the WM_CREATE handler see the window.
  resize_surface(w);
  if (g_backend->window_created) g_backend->window_created(w);
  if (call_window(w, WM_CREATE, 0, window_desc.create_param) == -1) {
    destroy_window(w);
    return nullptr;
  }
  // The handler may have destroyed the window during WM_CREATE; looking it up again returns null
  // in that case instead of a dangling pointer.
  return as_win(w);
}

int destroy_window(void* window) {
  Win* w = as_win(window);
  // The flag stops a second destruction when a WM_DESTROY handler calls destroy_window on the same
  // window.
  if (!w || w->destroying) return 0;
  w->destroying = 1;
  // Owned windows first, the newest first.
  std::vector<Win*> owned;
  // Collected into a separate vector because each nested call removes entries from creation_order.
  // If a handler has already destroyed one of them, as_win turns it down in the nested call.
  for (Win* o : WindowLayer.creation_order)
    if (o->owner == w) owned.push_back(o);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) destroy_window(*it);
  call_window(w, WM_DESTROY, 0, 0);
  // Timers and queued messages are removed after WM_DESTROY, so those its handler added for this
  // window go too.
  remove_timers_of(w);
  auto& q = WindowLayer.queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [w](const WindowMessage& m) { return m.window == w; }),
          q.end());
  // The record is still complete and listed when the backend hears of it.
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
  // During an owner's own destruction it is still listed, so its controls list is trimmed here as
  // well.
  if (Win* o = w->owner; o && as_win(o)) {
    auto& c = o->controls;
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
  }
  // Taken out of both lists before the delete, so that later lookups of this pointer fail.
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
  // Commands in neither group, SW_HIDE among them, leave the minimised state as it was.
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
    w->minimised = 1;
  else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED ||
           cmd == SW_SHOWDEFAULT)
    w->minimised = 0;
  notify(w, WINDOW_CHANGED_SHOW);
  // Nothing is sent when the state did not change, and controls stop at the backend notice above.
  if (w->kind != WINDOW_CONTROL && (w->minimised != was_min || w->visible != was_visible)) {
    if (w->minimised != was_min) {
      if (w->minimised) {
        w->client_w = w->client_h = 0;
      } else {
        // The frame was kept while minimised, so the client size can be worked out from it again:
        // a frame 800 wide with 16 extra gives 784.
        w->client_w = std::max(0, w->frame.width() - w->frame_extra_w);
        w->client_h = std::max(0, w->frame.height() - w->frame_extra_h);
      }
      resize_surface(w);
    }
    if (w->visible && !w->minimised) invalidate_whole(w);
    // Sent last, when the record is consistent. The handler may destroy the window, so w must not
    // be used after this call; the result comes from a local.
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
  // Minimised is tested first, so a window both minimised and hidden reports SW_SHOWMINIMIZED.
  show = w->minimised ? SW_SHOWMINIMIZED : w->visible ? SW_SHOWNORMAL : SW_HIDE;
  return 1;
}

int enable_window(void* window, int enable) {
  Win* w = as_win(window);
  if (!w) return 0;
  const int was_disabled = w->enabled ? 0 : 1;
  w->enabled = enable ? 1 : 0;
  // The two flags have opposite senses, so they are equal exactly when the state changed: disabled
  // before (1) and enabled now (1), or enabled before (0) and disabled now (0).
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
  // Half the extra width is the side border, and the same thickness is taken for the bottom; the
  // rest of the extra height lies above the client. With extras of 16 and 39 and a frame at 40,
  // 40, client point 0, 0 becomes 48, 71.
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
    // Only control_rect changes; the control's frame and client size stay as created.
    w->control_rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    notify(w, WINDOW_CHANGED_CONTROL);
    return 1;
  }
  // The window keeps its own frame around the client: a dialog's differs from the main
  // window's (no menu bar) and may be none at all.
  const int dx = w->frame_extra_w, dy = w->frame_extra_h;
  w->frame = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  // A minimised window stores the new frame but keeps its 0 x 0 client; show_window applies the
  // frame when it restores the window.
  const int cw = w->minimised ? 0 : std::max(0, width - dx);
  const int ch = w->minimised ? 0 : std::max(0, height - dy);
  const bool resized = cw != w->client_w || ch != w->client_h;
  w->client_w = cw;
  w->client_h = ch;
  resize_surface(w);
  // A plain move without repaint invalidates nothing.
  if ((resized && w->redraw_on_size) || repaint) invalidate_whole(w);
  notify(w, WINDOW_CHANGED_GEOMETRY);
  // As in show_window, the handler may destroy the window, so w is not touched afterwards.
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
  auto it = g_names.registered.find(name);
  if (it != g_names.registered.end()) return it->second;
  // Ids end at 0xFFFF; once they run out new names get 0, while names registered earlier keep
  // their ids.
  if (g_names.next_registered > 0xFFFF) return 0;
  return g_names.registered[name] = g_names.next_registered++;
}

void* find_window(const std::string& class_name, const std::string& title) {
  // Returns the oldest match. Two empty strings match the first window that is not a control.
  for (Win* w : WindowLayer.creation_order)
    if ((class_name.empty() || w->class_name == class_name) &&
        (title.empty() || w->title == title) && w->kind != WINDOW_CONTROL)
      return w;
  return nullptr;
}

int is_tool_window(void* window) {
  Win* w = as_win(window);
  // A window without a dialog template has none of its flags and gives 0.
  if (!w || w->dialog_template == 0) return 0;
  const DialogTemplate* t = find_dialog_template(w->dialog_template);
  return t && t->tool_window ? 1 : 0;
}

int is_modal_dialog(void* window) {
  Win* w = as_win(window);
  return w && w->kind == WINDOW_DIALOG && w->dialog_modal ? 1 : 0;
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

void window_layer_reset() {
  // Runs from the newest window to the oldest; each round pops one entry, which ends the loop.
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
  reset_menus_state();
  // A fresh state also drops the foreground, focus and capture pointers, which could still name
  // deleted windows.
  WindowLayer = WindowLayerState{};
  // Ids start again from WM_REGISTERED_FIRST, so an id obtained before the reset must be
  // registered anew.
  g_names = MessageNames{};
  reset_queue_state();
  reset_keys_state();
  reset_dialogs_state();
  reset_clipboard_state();
  reset_drops_state();
}
