// Interpreter operations that the line source, the block parser and next_motion call and
// that are completed together with NURBS curves, rapid-move splitting, canned cycles and
// cutter radius compensation. Until then each has the least effect its callers need: no
// split points, no cycle points, and blocks that pass uncompensated.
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

// Appends the split points of the rapid move from start to end by the "G00MODE" mode to
// points and raises count (mode "ASYNC2": the count only). For now no move is split.
void split_rapid_move(int mode, const std::array<double, 3>& start,
                      const std::array<double, 3>& end, int& count,
                      std::array<std::array<double, 3>, kRapidQueueSize>& points);
// Point i (1 to n) of an "ASYNC2" split. For now the end of the last split (none exist).
void rapid_step_point(int n, int i, std::array<double, 3>& point);

// Fills a queue (count set to 0, then counted up; a type and a point per entry) with the
// points of canned cycle `cycle` for the block from start to end (both advanced by
// repeats); error is set to 0. For now no points: the parsed block is the move.
void expand_canned_cycle(int cycle, std::array<double, 3>& start, std::array<double, 3>& end,
                         double z_point, double r_word, double q_word, double p_word,
                         int l_word, int incremental_at_start, int return_mode,
                         double initial_level, double osp_return_level, int axis_1, int axis_2,
                         int& count, std::array<int, kCycleQueueSize>& types,
                         std::array<std::array<double, 3>, kCycleQueueSize>& points,
                         int& error);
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
