// The paint and pen commands of the Work menu and the removed volume: paint every cell
// (kCmdPaintAll), remove the paint (kCmdRemovePaint), remove a pen colour
// (kCmdRemovePenColor) and show the volume removed since the undo copy (kCmdRemovedVolume).
// None takes an undo copy.
#pragma once
#include <cstdint>
#include <string>

#include "records/command_ids.h"

// Without a work each ends at once and sets WorkEditOutcome.failed.
void paint_all_command(void* window);
void remove_paint_command(void* window);
// Batch mode: the pen (1 to 7, 8 all) from the argument; else dialog 219.
void remove_pen_command(void* window, intptr_t argument);
void removed_volume_command(void* window);
// The volume as dialog 220 shows it: "%.3f (Cubic mm)", or in cubic metres "%f (Cubic m)".
std::string removed_volume_text(double mm3, bool cubic_m, bool english);
