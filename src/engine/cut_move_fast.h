// The fast run's cut of a whole move in one pass: every node the move can reach takes the
// lowest height of the tool's underside anywhere along the move (the exact envelope), in
// place of one cut per sub-step. GUI thread only; no volume, clearance contact, cut
// direction, chip-width, edge-length or attachment test.
#pragma once
#include <cstdint>

// Cuts PathMove (a horizontal line or XY arc with any tool; a ramp or XZ/YZ arc with a
// ball) on the grid. Returns 0, or -1 for an arc left to sub-steps (an XZ/YZ arc that is
// not monotone along the plane's horizontal axis, or whose radius is below the ball's).
// Writes: the layers, CutStepResult, DirtyRect (run mode 2), WatchNode.hit,
// WorkModel.paint_state, WorkModel.state, InterferencePoint, NcMove (radius sign).
int cut_move_fast(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double pitch, int run_mode);

// The absolute height of the tool's underside at distance d from the axis (d_sq = d^2)
// with the tip at tip_z (centre_z = tip_z + the corner centre height): the cutting part,
// the neck and the holder; beyond them the side line. Single precision.
float tool_profile_height(double tip_z, double centre_z, double d, double d_sq);
float tool_profile_height_sq(double tip_z, double centre_z, double d_sq);
