#include "nc/interpreter_stubs.h"


void parse_nurbs_block(int, char) {}

void advance_lookahead_line() {}

void transform_point_list() {}

void split_rapid_move(int, const std::array<double, 3>&, const std::array<double, 3>&, int&,
                      std::array<std::array<double, 3>, kRapidQueueSize>&) {}

void rapid_step_point(int, int, std::array<double, 3>& point) { point = NcMove.end; }

void expand_canned_cycle(int, std::array<double, 3>&, std::array<double, 3>&, double, double,
                         double, double, int, int, int, double, double, int, int, int& count,
                         std::array<int, kCycleQueueSize>&,
                         std::array<std::array<double, 3>, kCycleQueueSize>&, int& error) {
  count = 0;
  error = 0;
}

void save_block_states() {}

int comp_start_up_move() { return 0; }

int comp_active_move() { return 0; }

int comp_cancel_move() {
  CutterCompState.state = 0;
  return 0;
}
