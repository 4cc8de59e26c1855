/*
 * Tool geometry from angles in degrees: one function confines a caller's limit between two
 * computed diameters, the other derives a corner offset.
 */
#include "config/tool_shape_standin.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDegree = 0.0174532925199433;
double tan_exact(double angle) { return angle == 45.0 ? 1.0 : std::tan(angle * kDegree); }
}  // namespace

void tool_shape_limit(double d, double r, double bottom_angle, double side_angle,
                      double edge_length, float& limit) {
  const double r0 = d / 2.0, a = bottom_angle * kDegree, t = side_angle * kDegree;
  const double lower = 2.0 * (r0 + r * std::sin(t) / std::tan((a + t) / 2.0 + 45.0 * kDegree));
  const double upper = 2.0 * (r0 + (edge_length - r0 * tan_exact(bottom_angle)) * tan_exact(side_angle));
  // A bound that is not finite leaves the caller's limit unchanged.
  if (!std::isfinite(lower) || !std::isfinite(upper)) return;
  // If the bounds cross, upper wins.
  limit = float(std::min(upper, std::max(double(limit), lower)));
}

double radius_mill_corner_offset(double d, double r, double h) {
  // With d 20, r 5, h 2, s is sqrt(25 - 9) = 4 and the offset 1.
  const double s = h < r ? std::sqrt(std::max(0.0, r * r - (r - h) * (r - h))) : r;
  return 0.5 * d - r - s;
}
