// Records of the controller and machine definition files and the paths and load states
// of every definition file. The readers of those files fill them; the reset values here
// are the values a read starts from.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/config_codes.h"
#include "records/nc_codes.h"

// Full paths of the definition files, a load state for each (1 read, -1 missing, 0 missing
// and reported, or nothing to watch), the errno of an open that failed (kNotRegularFile
// for a folder, a device or a pipe at the path; 0 after a read) and the last-write time
// (ns) and size seen when it was read (-1 when it did not exist).
struct DefinitionFilesRecord {
  std::string ttl_path, atl_path, ctl_path, mtl_path;
  int ttl_state = 0, atl_state = 0, ctl_state = 0, mtl_state = 0;
  int ttl_error = 0, atl_error = 0, ctl_error = 0, mtl_error = 0;
  int64_t ttl_time = 0, atl_time = 0, ctl_time = 0, mtl_time = 0;
  int64_t ttl_size = 0, atl_size = 0, ctl_size = 0, mtl_size = 0;  // bytes, seen with the time
  int reload_guard = 1;  // 2 while a reload check runs, 1 otherwise
};
extern DefinitionFilesRecord DefinitionFiles;

// One "REPLACE" rule: the find text (never empty) and its replacement (may be empty).
struct ReplaceRule {
  std::string find;
  std::string replacement;
};

// The controller definition. ControllerType: 0 standard, 1 OSP, 11 HEIDENHAIN.
struct ControllerDefRecord {
  std::string name;  // "NAME(MAX20)" text, without its newline
  std::string read_path;  // the file the last read took; the kept fields belong to it
  int name_length = 0;
  std::array<int, 6> name_colors{255, 0, 0, 255, 255, 0};  // text and background RGB
  std::array<ReplaceRule, 30> replace_rules;
  int replace_count = 0;
  double unit_value = 0.0005;
  int unit_count = 1000;
  int scale_divisor = 1000;
  int angle_divisor = 1000;
  int decimal_point_mode = 0;
  int controller_type = 0;
  int dialect_standard = 1, dialect_osp = 0, dialect_mazak = 0, dialect_siemens = 0,
      dialect_heidenhain = 0;
  int pre_read = 0;
  int only_g40 = 1;
  int initial_plane = kPlaneXY;
  int initial_plane_read = 0;  // "INITIAL PLANE" was read: it becomes the modal plane
  int return_level = 1;
  int check_f0 = 0;
  float r_tolerance = 1000000.0f;
  int code_check = 0;
  std::string check_chars;
  int check_char_count = 0;
  std::array<int, 4> check_radius_offset{};  // any, stop, list mode, paint
  int check_reverse_arc = 0;
  int check_over_offset = 0;
  float smooth_angle = 2.0f;
  int feedrate_mode = 0;
  int offset_memory_type = 3;
  int g92_mode = 0, g49_mode = 0;
  int g00_mode = 0, g00_path = 0;
  std::array<std::string, 22> stop_patterns;
  int stop_pattern_count = 0;
  int concave_arc_feed = 1;
  float g73_d = 1.0f, g83_d = 1.0f;
  std::array<double, 20> cycle_clearances{};  // G70 to G89
  int cycle_l0_ignore = 0, cycle_k0_ignore = 0;
  double rotation_angle = 0.0;
  char eor_char = ' ';  // a blank: no end-of-record character
  int d_code_auto = 0, h_code_auto = 0;
  int rigid_tap = 0;
  // What the controller file sets in the interpreter and the run; apply_controller_settings
  // hands them over after the read.
  int stop_option = 0;      // "STOP OPTION": RunState.stop_position_mode
  int run_type_memory = 0;  // "RUN TYPE" "MEMORY": SubprogramIndex.enabled
  std::array<int, 3> axis_scaling_enabled{1, 1, 1};  // "SCALE EFFECT"
  std::array<double, 3> axis_factors{1.0, 1.0, 1.0};  // the scaling factors
  // "MEMORY" work offsets (WorkOffsets.table, of the same type, copied whole: entry 0
  // external, 1 to 6 G54 to G59, 7 and above G54.1 P1 upward) and the entry a run starts
  // from (WorkOffsets.index).
  std::array<std::array<double, 3>, 201> work_offsets{};
  int work_offset_index = 1;  // 0 for "PRODUCT" OSP
  // "OPTIONAL BLOCK SKIP": BlockSkipSwitches.switch_on and any_set.
  std::array<uint8_t, 10> block_skip_on{};
  int block_skip_any = 0;
};
extern ControllerDefRecord ControllerDef;

// How the NC address letters feed the internal coordinates 0, 1, 2.
struct AxisMappingRecord {
  std::array<char, 3> axis_letters{'X', 'Y', 'Z'};
  std::array<char, 3> centre_letters{'I', 'J', 'K'};
  std::array<char, 3> axis_codes{'X', 'Y', 'Z'};
  std::array<int, 3> axis_reversed{};
  std::array<int, 3> plane_codes{kPlaneXY, kPlaneZX, kPlaneYZ};
  int x_axis_index = 0, y_axis_index = 1, z_axis_index = 2;
  std::array<std::string, 3> panel_labels{"\tX", "\tY", "\tZ"};  // tab and axis code
};
extern AxisMappingRecord AxisMapping;

// "WAIT M-CODE" entries: an M code and the name of its wait file (at most 14 characters).
struct WaitMCode {
  int m_code = 0;
  std::string file_name;
};
struct WaitMCodeListRecord {
  std::array<WaitMCode, 10> entries;
  int count = 0;
};
extern WaitMCodeListRecord WaitMCodeList;

// Tool offsets indexed by the D or H number, and the F-code feed table.
struct ToolOffsetMemoryRecord {
  std::array<float, 1000> d_geometry{}, d_wear{}, h_geometry{}, h_wear{};
  std::array<float, 1000> f_table{};
};
extern ToolOffsetMemoryRecord ToolOffsetMemory;

struct ReferencePointsRecord {
  std::array<int, 4> defined{};
  std::array<std::array<float, 3>, 4> points{};
};
extern ReferencePointsRecord ReferencePoints;

// One attachment's stepped shape (kind 1 = SQUARE).
struct AttachmentShape {
  int kind = 0;
  int reserved = 0;  // always 0
  int count = 0;     // steps, at most 5
  std::array<float, 5> sizes{};
  std::array<float, 5> heights{};
};

struct MachineDefRecord {
  std::string name;
  int name_length = 0;
  int atc_type = kDirectChanger;  // ChangerType
  int t_split_mode = 0;  // 0 none, 4 T word split into tool and offset digits
  int t_tool_digits = 0, t_offset_digits = 0;
  float tool_change_time = 1.0f;
  std::array<float, 3> rapid_speed{10000.0f, 10000.0f, 10000.0f};
  std::array<float, 3> rapid_acceleration{0.1f, 0.1f, 0.1f};
  std::array<float, 3> max_feedrate{10000.0f, 10000.0f, 10000.0f};
  std::array<float, 3> acceleration{0.3f, 0.3f, 0.3f};
  int initial_attachment = 0;
  int attachment_count = 0;
  std::array<int, 10> attachment_numbers{};
  std::array<AttachmentShape, 10> attachment_shapes;  // indexed by attachment number
};
extern MachineDefRecord MachineDef;
