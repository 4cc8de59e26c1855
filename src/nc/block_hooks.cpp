/*
 * Hooks with empty bodies: they leave pos and the shared state as they are, so the block parser's
 * scan steps over the digits behind the letter one by one.
 */
#include "nc/block_hooks.h"

void parse_axis_word(int, int&, const char*) {}
void parse_centre_word(int, int&, const char*) {}

void select_work_offset(int, int&, const char*) {}
void select_osp_work_offset(int&, const char*) {}
void parse_g10_table_number(int&, const char*) {}
void parse_g10_offset_value(int&, const char*) {}
void parse_g51_scaling_factor(int&, const char*) {}
void begin_rotation_block(int, const char*) {}
void parse_rotation_angle(int&, const char*) {}

// With 0 and pos unmoved, word_t reads the number itself as a plain T word; a 1 would end the
// block there.
int parse_dialect_t_word(int&, const char*) { return 0; }
void call_heidenhain_cycle() {}
void read_indexed_subaddress(int&, const char*) {}

void complete_rotation_block() {}
void store_heidenhain_circle_centre() {}
void compute_arc_geometry() {}
void complete_osp_offset_block() {}
void complete_g92_block() {}
void complete_g52_block() {}
void check_zero_feed() {}
void compute_plugin_arc_geometry() {}
