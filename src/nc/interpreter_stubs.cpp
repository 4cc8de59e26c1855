#include "nc/interpreter_stubs.h"

void parse_nurbs_block(int, char) {}

void transform_point_list() {}
