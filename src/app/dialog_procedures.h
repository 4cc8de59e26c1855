// What the shell's dialog procedures share: the opening of a program template with its
// procedure, the working copy a dialog keeps while it is open, the OK and Cancel of a
// dialog that commits on OK, and the setting of texts and enabled items.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/window.h"

// Makes the program's template of this id known unless it is (resources/resources.h).
void register_program_template(int template_id);
// Runs the modal dialog of the program's template with its procedure, the template made
// known first; init_param reaches WM_INITDIALOG as its second parameter. 1 when the dialog
// ended with OK (1), else 0.
int run_modal_dialog(int template_id, void* owner, DialogProc proc, intptr_t init_param = 0);

// The working copy of an open dialog: made value-initialised on WM_INITDIALOG, kept in the
// dialog's user data and freed on WM_DESTROY. Null before WM_INITDIALOG and on WM_DESTROY,
// so a procedure with a copy starts
//   Copy* copy = dialog_copy<Copy>(d, message);
//   if (!copy) return 0;
// Each opening has its own copy: a dialog opened from within another keeps the outer
// one's untouched.
template <class Copy>
Copy* dialog_copy(void* dialog, unsigned message) {
  if (message == WM_INITDIALOG && is_window(dialog) && !get_window_user_data(dialog))
    set_window_user_data(dialog, reinterpret_cast<intptr_t>(new Copy{}));
  auto* copy = reinterpret_cast<Copy*>(get_window_user_data(dialog));
  if (message != WM_DESTROY) return copy;
  set_window_user_data(dialog, 0);
  delete copy;
  return nullptr;
}

// OK and Cancel of a dialog that commits on OK: OK runs commit() and ends the dialog with 1
// when it returns true (false: a value was refused and the dialog stays open as typed);
// Cancel ends it with 0. 1 when id was one of the two (handled), else 0.
template <class Commit>
int ok_or_cancel(void* dialog, int id, Commit&& commit) {
  if (id == IDOK) {
    if (commit()) end_dialog(dialog, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(dialog, 0);
    return 1;
  }
  return 0;
}
// The same for a dialog with nothing to commit but what it stored as the user went.
int ok_or_cancel(void* dialog, int id);

// The dialog's title and the texts of these items.
void set_texts(void* dialog, const char* title,
               std::initializer_list<std::pair<int, const char*>> items);
void enable_item(void* dialog, int id, int on);
