// Operations the menu commands, the drops and the timers call that are built later. Each
// says what it does until then; the names are final.
#pragma once
#include <cstdint>
#include <string>

// The origin axes on the window's context; recorded as "draw:origin-axes".
void draw_origin_axes();
// Reads a colour file into the working copy: 1 when a colour differs from ColorTable, 0
// when none does, -1 when the file cannot be read (the working copy is then untouched).
int read_color_file_changed(const std::string& path);

// The keyboard's operations of later issues.
// The grid node under the cursor (read into PickState.cursor); 1 and its column and row
// when one was found (main_mouse.cpp).
int pick_node_under_cursor(void* window, int& col, int& row);
// The rotation centre at the point the last pick found on the view plane; for now nothing.
void set_rotation_center_at_cursor();
