// Dialogs from templates: building a dialog and its controls, the modal and modeless dialogs,
// the controls' data and what the user does to them.
#include "platform/window_dialogs.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>

#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// The registered templates by id, and the hook every dialog made from one is handed to.
struct DialogsState {
  // Map nodes do not move, so a pointer from find_dialog_template survives the registering of
  // other ids. It ends with reset_dialogs_state.
  std::map<int, DialogTemplate> templates;
  // Null when no hook is set; build_dialog calls it once the controls exist and before
  // WM_INITDIALOG.
  DialogInitHook dialog_init = nullptr;
};
DialogsState g_dialogs;

void set_control_kind_defaults(Win* c, const DialogControl& dc) {
  c->control_kind = dc.kind;
  c->control_style = dc.style;
  c->control_flags = dc.flags;
  c->fill = dc.fill;
  c->enabled = (dc.flags & DC_DISABLED) ? 0 : 1;
  // The template gives a position and a size, but map_dialog_rect scales edges, so the size is
  // turned into right and bottom first.
  Rect r{dc.x, dc.y, dc.x + dc.cx, dc.y + dc.cy};
  map_dialog_rect(r);
  c->control_rect = r;
}

// Returns the first control in template order with this id, so of several sharing an id only the
// first can be reached. Null for a dead dialog or an unknown id, which the item functions below
// turn into their failure value.
Win* dialog_control(void* dialog, int id) {
  Win* d = as_win(dialog);
  if (!d) return nullptr;
  for (Win* c : d->controls)
    if (c->control_id == id) return c;
  return nullptr;
}

}  // namespace

// Carries out a tab choice: the procedure gets TCN_SELCHANGING while the old selection still
// stands, then TCN_SELCHANGE with the new one in place. Choosing the tab already selected sends
// nothing.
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
  // The handler may have destroyed the dialog, and its controls with it, so both are looked up
  // again before they are touched.
  if (!as_win(d) || !as_win(c)) return;
  c->selection = index;
  notify(c, WINDOW_CHANGED_CONTROL);
  h.code = TCN_SELCHANGE;
  call_window(d, WM_NOTIFY, uintptr_t(id), intptr_t(reinterpret_cast<uintptr_t>(&h)));
}

// Only tells the procedure the current position and the wanted change; the position is not altered
// here. The notice lives on the stack, which works because call_window returns before it goes.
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

// Registering an id again replaces the earlier template.
void register_dialog_template(const DialogTemplate& t) { g_dialogs.templates[t.id] = t; }

const DialogTemplate* find_dialog_template(int id) {
  auto it = g_dialogs.templates.find(id);
  return it == g_dialogs.templates.end() ? nullptr : &it->second;
}

void map_dialog_rect(Rect& r) {
  int bx = DIALOG_BASE_X, by = DIALOG_BASE_Y;
  if (g_backend->dialog_base_units) g_backend->dialog_base_units(bx, by);
  // Multiplies before dividing so that small values keep their precision: with a base of 6, 3
  // units give 18 / 4 = 4 pixels, where dividing first would give 0. Each edge is rounded by
  // itself, so equal widths in units can differ by a pixel.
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
  // The left and top limits are applied last, so a dialog larger than the desktop keeps its top
  // left corner visible. On a desktop 1000 wide, a dialog 400 wide centred on an owner at 800 to
  // 1000 starts at 700 and is moved back to 600.
  x = std::max(desk.left, std::min(x, desk.right - width));
  y = std::max(desk.top, std::min(y, desk.bottom - height));
}

// Makes the dialog and its controls but sends no WM_INITDIALOG; dialog_box and create_dialog do
// that, as they hold the init parameter.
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
  // The template's size is the client area, so the frame is added to get the outer size.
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
  // Called after the control loop so that a backend can read the full list through
  // dialog_controls.
  if (g_backend->window_created) g_backend->window_created(d);
  if (g_dialogs.dialog_init) g_dialogs.dialog_init(d);
  return d;
}

}  // namespace

namespace {

// Nothing queued and nothing to paint: a headless dialog may take its next step.
bool layer_idle() {
  return WindowLayer.queue.empty() && !WindowLayer.quit_posted && !paint_candidate(nullptr);
}

// Takes d null for a dialog that was never built. The reads are moved out of the window, so this
// is to be called once, just before the dialog is destroyed.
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

// Builds the dialog, sends WM_INITDIALOG, shows it and blocks in a modal loop until end_dialog
// sets the flag or the window is gone. The result is also recorded in SideEffects, whichever way
// the dialog ends.
intptr_t dialog_box(int template_id, void* owner, DialogProc proc, intptr_t init_param) {
  SideEffects.events.push_back("dialog:" + std::to_string(template_id));
  std::vector<DialogStep> steps;
  bool scripted = false;
  // Scripts are used up only without a display; with one, the user answers.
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
      // Without a template there is nothing to run the steps on, so only OK and Cancel count and
      // the last one wins. With neither, the result stays IDCANCEL.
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
  // WM_INITDIALOG carries the first control in template order, or null for a dialog without
  // controls.
  void* first = d->controls.empty() ? nullptr : d->controls.front();
  call_window(d, WM_INITDIALOG, reinterpret_cast<uintptr_t>(first), init_param);
  intptr_t result = 0;
  DialogRecord record;
  // The procedure may already have ended or destroyed the dialog during WM_INITDIALOG; it is then
  // never shown.
  if (as_win(d) && !d->dialog_ended) show_window(d, SW_SHOW);
  if (as_win(d)) {
    run_modal_loop(owner, [&] {
      // Tested before any field of d is read, since a handler may have destroyed the window since
      // the last pass.
      if (!as_win(d)) return true;
      if (d->dialog_ended) return true;
      // Headless: steps until one queued something or the dialog ended (each step makes
      // progress, so this ends).
      if (window_backend_has_display()) return false;
      while (as_win(d) && !d->dialog_ended && layer_idle()) headless_dialog_idle(d);
      return !as_win(d) || d->dialog_ended != 0;
    });
    if (as_win(d)) {
      // The result and the controls' final state must be read before destroy_window, which ends
      // the use of d.
      result = d->dialog_result;
      record = dialog_record(d, template_id, result);
      destroy_window(d);
    }
  }
  // Set again because the record is still empty when the dialog was destroyed without end_dialog;
  // the result is then 0.
  record.template_id = template_id;
  record.result = result;
  SideEffects.dialogs.push_back(std::move(record));
  return result;
}

void set_dialog_init_hook(DialogInitHook hook) { g_dialogs.dialog_init = hook; }

// Returns at once, with the dialog built but not shown here. The caller's own message loop drives
// it.
void* create_dialog(int template_id, void* owner, DialogProc proc, intptr_t init_param) {
  const DialogTemplate* t = find_dialog_template(template_id);
  SideEffects.events.push_back("modeless:" + std::to_string(template_id));
  if (!t) return nullptr;
  Win* d = build_dialog(*t, owner, proc, 0);
  void* first = d->controls.empty() ? nullptr : d->controls.front();
  call_window(d, WM_INITDIALOG, reinterpret_cast<uintptr_t>(first), init_param);
  // Looked up again, so the caller gets null when the procedure destroyed the dialog during
  // WM_INITDIALOG.
  return as_win(d);
}

int end_dialog(void* dialog, intptr_t result) {
  Win* d = as_win(dialog);
  if (!d || d->kind != WINDOW_DIALOG) return 0;
  d->dialog_result = result;
  d->dialog_ended = 1;
  // A modal dialog is only marked: dialog_box still has to read its result and controls, and
  // destroys it afterwards. A modeless one has no such loop and goes now, so the caller must not
  // use it after this call.
  if (!d->dialog_modal) destroy_window(d);
  return 1;
}

int is_dialog_message(void* dialog, const WindowMessage& msg) {
  Win* d = as_win(dialog);
  Win* w = as_win(msg.window);
  if (!d || !w || !owned_by(w, d) || msg.message != WM_KEYDOWN) return 0;
  // Enter stands for IDOK and Escape for IDCANCEL, whichever control has the focus. A disabled
  // dialog gets no command, yet the key still counts as handled and should not be dispatched
  // further.
  if (msg.wparam == unsigned(VK_RETURN) || msg.wparam == unsigned(VK_ESCAPE)) {
    if (d->enabled)
      send_message(d, WM_COMMAND,
                   MAKEWPARAM(msg.wparam == unsigned(VK_RETURN) ? IDOK : IDCANCEL, 0), 0);
    return 1;
  }
  return 0;
}

void* get_dlg_item(void* dialog, int id) { return dialog_control(dialog, id); }

// A change made by the program: it updates the data and the display but queues no EN_CHANGE,
// unlike edit_dlg_item.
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
  // A negative colour removes the fill; otherwise only the three colour bytes are kept.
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
  // A negative index or one past the end appends.
  const size_t at = index < 0 || size_t(index) > c->items.size() ? c->items.size()
                                                                  : size_t(index);
  c->items.insert(c->items.begin() + std::ptrdiff_t(at), text);
  // The first tab becomes the selected one. Later inserts at or before the selection move it along
  // so that the same tab stays selected: with A and B and B selected (1), inserting at 0 makes the
  // selection 2, still B.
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

// Returns the previous selection, not the new one. An index outside the list leaves the selection
// alone, and the procedure gets no TCN_ notices, unlike with notify_tab_choice.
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
  // Reset with the items, as an old index would point past the end of the emptied list.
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
  // Unlike tab_set_selection, an index outside the list clears the selection, so -1 can be passed
  // to select nothing.
  c->selection = index >= 0 && size_t(index) < c->items.size() ? index : -1;
  // A combo box shows its choice as its text, so get_dlg_item_text returns the chosen item.
  // Clearing the selection leaves the text as it was.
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
  // std::clamp needs low <= high, so a reversed range shrinks to one point: 10 to 5 becomes 10 to
  // 10. The position is then pulled into the new range.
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
  // Clamped before it is recorded: 150 in a range of 0 to 100 is stored and logged as 100.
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

// Acts as a user's click: the check state changes first and the command is queued after it, so the
// handler reads the new state. Disabled and hidden controls refuse the click.
int click_dlg_item(void* dialog, int id) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  // IDOK and IDCANCEL work without a control of that id; the command then carries a null control.
  if (!d || (!c && id != IDOK && id != IDCANCEL)) return 0;
  if (c && (!c->enabled || !c->visible)) return 0;
  if (c && c->control_kind == CONTROL_CHECKBOX) c->checked = c->checked ? 0 : 1;
  if (c && c->control_kind == CONTROL_RADIO) {
    // The group: from the nearest control with WS_GROUP at or before it to the next one.
    const auto& all = d->controls;
    size_t at = size_t(std::find(all.begin(), all.end(), c) - all.begin());
    // Walks back to the control that opens the group; the first control of the dialog serves as
    // the start when none is flagged.
    size_t first = at;
    while (first > 0 && !(all[first]->control_flags & DC_GROUP)) --first;
    for (size_t i = first; i < all.size(); ++i) {
      // The next flagged control belongs to another group. With radios A (flagged), B and C and
      // then a flagged button, a click on C clears A and B and stops at the button.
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
  // Stored before EN_CHANGE is queued, so a handler that calls get_dlg_item_text sees the new
  // text.
  c->title = text;
  post_dialog_input(d, WM_COMMAND, MAKEWPARAM(unsigned(id), EN_CHANGE), control_param(c));
  return 1;
}

// Changes no data; it only queues EN_KILLFOCUS, so an edit should be passed to edit_dlg_item first
// for the handler to find its text.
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
  // The selection is left alone here, because notify_tab_choice has to send TCN_SELCHANGING while
  // the old tab is still selected.
  post_dialog_input(d, kTabChosen, uintptr_t(id), index);
  return 1;
}

int press_updown(void* dialog, int id, int delta) {
  Win* d = as_win(dialog);
  Win* c = dialog_control(dialog, id);
  if (!d || !c || c->control_kind != CONTROL_UPDOWN || !c->enabled || !c->visible) return 0;
  // Only the direction is passed on, one step a press: -5 becomes -1 and 3 becomes 1.
  post_dialog_input(d, kUpDownPressed, uintptr_t(id), delta < 0 ? -1 : 1);
  return 1;
}

// Forgets the templates and the init hook, so both must be registered again before the next
// dialog. Open dialogs are not closed by it.
void reset_dialogs_state() { g_dialogs = DialogsState{}; }
