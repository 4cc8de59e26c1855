// Limit checks of the sub-steps and the limit files.
#include "run/limit_report.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "records/config_tools.h"
#include "run/output_files.h"

namespace {

constexpr const char* kLimitName = "limitp.txt";
constexpr const char* kLimitSpeedName = "limitsp.txt";

void put_fixed(std::string& out, double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

// Class 0 and values outside 1 to 3 take the "(A)" mark.
const char* direction_mark(int c) {
  switch (c) {
    case 1: return "(V)\n";
    case 2: return "(U)\n";
    case 3: return "(D)\n";
    default: return "(A)\n";
  }
}

// Writes the line number, position, value and class mark, for example
// "12:X1.000000Y2.000000Z-3.000000:45.500000(D)" for class 3. The file must be open.
void write_record(double value, int c) {
  std::string line = std::to_string(NcSourceState.file_line) + ":X";
  put_fixed(line, ToolPosition[0]);
  line += 'Y';
  put_fixed(line, ToolPosition[1]);
  line += 'Z';
  put_fixed(line, ToolPosition[2]);
  line += ':';
  put_fixed(line, value);
  line += direction_mark(c);
  std::fwrite(line.data(), 1, line.size(), LimitReport.file);
}

// A limit file that cannot be created or kept: the run goes on without it; told once a
// run.
void note_limit_file_unwritten(const char* name) {
  if (LimitReport.unwritten) return;
  LimitReport.unwritten = 1;
  note_unwritten_run_file(name);
}

}  // namespace

int limit_kind_of_pocket(int pocket) {
  if (pocket < 0 || size_t(pocket) >= ToolTable.limits.size()) return 0;
  return ToolTable.limits[size_t(pocket)].kind;
}

void open_limit_file(int pocket) {
  // A file that is already open stays in use, whichever kind opened it.
  if (LimitReport.file) return;
  const int kind = limit_kind_of_pocket(pocket);
  if (kind != 11 && kind != 12) return;
  const char* name = kind == 11 ? kLimitName : kLimitSpeedName;
  // A folder of that name would take the rename; nothing is written then.
  TempOutput out;
  if (dir_exists(name) || !temp_output_open(out, name)) {
    // For a folder temp_output_open was not called, so the cause is set here for the report.
    if (dir_exists(name)) set_last_file_error(EISDIR);
    note_limit_file_unwritten(name);
    return;
  }
  LimitReport.file = out.file;
  LimitReport.temp_path = out.temp_path;
  LimitReport.target = out.target;
  LimitReport.record_count = 0;
  // Kept with the file because the tool in the spindle may have changed by the time it is closed.
  LimitReport.which = kind == 11 ? 1 : 2;
}

void check_sub_step_limit() {
  SubStepStateRecord& s = SubStepState;
  const CutStepResultRecord& r = CutStepResult;
  const bool has_length = s.step_length > 0.0;
  // Set before the tool checks, so the rates are current for a tool without a limit too;
  // lookup_optimised_feed reads volume_rate. A length of 0 would otherwise divide by zero.
  s.volume_rate = has_length ? r.removed_volume / s.step_length : 0.0;
  s.moment_rate = has_length ? r.volume_moment / s.step_length : 0.0;

  const int tool = CurrentTool.number;
  if (tool < 0 || size_t(tool) >= ToolTable.limits.size()) return;
  const ToolLimit& limit = ToolTable.limits[size_t(tool)];
  const int kind = limit.kind;
  int c = r.cut_direction;
  if (c < 0 || c > 3) c = 0;
  const double l = double(limit.values[size_t(c)]);
  // A limit of 0 or less means no limit for this class; the negated test also turns away a NaN.
  if (!(l > 0.0)) return;

  double value;
  if (kind == 1 || kind == 11) {
    value = s.volume_rate;
  } else if (kind == 2 || kind == 12) {
    // The feed is per minute, hence the division by 60: a volume_rate of 2.0 at feed 600 gives
    // 20.0 per second.
    s.removal_per_second = s.volume_rate * NcModalState.feed * (1.0 / 60.0);
    value = s.removal_per_second;
  } else {
    return;
  }
  // A value equal to the limit passes.
  if (!(value > l)) return;

  if (kind == 1 || kind == 2) {
    // Kinds 1 and 2 write no record. The alarm makes check_interference_stop end the run, and
    // InterferencePoint keeps the tool, class and place.
    RunState.limit_alarm = 1;
    InterferencePoint.tool = tool;
    InterferencePoint.limit_direction = c;
    InterferencePoint.position = ToolPosition;
    return;
  }
  // Covers a tool whose file was not opened beforehand; when the open fails the sub-step goes
  // unrecorded and the run continues.
  if (!LimitReport.file) open_limit_file(tool);
  if (!LimitReport.file) return;
  write_record(value, c);
  ++LimitReport.record_count;
}

void close_limit_file(int show) {
  // Stays false when no file was open, so nothing is shown on the strength of an old record count.
  bool kept = false;
  if (LimitReport.file) {
    TempOutput out;
    out.file = LimitReport.file;
    out.temp_path = LimitReport.temp_path;
    out.target = LimitReport.target;
    kept = temp_output_commit(out) == 1;
    if (!kept) note_limit_file_unwritten(LimitReport.which == 1 ? kLimitName : kLimitSpeedName);
    // A null file lets open_limit_file create a new one for the next run.
    LimitReport.file = nullptr;
    LimitReport.temp_path.clear();
    LimitReport.target.clear();
  }
  if (!show || !kept || LimitReport.record_count <= 0 || CommandLineRequest.no_open_logs) return;
  const bool en = AppState.english_ui != 0;
  if (LimitReport.which == 1) show_document(nullptr, kLimitName, en);
  else if (limit_kind_of_pocket(CurrentTool.number) == 12) show_document(nullptr, kLimitSpeedName, en);
}
