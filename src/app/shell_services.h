// Operations of the main window and the dialogs. Those the lower layers call are declared in
// their outbound.h (config/, nc/, run/) and defined in shell_interfaces.cpp with these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

intptr_t main_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
void copy_colors_to_working();
// Commits the colour working copy (after the colour dialog or a colour file): each colour
// whose working value differs is taken and, once the view's objects exist, only the pens
// and brushes made from it are made again (renew_color_objects). Then the tool-top colour
// in use follows the tool-top mode (tool_top_color_for_mode); its pen is renewed when it
// changed.
void apply_color_changes();
// The tool-top colour the mode asks for: the current tool's pen colour in mode 0, else the
// tool-top colour.
uint32_t tool_top_color_for_mode();
