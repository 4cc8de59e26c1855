// Run operations that the run head and end call and that are completed with the
// required-length lines, the limit reports, the optimised NC output, the synchronisation
// of instances and the NURBS arrays. Until then they have no effect.
#pragma once

// The required-length lines of the current tool (stop flag, end reason).
void write_required_length_lines(int stop, int end_reason);
// Creates the limit file of a pocket whose limit kind asks for one.
void open_limit_file(int pocket);
// The optimised NC program and the cutting-monitoring data of the optimised-output run.
void open_nc_outputs();
void close_nc_outputs();
// "SYNC": every byte of the shared block 0 at the head of a run; at its end this instance's
// slot 2 and the control byte 2 (the others stop).
void clear_sync_block();
void signal_sync_run_end();
// "MAPFILE": the exchange block's state 2 at the end of a run.
void signal_exchange_run_end();
// Frees the NURBS arrays when they are allocated.
void free_nurbs_arrays();
