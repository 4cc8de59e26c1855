// Interfaces of the shell that arrive with the main window, the dialogs and the editor
// link; they do nothing yet.
#include "app/shell_services.h"
#include "config/outbound.h"
#include "nc/outbound.h"
#include "platform/side_effects.h"
#include "run/outbound.h"

void shell_open_with_args(void*, const std::string&, const std::string&) {}
void copy_colors_to_working() {}
void copy_colors_from_working() {}
void apply_color_changes() { copy_colors_from_working(); }
intptr_t block_skip_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t optimize_nc_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
void editor_jump_to_line(int, int, int) {}
void editor_follow_line(int, int) {}
