// The command-menu window (kDialogCommandMenu): a modeless strip of buttons, each of which
// presses a key of the main window; it never keeps the keyboard focus.
#pragma once
#include <cstdint>

// A button sends WM_KEYDOWN with its key (an ASCII capital or digit) directly to the owner;
// the keys marked in command_menu_buttons() set PickState.skip_next_pick for the time of
// the send. IDOK (Enter) and a move give the focus to the owner.
intptr_t command_menu_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                  intptr_t lparam);
