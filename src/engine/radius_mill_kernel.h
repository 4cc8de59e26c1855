// The radius mill (tool type 9): a flat centre disc at the record's corner height, a ring
// of circular cross-section around it, and the usual neck, shank and holder above. Its cuts
// run on the calling thread alone, over the whole node rectangle.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// Removes material at the tool position of the current sub-step with a radius mill; the
// arguments are cut_at_tool_position's with the step direction it computed.
void cut_radius_mill(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                     int last_col, int last_row, double pitch, double cell_area, int run_mode,
                     int sub_step_index, double step_x, double step_y, int step_direction);

// The cutting part at rho_sq: the disc (disc_z = tip z + corner height, summed in single
// precision) within mill_sq, else the ring zc - sqrt(r^2 - (xc - rho)^2), and zc where
// the ring does not reach.
inline float radius_mill_height(float disc_z, double zc, double xc, double r_sq, double mill_sq,
                                double rho_sq) {
  if (rho_sq <= mill_sq) return disc_z;
  const double u = xc - std::sqrt(rho_sq);
  return float(zc - std::sqrt(std::max(0.0, r_sq - u * u)));
}

// The height of the radius mill grown by `margin` at distance rho from the axis
// (disc_radius: the record's corner offset).
inline float radius_mill_clearance_height(float disc_z, double zc, double xc, double r_sq,
                                          double disc_radius, double margin, double rho) {
  double u;
  if (rho < xc) {
    if (margin + rho <= disc_radius) return disc_z;
    u = std::max(0.0, xc - margin - rho);
  } else {
    u = std::max(0.0, rho - margin - xc);
  }
  return float(zc - std::sqrt(std::max(0.0, r_sq - u * u)));
}
