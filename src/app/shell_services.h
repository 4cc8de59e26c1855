// Program-wide helpers of the shell, and the shell operations the other subsystems call.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Opens a file with a stream mode ("r", "w", "rb", "wb", "a"); the stream or null.
std::FILE* open_file(const std::string& path, const char* mode);
// The folder part of a path with its trailing "/" ("" when the path has none).
std::string folder_of(const std::string& path);
// Opens path for appending (append 1) or writing. When that fails and the folder is not
// empty and does not exist, creates the folder (one level) and tries once more. When it
// still fails and show is 1, shows a topmost "Write protect" box captioned with the path.
std::FILE* open_output_file(int append, const std::string& path, const std::string& folder,
                            int show);

// Interfaces of the shell completed with the main window, the dialogs and the editor link;
// they do nothing yet.
void shell_open_with_args(void* window, const std::string& program,
                          const std::string& argument);
// The save dialog; 1 when the user chose a file (its full path is then in out).
int save_file_dialog(void* window, int kind, const std::string& initial_folder,
                     std::string& out);
intptr_t main_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
void update_window_title(void* main_window);
void update_menu_checks(void* main_menu);
void disable_menus_for_run(void* main_window, void* main_menu);
void enable_menus_after_run(void* main_window, void* main_menu);
int restore_cursor(void* main_window, uintptr_t timer_id);
void copy_colors_to_working();
void copy_colors_from_working();
// Commits the colour working copy after the colour dialog: copy_colors_from_working for
// now (the pens and brushes are rebuilt with the view).
void apply_color_changes();
intptr_t block_skip_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                intptr_t lparam);
intptr_t optimize_nc_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                 intptr_t lparam);
void editor_jump_to_line(int editor_kind, int line, int progress);
void editor_follow_line(int editor_kind, int line);
