// Run operations that the run head, the turn, the sub-steps and the run end call: the
// optimised NC output and the cutting-monitoring data (nc_output.cpp, cut_data.cpp) and
// the synchronisation of instances (sync_wait.cpp).
#pragma once

// The optimised NC program and the cutting-monitoring data of the optimised-output run.
void open_nc_outputs();
void close_nc_outputs();
// The start block of the optimised output (at a G92 block or a read plug-in's start point).
void write_nc_output_headers();
// Writes the move the optimised output holds back.
void flush_nc_output_move();
// The T, M and S words of a block (0, -1 and 0 for none) as one line of the optimised NC
// program.
void write_nc_output_words(int t_word, int m_code, int s_word);
// A move or sub-step for the NC outputs: cut 1 when it touched material, sub-step index.
void record_move_for_nc_output(int cut, int sub_step);
// The text cutting-monitoring data's tool line ("T%02d") at a tool change.
void write_cut_data_tool(int pocket);
// "SYNC": every byte of the shared block 0 at the head of a run; at its end this instance's
// slot 2 and the control byte 2 (the others stop).
void clear_sync_block();
void signal_sync_run_end();
// "MAPFILE": the exchange block's state 2 at the end of a run.
void signal_exchange_run_end();
// The synchronisation step of a turn ("SYNC" wait, "MAPFILE" exchange); 0 goes on, 1 the
// run was ended.
int synchronise_turn();
