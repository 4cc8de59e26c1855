/*
 * Compares the two height layers node by node and weights each difference by the area the node
 * stands for; material cut away counts as negative.
 */
#include "engine/removed_volume.h"

#include <cstdint>

#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "engine/work_state.h"

void calc_removed_volume() {
  WorkModelRecord& w = WorkModel;
  w.removed_volume = 0.0;
  if (w.state == 0 || !DmfDataSettings.keep_undo_copy) return;
  if (!w.heights || !w.heights_main || !w.heights_spare) return;
  const UndoSnapshotRecord& u = UndoSnapshot;
  if (u.nx != w.nx || u.ny != w.ny || u.pitch != w.pitch) return;
  // The product is taken in 64 bits so that large node counts cannot overflow before the capacity
  // test.
  if (w.nx < 2 || w.ny < 2 || int64_t(w.nx) * w.ny > w.layer_capacity) return;
  const float* other = w.heights == w.heights_main ? w.heights_spare : w.heights_main;
  double volume = 0.0;
  for (int r = 0; r < w.ny; ++r) {
    const double row_area = (r == 0 || r == w.ny - 1) ? w.pitch_squared * 0.5 : w.pitch_squared;
    const int64_t base = int64_t(r) * w.nx;
    for (int c = 0; c < w.nx; ++c) {
      const double area = (c == 0 || c == w.nx - 1) ? row_area * 0.5 : row_area;
      const float diff = w.heights[base + c] - other[base + c];
      // With pitch_squared 0.25, a node lowered by 2 adds -0.5 inside the grid, -0.25 on an edge
      // and -0.125 at a corner.
      volume += double(diff) * area;
    }
  }
  w.removed_volume = volume;
}
