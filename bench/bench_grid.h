// The work grid of a whole-grid benchmark: nx by ny nodes at `pitch`, node (0, 0) at the
// origin, without the undo copy and line numbers. False when the grid cannot be had.
#pragma once
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/engine.h"

inline bool make_bench_grid(int nx, int ny, double pitch) {
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 0;
  WorkModelRecord& w = WorkModel;
  w.nx = nx;
  w.ny = ny;
  w.last_col = nx - 1;
  w.last_row = ny - 1;
  w.node_count = nx * ny;
  w.pitch = pitch;
  w.pitch_squared = pitch * pitch;
  w.max_x = w.last_col * pitch;
  w.max_y = w.last_row * pitch;
  if (!alloc_work_grid(1)) return false;
  w.allocated = 1;
  return true;
}
