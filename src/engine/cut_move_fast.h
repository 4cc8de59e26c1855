// The fast run's cut of a whole move in one pass: every node the move can reach takes the
// lowest height of the tool's underside anywhere along the move (the exact envelope), in
// place of one cut per sub-step. GUI thread only; no volume, clearance contact, cut
// direction, chip-width, edge-length or attachment test.
#pragma once
#include <cstdint>

// Cuts the context's path move (a horizontal line or XY arc with any tool; a ramp or XZ/YZ
// arc with a ball) on the grid. Returns 0, or -1 for an arc left to sub-steps (an XZ/YZ arc
// that is not monotone along the plane's horizontal axis, or whose radius is below the
// ball's). An arc of negative radius is the arc of the opposite start direction.
// Shows the nodes it lowers through the context's sink (run mode 2).
int cut_move_fast(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double pitch, int run_mode);

// The absolute height of the tool's underside at distance d from the axis (d_sq = d^2)
// with the tip at tip_z (centre_z = tip_z + the corner centre height): the cutting part,
// the neck and the holder; beyond them the side line. Single precision.
float tool_profile_height(double tip_z, double centre_z, double d, double d_sq);
float tool_profile_height_sq(double tip_z, double centre_z, double d_sq);

// One sub-step position of a move, as cut_at_tool_position's set-up finds it: the tip in
// grid terms and the node rectangle (clipped), or `reaches` 0 when the tool cannot touch
// the grid there.
struct FlatStepCut {
  double x = 0.0, y = 0.0, z = 0.0;
  int reaches = 0;
  int row0 = 0, row1 = -1, first_col = 0, last_col = -1;
  int centre_col = 0, next_col = 0, centre_in = 0, next_in = 0;
};

// The sub-step positions of one move of a flat-bottomed tool whose tip heights, as single
// precision, fall or rise strictly from one position to the next, cut in one pass: every
// node within the edge radius of a position takes the lowest of those tip heights (the
// same nodes, heights, pen bytes and line numbers as one cut per position where only the
// cutting part can reach the material and nothing is tested). lowered_last: the nodes the
// last position would lower after the others. Returns the nodes lowered (0: untouched),
// or -1 when the heights are not strictly monotone or a position is not finite (nothing
// cut).
int64_t cut_flat_sub_steps(const FlatStepCut* steps, int n, int64_t& lowered_last);
