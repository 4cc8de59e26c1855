// Required-length result lines and the closing of their file.
#include "run/required_length.h"

#include <charconv>
#include <cstdio>

#include "records/app.h"
#include "records/config_tools.h"
#include "run/outbound.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "platform/spawn.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "records/engine_cut.h"
#include "platform/files.h"
#include "run/output_files.h"

namespace {

// Setting 1 is the one that computes; with none of the three at 1 no line is written and no file
// is shown.
bool length_check_computes() {
  return CheckModes.arbor == 1 || CheckModes.edge_length == 1 || CheckModes.tip == 1;
}

// printf's "%<width>.3f", independent of the locale.
std::string fixed3(double v, int width) {
  // The largest double has 309 digits before the point, so with sign, point and three decimals it
  // fits, and to_chars cannot run out of room.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  std::string s(buf, r.ptr);
  // 12.5 at width 8 becomes two spaces and 12.500; a longer number is never shortened.
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
  return s;
}

// [0] raised by the under-neck result, by "LENGTH TYPE" and the length kind.
void raise_protrusion(std::array<double, 7>& v) {
  const int type = DefineSettings.length_type;
  const int kind = CurrentTool.length.kind;
  // With values[2] at 30, v[4] at 45 and v[0] at 60 the result is 75. Taking the maximum means a
  // second call on the same values changes nothing.
  if (type == 1 && kind == 2) v[0] = std::max(v[0], double(CurrentTool.length.values[2]) + v[4]);
  else if (type == 1 && kind == 3) v[0] = std::max(v[0], v[4] + ToolProfile.shank_start_height);
  else if (type == 4 && (kind == 2 || kind == 3)) v[0] = std::max(v[0], v[4]);
}

}  // namespace

std::string required_length_line(int stop, int end_reason) {
  const bool en = AppState.english_ui != 0;
  // A reference, not a copy: raise_protrusion below changes the stored values, although this
  // function otherwise only builds text.
  std::array<double, 7>& v = RequiredLengthFile.values;
  std::string name;
  tool_type_name(CurrentTool.tool, name);
  std::string line;
  if (CurrentTool.from_plugin) {
    line = "TMP:" + name;
  } else {
    char t[32];
    // Tool 5 gives "T05:" and tool 123 gives "T123:", as the width is only a minimum.
    std::snprintf(t, sizeof t, "T%02d:", CurrentTool.number);
    line = t + name;
  }
  if (CheckModes.arbor == 1) {
    if (CurrentTool.arbor.present || CurrentTool.attachment.kind != 0) {
      // Has to come before the print, which shows the raised value. The 1.0 is added only in the
      // text, so a stored 75 prints as 76.000; the tip width and centre height further down are
      // printed without it.
      raise_protrusion(v);
      line += en ? ":Length=" + fixed3(v[0] + 1.0, 8) : ":突出=" + fixed3(v[0] + 1.0, 8) + "以上";
    } else {
      line += en ? ":ARBOR not defined " : ":ARBOR未定義（算出不能） ";
    }
    if (CurrentTool.length.kind >= 2) {
      line += (en ? ":Lu=" : ":首下=") + fixed3(v[4] + 1.0, 7);
      // A negative v[5] means there is no length to give and prints NG, while a cleared 0 counts
      // as a value and prints as 1.000.
      if (v[5] >= 0.0) line += " or Lt=" + fixed3(v[5] + 1.0, 7) + (en ? "" : "以上");
      else line += " or Lt= NG";
    }
  }
  if (CheckModes.edge_length == 1)
    line += en ? ":Height=" + fixed3(v[1] + 1.0, 8) : ":刃長=" + fixed3(v[1] + 1.0, 8) + "以上";
  if (CheckModes.tip == 1) {
    if (CurrentTool.tool.type == 5)
      line += en ? ":TipW=" + fixed3(v[2], 8) : ":チップ幅=" + fixed3(v[2], 8) + "以上";
    else if (CurrentTool.tool.type == 9)
      line += en ? ":CenterH=" + fixed3(v[3], 8) : ":中心高さ=" + fixed3(v[3], 8) + "以上";
    else
      line += en ? ":NOT VERTICAL " : ":NOT VERTICAL（算出不能）";
  }
  // The first match wins: an operator's stop hides the end reason, END_LIMIT is picked out before
  // the ranges, and the last test takes whatever is left above END_NORMAL.
  if (stop) line += en ? " *Warning*STOP(Operation)" : " *警告*中断(操作)";
  else if (end_reason == END_LIMIT)
    line += en ? " *Warning*STOP(Over Load)" : " *警告*中断(過負荷)";
  else if (end_reason > END_ALARM_BASE)
    line += en ? " *Warning*STOP(NC Error)" : " *警告*中断(NCエラー)";
  else if (end_reason > END_NORMAL)
    line += en ? " *Warning*STOP(Interference etc)" : " *警告*中断(干渉など)";
  return line + "\n";
}

void write_required_length_lines(int stop, int end_reason) {
  // When a test fails here, the values and the move flag are not cleared and stay for a later
  // call.
  if (!length_check_computes() || RunState.run_mode >= kRunToolTipPath ||
      RequiredLengthFile.move_seen != 1)
    return;
  if (!RequiredLengthFile.file) return;
  const std::string line = required_length_line(stop, end_reason);
  std::fwrite(line.data(), 1, line.size(), RequiredLengthFile.file);
  // Cleared only after the line is built, so the next tool starts from zero and does not inherit
  // this one's maxima.
  RequiredLengthFile.values = {};
  RequiredLengthFile.move_seen = 0;
}

void close_required_length_file(int show) {
  RequiredLengthFileRecord& r = RequiredLengthFile;
  if (!r.file) return;
  TempOutput out;
  out.file = r.file;
  out.temp_path = r.temp_path;
  out.target = r.target;
  // The stream now belongs to out. Emptying the record before the commit makes a second call
  // return at once instead of closing the same stream again; r.path stays for the messages below.
  r.file = nullptr;
  r.temp_path.clear();
  r.target.clear();
  // A write that failed leaves the old file, which is not shown as this run's.
  if (!temp_output_commit(out)) {
    note_unwritten_run_file(r.path);
    return;
  }
  // Shown only after the commit, when the finished file stands under its final name.
  if (show && length_check_computes() && RunState.run_mode < kRunToolTipPath &&
      !RunState.logging_run && !CommandLineRequest.no_open_results)
    show_document(nullptr, RequiredLengthFile.path, AppState.english_ui != 0);
}
