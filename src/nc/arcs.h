// The geometry of circular arcs in the plane of NcModalState: radii, unit radius vectors,
// sweep and arc length from NcMove.start, end and centre.
#pragma once

// From NcMove.start, NcMove.end and NcMove.centre (plane components): both radii, the
// unit radius vectors, NcMove.arc_cross, the sweep (motion 2 clockwise, 3 counter-
// clockwise; start = end in the plane is a full circle) and the arc length. With
// check_tolerance, radii that differ by "R-TOLERANCE" or more, or a zero radius with start
// and end apart, set NcStatus.error_code 1. A zero radius gives sweep and length 0.
void finish_arc_geometry(int motion, bool check_tolerance);
