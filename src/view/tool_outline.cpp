// The tool in the main view: rings around the tool axis from the tip up, built once per
// tool change from the radial profile, projected at every drawn step and drawn as a wire
// model; before each drawing the area of the previous one is restored from the back buffer.
#include "view/tool_outline.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/event_trace.h"
#include "records/app.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"
#include "engine/outbound.h"
#include "view/gdi_resources.h"
#include "view/projection.h"

namespace {

constexpr int kRings = ToolOutlineRecord::kMaxRings;
constexpr int kPoints = ToolOutlineRecord::kRingPoints;

// The radial profile as pairs of radius and height above the tip. Two rings of equal radius make a
// cylinder, two of equal height a flat disc, anything else a cone.
struct RingList {
  double radius[kRings]{}, height[kRings]{};
  int count = 0;
  void add(double r, double h) {
    if (count >= kRings) return;  // never past the table
    radius[count] = r, height[count] = h;
    ++count;
  }
  double last_radius() const { return count > 0 ? radius[count - 1] : 0.0; }
  double last_height() const { return count > 0 ? height[count - 1] : 0.0; }
};

bool has_attachment() {
  return CurrentTool.length.kind > 0 && MachineDef.attachment_count >= 1 &&
         CurrentTool.attachment.kind != 0;
}

// At most 5 sections, the limit for indexing the heights, half widths and corner tables.
int attachment_sections() {
  return has_attachment() ? std::clamp(CurrentTool.attachment.count, 0, 5) : 0;
}

CanvasPoint screen_point(int index) {
  const ToolOutlineRecord& o = ToolOutline;
  // The x values fill the first kMaxPoints entries and the y values the rest, whatever number of
  // points is in use.
  return {o.screen_points[size_t(index)], o.screen_points[size_t(ToolOutlineRecord::kMaxPoints + index)]};
}

// A ring's radius in pixels, held to the 16-bit range of the screen points: a view zoomed
// far in must not overflow the conversion.
int ring_pixels(double radius) {
  const double h = radius * ViewState.scale;
  return std::isnan(h) ? 0 : int(std::clamp(h, -32767.0, 32767.0));
}

// Works on a rectangle that starts inside out, with its maxima below its minima, so that the first
// point sets all four sides.
void grow(ToolBlitRectRecord& r, int x, int y) {
  r.max_x = std::max(r.max_x, x), r.max_y = std::max(r.max_y, y);
  r.min_x = std::min(r.min_x, x), r.min_y = std::min(r.min_y, y);
}

void line(Surface& s, CanvasPoint a, CanvasPoint b) {
  move_to(s, a.x, a.y);
  line_to(s, b.x, b.y);
}

}  // namespace

void refresh_tool_display() {
  const int pen = std::clamp(CurrentTool.pen, 0, 7);
  const ColorRef colour =
      DefineSettings.tool_top_color_mode == 0 ? ColorTable[size_t(pen)] : ColorTable[COLOR_TOOL_TOP];
  // The pen is rebuilt when the colour changes or none exists yet. The outline below is rebuilt in
  // any case, as the tool may differ in shape but not in colour.
  if (colour != ColorTable[COLOR_TOOL_TOP_IN_USE] || !GdiResources.tool_top_pen) {
    ColorTable[COLOR_TOOL_TOP_IN_USE] = colour;
    recreate_tool_top_pen();
  }
  build_tool_outline(CurrentTool.arbor);
}

void alloc_tool_outline() {
  if (AppState.batch_mode) return;
  ToolOutlineRecord& o = ToolOutline;
  // The five tables are sized together, so one of them being filled stands for the rest, and
  // repeated calls cost nothing.
  if (!o.ring_radius.empty()) return;
  o.ring_radius.assign(kRings, 0.0);
  o.ring_height.assign(kRings, 0.0);
  o.point_x.assign(ToolOutlineRecord::kMaxPoints, 0.0);
  o.point_y.assign(ToolOutlineRecord::kMaxPoints, 0.0);
  o.screen_points.assign(size_t(2) * ToolOutlineRecord::kMaxPoints, 0);
}

void free_tool_outline() {
  if (AppState.batch_mode) return;
  // Empties screen_points too, which is what projecting and drawing test before they run; the next
  // build allocates again.
  ToolOutline = {};
}

// Walks the profile from the tip up, adding a ring at each change of shape and several along
// curves. Two counts are noted on the way: cutting, where the cutting part ends, and tool_rings,
// where the holder begins. draw_tool picks its pens by them.
void build_tool_outline(ArborRecord arbor) {
  if (AppState.batch_mode || !DefineSettings.tool_display) return;
  alloc_tool_outline();
  const ToolRecord& t = CurrentTool.tool;
  const ToolLength& len = CurrentTool.length;
  const ToolProfileRecord& p = ToolProfile;
  // The pitch sets how finely curves are split. It is a divisor below, hence the 1.0 in place of
  // zero or less.
  const double pitch = WorkModel.pitch > 0.0 ? WorkModel.pitch : 1.0;
  const int kind = len.kind;
  const double l0 = len.values[0], l1 = len.values[1], l2 = len.values[2];
  const double half_l5 = len.values[5] / 2.0;
  RingList rings;
  // Ring 0 has radius 0, so its points fall on the axis. The plan view takes point 0 as the centre
  // of its circles, so this ring has to stay first.
  rings.add(0.0, 0.0);
  const bool radius_mill = t.type == kRadiusMillTool, oval = t.type == kOvalTool;
  if (t.type == 5) rings.add(p.tip_radius - t.tip_width, 0.0);
  if (radius_mill) {
    rings.height[0] = t.corner_height;
    rings.add(t.corner_offset, t.corner_height);
    // This ring is optional, and gap_pen in draw_tool repeats the same comparison to count the
    // gaps it makes; change both together.
    if (t.corner_height > t.corner_radius) rings.add(t.corner_offset, t.corner_radius);
  } else if (!oval && p.tip_radius > 0.0) {
    if (p.flat_radius > 0.0) {
      rings.add(p.flat_radius, 0.0);
      rings.add(p.tip_radius, (p.tip_radius - p.flat_radius) * p.bottom_slope);
    } else {
      rings.add(p.tip_radius, p.tip_radius * p.bottom_slope);
    }
  }
  const double cr = p.corner_radius, ccr = p.corner_center_radius, cch = p.corner_center_height;
  const double outer = p.corner_outer_radius, tip = p.tip_radius;
  if (oval) {
    // One step per pitch, held to 4 to 6: a tip radius of 5 with pitch 1 gives 5 rings. The last
    // one takes tip itself, free of rounding.
    const int n = std::clamp(int(tip / pitch), 4, 6);
    const double a = p.oval_half_width, b = p.oval_half_height;
    for (int i = 1; i <= n; ++i) {
      const double r = i == n ? tip : i * tip / n;
      // Height on the ellipse at radius r: a = 10, b = 4 and r = 6 give (1 - 0.8) * 4 = 0.8. From
      // a outward the height stays b, which also avoids dividing by a zero a.
      rings.add(r, r >= a || a <= 0.0 ? b : (1.0 - std::sqrt(std::max(0.0, 1.0 - r * r / (a * a)))) * b);
    }
    if (t.corner_offset > t.diameter * 0.5) {
      const double m = t.diameter * 0.5 - tip;
      const int k = std::clamp(int(m / pitch), 2, 4);
      const double tcr = t.corner_radius;
      for (int j = 1; j < k; ++j) {
        const double r = tip + j * m / k;
        // Steps along the corner circle around (ccr, cch); max keeps the root real when r lies
        // outside it.
        rings.add(r, cch - std::sqrt(std::max(0.0, tcr * tcr - (r - ccr) * (r - ccr))));
      }
      rings.add(outer, cch);
    }
  } else if (radius_mill) {
    const double tcr = t.corner_radius;
    for (int i = 0; i <= 10; ++i) {
      // Eleven rings cross the round rim from inside to outside. With diameter 20 and corner
      // radius 2, r goes from 6 to 10, and the lowest point, height 0, is at r = 8 where u is 0.
      const double r = t.diameter * 0.5 - 2.0 * tcr + double(0.2f) * tcr * i;
      // Rings at or inside corner_offset are dropped, since the inner wall added above already
      // stands there.
      if (!(r > t.corner_offset)) continue;
      const double u = 1.0 - 0.2 * i;
      rings.add(r, i == 0 || i == 10 ? cch : (1.0 - std::sqrt(std::max(0.0, 1.0 - u * u))) * cch);
    }
  } else if (tip < outer) {
    const int n = std::clamp(int((outer - tip) / pitch), 5, 10);
    // A concave corner starts at j = 0 and so gets a second ring at the tip radius, which lets the
    // height change there without a change of radius.
    for (int j = t.corner_radius < 0.0f ? 0 : 1; j <= n; ++j) {
      const double r = j == n ? outer : tip + j * (outer - tip) / n;
      double h;
      if (ccr == 0.0) {
        // The corner circle is centred on the axis, as on a ball end: cr = cch = 5 and r = 3 give
        // height 5 - 4 = 1.
        h = r < cr ? cch - std::sqrt(std::max(0.0, cr * cr - r * r)) : cch;
      } else if (cr <= 0.0) {
        const double d = ccr + cr - r;
        h = d < cr ? cch - cr + std::sqrt(std::max(0.0, cr * cr - d * d)) : cch - cr;
      } else {
        const double d = r - ccr;
        // With ccr = 3, cr = cch = 2 and r = 4.2, d is 1.2 and the height 2 - 1.6 = 0.4. At the
        // circle's edge and beyond, the height is that of its centre.
        h = d < cr ? cch - std::sqrt(std::max(0.0, cr * cr - d * d)) : cch;
      }
      rings.add(r, h);
    }
  }
  const bool neck_kind = kind == 2 || kind == 3 || kind == 12 || kind == 13;
  if (!radius_mill) {
    if (outer < p.edge_radius) rings.add(p.edge_radius, p.edge_radius * p.side_slope + p.side_offset);
    // On a necked tool the edge ring may not rise above l1, where the neck begins, or the profile
    // would fold back.
    const double edge = neck_kind ? std::min<double>(t.edge_length, l1) : double(t.edge_length);
    if (rings.last_height() < edge) rings.add(p.edge_radius, edge);
  }
  int cutting = rings.count;
  if (p.shank_radius > p.edge_radius || kind >= 2) {
    cutting = rings.count;
    rings.add(p.edge_radius, l1);
    if (kind == 3 || kind == 13) {
      rings.add(p.neck_radius, l1 + l2);
      rings.add(half_l5, (half_l5 - p.neck_radius) * p.shank_slope + l1 + l2);
      if (kind == 13 && t.edge_length > l1 + p.shank_start_height) rings.add(half_l5, t.edge_length);
    } else if (kind == 2 || kind == 12) {
      rings.add(half_l5, l1 + l2);
      if (kind == 12 && t.edge_length > l1 + l2) rings.add(half_l5, t.edge_length);
    }
    // Kinds 12 and 13 count neck and shank as cutting too, so draw_tool gives them the cutting
    // part's pen.
    if (kind == 12 || kind == 13) cutting = rings.count;
  }
  int tool_rings;
  if (arbor.present) {
    // Carries the shank up to the holder's bottom, keeping its radius. The count taken next
    // includes this ring.
    rings.add(rings.last_radius(), p.holder_bottom[0]);
    tool_rings = rings.count;
    const int count = std::clamp(int(arbor.count), 0, 10);
    if (arbor.kind == 2) {
      rings.add(arbor.diameters[0] / 2.0, p.holder_bottom[0]);
      for (int k = 0; k < count; ++k) {
        // An untapered stage gets a ring at its own diameter and another at the next one on the
        // same height, a flat step. A tapered stage skips the first, so the gap itself becomes the
        // cone.
        if (!arbor.taper_flags[size_t(k)]) rings.add(arbor.diameters[size_t(k)] / 2.0, p.holder_bottom[size_t(k + 1)]);
        rings.add(arbor.diameters[size_t(k + 1)] / 2.0, p.holder_bottom[size_t(k + 1)]);
      }
    } else {
      for (int k = 0; k < count; ++k) {
        const double d = arbor.diameters[size_t(k)];
        if (!(d > 0.0)) continue;
        // Kind 0 puts a ring at both ends of a stage, making a cylinder. Without the lower ring
        // the gap starts from the ring before it and slopes, as the first case of draw_holder
        // does.
        if (arbor.kind == 0) rings.add(d / 2.0, p.holder_bottom[size_t(k)]);
        rings.add(d / 2.0, p.holder_bottom[size_t(k + 1)]);
      }
    }
  } else {
    if (kind != 0) {
      if (rings.last_height() < l0) rings.add(rings.last_radius(), l0);
    } else {
      // No length is known for kind 0, so the shank is given six times its radius.
      rings.add(rings.last_radius(), 6.0 * rings.last_radius());
    }
    tool_rings = rings.count;
  }
  ToolOutlineRecord& o = ToolOutline;
  o.ring_count = rings.count;
  o.cutting_rings = std::min(cutting, rings.count);
  o.tool_rings = tool_rings;
  o.point_count = rings.count * kPoints;
  o.points_per_ring = kPoints;
  for (int k = 0; k < rings.count; ++k) {
    o.ring_radius[size_t(k)] = rings.radius[k];
    o.ring_height[size_t(k)] = rings.height[k];
    for (int j = 0; j < kPoints; ++j) {
      // The points lie 10 degrees apart. x and y are computed here once per tool, so a move needs
      // just an offset and the projection.
      const double a = j * 0.17453292519943295;
      o.point_x[size_t(k * kPoints + j)] = std::cos(a) * rings.radius[k];
      o.point_y[size_t(k * kPoints + j)] = std::sin(a) * rings.radius[k];
    }
  }
}

void project_tool_outline(const double* position) {
  ToolOutlineRecord& o = ToolOutline;
  // Empty tables mean that no outline has been built yet.
  if (AppState.batch_mode || o.screen_points.empty()) return;
  const auto& off = WorkOffsets.total;
  const double bx = off[0] - WorkModel.origin_x + position[0];
  const double by = off[1] - WorkModel.origin_y + position[1];
  // The position is that of the control point, which lies shift above the tip, so shift is taken
  // off to reach ring height 0.
  const double bz = off[2] - CurrentTool.shift + position[2];
  int16_t* xs = o.screen_points.data();
  int16_t* ys = xs + ToolOutlineRecord::kMaxPoints;
  for (int k = 0; k < o.ring_count; ++k)
    for (int j = 0; j < kPoints; ++j) {
      const int i = k * kPoints + j;
      project_point(o.point_x[size_t(i)] + bx, o.point_y[size_t(i)] + by,
                    o.ring_height[size_t(k)] + bz, &xs[i], &ys[i]);
    }
  // Stored with the projected corners, so that drawing and bounds use the number of sections that
  // was really projected.
  o.attachment_sections = attachment_sections();
  // The first section stands on the topmost ring. z is never reset in the loop, so each section
  // starts where the one below it ended.
  double z = bz + (o.ring_count > 0 ? o.ring_height[size_t(o.ring_count - 1)] : 0.0);
  for (int s = 0; s < o.attachment_sections; ++s) {
    const double w = ToolProfile.attachment_half_width[size_t(s)];
    const double sx[4] = {-w, w, w, -w}, sy[4] = {-w, -w, w, w};
    auto& c = o.attachment_corners[size_t(s)];
    for (int level = 0; level < 2; ++level) {
      for (int q = 0; q < 4; ++q) {
        int32_t px, py;
        project_point_int(bx + sx[q], by + sy[q], z, &px, &py);
        // Corners 0 to 3 are the bottom square and 4 to 7 the top, each stored as x then y: corner
        // 2 of the top is point 6, at entries 12 and 13.
        c[size_t(2 * (4 * level + q))] = px;
        c[size_t(2 * (4 * level + q) + 1)] = py;
      }
      if (level == 0) z += CurrentTool.attachment.heights[size_t(s)];
    }
  }
}

void tool_screen_bounds() {
  const ToolOutlineRecord& o = ToolOutline;
  if (o.screen_points.empty()) return;
  // Starts inside out for grow. If nothing is added it stays so, and redraw_tool then finds no
  // area to restore.
  ToolBlitRectRecord r{-9999, -9999, 9999, 9999};
  // Every projected point and attachment corner; in plan view also the box of every circle
  // drawn, so that a ring wider than the top one or the enlargement of higher points leaves
  // no trace.
  for (int i = 0; i < o.point_count; ++i) {
    const CanvasPoint q = screen_point(i);
    grow(r, q.x, q.y);
  }
  for (int s = 0; s < o.attachment_sections; ++s)
    for (int q = 0; q < 8; ++q)
      grow(r, o.attachment_corners[size_t(s)][size_t(2 * q)], o.attachment_corners[size_t(s)][size_t(2 * q + 1)]);
  if (ViewState.tilt == 0.0 && o.point_count > 0) {
    const CanvasPoint c = screen_point(0);
    for (int k = 0; k < o.ring_count; ++k) {
      // One pixel more than the radius drawn, so the circle's rim falls inside the box.
      const int h = ring_pixels(o.ring_radius[size_t(k)]) + 1;
      grow(r, c.x - h, c.y - h);
      grow(r, c.x + h, c.y + h);
    }
  }
  ToolBlitRect = r;
}

void draw_tool(void* dc) {
  const ToolOutlineRecord& o = ToolOutline;
  if (AppState.batch_mode || !dc || !CurrentTool.tool.defined || o.screen_points.empty() ||
      o.ring_count == 0)
    return;
  Surface& s = *static_cast<Surface*>(dc);
  const PanelRect& view = ViewSurface.view_rect;
  set_clip_rect(s, view.left, view.top, view.right, view.bottom);
  const bool radius_mill = CurrentTool.tool.type == kRadiusMillTool;
  // Falls back to the stock pen while the coloured one has not been created.
  const Pen top = GdiResources.tool_top_pen ? *static_cast<const Pen*>(GdiResources.tool_top_pen)
                                            : ViewPens.tool_top;
  // The pen of each gap between rings.
  auto gap_pen = [&](int j) -> const Pen* {
    if (radius_mill) {
      const int side_gaps = CurrentTool.tool.corner_height > CurrentTool.tool.corner_radius ? 2 : 1;
      if (j >= o.tool_rings - 2) return &ViewPens.arbor;
      if (j < side_gaps) return &ViewPens.tool_side;
      if (j <= o.cutting_rings - 2) return &top;
      return &ViewPens.tool_side;
    }
    if (CurrentTool.tool.type == 5 && j == 0) return nullptr;  // axis to tip: not drawn
    // Gap j lies between rings j and j + 1, and the tests go from the top down. With 8 cutting and
    // 10 tool rings, gaps 0 to 6 take the top pen, 7 and 8 the side pen, and 9 onward the arbor's.
    if (j >= o.tool_rings - 1) return &ViewPens.arbor;
    if (j >= o.cutting_rings - 1) return &ViewPens.tool_side;
    return &top;
  };
  for (int j = 0; j + 1 < o.ring_count; ++j) {
    const Pen* pen = gap_pen(j);
    if (!pen) continue;
    s.pen = *pen;
    // Joins points of the same angle on neighbouring rings, the lengthwise lines of the wire
    // model.
    for (int a = 0; a < kPoints; ++a) line(s, screen_point(j * kPoints + a), screen_point((j + 1) * kPoints + a));
  }
  auto ring = [&](int k) {
    if (k < 0 || k >= o.ring_count) return;
    if (ViewState.tilt == 0.0) {
      const CanvasPoint c = screen_point(0);
      const int h = ring_pixels(o.ring_radius[size_t(k)]);
      // Equal start and end points make a full circle. Seen straight from above a ring is round,
      // so no polyline through its points is needed.
      arc(s, c.x - h, c.y - h, c.x + h, c.y + h, c.x + h, c.y, c.x + h, c.y);
      return;
    }
    CanvasPoint loop[kPoints + 1];
    for (int a = 0; a < kPoints; ++a) loop[a] = screen_point(k * kPoints + a);
    // Repeats the first point to close the ring.
    loop[kPoints] = loop[0];
    polyline(s, loop, kPoints + 1);
  };
  s.pen = ViewPens.tool_side;
  if (ViewState.tilt != 0.0) ring(o.cutting_rings - 1);
  if (CurrentTool.arbor.present) {
    s.pen = ViewPens.arbor;
    // Begins with the tool's last ring, at the holder's bottom edge.
    for (int k = o.tool_rings - 1; k < o.ring_count; ++k) ring(k);
  }
  if (has_attachment()) {
    s.pen = ViewPens.attachment;
    for (int sec = 0; sec < o.attachment_sections; ++sec) {
      const auto& c = o.attachment_corners[size_t(sec)];
      auto corner = [&c](int q) { return CanvasPoint{c[size_t(2 * q)], c[size_t(2 * q + 1)]}; };
      for (int base : {0, 4}) {
        // The polyline below leaves the square open between its last and first corners; this line
        // closes it.
        line(s, corner(base + 3), corner(base));
        const CanvasPoint sq[4] = {corner(base), corner(base + 1), corner(base + 2), corner(base + 3)};
        polyline(s, sq, 4);
      }
      for (int q = 0; q < 4; ++q) line(s, corner(q), corner(q + 4));
    }
  }
  clear_clip(s);
  s.pen = ViewPens.null_pen;
  // Measured after drawing, so that ToolBlitRect describes what is now on the surface and the next
  // redraw_tool knows what to erase.
  tool_screen_bounds();
}

void redraw_tool(void* window_dc, void* memory_dc, const double* position) {
  trace_event("view:redraw_tool");
  if (AppState.batch_mode || !CurrentTool.tool.defined || !window_dc || !memory_dc) return;
  project_tool_outline(position);
  // Still the box of the previous drawing: projecting does not touch it, and draw_tool replaces it
  // further down. Taking it after draw_tool would leave the old tool standing.
  const ToolBlitRectRecord r = ToolBlitRect;
  const PanelRect& view = ViewSurface.view_rect;
  const int x0 = std::max(r.min_x, view.left), y0 = std::max(r.min_y, view.top);
  const int x1 = std::min(r.max_x, view.right), y1 = std::min(r.max_y + 2, view.bottom);
  Surface& window = *static_cast<Surface*>(window_dc);
  if (x0 < x1 && y0 < y1) {
    // The raised count also makes result_path_shown answer false, as a path drawn earlier may have
    // been copied over.
    ++ViewPaint.view_copies;  // the old tool erased
    // The box includes its last row and column, hence the added 1 in both sizes.
    blit(window, x0, y0, *static_cast<const Surface*>(memory_dc), x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }
  draw_tool(window_dc);
  if (window_dc == ViewSurface.window_dc && x0 < x1 && y0 < y1)
    show_screen_rect(x0, y0, x1 + 1, y1 + 1);
}
