// The current tool as the cutter sees it, and the operation that makes a pocket current.
#pragma once

// The tool's radial profile; rebuilt by set_current_tool. Heights are above the tool tip.
struct ToolProfileRecord {
  double corner_center_height = 0.0;  // height of the corner-arc centre
  double outer_section_height = 0.0;  // height where the outermost holder section begins
};
extern ToolProfileRecord ToolProfile;

// Makes a pocket current (0 the plug-in tool, 1.. the magazine pockets): copies its
// records, shift and pen into CurrentTool and rebuilds ToolProfile. refresh_display
// non-zero also updates the tool display; clearance_pitch above 0 grows the holder by the
// clearance. A pocket without a tool copies only its (undefined) tool record.
void set_current_tool(int pocket, int refresh_display, double clearance_pitch);
