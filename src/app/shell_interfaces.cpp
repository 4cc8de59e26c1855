// Interfaces of the shell that arrive with the main window, the dialogs and the editor
// link; they do nothing yet.
#include "app/shell_services.h"
#include "config/outbound.h"
#include "nc/outbound.h"
#include "platform/side_effects.h"
#include "records/config_settings.h"
#include "run/outbound.h"

void copy_colors_to_working() {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    ColorWorkingCopy[size_t(i)] = ColorTable[size_t(kColorWorkingOrder[size_t(i)])];
}
void copy_colors_from_working() {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    ColorTable[size_t(kColorWorkingOrder[size_t(i)])] = ColorWorkingCopy[size_t(i)];
}
void apply_color_changes() { copy_colors_from_working(); }
intptr_t block_skip_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
