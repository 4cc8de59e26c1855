// Operations completed with their own parts of the runs; no effect yet.
#include "run/run_interfaces.h"

void open_nc_outputs() {}
void close_nc_outputs() {}
void write_nc_output_headers() {}
void flush_nc_output_move() {}
void write_nc_output_words(int, int, int) {}
void record_move_for_nc_output(int, int) {}
void write_cut_data_tool(int) {}
void clear_sync_block() {}
void signal_sync_run_end() {}
void signal_exchange_run_end() {}
int synchronise_turn() { return 0; }
