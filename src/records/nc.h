// Records of the NC interpreter that the definition files and the shell fill or read.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/check.h"
#include "records/nc_codes.h"

struct NcStatusRecord {
  int error_code = kNoAlarm;  // NcAlarm: none, the NC file not opened, the parser's alarms
  char bad_char = 0;          // the offending character of error 4
  int bad_char_position = 0;  // 1-based column of errors 4 and 5
  int end_state = 0;     // 0 running, 1 input ended with moves or lines left, 2 program end
  int record_start = 0;  // 1 once the start-of-record line was read
  int record_mark = 0;   // 1 when the call consumed a record line and yields no move
  int check_run = 0;     // 1 while the whole-program check drives the interpreter
};
extern NcStatusRecord NcStatus;

// Longest NC line piece that is read at once; the line buffer also holds an appended LF.
constexpr int kNcLineMax = 255;
constexpr int kNcLineBufferSize = kNcLineMax + 3;

struct NcSourceStateRecord {
  std::FILE* nc_file = nullptr;
  std::array<char, kNcLineBufferSize> line_buffer{};  // the current line, LF-terminated
  int line_length = 0;    // length as read, after text replacement
  int file_line = 0;      // last line read from the top-level file, or the plug-in block
  int move_line = 0;      // line of the move being executed
  int plugin_line = 0;    // block number the read plug-in gave (0 none)
  int program_line = 0;   // line within the running program
  int search_line = 0;    // line picked for the NC search
  int64_t line_run = 0;   // bytes of the top-level file read since its last line break
  // Line breaks of the top-level file read so far (an LF, a CR, a CR LF each one), and
  // whether its last byte read was a CR: the NC line of a line that never ends.
  int64_t line_breaks = 0;
  int after_cr = 0;
  int preview_motion = kMotionRapid;  // first block of a read plug-in, shown before a run
  std::array<double, 3> preview_end{};
};
extern NcSourceStateRecord NcSourceState;

struct CutterCompStateRecord {
  int radius_interference = 0;
  int state = 0;  // without PRE READ 0 off, 1 on, 2 cancel; with it 0 to 5
  int side = 0;   // +1 G41, -1 G42, 0 G40
  double radius_offset = 0.0;  // signed: positive = tool left of the path
  int length_mode = 0;         // 0 off, 1 G43, -1 G44
  double length_offset = 0.0;
  double last_length_offset = 0.0;
  int length_cancel_pending = 0;  // G49 under "G49MODE" "KEEP": 1 kept, 2 taken off
  int outside_corner = 0;  // the last corner classified turns away from the tool side
  int elements_ready = 0;  // the start-up has filled the block snapshots
  // Look-ahead of "PRE READ": the lines read ahead and their file line numbers. Each slot
  // is as large as the line buffer, terminator included; the vectors grow as lines come.
  int plane_move_seen = 0;
  int restore_before_parse = 0;
  std::vector<std::array<char, kNcLineBufferSize>> lookahead_lines;
  std::vector<int> lookahead_line_numbers;
  int z_move_handed_out = 0;   // this call handed out a held-back Z move
  int z_before_start_up = 0;   // Z moves queued before the start-up element
  int lookahead_count = 0;
  int lookahead_index = 0;
  int lookahead_active = 0;
};
extern CutterCompStateRecord CutterCompState;

struct CoordTransformStateRecord {
  std::array<int, 3> axis_scaling_enabled{1, 1, 1};
  std::array<double, 3> axis_factors{1.0, 1.0, 1.0};
  std::array<double, 3> scaling_centre{};
  int scaling_on = 0;
  int common_factor_mode = 0;  // 1: every axis uses scaling_factor
  double scaling_factor = 1.0;
  std::array<int, 3> mirror_axes{};
  int mirror_on = 0;
  std::array<double, 3> mirror_centre{};
  int arc_swap_pending = 0;
  int rotation_state = 0;  // 0 none, 1 G68 in this block, 2 active, 3 G69 pending
  int rotation_count = 0;
  std::array<std::array<double, 3>, 2> rotation_centres{};
  std::array<double, 2> rotation_angles{};
  std::array<double, 2> rotation_sines{};
  std::array<double, 2> rotation_cosines{};
  std::array<std::array<int, 3>, 2> rotation_axes{};
  std::array<int, 2> rotation_axis_word{};  // 0 in the plane, 1 to 3 about X, Y, Z
};
extern CoordTransformStateRecord CoordTransformState;

// Work offsets: entry 0 external, 1 to 6 G54 to G59, 7 and above G54.1 P1 upward.
struct WorkOffsetsRecord {
  std::array<std::array<double, 3>, 201> table{};
  std::array<std::array<double, 3>, 201> local{};
  int index = 1;
  std::array<double, 3> total{};  // from program to machine coordinates
  std::array<double, 3> g92_shift{};
  std::array<double, 3> machine_start{};  // tool position at the program start
  std::array<double, 3> total_before_g52{}, total_after_g52{};
  int first_g92_done = 0;
  std::array<double, 3> total_at_reset{};
};
extern WorkOffsetsRecord WorkOffsets;

constexpr int kSubprogramIndexSize = 1000;

// The pre-loaded NC text: every line after "REPLACE", without its line end, followed by
// one zero byte; and the sub-programs found in it.
struct SubprogramIndexRecord {
  int enabled = 0;      // "RUN TYPE" "MEMORY": sub-programs follow in the same file
  int64_t main_length = 0;  // the main program's length in bytes (the progress total)
  std::vector<char> text;
  int count = 0;
  std::array<int, kSubprogramIndexSize> o_numbers{};
  std::array<int, kSubprogramIndexSize> offsets{};      // text offset of the "O" line
  std::array<int, kSubprogramIndexSize> first_lines{};  // NC file line of the "O" line - 1
  int64_t file_time = 0;  // write time (ns) of the NC file when pre-loaded; 0 after freeing
  int64_t file_size = -1;
};
extern SubprogramIndexRecord SubprogramIndex;

// Sub-program levels 1 to 4 (index 0 unused; level 0 is NcSourceState.nc_file).
constexpr int kSubprogramDepthMax = 4;
struct SubprogramStackRecord {
  int depth = 0;
  std::array<std::string, kSubprogramDepthMax + 1> names;  // at most 31 characters each
  std::array<std::FILE*, kSubprogramDepthMax + 1> files{};
  std::array<int, kSubprogramDepthMax + 1> in_memory{};
  std::array<int, kSubprogramDepthMax + 1> level_line{};
  std::array<int, kSubprogramDepthMax + 1> program_index{};
  std::array<int, kSubprogramDepthMax + 1> read_offset{};
  std::array<int64_t, kSubprogramDepthMax + 1> line_run{};  // of a file level, as NcSourceState's
  std::string folder;  // folder of the NC file, with its trailing "/"
  std::string path;    // full path of the sub-program file last opened
};
extern SubprogramStackRecord SubprogramStack;

// The words of the block being parsed.
struct NcBlockWordsRecord {
  int g_code = 0;  // last G of the block; 501 G50.1, 511 G51.1
  int m_code = -1;
  int t_word = 0;
  int d_word = 0, h_word = 0;  // kept until a new D or H word
  int s_word = 0, n_word = 0, o_word = 0;
  int f_number = 0;  // F-code number of the last F word read as a code
  double p_value = 0.0, q_value = 0.0;
  int repeat_count = 1;
  std::array<double, 3> ijk{};
  int ijk_seen = 0;  // 0 none, 1 read in this block, 2 used as a circle centre
  int g10_active = 0;
  int g10_l = 0;
  int axis_word_seen = 0;
  int dwell = 0;
  int machine_coordinates = 0;  // G53 block
  int local_offset_block = 0;   // G52 block
  int osp_offset_select = 0;    // "OSP" G15 or G16 in this block: the H word selects
};
extern NcBlockWordsRecord NcBlockWords;

// The modal state carried from block to block.
struct NcModalStateRecord {
  int motion = kMotionRapid;  // Motion
  int programmed_motion = kMotionRapid;
  int plane = kPlaneXY;  // Plane, mapped through AxisMapping; negative when reversed
  int plane_axis_1 = 0, plane_axis_2 = 1, normal_axis = 2;
  int incremental = 0;
  double feed = 0.0;
  double modal_feed = 0.0;
  int spindle = 0;
  double spindle_speed = 0.0;
  int tool = 0;
  int return_level = 1;      // 1 G98, 0 G99; "OSP" M52 1, M53 2, M54 0
  int reference_return = 0;  // 0 none, 1 G28 or G30, 2 G29, 3 G27
  int reference_point = 0;
  std::array<double, 3> intermediate_point{};
  std::array<int, 3> intermediate_axes{};
  std::array<double, 3> g29_point{};
  std::array<int, 3> g29_axes{};
  int reference_return_leg = 0;
  int corner_arc = 0;
  int centre_mode = 1;  // 1 I/J/K, 2 R
  std::array<double, 3> programmed_position{};
  int decimal_mode = 0;
  std::array<double, 3> circle_centre{};  // "HEIDENHAIN": the centre I, J, K last gave
};
extern NcModalStateRecord NcModalState;

// The current elementary move in program coordinates.
struct NcMoveRecord {
  std::array<double, 3> start{}, end{}, centre{};
  double start_radius = 0.0, end_radius = 0.0;
  std::array<double, 3> start_dir{}, end_dir{};
  std::array<double, 3> quarter_dir{};  // plane normal x start direction
  double sweep = 0.0;
  double arc_length = 0.0;
  int moved = 0;
  double arc_cross = 0.0;  // start x end of the unit radius vectors of the last arc
  double helix_rise = 0.0;  // end minus start on the normal axis
  std::array<double, 3> plane_normal{}, arc_binormal{};  // kept only under a rotation
  int comp_inserted = 0;  // inserted by radius compensation: the cut line number is negated
  std::array<double, 3> work_vector{};  // half chord of an R arc; scratch
};
extern NcMoveRecord NcMove;

// The move as cut and drawn.
struct PathMoveRecord {
  std::array<double, 3> start{}, end{};
  std::array<double, 3> centre{};  // arcs only; otherwise left as it was
};
extern PathMoveRecord PathMove;

// Canned cycles: the active cycle (80 none) and the values the cycle words leave.
struct CannedCycleStateRecord {
  int cycle = 80;
  int last_cycle = 80;
  double r_level = 0.0;
  double z_point = 0.0;
  double initial_level = 0.0;
  int incremental_at_start = 0;
  double osp_r_level = 0.0;
  int osp_r_pending = 0;
  int ncyl = 0;
  int rigid_tap = 0;
  double rigid_tap_speed = 0.0, rigid_tap_feed = 0.0;
  // "HEIDENHAIN" cycle parameters from the P sub-addresses.
  double param_clearance = 0.0, param_depth = 0.0, param_peck = 0.0;
  double param_dwell = 0.0, param_feed = 0.0;
};
extern CannedCycleStateRecord CannedCycleState;

// Moves queued by one block and handed out one per call: the counts and read indexes.
constexpr int kRapidQueueSize = 10;
constexpr int kCycleQueueSize = 1000;
constexpr int kCornerQueueSize = 3;
struct MoveQueueRecord {
  int rapid_count = 0, rapid_index = 0;
  int cycle_count = 0, cycle_index = 0;  // the cycle and connection queue
  int z_count = 0, z_index = 0;
  int corner_pending_count = 0;
  int corner_output_count = 0, corner_output_index = 0;  // index -1: drained mark
  int corner_move_pending = 0;
  // "PRE READ": the corner points waiting for the next block, the output queue they are
  // copied to, and the one corner move handed out right after its element. Each queue
  // keeps the centre of its corner arc.
  std::array<int, kCornerQueueSize> corner_pending_types{}, corner_output_types{};
  std::array<std::array<double, 3>, kCornerQueueSize> corner_pending_points{},
      corner_output_points{};
  std::array<double, 3> corner_pending_centre{}, corner_output_centre{};
  // Where each queue's corner begins: the end of the element before the corner.
  std::array<double, 3> corner_pending_start{}, corner_output_start{};
  int corner_move_type = 0;
  std::array<double, 3> corner_move_point{};
  std::array<std::array<double, 3>, kRapidQueueSize> rapid_points{};
  std::array<int, kCycleQueueSize> cycle_types{};  // 0 rapid, 1 line, 2 and 3 arcs
  std::array<std::array<double, 3>, kCycleQueueSize> cycle_points{};
  std::array<double, 3> cycle_centre{};  // shared by the queued arcs
  int cycle_holes_left = 0;  // holes of a canned-cycle repeat still to be expanded
  std::vector<double> z_values;  // normal-axis coordinates (at least z_count entries)
  std::vector<int> z_motions;
  std::vector<int> z_lines;      // file lines, "PRE READ" only
  int g52_pending = 0;  // the queue's block set G52: the new total waits for its last entry
};
extern MoveQueueRecord MoveQueue;

// The programmed blocks and compensated elements radius compensation keeps. An element
// uses start, end, the radii, arc_length and feed; a block all fields.
struct BlockSnapshot {
  double feed = 0.0;
  int line = 0;
  int motion = kMotionRapid;
  std::array<double, 3> start{}, end{}, centre{};
  std::array<double, 3> start_dir{}, end_dir{};
  double start_radius = 0.0, end_radius = 0.0;
  double sweep = 0.0, arc_length = 0.0;
  std::array<double, 3> plane_normal{}, arc_binormal{};
};
struct BlockSnapshotsRecord {
  BlockSnapshot previous_block, current_block;
  BlockSnapshot previous_element, current_element, next_element;
};
extern BlockSnapshotsRecord BlockSnapshots;
