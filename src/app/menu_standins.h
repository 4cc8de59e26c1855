// Operations the menu commands, the drops and the timers call that are built later. Each
// says what it does until then; the names are final.
#pragma once
#include <cstdint>
#include <string>

// The panel cells redrawn raised after their dialogs close.
constexpr int kPanelCellPitch = 1, kPanelCellControlPoint = 2, kPanelCellDCodes = 3,
              kPanelCellHCodes = 4, kPanelCellWorkCoordinates = 5;
// Recorded as "panel-cell:<cell>".
void redraw_panel_cell(void* window, int cell);
// The view rectangle from the back buffer to the screen (erasing what was drawn on it).
void copy_view_to_screen(void* window);
// Recorded as "draw:origin-axes".
void draw_origin_axes();
// Recorded as "editor:open".
void open_in_editor(void* window);
// The Work-menu commands of later issues: recorded as "work-command:<id>".
void work_command_standin(void* window, unsigned id, intptr_t argument);
// Reads a colour file into the working copy; 1 when something changed. For now 0.
int read_color_file_changed(const std::string& path);
