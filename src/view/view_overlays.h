// Line drawings over the copied picture on the window: the work's bounding box, the light
// arrow, the zoom box, a pick cross and the projected work zero. draw_axis_gizmo (with the
// origin axes) is declared in run/outbound.h. Nothing is drawn without a context.
#pragma once

// The grid's bounding box, red dotted of width 2, clipped to the view.
void draw_work_box(void* dc);
// The light direction from the rotation centre, red dotted (width 2 when highlighted).
void draw_light_arrow(void* dc, int highlighted);
// The zoom box as a closed outline with the wide red pen.
void draw_zoom_box(void* dc, int x0, int y0, int x1, int y1);
// The pick cross: (x - 2, y) to (x + 2, y) and (x, y - 2) to (x, y + 2), red.
struct Surface;
void draw_cross_on(Surface& dc, int x, int y);
// The machine-zero and work-zero axes and the tool cross ("BASIC AXIS").
void draw_origin_axes_on(void* dc);
// The projected work zero of the origin axes, in client pixels.
void work_zero_screen_point(int& x, int& y);
// The chord count of an arc's path: ceil(length / pitch), at least 3; a pitch of 0, a
// negative or a non-finite one counts as 1.0, and the count stays within the int range.
int arc_chord_count(double length, double pitch);
