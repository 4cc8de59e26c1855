/*
 * Cuts one tool position in a fixed order: prepare_tool_position supplies the job and the row
 * range, or refuses and ends the call; then one band is cut and its slot merged. WorkModel.state
 * becomes 2 only if CutStepResult.touched is set.
 */
#include "engine/radius_mill_kernel.h"

#include "engine/cut_kernel.h"
#include "engine/cut_position.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"

void cut_radius_mill(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                     int last_col, int last_row, double pitch, double cell_area, int run_mode,
                     int sub_step_index, double step_x, double step_y, int step_direction) {
  CutJobRecord job;
  int row0, row1;
  if (!prepare_tool_position(run_mode, sub_step_index, pitch, nx, ny, last_col, last_row,
                             step_direction, step_x, step_y, job, row0, row1))
    return;
  CutGridRefRecord grid;
  grid.heights = heights;
  grid.cells = cells;
  grid.line_numbers = line_numbers;
  grid.nx = nx;
  grid.ny = ny;
  grid.last_col = last_col;
  grid.last_row = last_row;
  grid.cell_area = cell_area;
  grid.pitch = pitch;
  // Not monotone in the distance: always the calling thread, over the whole rectangle.
  WorkerSlot& slot = CutWorkerPool.inline_slot;
  ensure_mark_room(nx);
  // One slot takes the whole range row0 to row1, so a single merge collects everything this cut
  // produced.
  slot.first_row = row0;
  slot.last_row = row1;
  cut_band(slot, job, grid, 1, step_x, step_y);
  int contact_before = 0;
  merge_slice_results(slot, grid, contact_before);
  if (CutStepResult.touched) WorkModel.state = 2;
}
