// Interference reports and their closing.
#include "run/interference_report.h"

#include "nc/cutter_comp.h"
#include "nc/outbound.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/output_files.h"
#include "run/sub_steps.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "engine/cut_position.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "records/nc_codes.h"
namespace {

constexpr const char* kReportName = "interference.txt";
constexpr const char* kDetailedName = "interference2.txt";
constexpr const char* kAlarmName = "alarm.txt";
// Indexed by the KIND_ values that pause_kinds_firing marks, so the order here must follow those
// constants.
constexpr const char* kKindWords[10] = {"RAPID(G00)", "ARBOR",  "OVER LENGTH", "OVER CHIP",
                                        "TAPER",      "TOO FAST", "ATTATCHMENT", "SPINDLE",
                                        "LOW SPINDLE", "OVER SPINDLE"};

bool rapid_motion() { return NcModalState.motion == kMotionRapid; }
// A cutting move counts too once its feed reaches rapid_feedrate; equal is enough.
bool rapid_feed() { return NcModalState.feed >= DefineSettings.rapid_feedrate; }

// Spindle outside the range: turning forward with the range given, below or above it.
bool speed_below_range() {
  // A speed equal to the minimum is still in range, and a spindle state other than 1 is not
  // checked against the range.
  return CheckModes.spindle_range_set == 1 && NcModalState.spindle == 1 &&
         NcModalState.spindle_speed < DefineSettings.spindle_speed_min;
}
bool speed_above_range() {
  return CheckModes.spindle_range_set == 1 && NcModalState.spindle == 1 &&
         NcModalState.spindle_speed > DefineSettings.spindle_speed_max;
}

// The pause-mode kinds that fire for the current step; returns how many.
int pause_kinds_firing(std::array<uint8_t, 10>& kinds) {
  // Each of the arbor, spindle and rapid groups marks at most one kind, the first that matches, so
  // one step gives no more than five kinds.
  const CutStepResultRecord& r = CutStepResult;
  int n = 0;
  auto mark = [&](int kind) {
    kinds[size_t(kind)] = 1;
    ++n;
  };
  if (CheckModes.arbor == 4) {
    if (r.side_hit) mark(KIND_TAPER);
    else if (r.attachment_hit) mark(KIND_ATTACHMENT);
    else if (r.arbor_hit) mark(KIND_ARBOR);
  }
  if (CheckModes.edge_length == 3 && r.edge_hit) mark(KIND_OVER_LENGTH);
  if (CheckModes.tip == 3 && r.chip_hit) mark(KIND_OVER_CHIP);
  // The spindle matters only when the step touched material; a stopped spindle is tested first, so
  // its speed is not looked at.
  if (CheckModes.spindle == 2 && r.touched) {
    if (NcModalState.spindle == 0) mark(KIND_SPINDLE);
    else if (speed_below_range()) mark(KIND_LOW_SPINDLE);
    else if (speed_above_range()) mark(KIND_OVER_SPINDLE);
  }
  if (CheckModes.rapid == 2) {
    if (rapid_motion()) mark(KIND_RAPID);
    else if (rapid_feed()) mark(KIND_TOO_FAST);
  }
  return n;
}

// A report that cannot be opened or kept: the run goes on without it; told once a run.
void note_report_unwritten(const char* name) {
  if (InterferenceLog.unwritten) return;
  InterferenceLog.unwritten = 1;
  note_unwritten_run_file(name);
}

// Opens a report under a temporary name beside its target; renamed over it when closed.
bool open_report(const char* name, const char* header) {
  TempOutput out;
  if (!temp_output_open(out, name)) {
    note_report_unwritten(name);
    return false;
  }
  // The open file outlives this function, so its handle and both paths move to InterferenceLog,
  // from which close_report rebuilds the TempOutput.
  InterferenceLog.file = out.file;
  InterferenceLog.file_temp_path = out.temp_path;
  InterferenceLog.file_target = out.target;
  std::fputs(header, InterferenceLog.file);
  return true;
}

// Needs an open file; both callers test InterferenceLog.file first.
void close_report() {
  TempOutput out;
  out.file = InterferenceLog.file;
  out.temp_path = InterferenceLog.file_temp_path;
  out.target = InterferenceLog.file_target;
  if (temp_output_commit(out) != 1)
    note_report_unwritten(InterferenceLog.use_interference2 == 1 ? kDetailedName : kReportName);
  // A null file is the sign that no report is open. open_interference2_log and report_interference
  // test it before they open one.
  InterferenceLog.file = nullptr;
  InterferenceLog.file_temp_path.clear();
  InterferenceLog.file_target.clear();
}

// The line being executed: its number in the main program or the sub-program's own.
int current_line_number() {
  // Depth 0 is the main program; a greater depth indexes the sub-program levels.
  int depth = SubprogramStack.depth;
  return depth > 0 ? SubprogramStack.level_line[size_t(depth)] : NcSourceState.file_line;
}

// "%d:%s" in the main program, "%s:%d:%s" in a sub-program, with the line as held.
void write_line_part(std::FILE* f) {
  int depth = SubprogramStack.depth;
  const char* text = NcSourceState.line_buffer.data();
  if (depth > 0)
    std::fprintf(f, "%s:%d:%s", SubprogramStack.names[size_t(depth)].c_str(),
                 SubprogramStack.level_line[size_t(depth)], text);
  else
    std::fprintf(f, "%d:%s", NcSourceState.file_line, text);
}

void write_fixed(std::FILE* f, double v) {
  // The longest double in this form takes 317 characters: a sign, 309 digits, the point and six
  // decimals. The buffer therefore cannot overflow, and the result needs no error check.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::fwrite(buf, 1, size_t(r.ptr - buf), f);
}

}  // namespace

// The stop setting of each check is one below its pause setting in pause_kinds_firing: rapid 1
// against 2, arbor 3 against 4, edge length and tip 2 against 3, spindle 1 against 2. A check is
// thus in one mode or the other.
int interference_blocks_run() {
  const CutStepResultRecord& r = CutStepResult;
  if (CheckModes.rapid == 1 && (rapid_motion() || rapid_feed())) return 1;
  if (CheckModes.arbor == 3 && (r.side_hit || r.attachment_hit || r.arbor_hit)) return 1;
  if (CheckModes.edge_length == 2 && r.edge_hit) return 1;
  if (CheckModes.tip == 2 && r.chip_hit) return 1;
  if (CheckModes.spindle == 1 && r.touched &&
      (NcModalState.spindle == 0 || speed_below_range() || speed_above_range()))
    return 1;
  return 0;
}

int check_interference_stop() {
  // Without a pausing check nothing is marked and the alarm step ends the run.
  if (CheckModes.any_pause == 0) return 1;
  std::array<uint8_t, 10> kinds{};
  int fired = pause_kinds_firing(kinds);
  // Flags are only added here, so the kinds of several sub-steps gather until report_interference
  // writes and clears them.
  for (size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k]) InterferenceLog.kind_flags[k] = 1;
  // Only state 0 becomes pending; state 2, left by report_interference, is not raised again here.
  if (fired && InterferenceLog.report_state == 0) InterferenceLog.report_state = 1;
  // A limit alarm never lets the run go on, whatever pause-mode kind fired with it.
  if (RunState.limit_alarm == 1) return 1;
  if (interference_blocks_run()) return 1;
  // An alarm step for which no pause-mode kind fired ends the run as well.
  return fired ? 0 : 1;
}

void open_interference2_log() {
  if (InterferenceLog.file) return;
  std::array<uint8_t, 10> kinds{};
  if (!pause_kinds_firing(kinds)) return;
  if (!file_exists(kDetailedName)) {
    // With 0, report_interference writes block records to the plain report instead.
    InterferenceLog.use_interference2 = 0;
    return;
  }
  InterferenceLog.use_interference2 = 1;
  // If the open fails the file stays null, and the two sub-step writers return without output.
  open_report(kDetailedName, "<<< INTERFERENCE2 INFORMATION >>>\n--------------");
  // Line numbers start above 0, so the first record gets its line header.
  InterferenceLog.last_line = 0;
}

void format_interference2_line() {
  std::FILE* f = InterferenceLog.file;
  if (!f) return;
  int line = current_line_number();
  // Further sub-steps of the same line add records under the one header already written.
  if (line != InterferenceLog.last_line) {
    std::fputc('\n', f);
    write_line_part(f);
    InterferenceLog.last_line = line;
  }
  const CutStepResultRecord& r = CutStepResult;
  // The four groups below add at most one word each for rapid, arbor and spindle, plus LENGTH and
  // CHIP: five at most, within the array.
  const char* words[6];
  int n = 0;
  if (CheckModes.rapid == 2) {
    if (rapid_motion()) words[n++] = "RAPID(G00)";
    else if (rapid_feed()) words[n++] = "TOO FAST";
  }
  if (CheckModes.edge_length == 3 && r.edge_hit) words[n++] = "LENGTH";
  if (CheckModes.tip == 3 && r.chip_hit) words[n++] = "CHIP";
  if (CheckModes.arbor == 4) {
    if (r.side_hit) words[n++] = "TAPER";
    else if (r.arbor_hit) words[n++] = "ARBOR";
  }
  if (CheckModes.spindle == 2 && r.touched) {
    if (NcModalState.spindle == 0) words[n++] = "SPINDLE";
    else if (speed_below_range()) words[n++] = "LOW SPINDLE";
    else if (speed_above_range()) words[n++] = "OVER SPINDLE";
  }
  // Words are joined by "+" and closed by ":", for example "LENGTH+SPINDLE:", and the position
  // follows on the same line.
  for (int i = 0; i < n; ++i) {
    if (i) std::fputc('+', f);
    std::fputs(words[i], f);
  }
  std::fputc(':', f);
}

void write_interference2_position(int sub_step, int sub_step_count) {
  std::FILE* f = InterferenceLog.file;
  if (!f) return;
  // Step 3 of 10 at (1, 2, -5) gives "3/10:X1.000000Y2.000000Z-5.000000".
  std::fprintf(f, "%d/%d:X", sub_step, sub_step_count);
  write_fixed(f, ToolPosition[0]);
  std::fputc('Y', f);
  write_fixed(f, ToolPosition[1]);
  std::fputc('Z', f);
  write_fixed(f, ToolPosition[2]);
  std::fputc('\n', f);
}

void report_interference() {
  // The detailed report already holds the sub-step records, so only the state changes below are
  // made for it.
  if (InterferenceLog.use_interference2 == 0) {
    // Opened at the first block to report and kept open for later ones, so the header is written
    // once and a run without reports creates no file.
    if (!InterferenceLog.file)
      open_report(kReportName, "<<< INTERFERENCE INFORMATION >>>\n--------------");
    if (std::FILE* f = InterferenceLog.file) {
      std::fputc('\n', f);
      bool first = true;
      // Kinds come out in index order, not in the order they fired, such as "RAPID(G00) +
      // SPINDLE".
      for (size_t k = 0; k < InterferenceLog.kind_flags.size(); ++k) {
        if (!InterferenceLog.kind_flags[k]) continue;
        if (!first) std::fputs(" + ", f);
        std::fputs(kKindWords[k], f);
        first = false;
      }
      std::fputc('\n', f);
      write_line_part(f);
    }
  }
  RunState.step_state = 0;
  // Cleared so that the next block reports only its own kinds.
  InterferenceLog.kind_flags = {};
  if (SaveSettings.view_t) {
    if (!AppState.batch_mode) repaint_tool_window();
    RunState.tool_window_notice = 1;
  }
  if (DefineSettings.sound) sound_play_system_hand();
  InterferenceLog.report_state = 2;
}

void close_alarm_log() {
  // Cleared even when no alarm file was open, as the return below comes after it.
  CutterCompState.radius_interference = 0;
  if (close_radius_alarm_file() != 1) return;
  if (!AppState.batch_mode && !RunControl.exit_requested &&
      ControllerDef.check_radius_offset[2] == 2)
    show_document(nullptr, kAlarmName, AppState.english_ui != 0);
}

void close_interference_log() {
  // A report still pending is written before the close, or the last block's record would be lost.
  // This call may itself open the file.
  if (InterferenceLog.report_state == 1) report_interference();
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  if (!InterferenceLog.file) return;
  close_report();
  // use_interference2 must still hold the value it had at opening, as it picks the name to show.
  if (!AppState.batch_mode && !CommandLineRequest.no_open_logs && !RunControl.exit_requested)
    show_document(nullptr, InterferenceLog.use_interference2 == 1 ? kDetailedName : kReportName,
                  AppState.english_ui != 0);
}

void close_reports_quietly() {
  // A pending report state is not written here, unlike in close_interference_log.
  if (InterferenceLog.file) close_report();
  close_radius_alarm_file();
}
