// The drawing of the current NURBS curve: the samples of the curve's sampling rule (with its
// start), projected and joined by lines, and the construction marker at the first point.
#pragma once
#include <array>
#include <vector>

// The points draw_nurbs_path projects, in the order drawn: the start of the curve, then
// every sample the runs cut, each turned by the active rotation and mirror, with the length
// offset on the machine-Z coordinate and, except in run mode 5, less the tool shift, then
// moved by the total work offset and, in X and Y, less the grid origin. A run of samples
// whose section of the curve projects off the window is given by its last point alone.
std::vector<std::array<double, 3>> nurbs_path_points();
// Draws the curve on ViewSurface.window_dc with pen (a Pen of GdiResources) inside the view
// rectangle on a transparent background: the first point only becomes the previous point
// (with the 3 x 3 construction marker when "CONSTRUCTION POINT" is on), every further one a
// line from the previous point, its last pixel left out. The surface's pen, background mode
// and clip come back afterwards. A result run's curve is drawn the same way on the surface
// that keeps its path (result_path_surface). Nothing in batch mode or without a pen.
void draw_nurbs_path(void* pen);
