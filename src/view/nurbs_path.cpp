// The NURBS path drawing. The canvas lines and pens are not there yet: the pen selections
// and lines are recorded as side effects ("view:pen:<role>", "view:line:x0,y0,x1,y1",
// "view:polyline:x,y x,y ...") with the projected 16-bit screen points.
#include "view/nurbs_path.h"

#include <cstdint>
#include <string>
#include <tuple>

#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "view/projection.h"
#include "platform/side_effects.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/run_codes.h"
#include "view/view_services.h"
#include "records/view.h"
#include "engine/outbound.h"

namespace {

struct PenPoint {
  int x = 0, y = 0;
};

// The construction pen follows the nine path pens once the view makes it.
constexpr size_t kConstructionPen = 9;
void* construction_pen() {
  constexpr size_t pens = std::tuple_size<decltype(GdiResources.path_pens)>::value;
  if constexpr (pens > kConstructionPen) return GdiResources.path_pens[kConstructionPen];
  return nullptr;
}

void select_pen(const char* role) { SideEffects.events.push_back(std::string("view:pen:") + role); }

std::string xy(const PenPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

void draw_line(const PenPoint& a, const PenPoint& b) {
  SideEffects.events.push_back("view:line:" + xy(a) + "," + xy(b));
}

void draw_polyline(const PenPoint* points, int count) {
  std::string e = "view:polyline:";
  for (int i = 0; i < count; ++i) e += (i ? " " : "") + xy(points[i]);
  SideEffects.events.push_back(e);
}

PenPoint project(const std::array<double, 3>& p) {
  int16_t x = 0, y = 0;
  project_point(p[0], p[1], p[2], &x, &y);
  return {x, y};
}

}  // namespace

std::vector<std::array<double, 3>> nurbs_path_points() {
  std::vector<std::array<double, 3>> out;
  const size_t z = size_t(AxisMapping.z_axis_index < 0 || AxisMapping.z_axis_index > 2
                              ? 2
                              : AxisMapping.z_axis_index);
  const auto& total = WorkOffsets.total;
  const auto place = [&](std::array<double, 3> p) {
    transform_point(p);
    if (CutterCompState.length_mode != 0) p[z] += CutterCompState.length_offset;
    if (RunState.run_mode != 5) p[z] -= CurrentTool.shift;
    return std::array<double, 3>{p[0] + total[0] - WorkModel.origin_x,
                                 p[1] + total[1] - WorkModel.origin_y, p[2] + total[2]};
  };
  // A run of samples whose section of the curve projects off the window draws nothing that
  // shows: its last point stands for it (the line to it is off the window too).
  const NurbsReach on_window = [&](const std::vector<std::array<double, 3>>& hull) {
    std::vector<std::array<double, 3>> placed;
    placed.reserve(hull.size());
    for (const auto& p : hull) placed.push_back(place(p));
    return !projected_hull_off_client(placed);
  };
  for_each_nurbs_sample(
      DefineSettings.move_pitch, true,
      [&](const NurbsSample& sample) {
        out.push_back(place(sample.point));
        return true;
      },
      on_window);
  return out;
}

void draw_nurbs_path(void* pen) {
  (void)pen;
  (void)construction_pen;
  select_pen("path");
  const std::vector<std::array<double, 3>> points = nurbs_path_points();
  PenPoint previous;
  for (size_t i = 0; i < points.size(); ++i) {
    const PenPoint p = project(points[i]);
    if (i == 0) {
      if (DefineSettings.construction_point) {
        select_pen("construction");
        const PenPoint marker[6] = {{p.x - 1, p.y - 1}, {p.x - 1, p.y + 1},
                                       {p.x + 1, p.y + 1}, {p.x + 1, p.y - 1},
                                       {p.x - 1, p.y - 1}, {p.x + 1, p.y + 1}};
        draw_polyline(marker, 6);
        select_pen("path");
      }
    } else {
      draw_line(previous, p);
    }
    previous = p;
  }
}
