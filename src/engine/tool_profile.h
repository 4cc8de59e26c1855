// The current tool as the cutter sees it: set_current_tool makes a pocket of the tool
// table current (CurrentTool) and rebuilds its radial profile (ToolProfile) from scratch.
// Heights are above the tool tip; radii are distances from the tool axis, in mm.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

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
