// Report and output operations of the runs that the shell calls.
#pragma once
#include <string>

// The fast run loop. Interface for now: returns 0 without running.
int run_fast_machining(void* main_window);
// The recorded brush strokes as an NC program. Interface for now: writes nothing.
void write_paint_path_nc();
