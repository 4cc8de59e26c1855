// Records of the NC interpreter that the definition files and the shell fill or read.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

struct NcStatusRecord {
  int error_code = 0;  // 0 none; 101 NC file not opened; others from the block parser
};
extern NcStatusRecord NcStatus;

struct NcSourceStateRecord {
  std::FILE* nc_file = nullptr;
  std::array<char, 258> line_buffer{};  // the current line (256 bytes and a line feed)
  int program_line = 0;   // line within the running program
  int search_line = 0;    // line picked for the NC search
  int preview_motion = 0;  // first block of a read plug-in, shown before a run
  std::array<double, 3> preview_end{};
};
extern NcSourceStateRecord NcSourceState;

struct CutterCompStateRecord {
  int radius_interference = 0;
};
extern CutterCompStateRecord CutterCompState;

struct CheckResultsRecord {
  int mode = 0;
};
extern CheckResultsRecord CheckResults;

struct CoordTransformStateRecord {
  std::array<int, 3> axis_scaling_enabled{1, 1, 1};
  std::array<double, 3> axis_factors{1.0, 1.0, 1.0};
  std::array<double, 3> scaling_centre{};
};
extern CoordTransformStateRecord CoordTransformState;

// Work offsets: entry 0 external, 1 to 6 G54 to G59, 7 and above G54.1 P1 upward.
struct WorkOffsetsRecord {
  std::array<std::array<double, 3>, 201> table{};
  std::array<std::array<double, 3>, 201> local{};
  int index = 1;
  std::array<double, 3> total{};  // from program to machine coordinates
  std::array<double, 3> machine_start{};
};
extern WorkOffsetsRecord WorkOffsets;

struct SubprogramIndexRecord {
  int enabled = 0;      // "RUN TYPE" "MEMORY": sub-programs follow in the same file
  int64_t main_length = 0;  // the main program's length in bytes (the progress total)
};
extern SubprogramIndexRecord SubprogramIndex;

// The current elementary move in program coordinates.
struct NcMoveRecord {
  std::array<double, 3> start{}, end{};
};
extern NcMoveRecord NcMove;

// The move as cut and drawn (after the tool length offset).
struct PathMoveRecord {
  std::array<double, 3> start{}, end{};
};
extern PathMoveRecord PathMove;

// The modal state carried from block to block; the controller reader sets the plane.
struct NcModalStateRecord {
  int plane = 17;  // 17, 18, 19 after the axis mapping; negative when reversed
  int plane_axis_1 = 0, plane_axis_2 = 1, normal_axis = 2;
};
extern NcModalStateRecord NcModalState;
