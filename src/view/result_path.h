// The path of a result run (run mode 3) is drawn on the window while the run cuts, and the
// run's end redraws the whole result over it. So the path is also drawn on a surface of its
// own, kept for the run, from which the end draws it again over the result
// (draw_result_path and forget_result_path are declared in run/outbound.h).
#pragma once

struct Surface;

// The surface that keeps the path of the result run drawing now: the size of the back
// buffer, transparent where nothing was drawn (every pen's pixel is opaque). Made at its
// first use in a run, and begun anew when the projection differs from the one its path was
// drawn under (a view turned while the run was parked). Null outside a result run, in batch
// mode and without a back buffer.
Surface* result_path_surface();
