// Interfaces of the view still to be built: they draw nothing yet; three record their
// calls, and the point offset along a direction is plain geometry. The projection is in
// projection.cpp, the shaded drawing in work_drawing.cpp, the resources in
// gdi_resources.cpp.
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

// Recorded (not drawn) so that the runs' repaint rhythm can be followed headless.
void repaint_work_region(void*, int) { SideEffects.events.push_back("view:repaint"); }
void redraw_tool(void*, void*, const double*) { SideEffects.events.push_back("view:redraw_tool"); }
void project_tool_outline(const double*) {}
void draw_tool(void*) {}
void build_tool_outline(ArborRecord) {}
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
void open_progress_for_run(void*, const char*, const char*, const char*) {}
void update_progress_for_run(int) {}
void close_progress_for_run() {}
int get_progress() { return 0; }
void add_progress(int) {}
void step_progress() {}
void update_progress(int) {}
intptr_t tool_display_dialog_proc(void*, unsigned, uintptr_t, intptr_t) { return 0; }
