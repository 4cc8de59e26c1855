#include "nc/check_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/config_codes.h"
#include "records/run_sync.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "nc/plugin_tools.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/geometry.h"
#include "engine/tool_profile.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "nc/comp_lookahead.h"
#include "nc/cutter_comp.h"
#include "nc/nurbs.h"
#include "nc/modal_state.h"
#include "nc/move_time.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"
#include "nc/next_motion.h"
#include "nc/path_move.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/spawn.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "nc/outbound.h"
#include "records/plugin.h"

namespace {

using Vec3 = std::array<double, 3>;

// Direction handed to add_move_time by the last G01 (zero after a longer arc or a curve):
// a very short arc continues the chain it belongs to.
Vec3 handed_direction{};

void merge(const Vec3& p, std::array<double, 3>& max, std::array<double, 3>& min) {
  for (size_t k = 0; k < 3; ++k) {
    max[k] = std::max(max[k], p[k]);
    min[k] = std::min(min[k], p[k]);
  }
}

// A path point as the tool tip in machine coordinates.
Vec3 tool_tip(const double p[3]) {
  Vec3 tip{p[0] + WorkOffsets.total[0], p[1] + WorkOffsets.total[1],
           p[2] + WorkOffsets.total[2]};
  const int z = AxisMapping.z_axis_index;
  if (z >= 0 && z < 3) tip[size_t(z)] -= double(CurrentTool.shift);
  return tip;
}

// A pocket is defined when it lies in the magazine and its tool record says so; a T word
// above MAX MAGAZINE names none.
bool pocket_defined(int pocket) {
  if (pocket < 0 || pocket > DefineSettings.max_magazine) return false;
  if (size_t(pocket) >= ToolTable.tools.size()) return false;
  return ToolTable.tools[size_t(pocket)].defined == 1;
}

// A tool change: its time, and a new slot when the current one has time (at most 200
// slots; the changes beyond book to the last one).
void count_tool_change() {
  add_tool_change_time();
  CheckResultsRecord& r = CheckResults;
  if (r.tool_time[current_check_slot()] > 0.0 && r.tool_count < kCheckSlotMax) r.tool_count += 1;
}

void make_current(int pocket) { set_current_tool(pocket, 0, WorkModel.pitch); }

// The T word of the block by the changer type: change, or only make ready.
void select_tool() {
  const int tool = NcModalState.tool;
  const bool m6 = NcBlockWords.m_code == 6;
  if (MachineDef.atc_type == kWait2Changer && m6 && NcBlockWords.t_word != 0) {
    // WAIT2: the waiting tool goes into the spindle, the new one waits in the changer.
    if (pocket_defined(tool)) {
      CurrentTool.number = CurrentTool.selected_number;
      make_current(CurrentTool.selected_number);
      count_tool_change();
      CurrentTool.selected_number = tool;
    }
  } else if (MachineDef.atc_type == kDirectChanger || m6 || NcSelection.reader_slot >= 0) {
    if (pocket_defined(tool)) {
      CurrentTool.number = CurrentTool.selected_number = tool;
      make_current(tool);
      count_tool_change();
    }
    NcModalState.tool = 0;
  } else if (pocket_defined(tool) && tool != CurrentTool.selected_number) {
    CurrentTool.selected_number = tool;
  }
  CheckResults.tools[current_check_slot()] = CurrentTool.number;
}

void mark_words() {
  const NcBlockWordsRecord& b = NcBlockWords;
  if (b.d_word > 0 && b.d_word < kCheckOffsetTable) CheckResults.d_used[size_t(b.d_word)] = 1;
  if (b.h_word > 0 && b.h_word < kCheckOffsetTable) CheckResults.h_used[size_t(b.h_word)] = 1;
  if (b.t_word > 0 && b.t_word <= DefineSettings.max_magazine &&
      size_t(b.t_word) < ToolTable.used_flags.size())
    ToolTable.used_flags[size_t(b.t_word)] = 1;
}

void merge_feed() {
  const double f = NcModalState.feed;
  if (!(f > 0.0)) return;
  CheckResultsRecord& r = CheckResults;
  r.max_feed = std::max(r.max_feed, f);
  if (f < DefineSettings.rapid_feedrate) r.max_cut_feed = std::max(r.max_cut_feed, f);
  r.min_feed = std::min(r.min_feed, f);
}

// Merges a tool-tip point into the extents of all moves and, for a feed move below the
// rapid feed rate, of the cutting moves.
void merge_point(const Vec3& tip) {
  CheckResultsRecord& r = CheckResults;
  merge(tip, r.max, r.min);
  if (NcModalState.motion >= kMotionLine && NcModalState.feed < DefineSettings.rapid_feedrate)
    merge(tip, r.cut_max, r.cut_min);
}

void measure_line() {
  const Vec3 d{PathMove.end[0] - PathMove.start[0], PathMove.end[1] - PathMove.start[1],
               PathMove.end[2] - PathMove.start[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > 0.0)) return;
  add_move_time(length, d, d);
  handed_direction = d;
  merge_feed();
  add_cycle_bottom_dwell();
  merge_point(tool_tip(PathMove.end.data()));
}

void measure_arc() {
  const int n = NcModalState.normal_axis;
  const double h = (n >= 0 && n < 3) ? PathMove.end[size_t(n)] - PathMove.start[size_t(n)] : 0.0;
  const double length = std::sqrt(NcMove.arc_length * NcMove.arc_length + h * h);
  if (length > 0.0001) {
    add_move_time(length, {}, {});
    handed_direction = {};
  } else if (length > 0.0) {
    add_move_time(length, handed_direction, handed_direction);
  }
  merge_feed();
  if (!(NcMove.arc_length > 0.0)) return;
  double lo[3], hi[3];
  arc_extents(NcModalState.plane_axis_1, NcModalState.plane_axis_2, n, NcModalState.motion,
              PathMove.start.data(), PathMove.end.data(), PathMove.centre.data(),
              NcMove.start_radius, NcMove.sweep, lo, hi);
  merge_point(tool_tip(lo));
  merge_point(tool_tip(hi));
}

void measure_curve() {
  const double length = nurbs_total_length();
  if (length > 0.0) {
    add_move_time(length, {}, {});
    handed_direction = {};
  }
  merge_feed();
  // The control points, turned in place once by the turn (check_turn), as the tool tip
  // sees them.
  for (const auto& p : nurbs_extent_points()) merge_point(p);
}

void measure_move() {
  switch (NcModalState.motion) {
    case 0:
      if (add_rapid_move_time() > 0.0) merge_point(tool_tip(PathMove.end.data()));
      break;
    case 1: measure_line(); break;
    case 2:
    case 3: measure_arc(); break;
    case kMotionNurbs: measure_curve(); break;
    default: break;
  }
}

// A G49 kept until the next axis word: the offset comes off the move's points, which are
// not measured. 1 when the turn ends here.
int take_kept_length_cancel() {
  CutterCompStateRecord& c = CutterCompState;
  if (c.length_cancel_pending == 2) {
    c.length_cancel_pending = 0;
    return 0;
  }
  if (c.length_cancel_pending != 1) return 0;
  if (c.last_length_offset != 0.0) {
    NcMove.start = PathMove.start;
    NcMove.end = PathMove.end;
    const int z = AxisMapping.z_axis_index;
    if (z >= 0 && z < 3) {
      for (auto* p : {&PathMove.start, &PathMove.end, &NcMove.start, &NcMove.end})
        (*p)[size_t(z)] += c.last_length_offset;
    }
    c.last_length_offset = 0.0;
  }
  return 1;
}

bool yields_no_path_move() {
  if (NcBlockWords.g_code == 92 || NcBlockWords.g_code == 68) return true;
  if (CoordTransformState.rotation_state != 2) return false;
  const int m = NcModalState.motion;
  if (m == 0 || m == 1) return NcMove.moved == 0;
  if (m == 2 || m == 3) return NcMove.arc_length == 0.0;
  return false;
}

// One turn of the check after next_motion; returns 0 when the loop ends.
int check_turn() {
  CheckResults.max_spindle = std::max(CheckResults.max_spindle, double(NcBlockWords.s_word));
  if (!NcStatus.record_start || NcStatus.record_mark) return 1;
  if (ControllerDef.pre_read && comp_lookahead_pending() == 1) return 1;
  if (NcModalState.tool != 0) select_tool();
  if (yields_no_path_move()) return 1;
  if (take_kept_length_cancel()) return 1;
  make_path_move();
  if (NcModalState.motion == kMotionNurbs) transform_point_list();
  if (DefineSettings.progress_bar && SubprogramStack.depth == 0) update_progress_for_run(0);
  ToolPosition = PathMove.end;
  if (NcStatus.error_code > kNoAlarm) return 0;
  if (NcBlockWords.dwell) {
    add_dwell_time(NcBlockWords.p_value);
    return 1;
  }
  mark_words();
  measure_move();
  // As in the runs, a curve is measured once: the blocks after it are no curve again.
  if (NcModalState.motion == kMotionNurbs) NcModalState.motion = kMotionRapid;
  return 1;
}

void reset_results() {
  CheckResultsRecord& r = CheckResults;
  r.max = r.cut_max = {kCheckMaxUnset, kCheckMaxUnset, kCheckMaxUnset};
  r.min = r.cut_min = {kCheckMinUnset, kCheckMinUnset, kCheckMinUnset};
  reset_move_time();
  r.g00_length = r.feed_length = r.rapid_length = r.cut_length = 0.0;
  r.g00_time = r.feed_time = r.rapid_time = r.cut_time = 0.0;
  r.min_feed = kCheckMinUnset;
  r.max_feed = r.max_cut_feed = r.max_spindle = kCheckMaxUnset;
  r.d_used = {};
  r.h_used = {};
  r.g_seen = {};
  r.m_seen = {};
  const size_t flags = std::min(ToolTable.used_flags.size(),
                                size_t(std::max(0, DefineSettings.max_magazine)) + 1);
  std::fill_n(ToolTable.used_flags.begin(), flags, uint8_t(0));
  r.tool_count = 1;
  r.tools = {};
  r.tool_cut_length = {};
  r.tool_length = {};
  r.tool_time = {};
  r.tools[0] = CurrentTool.number;
  handed_direction = {};
}

void open_input() {
  if (NcSelection.reader_slot >= 0) {
    open_with_read_plugin();
    return;
  }
  NcSourceState.nc_file =
      NcSelection.path.empty() ? nullptr : input_open(NcSelection.path);
  SubprogramStack.folder = folder_of_path(NcSelection.path);
  // The loop does not start on a file that has gone; the end steps still run.
  if (!NcSourceState.nc_file) NcStatus.error_code = kAlarmNcFileMissing;
}

void close_input() {
  const int slot = NcSelection.reader_slot;
  if (slot >= 0) {
    if (slot < kPluginSlots)
      if (QvReadCloseFn close = ReadPluginTable.close[size_t(slot)]) close();
    return;
  }
  for (int level = 1; level <= kSubprogramDepthMax; ++level) {
    std::FILE*& f = SubprogramStack.files[size_t(level)];
    if (f) std::fclose(f);
    f = nullptr;
  }
  if (NcSourceState.nc_file) std::fclose(NcSourceState.nc_file);
  NcSourceState.nc_file = nullptr;
}

// "alarm.txt" of the radius-offset checks is closed and shown as at a run's end.
void close_check_alarm_log() {
  CutterCompState.radius_interference = 0;
  if (close_radius_alarm_file() != 1) return;
  if (!AppState.batch_mode && ControllerDef.check_radius_offset[2] == 2)
    show_document(nullptr, "alarm.txt", AppState.english_ui != 0);
}

}  // namespace

void check_nc_program(void* window) {
  NcStatus.check_run = 1;
  if (SubprogramIndex.enabled) preload_nc_file();
  const int number = CurrentTool.number, selected = CurrentTool.selected_number;
  if (DefineSettings.progress_bar)
    open_progress_for_run(window, NcSelection.path.c_str(), "データチェック", "Check Data");
  reset_results();
  reset_interpreter_state();
  open_input();

  while (NcStatus.end_state < 2 && NcStatus.error_code == kNoAlarm) {
    next_motion();
    if (NcStatus.error_code > kNoAlarm) break;
    if (!check_turn()) break;
  }

  // A program whose start-of-record line never came; an earlier alarm keeps its own code.
  if (!NcStatus.record_start && NcStatus.error_code == kNoAlarm)
    NcStatus.error_code = kAlarmNoStartCode;
  close_input();
  if (!CurrentTool.from_plugin) {
    CurrentTool.number = number;
    CurrentTool.selected_number = selected;
    make_current(number);
  }
  flush_move_time();
  if (NurbsCurve.allocated) free_nurbs_arrays();
  CheckResults.line_count = NcSourceState.file_line;
  SubprogramStack.depth = 0;
  if (DefineSettings.progress_bar) close_progress_for_run();
  close_check_alarm_log();
  NcStatus.check_run = 0;
}
