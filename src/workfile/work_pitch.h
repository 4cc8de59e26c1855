// The grid pitch of a new work box: the fixed "PITCH(WORK)", or with "AUTO" the finest
// pitch of a fixed list whose grid over WorkBox stays within the node limit.
#pragma once

// Settles DefineSettings.work_pitch and copies it into WorkModel.pitch; with an automatic
// "PITCH(MOVE)" DefineSettings.move_pitch becomes the work pitch times the move factor.
// Automatic mode: for each candidate p, finest first, the node counts per axis are
// max(2, trunc(extent * (1 / p) + 1.5)) in double, and the first p whose counts multiply
// (in single precision) to at most DefineSettings.work_node_limit is taken; a count that
// does not fit in an int never qualifies; when none qualifies the pitch stays. A pitch not
// above "MINIMUM PITCH(WORK)" (when that is above 0) becomes the minimum, in this mode
// only. The callers size the grid, set WorkModel.pitch_squared and the tool profile.
void choose_work_pitch();
