// Whole-grid operations on the allocated work: a new work becomes an uncut block, the cell
// and line-number layers are cleared, one undo copy is kept and swapped back and forth,
// and the grid is thinned to every k-th node.
#pragma once

// A grid of state 0 becomes an uncut block at top_z (state 1, or 2 in share mode); any
// other keeps its heights. Then clears the watch node, centres the view, sets the eye
// distance and (unless DISCOLORATION MODE is on) the discoloration levels.
void init_work_model_view();
// Clears the line-number layer (when line numbers are kept).
void fill_line_numbers();
// Clears the main cell buffer and, with the undo copy, the spare one.
void fill_cell_bytes();
// Copies the current work into the undo copy (only with keep_undo_copy).
void save_undo_copy();
// Exchanges the current work with the undo copy (only with keep_undo_copy); a second call
// redoes. The restored work has no line numbers. The caller refills coord_table.
void undo_work_model();
// Keeps every THIN COUNT-th node in place (with the last column or row as an extra edge
// when THIN X-EDGE or THIN Y-EDGE is ADD); sets nx, ny, pitch, max_x and max_y. The caller
// sets the derived values and the coordinate table.
void coarsen_work_grid();
