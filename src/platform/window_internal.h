// The window layer's own records and the helpers its files share (window.cpp and the other
// window_*.cpp files, the headless half); nothing outside the layer includes this.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"

struct Win {
  int kind = WINDOW_TOP_LEVEL;
  std::string class_name;
  std::string title;
  WindowProc proc = nullptr;
  Win* owner = nullptr;
  int visible = 0;
  int enabled = 1;
  int minimised = 0;
  Rect frame;  // desktop pixels
  int client_w = 0, client_h = 0;
  // What the frame adds to the client, each axis: the frame size at creation, then what the
  // toolkit last reported for this window (a dialog has no menu bar; a window without
  // decorations has none at all).
  int frame_extra_w = 0, frame_extra_h = 0;
  void* menu = nullptr;
  int redraw_on_size = 1;
  int accept_files = 0;
  int control_id = 0;
  intptr_t user_data = 0;
  void* native = nullptr;
  void* class_cursor = nullptr;
  Surface surface;
  int invalid = 0;
  Rect invalid_rect;
  // Dialogs.
  int dialog_template = 0;
  int dialog_modal = 0;
  int dialog_ended = 0;
  int dialog_idle_ran = 0;  // headless: the scripted idle hook ran once
  int dialog_scripted = 0;  // headless: a step list was queued for this opening
  std::vector<DialogStep> dialog_steps;  // headless: the steps not yet run
  size_t dialog_next_step = 0;
  int dialog_cancel_sent = 0;  // headless: IDCANCEL was sent after the last step
  std::vector<ControlRecord> dialog_reads;  // headless: what read() steps saw
  int topmost = 0;
  intptr_t dialog_result = 0;
  std::vector<Win*> controls;
  // Controls.
  int control_kind = 0;
  int checked = 0;
  std::vector<std::string> items;
  int selection = -1;
  int range_low = 0, range_high = 100, step = 10, position = 0;  // progress bars
  unsigned control_style = 0;
  unsigned control_flags = 0;  // DC_GROUP
  int fill = NO_FILL;
  Rect control_rect;
  int destroying = 0;
  // Requests to close the window that wait in the queue: the user's close of its frame and
  // the choice of its menu's close command (close_requested reads them).
  int close_requests = 0;
};

struct Timer {
  void* window = nullptr;  // as given: a timer of something that is no window of ours
                           // still runs, its WM_TIMER goes nowhere
  uintptr_t id = 0;
  int64_t period = 10;
  int64_t due = 0;
  TimerProc proc = nullptr;  // called by dispatch_message in place of the window's procedure
};

// What more than one file of the layer reads or writes. What a single file keeps stays in
// its anonymous namespace, put back by window_layer_reset through the reset_*_state calls.
struct WindowLayerState {
  std::set<Win*> windows;
  std::vector<Win*> creation_order;  // live windows, oldest first
  std::deque<WindowMessage> queue;
  std::vector<Timer> timers;
  int quit_posted = 0;
  int quit_code = 0;
  std::array<uint8_t, 256> key_down{};
  std::array<uint8_t, 256> key_pressed{};  // pressed since the last query
  std::array<uint8_t, 256> key_toggle{};
  Win* foreground = nullptr;
  Win* focus = nullptr;
  Win* capture = nullptr;
  WindowMessage dispatching;  // the message dispatch_message is handing to a procedure
};

extern WindowLayerState WindowLayer;

Win* as_win(void* window);
// The first top-level window without an owner that still exists, or null.
Win* main_top_level_window();

// The installed backend (window_backend.cpp); the headless table while none is installed.
extern const WindowBackend* g_backend;

// Over the records of windows (window.cpp): the backend hears that a property of the window
// changed (WINDOW_CHANGED_*); whether ancestor is w or one of its owners; the surface follows
// the client size; the whole client becomes invalid; a window's record made, with no message
// sent and no backend told.
void notify(Win* w, int what);
bool owned_by(const Win* w, const Win* ancestor);
void resize_surface(Win* w);
void invalidate_whole(Win* w);
Win* new_window(const WindowSpec& window_desc);

// The queue (window_queue.cpp): the first visible invalid window (of filter, when given),
// the next WM_PAINT; the call of a window's procedure (a dialog's, then the default handling
// of dialogs); what was drawn on the surfaces outside a paint is shown with the toolkit's
// next events.
Win* paint_candidate(Win* filter);
intptr_t call_window(Win* w, unsigned message, uintptr_t wparam, intptr_t lparam);
void schedule_surface_damage();

// Private messages of the layer: a tab or an up-down arrow the user chose, queued as input
// and turned into the WM_NOTIFY calls when taken (first parameter the control id, second
// the tab index or the delta); the calls are made in window_dialogs.cpp.
constexpr unsigned kTabChosen = 0x03F0, kUpDownPressed = 0x03F1;
void notify_tab_choice(Win* d, int id, int index);
void notify_updown(Win* d, int id, int delta);

// The toolkit's pending events taken into the key table and the queue, at most every 10 ms
// (window_keys.cpp): the key polls of long work and the loop's look before a message the layer
// makes itself (window_queue.cpp).
void poll_backend_events();

// Whether a queued input message asks its window to close: WM_CLOSE, or WM_COMMAND with the
// close command of set_close_command (window_menus.cpp). Queued and taken, each such message
// counts in its window's close_requests.
bool is_close_request(const WindowMessage& m);

// window_layer_reset puts back what each file keeps of its own: the queue's time of the last
// message and modal depth; the key poll time and the cursor; every menu (deleted), the open
// popup and the close command; the dialog templates and the init hook; the clipboard; the
// drops.
void reset_queue_state();
void reset_keys_state();
void reset_menus_state();
void reset_dialogs_state();
void reset_clipboard_state();
void reset_drops_state();

// Headless half: waits for the next due timer (sleeping, or moving the virtual clock) when
// there is one; else, outside a modal loop, posts WM_CLOSE to the main window or, without
// one, WM_QUIT. Returns 1 when something may have arrived.
int headless_wait_for_message(int in_modal_loop);
// Headless half of a message box: the answer after its scripted open time.
int headless_message_box(void* owner, unsigned type);
// Headless idle of a modal dialog (nothing queued, nothing to paint): runs its next scripted
// step; with none left sends it IDCANCEL as Esc does, and ends it with IDCANCEL when it is
// still open after that. Without a step list, the older scripting: the idle hook once,
// then the next scripted result, else IDCANCEL as after the last step.
void headless_dialog_idle(Win* dialog);
// The state of a dialog's controls for the headless record.
ControlRecord control_record(const Win* control);
