// Report and output operations of the runs that the shell calls.
#pragma once
#include <string>

// The recorded brush strokes as an NC program. Interface for now: writes nothing.
void write_paint_path_nc();
