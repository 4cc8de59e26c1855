// The words and block completions whose effect lies in the coordinate systems, transforms,
// arcs and dialect forms of the block parser. parse_nc_block calls them at the words named
// below, in its fixed dispatch order (axis_words.cpp, arcs.cpp, dialect_words.cpp).
//
// pos is the position of the first character after the address letter; a hook that reads
// a value moves it as the word readers do, one that leaves pos lets the scanner pass over
// the value.
#pragma once

// The start of every text block.
void begin_block_hooks();
// L20 read in a G10 block after its P word: the table number becomes that of G54.1.
void apply_g10_l20_to_table_number();

// An axis word (AxisMapping.axis_letters[axis]): position, mirror sign, incremental
// addition, scaling, and the G52, G53, G51, G51.1, G50.1, G68, reference-return and G10 L2
// forms.
void parse_axis_word(int axis, int& pos, const char* line);
// A centre word (AxisMapping.centre_letters[axis]): arc centre offset, G51 axis factor or
// G68 rotation axis.
void parse_centre_word(int axis, int& pos, const char* line);

// G54 to G59 and G54.1 P on the default dialect; pos is behind the G word.
void select_work_offset(int g_code, int& pos, const char* line);
// The "OSP" H word of a G15 or G16 block: the work offset entry.
void select_osp_work_offset(int& pos, const char* line);
// The P word of a G10 block: the table number (L20 adds 6).
void parse_g10_table_number(int& pos, const char* line);
// The R word of a G10 block: the tool offset value.
void parse_g10_offset_value(int& pos, const char* line);
// The P word of a G51 block: the common scaling factor.
void parse_g51_scaling_factor(int& pos, const char* line);
// The G68 word on the default dialect (pos is behind it): starts a rotation block.
void begin_rotation_block(int pos, const char* line);
// The R word of a G68 block: the rotation angle.
void parse_rotation_angle(int& pos, const char* line);

// The "SIEMENS" T forms (a name in double quotes or a number after "=") and the
// "HEIDENHAIN" "TOOL CALL" (pos is behind the T). Returns 1 when the word was one of them
// and the block ends there, 0 when it is read as a plain T word.
int parse_dialect_t_word(int& pos, const char* line);
// M99 on "HEIDENHAIN": calls the defined cycle.
void call_heidenhain_cycle();
// The "HEIDENHAIN" P sub-addresses inside cycles.
void read_indexed_subaddress(int& pos, const char* line);

// Completions after the scan of a text block, in the order the parser calls them.
void complete_rotation_block();         // a block that read G68
void store_heidenhain_circle_centre();  // "HEIDENHAIN": I, J, K of the block as the centre
void compute_arc_geometry();            // motion 2 or 3: centre, radii, sweep, arc length
void complete_osp_offset_block();       // "OSP" G16: the work offset change of the H word
void complete_g92_block();              // last G 92: coordinate setting
void complete_g52_block();              // a G52 block: the local offset change
void check_zero_feed();                 // "CHECK F0": error 2 for a feed move without feed
// The arc of a read plug-in block: radii, sweep and arc length from the given centre.
void compute_plugin_arc_geometry();
