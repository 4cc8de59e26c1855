// Read-only questions about the current work surface, asked without cutting: the tip height
// at which the tool clears the surface at a point (drop cutter), the first node above a
// level inside a rectangle (where a rapid move would enter material), and the highest
// surface a move passes over. They read the grid, WorkOffsets.total, CurrentTool.shift and
// ToolProfile, and change nothing.
#pragma once

// The lowest tip height, not below point[2], at which the tool stands clear of every node
// within its reach. point: X and Y in grid coordinates (relative to the grid origin, work
// offset included), Z a tip height in the grid's height frame. Off the grid: point[2].
float tool_clearance_height_at(const double point[3]);

// 1 and out = the program XY of the first node (lowest row first, then lowest column) of
// the rectangle spanned by the program XY points a and b whose height is strictly above
// the tip level of the program Z z; else 0. Always 0 without a work and in the path
// display run modes (4 and above).
int find_node_above_level(const double a[2], const double b[2], double z, double out[2]);

// The highest height the surface presents to the move from a to b (program points): for a
// move parallel to an axis in XY (or a pure Z move) the largest clearance height of its
// samples one move pitch apart, -9999999 when every sample misses the grid; for an oblique
// move the highest node of its box grown by the tool's reach (the larger program Z of a
// and b when the box misses the grid).
float max_surface_height_along_move(const double a[3], const double b[3]);

// The reach of the queries around the tool axis, by CheckModes.arbor and the holder.
double surface_query_reach();

// DefineSettings.move_pitch, or 1.0 when it is not above 0.
double effective_move_pitch();
// The smallest count not below length / pitch, at least 1 and at most INT32_MAX (a pitch
// not above 0 counts as 1.0).
int step_count(double length, double pitch);
