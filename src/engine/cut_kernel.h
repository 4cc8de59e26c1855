// The cutting kernel of every ordinary tool type: cut_rows lowers the nodes of a band of
// grid rows under the tool of CutJob and records what each cut means (cell byte, line
// number, interference tests, required lengths, volume, watch node, re-projection). It is
// also the body of the cutting workers. The node operations below are shared with the
// radius-mill and scribing kernels.
#pragma once
#include <cstdint>

#include "records/engine_cut.h"
#include "records/engine_workers.h"

// Every kernel reads its inputs from the engine's records (CutGridRef, CutJob, ToolProfile,
// CurrentTool, WorkModel, WatchNode) and from CutContext, which the run fills; what it
// shows goes to the context's node sink.

// Cuts the slot's rows once (threaded 0), or runs the worker protocol around that cut until
// the slot is told to quit (threaded 1). Returns 0.
int cut_rows(WorkerSlot* slot);

// Bit 0 of the node and of its neighbours inside the grid (WorkModel's current cells).
void mark_node_neighbours(int64_t index, int col, int row);
// Writes the NC line number of the move being cut (CutContext.line_value: negated for a
// move inserted by radius compensation) into *line_slot.
void tag_line_number(int32_t* line_slot);
// Raises InterferencePoint by an interfering point at squared distance dist_sq from the
// axis whose surface height is surface_z, with the tip at tip_z.
void record_interference_distance(double dist_sq, double surface_z, double tip_z);

// For the kernels and the dispatch:
// One band of a cut: the slot's rows of `job` on `grid`. radius_mill selects the
// radius-mill rules, with (mill_step_x, mill_step_y) the step just made.
void cut_band(WorkerSlot& slot, const CutJobRecord& job, const CutGridRefRecord& grid,
              int radius_mill, double mill_step_x, double mill_step_y);
// Merges a finished band into the records (call in slice order, starting with
// contact_before 0) and applies its deferred neighbour marks to grid's cells; next is the
// band cut after it (null: none), whose first row takes only the marks on nodes it did not
// lower.
void merge_slice_results(WorkerSlot& slot, const CutGridRefRecord& grid, int& contact_before,
                         const WorkerSlot* next = nullptr);
// Widens InterferencePoint by a band's extremes, when it recorded any, for the current tool
// at the context's position.
void record_interference_extremes(const InterferenceExtremes& e);
// merge_slice_results without the marks: a band's results into the records.
void merge_band_results(const SliceResults& s, int& contact_before);
// Every slot's deferred-mark rows hold at least nx columns (grown only).
void ensure_mark_room(int nx);
// The deferred neighbour marks of a finished band of rows first_row..last_row onto grid's
// cells, as merge_slice_results applies them (next: the marks of the band cut after it,
// which starts at next_first_row; null: none); shown: the marked nodes also grow the area
// to repaint. The flags are cleared.
void apply_band_marks(DeferredMarks& m, int first_row, int last_row, const CutGridRefRecord& grid,
                      const DeferredMarks* next, int next_first_row, bool shown);
// Marks of nx columns, none flagged and no first row kept.
void prepare_band_marks(DeferredMarks& m, int nx);
// The cut-direction class folded into a cut direction (the rule of one node).
int combine_cut_direction(int direction, int node_class);
