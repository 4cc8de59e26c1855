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
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_types.h"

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
// 1 when the window is a modal dialog (one that dialog_box runs).
int is_modal_dialog(void* window);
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
