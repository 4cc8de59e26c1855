#include "app/command_menu.h"

#include "app/dialog_procedures.h"
#include "app/start_up_services.h"
#include "platform/window.h"
#include "records/view.h"
#include "records/window.h"
#include "resources/resources.h"

void* create_command_menu_window(void* main_window) {
  register_program_template(kDialogCommandMenu);
  void* d = create_dialog(kDialogCommandMenu, main_window, command_menu_dialog_proc);
  if (d) show_window(d, SW_SHOWNA);
  return d;
}

intptr_t command_menu_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  switch (message) {
    case WM_INITDIALOG: {
      set_window_title(d, CommandPanel.caption);
      const auto& buttons = command_menu_buttons();
      for (size_t i = 0; i < buttons.size() && i < CommandPanel.labels.size(); ++i)
        set_dlg_item_text(d, buttons[i].id, CommandPanel.labels[i]);
      return 1;
    }
    case WM_ACTIVATE:
      // Where the display activates it anyway, the owner is made active again at once.
      if (LOWORD(wparam) != WA_INACTIVE) {
        set_foreground_window(get_owner(d));
        set_focus(get_owner(d));
      }
      return 0;
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
      // Moving the window hands the focus back; the move itself is left to the default.
      set_focus(get_owner(d));
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDOK) {
        set_focus(get_owner(d));
        return 1;
      }
      for (const CommandMenuButton& b : command_menu_buttons()) {
        if (b.id != id) continue;
        if (b.skips_pick) PickState.skip_next_pick = 1;
        send_message(get_owner(d), WM_KEYDOWN, uintptr_t(b.key), 0);
        // The send is direct: the key's pick is over, so a key that picks nothing leaves
        // no skip behind for the user's next click.
        PickState.skip_next_pick = 0;
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}
