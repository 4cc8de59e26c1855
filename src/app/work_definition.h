// The two work definitions of the Work menu: kCmdDefineWorkTwoPoints (dialog 148, the two
// corners of WorkBox) and kCmdDefineWorkFromOrigin (dialog 275, a box of the "INITIAL
// SIZE2" sizes placed from the work-coordinate origin). Both settle the pitch, make a new
// uncut work at its top, place the tool by "NEW CONTROL POINT", write that key back to the
// INI file and show the work. The main window calls them for those two commands and
// returns 0.
#pragma once
#include <cstdint>

#include "records/command_ids.h"

// Reversed corners (a maximum not above its minimum, X before Y before Z, the first only)
// and a fixed pitch not above 0 or not finite are reported and change nothing; a grid that
// cannot be had leaves no model and clears the view. Outside batch mode the Work cell is
// redrawn on every exit, Cancel included.
void define_work_two_points(void* window);
// Leaves the work offset, the menu checks and the Work cell alone (also on success); a
// failed allocation redraws the Work cell.
void define_work_from_origin(void* window);
