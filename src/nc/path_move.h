// The move as cut, drawn and accounted: NcMove after the tool length offset, the active
// G68 rotations and the G51.1 mirror.
#pragma once
#include <array>

// Derives PathMove from NcMove once after every next_motion call that yields a move. Also
// completes a G69 cancel, zeroes end coordinates below 1e-6 (in NcMove too), turns the arc
// data of NcMove with the rotation and mirror, and swaps the arc direction (and the
// compensation side) when a mirror on one plane axis reverses it.
void make_path_move();

// Turns p in place on the axes (a, b) of the triple about centre q (in triple order); with
// a rotation axis word (first level) the turn is about the origin and q is added, the third
// axis included.
void rotate_point_in_plane(std::array<double, 3>& p, const std::array<int, 3>& axes, double c,
                           double s, const std::array<double, 3>& q);
// Turns a direction on the axes (a, b) of the triple.
void rotate_vector_in_plane(std::array<double, 3>& v, const std::array<int, 3>& axes, double c,
                            double s);
// One point through the active rotation levels (last first) and the mirror.
void transform_point(std::array<double, 3>& point);
// Every control point of the current NURBS curve in place through the same rotation and
// mirror (the check's extents; the runs and the drawing transform each sample instead).
void transform_point_list();
