#include "engine/work_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/outbound.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

// Nodes the layers may be touched at: the node count, never beyond the buffers.
size_t layer_nodes() {
  const WorkModelRecord& w = WorkModel;
  return size_t(std::clamp<int64_t>(w.node_count, 0, w.layer_capacity));
}

// Calls op(saved, live) for every field of the snapshot and its live value.
template <class Op>
void for_each_snapshot_pair(UndoSnapshotRecord& u, Op op) {
  WorkModelRecord& w = WorkModel;
  op(u.max_x, w.max_x);
  op(u.max_y, w.max_y);
  op(u.top_z, w.top_z);
  op(u.origin_x, w.origin_x);
  op(u.origin_y, w.origin_y);
  op(u.bottom_z, w.bottom_z);
  op(u.tool_position, ToolPosition);
  op(u.total_offset, WorkOffsets.total);
  op(u.pitch, w.pitch);
  op(u.nx, w.nx);
  op(u.ny, w.ny);
  op(u.paint_state, w.paint_state);
  op(u.state, w.state);
}

}  // namespace

void init_work_model_view() {
  WorkModelRecord& w = WorkModel;
  if (w.state == 0) {
    if (w.heights) std::fill_n(w.heights, layer_nodes(), float(w.top_z));
    w.low_z = w.bottom_z;
    w.state = DmfDataSettings.share_mode ? 2 : 1;
  }
  WatchNode.node_index = int64_t(w.node_count) + 1;
  center_view_on_work();
  fit_view_eye_distance();
  if (!DefineSettings.discoloration_mode) {
    DefineSettings.discoloration_lower = float(w.bottom_z);
    DefineSettings.discoloration_upper =
        float(w.bottom_z + (w.top_z - w.bottom_z) * 2.0 * (1.0 / 3.0));
  }
}

void fill_line_numbers() {
  if (DmfDataSettings.keep_line_numbers && WorkModel.line_numbers)
    std::fill_n(WorkModel.line_numbers, layer_nodes(), 0);
}

void fill_cell_bytes() {
  const size_t n = layer_nodes();
  if (WorkModel.cells_main) std::memset(WorkModel.cells_main, 0, n);
  if (DmfDataSettings.keep_undo_copy && WorkModel.cells_spare)
    std::memset(WorkModel.cells_spare, 0, n);
}

void save_undo_copy() {
  WorkModelRecord& w = WorkModel;
  if (!DmfDataSettings.keep_undo_copy || !w.heights_spare || !w.cells_spare) return;
  for_each_snapshot_pair(UndoSnapshot, [](auto& saved, const auto& live) { saved = live; });
  // From the current buffers to the other pair, chosen by the height pointer alone.
  const size_t n = layer_nodes();
  const bool current_is_main = w.heights == w.heights_main;
  std::memcpy(current_is_main ? w.cells_spare : w.cells_main,
              current_is_main ? w.cells_main : w.cells_spare, n);
  std::memcpy(current_is_main ? w.heights_spare : w.heights_main,
              current_is_main ? w.heights_main : w.heights_spare, n * sizeof(float));
}

void undo_work_model() {
  WorkModelRecord& w = WorkModel;
  UndoSnapshotRecord& u = UndoSnapshot;
  if (!DmfDataSettings.keep_undo_copy || !w.heights_spare || !w.cells_spare) return;
  // A snapshot that was never taken, or one the buffers cannot hold, is not restored.
  if (u.nx < 2 || u.ny < 2 || int64_t(u.nx) * u.ny > w.layer_capacity) return;
  const int old_nx = w.nx, old_ny = w.ny;
  const double old_origin_x = w.origin_x, old_origin_y = w.origin_y;
  for_each_snapshot_pair(u, [](auto& saved, auto& live) { std::swap(saved, live); });
  w.low_z = w.bottom_z;
  w.node_count = w.nx * w.ny;
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  if (w.nx != old_nx || w.ny != old_ny) {
    compute_mesh_step(1);
    // The centre is held relative to the origin: keep looking at the same place.
    shift_view_center_for_origin(w.origin_x != old_origin_x ? w.origin_x - old_origin_x : 0.0,
                                 w.origin_y != old_origin_y ? w.origin_y - old_origin_y : 0.0);
  }
  const bool current_is_main = w.heights == w.heights_main;
  w.heights = current_is_main ? w.heights_spare : w.heights_main;
  w.cells = current_is_main ? w.cells_spare : w.cells_main;
  if (w.line_numbers) std::fill_n(w.line_numbers, layer_nodes(), 0);
}

void coarsen_work_grid() {
  WorkModelRecord& w = WorkModel;
  const int k = DefineSettings.thin_count;
  if (k < 2 || w.nx < 2 || w.ny < 2 || !w.heights || !w.cells ||
      int64_t(w.nx) * w.ny > w.layer_capacity)
    return;
  // New count along one axis: every k-th node, plus the last one as an edge with ADD.
  auto thinned = [k](int last, int add_edge) {
    const int q = last / k;
    return (add_edge && q * k < last) ? q + 2 : q + 1;
  };
  const int old_nx = w.nx, last_col = w.nx - 1, last_row = w.ny - 1;
  const int nx = thinned(last_col, DefineSettings.thin_x_edge);
  const int ny = thinned(last_row, DefineSettings.thin_y_edge);
  if (nx < 2 || ny < 2) return;  // a work keeps at least 2 nodes along each axis
  w.pitch *= k;
  // In place: a destination index never exceeds its source index.
  for (int i = 0; i < ny; ++i) {
    const int64_t row = std::min<int64_t>(int64_t(i) * k, last_row);
    for (int j = 0; j < nx; ++j) {
      const int64_t col = std::min<int64_t>(int64_t(j) * k, last_col);
      const int64_t from = row * old_nx + col, to = int64_t(i) * nx + j;
      w.heights[to] = w.heights[from];
      w.cells[to] = w.cells[from];
      if (w.line_numbers) w.line_numbers[to] = w.line_numbers[from];
    }
  }
  w.nx = nx;
  w.ny = ny;
  w.max_x = w.origin_x + (nx - 1) * w.pitch;
  w.max_y = w.origin_y + (ny - 1) * w.pitch;
}
