// Interfaces of the view, completed when the view is built: they draw nothing yet; three
// record their calls, and the point offset along a direction is plain geometry.
#include "view/view_services.h"

#include <cmath>
#include <string>

#include "engine/outbound.h"
#include "nc/outbound.h"
#include "platform/side_effects.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/view.h"
#include "run/outbound.h"

void project_point(double, double, double, int16_t*, int16_t*) {}
void project_work_grid() {}
void draw_work_surface(int, int, int, int, int) {}
// Recorded (not drawn) so that the runs' repaint rhythm can be followed headless.
void repaint_work_region(void*, int) { SideEffects.events.push_back("view:repaint"); }
void begin_screen_dc(void*) {}
void end_screen_dc(void*) {}
void redraw_tool(void*, void*, const double*) { SideEffects.events.push_back("view:redraw_tool"); }
void project_tool_outline(const double*) {}
void draw_tool(void*) {}
void build_tool_outline(ArborRecord) {}
void recreate_tool_top_pen() {}
void repaint_tool_window() {}
void alloc_tool_outline() {}
void tool_type_name(ToolRecord, std::string&) {}
void draw_move_path(void*, void*, void*) {}
void draw_position_cells(int n) {
  SideEffects.events.push_back("view:position:" + std::to_string(n));
}
void draw_nc_info_cells() {}
void draw_command_panel() {}
void draw_stop_mode_cells() {}
void draw_axis_gizmo(void*) {}
// The centre of the work box (node counts times the pitch, relative to the grid origin).
// The form for a TARGET AREA box comes with the view.
void center_view_on_work() {
  const WorkModelRecord& w = WorkModel;
  ViewState.center = {w.nx * w.pitch * 0.5, w.ny * w.pitch * 0.5, (w.top_z + w.low_z) * 0.5};
}
void compute_mesh_step(int) {}
void update_view_rotation() {}
void fit_view_to_work() {}
void update_visible_mesh_range() {}
void set_cursor(void*) {}
void set_mode_cursor() {}
void open_progress_for_run(void*, const char*, const char*, const char*) {}
void update_progress_for_run(int) {}
void close_progress_for_run() {}
int get_progress() { return 0; }
void add_progress(int) {}
void step_progress() {}
void update_progress(int) {}
intptr_t tool_display_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
