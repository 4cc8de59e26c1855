// The camera and the grid mesh of the view: projection of grid points to the screen, the
// fit and centring of the work, the octant and painter's order, the mesh step and the
// cached screen points of the mesh nodes with the visible range. Outside batch mode only,
// except project_point, project_point_int, screen_to_view_plane and round_to_units.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Outside batch mode: the node's new screen point into NodeScreenCache, DirtyRect grown by
// it (and by the old point when the node lies on the drawn mesh).
void reproject_node(int col, int row, int64_t index, float height);
// project_point (view_services.h) with 32-bit results (saturated to the int32 range).
void project_point_int(double x, double y, double z, int32_t* screen_x, int32_t* screen_y);
// True when every point projects into the client rectangle's outside on one side (with a
// margin of a few pixels), so no line among the points' convex hull can show: the points
// project as a hull only where the projection is affine or all of them lie before the
// eye, otherwise (and for an empty client rectangle) false.
bool projected_hull_off_client(const std::vector<std::array<double, 3>>& points);
// The grid point on the plane through the rotation centre facing the viewer.
void screen_to_view_plane(int px, int py, double p[3]);
// Octant 0 to 11 of a turn angle.
int view_octant(double turn);
// A length as a count of the controller's least input increment, half away from zero.
int round_to_units(double length);
void set_rotation_center_at_node(int col, int row);
// The rotation centre at the view-plane point the last pick recorded under the cursor
// (PickState.view_plane_point).
void set_rotation_center_at_cursor();
// Mode 1: DefineSettings.light_vector from the light's azimuth and its angle from +Z
// (ViewState.light_angles). Mode 2: from the vertical light drag's working values, and the
// angles back from the vector.
void update_light_direction(int mode);
// Painter's order fields of GridView from ViewState.turn.
void set_draw_order();
// Sets ViewSurface's client and view rectangles (the panel's left column and NC strip
// taken off), the view size and the screen centre for a client of w x h pixels.
void set_view_rect_from_client(int w, int h);
