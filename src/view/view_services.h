// Drawing and progress operations of the view that the engine, the interpreter and the
// runs call. Interfaces for now: every body does nothing until the view exists (nothing
// is drawn in batch mode anyway); repaint_work_region, redraw_tool and draw_position_cells
// record their calls as side effects ("view:repaint", "view:redraw_tool",
// "view:position:<n>").
#pragma once
#include <cstdint>
#include <string>

#include "config/tool_table.h"

// Screen position of a point (grid coordinates relative to the grid origin, z). The
// cutting workers call it at the same time for their own nodes: it must write nothing but
// its two targets (reentrant).
void project_point(double x, double y, double z, int16_t* screen_x, int16_t* screen_y);
void project_work_grid();
void draw_work_surface(int nx, int ny, int node_count, int last_col, int last_row);
void repaint_work_region(void* memory_dc, int with_tool);
void begin_screen_dc(void* main_window);
void end_screen_dc(void* main_window);
void redraw_tool(void* window_dc, void* memory_dc, const double position[3]);
void project_tool_outline(const double position[3]);
void draw_tool(void* dc);
void build_tool_outline(ArborRecord arbor);
// Deletes and recreates the tool-top pen (solid, width 1) in ColorTable's tool-top colour
// in use.
void recreate_tool_top_pen();
// Repaints the tool window when it is shown.
void repaint_tool_window();
void alloc_tool_outline();
// Display name of a tool in the interface language (AppState.english_ui): "No Tool" for an
// undefined record, else its name, else the name of its type (the oval by its corner
// centre offset against half the diameter).
void tool_type_name(ToolRecord tool, std::string& out);
void draw_move_path(void* pen1, void* pen2, void* pen3);
void draw_position_cells(int n);
void draw_nc_info_cells();
void draw_command_panel();
void draw_stop_mode_cells();
void draw_axis_gizmo(void* dc);
// out = base + k * axis + m * unit(s * u + t * v); out is not written when that vector
// has no length.
void offset_point_along_direction(const double base[3], const double u[3], const double v[3],
                                  const double axis[3], double m, double s, double t,
                                  double k, double out[3]);
void center_view_on_work();
void compute_mesh_step(int full);
void update_view_rotation();
void fit_view_to_work();
void update_visible_mesh_range();
void set_cursor(void* cursor);
void set_mode_cursor();

// Progress of a pass over the NC program, and the general progress display.
void open_progress_for_run(void* main_window, const char* nc_path, const char* caption_ja,
                           const char* caption_en);
void update_progress_for_run(int unused);
void close_progress_for_run();
int get_progress();
void add_progress(int n);
void step_progress();
void update_progress(int unused);

intptr_t tool_display_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                  intptr_t lparam);
