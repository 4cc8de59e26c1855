// Work-surface operations the shell's Work-menu commands call. Interfaces for now: the
// grid-offset workers arrive with the Work-menu issue.
#pragma once

// Replaces a node-count height map in place by its ball offset at radius (grown for a
// positive radius, shrunk for a negative one). For now the map is left as it is.
void dilate_height_map(float* heights, double radius);
// Ball offset of the whole work surface. For now nothing changes.
void offset_work_surface(float radius);
// The removed volume against the undo copy. For now 0.
double calc_removed_volume();
