// Operations of the main window and the dialogs. Those the lower layers call are declared in
// their outbound.h (config/, nc/, run/) and defined in shell_interfaces.cpp with these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The save dialog; 1 when the user chose a file (its full path is then in out).
int save_file_dialog(void* window, int kind, const std::string& initial_folder,
                     std::string& out);
intptr_t main_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
void copy_colors_to_working();
