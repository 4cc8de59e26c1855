// The edits of the whole work grid: ball offsets of the painted part, raising the heights,
// the Z clamp, the trim to an XY box, quarter turns and mirrors, the move, and the flip and
// press of a loaded work. Each runs on an existing work after save_undo_copy; the source of
// an edit that needs the work as it was is the undo copy (the other buffer) when it is kept,
// else the layer itself or a temporary copy.
#pragma once

// The spherical (direction 1) or flat offset of value r around every painted node: nodes
// within |r| rise (r > 0) or sink (r <= 0) to the ball over the painted node. The inside kind
// changes only painted nodes. One progress step, pump and Esc poll per grid node; Esc
// (outside batch mode) stops with the nodes done kept. false with the work untouched when
// the ball table or the temporary copy cannot be had ("Memory over! Try again!").
bool ball_offset_inside_paint(float r);
bool ball_offset_from_paint(float r);
// Every height (the painted ones) + r, their cells and line numbers cleared; the top
// follows, and for r < 0 the bottom and the low point follow the lowest height.
void raise_work_heights(float r);
void raise_painted_heights(float r);
// The Z clamp by XyzCutSettings; then the top is "Z-Cut VALUE", the bottom and the low
// point "Z-Min VALUE".
void clamp_work_heights();
// Keeps the nodes inside the box (node indices rounded as the dialog shows them) packed with
// the new row length, then the Z clamp when it changes something. false when the box holds
// fewer than 2 × 2 nodes (nothing changed).
bool trim_work_model(double xmin, double ymin, double xmax, double ymax);
// WorkEditSettings.rotate_mode 1 to 5; the maximum corner from the old counts (the caller
// exchanges nx and ny for modes 1 and 3 with finish_quarter_turn). false for another mode
// or without memory for the temporary copy (nothing changed).
bool rotate_mirror_work_model();
// nx and ny exchanged, the last column and row, the node count and the maximum corners.
void finish_quarter_turn();
// WorkEditSettings.move_mode 1 (shift) or 2 (place the minimum corner); false for another.
bool move_work_model();
// Turns the work over in X (1), Y (2) or both (3) onto a base 10 above the old bottom,
// keeping the cell bits ReverseSettings names; the top and WorkBox.zmax are the highest new
// height, the state 1 for a uniform uncut block, else 2. false without memory or for another
// direction (nothing changed).
bool flip_press_work_model(int direction);
// The counts, node count, coordinate table, pitch square, state and top after a change of
// the grid: state 1 (2 in share mode), 2 when a height differs from the top or a cell is set.
void refresh_work_state();

// Test seam: the next n temporary allocations of these edits fail (0 none).
void work_edit_inject_alloc_failure(int n);
