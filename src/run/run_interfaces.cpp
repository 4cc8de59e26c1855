// Operations completed with their own parts of the runs and the interpreter; no effect yet.
#include "run/run_interfaces.h"

void write_required_length_lines(int, int) {}
void open_limit_file(int) {}
void check_sub_step_limit() {}
void open_nc_outputs() {}
void close_nc_outputs() {}
void write_nc_output_headers() {}
void flush_nc_output_move() {}
void write_nc_output_words(int, int, int) {}
void record_move_for_nc_output(int, int) {}
void write_cut_data_tool(int) {}
void free_nurbs_arrays() {}
