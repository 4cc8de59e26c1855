/*
 * Edits the current layers of WorkModel in place: the heights, the cell bits and, where they
 * exist, the line numbers. An edit typically checks have_work, reads the old values through Source
 * or the other buffer, writes the new ones node by node, then brings the extremes, the box or the
 * state into line with them. Source prefers the undo copy to the current layers, so the two must
 * match when such an edit starts. A quarter turn takes two calls: rotate_mirror_work_model
 * rearranges the nodes and finish_quarter_turn then exchanges the counts.
 */
#include "workfile/work_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "engine/outbound.h"
#include "engine/work_state.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"

namespace {

constexpr int kVkEscape = 27;
// Forced failures still to come. take() uses up one per call, so with 1 the ball table of an
// offset fails and the next edit runs normally.
int g_fail_allocations = 0;

size_t nodes() {
  // The product is formed in 64 bits and capped at the layer capacity, so a loop over nodes()
  // stays inside the layers even with bad counts.
  const WorkModelRecord& w = WorkModel;
  return size_t(std::clamp<int64_t>(int64_t(w.nx) * w.ny, 0, w.layer_capacity));
}

// While this holds, nodes() is exactly nx * ny and every index row * nx + col lies inside the
// layers; the edits rely on it for their unchecked indexing.
bool have_work() {
  const WorkModelRecord& w = WorkModel;
  return w.heights && w.cells && w.nx >= 2 && w.ny >= 2 &&
         int64_t(w.nx) * w.ny <= w.layer_capacity;
}

void report_memory_over() {
  if (AppState.batch_mode)
    write_log_line("Memory over! Try again! (Work Size: the work edit needs more memory)\n");
  else
    message_box("Memory over! Try again!", "Work Size", MB_OK | MB_TOPMOST);
}

// A temporary buffer of n values; false (with the box) when it cannot be had.
template <class T>
bool take(std::vector<T>& v, size_t n) {
  if (g_fail_allocations > 0) {
    --g_fail_allocations;
    report_memory_over();
    return false;
  }
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    report_memory_over();
    return false;
  }
  return true;
}

// The other buffer of the current layers when it holds the undo copy, else null.
float* other_heights() {
  // When the current layers are not the main buffer, the main one is the other, whatever the
  // setting. When they are, the spare counts only while keep_undo_copy is set.
  WorkModelRecord& w = WorkModel;
  if (w.heights != w.heights_main) return w.heights_main;
  return DmfDataSettings.keep_undo_copy ? w.heights_spare : nullptr;
}
uint8_t* other_cells() {
  WorkModelRecord& w = WorkModel;
  if (w.heights != w.heights_main) return w.cells_main;
  return DmfDataSettings.keep_undo_copy ? w.cells_spare : nullptr;
}

// The work as it was: the undo copy, or (copy set) a temporary copy of the current layers,
// or (copy not set) the current layers themselves.
struct Source {
  // These point into WorkModel's buffers or into the two vectors below, so they are valid only as
  // long as this object and those buffers live.
  const float* heights = nullptr;
  const uint8_t* cells = nullptr;
  std::vector<float> own_heights;
  std::vector<uint8_t> own_cells;
  bool take_copy(bool copy) {
    WorkModelRecord& w = WorkModel;
    heights = other_heights();
    cells = other_cells();
    // Heights and cells must describe the same moment, so one missing layer rejects the pair.
    if (heights && cells) return true;
    // This path cannot fail, which is why callers passing false ignore the result. It suits only
    // edits that never read a node after overwriting it.
    if (!copy) {
      heights = w.heights;
      cells = w.cells;
      return true;
    }
    const size_t n = nodes();
    if (!take(own_heights, n) || !take(own_cells, n)) return false;
    std::copy_n(w.heights, n, own_heights.data());
    std::copy_n(w.cells, n, own_cells.data());
    heights = own_heights.data();
    cells = own_cells.data();
    return true;
  }
};

void clear_line(size_t k) {
  if (WorkModel.line_numbers) WorkModel.line_numbers[k] = 0;
}

// The top as the highest height; the bottom and the low point lowered to any height below
// the low point.
void follow_lowered_heights() {
  WorkModelRecord& w = WorkModel;
  const size_t n = nodes();
  w.top_z = -99999999.9;
  for (size_t k = 0; k < n; ++k) {
    const double h = w.heights[k];
    if (h > w.top_z) w.top_z = h;
    // The bottom is tested only for a new low point. With bottom 0 and low point 5, a height of 3
    // lowers the low point to 3 and leaves the bottom; a height of -2 lowers both to -2.
    if (h < w.low_z) {
      w.low_z = h;
      if (h < w.bottom_z) w.bottom_z = h;
    }
  }
}

// Returns start itself when no height exceeds it, so callers pass a value below any expected
// height.
double highest_height(double start) {
  const WorkModelRecord& w = WorkModel;
  double top = start;
  for (size_t k = 0, n = nodes(); k < n; ++k) top = std::max(top, double(w.heights[k]));
  return top;
}

bool ball_offset(float r, bool inside) {
  WorkModelRecord& w = WorkModel;
  if (!have_work() || !(w.pitch > 0.0)) return false;
  const double p = w.pitch;
  const double reach = std::fabs(double(r)) / p;
  // Written as a negated comparison so that a NaN is refused too. The bound also keeps the
  // conversion to int and the table size below within the scale of the grid.
  if (!(reach < double(std::max(w.nx, w.ny)) + 1.0)) return false;
  const int k = int(reach);
  std::vector<float> table;
  if (!take(table, size_t(k + 1) * size_t(k + 1))) return false;
  Source src;
  if (!src.take_copy(true)) return false;
  // Set only after both allocations have succeeded, so that a failure leaves the work untouched.
  w.paint_state = 0;
  const double r2 = double(r) * double(r);
  const bool ball = WorkEditSettings.offset_direction == 1;
  for (int i = 0; i <= k; ++i)
    for (int j = 0; j <= k; ++j) {
      const double t = double(i * i + j * j) * p * p;
      // Height of the ball over its centre at i, j nodes away. With pitch 1 and r 2.5, k is 2:
      // entry (0, 0) is 2.5, entry (1, 2) is 2.5 * sqrt(1 - 5 / 6.25), about 1.118, and (2, 2)
      // lies outside and is 0. For another direction all entries are 0, so nodes in reach go to
      // the painted node's own height.
      table[size_t(i) * size_t(k + 1) + size_t(j)] =
          t <= r2 && ball ? float(double(r) * std::sqrt(1.0 - t / r2)) : 0.0f;
    }
  const int nx = w.nx, ny = w.ny;
  const bool progress = DefineSettings.progress_bar != 0;
  bool stopped = false;
  for (int row = 0; row < ny && !stopped; ++row) {
    for (int col = 0; col < nx; ++col) {
      const size_t s = size_t(row) * size_t(nx) + size_t(col);
      // Paint is read from the source because the loop clears cells of the work as it goes; a node
      // already changed must still act as a centre.
      if (src.cells[s] & 1) {
        const float h = src.heights[s];
        const int r0 = std::max(0, row - k), r1 = std::min(ny - 1, row + k);
        const int c0 = std::max(0, col - k), c1 = std::min(nx - 1, col + k);
        for (int rr = r0; rr <= r1; ++rr) {
          const int dr = std::abs(rr - row);
          for (int cc = c0; cc <= c1; ++cc) {
            const int dc = std::abs(cc - col);
            // The window is a square; this cuts it to the disc of radius |r|.
            if (double(dr * dr + dc * dc) * p * p > r2) continue;
            const size_t d = size_t(rr) * size_t(nx) + size_t(cc);
            if (inside && !(src.cells[d] & 1)) continue;
            const float g = w.heights[d];
            const float t = h + table[size_t(dc) * size_t(k + 1) + size_t(dr)];
            // Overlapping balls combine to the highest surface for r > 0 and the lowest otherwise,
            // since a node moves only further in that direction. With r 2 and a centre at 5, the
            // centre node rises to 7, while a neighbour at 8 is above the ball and stays.
            if (r > 0.0f ? (g <= h + r && g < t) : (g >= h + r && g > t)) {
              w.heights[d] = t;
              w.cells[d] = 0;
              clear_line(d);
              if (r > 0.0f && t > w.top_z) w.top_z = t;
            }
          }
        }
      }
      if (progress) {
        step_progress();
        update_progress(0);
      }
      if (AppState.pump_enabled) pump_messages();
      if (!AppState.batch_mode && key_is_down(kVkEscape)) {
        stopped = true;
        break;
      }
    }
  }
  // Also runs after Esc, so the extremes match the nodes already sunk. Rising nodes have updated
  // the top in the loop.
  if (r <= 0.0f) follow_lowered_heights();
  return true;
}

void raise(float r, bool painted_only) {
  WorkModelRecord& w = WorkModel;
  if (!have_work()) return;
  Source src;
  src.take_copy(false);
  w.paint_state = 0;
  // Each node reads only its own source value before it is written, so the source may be the layer
  // itself.
  for (size_t k = 0, n = nodes(); k < n; ++k) {
    if (painted_only && !(w.cells[k] & 1)) continue;
    w.heights[k] = src.heights[k] + r;
    w.cells[k] = 0;
    clear_line(k);
    if (w.heights[k] > w.top_z) w.top_z = w.heights[k];
  }
  if (r < 0.0f) follow_lowered_heights();
}

// The clamp table over every node; the paint state as the changes go.
void clamp_nodes() {
  WorkModelRecord& w = WorkModel;
  const XyzCutSettingsRecord& x = XyzCutSettings;
  const float zc = x.z_cut, zm = x.z_min;
  // Heights are floats, so the bottom is rounded to float as well; otherwise the equality test
  // below could miss nodes lying on it.
  const float b = float(w.bottom_z);
  bool any_unchanged = false;
  for (size_t k = 0, n = nodes(); k < n; ++k) {
    const float h = w.heights[k];
    float v = h;
    // The first matching case wins. With cut 10, minimum -5 and bottom 0, a height of 12 becomes
    // 10, or 0 with cut_to_bottom; a height of 0 becomes -5 with bottom_to_min, and -8 becomes -5
    // either way.
    if (x.cut_to_bottom ? h >= zc : h > zc) v = x.cut_to_bottom ? b : zc;
    else if (x.bottom_to_min && h == b) v = zm;
    else if (h < zm) v = zm;
    else {
      any_unchanged = true;
      continue;
    }
    w.heights[k] = v;
    w.cells[k] = 0;
    clear_line(k);
    if (w.paint_state == 1) w.paint_state = 2;
  }
  // Every node was rewritten and its cell cleared, so no paint can remain.
  if (!any_unchanged) w.paint_state = 0;
  // The work's top is the cut value and its bottom and low point the minimum, whatever
  // heights the table left.
  w.top_z = double(zc);
  w.bottom_z = double(zm);
  w.low_z = double(zm);
}

}  // namespace

void work_edit_inject_alloc_failure(int n) { g_fail_allocations = n; }

bool ball_offset_inside_paint(float r) { return ball_offset(r, true); }
bool ball_offset_from_paint(float r) { return ball_offset(r, false); }
void raise_work_heights(float r) { raise(r, false); }
void raise_painted_heights(float r) { raise(r, true); }

void clamp_work_heights() {
  if (have_work()) clamp_nodes();
}

bool trim_work_model(double xmin, double ymin, double xmax, double ymax) {
  WorkModelRecord& w = WorkModel;
  if (!have_work() || !(w.pitch > 0.0)) return false;
  const double p = w.pitch;
  // Truncates after adding 0.1, so a value just short of a node still reaches it: with pitch 0.5
  // and origin 0, 1.48 gives 3.06 and node 3, while 1.2 gives 2.5 and node 2. Values beyond the
  // grid go to its first or last node.
  auto index = [p](double v, double origin, int last) {
    const double k = std::trunc((v - origin) / p + 0.1);
    return k < 0.0 ? 0 : k > double(last) ? last : int(k);
  };
  const int c0 = index(xmin, w.origin_x, w.last_col), c1 = index(xmax, w.origin_x, w.last_col);
  const int r0 = index(ymin, w.origin_y, w.last_row), r1 = index(ymax, w.origin_y, w.last_row);
  const int nx = c1 - c0 + 1, ny = r1 - r0 + 1;
  if (nx < 2 || ny < 2) return false;
  // Uses the old origin, so it must come before the origin is replaced below.
  if (c0 > 0) ViewState.center[0] -= xmin - w.origin_x;
  if (r0 > 0) ViewState.center[1] -= ymin - w.origin_y;
  Source src;
  src.take_copy(false);
  const int old_nx = w.nx;
  // Forward packing: every destination index is at most its source index.
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) {
      // With rows of 10 cut to rows of 4 from column 2 and row 1, the node at row 1, column 0
      // moves from index 22 to 4. The line numbers have no separate source and depend on this
      // order.
      const size_t from = size_t(r + r0) * size_t(old_nx) + size_t(c + c0);
      const size_t to = size_t(r) * size_t(nx) + size_t(c);
      w.heights[to] = src.heights[from];
      w.cells[to] = src.cells[from];
      if (w.line_numbers) w.line_numbers[to] = w.line_numbers[from];
    }
  WorkBox.xmin = w.origin_x = xmin;
  WorkBox.ymin = w.origin_y = ymin;
  WorkBox.xmax = w.max_x = xmax;
  WorkBox.ymax = w.max_y = ymax;
  w.nx = nx;
  w.ny = ny;
  w.node_count = nx * ny;
  w.last_col = nx - 1;
  w.last_row = ny - 1;
  // Needs the new nx and ny, because nodes() counts by them.
  w.top_z = highest_height(-9999999.0);
  const XyzCutSettingsRecord& x = XyzCutSettings;
  // A top equal to the cut value matters only with cut_to_bottom, where the clamp also takes
  // heights exactly at the cut.
  if (double(x.z_cut) < w.top_z || (x.cut_to_bottom && double(x.z_cut) == w.top_z) ||
      w.low_z != double(x.z_min))
    clamp_nodes();
  return true;
}

bool rotate_mirror_work_model() {
  WorkModelRecord& w = WorkModel;
  const int mode = WorkEditSettings.rotate_mode;
  if (!have_work() || mode < 1 || mode > 5) return false;
  Source src;
  // Destinations can lie ahead of nodes not yet read, so working from the layer itself would lose
  // values.
  if (!src.take_copy(true)) return false;
  const int nx = w.nx, ny = w.ny, cx = nx - 1, cy = ny - 1;
  for (int i = 0; i < ny; ++i)
    for (int j = 0; j < nx; ++j) {
      // Modes 1 and 3 write rows of ny nodes. For nx 3 and ny 2, mode 1 sends row 0, column 2 to
      // index 2 * 2 + 1 = 5, the last node of the turned grid.
      size_t d = 0;
      switch (mode) {
        case 1: d = size_t(j) * size_t(ny) + size_t(cy - i); break;
        case 2: d = size_t(cy - i) * size_t(nx) + size_t(cx - j); break;
        case 3: d = size_t(cx - j) * size_t(ny) + size_t(i); break;
        case 4: d = size_t(i) * size_t(nx) + size_t(cx - j); break;
        default: d = size_t(cy - i) * size_t(nx) + size_t(j); break;
      }
      const size_t s = size_t(i) * size_t(nx) + size_t(j);
      w.heights[d] = src.heights[s];
      w.cells[d] = src.cells[s];
    }
  // Turned or mirrored coordinates change sign, so an old maximum becomes a new minimum. Mode 1
  // maps (x, y) to (-y, x): a box with x from 10 to 50 and y from 0 to 30 gets its minimum corner
  // at (-30, 10).
  double min_x = w.origin_x, min_y = w.origin_y;
  switch (mode) {
    case 1: min_x = -w.max_y; min_y = w.origin_x; break;
    case 2: min_x = -w.max_x; min_y = -w.max_y; break;
    case 3: min_x = w.origin_y; min_y = -w.max_x; break;
    case 4: min_x = -w.max_x; break;
    default: min_y = -w.max_y; break;
  }
  WorkBox.xmin = w.origin_x = min_x;
  WorkBox.ymin = w.origin_y = min_y;
  WorkBox.xmax = w.max_x = min_x + cx * w.pitch;
  WorkBox.ymax = w.max_y = min_y + cy * w.pitch;
  fill_line_numbers();
  return true;
}

void finish_quarter_turn() {
  WorkModelRecord& w = WorkModel;
  // The swap comes first because everything below derives from the new counts and the origin
  // already turned. A second call would exchange the counts back.
  std::swap(w.nx, w.ny);
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  WorkBox.xmax = w.max_x = w.origin_x + w.last_col * w.pitch;
  WorkBox.ymax = w.max_y = w.origin_y + w.last_row * w.pitch;
}

bool move_work_model() {
  WorkModelRecord& w = WorkModel;
  const WorkEditSettingsRecord& e = WorkEditSettings;
  if (!have_work() || (e.move_mode != 1 && e.move_mode != 2)) return false;
  Source src;
  src.take_copy(false);
  double d = 0.0;
  if (e.move_mode == 1) {
    d = e.shift[2];
    WorkBox.xmin = w.origin_x = w.origin_x + e.shift[0];
    WorkBox.ymin = w.origin_y = w.origin_y + e.shift[1];
    WorkBox.zmin = w.bottom_z = w.bottom_z + d;
    w.low_z += d;
  } else {
    // Taken before low_z is overwritten. With low point 3, top 10 and target 0, d is -3: the
    // heights drop by 3 and the top becomes 7.
    d = e.position[2] - w.low_z;
    WorkBox.xmin = w.origin_x = e.position[0];
    WorkBox.ymin = w.origin_y = e.position[1];
    WorkBox.zmin = w.bottom_z = e.position[2];
    w.low_z = e.position[2];
  }
  WorkBox.zmax = w.top_z = w.top_z + d;
  for (size_t k = 0, n = nodes(); k < n; ++k) w.heights[k] = float(src.heights[k] + d);
  WorkBox.xmax = w.max_x = w.origin_x + w.last_col * w.pitch;
  WorkBox.ymax = w.max_y = w.origin_y + w.last_row * w.pitch;
  return true;
}

bool flip_press_work_model(int direction) {
  WorkModelRecord& w = WorkModel;
  if (!have_work() || direction < 1 || direction > 3) return false;
  const size_t n = nodes();
  // The other buffer serves as scratch space, so after the copy back it holds the turned work too,
  // not the earlier one.
  float* out_h = other_heights();
  uint8_t* out_c = other_cells();
  std::vector<float> own_h;
  std::vector<uint8_t> own_c;
  if (!out_h || !out_c) {
    if (!take(own_h, n) || !take(own_c, n)) return false;
    out_h = own_h.data();
    out_c = own_c.data();
  }
  float m = -999999.0f;
  for (size_t k = 0; k < n; ++k) m = std::max(m, w.heights[k]);
  // With bottom 0 and highest height 50 this is 60: the old peak at 50 becomes 10 and a node at 0
  // becomes 60.
  const float kbase = float(10.0 + w.bottom_z + double(m));
  const ReverseSettingsRecord& rs = ReverseSettings;
  const uint8_t mask = uint8_t((rs.keep_paint ? 0x01 : 0) | (rs.keep_pen ? 0x0E : 0) |
                               (rs.keep_direction ? 0xF0 : 0));
  const int nx = w.nx, ny = w.ny;
  for (int i = 0; i < ny; ++i)
    for (int j = 0; j < nx; ++j) {
      // Direction 1 reverses the columns, 2 the rows and 3 both.
      const int di = direction == 1 ? i : ny - 1 - i;
      const int dj = direction == 2 ? j : nx - 1 - j;
      const size_t s = size_t(i) * size_t(nx) + size_t(j);
      const size_t d = size_t(di) * size_t(nx) + size_t(dj);
      out_h[d] = kbase - w.heights[s];
      out_c[d] = w.cells[s] & mask;
    }
  std::copy_n(out_h, n, w.heights);
  std::copy_n(out_c, n, w.cells);
  fill_line_numbers();
  refresh_work_state();
  WorkBox.zmax = w.top_z;
  return true;
}

void refresh_work_state() {
  WorkModelRecord& w = WorkModel;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.pitch_squared = w.pitch * w.pitch;
  const size_t entries = size_t(std::max(w.nx, w.ny));
  // The table is filled only when it is already large enough; it is never resized here.
  if (w.coord_table.size() >= entries)
    for (size_t i = 0; i < entries; ++i) w.coord_table[i] = double(i) * w.pitch;
  w.state = DmfDataSettings.share_mode ? 2 : 1;
  if (!w.heights || !w.cells) return;
  w.top_z = highest_height(-999999.9);
  // A height above the start value passes through double and back without change, so the exact
  // comparison below is sound.
  const float top = float(w.top_z);
  for (size_t k = 0, n = nodes(); k < n; ++k)
    if (w.heights[k] != top || w.cells[k] != 0) {
      w.state = 2;
      break;
    }
}
