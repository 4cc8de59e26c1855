// The colour settings dialog (kDialogColors) and the discoloration band dialog
// (kDialogDiscoloration).
#pragma once
#include <cstdint>

// The colour settings: edits the colour working copy (each button and swatch opens the
// colour chooser on its working value) and the tool-top mode; OK commits both through
// apply_color_changes and ends with 1, Cancel with 0.
intptr_t color_dialog_proc(void* dialog, unsigned message, uintptr_t wparam, intptr_t lparam);
// The discoloration band: the mode and its upper and lower levels; OK stores all three and
// ends with 1, Cancel with 0.
intptr_t discoloration_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                   intptr_t lparam);
// Registers both templates unless present.
void register_color_dialog_templates();
