// Radius compensation under "PRE READ": the same geometry as cutter_comp.h run as a state
// machine over the lines read ahead (CutterCompState.state 1 start-up pending, 2 start-up
// element read, 3 active, 4 cancel read, 5 final cancel move pending). The lines are kept
// in a look-ahead buffer so that the line shown, the stop test and the linked editor follow
// the move being executed; corner moves wait in their own queues.
#pragma once

// The most lines the look-ahead buffer holds.
constexpr int kLookaheadLineLimit = 1000;

// Appends the current line (the whole line buffer, terminator included) and its file line
// number to the look-ahead buffer; a full buffer takes it in its last slot.
void push_lookahead_line();
// Moves the buffer's index on by one line; past the last line the buffer keeps only that
// line and becomes inactive. The linked editor follows during a run.
void advance_lookahead_line();
// Moves the pending corner points into the output queue (read index 0).
void copy_comp_queue();
// Hands out the next output corner move with the previous block's line; after the last the
// output queue holds the drained mark (-1).
void pop_comp_submove();

// At a pause: 1 while compensation still hands out moves of earlier blocks, so the run must
// not read the next line itself.
int comp_lookahead_busy();
// After each call: 1 when the call yielded no move to execute. Resets the Z-only queue once
// it has been handed out.
int comp_lookahead_pending();

// Sources 2 to 5 of next_motion_lookahead: output corner moves, the element behind them,
// the pending corner move, the held-back Z moves. 1 when one of them took the call.
int comp_lookahead_queued_move();
// Before a line is fetched: the final cancel move, the replay of buffered lines, the end of
// compensation after a G40 block without plane motion. 1 when the call ends here.
int comp_lookahead_before_fetch();
// The block just parsed switched compensation on (state 0 before it).
void comp_lookahead_start_up();
// States 1 to 3: parses the fetched line and runs the state machine on it.
void comp_lookahead_parse(const char* line);
