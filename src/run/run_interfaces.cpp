// Operations completed with their own parts of the runs and the interpreter; no effect yet.
#include "run/run_interfaces.h"

void write_required_length_lines(int, int) {}
void open_limit_file(int) {}
void check_sub_step_limit() {}
void free_nurbs_arrays() {}
