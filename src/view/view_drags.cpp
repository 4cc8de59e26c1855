/*
 * Turns mouse moves into changes of the view angles, scale, centre and light direction, and finds
 * the mesh node under a screen point. A drag measures the cursor against the anchor in
 * PickState.cursor, converts the pixels into steps, a factor or a shift, changes the shared view
 * state and raises the redraw flags. The anchor then moves to the cursor, so the next move counts
 * from the last accepted one. The vertical light drag leaves working values in ViewState, and
 * light_from_view_plane_tilt needs them to rebuild the light vector. The node search reads cached
 * screen coordinates instead of projecting.
 */
#include "view/view_drags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/geometry.h"
#include "engine/outbound.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/window.h"
#include "run/outbound.h"
#include "view/projection.h"

namespace {

constexpr double kRadians = 0.0174532925199433;
constexpr double kDegrees = 57.2957795130823209;

// The drag's move from the anchor; 0 when nothing is to be done (no work, a jitter).
int read_drag_move(void* window, int& x, int& y, int& dx, int& dy) {
  if (WorkModel.state <= 0) return 0;
  // Stamped before the jitter test, so even a tiny move renews the time; zoom and pan set it back
  // to 0 afterwards.
  ViewState.drag_tick = clock_ms();
  x = PickState.cursor.x;
  y = PickState.cursor.y;
  get_cursor_pos(window, x, y);
  dx = x - PickState.cursor.x;
  dy = y - PickState.cursor.y;
  // Moves of (1, 1) are ignored, (2, 1) counts. The anchor stays put on a jitter, so slow movement
  // adds up until it passes.
  return std::abs(dx) + std::abs(dy) > 2 ? 1 : 0;
}

void accept_move(int x, int y) {
  PickState.cursor = CursorPoint{x, y};
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
}

// A drag of center_x pixels makes 72 steps, half a turn at 2.5 degrees each. The magnitude is
// rounded before the sign returns, so both directions behave alike: with center_x 500, 3 pixels
// give 0 steps and 4 give 1.
int horizontal_steps(int dx) {
  const int cx = std::max(1, ViewSurface.center_x);
  const int steps = int(std::abs(dx) * 72.0 / cx + 0.5);
  return dx < 0 ? -steps : steps;
}

// Here center_y pixels make 36 steps, or 90 degrees. Screen y grows downwards, hence the reversed
// sign: dragging up gives positive steps.
int vertical_steps(int dy) {
  const int cy = std::max(1, ViewSurface.center_y);
  const int steps = int(std::abs(dy) * 36.0 / cy + 0.5);
  return dy > 0 ? -steps : steps;
}

// A turn angle plus steps of 2.5 degrees, in single precision, wrapped into [0, 360).
float turned(float angle, int steps) {
  // One correction is enough for an angle already in range and a turn of up to 360 degrees: 350
  // plus 8 steps is 370, which becomes 10.
  float a = float(angle + steps * 2.5f);
  if (steps > 0 && a >= 360.0f) a -= 360.0f;
  if (steps < 0 && a < 0.0f) a += 360.0f;
  return a;
}

}  // namespace

void drag_view(void* window) {
  int x = 0, y = 0, dx = 0, dy = 0;
  if (!read_drag_move(window, x, y, dx, dy)) return;
  ViewStateRecord& v = ViewState;
  const int mode = MouseState.mode;
  if (mode == 11) {
    if (std::abs(dx) >= std::abs(dy)) {
      const int steps = horizontal_steps(dx);
      // The anchor is not moved here, so the pixels are kept towards the first full step.
      if (steps == 0) return;
      DefineSettings.view_angle_a = turned(DefineSettings.view_angle_a, steps);
      v.drag_axis = 1;
      v.drag_step = steps;
    } else {
      const int steps = vertical_steps(dy);
      if (steps == 0) return;
      const float before = DefineSettings.view_angle_b;
      const float tilt = std::clamp(float(before + steps * 2.5f), 0.0f, 90.0f);
      // At a limit of the tilt the anchor still follows the cursor, without a redraw. Otherwise
      // the excess would have to be dragged back before the opposite direction took effect.
      if (tilt == before) {
        PickState.cursor = CursorPoint{x, y};
        return;
      }
      v.drag_step = steps;
      DefineSettings.view_angle_b = tilt;
      v.drag_axis = 2;
    }
    v.rotated = 1;
    accept_move(x, y);
    // Called last, when the new angle, drag_axis and drag_step are all in place.
    update_view_rotation();
    return;
  }
  if (mode == 12) {
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    const int d = horizontal ? std::abs(dx) : std::abs(dy);
    const int reference = std::max(1, horizontal ? ViewSurface.center_x : ViewSurface.center_y);
    // Exponential, so equal distances give equal ratios: a tenth of the reference zooms by 1.1^2 =
    // 1.21. Right or down enlarges.
    const double factor = std::pow(1.1, d * 20.0 / reference);
    if ((horizontal ? dx : dy) > 0) {
      v.scale *= factor;
      v.zoomed_in = 1;
    } else {
      v.scale /= factor;
      v.zoomed_out = 1;
    }
    compute_mesh_step(1);
    v.drag_tick = 0;
    accept_move(x, y);
    return;
  }
  // Pixels become work units along the view's up (a) and right (b) directions. The centre moves
  // against the drag so that the picture follows the cursor: at scale 2, 10 pixels to the right
  // give b = -5.
  const double a = dy / v.scale, b = -dx / v.scale;
  v.center[0] += single_precision(v.cos_turn * b + v.sin_turn * v.cos_tilt * a);
  v.center[1] += single_precision(-v.sin_turn * b + v.cos_turn * v.cos_tilt * a);
  v.center[2] += single_precision(std::sin(v.tilt * kRadians) * a);
  v.drag_tick = 0;
  v.rotated = 1;
  accept_move(x, y);
}

void wheel_zoom(void*, int notches) {
  ViewStateRecord& v = ViewState;
  // Three notches in multiply the scale by 1.331 and three out divide by it, so opposite turns
  // cancel apart from rounding.
  if (notches > 0) {
    v.scale *= std::pow(1.1, notches);
    v.zoomed_in = 1;
  } else {
    v.scale /= std::pow(1.1, -notches);
    v.zoomed_out = 1;
  }
  compute_mesh_step(1);
  v.view_changed = 1;
  v.redraw_all = 1;
}

void drag_light(void* window) {
  int x = 0, y = 0, dx = 0, dy = 0;
  if (!read_drag_move(window, x, y, dx, dy)) return;
  ViewStateRecord& v = ViewState;
  if (std::abs(dx) > std::abs(dy)) {
    const int steps = horizontal_steps(dx);
    if (steps == 0) {
      v.drag_step = 0;
      return;
    }
    v.light_angles[0] = turned(float(v.light_angles[0]), steps);
    v.drag_axis = 1;
    v.drag_step = steps;
    accept_move(x, y);
    update_light_direction(1);
    return;
  }
  // Amounts to 360 minus the view angle, kept in [0, 360): 30 gives 330, and 300 gives 60.
  double va = 270.0 - DefineSettings.view_angle_a;
  if (va < 0.0) va += 360.0;
  va += 90.0;
  if (va >= 360.0) va -= 360.0;
  v.light_view_azimuth = va;
  double rel = v.light_angles[0] - va;
  if (rel >= 180.0) rel -= 360.0;
  v.light_relative_azimuth = rel;
  const auto& L = DefineSettings.light_vector;
  const double h = std::sqrt(L[0] * L[0] + L[1] * L[1]);
  // Splits the light's horizontal part along and across the view azimuth. The tilt below turns
  // only the across and upright parts, whose joint length is light_radius; light_side stays fixed.
  v.light_side = std::cos(rel * kRadians) * h;
  v.light_forward = std::sin(rel * kRadians) * h;
  v.light_radius = std::sqrt(v.light_forward * v.light_forward + L[2] * L[2]);
  // Without a length in that plane there is no angle to tilt.
  if (v.light_radius == 0.0 || !std::isfinite(v.light_radius)) return;
  // Rounding can carry the quotient past 1: kept inside asin's domain.
  const double beta0 =
      std::asin(std::clamp(v.light_forward / v.light_radius, -1.0, 1.0)) * kDegrees;
  const int steps = vertical_steps(dy);
  if (steps == 0) {
    v.light_tilt = float(beta0);
    v.drag_step = 0;
    return;
  }
  const float before = v.light_tilt;
  double tilt = beta0 + steps * 2.5;
  // The tilt is measured from upright: 85 degrees plus 4 steps would be 95 and stops at 90.
  tilt = steps > 0 ? std::min(tilt, 90.0) : std::max(tilt, -90.0);
  v.light_tilt = float(tilt);
  if (v.light_tilt == before) {
    PickState.cursor = CursorPoint{x, y};
    return;
  }
  v.drag_axis = 2;
  v.drag_step = steps;
  accept_move(x, y);
  update_light_direction(2);
}

void light_from_view_plane_tilt() {
  ViewStateRecord& v = ViewState;
  const double a = v.light_view_azimuth * kRadians, t = double(v.light_tilt) * kRadians;
  const double s = std::sin(t) * v.light_radius;
  // Tilt 0 puts all of light_radius into z, and 90 lays it flat across the view azimuth.
  double L[3] = {v.light_side * std::cos(a) - s * std::sin(a),
                 v.light_side * std::sin(a) + s * std::cos(a), std::cos(t) * v.light_radius};
  const double n = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
  if (n > 0.0)
    for (double& c : L) c /= n;
  DefineSettings.light_vector = {L[0], L[1], L[2]};
  const double h = std::sqrt(L[0] * L[0] + L[1] * L[1]);
  // A vector without a horizontal part has no azimuth, so both angles are set to 0.
  if (h == 0.0) {
    v.light_angles = {0.0, 0.0};
    return;
  }
  double az = std::acos(std::clamp(L[0] / h, -1.0, 1.0)) * kDegrees;
  // acos covers only 0 to 180 degrees; negative y takes the other half, so (0, -1) gives 270 and
  // not 90.
  if (L[1] < 0.0) az = 360.0 - az;
  v.light_angles[0] = az;
  v.light_angles[1] = std::asin(std::min(h, 1.0)) * kDegrees;
}

namespace {

// The cache holds the x values of all nodes row by row, then the y values in the same order. With
// nx 100 and 5000 nodes, column 3 of row 2 has x at 203 and y at 5203.
int cached_x(int c, int r) {
  return NodeScreenCache.entries[size_t(r) * size_t(WorkModel.nx) + size_t(c)];
}
int cached_y(int c, int r) {
  return NodeScreenCache.entries[size_t(WorkModel.node_count) +
                                 size_t(r) * size_t(WorkModel.nx) + size_t(c)];
}

}  // namespace

void find_node_at_screen_point(int x, int y, int& col, int& row) {
  col = -1;
  row = 0;
  const PanelRect& r = ViewSurface.view_rect;
  if (x <= r.left || x >= r.right || y <= r.top || y >= r.bottom) return;
  const WorkModelRecord& w = WorkModel;
  const GridViewRecord& g = GridView;
  const size_t n = size_t(w.node_count);
  // Must come before the search, as cached_x and cached_y index without a bounds check.
  if (w.state <= 0 || w.nx < 2 || w.ny < 2 || NodeScreenCache.entries.size() < 2 * n) return;
  const int step = std::max(1, g.mesh_step);
  // The first cell whose corners' box holds the point; of its corners the nearest, ties in
  // the order (c, r), (c + di, r), (c, r + dj), (c + di, r + dj).
  auto cell_holds = [&](int c0, int r0, int di, int dj) {
    const int cs[4][2] = {{c0, r0}, {c0 + di, r0}, {c0, r0 + dj}, {c0 + di, r0 + dj}};
    int min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX, max_y = INT32_MIN;
    for (const auto& k : cs) {
      min_x = std::min(min_x, cached_x(k[0], k[1]));
      max_x = std::max(max_x, cached_x(k[0], k[1]));
      min_y = std::min(min_y, cached_y(k[0], k[1]));
      max_y = std::max(max_y, cached_y(k[0], k[1]));
    }
    if (x < min_x || x > max_x || y < min_y || y > max_y) return false;
    int best = 0, best_d = INT32_MAX;
    for (int k = 0; k < 4; ++k) {
      const int d = std::abs(cached_x(cs[k][0], cs[k][1]) - x) +
                    std::abs(cached_y(cs[k][0], cs[k][1]) - y);
      if (d < best_d) {
        best_d = d;
        best = k;
      }
    }
    col = cs[best][0];
    row = cs[best][1];
    return true;
  };
  // Reverse painter's order: from the last visible cell back to the first.
  const int rdir = g.visible_row_last >= g.visible_row_first ? 1 : -1;
  const int cdir = g.visible_col_last >= g.visible_col_first ? 1 : -1;
  for (int mr = g.visible_row_last;; mr -= rdir) {
    for (int mc = g.visible_col_last;; mc -= cdir) {
      const int c0 = mc * step, r0 = mr * step;
      // The last cell of a row or column may span fewer nodes than mesh_step, so its own size is
      // used there.
      const int di = mc == g.mesh_last_cell_col ? g.last_cell_cols : step;
      const int dj = mr == g.mesh_last_cell_row ? g.last_cell_rows : step;
      if (c0 >= 0 && r0 >= 0 && c0 + di <= w.last_col && r0 + dj <= w.last_row &&
          cell_holds(c0, r0, di, dj))
        return;
      // Tested after the cell is tried, so the first visible cell is included and a range of one
      // cell runs once.
      if (mc == g.visible_col_first) break;
    }
    if (mr == g.visible_row_first) break;
  }
}

double three_point_radius(const float p1[3], const float p2[3], const double p3[3]) {
  double a[3], b[3], c[3];
  for (int k = 0; k < 3; ++k) a[k] = p1[k], b[k] = p2[k], c[k] = p3[k];
  double m1[3], d1[3], m2[3], d2[3];
  for (int k = 0; k < 3; ++k) {
    m1[k] = (a[k] + b[k]) / 2.0, d1[k] = b[k] - a[k];
    m2[k] = (b[k] + c[k]) / 2.0, d2[k] = c[k] - b[k];
  }
  auto cross = [](const double u[3], const double v[3], double o[3]) {
    o[0] = u[1] * v[2] - u[2] * v[1];
    o[1] = u[2] * v[0] - u[0] * v[2];
    o[2] = u[0] * v[1] - u[1] * v[0];
  };
  // u1 and u2 lie in the plane of the points, square to the two chords. The lines through the
  // chord midpoints along them meet at the centre.
  double nrm[3], u1[3], u2[3];
  cross(d1, d2, nrm);
  cross(d1, nrm, u1);
  cross(d2, nrm, u2);
  // m1 + s u1 = m2 + t u2 in two components i, j.
  const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& p : pairs) {
    const int i = p[0], j = p[1];
    const double det = -u1[i] * u2[j] + u2[i] * u1[j];
    // Lines can look parallel in one projection and cross in another: for points of equal z only
    // the x, y pair gives a usable determinant.
    if (std::fabs(det) <= 0.001) continue;
    const double ri = m2[i] - m1[i], rj = m2[j] - m1[j];
    // Cramer's rule. For (1,0,0), (0,1,0), (-1,0,0) det is -8 and s is -0.25, which puts the
    // centre at the origin with radius 1.
    const double s = (-ri * u2[j] + u2[i] * rj) / det;
    double centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = m1[k] + s * u1[k];
    const double ex = c[0] - centre[0], ey = c[1] - centre[1], ez = c[2] - centre[2];
    return std::sqrt(ex * ex + ey * ey + ez * ez);
  }
  return 100000.0;
}
