// The colour settings dialog (218) and the discoloration band dialog (217).
#pragma once
#include <cstdint>

// Dialog 218: edits the colour working copy (each button and swatch opens the colour
// chooser on its working value) and the tool-top mode; OK commits both through
// apply_color_changes and ends with 1, Cancel with 0.
intptr_t color_dialog_proc(void* dialog, unsigned message, uintptr_t wparam, intptr_t lparam);
// Dialog 217: the discoloration mode and its upper (1019) and lower (1018) levels; OK
// stores all three and ends with 1, Cancel with 0.
intptr_t discoloration_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                   intptr_t lparam);
// Registers templates 218 and 217 unless present.
void register_color_dialog_templates();
