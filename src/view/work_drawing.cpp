// The shaded work: mesh cells far to near with a brush from slope, light and cell bytes,
// the two near side faces, the uncut block, the mesh lines, and the window paint.
#include "view/work_drawing.h"

#include "view/difference_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/canvas.h"
#include "records/view_draw.h"
#include "run/run_sounds.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "view/view_services.h"
#include "records/view.h"
#include "run/outbound.h"

namespace {

// What the shading needs of one node: its height and its cell byte.
struct Corner {
  float h;
  uint8_t cell;
};

// Nodes are stored row by row, nx to a row. Without a cell array the byte reads as 0, which means
// no mark and colour class 0. The indices are not checked here.
inline Corner corner(int col, int row) {
  const WorkModelRecord& w = WorkModel;
  const size_t k = size_t(row) * size_t(w.nx) + size_t(col);
  return {w.heights[k], w.cells ? w.cells[k] : uint8_t(0)};
}

// Colour class of a cell byte: the pen number, or in cut-direction mode the direction
// class of bits 4 and 5 (bits 6 and 7 would point past the eleven groups).
inline int color_class(uint8_t byte) {
  // Shifting out bit 0 keeps the difference mark from changing the pen: bytes 0x06 and 0x07 both
  // give class 3. In direction mode 0x30 gives 3.
  return DefineSettings.color_mode == 0 ? (byte & 0x0F) >> 1 : (byte >> 4) & 3;
}

// The class of a triangle from its corner classes, the first one tested first.
inline int triangle_class(int a, int b, int c) {
  // Two equal nonzero corners win, a single nonzero corner colours the whole triangle, and a
  // mixture without a majority gets none: (2, 2, 0) gives 2, (0, 3, 0) gives 3, (2, 3, 0) gives 0.
  if (a == b && b == c) return a;
  if (a != 0 && (a == b || a == c)) return a;
  if (b != 0 && b == c) return b;
  const int nonzero = (a != 0) + (b != 0) + (c != 0);
  if (nonzero == 1) return a != 0 ? a : b != 0 ? b : c;
  return 0;
}

// Both limits belong to the band.
inline bool in_band(float h) {
  return h >= DefineSettings.discoloration_lower && h <= DefineSettings.discoloration_upper;
}

// The cache holds the x of every node first and then every y, so y lies nx * ny entries after x.
// This is why the drawing functions require two entries per node before they come here.
inline CanvasPoint cached_point(int col, int row) {
  const WorkModelRecord& w = WorkModel;
  const size_t nodes = size_t(w.nx) * size_t(w.ny);
  const size_t k = size_t(row) * size_t(w.nx) + size_t(col);
  const auto& cache = NodeScreenCache.entries;
  return {cache[k], cache[nodes + k]};
}

Surface& back_buffer() { return ViewSurface.back_buffer; }

void select_view_clip(Surface& s) {
  const PanelRect& r = ViewSurface.view_rect;
  set_clip_rect(s, r.left, r.top, r.right, r.bottom);
}

// The clip is dropped first, because one left set would confine the fill to part of the buffer.
void fill_background(Surface& s) {
  clear_clip(s);
  fill_rect(s, 0, 0, s.width, s.height, ViewPens.background.pixel);
}

// Batches of consecutive polygons of one brush (a batch closes at 300 points or more).
struct PolygonBatch {
  // The caller sets the pen, and must call flush once more after the last add. A polygon is added
  // only while fewer than 300 points are held, so with at most 4 points each the array needs 303
  // places at most, and triangles alone make no more than 100 polygons.
  Surface& surface;
  std::array<CanvasPoint, 304> points{};
  int point_count = 0, polygons = 0, brush = -1;
  void flush() {
    if (polygons > 0) {
      surface.brush = ShadeBrushTable[size_t(brush)];
      poly_polygon(surface, points.data(), PolygonCounts.data(), polygons);
    }
    point_count = polygons = 0;
  }
  void add(int index, const CanvasPoint* p, int n) {
    // The flush must come before the brush number is replaced, since the pending polygons are
    // drawn with the old one.
    if (polygons > 0 && (index != brush || point_count >= 300)) flush();
    brush = index;
    std::copy(p, p + n, points.begin() + point_count);
    point_count += n;
    PolygonCounts[size_t(polygons++)] = n;
  }
};

// The polygons of one cell in drawing order, handed to emit(index, points, count).
template <class Emit>
void cell_polygons(int col, int di, int row, int dj, Emit emit) {
  // The cell is split along the diagonal from p10 to p01. cell_shade_index shades both halves, and
  // they are joined into one quad where they look the same.
  int index[2];
  float facing[2];
  cell_shade_index(col, col + di, di, row, row + dj, dj, index, facing);
  const CanvasPoint p00 = cached_point(col, row), p10 = cached_point(col + di, row);
  const CanvasPoint p01 = cached_point(col, row + dj), p11 = cached_point(col + di, row + dj);
  // Equal indices alone are not enough: two triangles that both face away share -1, which must
  // never reach the brush table.
  if (index[0] == index[1] && facing[0] > 0 && facing[1] > 0) {
    // The corners run round the outline; taking p01 before p11 would make the quad cross itself.
    const CanvasPoint quad[4] = {p00, p10, p11, p01};
    emit(index[0], quad, 4);
    return;
  }
  const CanvasPoint t1[3] = {p00, p10, p01}, t2[3] = {p11, p01, p10};
  const bool second_first = ViewState.octant <= 4;
  for (int k = 0; k < 2; ++k) {
    // The later triangle paints over the earlier, so the order follows the view: octants 0 to 4
    // draw triangle 2 first, the higher ones triangle 1.
    const int t = (k == 0) == second_first ? 1 : 0;  // 0 triangle 1, 1 triangle 2
    if (facing[t] > 0 && index[t] >= 0) emit(index[t], t == 0 ? t1 : t2, 3);
  }
}

// Side faces take the plain shades 0 to 49, without the offsets for alarm, marks or pens. The
// outline uses whatever pen the caller has selected.
void draw_face(Surface& s, const float normal[3], const CanvasPoint* p, int n) {
  s.brush = ShadeBrushTable[size_t(shade_from_normal(normal))];
  polygon(s, p, n);
}

// The four x values come first and the four y values after them, so corner 2 is entries 2 and 6.
CanvasPoint bottom_corner(int k) {
  return {GridView.bottom_corners[size_t(k)], GridView.bottom_corners[size_t(k) + 4]};
}

// The result has exactly n points; a negative n gives an empty list, and places beyond the end of
// the input keep their initial value.
std::vector<CanvasPoint> to_canvas(const std::vector<ScreenPoint>& in, int n) {
  std::vector<CanvasPoint> out(size_t(std::max(n, 0)));
  for (size_t i = 0; i < out.size() && i < in.size(); ++i) out[i] = {in[i].x, in[i].y};
  return out;
}

}  // namespace

int shade_from_normal(const float n[3]) {
  const auto& l = DefineSettings.light_vector;
  const auto& v = ViewState.view_direction;
  // The diffuse part depends on the upward component alone: a level face gives int(24.5) = 24, a
  // vertical one 0.
  const int base = int(n[2] * 49.0 * 0.5);
  const double h[3] = {2.0 * n[0] - l[0], 2.0 * n[1] - l[1], 2.0 * n[2] - l[2]};
  const double d = v[0] * h[0] + v[1] * h[1] + v[2] * h[2];
  int shade = base;
  // A positive d also means h is not the zero vector, so the division below has a nonzero length.
  if (d > 0) {
    const double c = d / std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    const double c2 = c * c, c4 = c2 * c2;
    // The eighth power keeps the highlight narrow. From base 24, c = 1 gives the full 49, while c
    // = 0.5 adds only 25 / 256 and the shade stays 24.
    shade = std::min(49, int(base + (49 - base) * (c4 * c4)));
  }
  return std::clamp(shade, 0, 49);
}

// Triangle 1 is (c00, c10, c01) and triangle 2 is (c11, c10, c01). The result is a shade of 0 to
// 49 plus the start of a colour group of 50 brushes, where alarm outranks the mark, the mark the
// pen class, and the class the discoloration band.
void cell_shade_index(int col, int, int di, int row, int, int dj, int index[2],
                      float facing[2]) {
  const Corner c00 = corner(col, row), c10 = corner(col + di, row);
  const Corner c01 = corner(col, row + dj), c11 = corner(col + di, row + dj);
  // A triangle counts as marked only if bit 0 is set at all three of its corners.
  const bool mark1 = (c00.cell & c10.cell & c01.cell & 1) != 0;
  const bool mark2 = (c10.cell & c01.cell & c11.cell & 1) != 0;
  const int k00 = color_class(c00.cell), k10 = color_class(c10.cell);
  const int k01 = color_class(c01.cell), k11 = color_class(c11.cell);
  const int class1 = triangle_class(k00, k10, k01), class2 = triangle_class(k11, k10, k01);
  const bool alarm = RunState.step_state == 4;
  const bool discolor = DefineSettings.discoloration_mode != 0;
  const int flat = GridView.flat_shade;
  // A level cell that takes a colour needs no normals: it uses the flat shade computed in advance,
  // so paint_main_view has to set flat_shade before any cell is drawn. A level cell without a
  // colour goes through the general path below.
  if (c00.h == c10.h && c00.h == c01.h && c00.h == c11.h &&
      (alarm || mark1 || class1 != 0 || (discolor && in_band(c00.h)))) {
    // With flat shade 24, class 2 gives 24 + 150 = 174 and the mark gives 474.
    const int offset = alarm ? 500 : mark1 ? 450 : class1 != 0 ? 50 * (class1 + 1) : 50;
    index[0] = index[1] = flat + offset;
    facing[0] = facing[1] = float(ViewState.cos_tilt);
    return;
  }
  // Normals in single precision; the Y slope is scaled to the X span, so partial last cells
  // of one plane shade alike.
  const float pitch_di = float(WorkModel.pitch * di);
  // For a cell of di = 4 and dj = 2 the ratio is 2: a slope of 0.1 per node drops 0.2 along Y and
  // is scaled to 0.4, the same as its drop over the 4 nodes along X.
  const float ratio = di == dj ? 1.0f : float(di) / float(dj);
  const float n1[3] = {c00.h - c10.h, (c00.h - c01.h) * ratio, pitch_di};
  const float n2[3] = {c01.h - c11.h, (c10.h - c11.h) * ratio, pitch_di};
  const float* normals[2] = {n1, n2};
  const bool marks[2] = {mark1, mark2};
  const int classes[2] = {class1, class2};
  // Every corner of the triangle must lie in the band, so a triangle crossing a limit keeps its
  // plain shade.
  const bool banded[2] = {in_band(c00.h) && in_band(c10.h) && in_band(c01.h),
                          in_band(c11.h) && in_band(c10.h) && in_band(c01.h)};
  const float st = float(ViewState.sin_turn), ct = float(ViewState.cos_turn);
  const float nst = float(ViewState.neg_sin_tilt), ctl = float(ViewState.cos_tilt);
  for (int t = 0; t < 2; ++t) {
    const float* n = normals[t];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float u[3] = {n[0] / length, n[1] / length, n[2] / length};
    facing[t] = (u[0] * st + u[1] * ct) * nst + u[2] * ctl;
    // Written as a negation so that a facing value that is not a number also counts as facing
    // away.
    if (!(facing[t] > 0)) {
      index[t] = -1;
      continue;
    }
    int i = shade_from_normal(u);
    // The groups exclude each other, so the index cannot pass 49 + 500 = 549. The largest pen
    // class, 7, starts at 400 and ends at 449, just below the marks.
    if (alarm) i += 500;
    else if (marks[t]) i += 450;
    else if (classes[t] != 0) i += 50 * (classes[t] + 1);
    else if (discolor && banded[t]) i += 50;
    index[t] = i;
  }
}

// The null pen keeps outlines off the cell. The pen is put back afterwards, but the brush stays at
// the last one used.
void draw_mesh_cell(void* dc, int col, int, int di, int row, int, int dj) {
  if (!dc) return;
  Surface& s = *static_cast<Surface*>(dc);
  const Pen saved = s.pen;
  s.pen = ViewPens.null_pen;
  cell_polygons(col, di, row, dj, [&s](int index, const CanvasPoint* p, int n) {
    s.brush = ShadeBrushTable[size_t(index)];
    polygon(s, p, n);
  });
  s.pen = saved;
}

// The background is filled first, so if the sizes passed in do not match the model, or the
// projection cache is too short, an empty picture remains instead of a stale one. After that come
// the cells from far to near, then the side faces.
void draw_work_surface(int nx, int ny, int node_count, int last_col, int last_row) {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  Surface& s = back_buffer();
  fill_background(s);
  if (nx != w.nx || ny != w.ny || node_count != w.node_count || nx < 2 || ny < 2 ||
      !w.heights || NodeScreenCache.entries.size() < size_t(2) * size_t(node_count))
    return;
  select_view_clip(s);
  // draw_mesh_lines sets the clip again and clears it itself, so nothing is left to undo here.
  if (DefineSettings.mesh_mode) {
    draw_mesh_lines();
    return;
  }
  const GridViewRecord& g = GridView;
  const PanelRect& view = ViewSurface.view_rect;
  auto inside = [&view](CanvasPoint p) {
    return p.x > view.left && p.x < view.right && p.y > view.top && p.y < view.bottom;
  };
  // With all four grid corners strictly inside the view the per-cell test is skipped; single nodes
  // that still project outside are cut by the clip.
  const bool all_inside = inside(cached_point(0, 0)) && inside(cached_point(last_col, 0)) &&
                          inside(cached_point(0, last_row)) &&
                          inside(cached_point(last_col, last_row));
  s.pen = ViewPens.null_pen;
  PolygonBatch batch{s};
  auto draw_cell = [&](int cc, int rc) {
    const int col = cc * g.mesh_step, row = rc * g.mesh_step;
    // The last mesh cell may be narrower than the step. With last_col 10 and a step of 4 the cells
    // start at 0, 4 and 8, and the last may span only 2 nodes; the test below drops a cell that
    // would read past the grid.
    const int di = cc == g.mesh_last_cell_col ? g.last_cell_cols : g.mesh_step;
    const int dj = rc == g.mesh_last_cell_row ? g.last_cell_rows : g.mesh_step;
    if (col + di > last_col || row + dj > last_row) return;
    const CanvasPoint p[4] = {cached_point(col, row), cached_point(col + di, row),
                              cached_point(col, row + dj), cached_point(col + di, row + dj)};
    // A cell projected onto a single vertical or horizontal line covers no area, so it is skipped
    // before any shading work.
    if (p[0].x == p[1].x && p[0].x == p[2].x && p[0].x == p[3].x) return;
    if (p[0].y == p[1].y && p[0].y == p[2].y && p[0].y == p[3].y) return;
    if (!all_inside) {
      // The cell's bounding box is compared with the view, so a cell that only touches an edge is
      // kept.
      const bool right_of_left = std::max({p[0].x, p[1].x, p[2].x, p[3].x}) >= view.left;
      const bool left_of_right = std::min({p[0].x, p[1].x, p[2].x, p[3].x}) <= view.right;
      const bool below_top = std::max({p[0].y, p[1].y, p[2].y, p[3].y}) >= view.top;
      const bool above_bottom = std::min({p[0].y, p[1].y, p[2].y, p[3].y}) <= view.bottom;
      if (!(right_of_left && left_of_right && below_top && above_bottom)) return;
    }
    cell_polygons(col, di, row, dj, [&batch](int index, const CanvasPoint* q, int n) {
      batch.add(index, q, n);
    });
  };
  // Cell indices from first to last in painter's order (at least the first).
  auto span = [](int first, int last, int dir) { return std::max(1, (last - first) * dir + 1); };
  const int oct = ViewState.octant;
  // Rows form the outer loop in octants 0, 1, 5, 6, 7 and 11, columns in the others. Near cells
  // have to come last, as nothing but drawing order hides the far ones.
  const bool rows_outer = oct <= 1 || (oct >= 5 && oct <= 7) || oct == 11;
  // visible_col_first is where drawing starts, not the smallest index: from 9 to 3 with direction
  // -1 gives (3 - 9) * -1 + 1 = 7 cells.
  const int cols = span(g.visible_col_first, g.visible_col_last, g.col_dir);
  const int rows = span(g.visible_row_first, g.visible_row_last, g.row_dir);
  if (rows_outer) {
    for (int a = 0; a < rows; ++a)
      for (int b = 0; b < cols; ++b)
        draw_cell(g.visible_col_first + b * g.col_dir, g.visible_row_first + a * g.row_dir);
  } else {
    for (int b = 0; b < cols; ++b)
      for (int a = 0; a < rows; ++a)
        draw_cell(g.visible_col_first + b * g.col_dir, g.visible_row_first + a * g.row_dir);
  }
  // The last batch is still pending here and must be drawn before the side faces that may cover
  // it.
  batch.flush();

  // The near side faces, last.
  if (oct != 3 && oct != 9) {
    // Octants 0 to 2, 10 and 11 show the side at row 0, octants 4 to 8 the one at the last row,
    // and 3 and 9 neither. The face is drawn only if the visible node window reaches that edge.
    const bool front = oct <= 2 || oct >= 10;
    const bool shown = front ? g.visible_nodes[3] == 0 : g.visible_nodes[1] == last_row;
    if (shown) {
      const float normal[3] = {0.0f, front ? -1.0f : 1.0f, 0.0f};
      const auto pts = to_canvas(w.side_points_x, g.row_side_points);
      draw_face(s, normal, pts.data(), int(pts.size()));
    }
  }
  if (oct != 0 && oct != 6) {
    // Octants 1 to 5 show the side at column 0, 7 to 11 the one at the last column, and 0 and 6
    // neither.
    const bool left = oct <= 5;
    const bool shown = left ? g.visible_nodes[2] == 0 : g.visible_nodes[0] == last_col;
    if (shown) {
      const float normal[3] = {left ? -1.0f : 1.0f, 0.0f, 0.0f};
      const auto pts = to_canvas(w.side_points_y, g.col_side_points);
      draw_face(s, normal, pts.data(), int(pts.size()));
    }
  }
  clear_clip(s);
}

// The block is drawn as one top polygon and at most two sides, using only the projected grid
// corners. This holds only while the top is level; paint_main_view comes here for state 1 and uses
// the cells once either state is 2.
void draw_uncut_work() {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  Surface& s = back_buffer();
  fill_background(s);
  if (w.nx < 2 || w.ny < 2 || !w.heights ||
      NodeScreenCache.entries.size() < size_t(2) * size_t(w.node_count))
    return;
  select_view_clip(s);
  if (DefineSettings.mesh_mode) {
    draw_mesh_lines();
    return;
  }
  s.pen = ViewPens.null_pen;
  const int lc = w.last_col, lr = w.last_row;
  const CanvasPoint top[5] = {cached_point(0, 0), cached_point(lc, 0), cached_point(lc, lr),
                              cached_point(0, lr), cached_point(0, 0)};
  // Node 0 stands for the whole top. From flat shade 24 a cell byte of exactly 1 gives 474, and a
  // height in the band gives 74.
  int index = GridView.flat_shade;
  if (w.cells && w.cells[0] == 1) index += 450;
  else if (DefineSettings.discoloration_mode && in_band(w.heights[0])) index += 50;
  s.brush = ShadeBrushTable[size_t(index)];
  polygon(s, top, 5);
  const int oct = ViewState.octant;
  // Bottom corners: (0,0), (0,last row), (last col,0), (last col,last row).
  if (oct != 3 && oct != 9) {
    const bool front = oct <= 2 || oct >= 10;
    const float normal[3] = {0.0f, front ? -1.0f : 1.0f, 0.0f};
    // Each face runs along its top edge and back along the bottom one. The two numberings differ:
    // top[1] stands above bottom corner 2, and top[3] above bottom corner 1.
    const std::array<CanvasPoint, 4> f =
        front ? std::array<CanvasPoint, 4>{top[0], top[1], bottom_corner(2), bottom_corner(0)}
              : std::array<CanvasPoint, 4>{top[3], top[2], bottom_corner(3), bottom_corner(1)};
    draw_face(s, normal, f.data(), 4);
  }
  if (oct != 0 && oct != 6) {
    const bool left = oct <= 5;
    const float normal[3] = {left ? -1.0f : 1.0f, 0.0f, 0.0f};
    const std::array<CanvasPoint, 4> f =
        left ? std::array<CanvasPoint, 4>{top[0], top[3], bottom_corner(1), bottom_corner(0)}
             : std::array<CanvasPoint, 4>{top[1], top[2], bottom_corner(3), bottom_corner(2)};
    draw_face(s, normal, f.data(), 4);
  }
  clear_clip(s);
}

// Lines are added to what the buffer already holds; both callers above fill the background first.
void draw_mesh_lines() {
  if (AppState.batch_mode) return;
  const WorkModelRecord& w = WorkModel;
  const GridViewRecord& g = GridView;
  Surface& s = back_buffer();
  if (w.nx < 2 || w.ny < 2 || NodeScreenCache.entries.size() < size_t(2) * size_t(w.node_count))
    return;
  select_view_clip(s);
  s.pen = ViewPens.work;
  // The visible node window is stored as largest column, largest row, smallest column, smallest
  // row.
  const int min_col = g.visible_nodes[2], max_col = g.visible_nodes[0];
  const int min_row = g.visible_nodes[3], max_row = g.visible_nodes[1];
  // Turns a mesh line number into a node index, putting the last line on the grid's edge even if
  // the step does not divide the size: step 4, last node 10 and mesh_last 3 give 0, 4, 8, 10.
  auto node = [&g](int index, int mesh_last, int last) {
    return index >= mesh_last ? last : std::min(index * g.mesh_step, last);
  };
  std::vector<CanvasPoint> line;
  for (int r = 0; r < g.mesh_rows; ++r) {
    const int j = node(r, g.mesh_last_row, w.last_row);
    if (j < min_row || j > max_row) continue;
    line.clear();
    for (int c = 0; c < g.mesh_cols; ++c) {
      const int i = node(c, g.mesh_last_col, w.last_col);
      if (i >= min_col && i <= max_col) line.push_back(cached_point(i, j));
    }
    // A window that leaves fewer than two nodes on a line gives nothing to join.
    if (line.size() >= 2) polyline(s, line.data(), int(line.size()));
  }
  for (int c = 0; c < g.mesh_cols; ++c) {
    const int i = node(c, g.mesh_last_col, w.last_col);
    if (i < min_col || i > max_col) continue;
    line.clear();
    for (int r = 0; r < g.mesh_rows; ++r) {
      const int j = node(r, g.mesh_last_row, w.last_row);
      if (j >= min_row && j <= max_row) line.push_back(cached_point(i, j));
    }
    if (line.size() >= 2) polyline(s, line.data(), int(line.size()));
  }
  // The order 0, 2, 3, 1 walks round the rectangle, because corner 1 is (0, last row) and corner 2
  // is (last column, 0); counting straight up would cross it.
  const CanvasPoint bottom[5] = {bottom_corner(0), bottom_corner(2), bottom_corner(3),
                                 bottom_corner(1), bottom_corner(0)};
  polyline(s, bottom, 5);
  // The vertical edges of the corners at the edge of the visible node window.
  const int corner_cols[4] = {0, 0, w.last_col, w.last_col};
  const int corner_rows[4] = {0, w.last_row, 0, w.last_row};
  // k follows the numbering of the bottom corners, so each top node is joined to the corner
  // directly below it.
  for (int k = 0; k < 4; ++k) {
    const int i = corner_cols[k], j = corner_rows[k];
    const bool col_edge = i == 0 ? min_col == 0 : max_col == w.last_col;
    const bool row_edge = j == 0 ? min_row == 0 : max_row == w.last_row;
    if (!col_edge || !row_edge) continue;
    const CanvasPoint edge[2] = {cached_point(i, j), bottom_corner(k)};
    polyline(s, edge, 2);
  }
  clear_clip(s);
}

// Either redraws the back buffer or reuses it, copies it to the window and then adds the tool and
// gizmo on the window alone. window_dc is set for the length of the paint, because the copy draws
// through it.
void paint_main_view(void*, Surface* window_surface) {
  ViewSurfaceRecord& vs = ViewSurface;
  if (AppState.batch_mode || vs.minimised_size[0] != 0 || vs.minimised_size[1] != 0) return;
  vs.window_dc = window_surface;
  // The panel is left out only when the view alone changed; a requested panel redraw always brings
  // it back. Both flags are used up by this paint.
  if (!(ViewState.view_changed && !vs.panel_redraw)) draw_command_panel();
  ViewState.view_changed = 0;
  vs.panel_redraw = 0;
  const WorkModelRecord& w = WorkModel;
  const PanelRect& r = vs.view_rect;
  auto fill_view = [&] {
    ++ViewPaint.view_copies;
    if (window_surface)
      fill_rect(*window_surface, r.left, r.top, r.right, r.bottom, ViewPens.background.pixel);
  };
  auto copy_view = [] { copy_view_to_window(); };
  // A run under way that is not resumable redraws on every paint, since the heights may have
  // changed; otherwise the back buffer is still good unless redraw_all is set.
  if ((RunState.run_mode != kRunIdle && RunState.resumable == 0) || ViewState.redraw_all) {
    vs.back_buffer.pen = ViewPens.null_pen;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    // Has to precede the drawing calls, which use flat_shade for level cells and for the uncut
    // top.
    GridView.flat_shade = shade_from_normal(up);
    GridView.drawn_mesh_step = GridView.mesh_step;
    GridView.drawn_mesh_mode = DefineSettings.mesh_mode;
    // Setting a difference mark puts both states to 2, so a marked but uncut block is drawn cell
    // by cell and its marks can show.
    if (w.state == 2 || w.paint_state == 2 || w.state == 1) {
      if (w.state == 2 || w.paint_state == 2)
        draw_work_surface(w.nx, w.ny, w.node_count, w.last_col, w.last_row);
      else
        draw_uncut_work();
      const int overlay = DifferenceOverlay.mode;
      // Overlay modes 1, 2 and 3 become the arguments 0, 1 and -1. The lines go into the back
      // buffer before the copy, so later paints that only copy keep them.
      if (DefineSettings.difference_mode == 1 && overlay >= 1 && overlay <= 3)
        DifferenceOverlay.result = draw_basic_model_difference(
            &vs.back_buffer, overlay == 1 ? 0 : overlay == 2 ? 1 : -1);
      copy_view();
    } else {
      fill_view();
    }
    ViewState.rotated = ViewState.zoomed_out = ViewState.redraw_all = 0;
  } else if (w.state == 0) {
    fill_view();
  } else {
    copy_view();
  }
  // The outline is projected just before it is drawn, and only onto the window, so the back buffer
  // stays free of the tool.
  if (DefineSettings.tool_display && w.state != 0) {
    project_tool_outline(ToolPosition.data());
    draw_tool(vs.window_dc);
  }
  draw_axis_gizmo(vs.window_dc);
  // Cleared so that drawing outside a paint finds no context; draw_work_cell then takes one of its
  // own.
  vs.window_dc = nullptr;
  if (!ViewPaint.painted_once) {
    ViewPaint.painted_once = 1;
    if (DefineSettings.sound) play_table_sound(SOUND_TOOLCHG, SoundMode::wait);
  }
}

// Both surfaces use the same client coordinates, so the source and target corners are equal.
void copy_view_to_window() {
  ViewSurfaceRecord& vs = ViewSurface;
  Surface* window = static_cast<Surface*>(vs.window_dc);
  if (AppState.batch_mode || !window) return;
  ++ViewPaint.view_copies;
  const PanelRect& r = vs.view_rect;
  blit(*window, r.left, r.top, vs.back_buffer, r.left, r.top, r.right - r.left,
       r.bottom - r.top);
}
