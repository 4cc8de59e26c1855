// Projection of grid points, fitting and centring of the view, and the mesh of the work
// with its cached screen points.
#include "view/projection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "view/view_services.h"
#include "view/view_drags.h"
#include "records/view.h"
#include "records/window.h"
#include "engine/outbound.h"
#include "run/outbound.h"

namespace {

constexpr double kRadians = 0.0174532925199433;

// Truncation toward zero into [lo, hi]; NaN gives lo.
template <class Int>
Int saturate(double v) {
  constexpr double lo = double(std::numeric_limits<Int>::min());
  constexpr double hi = double(std::numeric_limits<Int>::max());
  // Converting a double outside Int's range is undefined in C++, so both ends are tested first.
  // The negated comparison is what catches NaN. For int16_t, 40000.7 gives 32767 and -3.9 gives
  // -3.
  if (!(v >= lo)) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return Int(v);
}

// The projection in double precision: screen x and y before truncation.
inline void project_double(double x, double y, double z, double& out_x, double& out_y) {
  const ViewStateRecord& v = ViewState;
  const double dx = x - v.center[0], dy = y - v.center[1], dz = z - v.center[2];
  double s = v.scale;
  const double ox = ViewSurface.center[0], oy = ViewSurface.center[1];
  // Turns the point about the vertical axis through the view centre: u runs to the right on the
  // screen, depth runs away from the viewer along the ground.
  const double u = dx * v.cos_turn - dy * v.sin_turn;
  const double depth = dx * v.sin_turn + dy * v.cos_turn;
  double up;
  // The plan and side views have their own cases because the cosine of 90 degrees is not exactly 0
  // in floating point, and a trace of the depth would remain in the height.
  if (v.tilt == 0.0) {
    up = depth;
  } else if (v.tilt == 90.0) {
    up = dz;
  } else {
    // neg_sin_tilt is the sine of minus the tilt, so the subtraction raises higher points: at tilt
    // 30 up is 0.866 * depth + 0.5 * dz.
    up = depth * v.cos_tilt - dz * v.neg_sin_tilt;
    const bool square = v.turn == 0.0 || v.turn == 90.0 || v.turn == 180.0 || v.turn == 270.0;
    const double eye = v.eye_distance;
    if (DefineSettings.perspective && !square && eye > 0.0) {
      // d is how far the point lies from the centre towards the eye. With the eye at 300, a point
      // at d = 100 is drawn 300 / 200 = 1.5 times larger, and one at d = 0 keeps the plain scale.
      const double d = depth * v.neg_sin_tilt + dz * v.cos_tilt;
      // A point at or behind the eye would divide by zero or flip: keep it just before it.
      s = s * eye / std::max(eye - d, 1e-6 * eye);
    }
  }
  out_x = u * s + ox;
  // Screen y grows downwards, hence the sign.
  out_y = -up * s + oy;
}

// Turns a mesh index into a grid node. The last mesh line is always the last node, even off the
// step: with step 4 and last node 10, indices 0 to 3 give nodes 0, 4, 8 and 10.
int mesh_node(int index, int mesh_last, int last) {
  return index >= mesh_last ? last : std::min(index * GridView.mesh_step, last);
}

// Without heights the work counts as flat at its top. The column and row are not checked here, so
// the caller must keep them inside the grid.
float node_height(int col, int row) {
  const WorkModelRecord& w = WorkModel;
  if (!w.heights) return float(w.top_z);
  return w.heights[size_t(row) * size_t(w.nx) + size_t(col)];
}

}  // namespace

// Points far off the screen stop at the limits of 16 bits instead of wrapping round into the view.
void project_point(double x, double y, double z, int16_t* screen_x, int16_t* screen_y) {
  double px, py;
  project_double(x, y, z, px, py);
  *screen_x = saturate<int16_t>(px);
  *screen_y = saturate<int16_t>(py);
}

void project_point_int(double x, double y, double z, int32_t* screen_x, int32_t* screen_y) {
  double px, py;
  project_double(x, y, z, px, py);
  *screen_x = saturate<int32_t>(px);
  *screen_y = saturate<int32_t>(py);
}

// Answers true only when nothing of the hull can show; every doubtful case gives false, so the
// caller draws. The projection keeps convex shapes convex, so the box round the projected corners
// also encloses whatever lies inside the hull.
bool projected_hull_off_client(const std::vector<std::array<double, 3>>& points) {
  const ViewStateRecord& v = ViewState;
  const PanelRect& r = ViewSurface.client_rect;
  if (points.empty() || r.right <= r.left || r.bottom <= r.top) return false;
  const bool square = v.turn == 0.0 || v.turn == 90.0 || v.turn == 180.0 || v.turn == 270.0;
  // Must name the same cases in which project_double applies the perspective.
  const bool divides = v.tilt != 0.0 && v.tilt != 90.0 && DefineSettings.perspective &&
                       !square && v.eye_distance > 0.0;
  constexpr double kMargin = 16.0;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const auto& p : points) {
    if (divides) {
      // The perspective maps convex sets to convex sets only before the eye (and before
      // the point where project_double stops dividing).
      const double dx = p[0] - v.center[0], dy = p[1] - v.center[1], dz = p[2] - v.center[2];
      const double depth = dx * v.sin_turn + dy * v.cos_turn;
      const double d = depth * v.neg_sin_tilt + dz * v.cos_tilt;
      if (!(v.eye_distance - d > 1e-3 * v.eye_distance)) return false;
    }
    double x = 0.0, y = 0.0;
    project_double(p[0], p[1], p[2], x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
    lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
  }
  // Only the box is compared: a hull that passes a corner of the window without touching it may
  // still count as visible, which costs some drawing but loses nothing.
  return hi[0] < r.left - kMargin || lo[0] > r.right + kMargin || hi[1] < r.top - kMargin ||
         lo[1] > r.bottom + kMargin;
}

// Finds the point under a pixel on the plane that passes through the view centre and faces the
// viewer. The perspective is not undone. At turn 0, tilt 0 and scale 2, a pixel 10 to the right of
// the middle gives X 5 above the centre. The scale must not be 0.
void screen_to_view_plane(int px, int py, double p[3]) {
  const ViewStateRecord& v = ViewState;
  const PanelRect& r = ViewSurface.view_rect;
  const double a = (px - (r.left + (r.right - r.left) / 2)) / v.scale;
  const double b = -(py - (r.top + (r.bottom - r.top) / 2)) / v.scale;
  p[0] = v.center[0] + v.cos_turn * a + v.sin_turn * v.cos_tilt * b;
  p[1] = v.center[1] - v.sin_turn * a + v.cos_turn * v.cos_tilt * b;
  p[2] = v.center[2] + std::sin(v.tilt * kRadians) * b;
}

// The exact right angles have codes of their own (0, 3, 6, 9), and the ranges between them are
// split at 45 degrees: 44 gives 1, 45 gives 2. The tests depend on their order and expect an angle
// from 0 up to, but not including, 360.
int view_octant(double t) {
  if (t == 0.0) return 0;
  if (t < 45.0) return 1;
  if (t < 90.0) return 2;
  if (t == 90.0) return 3;
  if (t < 135.0) return 4;
  if (t < 180.0) return 5;
  if (t == 180.0) return 6;
  if (t < 225.0) return 7;
  if (t < 270.0) return 8;
  if (t == 270.0) return 9;
  if (t < 315.0) return 10;
  return 11;
}

// Rounds to the nearest unit, halves away from zero: with 1000 units, 1.2346 gives 1235 and
// -1.2346 gives -1235. Results too large for an int stop at its limits.
int round_to_units(double length) {
  const double units = ControllerDef.unit_count;
  return saturate<int>(length > 0 ? length * units + 0.5 : length * units - 0.5);
}

// Refreshes the sines and cosines that all the projections read, so it has to run after each
// change of the view angles.
void update_view_rotation() {
  if (AppState.batch_mode) return;
  ViewStateRecord& v = ViewState;
  v.turn = DefineSettings.view_angle_a;
  v.tilt = DefineSettings.view_angle_b;
  v.cos_turn = std::cos(v.turn * kRadians);
  v.sin_turn = std::sin(v.turn * kRadians);
  v.cos_tilt = std::cos(-v.tilt * kRadians);
  v.neg_sin_tilt = std::sin(-v.tilt * kRadians);
  v.view_direction = {v.sin_turn * v.neg_sin_tilt, v.cos_turn * v.neg_sin_tilt, v.cos_tilt};
  // The draw order is built from the model's last row and column, so it waits for a model state
  // other than 0.
  if (WorkModel.state != 0) {
    set_draw_order();
    v.octant = view_octant(v.turn);
  }
}

void center_view_on_work() {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  if (DefineSettings.target_area_on) {
    const auto& t = DefineSettings.target_area;
    // The target area counts from the work zero, while the view counts X and Y from the grid
    // origin; Z has no such shift. An area from X 100 to 140 with the origin at 90 is centred at
    // 30.
    ViewState.center = {(t[0] + t[3]) * 0.5 - w.origin_x, (t[1] + t[4]) * 0.5 - w.origin_y,
                        (t[2] + t[5]) * 0.5};
    return;
  }
  ViewState.center = {w.nx * w.pitch * 0.5, w.ny * w.pitch * 0.5, (w.top_z + w.low_z) * 0.5};
}

void set_rotation_center_at_node(int col, int row) {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  const int c = std::clamp(col, 0, std::max(w.last_col, 0));
  const int r = std::clamp(row, 0, std::max(w.last_row, 0));
  // Only the height lookup uses the clamped node. X and Y keep the given one, so a node outside
  // the grid becomes the centre at the height of the nearest edge node.
  ViewState.center = {col * w.pitch, row * w.pitch, double(node_height(c, r))};
}

void set_rotation_center_at_cursor() {
  if (AppState.batch_mode) return;
  const double* p = PickState.view_plane_point;
  ViewState.center = {p[0], p[1], p[2]};
}

// Mode 1 builds a unit vector from two angles, the first about the vertical axis and the second
// measured from it: a second angle of 0 gives light from straight above. Modes other than 1 and 2
// leave the vector as it is.
void update_light_direction(int mode) {
  if (AppState.batch_mode) return;
  if (mode == 2) {
    light_from_view_plane_tilt();
    return;
  }
  if (mode != 1) return;
  const double a = ViewState.light_angles[0] * kRadians, e = ViewState.light_angles[1] * kRadians;
  DefineSettings.light_vector = {std::cos(a) * std::sin(e), std::sin(a) * std::sin(e), std::cos(e)};
}

void fit_view_to_work() {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  const double previous = ViewState.scale;
  // The box is measured at scale 1, so its size in pixels is its size in model units as seen from
  // this direction. With perspective the result also depends on the centre and the eye distance,
  // which must be set before.
  ViewState.scale = 1.0;
  double box[6] = {0.0, 0.0, w.bottom_z, w.max_x - w.origin_x, w.max_y - w.origin_y, w.top_z};
  if (DefineSettings.target_area_on) {
    const auto& t = DefineSettings.target_area;
    box[0] = t[0] - w.origin_x, box[1] = t[1] - w.origin_y, box[2] = t[2];
    box[3] = t[3] - w.origin_x, box[4] = t[4] - w.origin_y, box[5] = t[5];
  }
  int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
  for (int k = 0; k < 8; ++k) {
    int16_t sx, sy;
    // The bits of k pick the lower or upper X, Y and Z: k = 5 is upper X, lower Y, upper Z.
    project_point(box[(k & 1) ? 3 : 0], box[(k & 2) ? 4 : 1], box[(k & 4) ? 5 : 2], &sx, &sy);
    min_x = std::min<int>(min_x, sx), max_x = std::max<int>(max_x, sx);
    min_y = std::min<int>(min_y, sy), max_y = std::max<int>(max_y, sy);
  }
  // At least 1, so that a box seen as a line or a point does not divide by zero.
  const double bw = std::max(1, max_x - min_x), bh = std::max(1, max_y - min_y);
  // The tighter direction decides, with a tenth left free: a box of 200 by 100 in a view of 800 by
  // 600 gives min(3.6, 5.4) = 3.6.
  const double scale =
      std::min(0.9 * ViewSurface.view_width / bw, 0.9 * ViewSurface.view_height / bh);
  // A view without area gives no scale: the previous one stands.
  ViewState.scale = scale > 0.0 && std::isfinite(scale) ? scale : previous;
  // The mesh step depends on the scale, so it must follow it.
  compute_mesh_step(1);
}

// Orders rows and columns from the far side to the near one, so that nearer cells are painted over
// farther ones. The last node in each direction is therefore the near edge, where
// project_work_grid puts the side faces. Node ends are grid nodes, while cell ends are mesh
// indices.
void set_draw_order() {
  GridViewRecord& g = GridView;
  const WorkModelRecord& w = WorkModel;
  const double turn = ViewState.turn;
  if (turn > 180.0) {
    g.col_first_node = 0, g.col_last_node = w.last_col;
    g.col_first_cell = 0, g.col_last_cell = g.mesh_last_cell_col, g.col_dir = 1;
  } else {
    g.col_first_node = w.last_col, g.col_last_node = 0;
    g.col_first_cell = g.mesh_last_cell_col, g.col_last_cell = 0, g.col_dir = -1;
  }
  if (turn < 90.0 || turn > 270.0) {
    g.row_first_node = w.last_row, g.row_last_node = 0;
    g.row_first_cell = g.mesh_last_cell_row, g.row_last_cell = 0, g.row_dir = -1;
  } else {
    g.row_first_node = 0, g.row_last_node = w.last_row;
    g.row_first_cell = 0, g.row_last_cell = g.mesh_last_cell_row, g.row_dir = 1;
  }
  g.col_node_step = g.mesh_step * g.col_dir;
  g.row_node_step = g.mesh_step * g.row_dir;
}

void compute_mesh_step(int use_rule) {
  if (AppState.batch_mode) return;
  GridViewRecord& g = GridView;
  const WorkModelRecord& w = WorkModel;
  // At least one cell each way, so the mesh always has two lines or more.
  const int last_col = std::max(w.last_col, 1), last_row = std::max(w.last_row, 1);
  if (use_rule) {
    const double k = DefineSettings.optimize_drawing ? DefineSettings.optimize_dots : 1.0;
    // pitch * scale is the width of one grid step in pixels. With k = 4, pitch 0.5 and scale 2
    // that is 1 pixel, and 4 / 1.11 + 0.5 = 4.1 gives a step of 4.
    double step = std::trunc(k / (w.pitch * ViewState.scale * 1.1111111111111112) + 0.5);
    if (!(step >= 1.0)) step = 1.0;  // also a NaN from a zero pitch or scale
    step = std::min({step, double(last_col), double(last_row)});
    g.mesh_step = int(step);
    auto counts = [&g](int last, int& mesh_count, int& last_cell) {
      // For last = 10 and step 4, q = 2 and r = 2: four mesh lines, the last cell 2 nodes wide.
      // For last = 8, r = 0: three lines, the last cell a full 4.
      const int q = last / g.mesh_step, r = last - q * g.mesh_step;
      mesh_count = q + 1 + (r != 0 ? 1 : 0);
      last_cell = r != 0 ? r : g.mesh_step;
    };
    counts(last_col, g.mesh_cols, g.last_cell_cols);
    counts(last_row, g.mesh_rows, g.last_cell_rows);
  } else {
    g.mesh_step = 1;
    g.mesh_cols = last_col + 1, g.mesh_rows = last_row + 1;
    g.last_cell_cols = g.last_cell_rows = 1;
  }
  g.mesh_last_col = g.mesh_cols - 1, g.mesh_last_row = g.mesh_rows - 1;
  g.mesh_last_cell_col = g.mesh_cols - 2, g.mesh_last_cell_row = g.mesh_rows - 2;
  // The points of a side face: one for each mesh line and two more for its lower corners.
  g.row_side_points = g.mesh_cols + 2, g.col_side_points = g.mesh_rows + 2;
  // Comes last because it reads the step and the last cells set above.
  set_draw_order();
}

// Turns the visible nodes, kept as highest column, highest row, lowest column, lowest row, into
// cell ranges that run in the draw direction.
void update_visible_mesh_range() {
  if (AppState.batch_mode) return;
  GridViewRecord& g = GridView;
  const WorkModelRecord& w = WorkModel;
  const int step = std::max(1, g.mesh_step);
  auto range = [step](int min_node, int max_node, int last, int last_cell, int first_cell,
                      int& first, int& last_out) {
    // Goes back one cell, so that the cell ending at the first visible node is drawn too: with
    // step 4, node 8 gives cell 1, which spans nodes 4 to 8.
    const int lo = min_node >= 1 ? (min_node - step) / step : 0;
    const int hi = max_node == last ? last_cell : std::min(max_node / step, last_cell);
    // A first cell of 0 means drawing upwards; otherwise the range is handed out from high to low.
    if (first_cell == 0) {
      first = lo, last_out = hi;
    } else {
      first = hi, last_out = lo;
    }
  };
  range(g.visible_nodes[2], g.visible_nodes[0], w.last_col, g.mesh_last_cell_col,
        g.col_first_cell, g.visible_col_first, g.visible_col_last);
  range(g.visible_nodes[3], g.visible_nodes[1], w.last_row, g.mesh_last_cell_row,
        g.row_first_cell, g.visible_row_first, g.visible_row_last);
}

// Fills the cache for the nodes on the mesh lines only; x values take its first half and y values
// the second. On the way it finds the visible window, then builds the side faces and the bottom
// corners from the result.
void project_work_grid() {
  if (AppState.batch_mode) return;
  GridViewRecord& g = GridView;
  WorkModelRecord& w = WorkModel;
  const int64_t nodes = int64_t(w.nx) * w.ny;
  auto& cache = NodeScreenCache.entries;
  if (w.nx < 2 || w.ny < 2 || !w.heights || int64_t(cache.size()) < 2 * nodes ||
      w.coord_table.size() < size_t(std::max(w.nx, w.ny)))
    return;
  // After zooming in, only nodes inside the previous visible window are projected again.
  const bool limit = ViewState.zoomed_in && w.state >= 2;
  const std::array<int, 4> previous = g.visible_nodes;
  // Highest values start at 0 and lowest at a number above any node index; if no node is visible,
  // the lowest ones are set back to 0 below.
  g.visible_nodes = {0, 0, 3000000, 3000000};
  const ViewStateRecord& v = ViewState;
  const PanelRect& view = ViewSurface.view_rect;
  // The projection in single precision, as the full redraw has always cached it.
  const float cx = float(v.center[0]), cy = float(v.center[1]), cz = float(v.center[2]);
  const float ct = float(v.cos_turn), st = float(v.sin_turn);
  const float ctl = float(v.cos_tilt), nst = float(v.neg_sin_tilt);
  const float ox = float(ViewSurface.center[0]), oy = float(ViewSurface.center[1]);
  const float scale = float(v.scale), eye = float(v.eye_distance);
  const bool plan = v.tilt == 0.0, side = v.tilt == 90.0;
  const bool square = v.turn == 0.0 || v.turn == 90.0 || v.turn == 180.0 || v.turn == 270.0;
  const bool perspective = DefineSettings.perspective && !square && !plan && !side && eye > 0.0f;
  // Repeats the cases of project_double in float. Both must stay alike, because reproject_node
  // writes points from the double version into the same cache, next to these.
  auto project = [&](float x, float y, float z, float& px, float& py) {
    const float dx = x - cx, dy = y - cy, dz = z - cz;
    const float u = dx * ct - dy * st, depth = dx * st + dy * ct;
    float s = scale, up;
    if (plan) {
      up = depth;
    } else if (side) {
      up = dz;
    } else {
      up = depth * ctl - dz * nst;
      if (perspective) s = s * eye / std::max(eye - (depth * nst + dz * ctl), 1e-6f * eye);
    }
    px = u * s + ox;
    py = -up * s + oy;
  };
  const float low = float(w.low_z);
  int16_t* xs = cache.data();
  int16_t* ys = cache.data() + nodes;
  for (int r = 0; r < g.mesh_rows; ++r) {
    const int j = mesh_node(r, g.mesh_last_row, w.last_row);
    if (limit && (j < previous[3] || j > previous[1])) continue;
    bool row_visible = false;
    for (int c = 0; c < g.mesh_cols; ++c) {
      const int i = mesh_node(c, g.mesh_last_col, w.last_col);
      if (limit && (i < previous[2] || i > previous[0])) continue;
      const size_t k = size_t(j) * size_t(w.nx) + size_t(i);
      float px, py;
      project(float(w.coord_table[size_t(i)]), float(w.coord_table[size_t(j)]), w.heights[k], px,
              py);
      xs[k] = saturate<int16_t>(px);
      ys[k] = saturate<int16_t>(py);
      float low_y = py;
      if (!plan) {
        float low_x;
        project(float(w.coord_table[size_t(i)]), float(w.coord_table[size_t(j)]), low, low_x,
                low_y);
      }
      // Tests the whole upright line from the node down to the lowest level. With the view's top
      // at 0, a node at y -50 whose foot is at y 40 still counts, because its wall shows.
      if (xs[k] > view.left && xs[k] < view.right && ys[k] < view.bottom &&
          saturate<int16_t>(low_y) > view.top) {
        g.visible_nodes[0] = std::max(g.visible_nodes[0], i);
        g.visible_nodes[2] = std::min(g.visible_nodes[2], i);
        row_visible = true;
      }
    }
    if (row_visible) {
      g.visible_nodes[1] = std::max(g.visible_nodes[1], j);
      g.visible_nodes[3] = std::min(g.visible_nodes[3], j);
    }
  }
  if (g.visible_nodes[2] == 3000000) g.visible_nodes[2] = 0;
  if (g.visible_nodes[3] == 3000000) g.visible_nodes[3] = 0;
  update_visible_mesh_range();

  // The side faces under the nearest row and column, down to the lowest level.
  const double p = w.pitch;
  if (w.side_points_x.size() >= size_t(g.mesh_cols) + 2) {
    const double ry = g.row_last_node * p;
    for (int c = 0; c < g.mesh_cols; ++c) {
      const int i = mesh_node(c, g.mesh_last_col, w.last_col);
      // The top points are the nodes' cached points, so that the face meets the mesh and
      // a repaint that refreshes them from the cache keeps the same edge.
      const size_t k = size_t(g.row_last_node) * size_t(w.nx) + size_t(i);
      w.side_points_x[size_t(c)] = {xs[k], ys[k]};
    }
    // The lower corners follow in the order last, then first, so the points run round the face
    // without crossing.
    ScreenPoint* tail = &w.side_points_x[size_t(g.mesh_cols)];
    project_point_int(w.last_col * p, ry, w.low_z, &tail[0].x, &tail[0].y);
    project_point_int(0.0, ry, w.low_z, &tail[1].x, &tail[1].y);
  }
  if (w.side_points_y.size() >= size_t(g.mesh_rows) + 2) {
    const double cx_mm = g.col_last_node * p;
    for (int r = 0; r < g.mesh_rows; ++r) {
      const int j = mesh_node(r, g.mesh_last_row, w.last_row);
      const size_t k = size_t(j) * size_t(w.nx) + size_t(g.col_last_node);
      w.side_points_y[size_t(r)] = {xs[k], ys[k]};
    }
    ScreenPoint* tail = &w.side_points_y[size_t(g.mesh_rows)];
    project_point_int(cx_mm, w.last_row * p, w.low_z, &tail[0].x, &tail[0].y);
    project_point_int(cx_mm, 0.0, w.low_z, &tail[1].x, &tail[1].y);
  }
  const double corners[4][2] = {{0, 0}, {0, w.last_row * p}, {w.last_col * p, 0},
                                {w.last_col * p, w.last_row * p}};
  // The x values go to places 0 to 3 and the y values to places 4 to 7.
  for (int k = 0; k < 4; ++k)
    project_point(corners[k][0], corners[k][1], w.low_z, &g.bottom_corners[size_t(k)],
                  &g.bottom_corners[size_t(k) + 4]);
  // The flag holds for one projection only; a new zoom has to set it again.
  ViewState.zoomed_in = 0;
}

void set_view_rect_from_client(int w, int h) {
  ViewSurfaceRecord& s = ViewSurface;
  s.client_rect = {0, 0, w, h};
  // The view starts at the left and lower edge of the first NC strip, so the panel layout must be
  // set before this.
  s.view_rect = {CommandPanel.nc_strip_first.left, CommandPanel.nc_strip_first.bottom, w, h};
  s.view_width = s.view_rect.right - s.view_rect.left;
  s.view_height = s.view_rect.bottom - s.view_rect.top;
  s.center_x = (s.view_rect.left + s.view_rect.right) / 2;
  s.center_y = (s.view_rect.top + s.view_rect.bottom) / 2;
  // The added half makes the later truncation round to the nearest pixel for points on the screen.
  s.center = {s.center_x + 0.5, s.center_y + 0.5};
}

// Reads the centre, so the centre must be set first. A work 50 high with its centre at 40, 30
// gives max(500, 300, 800, 600) = 800.
void fit_view_eye_distance() {
  const WorkModelRecord& w = WorkModel;
  ViewState.eye_distance = std::max({10.0 * (w.top_z - w.low_z), 300.0,
                                     20.0 * ViewState.center[0], 20.0 * ViewState.center[1]});
}

// The centre is kept relative to the grid origin, so when the origin moves by 5 the same spot of
// the work has a coordinate 5 lower.
void shift_view_center_for_origin(double moved_x, double moved_y) {
  ViewState.center[0] -= moved_x;
  ViewState.center[1] -= moved_y;
}

int alloc_node_screen_cache(uint64_t nodes) {
  try {
    // The new block is made before the swap, so a failed allocation leaves the old cache as it
    // was. The new entries are 0 until project_work_grid fills them.
    std::vector<int16_t>(size_t(2 * nodes)).swap(NodeScreenCache.entries);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// Swapping with an empty vector gives the memory back, which clear() would not do.
void release_node_screen_cache() { std::vector<int16_t>().swap(NodeScreenCache.entries); }

uint64_t node_screen_cache_bytes() {
  return uint64_t(NodeScreenCache.entries.capacity()) * sizeof(int16_t);
}

namespace {

inline void grow_box(int32_t& max_x, int32_t& max_y, int32_t& min_x, int32_t& min_y, int x, int y) {
  max_x = std::max(max_x, x);
  max_y = std::max(max_y, y);
  min_x = std::min(min_x, x);
  min_y = std::min(min_y, y);
}

// The node's new screen point into the cache; the box grows by it, and by the old point
// where the drawn mesh passes through the node. False when the cache does not hold it.
template <class Box>
bool reproject_into(int col, int row, int64_t index, float height, Box& box) {
  const WorkModelRecord& w = WorkModel;
  auto& cache = NodeScreenCache.entries;
  const int64_t nodes = int64_t(w.nx) * w.ny;
  if (index < 0 || index >= nodes || int64_t(cache.size()) < 2 * nodes) return false;
  int16_t* sx = cache.data() + index;
  int16_t* sy = cache.data() + nodes + index;
  // The old point must be read before project_point overwrites it.
  const int old_x = *sx, old_y = *sy;
  project_point(double(col) * w.pitch, double(row) * w.pitch, height, sx, sy);
  grow_box(box.max_x, box.max_y, box.min_x, box.min_y, *sx, *sy);
  const int mesh = std::max(1, GridView.mesh_step);
  // Only nodes on the mesh lines were drawn at their old point. project_work_grid does not fill
  // the others, so their old entry may be out of date and would stretch the box for nothing.
  const bool mesh_row = row == 0 || row == w.last_row || row % mesh == 0;
  if (mesh_row && (col % mesh == 0 || col == w.last_col))
    grow_box(box.max_x, box.max_y, box.min_x, box.min_y, old_x, old_y);
  return true;
}

// The sink of the runs' cuts: every band re-projects its own nodes into the cache and
// grows its own box; the calling thread merges the boxes into DirtyRect.
void sink_reproject(void*, int col, int row, int64_t index, float height, CutScreenBox& box) {
  reproject_into(col, row, index, height, box);
}

// Adds the node's cached point to the box without projecting it again.
void sink_touch(void*, int64_t index, CutScreenBox& box) {
  const auto& cache = NodeScreenCache.entries;
  const int64_t nodes = int64_t(WorkModel.nx) * WorkModel.ny;
  if (index < 0 || index >= nodes || int64_t(cache.size()) < 2 * nodes) return;
  grow_box(box.max_x, box.max_y, box.min_x, box.min_y, cache[size_t(index)],
           cache[size_t(nodes + index)]);
}

void sink_clear(void*) { DirtyRect = {}; }

// Passes both corners through grow_box as points, so the box must already hold at least one point:
// inverted limits would widen DirtyRect.
void sink_changed(void*, const CutScreenBox& box) {
  DirtyRectRecord& d = DirtyRect;
  grow_box(d.max_x, d.max_y, d.min_x, d.min_y, box.max_x, box.max_y);
  grow_box(d.max_x, d.max_y, d.min_x, d.min_y, box.min_x, box.min_y);
}

// In batch mode the area to repaint is still kept, but no node is re-projected.
const CutNodeSink kShownSink{nullptr, sink_reproject, sink_touch, sink_clear, sink_changed};
// The node entries are null, so the user of a sink has to test them before a call.
const CutNodeSink kBatchSink{nullptr, nullptr, nullptr, sink_clear, sink_changed};

}  // namespace

const CutNodeSink* cut_node_sink() { return AppState.batch_mode ? &kBatchSink : &kShownSink; }

void reproject_node(int col, int row, int64_t index, float height) {
  if (AppState.batch_mode) return;
  // Grows the shared DirtyRect directly, without a box per band, so it must not run at the same
  // time as other writers of DirtyRect.
  reproject_into(col, row, index, height, DirtyRect);
}
