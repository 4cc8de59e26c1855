// The settings dialogs of the Display, Options and Machining menus: their procedures, the
// control point, basis point, tool offset and work coordinate dialogs, and the dialog theme.
// Each modal procedure ends its dialog with 1 for OK (its values stored) and 0 for Cancel
// (nothing stored, except what a dialog applies at once).
#pragma once
#include <cstdint>

// Makes the settings dialogs' templates known (once; later calls do nothing).
void register_settings_dialog_templates();

intptr_t auto_resize_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                 intptr_t lparam);
intptr_t expand_rate_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                 intptr_t lparam);
intptr_t hand_tool_params_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                      intptr_t lparam);
intptr_t initial_condition_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                       intptr_t lparam);
intptr_t pitch_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                           intptr_t lparam);
// The optimised-output dialog (optimize_nc_dialog_proc) is declared in run/outbound.h.

intptr_t control_point_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                   intptr_t lparam);
intptr_t basis_point_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                 intptr_t lparam);
intptr_t offset_codes_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                  intptr_t lparam);
intptr_t work_coordinates_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                      intptr_t lparam);
// Opens the modeless control-basis-point note over owner (shown, topmost); it ends itself
// on any command and on a button press or release. Returns the dialog or null.
void* open_basis_point_note(void* owner);

// The themed-dialog library: none exists here, so the first call records it as not
// available (ThemeLibrary.state 0) and no call changes the dialog (free_uxtheme, in
// start_up_services.h, has nothing to release).
int load_uxtheme();
void enable_dialog_theme(void* dialog);
