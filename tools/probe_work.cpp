/*
 * Turns a box and a pitch into a fresh work held in the shared WorkModel and WorkBox records. Node
 * counts are worked out and checked before either record is written. The grid is then allocated,
 * and the view, line numbers, cell bytes and undo copy follow.
 */
#include "probe_work.h"

#include <cmath>
#include <cstdint>

#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "records/app_hand_tool.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

// Nodes along one side, or 0 when the side is unusable.
int side_nodes(double low, double high, double pitch) {
  // 0 to 10 at pitch 3 gives trunc(4.83) = 4 nodes, so the far edge lands on 9; 0 to 11 gives 5
  // nodes and 12.
  const double n = std::trunc((high - low) / pitch + 1.5);
  if (!std::isfinite(n) || n > double(INT32_MAX)) return 0;
  return n < 2.0 ? 2 : int(n);
}

}  // namespace

int define_box_work(const double box[6], double pitch) {
  if (!(pitch > 0.0) || !std::isfinite(pitch)) return 0;
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(box[i])) return 0;
  const int nx = side_nodes(box[0], box[3], pitch), ny = side_nodes(box[1], box[4], pitch);
  // The product is taken in 64 bits, so the int node_count below cannot overflow.
  if (nx == 0 || ny == 0 || int64_t(nx) * ny > INT32_MAX) return 0;
  WorkModelRecord& w = WorkModel;
  w.nx = nx;
  w.ny = ny;
  w.last_col = nx - 1;
  w.last_row = ny - 1;
  w.node_count = nx * ny;
  w.pitch = pitch;
  w.pitch_squared = pitch * pitch;
  w.origin_x = box[0];
  w.origin_y = box[1];
  w.max_x = box[0] + (nx - 1) * pitch;
  w.max_y = box[1] + (ny - 1) * pitch;
  w.top_z = box[5];
  w.bottom_z = box[2];
  WorkBox = {box[0], box[1], box[2], w.max_x, w.max_y, box[5]};
  if (!alloc_work_grid(1)) return 0;
  w.allocated = 1;
  StrokeBuffer.count = 0;
  w.paint_state = 0;
  w.state = 0;
  init_work_model_view();  // an uncut block at the top
  fill_line_numbers();
  fill_cell_bytes();
  save_undo_copy();
  return 1;
}
