// Interpreter operations that the line source and the block parser call and that are
// completed together with NURBS curves and the look-ahead of radius compensation. Until
// then they have no effect.
#pragma once

// Reads a NURBS block from pos of the current line on (knot letter "K" for G6.2, "Q" for
// G132) and the lines that continue it. No effect for now: the parser sets motion 132 and
// ends the block.
void parse_nurbs_block(int pos, char knot_letter);
// Moves the look-ahead line buffer of "PRE READ" compensation on by one line. No effect for
// now.
void advance_lookahead_line();
