/*
 * Swaps the Japanese Cancel caption for the English one from a dialog-opening hook, and leaves a
 * button with another caption alone.
 */
#include "app/dialog_language.h"

#include "platform/window.h"
#include "records/app.h"

void set_shared_dialog_texts(void* dialog) {
  if (!AppState.english_ui || !get_dlg_item(dialog, IDCANCEL)) return;
  if (get_dlg_item_text(dialog, IDCANCEL) == "キャンセル")
    set_dlg_item_text(dialog, IDCANCEL, "Cancel");
}

void install_dialog_language_hook() { set_dialog_init_hook(set_shared_dialog_texts); }
