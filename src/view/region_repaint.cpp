// Repaint of the changed area during a run: the mesh cells that cover DirtyRect (plus one
// node's width) are drawn again into the back buffer with the near side faces, and the area
// is copied to the window, or left for the next tool drawing to copy with the tool.
#include <algorithm>
#include <vector>

#include "platform/canvas.h"
#include "platform/event_trace.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "run/outbound.h"
#include "view/gdi_resources.h"
#include "view/work_drawing.h"

namespace {

inline CanvasPoint cached(int col, int row) {
  const WorkModelRecord& w = WorkModel;
  const size_t nodes = size_t(w.nx) * size_t(w.ny);
  const size_t k = size_t(row) * size_t(w.nx) + size_t(col);
  const auto& cache = NodeScreenCache.entries;
  return {cache[k], cache[nodes + k]};
}

inline void set_point(std::vector<ScreenPoint>& side, int index, CanvasPoint p) {
  if (index >= 0 && size_t(index) < side.size()) side[size_t(index)] = {p.x, p.y};
}

void draw_side_face(Surface& s, const float normal[3], const std::vector<ScreenPoint>& side,
                    int count) {
  std::vector<CanvasPoint> pts;
  const size_t n = std::min(side.size(), size_t(std::max(count, 0)));
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back({side[i].x, side[i].y});
  if (pts.empty()) return;
  s.brush = ShadeBrushTable[size_t(shade_from_normal(normal))];
  polygon(s, pts.data(), int(pts.size()));
}

// Every cell of the visible mesh range in painter's order, as (first column, columns
// spanned, first row, rows spanned); cells reaching past the grid are left out.
template <class Visit>
void for_each_visible_cell(Visit visit) {
  const GridViewRecord& g = GridView;
  const WorkModelRecord& w = WorkModel;
  auto cell = [&](int cc, int rc) {
    const int col = cc * g.mesh_step, row = rc * g.mesh_step;
    const int di = cc == g.mesh_last_cell_col ? g.last_cell_cols : g.mesh_step;
    const int dj = rc == g.mesh_last_cell_row ? g.last_cell_rows : g.mesh_step;
    if (col + di > w.last_col || row + dj > w.last_row) return;
    visit(col, di, row, dj);
  };
  auto span = [](int first, int last, int dir) { return std::max(1, (last - first) * dir + 1); };
  const int oct = ViewState.octant;
  const bool rows_outer = oct <= 1 || (oct >= 5 && oct <= 7) || oct == 11;
  const int cols = span(g.visible_col_first, g.visible_col_last, g.col_dir);
  const int rows = span(g.visible_row_first, g.visible_row_last, g.row_dir);
  if (rows_outer) {
    for (int a = 0; a < rows; ++a)
      for (int b = 0; b < cols; ++b)
        cell(g.visible_col_first + b * g.col_dir, g.visible_row_first + a * g.row_dir);
  } else {
    for (int b = 0; b < cols; ++b)
      for (int a = 0; a < rows; ++a)
        cell(g.visible_col_first + b * g.col_dir, g.visible_row_first + a * g.row_dir);
  }
}

}  // namespace

void repaint_work_region(void* dc, int defer) {
  trace_event("view:repaint");
  const DirtyRectRecord d = DirtyRect;
  if (AppState.batch_mode || !dc || d.min_x > d.max_x || d.min_y > d.max_y) return;
  WorkModelRecord& w = WorkModel;
  const GridViewRecord& g = GridView;
  if (w.nx < 2 || w.ny < 2 || !w.heights ||
      NodeScreenCache.entries.size() < size_t(2) * size_t(w.nx) * size_t(w.ny))
    return;
  Surface& s = *static_cast<Surface*>(dc);
  const PanelRect& view = ViewSurface.view_rect;
  const double scale = ViewState.scale;
  const int m = std::max(1, int(w.pitch * scale));
  // A changed cell reaches from its changed corner (inside DirtyRect) to its other corners,
  // which may lie more than one node's width away (rounding, a turned or tilted view): the
  // area also takes in the box of every visible cell with a corner inside DirtyRect, so
  // that no old pixel of a changed cell survives outside it.
  CanvasRect area{d.min_x - m, d.min_y - m, d.max_x + m, d.max_y + m};
  for_each_visible_cell([&](int col, int di, int row, int dj) {
    const CanvasPoint p[4] = {cached(col, row), cached(col + di, row), cached(col, row + dj),
                              cached(col + di, row + dj)};
    bool inside = false;
    for (const CanvasPoint& q : p)
      inside |= q.x >= d.min_x && q.x <= d.max_x && q.y >= d.min_y && q.y <= d.max_y;
    if (!inside) return;
    for (const CanvasPoint& q : p) {
      area.left = std::min(area.left, q.x), area.top = std::min(area.top, q.y);
      area.right = std::max(area.right, q.x + 1), area.bottom = std::max(area.bottom, q.y + 1);
    }
  });
  // A changed top point of a side face moves the face's edges to its neighbours, at the ends
  // the long edges down to the bottom corners.
  auto include = [&area](CanvasPoint q) {
    area.left = std::min(area.left, q.x), area.top = std::min(area.top, q.y);
    area.right = std::max(area.right, q.x + 1), area.bottom = std::max(area.bottom, q.y + 1);
  };
  auto face_area = [&](const std::vector<ScreenPoint>& side, int count, auto top_point) {
    if (count < 3 || side.size() < size_t(count)) return;
    const int tops = count - 2;
    auto point = [&](int j) -> CanvasPoint {
      if (j < 0) return {side[size_t(tops + 1)].x, side[size_t(tops + 1)].y};
      if (j >= tops) return {side[size_t(tops)].x, side[size_t(tops)].y};
      return top_point(j);
    };
    for (int j = 0; j < tops; ++j) {
      const CanvasPoint q = top_point(j);
      if (q.x < d.min_x || q.x > d.max_x || q.y < d.min_y || q.y > d.max_y) continue;
      include(q), include(point(j - 1)), include(point(j + 1));
    }
  };
  auto mesh_node = [&g](int index, int mesh_last, int last) {
    return index >= mesh_last ? last : std::min(index * g.mesh_step, last);
  };
  face_area(w.side_points_x, g.row_side_points, [&](int c) {
    return cached(mesh_node(c, g.mesh_last_col, w.last_col), g.row_last_node);
  });
  face_area(w.side_points_y, g.col_side_points, [&](int r) {
    return cached(g.col_last_node, mesh_node(r, g.mesh_last_row, w.last_row));
  });
  const int left = std::max(view.left, area.left), top = std::max(view.top, area.top);
  const int right = std::min(view.right, area.right);
  const int bottom = std::min(view.bottom, area.bottom);

  if (left < right && top < bottom && !DefineSettings.mesh_mode) {
    set_clip_rect(s, left, top, right, bottom);
    fill_rect(s, left, top, right, bottom, ViewPens.background.pixel);
    const Pen saved = s.pen;
    s.pen = ViewPens.null_pen;
    for_each_visible_cell([&](int col, int di, int row, int dj) {
      const int step = std::max(1, g.mesh_step);
      const int cc = col / step, rc = row / step;
      // The near side faces follow the cut edge.
      if (cc == g.col_last_cell) {
        set_point(w.side_points_y, rc, cached(g.col_last_node, row));
        if (rc == g.mesh_last_cell_row)
          set_point(w.side_points_y, rc + 1, cached(g.col_last_node, row + dj));
      }
      if (rc == g.row_last_cell) {
        set_point(w.side_points_x, cc, cached(col, g.row_last_node));
        if (cc == g.mesh_last_cell_col)
          set_point(w.side_points_x, cc + 1, cached(col + di, g.row_last_node));
      }
      const CanvasPoint p[4] = {cached(col, row), cached(col + di, row), cached(col, row + dj),
                                cached(col + di, row + dj)};
      const bool hit = std::max({p[0].x, p[1].x, p[2].x, p[3].x}) >= left &&
                       std::min({p[0].x, p[1].x, p[2].x, p[3].x}) <= right &&
                       std::max({p[0].y, p[1].y, p[2].y, p[3].y}) >= top &&
                       std::min({p[0].y, p[1].y, p[2].y, p[3].y}) <= bottom;
      if (hit) draw_mesh_cell(&s, col, col + di, di, row, row + dj, dj);
    });
    const int oct = ViewState.octant;
    // The faces in the order and under the conditions of the full redraw, so that both
    // give the same picture.
    if (oct != 3 && oct != 9) {
      const bool front = oct <= 2 || oct >= 10;
      if (front ? g.visible_nodes[3] == 0 : g.visible_nodes[1] == w.last_row) {
        const float normal[3] = {0.0f, front ? -1.0f : 1.0f, 0.0f};
        draw_side_face(s, normal, w.side_points_x, g.row_side_points);
      }
    }
    if (oct != 0 && oct != 6) {
      const bool near_left = oct <= 5;
      if (near_left ? g.visible_nodes[2] == 0 : g.visible_nodes[0] == w.last_col) {
        const float normal[3] = {near_left ? -1.0f : 1.0f, 0.0f, 0.0f};
        draw_side_face(s, normal, w.side_points_y, g.col_side_points);
      }
    }
    s.pen = saved;
    clear_clip(s);
  }

  Surface* window = static_cast<Surface*>(ViewSurface.window_dc);
  const PanelRect& panel = CommandPanel.background;
  const int panel_bottom = std::max(panel.bottom, ViewSurface.client_rect.bottom);
  if (window == &s || !(d.max_x > view.left && d.min_x < view.right && d.max_y > panel.top &&
                        d.min_y < panel_bottom))
    return;
  const int m2 = int(w.pitch * scale + 0.5);
  const int ax0 = std::min(d.min_x - m2, area.left), ay0 = std::min(d.min_y - m2, area.top);
  const int ax1 = std::max(d.max_x + m2, area.right), ay1 = std::max(d.max_y + m2, area.bottom);
  if (defer) {
    ToolBlitRect.max_x = std::max(ToolBlitRect.max_x, ax1);
    ToolBlitRect.max_y = std::max(ToolBlitRect.max_y, ay1);
    ToolBlitRect.min_x = std::min(ToolBlitRect.min_x, ax0);
    ToolBlitRect.min_y = std::min(ToolBlitRect.min_y, ay0);
    return;
  }
  const int x0 = std::max(ax0, view.left), y0 = std::max(ay0, view.top);
  const int x1 = std::min(ax1, view.right), y1 = std::min(ay1, view.bottom);
  if (window && x0 < x1 && y0 < y1) {
    ++ViewPaint.view_copies;
    blit(*window, x0, y0, s, x0, y0, x1 - x0, y1 - y0);
    show_screen_rect(x0, y0, x1, y1);
  }
}
