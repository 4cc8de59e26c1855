// The work a probe subcommand defines from a box, as the work-definition commands define
// one: an uncut block over the box at the given pitch.
#pragma once

// box: XMIN YMIN ZMIN XMAX YMAX ZMAX. nx = max(2, trunc((XMAX - XMIN) / pitch + 1.5)) and ny
// likewise; the maximum corner moves onto the grid; the top is ZMAX. Runs the creation
// sequence of a new work. Returns 1, or 0 for a pitch not above 0, a box that is not
// finite, a grid beyond the int range or one whose memory cannot be had.
int define_box_work(const double box[6], double pitch);
