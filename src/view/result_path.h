// The path of a result run (run mode 3) is drawn on the window while the run cuts, and the
// run's end redraws the whole result over it. So the path is also drawn on a surface of its
// own, kept for the run, from which the end draws it again over the result
// (draw_result_path and forget_result_path are declared in run/outbound.h). It stays kept
// after the end, until the next run begins, so that a redraw of the same work (after a
// refused work load) can draw it over the work again while it was still shown.
#pragma once

struct Surface;

// The surface that keeps the path of the result run drawing now: the size of the back
// buffer, transparent where nothing was drawn (every pen's pixel is opaque). Made at its
// first use in a run, and begun anew when the projection differs from the one its path was
// drawn under (a view turned while the run was parked). Null outside a result run, in batch
// mode and without a back buffer.
Surface* result_path_surface();
// True while the path drawn over the result by the run's end (or drawn again since) stands
// on the window unerased: nothing has been copied over the view since
// (ViewPaint.view_copies) and the view has not turned.
bool result_path_shown();
