// The mouse's view drags (turn, tilt, zoom, pan), the wheel zoom and the light drag, and
// the node search under a screen point. Nothing happens without a work.
#pragma once
#include <cstdint>

// One mouse move of a view drag: MouseState.mode 11 turns or tilts, 12 zooms, any other
// pans. The cursor is read from the window; PickState.cursor is the anchor.
void drag_view(void* window);
// Zooms by whole wheel notches: n > 0 in by 1.1^n, else out by 1.1^-n.
void wheel_zoom(void* window, int notches);
// One mouse move of a light drag.
void drag_light(void* window);
// The light vector from the vertical light drag's working values (update_light_direction 2).
void light_from_view_plane_tilt();
// The mesh node nearest to a screen point on the frontmost cell holding it; col -1, row 0
// when none (outside the view, or over no cell).
void find_node_at_screen_point(int x, int y, int& col, int& row);
// The radius of the circle through three points; 100000.0 when they are collinear.
double three_point_radius(const float p1[3], const float p2[3], const double p3[3]);
