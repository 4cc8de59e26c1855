// The plan-view drawing of the current NURBS curve: the samples of the curve's sampling
// rule (with its start), projected and joined by lines, and the construction marker at the
// first point.
#pragma once
#include <array>
#include <vector>

// The points draw_nurbs_path projects, in the order drawn: the start of the curve, then
// every sample the runs cut, each turned by the active rotation and mirror, with the length
// offset on the machine-Z coordinate and, except in run mode 5, less the tool shift, then
// moved by the total work offset and, in X and Y, less the grid origin. A run of samples
// whose section of the curve projects off the window is given by its last point alone.
std::vector<std::array<double, 3>> nurbs_path_points();
// Draws the curve with the pen: the first point only becomes the previous point (with the
// construction marker when "CONSTRUCTION POINT" is on), every further one a line from the
// previous point.
void draw_nurbs_path(void* pen);
