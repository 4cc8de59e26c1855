/*
 * Draws the tool dialog: parameter cells, a scaled side silhouette and the strip of magazine pots.
 * The painter makes one pocket current after another with set_current_tool, then hands
 * CurrentTool's parts to the drawing functions, which also read the shared ToolProfile, so the
 * pocket must be current before its silhouette is drawn. A silhouette is built as one right-hand
 * outline in whole pixels from the tip up, and the left side is its mirror. When the strip is
 * done, the spindle tool is put back, by plain restore of the saved records during a run and by
 * fresh set_current_tool calls otherwise.
 */
#include "view/tool_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <numbers>
#include <vector>

#include "engine/tool_profile.h"
#include "nc/outbound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"

namespace {

using std::numbers::pi;
constexpr double kDegreeToRadian = 0.0174532925199433;
const uint32_t kBlack = make_pixel(0, 0, 0), kWhite = make_pixel(255, 255, 255);
const uint32_t kCyan = make_pixel(0, 255, 255), kRed = make_pixel(255, 0, 0);
const uint32_t kYellow = make_pixel(255, 255, 0), kMagenta = make_pixel(255, 0, 255);
const uint32_t kHolderPen = make_pixel(191, 191, 191), kGrey = make_pixel(128, 128, 128);

// trunc(v * s + 0.5), held within a billion pixels either way (a NaN counts as the lower).
int to_pixels(double v, double s) {
  // Adding 0.5 before trunc rounds to the nearest pixel for positive values, but pulls negative
  // ones toward zero: 2.6 gives 3, while -2.6 gives trunc(-2.1) = -2.
  const double p = std::trunc(v * s + 0.5);
  // The bound keeps the conversion to int defined. A NaN fails this test and the next one, so it
  // ends at the lower limit.
  if (std::fabs(p) < 1.0e9) return int(p);
  return p > 0.0 ? 1000000000 : -1000000000;
}

// trunc(v * s), 0 for what lies beyond a billion pixels.
int truncated_pixels(double v, double s) {
  // No rounding here, unlike to_pixels: 2.9 gives 2. A NaN also comes out as 0, because the
  // comparison below fails for it.
  const double p = std::trunc(v * s);
  return std::fabs(p) < 1.0e9 ? int(p) : 0;
}

std::string format(const char* f, double v) {
  char buf[64];
  // Text beyond 63 characters is cut. The pattern must take exactly one double, since nothing
  // checks it against the argument.
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Eleven evaluations of (x(θ), y(θ)) from t0 to t1 (n steps), deduplicated.
template <class F>
int sample(double t0, double t1, int steps, ProfilePoint* out, double s, F f) {
  // Up to steps + 1 points are written without a bound check, so out must have room for that many.
  int count = 0;
  for (int i = 0; i <= steps; ++i) {
    // The last step takes t1 itself, so rounding in the interpolation cannot leave the curve short
    // of its end.
    const double t = i == steps ? t1 : t0 + i * (t1 - t0) / steps;
    double x = 0.0, y = 0.0;
    f(t, x, y);
    const ProfilePoint p{to_pixels(x, s), to_pixels(y, s)};
    // Compared with the last kept point alone, so a full circle still keeps its end point although
    // it falls on the first one, and the line closes.
    if (count > 0 && out[count - 1].x == p.x && out[count - 1].y == p.y) continue;
    out[count++] = p;
  }
  return count;
}

CanvasRect canvas(const PanelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void pen_of(Surface& dc, uint32_t pixel) { dc.pen = Pen{PS_SOLID, 1, pixel, 0}; }

// The silhouette's right half as pixel points from the base, built up in order.
struct Outline {
  std::vector<ProfilePoint> points;
  void add(ProfilePoint p) {
    // The outline is joined from several lists and single points; dropping a repeat here removes
    // the double point where two pieces meet.
    if (!points.empty() && points.back().x == p.x && points.back().y == p.y) return;
    points.push_back(p);
  }
  void add_mm(double x, double y, double s) { add({to_pixels(x, s), to_pixels(y, s)}); }
  void add_list(const ProfilePoint* list, int n) {
    for (int k = 0; k < n; ++k) add(list[k]);
  }
  // An empty outline answers with the tip, (0, 0).
  ProfilePoint back() const { return points.empty() ? ProfilePoint{} : points.back(); }
};

// The holder code reads holder_bottom and diameters up to index n itself, so ten stages already
// reach index 10 and a larger count must not get through.
int arbor_stages(const ArborRecord& a) { return std::clamp(a.count, 0, 10); }

// Each stage becomes a four-cornered shape centred on x0. Its heights come from
// ToolProfile.holder_bottom, its widths from the arbor, and the arbor's kind decides how the lower
// and upper widths are chosen.
void draw_holder(Surface& dc, int x0, int y0, double s, const ArborRecord& a,
                 const ToolLength& length) {
  const ToolProfileRecord& p = ToolProfile;
  const int n = arbor_stages(a);
  dc.pen = Pen{PS_SOLID, 1, kHolderPen, 0};
  dc.brush = Brush{BS_SOLID, kGrey, 0};
  // Heights and half widths are in tool units. Screen y grows downward, so heights are subtracted
  // from y0.
  auto quad = [&](double bottom, double top, double half_bottom, double half_top) {
    const int yb = y0 - to_pixels(bottom, s), yt = y0 - to_pixels(top, s);
    const int xb = to_pixels(half_bottom, s), xt = to_pixels(half_top, s);
    const CanvasPoint q[4] = {{x0 - xb, yb}, {x0 + xb, yb}, {x0 + xt, yt}, {x0 - xt, yt}};
    polygon(dc, q, 4);
  };
  for (int k = 0; k < n; ++k) {
    const double bottom = p.holder_bottom[size_t(k)], top = p.holder_bottom[size_t(k) + 1];
    const double half = a.diameters[size_t(k)] / 2.0;
    if (a.kind == 1) {
      // In kind 1 a stage widens from the one below it: with diameters 40 and 60 the second stage
      // runs from half width 20 to 30. The first has no stage below and starts at the tool's own
      // half width.
      double lower = k == 0 ? (length.kind == 1 ? p.edge_radius : length.values[5] / 2.0)
                            : a.diameters[size_t(k) - 1] / 2.0;
      quad(bottom, top, lower, half);
    } else if (a.kind == 2 && a.taper_flags[size_t(k)] && a.diameters[size_t(k) + 1] > 0.0f) {
      // A tapered stage of kind 2 runs to the next diameter; if that is 0 the stage is drawn
      // straight instead of closing to a point.
      quad(bottom, top, half, a.diameters[size_t(k) + 1] / 2.0);
    } else {
      quad(bottom, top, half, half);
    }
  }
  // Without a taper on the last stage, the diameter after it has no height of its own. It is drawn
  // as a flat line on both sides at the holder's top, from the last stage's edge to that diameter.
  if (a.kind == 2 && n > 0 && !a.taper_flags[size_t(n) - 1] && a.diameters[size_t(n)] > 0.0f) {
    const int y = y0 - to_pixels(p.holder_bottom[size_t(n)], s);
    const int xi = to_pixels(a.diameters[size_t(n) - 1] / 2.0, s);
    const int xo = to_pixels(a.diameters[size_t(n)] / 2.0, s);
    move_to(dc, x0 + xi, y);
    line_to(dc, x0 + xo, y);
    move_to(dc, x0 - xi, y);
    line_to(dc, x0 - xo, y);
  }
}

}  // namespace

// The angle t is counted from straight down, so t = 0 is the lowest point of the corner circle and
// 90 degrees its outer side. With radius 2 and centre (3, 2) the arc runs from (3, 0) to (5, 2).
int corner_arc_points(int kind, ProfilePoint* out, double s) {
  const ToolProfileRecord& p = ToolProfile;
  const double r = p.corner_radius, xc = p.corner_center_radius, hc = p.corner_center_height;
  double t0 = 0.0, t1 = 0.0;
  int steps = 10;
  if (kind == 9) {
    t1 = 2.0 * pi;
    // 40 steps give up to 41 points, which still fit kProfilePointsMax; a finer circle needs a
    // larger list.
    steps = 40;
  } else if (kind == 6) {
    // The radius divides in the next step.
    if (r == 0.0) return 0;
    // Starts the arc where its x equals tip_radius, which is where oval_corner_points stops. The
    // clamp keeps rounding from pushing the argument out of asin's domain.
    t0 = std::asin(std::clamp((p.tip_radius - xc) / r, -1.0, 1.0));
    t1 = pi / 2.0;
  } else {
    // The tangent at angle t rises by t, so starting at the bottom angle and ending at 90 degrees
    // less the side angle lets the arc run smoothly into both slopes.
    t0 = CurrentTool.tool.bottom_angle * kDegreeToRadian;
    t1 = pi / 2.0 - CurrentTool.tool.side_angle * kDegreeToRadian;
  }
  // Steep angles can leave no arc, for example a bottom angle of 60 with a side angle of 30.
  // Written as a negation, the test turns away NaN as well.
  if (!(t0 < t1)) return 0;
  return sample(t0, t1, steps, out, s, [&](double t, double& x, double& y) {
    x = std::sin(t) * r + xc;
    y = hc - std::cos(t) * r;
  });
}

// Part of an ellipse with half width a and half height b, lowest at the tip (0, 0) and climbing
// outward.
int oval_corner_points(double diameter, double a, double b, ProfilePoint* out, double s) {
  if (!(a > 0.0)) return 0;
  // An ellipse wider than the tool is cut where its x reaches tip_radius: with a = 10 and
  // tip_radius = 5 it ends at 30 degrees. Otherwise the whole quarter is used.
  const double t1 = a > diameter * 0.5
                        ? std::asin(std::clamp(ToolProfile.tip_radius / a, -1.0, 1.0))
                        : pi / 2.0;
  if (!(t1 > 0.0)) return 0;
  return sample(0.0, t1, 10, out, s, [&](double t, double& x, double& y) {
    x = std::sin(t) * a;
    y = b - std::cos(t) * b;
  });
}

// Takes a negative radius and bends the arc inward around (xc + m, hc - m). For r = -2, xc = 3, hc
// = 2 it goes from (3, 0) to (5, 2), the same ends as a convex corner of that size.
int concave_corner_points(double r, ProfilePoint* out, double s) {
  if (!(r < 0.0)) return 0;
  const double m = -r, xc = ToolProfile.corner_center_radius,
               hc = ToolProfile.corner_center_height;
  return sample(0.0, pi / 2.0, 10, out, s, [&](double t, double& x, double& y) {
    x = xc + m - m * std::cos(t);
    y = hc - m + m * std::sin(t);
  });
}

// Rounds the upper outer edge of the T-slot head, walking inward: diameter 20, r = 1 and a head
// height of 6 give (10, 5) to (9, 6).
int tslot_corner_points(double r, ProfilePoint* out, double s) {
  if (!(r > 0.0)) return 0;
  const double half = CurrentTool.tool.diameter * 0.5, top = CurrentTool.tool.tslot_value;
  return sample(0.0, pi / 2.0, 10, out, s, [&](double t, double& x, double& y) {
    x = half - r + r * std::cos(t);
    y = top - r + r * std::sin(t);
  });
}

void draw_profile_right(Surface& dc, int x0, int y0, int count, const ProfilePoint* points) {
  if (count <= 0) return;
  std::vector<CanvasPoint> q(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) q[size_t(k)] = {x0 + points[k].x, y0 - points[k].y};
  polyline(dc, q.data(), count);
}

void draw_profile_left(Surface& dc, int x0, int y0, int count, const ProfilePoint* points) {
  if (count <= 0) return;
  std::vector<CanvasPoint> q(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k)
    q[size_t(k)] = {x0 - points[count - 1 - k].x, y0 - points[count - 1 - k].y};
  polyline(dc, q.data(), count);
}

void draw_tool_parameter_line(Surface& dc, int label, CanvasRect& line, double value) {
  // The caller's rectangle is moved before drawing, so successive calls stack downward and the
  // caller has to start one row above the first cell.
  line.top += 15;
  line.bottom += 15;
  std::string text;
  // A label outside the table leaves the bare "=value" text.
  if (label >= 0 && label < int(ToolParameterLabels.labels.size()))
    text = ToolParameterLabels.labels[size_t(label)];
  text += format("=%6.2f", value);
  draw_status_cell(dc, line, text, CELL_SUNKEN);
}

std::string tool_window_title(const ToolRecord& tool, const ArborRecord& holder) {
  const bool en = AppState.english_ui != 0;
  std::string title;
  tool_type_name(tool, title);
  if (holder.present) title += en ? "(Arbor Exists)" : "(保持具定義有り)";
  else title += en ? "(None Arbor)" : "(保持具定義無し)";
  // The path is appended directly rather than through format, whose buffer would cut a long one.
  if (!CurrentTool.from_plugin) title += " in " + DefinitionFiles.ttl_path;
  title += format(en ? " Move Pitch=%2.2f" : " 移動ピッチ=%2.2f", DefineSettings.move_pitch);
  if (NccomPlugin.module) title += " *";
  return title;
}

// The tool's lines go in a left column and the holder's in a second one beside it. Font and text
// colour of dc are put back at the end. The dialog title is set even if the tool is undefined.
void draw_tool_parameters(Surface& dc, const CanvasRect& area, int, ToolRecord tool,
                          ToolLength length, ArborRecord holder) {
  if (AppState.batch_mode) return;
  const Font* saved_font = dc.font;
  const uint32_t saved_text = dc.text_pixel;
  if (!dc.font) dc.font = &ViewFonts.ui_font;
  dc.text_pixel = kBlack;
  draw_status_cell(dc, {area.left + 4, area.top - 1, area.left + 156, area.bottom + 2}, "",
                   CELL_NO_BORDER);
  // The first line lands at top 5.
  CanvasRect line{area.left + 5, 5 - 15, area.left + 85, 20 - 15};
  // Both helpers advance the one shared line, so the order of the calls below is the order of the
  // rows.
  auto put = [&](int label, double v) { draw_tool_parameter_line(dc, label, line, v); };
  auto put_text = [&](const char* label, double v) {
    line.top += 15;
    line.bottom += 15;
    draw_status_cell(dc, line, std::string(label) + format("=%6.2f", v), CELL_SUNKEN);
  };
  if (tool.defined) {
    const double d = tool.diameter, r = tool.corner_radius;
    // Type 4 has no diameter line; its corner_radius leads the list, and the silhouette also
    // prints that value in place of the diameter.
    if (tool.type != 4) put(0, d);
    switch (tool.type) {
      case 1: case 2: case 99: put(6, tool.edge_length); break;
      case 3: put(1, r); put(6, tool.edge_length); break;
      case 4:
        put(8, r);
        put(5, tool.side_angle);
        if (tool.taper_limit != 0.0f) put(18, tool.taper_limit);
        put(6, tool.edge_length);
        break;
      case 5: put(9, tool.tip_width); put(6, tool.edge_length); break;
      case 6:
        put(13, tool.corner_height);
        put(14, tool.corner_offset);
        if (tool.corner_offset > d * 0.5) put(1, r);
        put(6, tool.edge_length);
        break;
      case 7:
        // A limit equal to the diameter adds nothing and is left out, by the same test that picks
        // the head's width in draw_tool_silhouette.
        if (tool.taper_limit != 0.0f && tool.taper_limit != tool.diameter) put(18, tool.taper_limit);
        put_text("T-1 ", tool.tslot_value);
        put(1, r);
        put_text("T-r ", tool.second_radius);
        put_text("T-2 ", tool.tslot_value2);
        break;
      case 9: put(1, r); put(17, tool.corner_height); break;
      default:
        // The radius may be negative, which means a concave corner; corner_height is listed just
        // for that case.
        if (r != 0.0) {
          put(1, r);
          if (r < 0.0 && tool.corner_height > 0.0f) put(3, tool.corner_height);
        }
        if (tool.bottom_angle > 0.0f) put(4, tool.bottom_angle);
        if (tool.side_angle > 0.0f) {
          put(5, tool.side_angle);
          if (tool.taper_limit != 0.0f) put(18, tool.taper_limit);
        }
        put(6, tool.edge_length);
        break;
    }
    // The length lines, each tested against the column as it stood before them.
    const int t = line.top >= 5 ? line.top : 5;
    // The limits keep the last row at top 110 or above. With kind 3 and t = 20 six rows land at 35
    // to 110. At t = 35 v[4] gives way first, then v[3], v[5], v[2] and v[1] as t grows, while
    // v[0] holds out until t passes 95.
    const int k = length.kind;
    const auto& v = length.values;
    if (k >= 2 && t <= 80) put(10, v[1]);
    if (k >= 2 && t <= 65) put(11, v[2]);
    if (k == 3 && t <= 35) put(15, v[3]);
    if (k == 3 && t <= 20) put(16, v[4]);
    if (k >= 2 && t <= 50) put(12, v[5]);
    if (k >= 1 && t <= 95) put(7, v[0]);
  }
  if (holder.present) {
    CanvasRect h{area.left + 85, 5, area.left + 155, 20};
    auto pair = [&](int stage) {
      char name[16];
      std::snprintf(name, sizeof name, "D%d", stage + 1);
      draw_status_cell(dc, h, std::string(name) + format("=%6.2f", holder.diameters[size_t(stage)]),
                       CELL_SUNKEN);
      h.top += 15;
      h.bottom += 15;
      std::snprintf(name, sizeof name, "H%d", stage + 1);
      draw_status_cell(dc, h, std::string(name) + format("=%6.2f", holder.lengths[size_t(stage)]),
                       CELL_SUNKEN);
      h.top += 15;
      h.bottom += 15;
    };
    // The first stage is listed even with diameter 0. Up to three more follow if their diameter is
    // positive; the silhouette can show up to ten.
    pair(0);
    for (int stage = 1; stage < 4; ++stage)
      if (holder.diameters[size_t(stage)] > 0.0f) pair(stage);
  }
  dc.font = saved_font;
  dc.text_pixel = saved_text;
  if (AppWindows.tool_dialog) set_window_title(AppWindows.tool_dialog, tool_window_title(tool, holder));
}

// Chooses a scale that fits the tool into rect, collects the right half of the outline, draws it
// and its mirror, then lays holder, control point, texts and interference marks over it.
void draw_tool_silhouette(Surface& dc, const CanvasRect& rect, int pocket, ToolRecord tool,
                          ToolLength length, ArborRecord holder, float shift, int pen) {
  if (AppState.batch_mode || !tool.defined) return;
  const ToolProfileRecord& p = ToolProfile;
  const int mode = ToolWindowLayout.mode;
  const int n = holder.present ? arbor_stages(holder) : 0;
  // W and H are the full width and the height to be fitted, in tool units.
  double W = 2.0 * std::max(p.edge_radius, p.shank_radius);
  double H;
  if (mode == 2) {
    // Mode 2 scales by width alone, so what rises above the rectangle is cut off by the clip.
    H = W;
  } else if (length.kind == 0) {
    // Kind 0 gives no length. Three widths match the shank drawn further down to 6 * edge_radius.
    H = 3.0 * W;
  } else if (mode == 1 || n == 0) {
    H = std::max(p.holder_bottom[0], W);
  } else {
    // With the holder in view, the height reaches the top of its last stage, and the width takes
    // in that stage's diameters.
    H = p.holder_bottom[size_t(n)];
    W = std::max(W, double(holder.diameters[size_t(n) - 1]));
    if (holder.kind == 2 && holder.taper_flags[size_t(n) - 1] && holder.diameters[size_t(n)] > 0.0f)
      W = std::max(W, double(holder.diameters[size_t(n)]));
  }
  // No size to scale (a diameter of 0) or no room in the rectangle: nothing is drawn.
  if (!(W > 0.0) || !(H > 0.0)) return;
  // The smaller of the two ratios fits both ways and leaves 5 pixels on each side. In a 110 by 110
  // rectangle a tool 50 high and 20 wide gets min(100 / 50, 100 / 20) = 2 pixels per unit.
  const double s = std::min((rect.bottom - rect.top - 10) / H, (rect.right - rect.left - 10) / W);
  // A rectangle of 10 pixels or less in either direction ends here.
  if (!(s > 0.0) || !std::isfinite(s)) return;
  const int x0 = (rect.left + rect.right) / 2, y0 = rect.bottom - 5;

  // The early returns lie above this point; a new one added below would have to restore the clip
  // first.
  const int saved_clip = dc.clip_on;
  const CanvasRect saved_rect = dc.clip_rect;
  set_clip_rect(dc, rect.left, rect.top, rect.right, rect.bottom);

  // The right half from the tip upward.
  Outline o;
  // Scratch space shared by the calls below. Each point function is an argument of add_list, so it
  // has filled the list before add_list starts reading it.
  ProfilePoint list[kProfilePointsMax];
  // Type 5 begins off the axis, at the inner end of its tip width, so no line is drawn from the
  // axis to there.
  if (tool.type == 5) o.add_mm(p.tip_radius - tool.tip_width, 0.0, s);
  else if (tool.type == 9) o.add_mm(0.0, p.corner_center_height, s);
  else o.add_mm(0.0, 0.0, s);
  if (tool.type != 6 && tool.type != 9 && p.tip_radius > 0.0) {
    if (p.flat_radius > 0.0) {
      o.add_mm(p.flat_radius, 0.0, s);
      // Beyond the flat the bottom climbs with the slope: flat 2, tip radius 5 and slope 0.1 put
      // this point 0.3 above the tip.
      o.add_mm(p.tip_radius, (p.tip_radius - p.flat_radius) * p.bottom_slope, s);
    } else {
      o.add_mm(p.tip_radius, p.tip_radius * p.bottom_slope, s);
    }
  }
  const double cr = p.corner_radius, ccr = p.corner_center_radius, cch = p.corner_center_height;
  if (tool.type == 6) {
    o.add_list(list, oval_corner_points(tool.diameter, tool.corner_offset, tool.corner_height, list, s));
    if (tool.corner_offset > tool.diameter * 0.5) {
      o.add_list(list, corner_arc_points(6, list, s));
      o.add_mm(p.corner_outer_radius, cch, s);
    }
  } else if (p.corner_outer_radius > p.tip_radius) {
    if (tool.corner_radius > 0.0f) o.add_list(list, corner_arc_points(tool.type == 9 ? 9 : 0, list, s));
    else {
      const double m = -double(tool.corner_radius);
      // Start of the concave arc. With a corner radius of 0, m is 0 and concave_corner_points
      // returns nothing, so this is just the corner point.
      o.add_mm(ccr, cch - m, s);
      o.add_list(list, concave_corner_points(tool.corner_radius, list, s));
    }
    if (cr > 0.0) {
      // t is the sine of the arc's angle at the outer radius, and the point added lies there on
      // the circle. With cr = 2, ccr = 3 and outer radius 4.2, t is 0.6 and the point sits 1.6
      // below the centre height.
      double t = (p.corner_outer_radius - ccr) / cr;
      t = std::min(t, 1.0);
      if (tool.corner_radius > 0.0f) t = std::max(t, 0.0);
      o.add_mm(p.corner_outer_radius, cch - cr * std::sqrt(std::max(0.0, 1.0 - t * t)), s);
    }
  }
  // The half width from which the shank starts. The T-slot neck and a widening side each replace
  // it.
  double radius = p.corner_outer_radius;
  if (tool.type == 7 && tool.tslot_value > 0.0f) {
    // The side of the head stops one second_radius below its top, where the rounding begins; the
    // outline then steps in to the neck.
    const double h = tool.tslot_value - tool.second_radius;
    const double x = tool.taper_limit != 0.0f && tool.taper_limit != tool.diameter
                         ? tool.taper_limit * 0.5 : radius;
    o.add_mm(x, h, s);
    o.add_list(list, tslot_corner_points(tool.second_radius, list, s));
    o.add_mm(tool.tslot_value2 * 0.5, tool.tslot_value, s);
    radius = tool.tslot_value2 * 0.5;
  }
  if (p.edge_radius > p.corner_outer_radius) {
    o.add_mm(p.edge_radius, p.side_slope * p.edge_radius + p.side_offset, s);
    radius = p.edge_radius;
  }
  const auto& L = length.values;
  const double B = p.holder_bottom[0];
  const int yB = to_pixels(B, s);
  const bool has_top = holder.present != 0;
  std::vector<ProfilePoint> upper;  // the shank's right side above the cutting part
  switch (length.kind) {
    case 0: upper.push_back({to_pixels(radius, s), to_pixels(6.0 * p.edge_radius, s)}); break;
    case 1:
      // An outline already above the holder's bottom gets no shank, as the line would turn back
      // down. upper then stays empty, and the closing line at the top is left out as well.
      if (o.back().y <= yB) upper.push_back({to_pixels(radius, s), yB});
      break;
    case 2: case 12:
      // Straight up to L[1], a cone over L[2] to half of L[5], then straight to the holder's
      // bottom.
      upper.push_back({to_pixels(radius, s), to_pixels(L[1], s)});
      upper.push_back({to_pixels(L[5] / 2.0, s), to_pixels(L[1] + L[2], s)});
      upper.push_back({to_pixels(L[5] / 2.0, s), yB});
      break;
    default: {  // 3, 13
      const double S = p.edge_radius >= L[5] / 2.0 ? L[5] / 2.0 : p.shank_radius;
      upper.push_back({to_pixels(radius, s), to_pixels(L[1], s)});
      upper.push_back({to_pixels(p.neck_radius, s), to_pixels(L[1] + L[2], s)});
      // The slope is height per unit of radius. One that is not finite or reaches a million counts
      // as 0, giving a flat step; infinity times a zero difference would be NaN.
      const double slope = std::isfinite(p.shank_slope) && p.shank_slope < 1e6 ? p.shank_slope : 0.0;
      upper.push_back({to_pixels(S, s), to_pixels(L[1] + L[2] + (S - p.neck_radius) * slope, s)});
      upper.push_back({to_pixels(S, s), yB});
      break;
    }
  }
  pen_of(dc, kWhite);
  for (const ProfilePoint& q : upper) o.add(q);
  draw_profile_right(dc, x0, y0, int(o.points.size()), o.points.data());
  if (has_top && !upper.empty()) {
    const ProfilePoint top = o.back();
    move_to(dc, x0 + top.x, y0 - top.y);
    line_to(dc, x0 - top.x, y0 - top.y);
  }
  // The left half: the same points mirrored, walked from the top down.
  draw_profile_left(dc, x0, y0, int(o.points.size()), o.points.data());

  if (mode == 0 && n > 0) draw_holder(dc, x0, y0, s, holder, length);

  // The control point.
  const int cy = y0 - truncated_pixels(shift, s);
  const uint32_t pen_pixel = pixel_from_colorref(ColorTable[size_t(std::clamp(pen, 0, 7))]);
  // Nine pixels in a diagonal cross, with the centre set after the loop.
  for (int d = -2; d <= 2; ++d) {
    if (d == 0) continue;
    set_pixel(dc, x0 + d, cy + d, pen_pixel);
    set_pixel(dc, x0 + d, cy - d, pen_pixel);
  }
  set_pixel(dc, x0, cy, pen_pixel);

  // The texts along the top.
  const Font* saved_font = dc.font;
  const int saved_mode = dc.bk_mode;
  const uint32_t saved_text = dc.text_pixel;
  if (!dc.font) dc.font = &ViewFonts.ui_font;
  dc.bk_mode = TRANSPARENT;
  // A font without glyphs skips the texts but not the interference marks.
  if (dc.font && dc.font->glyphs) {
    dc.text_pixel = kYellow;
    draw_text_in_rect(dc, {rect.left, rect.top, rect.right, rect.top + 11},
                      format("%5.2f", tool.type == 4 ? tool.corner_radius : tool.diameter),
                      TEXT_CENTER);
    dc.text_pixel = kMagenta;
    // The box is 10 pixels wider on each side than the rectangle, giving a long number room to
    // stay centred; the clip still holds.
    draw_text_in_rect(dc, {rect.left - 10, rect.top + 11, rect.right + 10, rect.top + 22},
                      format("%5.2f", p.outer_section_height), TEXT_CENTER);
    if (!CurrentTool.from_plugin) {
      dc.text_pixel = kCyan;
      char number[16];
      std::snprintf(number, sizeof number, "%02d", pocket);
      draw_text_in_rect(dc, {rect.right - 21, rect.bottom - 11, rect.right, rect.bottom}, number,
                        TEXT_RIGHT);
    }
  }
  dc.font = saved_font;
  dc.bk_mode = saved_mode;
  dc.text_pixel = saved_text;

  // The last interference of this pocket.
  if (InterferencePoint.tool == pocket) {
    pen_of(dc, kRed);
    // Distance is measured right of the axis and depth up from the tip, truncated like the control
    // point.
    auto plus = [&](double dist, double depth) {
      const int x = x0 + truncated_pixels(dist, s), y = y0 - truncated_pixels(depth, s);
      move_to(dc, x - 2, y);
      line_to(dc, x + 3, y);
      move_to(dc, x, y - 2);
      line_to(dc, x, y + 3);
    };
    plus(InterferencePoint.nearest_distance, InterferencePoint.nearest_depth);
    plus(InterferencePoint.farthest_distance, InterferencePoint.farthest_depth);
  }

  dc.clip_on = saved_clip;
  dc.clip_rect = saved_rect;
}

namespace {

void fill(Surface& dc, const PanelRect& r, uint32_t pixel) {
  fill_rect(dc, r.left, r.top, r.right, r.bottom, pixel);
}

void centred_label(Surface& dc, const PanelRect& pot, const std::string& text, int lower) {
  // lower shifts the whole text box down, which puts "Ready" 10 pixels below where "Used" stands.
  if (!dc.font || !dc.font->glyphs) return;
  const uint32_t saved = dc.text_pixel;
  dc.text_pixel = kRed;
  draw_text_in_rect(dc, {pot.left, pot.top + 15 + lower, pot.right, pot.bottom - 15 + lower}, text,
                    TEXT_CENTER);
  dc.text_pixel = saved;
}

// Same place and look as the number inside draw_tool_silhouette, for pots that show no silhouette.
void number_box(Surface& dc, const PanelRect& r, int pocket) {
  if (!dc.font || !dc.font->glyphs) return;
  char number[16];
  std::snprintf(number, sizeof number, "%02d", pocket);
  const uint32_t saved = dc.text_pixel;
  dc.text_pixel = kCyan;
  draw_text_in_rect(dc, {r.right - 21, r.bottom - 11, r.right, r.bottom}, number, TEXT_RIGHT);
  dc.text_pixel = saved;
}

bool pocket_defined(int p) {
  // The index is checked before the table is read, so a pocket beyond the table counts as
  // undefined.
  return p >= 0 && size_t(p) < ToolTable.tools.size() && ToolTable.tools[size_t(p)].defined;
}

// The quarter circle of radius r around (cx, cy) from angle a0 to a1 (degrees counter-
// clockwise from the right, y up).
void quarter(Surface& dc, int cx, int cy, int r, double a0, double a1) {
  if (r <= 0) return;
  const double t0 = a0 * pi / 180.0, t1 = a1 * pi / 180.0;
  // The arc's two end directions are given by points four radii out, where rounding to whole
  // pixels turns the angle less than it would on the circle.
  arc(dc, cx - r, cy - r, cx + r, cy + r, cx + int(std::lround(r * std::cos(t0) * 4)),
      cy - int(std::lround(r * std::sin(t0) * 4)), cx + int(std::lround(r * std::cos(t1) * 4)),
      cy - int(std::lround(r * std::sin(t1) * 4)));
}

}  // namespace

void paint_tool_window_on(Surface& dc, int mode) {
  if (AppState.batch_mode) return;
  CurrentToolRecord& ct = CurrentTool;
  // A run keeps the tool its start set up (clearance margins included): what the strip
  // makes current while it draws is undone exactly.
  const bool in_run = RunState.run_mode > kRunIdle;
  CurrentToolRecord saved_tool;
  ToolProfileRecord saved_profile;
  if (in_run) {
    saved_tool = ct;
    saved_profile = ToolProfile;
  }
  const Font* saved_font = dc.font;
  dc.font = &ViewFonts.ui_font;
  dc.bk_mode = TRANSPARENT;
  dc.text_pixel = kCyan;
  const ToolWindowLayoutRecord& lay = ToolWindowLayout;
  const bool english = AppState.english_ui != 0;
  if (mode == 1 || mode == 3) {
    fill(dc, lay.silhouette, kBlack);
    const int spindle = ct.from_plugin ? 0 : ct.number;
    // Refreshes ToolProfile before the silhouette reads it; the arguments below are taken from ct
    // after this call.
    set_current_tool(spindle, 0, 0.0);
    const CanvasRect r = canvas(lay.silhouette);
    draw_tool_silhouette(dc, r, spindle, ct.tool, ct.length, ct.arbor, ct.shift, ct.pen);
    draw_tool_parameters(dc, {r.right, r.top, r.right + 160, r.bottom}, spindle, ct.tool,
                         ct.length, ct.arbor);
  }
  // At least 1, because the wrapping loops below step by this number and would never end with 0.
  const int highest = std::max(1, ToolTable.highest_pocket);
  if (ct.from_plugin) {
    for (const PanelRect& pot : lay.pots) fill(dc, pot, kGrey);
    set_current_tool(0, 0, 0.0);
    centred_label(dc, lay.pots[5], "TMP", 0);
  } else {
    for (int i = 0; i < 11; ++i) {
      const PanelRect& pot = lay.pots[size_t(i)];
      fill(dc, pot, kBlack);
      // Pot 5 holds the selected pocket and the others its neighbours, wrapped around the
      // magazine. With 20 pockets and pocket 2 selected, pot 0 starts at -3 and becomes 17.
      int p = ct.selected_number - 5 + i;
      while (p < 1) p += highest;
      while (p > highest) p -= highest;
      if (!pocket_defined(p)) {
        number_box(dc, pot, p);
        continue;
      }
      set_current_tool(p, 0, 0.0);
      // This test and the return to the spindle tool below rely on ct.number still naming the
      // spindle's pocket after set_current_tool.
      if (p != ct.number) {
        draw_tool_silhouette(dc, canvas(pot), p, ct.tool, ct.length, ct.arbor, ct.shift, ct.pen);
      } else {
        fill(dc, pot, kGrey);
        number_box(dc, pot, p);
      }
      // The spindle's own pot says "Used" even if it is also the selected one in the middle.
      if (p == ct.number) centred_label(dc, pot, english ? "Used" : "使用中", 0);
      else if (i == 5) centred_label(dc, pot, english ? "Ready" : "待機中", 10);
    }
  }
  // The spindle tool again: the outline of the main view first, then the cutter's.
  if (in_run) {
    ct = saved_tool;
    ToolProfile = saved_profile;
  } else {
    const int spindle = ct.from_plugin ? 0 : ct.number;
    set_current_tool(spindle, 1, 0.0);
    // Passes the work's pitch where the drawing calls passed 0, so this must be the last call: it
    // decides which profile stays current.
    set_current_tool(spindle, 0, WorkModel.pitch);
  }
  // The chain around the middle pot.
  const PanelRect& mid = lay.pots[5];
  const int cx = (mid.left + mid.right) / 2, L = lay.pots[4].left;
  pen_of(dc, kBlack);
  // The middle pot lies left of L, so the links run from its top and bottom edges round to
  // the pots' left edge: the upper-left quarter at (L, T), the lower-left one at (L, B).
  for (int r : {std::abs(cx - 4 - L), std::abs(cx + 4 - L)}) {
    // Two radii 8 pixels apart make the two sides of the chain: with cx = 100 and L = 130 they are
    // 34 and 26.
    quarter(dc, L, mid.top, r, 90.0, 180.0);
    quarter(dc, L, mid.bottom, r, 180.0, 270.0);
  }
  dc.font = saved_font;
}

void paint_tool_window(int mode) {
  if (AppState.batch_mode || !AppWindows.tool_dialog) return;
  Surface* dc = get_window_surface(AppWindows.tool_dialog);
  if (!dc) return;
  // Drawing changes the surface alone; the whole client area is presented afterwards in one go.
  paint_tool_window_on(*dc, mode);
  Rect all;
  get_client_rect(AppWindows.tool_dialog, all);
  present_window_rect(AppWindows.tool_dialog, all);
}

void repaint_tool_window() {
  void* d = AppWindows.tool_dialog;
  // The handle may outlive its window, so it is tested before use.
  if (AppState.batch_mode || !d || !is_window(d)) return;
  // Nothing is drawn here: the window is marked dirty and then told to update, which leaves the
  // painting to its own paint handling.
  invalidate_window(d);
  update_window(d);
}
