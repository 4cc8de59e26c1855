// The current tool as the cutter sees it: set_current_tool makes a pocket of the tool
// table current (CurrentTool) and rebuilds its radial profile (ToolProfile) from scratch.
// Heights are above the tool tip; radii are distances from the tool axis, in mm.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

// The zones, in the order the kernels test them: bottom (rho^2 <= tip_radius_sq), corner
// (corner_outer_radius_sq), side (edge_radius_sq), neck and shank (shank_radius_sq),
// holder (outer_radius_sq, with an arbor), attachment (a square, with attachment_check).
struct ToolProfileRecord {
  double corner_radius = 0.0, corner_radius_sq = 0.0;
  double flat_radius = 0.0, flat_radius_sq = 0.0;  // flat zone at the tip (type 0)
  double bottom_slope = 0.0;                       // tan of the bottom angle; -1 for the oval
  double tip_radius = 0.0, tip_radius_sq = 0.0;    // x1: end of the bottom zone
  double corner_center_radius = 0.0, corner_center_height = 0.0;  // xc, hc
  double corner_outer_radius = 0.0, corner_outer_radius_sq = 0.0;  // x2
  double side_slope = 0.0, side_offset = 0.0;  // side line: side_offset + side_slope * rho
  double edge_radius = 0.0, edge_radius_sq = 0.0;
  double edge_reach_radius = 0.0;  // edge_radius + tool_clearance_margin
  double neck_radius = 0.0, neck_radius_sq = 0.0, neck_slope = 0.0;
  double shank_radius = 0.0, shank_radius_sq = 0.0, shank_slope = 0.0;
  double shank_start_height = 0.0;
  std::array<double, 12> holder_radius{}, holder_radius_sq{}, holder_bottom{};
  double outer_radius = 0.0, outer_radius_sq = 0.0, outer_section_height = 0.0;
  std::array<double, 6> attachment_radius{}, attachment_bottom{};
  double attachment_outer_radius = 0.0;
  std::array<double, 5> attachment_half_width{};  // before the clearance growth
  int attachment_check = 0;
  double oval_half_height = 0.0, oval_half_width = 0.0, oval_half_width_sq = 0.0;
  double oval_contact_height = 0.0;
  double chip_radius_sq = 0.0;  // VERTICAL: (R - tip width)^2
  double mill_radius_sq = 0.0;  // radius mill: corner offset^2
  double check_radius_edge = 0.0, check_radius_edge_sq = 0.0;
  double check_radius_neck = 0.0, check_radius_neck_sq = 0.0;
  double check_radius_shank = 0.0, check_radius_shank_sq = 0.0;
  double check_margin_edge = 0.0, check_margin_neck = 0.0;
  double tool_clearance_margin = 0.0;
  // What the kernels' running height may not exceed in each zone (1 to 6): the lowest
  // height of the rest of the zone and of every zone beyond it; [0] the lowest height of
  // all, at most 0. profile_falls: the underside dips somewhere (a later part lies below an
  // earlier one, as a taper ball's side line below its corner arc).
  std::array<double, 7> running_floor{};
  int profile_falls = 0;
};
extern ToolProfileRecord ToolProfile;

// The lowest and highest feed of the current tool's OPT-F table.
struct OptFeedRangeRecord {
  float lowest = 0.0f;
  float highest = 0.0f;
};
extern OptFeedRangeRecord OptFeedRange;

// Makes pocket (0 = the tool a plug-in defined) current and rebuilds ToolProfile; with
// refresh_display also the tool-top colour and the tool outline; clearance_pitch > 0 grows
// the shank, the arbor and the attachment by ARBOR CLEARANCE. An undefined pocket changes
// only CurrentTool's tool record; a pocket outside the table changes nothing.
void set_current_tool(int pocket, int refresh_display, double clearance_pitch);
// The clearance margin and the required-length check radii (also at every run start).
void set_tool_clearance_margins();
// The running floors from the finished profile (set_current_tool and
// set_tool_clearance_margins call it last).
void set_running_floors();
// A holder diameter grown by ARBOR CLEARANCE (a number c: d + 2c; YES: by the pitch).
float arbor_clearance_diameter(float diameter);
// Oval tool: the radius at which the corner arc touches the ellipse, or 0.
double oval_corner_contact(double e, double f, double r, double d);

// The height above the tip of the tool's underside at the offsets (dx, dy) from its axis,
// by the zones of ToolProfile (1 to 6); +infinity where no part of the tool is.
double tool_underside_height(double dx, double dy);
// Zones 4 to 6 alone, as the cutting kernels use them: the neck and shank at rho (for
// rho_sq within shank_radius_sq), the holder section under rho, and the attachment step
// over the offsets ax = |dx|, ay = |dy|; +infinity where that part has no section.
double tool_neck_height(double rho, double rho_sq);
double tool_holder_height(double rho, double rho_sq);
double tool_attachment_height(double ax, double ay);

// The cutting part (zones 1 to 3) as the height function reads it: the zone bounds, the
// forms of the bottom and the corner, and their constants. The node loops hold a copy.
enum CuttingBottomForm { kFlatBottom, kOvalBottom, kConeBottom, kConeWithFlat };
enum CuttingCornerForm { kBallCorner, kConcaveCorner, kConvexCorner };
struct CuttingPart {
  double tip_sq, corner_outer_sq;
  int bottom_form, corner_form;
  double bottom_slope, flat_radius, flat_sq, oval_f, oval_e2;
  double xc, hc, r, r2;
  double side_offset, side_slope;
};
// The cutting part of the current tool (ToolProfile and CurrentTool).
CuttingPart current_cutting_part();

// A form the caller knows its whole cutting part to have, so that the zone tests drop
// out: any; a ball (the corner arc from the axis to the edge, through the tip); a flat
// bottom to the edge.
enum CuttingForm { kAnyForm, kBallForm, kFlatForm };

// The corner arc of a ball (centre on the axis) at d2 = rho^2.
[[gnu::always_inline]] inline double ball_corner_height(const CuttingPart& k, double d2) {
  return d2 < k.r2 ? k.hc - std::sqrt(k.r2 - d2) : k.hc;
}

// Height above the tip of the cutting part at d2 = rho^2 (zones 1 to 3: d2 within one of
// tip_sq, corner_outer_sq, edge_radius_sq). The one height function of the cutting part:
// tool_underside_height and the cutting kernels' loops all use it.
template <int Form = kAnyForm>
[[gnu::always_inline]] inline double cutting_part_height(const CuttingPart& k, double d2) {
  if constexpr (Form == kFlatForm) {
    return 0.0;
  } else if constexpr (Form == kBallForm) {
    return ball_corner_height(k, d2);
  } else {
    if (d2 <= k.tip_sq) {  // bottom
      switch (k.bottom_form) {
        case kFlatBottom:
          return 0.0;
        case kOvalBottom:
          return d2 >= k.oval_e2 ? k.oval_f
                                 : k.oval_f * (1.0 - std::sqrt(std::max(0.0, 1.0 - d2 / k.oval_e2)));
        case kConeBottom:
          return k.bottom_slope * std::sqrt(d2);
        default:
          return d2 > k.flat_sq ? k.bottom_slope * (std::sqrt(d2) - k.flat_radius) : 0.0;
      }
    }
    if (d2 <= k.corner_outer_sq) {  // corner
      if (k.corner_form == kBallCorner) return ball_corner_height(k, d2);
      const double rho = std::sqrt(d2);
      if (k.corner_form == kConcaveCorner) {
        const double u = k.xc + k.r - rho;
        return u >= k.r ? k.hc - k.r : k.hc - k.r + std::sqrt(std::max(0.0, k.r2 - u * u));
      }
      const double u = rho - k.xc;
      return u >= k.r ? k.hc : k.hc - std::sqrt(std::max(0.0, k.r2 - u * u));
    }
    return k.side_offset + k.side_slope * std::sqrt(d2);  // side
  }
}
