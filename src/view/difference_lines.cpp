/*
 * Draws, at the sampled grid nodes in view, a projected line from the basic model's height to the
 * work's height, with one pen where the work is higher and another where it is lower.
 */
#include "view/difference_lines.h"

#include <algorithm>

#include "engine/outbound.h"
#include "engine/work_grid.h"
#include "platform/canvas.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/workfile.h"

int draw_basic_model_difference(void* dc, int which) {
  // Returns 1 only when the model does not lie on the work grid; a missing surface or height array
  // gives 0, like a finished drawing.
  if (!basic_model_on_work_grid()) return 1;
  auto* s = static_cast<Surface*>(dc);
  const WorkModelRecord& w = WorkModel;
  const GridViewRecord& g = GridView;
  if (!s || !w.heights) return 0;
  const PanelRect& r = ViewSurface.view_rect;
  set_clip_rect(*s, r.left, r.top, r.right, r.bottom);
  const int step = std::max(1, g.mesh_step);
  // The visible range is cut to the grid, so the indices below stay inside it.
  const int min_col = std::max(0, g.visible_nodes[2]), max_col = std::min(w.last_col, g.visible_nodes[0]);
  const int min_row = std::max(0, g.visible_nodes[3]), max_row = std::min(w.last_row, g.visible_nodes[1]);
  const float* model = BasicModel.heights.data();
  int selected = 0;  // 1 plus, -1 minus
  auto visit = [&](int col, int row) {
    const size_t k = size_t(row) * size_t(w.nx) + size_t(col);
    const float b = model[k], h = w.heights[k];
    // The value -100000 marks a node without a model height.
    if (b == -100000.0f || b == h) return;
    const int side = b < h ? 1 : -1;
    // A which above 0 keeps the plus side, below 0 the minus side, and 0 both.
    if ((side > 0 && which < 0) || (side < 0 && which > 0)) return;
    if (selected != side) {
      s->pen = side > 0 ? ViewPens.plus : ViewPens.minus;
      selected = side;
    }
    CanvasPoint p[2];
    int16_t x = 0, y = 0;
    project_point(col * w.pitch, row * w.pitch, b, &x, &y);
    p[0] = {x, y};
    project_point(col * w.pitch, row * w.pitch, h, &x, &y);
    p[1] = {x, y};
    polyline(*s, p, 2);
  };
  // Rows 0, k, 2k ... and the last row, columns likewise.
  for (int row = 0;; row += step) {
    // With last row 10 and step 4 the rows are 0, 4, 8 and 10: the 12 is pulled back to the edge,
    // which ends the loop.
    const int j = std::min(row, w.last_row);
    if (j >= min_row && j <= max_row) {
      for (int col = 0;; col += step) {
        const int i = std::min(col, w.last_col);
        if (i >= min_col && i <= max_col) visit(i, j);
        if (i == w.last_col) break;
      }
    }
    if (j == w.last_row) break;
  }
  clear_clip(*s);
  return 0;
}
