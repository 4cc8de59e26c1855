/*
 * Registers a program template on first use, then runs it modally and reduces the dialog's result
 * to 1 or 0; small helpers fill in and enable items.
 */
#include "app/dialog_procedures.h"

#include "resources/resources.h"

void register_program_template(int template_id) {
  // The early return keeps a template from being registered twice; an id without a program
  // template registers nothing.
  if (find_dialog_template(template_id)) return;
  if (const DialogTemplate* t = program_dialog_template(template_id)) register_dialog_template(*t);
}

int run_modal_dialog(int template_id, void* owner, DialogProc proc, intptr_t init_param) {
  register_program_template(template_id);
  return dialog_box(template_id, owner, proc, init_param) == IDOK ? 1 : 0;
}

int ok_or_cancel(void* dialog, int id) {
  return ok_or_cancel(dialog, id, [] { return true; });
}

void set_texts(void* dialog, const char* title,
               std::initializer_list<std::pair<int, const char*>> items) {
  set_window_title(dialog, title);
  for (const auto& [id, text] : items) set_dlg_item_text(dialog, id, text);
}

void enable_item(void* dialog, int id, int on) { enable_window(get_dlg_item(dialog, id), on); }
