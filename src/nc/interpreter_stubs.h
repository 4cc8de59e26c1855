// Interpreter operations that the block parser and next_motion call and that are completed
// together with NURBS curves. Until then each has the least effect its callers need.
#pragma once
#include <array>

// Reads a NURBS block from pos of the current line on (knot letter "K" for G6.2, "Q" for
// G132) and the lines that continue it. No effect for now: the parser sets motion 132 and
// ends the block.
void parse_nurbs_block(int pos, char knot_letter);
// The control points of the current NURBS curve through the active rotation and mirror.
// No effect for now (there are no curves yet).
void transform_point_list();

// Length of the current NURBS curve along its spans; 0 while there are no curves.
double nurbs_total_length();
// Control points of the current NURBS curve (program coordinates); none for now.
int nurbs_control_point_count();
std::array<double, 3> nurbs_control_point(int index);
