// Report and output operations of the runs that the shell calls.
#pragma once
#include <string>

// The recorded hand-tool strokes (StrokeBuffer) as an NC program written to
// NcOutputState.stroke_nc_path: per stroke a rapid to 5 mm above its first point, a feed
// descent and feed moves through its points, a retract to the tool's Z between strokes;
// values as integers of 1/ControllerDef.unit_count mm, the fraction dropped. Nothing when
// no point is recorded. Written under a temporary name and renamed; on a failure "Write
// protect" captioned with the path and the old file kept. Returns 1 written, 0 not.
int write_paint_path_nc();
