// Interfaces of the view, completed when the view is built: they draw nothing yet; three
// record their calls; the point offset along a direction is plain geometry and the tool's
// display name plain text.
#include "view/view_services.h"

#include <cmath>
#include <string>

#include "app/app_state.h"
#include "engine/work_model.h"
#include "platform/side_effects.h"
#include "view/view_state.h"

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
void tool_type_name(ToolRecord tool, std::string& out) {
  const bool en = AppState.english_ui != 0;
  if (tool.defined == 0) {
    out = en ? "No Tool" : "工具無し";
    return;
  }
  if (tool.name && !tool.name->empty()) {
    out = *tool.name;
    return;
  }
  const char* name;
  switch (tool.type) {
    case 1: name = en ? "Ball End mill" : "ボールエンドミル"; break;
    case 2: name = en ? "Flat End mill" : "フラットエンドミル"; break;
    case 3: name = en ? "Bull End mill" : "ブルエンドミル"; break;
    case 4: name = en ? "Taper Ball End mill" : "テーパーボールエンドミル"; break;
    case 5: name = en ? "Vertical Mill" : "バーティカルミル"; break;
    case 6:
      if (tool.corner_offset > tool.diameter * 0.5f) name = en ? "Oval-R Mill" : "複合楕円ミル";
      else name = en ? "Oval Mill" : "オーバルミル";
      break;
    case 7: name = en ? "T-Throw" : "Tスロー"; break;
    case 9: name = en ? "Radius Mill" : "ラジアスミル"; break;
    case 99: name = en ? "Kegaki Tool" : "ケガキ工具"; break;
    default: name = en ? "Other Tool" : "その他の工具"; break;
  }
  out = name;
}
void draw_move_path(void*, void*, void*) {}
void draw_position_cells(int n) {
  SideEffects.events.push_back("view:position:" + std::to_string(n));
}
void draw_nc_info_cells() {}
void draw_command_panel() {}
void draw_stop_mode_cells() {}
void draw_axis_gizmo(void*) {}
void offset_point_along_direction(const double base[3], const double u[3], const double v[3],
                                  const double axis[3], double m, double s, double t,
                                  double k, double out[3]) {
  const double d[3] = {s * u[0] + t * v[0], s * u[1] + t * v[1], s * u[2] + t * v[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > 0.0)) return;
  for (int i = 0; i < 3; ++i) out[i] = base[i] + k * axis[i] + m * d[i] / length;
}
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
