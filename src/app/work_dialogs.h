// The Work-menu edit dialogs: rotation and mirror (223), move (224), XYZ value cut (216)
// the pen colour to clear (219), the offset (201) and the flip and press (159). Each opener registers its template when needed and
// returns 1 for OK, 0 for Cancel.
#pragma once
#include <cstdint>

intptr_t rotate_mirror_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t move_work_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t xyz_cut_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t clear_pen_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);

// WorkEditSettings.rotate_mode on OK.
int rotate_mirror_dialog(void* owner);
// WorkEditSettings.move_mode at once, its shift or position on OK.
int move_work_dialog(void* owner);
// XyzCutSettings on OK, the bounds snapped to the nodes inside the work.
int xyz_cut_dialog(void* owner);
// WorkEditSettings.pen_to_clear (1 to 7, 8 all) chosen with a button.
int remove_pen_dialog(void* owner);
intptr_t offset_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t reverse_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
// The offset direction, DefineSettings.offset_value on OK; "Only Paint Part" and "Obscure
// on Boundary" at once. Without the undo copy "Normal" is disabled and Z is proposed.
int work_offset_dialog(void* owner);
// ReverseSettings on OK; the keep boxes disabled for an STL file (the chosen name in
// CommandLineRequest.work_file).
int reverse_dialog(void* owner);
// The topmost box of a bound that is at the work's edge already.
void show_cannot_enlarge(void* owner);
