// The fixed cell layout of the command panel.
#pragma once

// Right after every read_ini_settings: the light angles of "LIGHT VECTOR", the command
// panel's NC strip mode and its cell layout.
// Writes: ViewState.light_angles, CommandPanel.
void apply_ini_settings();

// Sets every fixed cell rectangle of CommandPanel (apply_ini_settings).
void set_command_panel_layout();

// Cells of the panel drawn on ViewSurface.window_dc (draw_command_panel, draw_stop_mode_cells
// and draw_position_cells are declared in run/outbound.h). Nothing in batch mode or without
// the window's context.
void draw_position_axis_cells();
void draw_measure_axis_cells();
void draw_measured_point_cells();
void draw_measured_result_cells();
// Rows 7 and 8 of the measured values: mode 0 the two values (a tiny one as 0), 1 "-",
// 2 "none"; any other mode draws nothing.
void draw_difference_cells(int mode, float first, float second);
void draw_work_extent_cells();
// The six jog cells raised ("\t+", "\t-"); recorded as "view:jog-cells".
void draw_jog_cells();
// The go cell ("\tGO"), or with escape 1 the escape cell ("\tESC"), drawn pressed.
void draw_pressed_run_cell(int escape);
