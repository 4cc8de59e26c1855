// Interpreter operations that the line source, the block parser and next_motion call and
// that are completed together with NURBS curves and cutter radius compensation. Until then
// each has the least effect its callers need: blocks pass uncompensated.
#pragma once
#include <array>

#include "nc/nc_state.h"

// Reads a NURBS block from pos of the current line on (knot letter "K" for G6.2, "Q" for
// G132) and the lines that continue it. No effect for now: the parser sets motion 132 and
// ends the block.
void parse_nurbs_block(int pos, char knot_letter);
// Moves the look-ahead line buffer of "PRE READ" compensation on by one line. No effect for
// now.
void advance_lookahead_line();
// The control points of the current NURBS curve through the active rotation and mirror.
// No effect for now (there are no curves yet).
void transform_point_list();

// Shifts the block snapshots of radius compensation. No effect for now.
void save_block_states();

// Radius compensation inside next_motion; each returns 1 when it built the move of this
// call. For now none builds one and blocks pass uncompensated:
// the start-up after a block that switched compensation on (0: the block is the move);
int comp_start_up_move();
// compensation on: reads the lines it needs (0: next_motion reads and parses one line);
int comp_active_move();
// cancel pending: the cancel move; switches compensation off (0: no move, read on).
int comp_cancel_move();
