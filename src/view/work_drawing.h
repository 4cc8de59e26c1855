// Shaded drawing of the work into the back buffer and the view part of the window paint.
#pragma once
#include <cstdint>

struct Surface;

// Shade 0 to 49 of a face with unit normal n under the light and the view direction.
int shade_from_normal(const float n[3]);
// Brush indices (ShadeBrushTable) and facing values (n . view direction) of the two
// triangles of the cell at (col, row) spanning di by dj nodes; index -1 for a triangle that
// faces away (facing <= 0). far_col and far_row are not used.
void cell_shade_index(int col, int far_col, int di, int row, int far_row, int dj, int index[2],
                      float facing[2]);
// One cell drawn at once into dc (a Surface), as the batched redraw draws it.
void draw_mesh_cell(void* dc, int col, int far_col, int di, int row, int far_row, int dj);
void draw_uncut_work();
void draw_mesh_lines();
// The view part of WM_PAINT: the panel, the full redraw into the back buffer when needed,
// the view rectangle copied into window_surface, the tool and the gizmo. Draws nothing
// while the window is minimised (ViewSurface.minimised_size) or in batch mode.
void paint_main_view(void* window, Surface* window_surface);
// The view rectangle copied from the back buffer onto ViewSurface.window_dc, erasing what
// was drawn on the window only (axes, tool). Nothing in batch mode or without the context.
void copy_view_to_window();
