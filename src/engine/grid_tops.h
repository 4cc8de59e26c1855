// Upper bounds of the work's heights over blocks of nodes, for the reach tests of a run's
// sub-steps: a tall node makes only the moves near it reach the work, not every move
// below the work's top.
#pragma once

// The bounds are taken from the grid at the first question after this call, and stay
// bounds while cuts only lower heights: a run forgets them at its start and at every
// resume, since the work may have changed in between, and a weld forgets them as it raises
// nodes (a stroke can come while a run goes on).
void forget_grid_tops();

// The highest a node in columns c0..c1 and rows r0..r1 (held to the grid) may stand: at
// least every such height, -infinity when the range holds no node.
double grid_top_within(int c0, int c1, int r0, int r1);
