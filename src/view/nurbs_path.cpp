// The NURBS path drawing: the samples of the curve projected and joined by lines on the
// window surface with the caller's pen, inside the view rectangle.
#include "view/nurbs_path.h"

#include <cstdint>

#include "config/settings.h"
#include "engine/outbound.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "platform/canvas.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "view/projection.h"
#include "view/result_path.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"

namespace {

CanvasPoint project(const std::array<double, 3>& p) {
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
    if (RunState.run_mode != kRunCommandPointPath) p[z] -= CurrentTool.shift;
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

namespace {

// The curve's points on s with the path pen and the construction marker's pen.
void draw_nurbs_points_on(Surface& s, const std::vector<std::array<double, 3>>& points,
                          const Pen& path, const Pen& marker_pen) {
  // The caller's drawing state comes back afterwards.
  const Pen pen_before = s.pen;
  const int clip_on = s.clip_on, bk_mode = s.bk_mode;
  const CanvasRect clip = s.clip_rect;
  const PanelRect& view = ViewSurface.view_rect;
  set_clip_rect(s, view.left, view.top, view.right, view.bottom);
  s.bk_mode = TRANSPARENT;
  s.pen = path;

  for (size_t i = 0; i < points.size(); ++i) {
    const CanvasPoint p = project(points[i]);
    if (i > 0) {
      line_to(s, p.x, p.y);
      continue;
    }
    if (DefineSettings.construction_point) {
      s.pen = marker_pen;
      const CanvasPoint marker[6] = {{p.x - 1, p.y - 1}, {p.x - 1, p.y + 1},
                                     {p.x + 1, p.y + 1}, {p.x + 1, p.y - 1},
                                     {p.x - 1, p.y - 1}, {p.x + 1, p.y + 1}};
      polyline(s, marker, 6);
      s.pen = path;
    }
    move_to(s, p.x, p.y);
  }

  s.pen = pen_before;
  s.bk_mode = bk_mode;
  if (clip_on) set_clip_rect(s, clip.left, clip.top, clip.right, clip.bottom);
  else clear_clip(s);
}

}  // namespace

void draw_nurbs_path(void* pen) {
  if (AppState.batch_mode || !pen) return;
  Surface* window = static_cast<Surface*>(ViewSurface.window_dc);
  // A result run's path also goes where the run's end can take it from again.
  Surface* kept = result_path_surface();
  if (!window && !kept) return;
  const Pen path = *static_cast<const Pen*>(pen);
  const void* marker_handle = GdiResources.path_pens[kConstructionPathPen];
  const Pen marker_pen =
      marker_handle ? *static_cast<const Pen*>(marker_handle) : ViewPens.construction;
  const std::vector<std::array<double, 3>> points = nurbs_path_points();
  if (window) draw_nurbs_points_on(*window, points, path, marker_pen);
  if (kept) draw_nurbs_points_on(*kept, points, path, marker_pen);
}
