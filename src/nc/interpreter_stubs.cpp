/*
 * Empty bodies satisfy the callers: zero length, no control points, nothing transformed.
 */
#include "nc/interpreter_stubs.h"

void parse_nurbs_block(int, char) {}

void transform_point_list() {}
double nurbs_total_length() { return 0.0; }
int nurbs_control_point_count() { return 0; }
std::array<double, 3> nurbs_control_point(int) { return {}; }
