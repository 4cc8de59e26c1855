// The hand tools on the work under the cursor: welding raises it, the grinder and the
// sandpaper lower it, the brush marks cells and the spatula clears the marks. Each call
// reshapes or paints along the way from the last stroke cell, re-projects and repaints only
// what changed and records the stroke point (StrokeBuffer).
#pragma once

// A hand-tool step under the cursor: kind 1 welding, 2 grinder, 3 sandpaper; dz the
// height change in mm, width in mm.
void hand_tool_stroke(void* window, int kind, double dz, double width);
// The brush (MouseState.brush_drag set) or the spatula, width in mm.
void apply_paint_brush(void* window, double width);
