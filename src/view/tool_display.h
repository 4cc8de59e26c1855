// The tool display's contents: the parameter lines of a tool as status cells, its scaled
// side silhouette with the holder, the magazine strip of 11 pots and the dialog's title.
// Nothing is drawn in batch mode.
#pragma once
#include <string>

#include "platform/canvas.h"
#include "records/config_tools.h"

// A point of a silhouette list: pixels right of the tool axis and up from the tip.
struct ProfilePoint {
  int x = 0, y = 0;
};
constexpr int kProfilePointsMax = 48;  // 41 for the radius mill's circle, 11 for the others

// The point lists of the silhouette (11 evaluations, the radius mill's circle 41), each
// coordinate trunc(value * scale + 0.5), a point appended only when it differs from the one
// before. Return the count.
int corner_arc_points(int kind, ProfilePoint* out, double scale);
int oval_corner_points(double diameter, double a, double b, ProfilePoint* out, double scale);
int concave_corner_points(double r, ProfilePoint* out, double scale);
int tslot_corner_points(double r, ProfilePoint* out, double scale);
// The list as a polyline at (x0 + x, y0 - y); the left one its mirror walked last to first.
void draw_profile_right(Surface& dc, int x0, int y0, int count, const ProfilePoint* points);
void draw_profile_left(Surface& dc, int x0, int y0, int count, const ProfilePoint* points);

// Moves the line 15 pixels down and draws the label's four bytes with "=%6.2f" of value as
// a bordered status cell.
void draw_tool_parameter_line(Surface& dc, int label, CanvasRect& line, double value);
// The title text of a tool (type name, holder note, table path, move pitch, " *").
std::string tool_window_title(const ToolRecord& tool, const ArborRecord& holder);
// The parameter lines of one tool in the column whose left edge is area.left, and the
// dialog's title.
void draw_tool_parameters(Surface& dc, const CanvasRect& area, int pocket, ToolRecord tool,
                          ToolLength length, ArborRecord holder);
// The side view of the current ToolProfile in rect (the caller made the pocket current
// with clearance pitch 0).
void draw_tool_silhouette(Surface& dc, const CanvasRect& rect, int pocket, ToolRecord tool,
                          ToolLength length, ArborRecord holder, float shift, int pen);
// The dialog's surface: modes 1 and 3 the spindle tool large with its lines, then the
// strip; any other mode the strip only. Ends with the spindle tool current again (in a run
// exactly as it was).
void paint_tool_window(int mode);
void paint_tool_window_on(Surface& dc, int mode);
