// Records of the work-model files and work edits: the work box, the basic model, the edit
// settings, the file header layout, the one work-model file open at a time, the names of the
// last load, the load-mode flags of the open dialog and the save's output type and result.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// The defined work box: minimum corner and maximum corner.
struct WorkBoxRecord {
  double xmin = 0.0, ymin = 0.0, zmin = 0.0;
  double xmax = 0.0, ymax = 0.0, zmax = 0.0;
};
extern WorkBoxRecord WorkBox;

// The reference ("basic") model compared with the work.
struct BasicModelRecord {
  std::string file_name;       // from "BASIC MODEL"/"BASIC DMF" or the command line
  std::vector<float> heights;  // node_count values, -100000 where there is no data
  int node_count = 0;
  int display_state = 0;  // 0 off, 1 to 3 the comparison display
  int was_compressed = 0;  // the work or model file just read was compressed
  int kind = 0;  // of the file last loaded: 0 none, 1 work-model file, 2 to 4 STL, 6 to 8
                 // loader plug-in slots 0 to 2
  // The grid the heights were made for; on another grid they are loaded again.
  int grid_nx = 0, grid_ny = 0;
  double grid_origin_x = 0.0, grid_origin_y = 0.0, grid_pitch = 0.0;
};
extern BasicModelRecord BasicModel;

// The second model of one merge: its heights on the work grid (-100000 or the work's bottom
// where it has no data), held from its load to the merge; keep 1 the higher, -1 the lower.
struct MergeModelRecord {
  std::vector<float> heights;
  int keep_mode = 1;
};
extern MergeModelRecord MergeModel;

// The cell byte of the chosen difference pen: the pen number times 2, and the pen number.
struct DifferenceMarkCodeRecord {
  int pen_bits = 2;
  int pen = 1;
};
extern DifferenceMarkCodeRecord DifferenceMarkCode;

struct WorkEditSettingsRecord {
  int offset_direction = 1;  // 1 normal (ball), 2 Z axis (raise), 3 horizontal
  int offset_only_paint = 0;      // "Only Paint Part"
  int offset_obscure_boundary = 0;  // "Obscure on Boundary"
  double shift[3] = {0.0, 0.0, 0.0};     // the move edit's shift vector
  double position[3] = {0.0, 0.0, 0.0};  // the move edit's new minimum corner
  int rotate_mode = 1;  // 1 90 degrees, 2 180, 3 -90, 4 mirror in X, 5 mirror in Y
  int move_mode = 1;    // 1 shift, 2 place the minimum corner
  int pen_to_clear = 8;  // the pen colour to remove: 1 to 7, 8 every pen
  int emphasis_target = 1;       // the marks to emphasise: pen 1 to 7, 99 the paint
  double emphasis_width = 3.0;   // their emphasis width
};
extern WorkEditSettingsRecord WorkEditSettings;

// The XYZ value cut: the XY box, "Z-Cut VALUE", "Z-Min VALUE", "Cut-Part to Bottom" and
// "Bottom-Part to Minimum".
struct XyzCutSettingsRecord {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  float z_cut = 0.0f, z_min = 0.0f;
  int cut_to_bottom = 0, bottom_to_min = 0;
};
extern XyzCutSettingsRecord XyzCutSettings;

// The outcome of the last Work-menu edit for the batch replay: 1 not carried out (no model,
// no memory, a plug-in or service that refused); 0 carried out or nothing to do.
struct WorkEditOutcomeRecord {
  int failed = 0;
};
extern WorkEditOutcomeRecord WorkEditOutcome;

// The axis swing: axis (0 X, 1 Y, 2 Z), centre (X, Y, Z), angle in degrees with its sine
// and cosine.
struct RotarySettingsRecord {
  int axis = 0;
  double centre[3] = {0.0, 0.0, 0.0};
  double angle = 90.0;
  double sine = 1.0;
  double cosine = 0.0;
};
extern RotarySettingsRecord RotarySettings;

// The flip-and-press load: direction 1 in X, 2 in Y; what the pressed cells keep.
struct ReverseSettingsRecord {
  int direction = 1;
  int keep_paint = 0, keep_pen = 0, keep_direction = 0;
};
extern ReverseSettingsRecord ReverseSettings;

// The 156-byte header of a work-model file (little-endian, packed).
#pragma pack(push, 1)
struct DmfHeader {
  char magic[16];                  // "QUARVE" and ten blanks; never checked on reading
  double orientation[9];           // the identity, or a 3-by-3 part of a 3-by-4 matrix
  double origin[3];                // X, Y of node (0, 0) and 0.0
  int32_t nx, ny;
  int32_t reserved;                // written 2
  double pitch, pitch_repeat;      // readers use the second
  double unit;                     // 0.0 float heights, else int32 counts of the unit
  int32_t content_code;            // 0 heights, 1 with cell bytes, 5 with line numbers too
  int32_t layout_code;             // 1 one value for every node, else the full grid
};
// The 12 bytes after the data: 0, 1 and the bottom as one height value.
struct DmfTrailer {
  int32_t zero, one;
  uint32_t bottom;  // float32 bits or an int32 count
};
#pragma pack(pop)
static_assert(sizeof(DmfHeader) == 156, "work-model file header");
static_assert(sizeof(DmfTrailer) == 12, "work-model file trailer");

// The one work-model file open at a time. orientation_block, integer_heights and unit
// persist between files: only a work load sets them, and the writer uses them.
struct DmfStreamRecord {
  BinaryInput file;
  // Offsets 16 to 111 of the last work file loaded: nine orientation values and the origin.
  std::array<double, 12> orientation_block{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int integer_heights = 0;  // the last work file loaded held integer heights
  float unit = 0.001f;      // their unit (kept by a file with float heights)
  // The checked header of the open file, until the body is read.
  DmfHeader header{};
  int header_ready = 0;
};
extern DmfStreamRecord DmfStream;

// Names of the last work load, the start-up work folder, the load's test-open and whether
// the load was refused.
struct WorkFileNamesRecord {
  std::string read_path;   // the work file, or the private "tmp.dmf" for a compressed one
  int test_opened = 0;     // the last command-line test-open found the file
  // The last load was refused (a broken file, too little memory, a loader or a swing that
  // failed): the work asked for is not there, and the batch replay takes the load as not
  // carried out.
  int load_refused = 0;
  std::string work_title;  // file title without folder and extension
  std::string start_work_folder;  // "Target_DMFdir" as read at start-up
};
extern WorkFileNamesRecord WorkFileNames;

// The load modes and model choices that the Work-menu commands set around the open dialog.
struct OpenDialogModeRecord {
  int rotary = 0;
  int reverse = 0;
  int basic_model = 0;
  int merge = 0;
};
extern OpenDialogModeRecord OpenDialogMode;

// The save's output type (1 work-model file, 2 to 4 STL, 5 and 6 VRML, 7 to 9 saver slots)
// and the result of the last save (1, 0, -9, -99; 0 without a model), for the batch replay.
struct WorkSaveRecord {
  int output_type = 1;
  int result = 0;
  std::string failure;  // why the last save wrote nothing: its box's text (caption), or ""
};
extern WorkSaveRecord WorkSave;
