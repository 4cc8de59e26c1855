// Operations the menu commands, the drops and the timers call that are built later. Each
// says what it does until then; the names are final.
#pragma once
#include <cstdint>
#include <string>

// The origin axes on the window's context; recorded as "draw:origin-axes".
void draw_origin_axes();
// The Work-menu commands of later issues: recorded as "work-command:<id>".
void work_command_standin(void* window, unsigned id, intptr_t argument);
// Reads a colour file into the working copy: 1 when a colour differs from ColorTable, 0
// when none does, -1 when the file cannot be read (the working copy is then untouched).
int read_color_file_changed(const std::string& path);

// The keyboard's operations of later issues.
// The grid node under the cursor (read into PickState.cursor); 1 and its column and row
// when one was found (main_mouse.cpp).
int pick_node_under_cursor(void* window, int& col, int& row);
// The rotation centre at the point the last pick found on the view plane; for now nothing.
void set_rotation_center_at_cursor();
// Loads the basic model's heights; 1 when loaded. For now recorded as "basic-model:load", 0.
int load_basic_model(void* window, const std::string& file_name);
// Draws the difference to the basic model once over the window (sign 1 plus, -1 minus, 0
// all) and returns the comparison's result; for now recorded as "basic-model:difference", 0.
int draw_basic_model_difference(void* window, int sign);
