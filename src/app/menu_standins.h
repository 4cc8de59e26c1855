// Operations the menu commands, the drops and the timers call that are built later. Each
// says what it does until then; the names are final.
#pragma once
#include <cstdint>
#include <string>

// Recorded as "draw:origin-axes".
void draw_origin_axes();
// Recorded as "editor:open".
void open_in_editor(void* window);
// The Work-menu commands of later issues: recorded as "work-command:<id>".
void work_command_standin(void* window, unsigned id, intptr_t argument);
// A shortcut's target; for now the path itself.
std::string resolve_shortcut(const std::string& path);
// Reads a colour file into the working copy; 1 when something changed. For now 0.
int read_color_file_changed(const std::string& path);
