#include "nc/interpreter_stubs.h"


void parse_nurbs_block(int, char) {}

void advance_lookahead_line() {}

void transform_point_list() {}

void save_block_states() {}

int comp_start_up_move() { return 0; }

int comp_active_move() { return 0; }

int comp_cancel_move() {
  CutterCompState.state = 0;
  return 0;
}
