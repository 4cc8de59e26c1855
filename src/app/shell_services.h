// Operations of the main window and the dialogs. Those the lower layers call are declared in
// their outbound.h (config/, nc/, run/) and defined in shell_interfaces.cpp with these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

intptr_t main_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
void copy_colors_to_working();
// Commits the colour working copy after the colour dialog: copy_colors_from_working for
// now (the pens and brushes are rebuilt with the view).
void apply_color_changes();
