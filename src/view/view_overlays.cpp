/*
 * Draws the line overlays of the main view: origin axes, axis gizmo, work box, light arrow, zoom
 * box, cross and the path of the current move. Points in work space are projected to pixels,
 * drawing is clipped to the view rectangle, and the clip is cleared at the end. A changed
 * background mode is put back, but the pen is restored only by the move path, so other callers
 * must select their own afterwards. The move path goes to the window and also to the result path's
 * surface when there is one, while NURBS moves are handed on whole.
 */
#include "view/view_overlays.h"

#include <climits>
#include <cmath>

#include "engine/geometry.h"
#include "engine/outbound.h"
#include "platform/canvas.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "view/nurbs_path.h"
#include "view/result_path.h"

namespace {

Surface* as_surface(void* dc) { return static_cast<Surface*>(dc); }

void clip_to_view(Surface& s) {
  const PanelRect& v = ViewSurface.view_rect;
  set_clip_rect(s, v.left, v.top, v.right, v.bottom);
}

CanvasPoint projected(double x, double y, double z) {
  int16_t sx = 0, sy = 0;
  project_point(x, y, z, &sx, &sy);
  return CanvasPoint{sx, sy};
}

void line(Surface& s, CanvasPoint a, CanvasPoint b) {
  move_to(s, a.x, a.y);
  line_to(s, b.x, b.y);
}

// The origin axes' points: machine zero and its axis ends, work zero and its ends, tool.
struct AxisPoints {
  CanvasPoint m[4], w[4], t;
  bool zero_offset = true;
};

AxisPoints axis_points() {
  AxisPoints a;
  const WorkModelRecord& wm = WorkModel;
  // Dividing by the scale keeps each axis 30 pixels long before foreshortening, at any zoom. A
  // scale of 0 falls back to 30 units instead of dividing.
  const double L = ViewState.scale != 0.0 ? 30.0 / ViewState.scale : 30.0;
  // The projection takes grid coordinates, in which machine zero lies at minus the work origin.
  // Only x and y are shifted; z has no such origin.
  const double mx = -wm.origin_x, my = -wm.origin_y;
  const auto& t = WorkOffsets.total;
  const double ends[4][3] = {{0, 0, 0}, {L, 0, 0}, {0, L, 0}, {0, 0, L}};
  for (int k = 0; k < 4; ++k) a.m[k] = projected(mx + ends[k][0], my + ends[k][1], ends[k][2]);
  a.zero_offset = t[0] == 0.0 && t[1] == 0.0 && t[2] == 0.0;
  // Without an offset the two zeros coincide, and the machine points are reused.
  for (int k = 0; k < 4; ++k)
    a.w[k] = a.zero_offset ? a.m[k]
                           : projected(mx + t[0] + ends[k][0], my + t[1] + ends[k][1],
                                       t[2] + ends[k][2]);
  a.t = projected(ToolPosition[0] + t[0] - wm.origin_x, ToolPosition[1] + t[1] - wm.origin_y,
                  ToolPosition[2] + t[2]);
  return a;
}

}  // namespace

void work_zero_screen_point(int& x, int& y) {
  // Taken from the same points as the drawn axes, so the two agree. The result is not clipped and
  // may lie outside the view.
  const AxisPoints a = axis_points();
  x = a.w[0].x;
  y = a.w[0].y;
}

void draw_origin_axes_on(void* dc) {
  Surface* s = as_surface(dc);
  if (!s || WorkModel.state <= 0 || !DefineSettings.basic_axis) return;
  const AxisPoints a = axis_points();
  clip_to_view(*s);
  const int bk = s->bk_mode;
  s->pen = ViewPens.green;
  for (int k = 1; k < 4; ++k) line(*s, a.m[0], a.m[k]);
  // Both sets of axes then share the same pixels. Dotted red on a transparent background lets the
  // green show through the gaps; a solid pen would cover it.
  if (a.zero_offset) {
    s->bk_mode = TRANSPARENT;
    s->pen = ViewPens.red_dotted;
  } else {
    s->pen = ViewPens.red;
  }
  for (int k = 1; k < 4; ++k) line(*s, a.w[0], a.w[k]);
  s->bk_mode = bk;
  s->pen = ViewPens.red;
  line(*s, CanvasPoint{a.t.x - 2, a.t.y}, CanvasPoint{a.t.x + 3, a.t.y});
  line(*s, CanvasPoint{a.t.x, a.t.y - 2}, CanvasPoint{a.t.x, a.t.y + 3});
  clear_clip(*s);
}

void draw_axis_gizmo(void* dc) {
  Surface* s = as_surface(dc);
  if (!s) return;
  const ViewStateRecord& v = ViewState;
  const CanvasPoint o{CommandPanel.background.right + 40, CommandPanel.background.bottom - 40};
  // Only the view's rotation enters, neither scale nor centre, so the gizmo keeps its size and
  // place while zooming and panning. The upward parts are subtracted because screen y grows
  // downwards.
  const CanvasPoint ends[3] = {
      {o.x + int(std::trunc(30.0 * v.cos_turn)), o.y - int(std::trunc(30.0 * v.sin_turn * v.cos_tilt))},
      {o.x - int(std::trunc(30.0 * v.sin_turn)), o.y - int(std::trunc(30.0 * v.cos_turn * v.cos_tilt))},
      {o.x, o.y + int(std::trunc(30.0 * v.neg_sin_tilt))}};
  clip_to_view(*s);
  s->pen = ViewPens.red;
  for (int k = 0; k < 3; ++k) {
    line(*s, o, ends[k]);
    const double ex = ends[k].x - o.x, ey = ends[k].y - o.y;
    const double len = std::sqrt(ex * ex + ey * ey);
    // An axis seen end-on has no length on the screen and so no direction for its letter; skipping
    // it also avoids a division by zero.
    if (len == 0.0) continue;
    // The letter's middle lies 6 pixels beyond the axis end: an axis ending 30 pixels to the right
    // has its letter at 36.
    const int px = int(ends[k].x + 6.0 * ex / len), py = int(ends[k].y + 6.0 * ey / len);
    if (k == 0) {
      line(*s, {px - 3, py - 3}, {px + 4, py + 4});
      line(*s, {px + 3, py - 3}, {px - 4, py + 4});
    } else if (k == 1) {
      const CanvasPoint y1[3] = {{px - 3, py - 3}, {px, py}, {px, py + 4}};
      polyline(*s, y1, 3);
      line(*s, {px, py}, {px + 4, py - 4});
    } else {
      const CanvasPoint z[4] = {{px - 3, py - 3}, {px + 3, py - 3}, {px - 3, py + 3}, {px + 4, py + 3}};
      polyline(*s, z, 4);
    }
  }
  clear_clip(*s);
  // Comes after clear_clip because it sets and clears a clip of its own. The gizmo itself needs no
  // work, but these axes do.
  draw_origin_axes_on(dc);
}

void draw_work_box(void* dc) {
  Surface* s = as_surface(dc);
  if (!s || WorkModel.state <= 0) return;
  const WorkModelRecord& w = WorkModel;
  const double X = w.last_col * w.pitch, Y = w.last_row * w.pitch;
  CanvasPoint c[8];
  // The bits of k choose the corner: 1 the far x, 2 the far y, 4 the top. Corner 5 is thus far x,
  // near y, top.
  for (int k = 0; k < 8; ++k)
    c[k] = projected(k & 1 ? X : 0.0, k & 2 ? Y : 0.0, k & 4 ? w.top_z : w.low_z);
  clip_to_view(*s);
  s->pen = ViewPens.red_dotted_wide;
  // The order 0, 1, 3, 2 walks round the face; counting straight up would draw its diagonals.
  const CanvasPoint bottom[5] = {c[0], c[1], c[3], c[2], c[0]};
  const CanvasPoint top[5] = {c[4], c[5], c[7], c[6], c[4]};
  polyline(*s, bottom, 5);
  polyline(*s, top, 5);
  // Corners k and k + 4 differ only in height, so these are the upright edges.
  for (int k = 0; k < 4; ++k) line(*s, c[k], c[k + 4]);
  clear_clip(*s);
}

void draw_light_arrow(void* dc, int highlighted) {
  Surface* s = as_surface(dc);
  if (!s || ViewState.scale == 0.0) return;
  // Half the view's height in work units. With height 600 and scale 2, R is 150 and the line runs
  // from 50 to 150 units off the centre, towards the light vector.
  const double R = ViewSurface.view_height / ViewState.scale * 0.5;
  const auto& L = DefineSettings.light_vector;
  const auto& c = ViewState.center;
  const CanvasPoint a = projected(c[0] + L[0] * R / 3, c[1] + L[1] * R / 3, c[2] + L[2] * R / 3);
  const CanvasPoint b = projected(c[0] + L[0] * R, c[1] + L[1] * R, c[2] + L[2] * R);
  clip_to_view(*s);
  const int bk = s->bk_mode;
  s->bk_mode = TRANSPARENT;
  s->pen = highlighted ? ViewPens.red_dotted_wide : ViewPens.red_dotted;
  line(*s, a, b);
  s->bk_mode = bk;
  clear_clip(*s);
}

void draw_zoom_box(void* dc, int x0, int y0, int x1, int y1) {
  Surface* s = as_surface(dc);
  if (!s) return;
  clip_to_view(*s);
  // A copy is widened, so the shared red pen keeps its width for the other overlays.
  Pen wide = ViewPens.red;
  wide.width = 2;
  s->pen = wide;
  // Closes on its first corner; the two given corners may be any opposite pair.
  const CanvasPoint p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  polyline(*s, p, 5);
  clear_clip(*s);
}

void draw_cross_on(Surface& dc, int x, int y) {
  clip_to_view(dc);
  dc.pen = ViewPens.red;
  line(dc, {x - 2, y}, {x + 2, y});
  line(dc, {x, y - 2}, {x, y + 2});
  clear_clip(dc);
}

int arc_chord_count(double length, double pitch) {
  // Written as a negated comparison so that a NaN pitch is caught as well as zero and negative
  // ones.
  if (!(pitch > 0.0) || !std::isfinite(pitch)) pitch = 1.0;
  const double n = std::ceil(length / pitch);
  if (!(n >= 3.0)) return 3;  // also a non-finite length
  // Capped before the conversion, since a double beyond int's range has no defined int value.
  // Ordinary cases: length 10 at pitch 3 gives 4 chords, length 2 at pitch 1 gives the minimum of
  // 3.
  return n >= double(INT_MAX) ? INT_MAX : int(n);
}

namespace {

// A move point in grid coordinates, the tool tip unless the control-point path is shown.
CanvasPoint path_point(const double p[3]) {
  const auto& t = WorkOffsets.total;
  double q[3] = {p[0] + t[0] - WorkModel.origin_x, p[1] + t[1] - WorkModel.origin_y, p[2] + t[2]};
  const int z = AxisMapping.z_axis_index;
  // The shift is taken off along the mapped z axis only, and an index outside 0 to 2 leaves the
  // point as it is.
  if (RunState.run_mode != kRunCommandPointPath && z >= 0 && z < 3) q[z] -= CurrentTool.shift;
  return projected(q[0], q[1], q[2]);
}

void construction_box(Surface& s, CanvasPoint a) {
  if (!DefineSettings.construction_point) return;
  s.pen = ViewPens.construction;
  // Five points close a box one pixel around the point; the sixth adds its diagonal.
  const CanvasPoint p[6] = {{a.x - 1, a.y - 1}, {a.x - 1, a.y + 1}, {a.x + 1, a.y + 1},
                            {a.x + 1, a.y - 1}, {a.x - 1, a.y - 1}, {a.x + 1, a.y + 1}};
  polyline(s, p, 6);
}

// The current move on s (a G00 to G03 move; others draw nothing).
void draw_move_path_on(Surface& s, void* feed_pen, void* rapid_pen, void* rapid_feed_pen) {
  const int motion = NcModalState.motion;
  const Pen saved = s.pen;
  const int bk = s.bk_mode;
  clip_to_view(s);
  s.bk_mode = TRANSPARENT;
  const CanvasPoint a = path_point(PathMove.start.data());
  const bool hidden = RunState.hide_rapid_path != 0;
  // Stays null when the move is not to be drawn: a hidden rapid, a hidden fast line, or a caller's
  // null pen.
  const Pen* pen = nullptr;
  if (motion == kMotionRapid) {
    if (!hidden) pen = static_cast<const Pen*>(rapid_pen);
  } else if (motion == kMotionLine) {
    // A line at or above rapid_feedrate is treated like a rapid: it takes the rapid feed pen and
    // disappears with the hidden rapids.
    if (NcModalState.feed < DefineSettings.rapid_feedrate)
      pen = static_cast<const Pen*>(feed_pen);
    else if (!hidden)
      pen = static_cast<const Pen*>(rapid_feed_pen);
  }
  if (is_straight_motion(motion) && pen) {
    s.pen = *pen;
    line(s, a, path_point(PathMove.end.data()));
    // Drawn after the line because it selects its own pen.
    construction_box(s, a);
  } else if (is_arc_motion(motion) && feed_pen) {
    s.pen = *static_cast<const Pen*>(feed_pen);
    const int p1 = NcModalState.plane_axis_1, p2 = NcModalState.plane_axis_2;
    const int nrm = NcModalState.normal_axis;
    const bool rotated = CoordTransformState.rotation_state != 0;
    const double rise = rotated ? NcMove.helix_rise : NcMove.work_vector[size_t(nrm)];
    // The chords are counted on the helix's true length: an arc of 30 rising 40 is 50 long and
    // gives 50 chords at pitch 1.
    const int n = arc_chord_count(std::sqrt(NcMove.arc_length * NcMove.arc_length + rise * rise),
                                  DefineSettings.move_pitch);
    const double dn = double(n);
    // The direction comes from the motion code alone; the sign of the sweep is dropped.
    const double delta = (motion == kMotionClockwise ? -1.0 : 1.0) * std::fabs(NcMove.sweep) / dn;
    const auto& c = PathMove.centre;
    const auto& d = NcMove.start_dir;
    move_to(s, a.x, a.y);
    for (int k = 1; k <= n; ++k) {
      const double ang = k * delta;
      // The radius runs evenly from start to end, so an arc with unequal radii still closes on its
      // end radius at k = n. Halfway it is their mean.
      const double r = NcMove.start_radius * (1.0 - k / dn) + NcMove.end_radius * k / dn;
      double p[3] = {PathMove.start[0], PathMove.start[1], PathMove.start[2]};
      if (!rotated) {
        // Turns the start direction by ang within the plane: (1, 0) at 90 degrees becomes (0, 1).
        // The normal axis climbs evenly by the rise.
        p[p1] = c[size_t(p1)] + r * (std::cos(ang) * d[size_t(p1)] - std::sin(ang) * d[size_t(p2)]);
        p[p2] = c[size_t(p2)] + r * (std::sin(ang) * d[size_t(p1)] + std::cos(ang) * d[size_t(p2)]);
        p[nrm] = PathMove.start[size_t(nrm)] + k * rise / dn;
      } else {
        // In a rotated system the arc's plane need not follow two coordinate axes, so the point is
        // built from direction vectors instead.
        offset_point_along_direction(c.data(), d.data(), NcMove.quarter_dir.data(),
                                     NcMove.plane_normal.data(), r, std::cos(ang), std::sin(ang),
                                     rise * k / dn, p);
      }
      const CanvasPoint q = path_point(p);
      line_to(s, q.x, q.y);
    }
    construction_box(s, a);
  }
  clear_clip(s);
  s.bk_mode = bk;
  s.pen = saved;
}

}  // namespace

void draw_move_path(void* feed_pen, void* rapid_pen, void* rapid_feed_pen) {
  Surface* window = as_surface(ViewSurface.window_dc);
  // Tested first, as draw_move_path_on draws nothing for this motion. Only the feed pen is passed
  // on.
  if (NcModalState.motion == kMotionNurbs) {
    draw_nurbs_path(feed_pen);
    return;
  }
  // A missing window surface skips just this drawing; the kept surface still gets the path.
  if (window) draw_move_path_on(*window, feed_pen, rapid_pen, rapid_feed_pen);
  // A result run's path also goes where the run's end can take it from again.
  if (Surface* kept = result_path_surface())
    draw_move_path_on(*kept, feed_pen, rapid_pen, rapid_feed_pen);
}
