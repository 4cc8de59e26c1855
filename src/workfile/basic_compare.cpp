/*
 * Compares the work's height map with a basic model on the same grid, marking the nodes that
 * differ and measuring the difference at a picked node. Marks live in the cell bytes, either as
 * bit 0 or as a pen number in the bits above it, and setting one moves the work to state 2 so that
 * it is drawn cell by cell. Marking first prepares the shared pen code that the set and clear
 * functions use; the resulting flags or marks can then be spread by a radius. Measuring uses the
 * model in memory if it fits the grid, then tries the rows of a plain file, and loads the model
 * only as a last resort.
 */
#include "workfile/basic_compare.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/surface_offset.h"
#include "engine/work_grid.h"
#include "platform/window.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/window.h"
#include "records/workfile.h"
#include "workfile/basic_model.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"

namespace {

void memory_over() {
  message_box("Memory over! Try again!", "Work Size", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

// The size is checked in 64 bits against the memory ceiling before anything is allocated, so 4000
// by 4000 floats count as 64,000,000 bytes. A failed allocation also returns false, and the caller
// reports it.
template <class T>
bool alloc_copy(std::vector<T>& v, const T* from, size_t n) {
  if (uint64_t(n) * sizeof(T) > work_grid_memory_ceiling()) return false;
  try {
    v.assign(from, from + n);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

size_t node_count() {
  const WorkModelRecord& w = WorkModel;
  return w.nx > 0 && w.ny > 0 ? size_t(w.nx) * size_t(w.ny) : 0;
}

// Target 99 sets bit 0 and keeps the rest. A pen replaces bits 1 to 3 only: cell 0x35 with pen 3
// becomes 0x31 | 0x06 = 0x37.
void mark_spread(uint8_t& cell, int target) {
  if (target == 99)
    cell |= 1;
  else
    cell = uint8_t((cell & 0xF1) | (target * 2));
}

// Marks every node within radius of each source node (source(k) on the snapshot's index).
template <class Source>
void spread(int target, double radius, Source source) {
  WorkModelRecord& w = WorkModel;
  const double p = w.pitch;
  // A reach of more nodes than the grid has reaches no farther than the grid.
  const double nodes = p > 0.0 ? std::trunc(radius / p) : 1.0;
  // The reach only limits the loops and is at least one node; the distance test below decides.
  // Radius 2.5 at pitch 1 gives 2.
  const int reach = nodes >= 1.0 ? int(std::min(nodes, double(std::max(w.nx, w.ny)))) : 1;
  const double r2 = radius * radius;
  const size_t nx = size_t(w.nx);
  for (int i = 0; i < w.ny; ++i) {
    for (int j = 0; j < w.nx; ++j) {
      const size_t k = size_t(i) * nx + size_t(j);
      // The source must not read the live cells: nodes marked during this pass would become
      // sources themselves and the marks would run on beyond the radius.
      if (!source(k)) continue;
      const double h = w.heights[k];
      const int l0 = std::max(0, i - reach), l1 = std::min(w.ny - 1, i + reach);
      const int m0 = std::max(0, j - reach), m1 = std::min(w.nx - 1, j + reach);
      for (int l = l0; l <= l1; ++l) {
        for (int m = m0; m <= m1; ++m) {
          const double planar = double((l - i) * (l - i) + (m - j) * (m - j)) * w.pitch_squared;
          if (planar > r2) continue;
          const size_t q = size_t(l) * nx + size_t(m);
          const double dh = double(w.heights[q]) - h;
          // The distance is taken in space, not only in the plane: with radius 5, a node 3 across
          // and 4 higher is just marked (9 + 16 = 25).
          if (planar + dh * dh <= r2) mark_spread(w.cells[q], target);
        }
      }
    }
  }
}

// The nearest-distance search around (row, col) over model heights model(l, m), with d the
// work height minus the model height at the node and wz the work height.
template <class Model>
void search_nearest(int row, int col, double wz, double d, Model model, float& nearest,
                    double nearest_point[3]) {
  const WorkModelRecord& w = WorkModel;
  const double p = w.pitch;
  // The search starts from the vertical distance, so if nothing is nearer the point set by the
  // caller stays.
  double best = std::fabs(d);
  // A node farther away in the plane than |d| cannot beat the vertical distance: 2.3 at pitch 0.5
  // needs 5 nodes each way. The pitch must be above 0.
  const int n = int(std::ceil(std::fabs(d) / p));
  const int l0 = std::max(0, row - n), l1 = std::min(w.ny - 1, row + n);
  const int m0 = std::max(0, col - n), m1 = std::min(w.nx - 1, col + n);
  for (int l = l0; l <= l1; ++l) {
    for (int m = m0; m <= m1; ++m) {
      const double h = model(l, m);
      const double planar =
          double((l - row) * (l - row) + (m - col) * (m - col)) * w.pitch_squared;
      // If the model's top lies on the expected side of the work height, the distance runs to that
      // top: 3 down and 4 across give 5. Otherwise the model's side is met at the work height
      // itself, and only the distance in the plane counts.
      const bool solid = (d >= 0.0 && h <= wz) || (d < 0.0 && h > wz);
      const double dist = solid ? std::sqrt((wz - h) * (wz - h) + planar) : std::sqrt(planar);
      if (dist < best) {
        best = dist;
        nearest_point[0] = m * p;
        nearest_point[1] = l * p;
        nearest_point[2] = solid ? h : wz;
      }
    }
  }
  // The sign tells the side: negative where the work lies below the model.
  nearest = float(d < 0.0 ? -best : best);
}

// Both outputs are filled even when the pick is invalid, so the result must be tested before they
// are used as indices.
bool picked(int& col, int& row) {
  col = PickState.picked_col;
  row = PickState.picked_row;
  const WorkModelRecord& w = WorkModel;
  return w.heights && col >= 0 && row >= 0 && col < w.nx && row < w.ny;
}

// Steps 2 to 5 of a measurement once the model height b at the node is known.
template <class Model>
int measure_with(int col, int row, double b, Model model, float& difference, float& nearest,
                 double model_point[3], double nearest_point[3]) {
  const WorkModelRecord& w = WorkModel;
  const double wz = w.heights[size_t(row) * size_t(w.nx) + size_t(col)];
  model_point[0] = nearest_point[0] = col * w.pitch;
  model_point[1] = nearest_point[1] = row * w.pitch;
  model_point[2] = nearest_point[2] = b;
  const double d = wz - b;
  // A work in state 1 gets the plain vertical difference without a search.
  if (w.state == 1) {
    difference = nearest = float(d);
    return 0;
  }
  difference = float(d);
  // Another node is at least one pitch away in the plane, so for a smaller difference none can be
  // nearer. Differences below 0.000001 are reported as exactly 0.
  if (std::fabs(d) > w.pitch) {
    search_nearest(row, col, wz, d, model, nearest, nearest_point);
  } else if (std::fabs(d) >= 0.000001) {
    nearest = float(d);
  } else {
    difference = nearest = 0.0f;
  }
  return 0;
}

// Only s is raised to upper case, so the tail must be given in capitals.
bool ends_with_nocase(const std::string& s, const char* tail) {
  const std::string t(tail);
  if (s.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = s[s.size() - t.size() + i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != t[i]) return false;
  }
  return true;
}

// The file route: 0 measured, 1 to 4 as check_dmf_grid_compatible; -1 not a plain file
// that passes the header checks (the caller loads it into memory instead).
int measure_from_file(const std::string& name, float& difference, float& nearest,
                      double model_point[3], double nearest_point[3]) {
  if (!(ends_with_nocase(name, "DMF") || ends_with_nocase(name, ".DMFZ")) ||
      is_compressed_file(name))
    return -1;
  double origin[3];
  int nx = 0, ny = 0;
  const bool good = open_dmf_for_read(name) && read_dmf_header(origin, &nx, &ny);
  close_dmf();
  if (!good) return -1;
  const int grid = check_dmf_grid_compatible(name);
  if (grid != 0) return grid;
  int col = 0, row = 0;
  // The result is not tested because the caller has already checked the pick.
  picked(col, row);
  const WorkModelRecord& w = WorkModel;
  if (!open_dmf_for_read(name) || !read_dmf_header(origin, &nx, &ny)) {
    close_dmf();
    return 1;
  }
  // The line is as wide as the work grid, which relies on the grid check above having passed.
  std::vector<float> line(size_t(w.nx));
  if (!read_dmf_rows(row, 1, line.data())) {
    close_dmf();
    return 1;
  }
  const double b = line[size_t(col)];
  const double d = double(w.heights[size_t(row) * size_t(w.nx) + size_t(col)]) - b;
  // The rows of the search window, read once.
  int first = row, count = 1;
  std::vector<float> rows = line;
  if (w.state != 1 && std::fabs(d) > w.pitch) {
    // This reach must equal the one in search_nearest, or the model lookup would index outside the
    // rows read. Row 10 of 12 with n = 3 reads rows 7 to 11, a count of 5.
    const int n = int(std::ceil(std::fabs(d) / w.pitch));
    first = std::max(0, row - n);
    count = std::min(w.ny - 1, row + n) - first + 1;
    rows.assign(size_t(count) * size_t(w.nx), 0.0f);
    if (!read_dmf_rows(first, count, rows.data())) {
      close_dmf();
      return 1;
    }
  }
  close_dmf();
  auto model = [&](int l, int m) {
    return double(rows[size_t(l - first) * size_t(w.nx) + size_t(m)]);
  };
  return measure_with(col, row, b, model, difference, nearest, model_point, nearest_point);
}

}  // namespace

// The pen is kept both as a number and shifted to its place above bit 0. It has to run before
// marks are set or cleared with a pen.
void prepare_difference_mark_code() {
  const int pen = DefineSettings.difference_pen;
  DifferenceMarkCode.pen = pen;
  DifferenceMarkCode.pen_bits = pen * 2;
}

// The mask 0xB1 clears bits 1, 2, 3 and 6 before the pen goes in and keeps the others, bit 0 among
// them.
void set_difference_mark(uint8_t& cell) {
  if (DefineSettings.difference_uses_pen)
    cell = uint8_t((cell & 0xB1) | DifferenceMarkCode.pen_bits);
  else
    cell |= 1;
  WorkModel.paint_state = 2;
  WorkModel.state = 2;
}

// With pens, only a mark of the current pen is removed: for pen 3, cell 0x07 becomes 0x01, while a
// cell of another pen is left alone.
void clear_difference_mark(uint8_t& cell) {
  if (!DefineSettings.difference_uses_pen)
    cell &= 0xFE;
  else if (((cell & 0x4E) >> 1) == DifferenceMarkCode.pen)
    cell &= 0xB1;
}

// flags must have room for one entry per node and receives 1 where the work differs. Returns 0
// when done and -1 if data is lacking, the model is not on the work grid or the offset fails.
int mark_basic_model_difference(int32_t* flags) {
  WorkModelRecord& w = WorkModel;
  const size_t n = node_count();
  if (!w.heights || !w.cells || !flags || !basic_model_on_work_grid()) return -1;
  std::fill_n(flags, n, 0);
  prepare_difference_mark_code();
  const DefineSettingsRecord& s = DefineSettings;
  const bool plus = s.difference_area > 0;
  const double margin = s.difference_margin;
  const float* b = BasicModel.heights.data();
  // When true, nodes that no longer differ keep the marks of earlier comparisons.
  const bool keep = s.difference_keep_same_color == 0;
  // Heights are compared straight up and down. On the plus side, model 5.0 with margin 0.1 marks a
  // work height of 5.2, but not 5.05.
  if (s.difference_direction == 0) {
    for (size_t k = 0; k < n; ++k) {
      if (b[k] == kNoModelHeight) continue;
      const double h = w.heights[k];
      const bool differs = plus ? double(b[k]) < h - margin : double(b[k]) > h + margin;
      if (differs) {
        set_difference_mark(w.cells[k]);
        flags[k] = 1;
      } else if (!keep) {
        clear_difference_mark(w.cells[k]);
      }
    }
    return 0;
  }
  // "NORMAL": the model offset along its normal by the margin, grown on the plus side.
  std::vector<float> offset;
  if (!alloc_copy(offset, b, n)) {
    memory_over();
    return -1;
  }
  // The offset direction is a shared setting, so it is forced to 1 for this one call and put back
  // before the result is tested, which covers the failure exit too.
  const int direction = WorkEditSettings.offset_direction;
  WorkEditSettings.offset_direction = 1;
  const int done = dilate_height_map(offset.data(), float(plus ? margin : -margin));
  WorkEditSettings.offset_direction = direction;
  if (!done) return -1;
  for (size_t k = 0; k < n; ++k) {
    const float t = offset[k];
    // The original model is tested as well, so a node without a model height is skipped even if
    // the offset copy holds a value there.
    if (t == kNoModelHeight || b[k] == kNoModelHeight) continue;
    const float h = w.heights[k];
    // The margin is already in the offset heights and is not applied again.
    const bool differs = plus ? t < h : t > h;
    if (differs) {
      set_difference_mark(w.cells[k]);
      flags[k] = 1;
    } else if (!keep) {
      clear_difference_mark(w.cells[k]);
    }
  }
  return 0;
}

// Grows the existing marks of one kind, 99 for bit 0 or pens 1 to 7. Returns 0 for another target,
// a missing grid or lack of memory, and leaves the cells unchanged then.
int spread_marks_by_radius(int target, double radius) {
  WorkModelRecord& w = WorkModel;
  const size_t n = node_count();
  if (!w.heights || !w.cells || n == 0) return 0;
  if (target != 99 && (target < 1 || target > 7)) return 0;
  // The marks as they stood before the spreading are the sources, since the cells change
  // underneath.
  std::vector<uint8_t> snapshot;
  if (!alloc_copy(snapshot, w.cells, n)) {
    memory_over();
    return 0;
  }
  if (target != 99) {
    // The shared pen code follows the target, so a later clear_difference_mark compares with this
    // pen.
    DifferenceMarkCode.pen = target;
    DifferenceMarkCode.pen_bits = target * 2;
  }
  spread(target, radius, [&](size_t k) {
    return target == 99 ? (snapshot[k] & 1) != 0 : (snapshot[k] & 0x0E) == target * 2;
  });
  return 1;
}

// Here the sources are the flags, such as those filled by mark_basic_model_difference. The
// spreading writes only cells, so no snapshot is needed.
int spread_flagged_cells_by_radius(int target, double radius, const int32_t* flags) {
  WorkModelRecord& w = WorkModel;
  const size_t n = node_count();
  if (!w.heights || !w.cells || !flags || n == 0) return 0;
  if (target != 99 && (target < 1 || target > 7)) return 0;
  spread(target, radius, [&](size_t k) { return flags[k] != 0; });
  return 1;
}

// Returns 0 when measured, 1 without a valid pick or a model on the work grid, and 2 where the
// model has no height at the node. The two points are written only on 0.
int measure_difference_at_cell(float& difference, float& nearest, double model_point[3],
                               double nearest_point[3]) {
  difference = nearest = 0.0f;
  int col = 0, row = 0;
  if (!picked(col, row) || !basic_model_on_work_grid()) return 1;
  const WorkModelRecord& w = WorkModel;
  const float* model = BasicModel.heights.data();
  const size_t nx = size_t(w.nx);
  const float b = model[size_t(row) * nx + size_t(col)];
  if (b == kNoModelHeight) return 2;
  auto at = [&](int l, int m) { return double(model[size_t(l) * nx + size_t(m)]); };
  return measure_with(col, row, b, at, difference, nearest, model_point, nearest_point);
}

int measure_basic_model_difference(float& difference, float& nearest, double model_point[3],
                                   double nearest_point[3]) {
  difference = nearest = 0.0f;
  for (int k = 0; k < 3; ++k) model_point[k] = nearest_point[k] = 0.0;
  if (basic_model_on_work_grid())
    return measure_difference_at_cell(difference, nearest, model_point, nearest_point);
  int col = 0, row = 0;
  const std::string& name = BasicModel.file_name;
  if (!picked(col, row) || name.empty()) return 1;
  const int result = measure_from_file(name, difference, nearest, model_point, nearest_point);
  // Any result from 0 up is final, including a grid mismatch; only -1 goes on to load the model.
  if (result >= 0) return result;
  if (!load_basic_model(nullptr, name)) return 1;
  // Runs the grid test again on the model just loaded, so one that does not fit still ends in 1.
  return measure_difference_at_cell(difference, nearest, model_point, nearest_point);
}
