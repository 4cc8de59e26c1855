// Offsetting a height grid by a radius r: each node takes the highest point of the balls of
// radius r on the surface around it (r > 0 grows, r < 0 shrinks with the lower half), or in
// the plain kind the highest (lowest) height within the disc of radius |r|. The rows are
// split into "threadno" bands, each on its own thread, while the calling (GUI) thread shows
// progress, pumps messages and polls Esc.
#pragma once
#include <cstdint>

struct ThreadBand;

// Offsets the current work heights by r, reading the undo copy the caller has just taken
// with save_undo_copy (or a temporary copy without one); then top_z (and for r < 0 low_z
// and bottom_z) from the nodes with data, and the paint, the cells and the line numbers
// cleared. WorkEditSettings.offset_direction 1 is the ball kind, any other the plain kind.
// Returns 1; 0 with the work unchanged when the temporary memory cannot be had ("Memory
// over! Try again!" box, a log line in batch mode).
int offset_work_surface(float r);
// Offsets node_count heights in place through a temporary copy; 1, or 0 as above.
int dilate_height_map(float* heights, float r);
// Offsets input into output (different arrays of node_count heights) over the bands; nodes
// at -100000 or lower keep their output. Esc (outside batch mode) stops the offset: the rows
// not reached keep their output. Returns 1 when it ran to the end or was stopped, 0 when its
// tables cannot be had (output untouched).
int dilate_height_map_threaded(float* output, const float* input, float r);
// Band i of n over ny rows: ny * i / n to ny * (i + 1) / n.
void offset_band_rows(int ny, int i, int n, int& first_row, int& end_row);
// The band's work; the thread routine of the bands, or run on the calling thread.
void dilate_rows_worker(ThreadBand* band);

// Test seam: the next n allocations of the offset's temporary memory fail (0 none).
void offset_inject_alloc_failure(int n);
