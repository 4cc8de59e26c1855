// The volume the work gained or lost since its undo copy was taken.
#pragma once

// Sets WorkModel.removed_volume to the current heights minus the undo copy, integrated by
// the trapezoidal rule over the nodes (an edge node counts half, a corner a quarter). It
// stays 0 without a work, without an undo copy, and when the copy no longer has the live
// grid's node counts or pitch (after a thinning or a quarter turn).
void calc_removed_volume();
