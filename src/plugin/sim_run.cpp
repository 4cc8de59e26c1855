// The simulator plug-in run: the selected NC program interpreted as in a classic run, every
// move handed to the plug-in (whole or in sub-steps) instead of the own cutting engine; the
// plug-in cuts the work model's layers in place.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/geometry.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "nc/next_motion.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "nc/plugin_tools.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "plugin/plugin_tables.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nurbs.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/view.h"
#include "records/window.h"
#include "run/outbound.h"
#include "run/run_course.h"
#include "run/run_messages.h"

namespace {

// An index outside 0 to 2 falls back to 0, so the result can subscript a three-element position
// without a further check: -1 gives 0, 2 stays 2.
size_t axis_of(int index) { return size_t(index < 0 || index > 2 ? 0 : index); }

// The current tool to the plug-in: GETTOOL, the derived dimensions, GETTOOLLEN, GETARBOR.
void hand_over_tool(size_t k) {
  const SimPluginTableRecord& sim = SimPluginTable;
  CurrentToolRecord& c = CurrentTool;
  PluginToolExchangeRecord& x = PluginToolExchange;
  if (sim.get_tool[k]) {
    int32_t type = 0;
    get_tool_record_fields(c.tool, type, x.radius_pair.data(), x.side_pair.data(),
                           x.tip_pair.data());
    sim.get_tool[k](&type, &c.tool.diameter, x.radius_pair.data(), &c.tool.corner_offset,
                    &c.tool.corner_height, &c.tool.bottom_angle, x.side_pair.data(),
                    x.tip_pair.data(), &c.tool.edge_length, &c.shift, &c.pen);
  }
  // Derived only after GETTOOL, which is given the addresses of the tool's own fields, so the
  // dimensions follow from what those fields hold after the call.
  derive_tool_dimensions(c.tool);
  if (sim.get_tool_length[k]) {
    get_tool_length_fields(c.length, x.extra.data());
    sim.get_tool_length[k](&c.length.kind, &c.length.values[0], &c.length.values[1],
                           &c.length.values[2], x.extra.data());
  }
  if (sim.get_arbor[k])
    sim.get_arbor[k](&c.arbor.present, &c.arbor.kind, &c.arbor.count, c.arbor.diameters.data(),
                     c.arbor.lengths.data(), c.arbor.taper_flags.data());
}

void renew_picture(void* window) {
  project_work_grid();
  draw_work_surface(WorkModel.nx, WorkModel.ny, WorkModel.node_count, WorkModel.last_col,
                    WorkModel.last_row);
  if (!AppState.batch_mode) {
    invalidate_window(window);
    update_window(window);
    set_focus(window);
  }
}

// The range is tested before the subscript, so callers may pass a negative or too large number; a
// pocket inside the table still needs defined == 1.
bool pocket_defined(int p) {
  return p >= 0 && size_t(p) < ToolTable.tools.size() && ToolTable.tools[size_t(p)].defined == 1;
}

void make_current(int p) {
  CurrentTool.number = p;
  set_current_tool(p, 1, 0.0);
  set_current_tool(p, 0, WorkModel.pitch);
}

// The T word of the block by the machine's tool changer.
void change_tool_by_changer(void* window, size_t k) {
  // Runs for each recorded move, so a T that is still set must not repeat its change. Example for
  // kWait2Changer: T5 alone only selects pocket 5; a later block with M6 T7 makes 5 current and
  // leaves 7 selected; a further M6 without a T makes 7 current and clears the modal T. With
  // kDirectChanger, or with a reader slot in use, the T changes the tool at once, without M6.
  const int t = NcModalState.tool;
  if (t == 0) return;
  const bool m6 = NcBlockWords.m_code == 6;
  const int type = MachineDef.atc_type;
  if (type == kWait2Changer && m6 && NcBlockWords.t_word != 0) {
    if (!pocket_defined(t)) {
      NcModalState.tool = 0;  // a T of an undefined pocket is ignored
    } else if (pocket_defined(CurrentTool.selected_number)) {
      make_current(CurrentTool.selected_number);
      hand_over_tool(k);
      CurrentTool.selected_number = t;
      renew_picture(window);
    }
  } else if (type == kDirectChanger || m6 || NcSelection.reader_slot >= 0) {
    if (pocket_defined(t)) {
      CurrentTool.selected_number = t;
      make_current(t);
      hand_over_tool(k);
      renew_picture(window);
    }
    NcModalState.tool = 0;
  } else if (pocket_defined(t)) {
    // A T that repeats the selected pocket does nothing, which spares the tool window a repaint on
    // each following move.
    if (t != CurrentTool.selected_number) {
      CurrentTool.selected_number = t;
      RunState.tool_window_notice = 2;
      repaint_tool_window();
      if (!AppState.batch_mode) set_focus(window);
    }
  } else {
    NcModalState.tool = 0;
  }
}

// The pending cancel of the tool length offset; true when the move is not cut.
bool length_cancel_skips() {
  // State 1 shifts both ends of NcMove and PathMove along the normal axis by the last offset: with
  // an offset of 50, a Z of 10 becomes 60. Zeroing the offset keeps the shift from being added
  // twice, while moves go on being skipped as long as the state stays 1. State 2 is cleared here
  // and its move is cut.
  CutterCompStateRecord& c = CutterCompState;
  if (c.length_cancel_pending == 1) {
    if (c.last_length_offset != 0.0) {
      const size_t z = axis_of(NcModalState.normal_axis);
      for (auto* p : {&NcMove.start, &NcMove.end, &PathMove.start, &PathMove.end})
        (*p)[z] += c.last_length_offset;
      c.last_length_offset = 0.0;
    }
    return true;
  }
  if (c.length_cancel_pending == 2) c.length_cancel_pending = 0;
  return false;
}

// The slot and the last CUTWORK answer: positive goes on, 0 ends the run without an alarm,
// negative ends it on one. It starts at 1 so that a run that ends before any cut is not taken for
// a cut error.
struct Cut {
  size_t k;
  int32_t last_result = 1;
};

// One CUTWORK; false when the run is to end.
bool cut_work(Cut& cut, int32_t motion, const std::array<double, 3>& start,
              const std::array<double, 3>& end) {
  const int32_t line = NcSourceState.move_line;
  const int normal = NcModalState.normal_axis;
  const int32_t plane = normal == 1 ? kPlaneZX : normal == 0 ? kPlaneYZ : kPlaneXY;
  const double feed = NcModalState.feed;
  SimPluginTable.cut_work[cut.k](&line, &motion, start.data(), end.data(), PathMove.centre.data(),
                                 &plane, &feed, ReadPluginPath.block,
                                 &PluginParameterBlock.result);
  // Kept apart from the shared parameter block because end_simulator_run reads the answer after
  // the plug-in's END entry has run.
  cut.last_result = PluginParameterBlock.result;
  if (cut.last_result > 0) return true;
  if (cut.last_result < 0) {
    // A reason past the codes of a 32-bit int's range cannot be shown; others that have no
    // message show nothing.
    const int64_t reason = -int64_t(cut.last_result);
    // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart: -5 gives
    // reason 5, but -2147483648 gives 2147483648, which is above INT_MAX and shows no message.
    if (reason <= INT_MAX)
      show_run_end_message(AppWindows.main_window, RunState.logging_run,
                           NcSelection.path.c_str(), int(reason));
  }
  return false;
}

// While the plug-in holds the layers, the pump keeps commands, keys, mouse buttons and
// drops; the main loop posts them once the run has returned.
struct InputKeptDuringRun {
  // Counters rather than flags, so that holds can nest; the destructor gives both back on
  // whichever path the run is left.
  InputKeptDuringRun() {
    ++DeferredMessages.keep_commands;
    ++DeferredMessages.keep_input;
  }
  ~InputKeptDuringRun() {
    --DeferredMessages.keep_commands;
    --DeferredMessages.keep_input;
  }
  // A copy would count down a second time without having counted up.
  InputKeptDuringRun(const InputKeptDuringRun&) = delete;
  InputKeptDuringRun& operator=(const InputKeptDuringRun&) = delete;
};

}  // namespace

int simulator_sub_step_count(double length, double pitch, double offset, bool plus_one) {
  // Written as a negated comparison so that a NaN pitch also becomes 1.0.
  if (!(pitch > 0.0) || !std::isfinite(pitch)) pitch = 1.0;
  // With an offset of 0.99 a part step mostly counts as a whole one: 5 / 2 + 0.99 = 3.49 gives 3,
  // while 4 / 2 + 0.99 = 2.99 stays 2. With plus_one, 4 / 2 gives 3.
  double n = plus_one ? std::trunc(length / pitch) + 1.0 : std::trunc(length / pitch + offset);
  if (!(n >= 1.0)) return plus_one ? 1 : 0;
  // The limit is tested before the cast, because converting a double outside int's range is
  // undefined.
  return n >= double(INT_MAX) ? INT_MAX : int(n);
}

namespace {

// The move next_motion gave; false when the run is to end.
bool simulate_move(void* window, Cut& cut) {
  // True means "go on with the next move", also where this one is not cut. The tool change comes
  // before the other early returns, so that a T word acts even in a G92 block or on a move that is
  // skipped.
  if (NcStatus.record_start == 0 || NcStatus.record_mark == 1) return true;
  change_tool_by_changer(window, cut.k);
  if (NcBlockWords.g_code == 92) return true;
  if (length_cancel_skips()) return true;
  make_path_move();
  if (AppState.pump_enabled == 1) pump_messages();

  const int motion = NcModalState.motion;
  std::array<double, 3> v{};
  for (size_t a = 0; a < 3; ++a) v[a] = PathMove.end[a] - PathMove.start[a];
  const bool pure_z = is_straight_motion(motion) && v[0] == 0.0 && v[1] == 0.0;
  if (is_arc_motion(motion) && NcMove.arc_length == 0.0) return true;
  // Set before the length tests below, so that a move too short to cut still brings the tool to
  // its end.
  ToolPosition = PathMove.end;
  if (DefineSettings.path_result) {
    const auto& pens = GdiResources.path_pens;
    draw_move_path(pens[6], pens[7], pens[8]);
  }

  // Each sample becomes a straight cut. Returning go_on stops the sampling at the first refused
  // cut, and the same flag carries that refusal out to the caller. The modal motion is then set to
  // rapid, whether or not the curve was finished.
  if (motion == kMotionNurbs) {
    bool go_on = true;
    begin_nurbs_path_moves();
    for_each_nurbs_sample(DefineSettings.move_pitch, false, [&](const NurbsSample& sample) {
      make_nurbs_sample_path_move(sample.point);
      ToolPosition = PathMove.end;
      go_on = cut_work(cut, kMotionLine, PathMove.start, ToolPosition);
      return go_on;
    });
    NcModalState.motion = kMotionRapid;
    return go_on;
  }
  if (motion > kMotionCounterClockwise) return true;

  const size_t a1 = axis_of(NcModalState.plane_axis_1), a2 = axis_of(NcModalState.plane_axis_2),
               an = axis_of(NcModalState.normal_axis);
  // A helix counts its travel along the normal axis too: an arc length of 3 with a rise of 4 gives
  // 5.
  const double length = is_arc_motion(motion) ? std::hypot(NcMove.arc_length, v[an])
                                       : std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length < ControllerDef.unit_value) return true;

  const std::array<int32_t, 3>& types = SimPluginTable.path_types;
  // A straight move goes whole when X or Y travels more than 0.1, so a steep plunge is split. For
  // arcs, path_types[0] allows whole arcs at all, [1] those whose normal axis is not Z, [2] those
  // that also travel along the normal axis. With {1, 1, 0} a level ZX arc goes whole and a helix
  // is split.
  bool whole = false;
  if (!is_arc_motion(motion)) {
    whole = std::fabs(v[0]) > 0.1 || std::fabs(v[1]) > 0.1;
  } else {
    const bool level = PathMove.start[an] == PathMove.end[an];
    whole = types[0] != 0 && (an == 2 || types[1] != 0) && (level || types[2] != 0);
  }
  if (whole) return cut_work(cut, motion, PathMove.start, PathMove.end);

  int n = simulator_sub_step_count(length, DefineSettings.move_pitch, 0.99, false);
  // A pure Z move is one step however long it is; a count of 0 is raised to 1 because the
  // divisions below need it.
  if (n < 1 || pure_z) n = 1;
  // The steps in single precision.
  std::array<double, 3> d{};
  for (size_t a = 0; a < 3; ++a) d[a] = single_precision(v[a] / n);
  double step = NcMove.sweep / n;
  if (motion == kMotionClockwise) step = -step;
  std::array<double, 3> from = PathMove.start;
  for (int i = 1; i <= n; ++i) {
    // The last step takes the exact end, so the rounding of the single-precision steps cannot
    // carry into the next move. The others are reckoned from the start, not added up, for the same
    // reason.
    if (i == n) {
      ToolPosition = PathMove.end;
    } else if (!is_arc_motion(motion)) {
      for (size_t a = 0; a < 3; ++a) ToolPosition[a] = PathMove.start[a] + i * d[a];
    } else {
      // Turns the start direction about the centre and blends the radius, so that an arc whose two
      // radii differ still meets its end. Radii 10 and 10.02 give 10.01 halfway; direction (1, 0)
      // with radius 10 turned by +90 degrees lands at (0, 10) from the centre.
      const double angle = i * step, t = double(i) / n;
      const double r = NcMove.start_radius * (1.0 - t) + NcMove.end_radius * t;
      const double u1 = NcMove.start_dir[a1], u2 = NcMove.start_dir[a2];
      ToolPosition[a1] = PathMove.centre[a1] + r * (std::cos(angle) * u1 - std::sin(angle) * u2);
      ToolPosition[a2] = PathMove.centre[a2] + r * (std::sin(angle) * u1 + std::cos(angle) * u2);
      ToolPosition[an] = PathMove.start[an] + i * d[an];
    }
    // On a refusal ToolPosition stays at the step that was refused, and end_simulator_run records
    // it as the interference point.
    if (!cut_work(cut, kMotionLine, from, ToolPosition)) return false;
    from = ToolPosition;
  }
  return true;
}

// The last NC line read for the panel: only a final LF or CR LF goes.
std::string panel_line_text() {
  // strnlen keeps the read inside the buffer even without a NUL. "G1 X5" with CR LF loses both; a
  // lone final CR stays.
  const char* line = NcSourceState.line_buffer.data();
  std::string text(line, strnlen(line, NcSourceState.line_buffer.size()));
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  return text;
}

void end_simulator_run(void* window, const Cut& cut,
                       const std::array<double, 3>& total_at_start) {
  const size_t k = cut.k;
  const bool batch = AppState.batch_mode != 0;
  if (SimPluginTable.end[k]) SimPluginTable.end[k]();
  close_run_source();
  const WorkModelRecord& w = WorkModel;
  // Heights that are no longer all equal to the first mean that the surface is not flat, and the
  // model goes to state 2.
  if (w.heights && w.node_count > 0 &&
      std::any_of(w.heights, w.heights + w.node_count,
                  [&](float h) { return h != w.heights[0]; }))
    WorkModel.state = 2;

  if (!batch) begin_screen_dc(window);
  draw_stop_mode_cells();
  draw_nc_info_cells();
  // The interference point must take the tool position before that is put back to the machine
  // start. The total offset returns to its value at the run's start; a run without an error drops
  // an older interference mark instead.
  if (cut.last_result < 0 || NcStatus.error_code > kNoAlarm) {
    InterferencePoint.tool = CurrentTool.number;
    InterferencePoint.position = ToolPosition;
    InterferencePoint.nearest_distance = InterferencePoint.farthest_distance = 0.0;
    ToolPosition = WorkOffsets.machine_start;
    WorkOffsets.total = total_at_start;
    if (RunState.logging_run) AppState.exit_code = -1;
  } else if (InterferencePoint.tool >= 0) {
    InterferencePoint.tool = -1;
    RunState.tool_window_notice = 1;
    repaint_tool_window();
  }
  if (!batch) {
    draw_position_cells(0);
    if (DefineSettings.tool_display) redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc,
                                                 ToolPosition.data());
    draw_axis_gizmo(ViewSurface.window_dc);
  }
  // A cut error ends the run on an alarm, whether or not its reason has a message.
  RunState.end_reason = cut.last_result < 0
                            ? int(std::min(-int64_t(cut.last_result), int64_t(INT_MAX)))
                            : END_NORMAL;
  RunState.run_mode = kRunIdle;
  // Only at the end is it certain that no start code came; an alarm already set is kept.
  if (NcStatus.record_start == 0 && NcStatus.error_code == kNoAlarm)
    NcStatus.error_code = kAlarmNoStartCode;
  if (NcStatus.error_code > kNoAlarm) {
    RunState.step_state = 0;
    RunState.tool_window_notice = 1;
    repaint_tool_window();
    if (DefineSettings.sound) sound_play_system_hand();
    // An interpreter alarm replaces the reason set from the last cut.
    RunState.end_reason = end_reason_of_alarm(NcStatus.error_code);
    show_run_end_message(window, RunState.logging_run, NcSelection.path.c_str(),
                         RunState.end_reason);
    if (RunState.logging_run) AppState.exit_code = -1;
  }
  CommandPanel.nc_strip_mode = 2;
  const int depth = SubprogramStack.depth;
  NcSourceState.program_line =
      depth > 0 ? SubprogramStack.level_line[size_t(depth)] : NcSourceState.file_line;
  CommandPanel.line_text = panel_line_text();
  draw_stop_mode_cells();
  draw_nc_info_cells();
  if (!batch) {
    draw_position_cells(0);
    end_screen_dc(window);
    project_work_grid();
    ViewState.redraw_all = 1;
    invalidate_window(window);
    update_window(window);
  }
  set_mode_cursor();
}

// A fresh simulator run's own set-up: the run request, the run mode, the plug-in's
// parameter entry, path types, GETWORK and START, the undo copy, the tool handed over, the
// interpreter and the total work offset the run starts from. False when the plug-in
// declines the run.
bool start_simulator_run(void* window, size_t k, std::array<double, 3>& total_at_start) {
  // Each refusal below must return the run mode to idle and set run_refused, since the mode is
  // changed before the plug-in is asked.
  SimPluginTableRecord& sim = SimPluginTable;
  take_run_request();
  RunState.run_mode = kRunResult;

  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  if (sim.parameter[k]) {
    sim.parameter[k](&result);
    if (result == 0) {
      RunState.run_mode = kRunIdle;
      NcRequestOutcome.run_refused = 1;
      return false;
    }
  }
  // Preset to 1, so a plug-in without this entry gets every arc whole.
  sim.path_types = {1, 1, 1};
  if (sim.path_type[k]) sim.path_type[k](&sim.path_types[0], &sim.path_types[1], &sim.path_types[2]);
  restore_cursor(window, MainTimers.timer2);
  // Must precede GETWORK, which hands over the model's own layers for cutting in place.
  save_undo_copy();
  set_cursor(GdiResources.wait_cursor);

  // Copies of the corners, pitch and counts: nothing is read back from them.
  double max_corner[3] = {WorkModel.max_x, WorkModel.max_y, WorkModel.top_z};
  double min_corner[3] = {WorkModel.origin_x, WorkModel.origin_y, WorkModel.bottom_z};
  double pitch = WorkModel.pitch;
  int32_t nx = WorkModel.nx, ny = WorkModel.ny;
  sim.get_work[k](max_corner, min_corner, &pitch, &nx, &ny, WorkModel.heights, WorkModel.cells,
                  WorkModel.line_numbers, &result);
  if (result == 0) {
    RunState.run_mode = kRunIdle;
    NcRequestOutcome.run_refused = 1;
    set_mode_cursor();
    return false;
  }
  if (sim.start[k]) {
    sim.start[k](&result);
    if (result == 0) {
      // END is owed here because GETWORK has already been accepted; a refusal in GETWORK itself
      // calls no END.
      if (sim.end[k]) sim.end[k]();
      RunState.run_mode = kRunIdle;
      NcRequestOutcome.run_refused = 1;
      set_mode_cursor();
      return false;
    }
  }
  hand_over_tool(k);

  reset_interpreter_for_run(false);
  std::memset(ReadPluginPath.block, 0, sizeof ReadPluginPath.block);
  total_at_start = WorkOffsets.total;
  return true;
}

// One turn: the next move handed to the plug-in; an interpreter alarm or a move that ends
// the run ends it through `finish`.
int simulator_turn(void* window, Cut& cut, const std::function<void()>& finish) {
  next_motion();
  if (NcStatus.error_code > kNoAlarm) RunState.stop_requested = 1;
  if (NcStatus.error_code > kNoAlarm || !simulate_move(window, cut)) {
    finish();
    return kTurnEnded;
  }
  return kTurnNext;
}

}  // namespace

void run_simulator_plugin(void* window) {
  const int slot = SimPluginTable.selected;
  if (slot < 0 || slot >= kPluginSlots) return;
  const size_t k = size_t(slot);
  const SimPluginTableRecord& sim = SimPluginTable;
  // GETWORK and CUTWORK are later called without a null test, so a slot lacking either is turned
  // away here; the other entries are tested at each call.
  if (WorkModel.state == 0 || !sim.modules[k] || !sim.get_work[k] || !sim.cut_work[k]) return;

  InputKeptDuringRun keep;
  Cut cut{k};
  std::array<double, 3> total_at_start{};
  // Shared by simulator_turn and the course. The callbacks refer to this function's locals, so
  // they are valid only until it returns.
  const std::function<void()> finish = [&] {
    if (!AppState.batch_mode) end_screen_dc(window);
    end_simulator_run(window, cut, total_at_start);
  };
  RunCourse course;
  course.start = [&] { return start_simulator_run(window, k, total_at_start); };
  course.turn = [&] { return simulator_turn(window, cut, finish); };
  course.finish = finish;
  course.focus_under_sync = true;
  drive_run(window, course, false);
}
