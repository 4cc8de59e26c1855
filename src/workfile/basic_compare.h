// The work compared node by node with the basic model (BasicModel.heights on the work grid,
// -100000 where it has no data): the difference marks, their spreading over a radius and
// the measurement at the picked node.
#pragma once
#include <cstdint>

// DifferenceMarkCode from DefineSettings.difference_pen.
void prepare_difference_mark_code();
// One cell byte marked or unmarked with the difference colour: the paint bit ("PENKI"), or
// the pen of DifferenceMarkCode keeping the bits 0xB1. Setting makes the work's paint
// state and state 2. Clearing a pen clears only that pen.
void set_difference_mark(uint8_t& cell);
void clear_difference_mark(uint8_t& cell);
// The difference paint over the whole grid: a node whose model height departs from the
// work by more than DefineSettings.difference_margin on the chosen side ("HEIGHT"), or whose
// model offset along its normal by the margin lies beyond the work ("NORMAL"), is marked
// and its flag (one per node, cleared first) set to 1; with DIFFERENCE KEEP SAME COLOR at
// its default the other compared nodes are unmarked. Nodes without model data are left.
// 0 done; -1 nothing changed (no usable basic model, or the memory of the normal offset's
// copy cannot be had: "Memory over! Try again!" / "Work Size").
int mark_basic_model_difference(int32_t* flags);
// Widens existing marks: target 99 the paint bit, 1 to 7 that pen; every node within radius
// (in space, the work heights) of a source node in a snapshot of the cells is marked. 1, or
// 0 with nothing changed when the snapshot cannot be had (the box as above).
int spread_marks_by_radius(int target, double radius);
// The same from the nodes whose flag is set.
int spread_flagged_cells_by_radius(int target, double radius, const int32_t* flags);
// The measurement at PickState's picked node with the model in memory: the height
// difference (work minus model) and the signed nearest distance to the model, with the
// model point and the nearest point (grid coordinates from the origin). 0 measured; 1 no
// pick or outside the grid (or no model); 2 no model data at the node.
int measure_difference_at_cell(float& difference, float& nearest, double model_point[3],
                               double nearest_point[3]);
// The entry of the picking: the model in memory when held on the work grid; else a plain
// work-model file passing the header checks is read (only the rows needed; 2 to 4 its grid
// differs as check_dmf_grid_compatible says); any other named file is loaded into memory
// first (failure 1).
int measure_basic_model_difference(float& difference, float& nearest, double model_point[3],
                                   double nearest_point[3]);
