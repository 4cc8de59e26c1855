/*
 * Turns one pocket of the tool table into a radial profile: for a distance from the tool axis, how
 * high above the tip the tool's underside lies. set_current_tool copies the table entries into
 * CurrentTool and fills ToolProfile from the axis outward, each stage starting at the radius the
 * one before it left. The height functions then pick a zone by squared radius and evaluate its
 * formula. set_running_floors samples those functions, so the radii and their squares must be set
 * first. Everything works on shared global records and takes no lock.
 */
#include "engine/tool_profile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/outbound.h"
#include "engine/poly_roots.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/run.h"
#include "records/config_codes.h"

namespace {

using std::numbers::pi;
constexpr double kDegree = pi / 180.0;
constexpr int kArborKind2 = 1;  // "ARBOR2"
constexpr int kArborKind3 = 2;  // "ARBOR3"

// tan of an angle in degrees; exactly 1 at 45 so that 45-degree faces have slope 1.
double tan_degrees(double angle) { return angle == 45.0 ? 1.0 : std::tan(angle * kDegree); }

// Square root that treats a rounding-negative argument as 0.
double root(double x) { return std::sqrt(std::max(0.0, x)); }

// A length for a float field, held within the float range.
float to_float(double x) {
  // The clamp comes before the conversion because a double beyond the float range has no defined
  // float value.
  return float(std::clamp(x, -double(FLT_MAX), double(FLT_MAX)));
}

// The attachment shape in use: the machine's initial attachment.
AttachmentShape attachment_in_use() {
  const int n = MachineDef.initial_attachment;
  // An index outside the shape table gives a default shape instead of a read past its end.
  if (n < 0 || n >= int(MachineDef.attachment_shapes.size())) return {};
  return MachineDef.attachment_shapes[size_t(n)];
}

int attachment_steps() {
  return std::clamp(CurrentTool.attachment.count, 0,
                    int(CurrentTool.attachment.sizes.size()));
}

// At most 10 sections; the ARBOR3 kind has one diameter more, so its arrays are read up to one
// index past this count.
int arbor_steps() { return std::clamp(CurrentTool.arbor.count, 0, 10); }

bool pocket_in_table(int pocket) {
  const ToolTableRecord& t = ToolTable;
  // The six tables run in parallel, so the shortest decides: with 100 tools but 99 shifts, pocket
  // 99 is refused.
  const size_t n = std::min({t.tools.size(), t.lengths.size(), t.arbors.size(),
                             t.feed_tables.size(), t.shifts.size(), t.pens.size()});
  return pocket >= 0 && size_t(pocket) < n;
}

// The attachment copy and the clearance growth of the holder parts. Returns the shank
// diameter to use.
double take_attachment_and_grow(double clearance_pitch) {
  CurrentToolRecord& ct = CurrentTool;
  ToolProfileRecord& p = ToolProfile;
  const bool machine_attachments = MachineDef.attachment_count > 0;
  if (machine_attachments) ct.attachment = attachment_in_use();
  if (ct.length.kind == 0) ct.attachment.kind = 0;
  // The half widths are taken before the growth below, so they hold the ungrown sizes.
  p.attachment_half_width = {};
  if (machine_attachments && ct.attachment.kind != 0)
    for (int k = 0; k < attachment_steps(); ++k)
      p.attachment_half_width[size_t(k)] = 0.5 * ct.attachment.sizes[size_t(k)];
  p.attachment_check =
      CheckModes.arbor >= 1 && machine_attachments && ct.attachment.kind != 0 ? 1 : 0;

  const float l5 = ct.length.values[5];
  // Returned rather than written back, so ct.length keeps the diameter from the table.
  double shank_diameter = l5;
  if (clearance_pitch > 0.0 && DefineSettings.arbor_clearance_mode != 0) {
    if (ct.length.kind >= 2 && ct.length.kind <= 9) shank_diameter = arbor_clearance_diameter(l5);
    if (ct.arbor.present) {
      // ARBOR3 has a diameter at index n as well, the outer end of its last section. For the other
      // kinds a count of 0 gives last = -1 and the loop does not run.
      const int last = ct.arbor.kind == kArborKind3 ? arbor_steps() : arbor_steps() - 1;
      for (int i = 0; i <= last; ++i)
        ct.arbor.diameters[size_t(i)] = arbor_clearance_diameter(ct.arbor.diameters[size_t(i)]);
    }
    // Sizes are full widths, so the clearance counts twice: 0.5 in mode 2 adds 1.0. The other
    // modes use clearance_pitch here, while arbor_clearance_diameter works from WorkModel.pitch.
    const float grow = DefineSettings.arbor_clearance_mode == 2
                           ? 2.0f * float(DefineSettings.arbor_clearance)
                           : 2.0f * float(clearance_pitch);
    for (int k = 0; k < attachment_steps(); ++k) ct.attachment.sizes[size_t(k)] += grow;
  }
  return shank_diameter;
}

// The cutting part (bottom, corner, side, edge).
void build_cutting_profile() {
  const ToolRecord& t = CurrentTool.tool;
  ToolProfileRecord& p = ToolProfile;
  const double R = t.diameter / 2.0;
  const bool oval = t.type == kOvalTool;
  // A negative side angle counts as 0 (no taper).
  const double side_angle = oval ? 0.0 : std::max(0.0, double(t.side_angle));
  const double bottom_angle = oval ? 0.0 : double(t.bottom_angle);
  const double a = bottom_angle * kDegree, b = side_angle * kDegree;
  // Half the angle inside the tool between the bottom line and the side line, which is 90 degrees
  // plus both angles. A rounding of radius r touches each line r / tan(m) from where they meet; x1
  // and x2 below rest on this.
  const double m = (a + b) / 2.0 + pi / 4.0;
  const double tan_a = tan_degrees(bottom_angle), tan_b = tan_degrees(side_angle);
  const double e = t.corner_offset, f = t.corner_height;

  if (oval) {
    p.oval_half_width = e;
    p.oval_half_height = f;
    p.oval_half_width_sq = e * e;
    // An ellipse that ends exactly at the tool radius leaves no room for a rounding, so the radius
    // is dropped.
    p.corner_radius = e == R ? 0.0 : double(t.corner_radius);
  } else {
    p.oval_half_width = p.oval_half_height = p.oval_half_width_sq = 0.0;
    p.oval_contact_height = 0.0;
    // The sign is lost here, so later choices between a convex and a concave corner must read the
    // tool's own corner_radius.
    p.corner_radius = std::fabs(double(t.corner_radius));
  }
  const double r = p.corner_radius;
  p.corner_radius_sq = r * r;

  // The -1 for an oval is a marker, not a slope: cutting_part_of tests for a slope of 0 first and
  // would otherwise take the oval for a flat bottom.
  p.bottom_slope = oval ? -1.0 : tan_a;
  p.flat_radius =
      t.type == kOtherTool && t.bottom_angle > 0.0f && t.bottom_limit > 0.0f ? t.bottom_limit / 2.0 : 0.0;
  if (b > 0.0) {
    p.side_slope = side_angle == 45.0 ? 1.0 : 1.0 / std::tan(b);
    // Makes the line side_offset + side_slope * rho meet the bottom cone at rho = R. With R 10, a
    // level bottom and a 45-degree side the offset is -10, so the line is at 0 at radius 10 and at
    // 2 at radius 12.
    p.side_offset = (tan_a - p.side_slope) * R - p.flat_radius * tan_a;
  }

  // x1 is the radius where the bottom ends and the corner begins; a ball has no bottom, so its
  // corner starts at the axis.
  double x1;
  if (t.type == kBallTool || t.type == kTaperBallTool) x1 = 0.0;
  else if (oval) x1 = r == 0.0 ? R : oval_corner_contact(e, f, r, t.diameter);
  else x1 = R - r * std::cos(a) / std::tan(m);

  double xc, hc;
  if (oval) {
    if (e > R) {
      xc = R - r;
      // Height of the ellipse at x1 measured from its centre, which lies f above the tip. With e
      // 20, f 10 and x1 12 it is 8, so the contact is 2 above the tip.
      const double he = f * root(1.0 - x1 * x1 / (e * e));
      p.oval_contact_height = f - he;
      hc = f - he + root(r * r - (x1 - xc) * (x1 - xc));
    } else {
      // The ellipse reaches its full half height at or inside R, so the corner sits at height f.
      xc = R;
      hc = p.oval_contact_height = f;
    }
  } else {
    // The arc's centre lies on the normal to the bottom line at x1. With R 10, r 2 and both angles
    // 0, x1 and xc are 8 and hc is 2.
    xc = x1 - r * std::sin(a);
    // Snapped to exactly 0 because cutting_part_of recognises a ball by xc == 0.0; R 5 with r
    // 4.9995 would otherwise leave 0.0005.
    if (a == 0.0 && b == 0.0 && std::fabs(R - r) < 0.001) xc = x1 = 0.0;  // a ball
    hc = t.corner_radius >= 0.0f ? (x1 - p.flat_radius) * tan_a + r * std::cos(a)
                                 : double(t.corner_height);
  }

  double x2, edge;
  if (oval || b == 0.0) {
    // A straight side has no width: corner and edge both end at R, so the side zone is empty.
    p.side_slope = 0.0;
    p.side_offset = hc;
    x2 = edge = R;
  } else {
    x2 = R + r * std::sin(b) / std::tan(m);
    // Without a taper limit the edge ends where the side reaches the edge length: R 5, a level
    // bottom, 45 degrees and length 10 give 15.
    edge = t.taper_limit > 0.0f ? t.taper_limit / 2.0 : (t.edge_length - R * tan_a) * tan_b + R;
  }
  p.tip_radius = x1;
  p.corner_center_radius = xc;
  p.corner_center_height = hc;
  p.corner_outer_radius = x2;
  p.edge_radius = edge;
}

// Neck and shank by the length kind.
void build_neck_and_shank(double shank_diameter) {
  CurrentToolRecord& ct = CurrentTool;
  ToolProfileRecord& p = ToolProfile;
  const auto& L = ct.length.values;
  const double s = shank_diameter / 2.0, edge = p.edge_radius;
  // Equal radii mean empty zones, so a shank no wider than the edge adds nothing to the profile.
  p.neck_radius = p.shank_radius = edge;
  p.neck_slope = p.shank_slope = 0.0;
  p.shank_start_height = 0.0;
  switch (ct.length.kind) {
    case 2:
    case 12:
      // The strict test also keeps the divisor above 0. With edge 5, s 8 and L[2] 6 the slope is
      // 2, a rise of 6 across the cone.
      if (s > edge) {
        p.shank_radius = s;
        p.shank_slope = L[2] / (s - edge);
      }
      // Kind 12 counts the neck as cutting length. This changes the current copy, not the table,
      // and comes after build_cutting_profile has read the edge length.
      if (ct.length.kind == 12) ct.tool.edge_length = std::max(L[1] + L[2], ct.tool.edge_length);
      break;
    case 3:
    case 13:
      if (s > edge) {
        // A cone angle of 0 is a vertical wall: it never widens, so its zone is empty and
        // its slope the largest double (never infinity, whose product with 0 is NaN).
        if (L[3] == 0.0f) {
          p.neck_slope = DBL_MAX;
          p.neck_radius = edge;
        } else {
          // The angle is measured from the vertical, hence the reciprocal. At 45 degrees, edge 5
          // and L[2] 10 give a neck radius of 15.
          p.neck_slope = 1.0 / tan_degrees(L[3]);
          p.neck_radius = edge + L[2] / p.neck_slope;
        }
        if (L[4] == 0.0f) {
          p.shank_slope = DBL_MAX;
          p.shank_radius = p.neck_radius;
        } else {
          p.shank_slope = 1.0 / tan_degrees(L[4]);
          p.shank_radius = s;
        }
      }
      // Height above L[1] at which the shank cone reaches its full radius. For an angle of 0 the
      // two radii are equal, and 0 times DBL_MAX adds nothing.
      p.shank_start_height = L[2] + (p.shank_radius - p.neck_radius) * p.shank_slope;
      if (ct.length.kind == 13)
        ct.tool.edge_length = std::max(to_float(L[1] + p.shank_start_height), ct.tool.edge_length);
      break;
    default:
      break;
  }
  p.neck_radius_sq = p.neck_radius * p.neck_radius;
  p.shank_radius_sq = p.shank_radius * p.shank_radius;
}

// Holder sections and attachment steps.
void build_holder_and_attachment() {
  const CurrentToolRecord& ct = CurrentTool;
  ToolProfileRecord& p = ToolProfile;
  const double l0 = ct.length.values[0];
  const int n = arbor_steps();
  const auto& d = ct.arbor.diameters;
  p.holder_radius = {};
  p.holder_radius_sq = {};
  p.holder_bottom = {};
  // Index 0 is the underside of the first section, at L[0]; each later entry adds one section
  // length.
  p.holder_bottom[0] = l0;
  p.holder_radius[0] = p.shank_radius;
  if (!ct.arbor.present) {
    p.outer_radius = p.shank_radius;
    p.outer_section_height = l0;
  } else {
    for (int k = 1; k <= n; ++k) {
      p.holder_bottom[k] = p.holder_bottom[k - 1] + ct.arbor.lengths[size_t(k - 1)];
      // Radii must not shrink outward, since the lookups stop at the first radius that covers the
      // point. Diameters 40, 30, 60 over a shank of radius 10 give 20, 20, 30, so the narrower
      // section has an empty zone.
      p.holder_radius[k] = std::max(d[size_t(k - 1)] / 2.0, p.holder_radius[k - 1]);
    }
    p.outer_section_height = p.holder_bottom[n];
    if (ct.arbor.kind == kArborKind3) {
      p.holder_radius[n + 1] = std::max(d[size_t(n)] / 2.0, p.holder_radius[n]);
      p.outer_radius = p.holder_radius[n + 1];
    } else {
      p.outer_radius = p.holder_radius[n];
    }
  }
  for (size_t k = 0; k < p.holder_radius.size(); ++k)
    p.holder_radius_sq[k] = p.holder_radius[k] * p.holder_radius[k];
  p.outer_radius_sq = p.outer_radius * p.outer_radius;

  p.attachment_radius = {};
  p.attachment_bottom = {};
  p.attachment_outer_radius = 0.0;
  if (MachineDef.attachment_count > 0 && ct.attachment.kind != 0) {
    const int m = attachment_steps();
    // Index 0 is the base the steps build on, so step k spans radius k but has its underside at
    // bottom k - 1.
    p.attachment_radius[0] = p.outer_radius;
    p.attachment_bottom[0] = p.outer_section_height;
    for (int k = 1; k <= m; ++k) {
      p.attachment_radius[size_t(k)] = ct.attachment.sizes[size_t(k - 1)] / 2.0;
      p.attachment_bottom[size_t(k)] =
          p.attachment_bottom[size_t(k - 1)] + ct.attachment.heights[size_t(k - 1)];
    }
    p.attachment_outer_radius = p.attachment_radius[size_t(m)];
  }
}

// The feed range of the OPT-F table (any direction), else 50 to the fastest axis.
void set_opt_feed_range() {
  const ToolFeedTable& t = CurrentTool.feed_table;
  if (t.defined[0]) {
    OptFeedRange.lowest = t.feeds[0][0];
    OptFeedRange.highest = t.feeds[0][size_t(std::clamp(t.count[0], 0, 19))];
  } else {
    const auto& f = MachineDef.max_feedrate;
    OptFeedRange.lowest = 50.0f;
    OptFeedRange.highest = std::max({f[0], f[1], f[2]});
  }
}

}  // namespace

// Mode 1 grows the radius by one pitch and takes the distance to a point half a pitch aside:
// diameter 4 and pitch 10 give 2 * sqrt(12 * 12 + 5 * 5) = 26.
float arbor_clearance_diameter(float diameter) {
  const double d = diameter, p = WorkModel.pitch;
  switch (DefineSettings.arbor_clearance_mode) {
    case 1:
      return float(2.0 * std::sqrt((d / 2.0 + p) * (d / 2.0 + p) + (p / 2.0) * (p / 2.0)));
    case 2:
      return float(d + 2.0 * DefineSettings.arbor_clearance);
    default:
      return diameter;
  }
}

// Finds the radius x where an arc of radius r, centred at radius c = R - r, touches the ellipse
// with half axes e and f. The arc's centre lies on the ellipse's normal at distance r, so (x -
// c)^2 * (x^2 / e^4 + y^2 / f^4) = r^2 * x^2 / e^4. Putting y from the ellipse into this gives a
// quartic in x.
double oval_corner_contact(double e, double f, double r, double d) {
  if (e <= 0.0) return 0.0;
  const double R = d / 2.0, c = R - r;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Seeded with NaN so that an entry the solver leaves alone fails both comparisons below.
  Complex roots[4] = {{nan, 0.0}, {nan, 0.0}, {nan, 0.0}, {nan, 0.0}};
  int count;
  // Equal half axes would divide by 0 in q, and the equation shrinks to (x - c)^2 = k^2 * x^2.
  // With e and f 10, r 2 and R 5, c is 3 and k 0.2; the roots are 2.5 and 3.75, and only 3.75 lies
  // between 3 and 5.
  if (e == f) {
    const double k = f * r / (e * e);
    solve_quadratic(k * k - 1.0, 2.0 * c, -c * c, roots);
    count = 2;
  } else {
    const double q = 1.0 / (e * e - f * f), e4 = e * e * e * e;
    solve_quartic(1.0, -2.0 * c, c * c + (f * f * r * r - e4) * q, 2.0 * e4 * c * q,
                  -e4 * c * c * q, roots);
    count = 4;
  }
  for (int i = 0; i < count; ++i)
    if (roots[i].re > c && roots[i].re < R) return roots[i].re;
  return 0.0;
}

namespace {

void clearance_margins_and_check_radii() {
  ToolProfileRecord& p = ToolProfile;
  const double pitch = WorkModel.pitch, edge = p.edge_radius;
  // The order sets the priority: a fast run has no margin whatever the mode, and optimised output
  // uses the pitch margin even in mode 2.
  if (RunState.fast_run)
    p.tool_clearance_margin = 0.0;
  else if (RunState.optimise_output || DefineSettings.tool_clearance_mode == 1)
    p.tool_clearance_margin = std::sqrt((edge + pitch) * (edge + pitch) + pitch * pitch / 4.0) - edge;
  else if (DefineSettings.tool_clearance_mode == 2)
    p.tool_clearance_margin = DefineSettings.tool_clearance;
  else
    p.tool_clearance_margin = 0.0;
  p.edge_reach_radius = edge + p.tool_clearance_margin;

  const int kind = CurrentTool.length.kind;
  if (kind <= 0) return;
  const bool grown = DefineSettings.length_type == 1 || DefineSettings.length_type == 2;
  auto check_radius = [&](double section) {
    return grown ? std::sqrt((section + pitch) * (section + pitch) + pitch * pitch / 4.0) : section;
  };
  p.check_radius_edge = check_radius(edge);
  p.check_margin_edge = p.check_radius_edge - edge;
  switch (kind) {
    case 1:
      p.check_radius_neck = p.check_radius_shank = p.check_radius_edge;
      p.check_margin_neck = p.check_margin_edge;
      break;
    case 2:
    case 12:
      p.check_radius_neck = p.check_radius_edge;
      p.check_margin_neck = p.check_margin_edge;
      p.check_radius_shank = check_radius(p.shank_radius);
      break;
    case 3:
    case 13:
      p.check_radius_neck = check_radius(p.neck_radius);
      p.check_margin_neck = p.check_radius_neck - p.neck_radius;
      p.check_radius_shank = check_radius(p.shank_radius);
      break;
    default:
      break;
  }
  p.check_radius_edge_sq = p.check_radius_edge * p.check_radius_edge;
  p.check_radius_neck_sq = p.check_radius_neck * p.check_radius_neck;
  p.check_radius_shank_sq = p.check_radius_shank * p.check_radius_shank;
  // The innermost holder radius becomes the shank's check radius. build_holder_and_attachment sets
  // it back to the plain shank radius, so set_current_tool repeats this for ARBOR2.
  if (CurrentTool.arbor.present) {
    p.holder_radius[0] = p.check_radius_shank;
    p.holder_radius_sq[0] = p.check_radius_shank_sq;
  }
}

}  // namespace

void set_tool_clearance_margins() {
  clearance_margins_and_check_radii();
  // The floors are sampled again because holder_radius[0], where the ARBOR2 cone starts, may just
  // have changed.
  set_running_floors();
}

void set_current_tool(int pocket, int refresh_display, double clearance_pitch) {
  // An unknown pocket leaves the current tool and its profile as they were.
  if (!pocket_in_table(pocket)) return;
  const size_t i = size_t(pocket);
  ToolTableRecord& table = ToolTable;
  CurrentToolRecord& ct = CurrentTool;
  ToolProfileRecord& p = ToolProfile;

  ct.tool = table.tools[i];
  if (!ct.tool.defined) return;
  ct.length = table.lengths[i];
  ct.arbor = table.arbors[i];
  ct.feed_table = table.feed_tables[i];
  const float shift = table.shifts[i];
  // Only pocket 0 can carry the unset marker, which counts as no shift; other pockets use the
  // table value as it stands.
  ct.shift = pocket == 0 && shift == table.unset_shift ? 0.0f : shift;
  // Pocket 0 with a negative pen keeps the pen in use, while for other pockets a negative pen
  // becomes 0.
  if (pocket > 0 || table.pens[i] >= 0) {
    ct.pen = std::clamp(table.pens[i], 0, 7);
    ct.pen_byte = uint8_t(2 * ct.pen);
  }

  // Must come before the holder is built, because it grows the diameters and sizes that stage
  // halves into radii.
  const double shank_diameter = take_attachment_and_grow(clearance_pitch);
  build_cutting_profile();
  // The check radii of the neck and shank still come from the previous profile here.
  set_tool_clearance_margins();

  const ToolRecord& t = ct.tool;
  const double R = t.diameter / 2.0;
  // Squares let the height functions choose a zone without a square root; they must follow every
  // change of the radii.
  p.flat_radius_sq = p.flat_radius * p.flat_radius;
  p.tip_radius_sq = p.tip_radius * p.tip_radius;
  p.corner_outer_radius_sq = p.corner_outer_radius * p.corner_outer_radius;
  p.edge_radius_sq = p.edge_radius * p.edge_radius;
  p.mill_radius_sq = t.type == kRadiusMillTool ? double(t.corner_offset) * t.corner_offset : 0.0;
  p.chip_radius_sq = t.type == kVerticalTool ? (R - t.tip_width) * (R - t.tip_width) : 0.0;

  // The order matters: the neck starts at the edge radius, the holder at the shank radius, and the
  // attachment at the holder's outer radius.
  build_neck_and_shank(shank_diameter);
  build_holder_and_attachment();
  set_opt_feed_range();
  if (DefineSettings.tool_display && refresh_display) refresh_tool_display();
  if (pocket > 0) ct.from_plugin = 0;
  if (ct.arbor.present && ct.arbor.kind == kArborKind2) {
    p.holder_radius[0] = p.check_radius_shank;
    p.holder_radius_sq[0] = p.check_radius_shank_sq;
  }
  // Needed again: the run inside set_tool_clearance_margins came before the new neck, shank and
  // holder existed.
  set_running_floors();
}

double tool_neck_height(double rho, double rho_sq) {
  const ToolProfileRecord& p = ToolProfile;
  const double l1 = CurrentTool.length.values[1], l2 = CurrentTool.length.values[2];
  // Kind 3 has two cones, the second starting at l1 + l2 on the neck radius. With l1 20, edge 5
  // and neck slope 2, radius 7 lies at 24.
  if (CurrentTool.length.kind == 3) {
    if (rho_sq <= p.neck_radius_sq) return l1 + p.neck_slope * (rho - p.edge_radius);
    return l1 + l2 + p.shank_slope * (rho - p.neck_radius);
  }
  return l1 + p.shank_slope * (rho - p.edge_radius);
}

double tool_holder_height(double rho, double rho_sq) {
  const ToolProfileRecord& p = ToolProfile;
  const int n = arbor_steps();
  const auto& hb = p.holder_bottom;
  const auto& hr = p.holder_radius;
  const auto& hsq = p.holder_radius_sq;
  switch (CurrentTool.arbor.kind) {
    case kArborKind2:
      if (rho_sq <= hsq[0]) return hb[0];
      // Reaching k means rho lies beyond radius k - 1, so the two radii differ and the division
      // cannot be by 0. Radii 10 and 20 with bottoms 50 and 80 put radius 15 at 65.
      for (int k = 1; k <= n; ++k)
        if (rho_sq <= hsq[k])
          return hb[k - 1] + (hb[k] - hb[k - 1]) * (rho - hr[k - 1]) / (hr[k] - hr[k - 1]);
      break;
    case kArborKind3:
      if (rho_sq <= hsq[1]) return hb[0];
      for (int k = 2; k <= n + 1; ++k) {
        if (rho_sq > hsq[k]) continue;
        // A section without taper is a flat step at its own bottom; a tapered one climbs from the
        // bottom before it to its own.
        if (CurrentTool.arbor.taper_flags[size_t(k - 2)] == 0) return hb[k - 1];
        return hb[k - 2] + (hb[k - 1] - hb[k - 2]) * (rho - hr[k - 1]) / (hr[k] - hr[k - 1]);
      }
      break;
    default:
      for (int k = 1; k <= n; ++k)
        if (rho_sq <= hsq[k]) return hb[k - 1];
      break;
  }
  // Infinity means no section covers the point; tool_underside_height then goes on to the
  // attachment.
  return std::numeric_limits<double>::infinity();
}

double tool_attachment_height(double ax, double ay) {
  const ToolProfileRecord& p = ToolProfile;
  // The steps are squares along the axes, so each offset is compared alone: a half size of 30
  // covers (25, 25), though that point is over 35 from the axis.
  if (std::max(ax, ay) <= p.attachment_outer_radius) {
    for (int k = 1; k <= attachment_steps(); ++k)
      if (ax <= p.attachment_radius[size_t(k)] && ay <= p.attachment_radius[size_t(k)])
        return p.attachment_bottom[size_t(k - 1)];
  }
  return std::numeric_limits<double>::infinity();
}

namespace {

// The cutting part of a profile and its tool (inlined into the height function).
[[gnu::always_inline]] inline CuttingPart cutting_part_of(const ToolProfileRecord& p,
                                                          const ToolRecord& t) {
  CuttingPart cp;
  cp.tip_sq = p.tip_radius_sq;
  cp.corner_outer_sq = p.corner_outer_radius_sq;
  cp.bottom_slope = p.bottom_slope;
  cp.flat_radius = p.flat_radius;
  cp.flat_sq = p.flat_radius_sq;
  cp.oval_f = p.oval_half_height;
  cp.oval_e2 = p.oval_half_width_sq;
  // The slope is tested first, so a level bottom counts as flat for any tool type but the oval,
  // whose slope is -1.
  cp.bottom_form = p.bottom_slope == 0.0 ? kFlatBottom
                   : t.type == kOvalTool ? kOvalBottom
                   : p.flat_radius == 0.0 ? kConeBottom
                                          : kConeWithFlat;
  cp.xc = p.corner_center_radius;
  cp.hc = p.corner_center_height;
  cp.r = p.corner_radius;
  cp.r2 = p.corner_radius_sq;
  // A centre on the axis decides before the sign does. The sign comes from the tool record because
  // cp.r is an absolute value.
  cp.corner_form =
      cp.xc == 0.0 ? kBallCorner : t.corner_radius <= 0.0f ? kConcaveCorner : kConvexCorner;
  cp.side_offset = p.side_offset;
  cp.side_slope = p.side_slope;
  return cp;
}

}  // namespace

// Returned by value, so a copy held across a tool change describes the old tool.
CuttingPart current_cutting_part() { return cutting_part_of(ToolProfile, CurrentTool.tool); }

// Zones are tried from the axis outward and the first that covers the point wins. Only the
// attachment needs dx and dy apart; the rest use the distance.
double tool_underside_height(double dx, double dy) {
  const ToolProfileRecord& p = ToolProfile;
  const CurrentToolRecord& ct = CurrentTool;
  const double rho_sq = dx * dx + dy * dy;
  // bottom, corner and side
  if (rho_sq <= p.tip_radius_sq || rho_sq <= p.corner_outer_radius_sq || rho_sq <= p.edge_radius_sq)
    return cutting_part_height(cutting_part_of(p, ct.tool), rho_sq);
  const double rho = std::sqrt(rho_sq);
  if (rho_sq <= p.shank_radius_sq) return tool_neck_height(rho, rho_sq);  // neck and shank
  if (ct.arbor.present && rho_sq <= p.outer_radius_sq) {  // holder
    const double h = tool_holder_height(rho, rho_sq);
    if (h != std::numeric_limits<double>::infinity()) return h;
  }
  if (p.attachment_check) return tool_attachment_height(std::fabs(dx), std::fabs(dy));
  return std::numeric_limits<double>::infinity();
}

void set_running_floors() {
  ToolProfileRecord& p = ToolProfile;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Each zone's lowest, highest and last height, from the profile height just inside each
  // boundary and at its end: within a zone every formula is monotone, so its ends bound it.
  std::array<double, 7> low, high, last;
  low.fill(kInf);
  high.fill(-kInf);
  last.fill(kInf);
  // Steps just past a boundary, since the zone tests use <= and the boundary itself belongs to the
  // inner zone.
  auto inside = [](double a) { return a + 1e-9 * (1.0 + std::fabs(a)); };
  auto take = [&](int z, double rho) {
    const double h = tool_underside_height(rho, 0.0);
    // Points under no part of the tool are skipped, so they do not spoil a zone's highest and last
    // height.
    if (h == kInf) return;
    low[size_t(z)] = std::min(low[size_t(z)], h);
    high[size_t(z)] = std::max(high[size_t(z)], h);
    last[size_t(z)] = h;
  };
  // Without a holder the last bound is 0, which lies at or below start, so zone 5 stays empty.
  const double bounds[] = {0.0, p.tip_radius, p.corner_outer_radius, p.edge_radius,
                           p.shank_radius, CurrentTool.arbor.present ? p.outer_radius : 0.0};
  double start = 0.0;
  for (int z = 1; z <= 5; ++z) {
    const double end = bounds[z];
    if (z == 1) {
      take(1, 0.0);
      if (end > 0.0) take(1, end);
    } else if (end > start) {
      take(z, inside(start));
      // In kind 3 the neck ends inside this zone and the formula changes there, so the ends alone
      // would not bound it.
      if (z == 4 && p.neck_radius > start && p.neck_radius < end) take(4, p.neck_radius);
      if (z == 5) {  // the section undersides ("ARBOR" uses all but the last bottom)
        const int n = std::clamp(CurrentTool.arbor.count, 0, 10);
        for (int k = 0; k <= (CurrentTool.arbor.kind == 0 ? n - 1 : n); ++k) {
          low[5] = std::min(low[5], p.holder_bottom[size_t(k)]);
          high[5] = std::max(high[5], p.holder_bottom[size_t(k)]);
        }
      }
      take(z, end);
    }
    start = std::max(start, end);
  }
  if (p.attachment_check) {
    const int m = std::clamp(CurrentTool.attachment.count, 0, int(p.attachment_bottom.size()) - 1);
    for (int k = 0; k < m; ++k) {
      low[6] = std::min(low[6], p.attachment_bottom[size_t(k)]);
      high[6] = std::max(high[6], p.attachment_bottom[size_t(k)]);
    }
    last[6] = low[6];
  }
  p.profile_falls = 0;
  double beyond = kInf;  // the lowest height of the zones after z
  // Runs inward so that beyond already covers the zones farther out. If zone 3 ends at its top of
  // 20 and zone 4 starts at 15, the floor of zone 3 is 15 and profile_falls is set. An empty zone
  // passes beyond on.
  for (int z = 6; z >= 1; --z) {
    p.running_floor[size_t(z)] = std::min(last[size_t(z)], beyond);
    if (high[size_t(z)] != -kInf && p.running_floor[size_t(z)] < high[size_t(z)] - 1e-9)
      p.profile_falls = 1;
    beyond = std::min(beyond, low[size_t(z)]);
  }
  p.running_floor[0] = std::min(0.0, beyond);
  // The lowest point of shank, holder and attachment; infinity when the tool has none of them.
  p.above_edge_floor = std::min({low[4], low[5], low[6]});
}
