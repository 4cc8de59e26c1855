// The INI settings: one record per section, filled once at start-up by read_ini_settings.
// Text values are byte strings as the INI holds them; modes are integers chosen from fixed
// words. The member initialisers are the values a field keeps when its word matches none.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/paths.h"

struct AppPathsRecord {
  std::string start_folder;    // the current folder at start, ending in "/"
  std::string program_folder;  // the program's folder, ending in "/"
  std::string program_path;
  std::string ini_name = "quarve.ini";  // the command line may replace it
  std::string ini_path;                 // the INI file read (and written at exit)
  std::string help_path;
  // Why the INI file at ini_path was refused (kNotRegularFile: no regular file; EFBIG:
  // larger than a profile is read), 0 when it was read or is missing.
  int ini_error = 0;
};
extern AppPathsRecord AppPaths;

// [Table]: the folders of the definition files (their names are resolved into
// DefinitionFiles).
struct TableSettingsRecord {
  std::string ttl_folder, ctl_folder, mtl_folder;
};
extern TableSettingsRecord TableSettings;

// [DMFdata]
struct DmfDataSettingsRecord {
  std::string work_folder;
  int save_level = 1;
  int keep_undo_copy = 1;
  int keep_line_numbers = 1;
  int stl_filter = 0;
  int bottom_filter = 0;
  int stl_check = 0;
  int integer_values = 0;
  // "INITIAL SIZE" (xmin, ymin, zmin, xmax, ymax, zmax): the first initial_size_count were
  // read in this read and go to WorkBox.
  std::array<double, 6> initial_size{};
  int initial_size_count = 0;
  std::array<int, 3> initial_size2_side{};        // X, Y, Z: -1 low side, 1 high, 0 centre
  std::array<double, 3> initial_size2_length{};
  std::array<std::array<double, 2>, 3> initial_size2_offsets{};
  int basic_model_requested = 0;
  std::string basic_model_path;  // the resolved basic model of this read, or "": BasicModel
  int share_mode = 0;
  std::string share_name;  // at most 35 characters
  int sync_display = 0;
};
extern DmfDataSettingsRecord DmfDataSettings;

// [NCdata]
struct NcDataSettingsRecord {
  std::string nc_folder;
};
extern NcDataSettingsRecord NcDataSettings;

// [OUTPUTdata]
struct OutputDataSettingsRecord {
  std::string log_folder;
  std::string length_folder;
  std::string verify_folder;
  std::string verify_suffix;  // at most 9 characters
  int length_append = 0;
  int verify_append = 0;
  int length_naming = 0;  // 0 NO, 1 FIXED, 2 AUTO
  int verify_naming = 1;  // 1 FIXED, 2 AUTO
  int machine_type = 1;   // 1 MC, 2 LATHE
};
extern OutputDataSettingsRecord OutputDataSettings;

// [Optimize]
struct OptimizeSettingsRecord {
  int v_value = 0;
  int opt_cut = 1;
  int opt_aircut = 3;
  int cut_data = 2;
  int cut_data_name_mode = 0;
  std::string cut_data_suffix_txt;  // at most 15 characters
  std::string cut_data_suffix_bin;  // at most 15 characters
  int opt_nc = 2;
  int opt_nc_name_mode = 0;
  std::string opt_nc_suffix;  // at most 15 characters
  float v_approach = 0.0f;    // read, then always 0
  float escape_width = 0.0f;
  float escape_height = 0.0f;
  std::string opt_nc_folder;
  std::string cut_data_folder;
  int peak_filter = 1;
};
extern OptimizeSettingsRecord OptimizeSettings;

// [ExecEditor]. EditorKind values: 0 notepad or other, 1 Hidemaru or Maruo, 2 TeraPad,
// 3 K2Editor, 99 editor plug-in.
struct ExecEditorSettingsRecord {
  std::string program;
  std::string option;
  int macro_no = -1;
  std::string macro_name;
  int select_open = 0;
  int close_end = 0;
  std::string ttl_editor, ctl_editor, mtl_editor, ini_editor, def_editor, mon_editor;
  int editor_kind = 0;
};
extern ExecEditorSettingsRecord ExecEditorSettings;

// [ExecSelf]
struct ExecSelfSettingsRecord {
  std::string option;
};
extern ExecSelfSettingsRecord ExecSelfSettings;

// [Mouse]
struct MouseSettingsRecord {
  int move_switch = 0;  // 0 RBUTTONCLICK, 1 RBUTTONDOWN
  int wheel_zoom_reverse = 0;
};
extern MouseSettingsRecord MouseSettings;

// [Save]: written back at exit.
struct SaveSettingsRecord {
  int display = 0;
  int work_colors_saved = 0;
  int tool_colors_saved = 0;
  int line_colors_saved = 0;
  int background_saved = 0;
  int x = -1, y = -1, height = -1, wide = -1;
  int show = 1;
  int view_p = 0;
  int view_t = 0;
};
extern SaveSettingsRecord SaveSettings;

// [Sync]: sync_total is at most 8 (the shared block holds 8 slots and a control byte) and
// sync_no, counted from 0, lies below sync_total.
struct SyncSettingsRecord {
  uint8_t sync_mode = 0;  // 0 NO, 1 SYNC, 2 MAPFILE
  std::string share_name;  // at most 35 characters
  uint8_t sync_total = 0;
  uint8_t sync_no = 0;
  int sync_timeout = 60;  // seconds a wait of unattended work lasts at most, 0 for ever
};
extern SyncSettingsRecord SyncSettings;

// What [Define] sets in the run's check switches (CheckModes); apply_ini_run_settings hands
// it over.
struct DefineChecks {
  int rapid = 0, arbor = 0, edge_length = 0, tip = 0, spindle = 0;
  int spindle_range_set = -1;  // -1 not read ("SPINDLE CHECK" off): the run keeps its value
  int any_pause = 0;           // 1 sets the run's pause switch, 0 leaves it
};

// [Define]
struct DefineSettingsRecord {
  std::array<double, 3> light_vector{0.0, 0.0, 1.0};  // normalised after reading
  std::array<double, 2> light_angles{};  // azimuth and elevation, degrees: ViewState
  int optimize_drawing = 0;
  float optimize_dots = 1.0f;
  int mesh_mode = 0;
  int display_guidance = 2;
  int target_area_on = 0;
  std::array<double, 6> target_area{};
  int color_mode = 1;
  int tool_top_color_mode = 1;
  float work_margin_x = 0.0f, work_margin_y = 0.0f, work_margin_z = 0.0f;
  int new_control_point_d = 0;
  int new_control_point = 0;
  std::array<double, 3> control_point{};  // "CONTROL POINT": ToolPosition
  int control_point_read = 0;  // 0 when the command line gave the control point
  std::array<double, 3> specified_point{};  // "SPECIFIED POINT": SpecifiedPoint
  std::array<double, 3> specified_point_d{};
  int tool_base_point = 0;
  double minimum_work_pitch = 0.0;
  double work_pitch = 0.0;
  int work_pitch_read = 0;  // "PITCH(WORK)" was read (WorkModel.pitch was 0): WorkModel.pitch
  int work_pitch_auto = 0;
  int work_node_limit = 0;
  // "MEMORY LIMIT" in MB: the most one work grid, model or decompressed file may take
  // (the engine's memory ceilings); 0 none beyond what the process can have.
  int memory_limit_mb = 0;
  double move_pitch = 0.0;  // 0 until the command line or the INI sets it
  int move_pitch_auto = 0;
  double move_pitch_factor = 0.0;
  int length_type = 1;
  DefineChecks checks;
  double spindle_speed_min = 0.0, spindle_speed_max = 0.0;
  double rapid_feedrate = 999999999.0;
  int tool_clearance_mode = 0;
  double tool_clearance = 0.0;
  int arbor_clearance_mode = 0;
  double arbor_clearance = 0.0;
  int path_start = 0;
  int path_result = 0;
  int tool_display = 1;
  int construction_point = 0;
  int boundary_box = 1;
  int basic_axis = 1;
  int progress_bar = 1;
  std::string progress_name;  // at most 23 characters
  int update = 0;
  int sound = 1;
  int ignore_g00 = 0;
  int difference_mode = 0;
  int cut_thread_slices = 0;
  // "threadnc" and "threadno": CutWorkerPool.cut_threads, dilation_bands, dilation_threads.
  int cut_threads = 0, dilation_bands = 0, dilation_threads = 0;
  int volume_unit_m3 = 0;
  float offset_value = 0.0f;
  int stop_key = 0x11;    // pauses a run (virtual-key code)
  int escape_key = 0x1B;  // stops a run
  int perspective = 1;
  int discoloration_mode = 0;
  float discoloration_upper = 0.0f, discoloration_lower = 0.0f;
  int difference_area = 1;
  double difference_margin = 0.0;
  int difference_direction = 0;
  int difference_uses_pen = 0;
  int difference_pen = 1;
  int difference_keep_same_color = 1;
  double difference_offset = 0.0;
  int ime_version_new = 1;
  // The command line's colour file was taken in this read: apply_ini_app_settings clears
  // CommandLineRequest.color_file_given.
  int color_file_taken = 0;
  float view_angle_a = 0.0f, view_angle_a_ini = 0.0f;
  float view_angle_b = 0.0f, view_angle_b_ini = 0.0f;
  double expand_rate = 0.0;
  int max_magazine = 200;
  int thin_count = 0;
  int thin_x_edge = 0, thin_y_edge = 0;
};
extern DefineSettingsRecord DefineSettings;

// Hand-tool parameters of [Define].
struct HandToolParamsRecord {
  float welding_height = 0.0f, welding_width = 0.0f;
  int welding_pen = 0;
  float grinder_depth = 0.0f, grinder_width = 0.0f;
  int grinder_pen = 0;
  float paper_depth = 0.0f, paper_width = 0.0f;
  int paper_pen = 0;
  float brush_width = 0.0f;
  float spatula_width = 0.0f;
};
extern HandToolParamsRecord HandToolParams;

// Colours are COLORREF values: red + green * 256 + blue * 65536.
using ColorRef = uint32_t;
inline ColorRef make_color(int r, int g, int b) {
  return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}

// The colour table, in this fixed order; the first eight are indexed by pen number.
enum ColorIndex {
  COLOR_WORK = 0,  // 1 to 7: PEN1 to PEN7
  COLOR_VERTICAL_CUT = 8,
  COLOR_UP_CUT = 9,
  COLOR_DOWN_CUT = 10,
  COLOR_RADIUS_INTERFERENCE = 11,  // "PENKI COLOR": the paint of a radius interference
  COLOR_WORK2 = 12,
  COLOR_TOOL_TOP = 13,
  COLOR_TOOL_TOP_IN_USE = 14,  // not read from the INI; set when a tool becomes current
  COLOR_TOOL_SIDE = 15,
  COLOR_ARBOR = 16,
  COLOR_ATTACHMENT = 17,
  COLOR_TOP_PATH = 18,
  COLOR_CONTROL_PATH = 19,
  COLOR_CUT_PATH = 20,
  COLOR_CONSTRUCTION = 21,
  COLOR_PLUS = 22,
  COLOR_MINUS = 23,
  COLOR_BACKGROUND = 24,
  COLOR_COUNT = 25
};
using ColorTableRecord = std::array<ColorRef, COLOR_COUNT>;
extern ColorTableRecord ColorTable;

// The colour dialog's and the colour file's working copy of ColorTable: every colour but the
// tool-top colour in use, in the order of kColorWorkingOrder.
constexpr int COLOR_WORKING_COUNT = 24;
constexpr std::array<int, COLOR_WORKING_COUNT> kColorWorkingOrder = {
    COLOR_WORK,       1, 2, 3, 4, 5, 6, 7, COLOR_WORK2, COLOR_RADIUS_INTERFERENCE,
    COLOR_VERTICAL_CUT, COLOR_UP_CUT, COLOR_DOWN_CUT, COLOR_TOOL_TOP, COLOR_TOOL_SIDE,
    COLOR_ARBOR, COLOR_ATTACHMENT, COLOR_TOP_PATH, COLOR_CUT_PATH, COLOR_CONTROL_PATH,
    COLOR_CONSTRUCTION, COLOR_PLUS, COLOR_MINUS, COLOR_BACKGROUND};
using ColorWorkingCopyRecord = std::array<ColorRef, COLOR_WORKING_COUNT>;
extern ColorWorkingCopyRecord ColorWorkingCopy;
