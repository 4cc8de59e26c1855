// Records of the optimised NC output and the cutting-monitoring data of the
// optimised-output run.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/nc_codes.h"

// The fields of one binary cutting-monitoring record, in file order (each written
// little-endian in its own width: uint16, int32, uint8, float32 x 3, int32, uint8,
// float32, int32).
struct CutDataRecord {
  uint16_t tool = 0;
  int32_t line = 0;
  uint8_t motion = kMotionRapid;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int32_t feed = 0;
  uint8_t direction = 0;
  float rate = 0.0f;
  int32_t output_feed = 0;
};
// CutDataRecord.motion: the move's motion code; the record kept before the first holds
// G92's, so that the first record writes its motion.
constexpr uint8_t kCutDataStartMotion = 92;

// NcOutputState.pending_motion and last_motion while no move is held or written.
constexpr int kNoOutputMotion = -1;

struct NcOutputStateRecord {
  // The optimised program: written under a temporary name, renamed at the close. A file
  // that cannot be created or written is off for the run (opt_nc_file null, opt_nc_path
  // empty after the close).
  std::FILE* opt_nc_file = nullptr;
  std::string opt_nc_path;
  std::string opt_nc_temp_path;
  int opt_nc_write_failed = 0;  // the errno of the first write that failed; 0 none

  int output_feed = 0;  // feed chosen for the sub-step being recorded
  int pending_class = -1;  // the move not yet written: -1 none, 0 escape, 1 feed block
  int pending_touched = -1;
  int pending_motion = kNoOutputMotion;  // a straight or arc Motion (NURBS counts as a line)
  int pending_feed = 0;
  int pending_line = 0;
  int pending_plane = kPlaneXY;
  std::array<double, 3> pending_centre{};
  std::array<double, 3> pending_end{};
  int last_class = -1, last_motion = kNoOutputMotion, last_feed = -1, last_line = -1;
  int last_plane = kPlaneXY;
  int last_x = 0, last_y = 0, last_z = 0;  // in units, X without the machine-type factor
  std::array<double, 3> last_point{};  // end of the last written block
  double escape_width = 0.0;
  // The total work offset of the output's frame (at the opening and at each G92 header):
  // every point is written in it, so a later work-offset change needs no words.
  std::array<double, 3> frame_total{};

  // The cutting-monitoring data, likewise under a temporary name.
  std::FILE* cut_data_file = nullptr;
  std::string cut_data_path;
  std::string cut_data_temp_path;
  int cut_data_write_failed = 0;  // as opt_nc_write_failed
  int binary_header_pending = 0;
  CutDataRecord cut_record;
  CutDataRecord prev_cut_record;

  // The NC program of the painted strokes (kCmdPaintPathOutput): the name the save dialog offers
  // first, then the path chosen in it.
  std::string stroke_nc_path = "quarve";
};
extern NcOutputStateRecord NcOutputState;
