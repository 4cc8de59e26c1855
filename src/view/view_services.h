// Drawing operations of the view (the progress display is progress_window.h). Those the
// engine, the interpreter and the runs call are declared in engine/outbound.h,
// nc/outbound.h and run/outbound.h and defined here or in the view's own files; nothing is
// drawn in batch mode. repaint_work_region, redraw_tool and draw_position_cells also record
// their calls as side effects ("view:repaint", "view:redraw_tool", "view:position:<n>").
#pragma once
#include <cstdint>
#include <string>

#include "records/config_tools.h"


// The command panel's "Work" caption cell drawn raised on the window (on the screen context
// in use, else on one taken for it), after the work definitions; recorded as
// "view:work-cell".
void draw_work_cell(void* window);

