// Operations completed with their own parts of the runs and the interpreter; no effect yet.
#include "run/run_interfaces.h"

void write_required_length_lines(int, int) {}
void open_limit_file(int) {}
void open_nc_outputs() {}
void close_nc_outputs() {}
void clear_sync_block() {}
void signal_sync_run_end() {}
void signal_exchange_run_end() {}
void free_nurbs_arrays() {}
