/*
 * Turns the programmed move in NcMove into the move in PathMove: the tool length offset is added,
 * then the rotation levels are applied, then the mirror. Each move starts where the previous
 * PathMove ended, so make_path_move must run once per move, in program order. It also changes
 * NcMove's arc data and the modal arc direction along the way. The point functions send single
 * points or NURBS control points through the same rotation and mirror, without the length offset.
 */
#include "nc/path_move.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry.h"
#include "nc/modal_state.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nurbs.h"

namespace {

bool is_arc(int motion) { return motion == kMotionClockwise || motion == kMotionCounterClockwise; }

// G69: the position actually reached becomes the program position, and the rotation ends.
void end_rotation() {
  CoordTransformStateRecord& t = CoordTransformState;
  const std::array<int, 3>& axes = t.rotation_axes[0];
  bool taken[3] = {false, false, false};
  // Without an axis word the turn changed just the two plane axes, so the third keeps its
  // programmed value. With one, the added shift could move all three.
  if (t.rotation_axis_word[0] == 0) {
    for (int i = 0; i < 2; ++i)
      if (axes[size_t(i)] >= 0 && axes[size_t(i)] < 3) taken[axes[size_t(i)]] = true;
  } else {
    taken[0] = taken[1] = taken[2] = true;
  }
  size_t z = size_t(AxisMapping.z_axis_index);
  for (size_t k = 0; k < 3; ++k) {
    if (!taken[k]) continue;
    NcMove.end[k] = PathMove.end[k];
    // PathMove includes the length offset and NcMove does not: a reached Z of 60 with offset 50 is
    // stored as 10, and the next move adds the 50 again.
    if (k == z && CutterCompState.length_mode != 0) NcMove.end[k] -= CutterCompState.length_offset;
    // Incremental words go on from the position reached.
    NcModalState.programmed_position[k] = NcMove.end[k];
  }
  t.rotation_count = 0;
  t.rotation_state = 0;
  t.rotation_axis_word = {};
}

// Centres turn as points about q, directions without any shift. The binormal is rebuilt from the
// turned normal and start direction, so the three stay consistent.
void rotate_arc_data(const std::array<int, 3>& axes, double c, double s,
                     const std::array<double, 3>& q) {
  rotate_point_in_plane(NcMove.centre, axes, c, s, q);
  rotate_point_in_plane(PathMove.centre, axes, c, s, q);
  rotate_vector_in_plane(NcMove.start_dir, axes, c, s);
  rotate_vector_in_plane(NcMove.plane_normal, axes, c, s);
  vec3_cross(NcMove.plane_normal.data(), NcMove.start_dir.data(), NcMove.arc_binormal.data());
}

// The levels from the last defined down to the first, with scaled centres.
template <class Apply>
void for_each_rotation_level(Apply apply) {
  // At most two levels are applied; with two, level 1 runs before level 0.
  const CoordTransformStateRecord& t = CoordTransformState;
  int count = t.rotation_count < 2 ? t.rotation_count : 2;
  for (int level = count - 1; level >= 0; --level) {
    size_t l = size_t(level);
    std::array<double, 3> q;
    apply_axis_scaling(t.rotation_axes[l], t.rotation_centres[l], q);
    apply(t.rotation_axes[l], t.rotation_cosines[l], t.rotation_sines[l], q);
  }
}

// Reflection about the mirror centre: with centre 10, the value 3 becomes 17.
double mirrored(size_t k, double v) { return 2.0 * CoordTransformState.mirror_centre[k] - v; }

void apply_mirror(bool arc) {
  CoordTransformStateRecord& t = CoordTransformState;
  for (size_t k = 0; k < 3; ++k) {
    if (!t.mirror_axes[k]) continue;
    PathMove.end[k] = mirrored(k, PathMove.end[k]);
    if (!arc) continue;
    NcMove.centre[k] = mirrored(k, NcMove.centre[k]);
    PathMove.centre[k] = mirrored(k, PathMove.centre[k]);
    NcMove.start_dir[k] = -NcMove.start_dir[k];
    NcBlockWords.ijk[k] = -NcBlockWords.ijk[k];
  }
  // The motion code is modal and outlives this block, so a second swap would undo the first.
  // Clearing the pending flag limits it to one, and the compensation side changes with the
  // direction.
  if (arc && t.arc_swap_pending && mirror_reverses_arc()) {
    NcModalState.motion = NcModalState.motion == kMotionClockwise ? kMotionCounterClockwise
                                                                : kMotionClockwise;
    t.arc_swap_pending = 0;
    CutterCompState.side = -CutterCompState.side;
  }
}

}  // namespace

void rotate_point_in_plane(std::array<double, 3>& p, const std::array<int, 3>& axes, double c,
                           double s, const std::array<double, 3>& q) {
  size_t a = size_t(axes[0]), b = size_t(axes[1]), n = size_t(axes[2]);
  // A negative axis index becomes a huge size_t, so this test also catches unset axes and leaves
  // the point unchanged.
  if (a > 2 || b > 2 || n > 2) return;
  if (CoordTransformState.rotation_axis_word[0] == 0) {
    // Both coordinates are read before either is written. A 90 degree turn of (20, 0) with q =
    // (10, 0) gives (10, 10) here, but (10, 20) in the branch below, where q is a shift.
    double u = p[a] - q[0], v = p[b] - q[1];
    p[a] = u * c - v * s + q[0];
    p[b] = u * s + v * c + q[1];
  } else {
    double u = p[a], v = p[b];
    p[a] = u * c - v * s + q[0];
    p[b] = u * s + v * c + q[1];
    p[n] += q[2];
  }
}

void rotate_vector_in_plane(std::array<double, 3>& v, const std::array<int, 3>& axes, double c,
                            double s) {
  size_t a = size_t(axes[0]), b = size_t(axes[1]);
  if (a > 2 || b > 2) return;
  double x = v[a], y = v[b];
  v[a] = x * c - y * s;
  v[b] = x * s + y * c;
}

void transform_point(std::array<double, 3>& point) {
  if (CoordTransformState.rotation_state == 2)
    for_each_rotation_level([&](const std::array<int, 3>& axes, double c, double s,
                                const std::array<double, 3>& q) {
      rotate_point_in_plane(point, axes, c, s, q);
    });
  if (CoordTransformState.mirror_on)
    for (size_t k = 0; k < 3; ++k)
      if (CoordTransformState.mirror_axes[k]) point[k] = mirrored(k, point[k]);
}

void transform_point_list() {
  const CoordTransformStateRecord& t = CoordTransformState;
  NurbsCurveRecord& c = NurbsCurve;
  // The shortest of the three coordinate lists bounds the loop, and a negative count becomes 0.
  const size_t n = std::min({size_t(std::max(c.point_count, 0)), c.points[0].size(),
                             c.points[1].size(), c.points[2].size()});
  if (t.rotation_state == 2) {
    // The scaled centres once for the whole list.
    for_each_rotation_level([&](const std::array<int, 3>& axes, double cs, double sn,
                                const std::array<double, 3>& q) {
      for (size_t i = 0; i < n; ++i) {
        std::array<double, 3> p = {c.points[0][i], c.points[1][i], c.points[2][i]};
        rotate_point_in_plane(p, axes, cs, sn, q);
        for (size_t k = 0; k < 3; ++k) c.points[k][i] = p[k];
      }
    });
  }
  // The mirror follows the rotation, as in make_path_move; swapping the two would generally give
  // other points.
  if (t.mirror_on)
    for (size_t k = 0; k < 3; ++k)
      if (t.mirror_axes[k])
        for (size_t i = 0; i < n; ++i) c.points[k][i] = mirrored(k, c.points[k][i]);
}

void make_path_move() {
  // Done before the G69 exit, so that block has equal start and end.
  PathMove.start = PathMove.end;
  CoordTransformStateRecord& t = CoordTransformState;
  if (t.rotation_state == 3) {
    end_rotation();
    return;  // the G69 block has no length
  }
  // Zeroed before the copy below, so both records hold the same clean zero.
  for (double& v : NcMove.end)
    if (std::abs(v) < 1e-6) v = 0.0;
  size_t z = size_t(AxisMapping.z_axis_index);
  bool length = CutterCompState.length_mode != 0;
  PathMove.end = NcMove.end;
  if (length) PathMove.end[z] += CutterCompState.length_offset;
  bool arc = is_arc(NcModalState.motion);
  if (arc) {
    PathMove.centre = NcMove.centre;
    // The centre rises by the same offset as the end point, which keeps the arc's radius.
    if (length) PathMove.centre[z] += CutterCompState.length_offset;
  }
  // The G68 block itself is not turned; rotation acts from the following blocks on.
  if (t.rotation_state == 2 && NcBlockWords.g_code != 68 && t.rotation_count > 0) {
    for_each_rotation_level([&](const std::array<int, 3>& axes, double c, double s,
                                const std::array<double, 3>& q) {
      rotate_point_in_plane(PathMove.end, axes, c, s, q);
      if (arc) rotate_arc_data(axes, c, s, q);
    });
  }
  if (t.mirror_on) apply_mirror(arc);
}
