/*
 * Settles the grid pitch of a new work box by trying candidates from finest to coarsest against
 * the node limit. It reads WorkBox, so the box must be filled before the call. The minimum is
 * applied after the search, and the settled value then goes to WorkModel and, when automatic, to
 * the move pitch.
 */
#include "workfile/work_pitch.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

constexpr std::array<double, 23> kPitchCandidates = {
    0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0,
    1.5,   2.0,   2.5,   3.0,  4.0,  5.0,   6.0,  7.0, 8.0, 9.0,  10.0};

// Nodes along one axis at the reciprocal pitch; 0 when the count does not fit in an int.
double axis_nodes(double extent, double reciprocal) {
  // The 1.5 adds the closing node and rounds: an extent of 10 at reciprocal 2 gives trunc(21.5) =
  // 21 nodes.
  const double n = std::trunc(extent * reciprocal + 1.5);
  if (!std::isfinite(n) || n > double(INT32_MAX)) return 0.0;
  return n < 2.0 ? 2.0 : n;
}

}  // namespace

void choose_work_pitch() {
  DefineSettingsRecord& d = DefineSettings;
  if (d.work_pitch_auto == 1) {
    const double ex = WorkBox.xmax - WorkBox.xmin, ey = WorkBox.ymax - WorkBox.ymin;
    const float limit = float(uint32_t(d.work_node_limit));
    for (double p : kPitchCandidates) {
      const double nx = axis_nodes(ex, 1.0 / p), ny = axis_nodes(ey, 1.0 / p);
      if (nx == 0.0 || ny == 0.0) continue;
      const float nodes = float(nx) * float(ny);
      if (nodes <= limit) {
        d.work_pitch = p;
        break;
      }
    }
    // Written as a negation so that a pitch equal to the minimum, or one that is not a number, is
    // replaced too.
    if (d.minimum_work_pitch > 0.0 && !(d.work_pitch > d.minimum_work_pitch))
      d.work_pitch = d.minimum_work_pitch;
  }
  WorkModel.pitch = d.work_pitch;
  if (d.move_pitch_auto) d.move_pitch = d.work_pitch * d.move_pitch_factor;
}
