// The Work-menu dialogs: rotation and mirror, move, the XYZ value cut, the pen colour to
// clear, the offset, the flip and press, the two work definitions, the axis swing, the
// optional block skip, the removed volume and the emphasis (their templates and controls in
// resources/work_dialogs.h). Each opener registers its template when needed and returns 1
// for OK, 0 for Cancel. block_skip_dialog_proc is declared in run/outbound.h.
#pragma once
#include <cstdint>
#include <string>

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

// Makes the templates of these dialogs known (once; later calls do nothing).
void register_work_dialog_templates();

intptr_t define_work_2points_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                         intptr_t lparam);
intptr_t define_work_origin_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                        intptr_t lparam);
intptr_t rotary_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t volume_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t emphasis_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);

// WorkBox and DefineSettings.work_pitch on OK; the control-point mode, SpecifiedPoint and
// its INI line at once; "Detail" opens the pitch dialog and, without a work, takes its
// pitch.
int define_work_2points_dialog(void* owner);
// The three sides, lengths and margins of "INITIAL SIZE2" and the pitch on OK; the control
// point and "Detail" as by two corners.
int define_work_origin_dialog(void* owner);
// RotarySettings (axis, centre, angle) on OK. For a work-model file or a loader plug-in's
// file (the chosen name in CommandLineRequest.work_file) the Z axis is not offered.
int rotary_dialog(void* owner);
// Shows the removed volume as text until OK or closing.
int removed_volume_dialog(void* owner, const std::string& text);
// WorkEditSettings.emphasis_target and emphasis_width on OK.
int emphasis_dialog(void* owner);
