// Arc geometry of G02/G03 blocks and of read plug-in arcs, the "HEIDENHAIN" circle centre
// and the zero-feed check.
#include "nc/arcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "nc/block_hooks.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"

namespace {

using std::numbers::pi;

bool same_in_plane(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  size_t p1 = size_t(NcModalState.plane_axis_1), p2 = size_t(NcModalState.plane_axis_2);
  return a[p1] == b[p1] && a[p2] == b[p2];
}

// Start and end that differ only by the rounding of the arithmetic on their coordinates
// (incremental sums, scaling, offsets) are one point: an arc between them is a full
// circle, as when they coincide. A billionth of the coordinates' size (at least 1e-9 mm)
// lies far below the finest increment a program writes and far above that rounding; the
// radius plays no part, so a short chord on a huge radius stays a short arc.
bool apart_by_rounding_only(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  size_t p1 = size_t(NcModalState.plane_axis_1), p2 = size_t(NcModalState.plane_axis_2);
  double size =
      std::max({1.0, std::abs(a[p1]), std::abs(a[p2]), std::abs(b[p1]), std::abs(b[p2])});
  return std::hypot(b[p1] - a[p1], b[p2] - a[p2]) <= 1e-9 * size;
}

// The helix rise and the plane normal of an arc.
void set_arc_axis() {
  size_t n = size_t(NcModalState.normal_axis);
  NcMove.helix_rise = NcMove.end[n] - NcMove.start[n];
  NcMove.plane_normal = {};
  NcMove.plane_normal[n] = 1.0;
}

// The centre of an R arc from start to end (not the same in the plane), of radius R: on
// the side the sign of R and the direction choose; a chord longer than 2|R| puts it in
// the middle of the chord.
void centre_from_radius(int motion) {
  size_t p1 = size_t(NcModalState.plane_axis_1), p2 = size_t(NcModalState.plane_axis_2);
  double r = NcMove.start_radius;
  NcMove.work_vector = {};
  NcMove.work_vector[p1] = (NcMove.end[p1] - NcMove.start[p1]) * 0.5;
  NcMove.work_vector[p2] = (NcMove.end[p2] - NcMove.start[p2]) * 0.5;
  double w1 = NcMove.work_vector[p1], w2 = NcMove.work_vector[p2];
  double w = std::hypot(w1, w2);
  // R^2 - |w|^2 as a product: the difference of the squares loses a short chord's |w|
  // against a large R.
  double r_abs = std::abs(r);
  double h_sq = (r_abs - w) * (r_abs + w);
  double h = h_sq > 0.0 ? std::sqrt(h_sq) : 0.0;
  double u1 = w2 / w, u2 = -w1 / w;
  if ((motion == kMotionClockwise && r < 0.0) || (motion == kMotionCounterClockwise && r > 0.0))
    u1 = -u1, u2 = -u2;
  NcMove.centre[p1] = NcMove.start[p1] + w1 + h * u1;
  NcMove.centre[p2] = NcMove.start[p2] + w2 + h * u2;
}

}  // namespace

void finish_arc_geometry(int motion, bool check_tolerance) {
  size_t p1 = size_t(NcModalState.plane_axis_1), p2 = size_t(NcModalState.plane_axis_2);
  NcMoveRecord& m = NcMove;
  m.start_dir = {};
  m.end_dir = {};
  m.start_dir[p1] = m.start[p1] - m.centre[p1];
  m.start_dir[p2] = m.start[p2] - m.centre[p2];
  m.end_dir[p1] = m.end[p1] - m.centre[p1];
  m.end_dir[p2] = m.end[p2] - m.centre[p2];
  double rs = std::hypot(m.start_dir[p1], m.start_dir[p2]);
  double re = std::hypot(m.end_dir[p1], m.end_dir[p2]);
  m.start_radius = rs;
  m.end_radius = re;
  bool closed = same_in_plane(m.start, m.end);
  if (rs == 0.0 || re == 0.0) {
    // An end on the centre has no direction: no arc; with start and end apart the radii
    // differ by the whole chord.
    if (check_tolerance && !closed) NcStatus.error_code = kAlarmArcRadii;
    m.sweep = 0.0;
    m.arc_length = 0.0;
    return;
  }
  if (check_tolerance && std::abs(rs - re) >= double(ControllerDef.r_tolerance))
    NcStatus.error_code = kAlarmArcRadii;
  for (size_t p : {p1, p2}) {
    m.start_dir[p] /= rs;
    m.end_dir[p] /= re;
  }
  if (closed) {
    m.sweep = 2 * pi;
  } else {
    double c = m.start_dir[p1] * m.end_dir[p1] + m.start_dir[p2] * m.end_dir[p2];
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    m.arc_cross = m.start_dir[p1] * m.end_dir[p2] - m.start_dir[p2] * m.end_dir[p1];
    // The angle between the unit vectors from both their products: the arc cosine alone
    // loses the angles below about 1e-8, whose cosine rounds to 1 (a 10 mm chord on a
    // radius of 1e9 became a full circle).
    double sweep = std::atan2(std::abs(m.arc_cross), c);
    if ((motion == kMotionClockwise && m.arc_cross > 0.0) ||
        (motion == kMotionCounterClockwise && m.arc_cross < 0.0))
      sweep = 2 * pi - sweep;
    m.sweep = (sweep == 0.0 || apart_by_rounding_only(m.start, m.end)) ? 2 * pi : sweep;
  }
  m.arc_length = m.sweep * (rs + re) * 0.5;
}

void compute_arc_geometry() {
  int motion = NcModalState.programmed_motion;
  size_t p1 = size_t(NcModalState.plane_axis_1), p2 = size_t(NcModalState.plane_axis_2);
  size_t n = size_t(NcModalState.normal_axis);
  set_arc_axis();
  bool with_ijk = BlockParseScratch.ijk_in_block != 0;
  bool closed = same_in_plane(NcMove.start, NcMove.end);
  if (NcModalState.centre_mode == 1) {
    if (ControllerDef.controller_type == kHeidenhainController) {
      NcMove.centre[p1] = NcModalState.circle_centre[p1];
      NcMove.centre[p2] = NcModalState.circle_centre[p2];
    } else if (with_ijk) {
      NcMove.centre[p1] = NcMove.start[p1] + NcBlockWords.ijk[p1];
      NcMove.centre[p2] = NcMove.start[p2] + NcBlockWords.ijk[p2];
    }
    // Without I, J, K in the block the previous arc's centre stays; the radius vectors
    // are taken from this arc's own start and end.
  } else if (!closed) {
    centre_from_radius(motion);
  }
  NcMove.centre[n] = NcMove.start[n];
  if ((NcModalState.centre_mode == 2 || !with_ijk) && closed) {
    NcMove.sweep = 0.0;  // only I, J, K give a full circle
    NcMove.arc_length = 0.0;
    return;
  }
  finish_arc_geometry(motion, true);
}

void compute_plugin_arc_geometry() {
  set_arc_axis();
  finish_arc_geometry(NcModalState.motion, true);
}

void store_heidenhain_circle_centre() {
  if (NcBlockWords.ijk_seen != 1) return;
  for (int axis : {NcModalState.plane_axis_1, NcModalState.plane_axis_2}) {
    size_t p = size_t(axis);
    NcModalState.circle_centre[p] =
        NcBlockWords.ijk[p] + (NcModalState.incremental ? NcMove.start[p] : 0.0);
  }
  NcBlockWords.ijk_seen = 2;
}

void check_zero_feed() {
  if (ControllerDef.check_f0 && NcModalState.motion > kMotionRapid && NcModalState.feed == 0.0 &&
      NcMove.start != NcMove.end)
    NcStatus.error_code = kAlarmZeroFeed;
}
