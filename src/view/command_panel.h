// The fixed cell layout of the command panel.
#pragma once

// Right after every read_ini_settings: the light angles of "LIGHT VECTOR", the command
// panel's NC strip mode and its cell layout.
void apply_ini_settings();

// Sets every fixed cell rectangle of CommandPanel (apply_ini_settings).
void set_command_panel_layout();

// Cells of the panel drawn on ViewSurface.window_dc (draw_command_panel, draw_stop_mode_cells,
// draw_position_cells and draw_nc_info_cells are declared in run/outbound.h). Nothing in
// batch mode or without the window's context.
//
// The NC information strip (draw_nc_info_cells) by CommandPanel.nc_strip_mode: 0 no NC data,
// 1 the NC file path (the program line reset to 1), 2 the run's line number and text (or a
// read plug-in's block), 3 "Not Cut", 4 "-", 5 blank, 6 the line the NC search found. Modes
// 1, 2 and 4 clear NcSourceState.search_line, drawn or not.
void draw_position_axis_cells();
void draw_measure_axis_cells();
void draw_measured_point_cells();
void draw_measured_result_cells();
// Rows 7 and 8 of the measured values: mode 0 the two values (a tiny one as 0), 1 "-",
// 2 "none"; any other mode draws nothing.
void draw_difference_cells(int mode, float first, float second);
void draw_work_extent_cells();

// The panel's dialog cells, drawn raised with their labels after their dialogs close, and
// sunken while pressed; the work caption and the sync plug-in's GET and PUT likewise.
constexpr int kPanelCellPitch = 1, kPanelCellControlPoint = 2, kPanelCellDCodes = 3,
              kPanelCellHCodes = 4, kPanelCellWorkCoordinates = 5, kPanelCellWorkCaption = 6,
              kPanelCellSyncGet = 7, kPanelCellSyncPut = 8;
void draw_panel_button_cell(int cell);
void draw_pressed_panel_cell(int cell);
// Jog cell 1 to 6 (X "-", X "+", Y "-", Y "+", Z "-", Z "+") drawn pressed.
void draw_pressed_jog_cell(int jog);
// The six jog cells raised ("\t+", "\t-"); recorded as "view:jog-cells".
void draw_jog_cells();
// The go cell ("\tGO"), or with escape 1 the escape cell ("\tESC"), drawn pressed.
void draw_pressed_run_cell(int escape);
