// The current tool as the cutter sees it: set_current_tool makes a pocket of the tool
// table current (CurrentTool) and rebuilds its radial profile (ToolProfile) from scratch.
// Heights are above the tool tip; radii are distances from the tool axis, in mm.
#pragma once

// Makes pocket (0 = the tool a plug-in defined) current and rebuilds ToolProfile; with
// refresh_display also the tool-top colour and the tool outline; clearance_pitch > 0 grows
// the shank, the arbor and the attachment by ARBOR CLEARANCE. An undefined pocket changes
// only CurrentTool's tool record; a pocket outside the table changes nothing.
// Writes: CurrentTool, ToolTable.
void set_current_tool(int pocket, int refresh_display, double clearance_pitch);
// The clearance margin and the required-length check radii (also at every run start).
void set_tool_clearance_margins();
// The running floors from the finished profile (set_current_tool and
// set_tool_clearance_margins call it last).
void set_running_floors();
// A holder diameter grown by ARBOR CLEARANCE (a number c: d + 2c; YES: by the pitch).
float arbor_clearance_diameter(float diameter);
// Oval tool: the radius at which the corner arc touches the ellipse, or 0.
double oval_corner_contact(double e, double f, double r, double d);

// The height above the tip of the tool's underside at the offsets (dx, dy) from its axis,
// by the zones of ToolProfile (1 to 6); +infinity where no part of the tool is.
double tool_underside_height(double dx, double dy);
// Zones 4 to 6 alone, as the cutting kernels use them: the neck and shank at rho (for
// rho_sq within shank_radius_sq), the holder section under rho, and the attachment step
// over the offsets ax = |dx|, ay = |dy|; +infinity where that part has no section.
double tool_neck_height(double rho, double rho_sq);
double tool_holder_height(double rho, double rho_sq);
double tool_attachment_height(double ax, double ay);
