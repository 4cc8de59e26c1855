// Work-surface operations the shell's Work-menu commands call. Interfaces for now: the
// grid-offset workers arrive with the Work-menu issue.
#pragma once
#include <cstdint>
#include <vector>

// Screen points of the polygon fill of the work drawing: max(nx, ny, 300) + 3 points, x
// and y each.
struct PolygonBufferRecord {
  std::vector<int32_t> points;
};
extern PolygonBufferRecord PolygonBuffer;

// Replaces a node-count height map in place by its ball offset at radius (grown for a
// positive radius, shrunk for a negative one). For now the map is left as it is.
void dilate_height_map(float* heights, double radius);
// Ball offset of the whole work surface. For now nothing changes.
void offset_work_surface(float radius);
// The removed volume against the undo copy. For now 0.
double calc_removed_volume();
