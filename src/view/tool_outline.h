// The tool's wire model in the main view (ToolOutline, ToolBlitRect). alloc_tool_outline,
// refresh_tool_display (engine/outbound.h), project_tool_outline, draw_tool and redraw_tool
// (run/outbound.h) are defined in tool_outline.cpp with these.
#pragma once
#include "records/config_tools.h"

// The model of the current tool with the arbor given (not in batch mode, nor with the tool
// display off).
void build_tool_outline(ArborRecord arbor);

// Frees the model's arrays (the main window's destruction); not in batch mode.
void free_tool_outline();
// ToolBlitRect from the projected model: every point and attachment corner, in plan view
// also the box of every ring's circle.
void tool_screen_bounds();
