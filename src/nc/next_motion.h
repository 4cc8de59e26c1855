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
// The same step under "PRE READ" (next_motion passes control to it): radius compensation
// runs over the lines read ahead; no reference-return legs; the move line is the file line.
void next_motion_lookahead();

// The line counter of the level being read: the file line at level 0, the sub-program's
// own counter (NC-file numbers for an in-memory one) below it.
int current_level_line();

// A start- or end-of-record line: the end-of-record character, or a blank and it (never
// with a blank character or a read plug-in).
bool is_record_line(const char* line);
// A G52 block whose moves are queued: the old total offset stays in force until the
// queues have drained; finish_g52_when_drained then shifts the previous end and takes the
// new total.
void hold_g52_for_queue();
void finish_g52_when_drained();
