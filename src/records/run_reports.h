// The report files of a run: interference and alarm reports, the required-length file, the
// limit file and the optimised NC output.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/nc_output.h"

// Interference kinds of a block, in report order.
enum InterferenceKind : int {
  KIND_RAPID = 0,        // "RAPID(G00)"
  KIND_ARBOR = 1,        // "ARBOR"
  KIND_OVER_LENGTH = 2,  // "OVER LENGTH"
  KIND_OVER_CHIP = 3,    // "OVER CHIP"
  KIND_TAPER = 4,        // "TAPER"
  KIND_TOO_FAST = 5,     // "TOO FAST"
  KIND_ATTACHMENT = 6,   // "ATTATCHMENT"
  KIND_SPINDLE = 7,      // "SPINDLE"
  KIND_LOW_SPINDLE = 8,  // "LOW SPINDLE"
  KIND_OVER_SPINDLE = 9  // "OVER SPINDLE"
};

struct InterferenceLogRecord {
  std::array<uint8_t, 10> kind_flags{};  // one per InterferenceKind of the current block
  int use_interference2 = 0;  // the run writes "interference2.txt" instead
  int report_state = 0;  // 0 nothing pending, 1 a record is pending, 2 it was written
  std::FILE* file = nullptr;        // the open "interference.txt" or "interference2.txt"
  std::string file_temp_path;       // the temporary name file is written under until closed
  std::string file_target;          // the report it is renamed to
  std::FILE* alarm_file = nullptr;  // the open "alarm.txt"
  std::string alarm_temp_path;      // its temporary name until the close renames it
  int last_line = 0;                // line of the last line header written
  int unwritten = 0;  // this run's report could not be opened or kept (told once a run)
};
extern InterferenceLogRecord InterferenceLog;

// The required-length result file of a classic run; the kernels only raise the values:
// [0] protrusion, [1] effective edge length, [2] tip width, [3] radius-mill centre height,
// [4] under-neck length, [5] neck length or step height (-1: no length suffices),
// [6] shank slope.
struct RequiredLengthFileRecord {
  std::FILE* file = nullptr;
  std::string path;  // at most 255 characters
  std::string temp_path;  // the temporary name file is written under ("" unnamed)
  std::string target;     // the file it is renamed to when closed
  std::array<double, 7> values{};
  int move_seen = 0;  // set by every executed move
};
extern RequiredLengthFileRecord RequiredLengthFile;

// The open limit file of a run.
struct LimitReportRecord {
  std::FILE* file = nullptr;
  int record_count = 0;
  int which = 0;  // 1 "limitp.txt", 2 "limitsp.txt"
  std::string temp_path;  // the temporary name file is written under
  std::string target;     // the limit file it is renamed to
  int unwritten = 0;  // this run's limit file could not be created or kept (told once a run)
};
extern LimitReportRecord LimitReport;

