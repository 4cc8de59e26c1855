// Interfaces of the shell that arrive with the main window, the dialogs and the editor
// link; they do nothing yet.
#include "app/shell_services.h"
#include "config/outbound.h"
#include "nc/outbound.h"
#include "platform/side_effects.h"
#include "run/outbound.h"

void shell_open_with_args(void*, const std::string&, const std::string&) {}
int save_file_dialog(void*, int, const std::string&, std::string&) { return 0; }
intptr_t main_window_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
void update_window_title(void*) {}
void update_menu_checks(void*) {}
// Recorded until the menus exist, so that a parked run's menus can be followed headless.
void disable_menus_for_run(void*, void*) { SideEffects.events.push_back("menus:run-disabled"); }
void enable_menus_after_run(void*, void*) { SideEffects.events.push_back("menus:run-enabled"); }
int restore_cursor(void*, uintptr_t) { return 0; }
void copy_colors_to_working() {}
void copy_colors_from_working() {}
intptr_t block_skip_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t optimize_nc_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
void editor_jump_to_line(int, int, int) {}
void editor_follow_line(int, int) {}
