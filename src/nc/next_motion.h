// The interpreter's single producer of motion: one elementary move per call.
#pragma once

// One step of the interpreter: hands out the next queued sub-move, the second leg of a
// reference return, or reads and parses one line. The move is left in NcMove with its
// motion in NcModalState.motion, the block's words in NcBlockWords, its line in
// NcSourceState.move_line; NcStatus says whether the call yields a move (record_start,
// record_mark), how the input stands (end_state) and what went wrong (error_code).
// Callers stop once end_state is 2 and on an error code, and derive the move as cut with
// make_path_move.
void next_motion();

// The line counter of the level being read: the file line at level 0, the sub-program's
// own counter (NC-file numbers for an in-memory one) below it.
int current_level_line();

// An operation without effect, called where the NC source switches between the file and
// sub-programs.
void noop_hook(int a = 0, int b = 0);
