// The difference lines between the work and the basic model over the view.
#pragma once

// Draws, on dc (a Surface: the window or the back buffer) clipped to the view, a line from
// the model point to the work point of every drawn mesh node in the visible node window
// where the two differ: with the plus pen where the work is higher (which >= 0), with the
// minus pen where it is lower (which <= 0). 0 drawn (also nothing to draw, or no surface);
// 1 no basic-model heights for the current work grid.
int draw_basic_model_difference(void* dc, int which);
