// One turn of the classic run: the keys, the screen, the stop conditions and the block
// boundary, the next move from the interpreter, tool changes, the special blocks, the air
// moves and the hand-over of every other move to the sub-steps; and the pause.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/tool_profile.h"
#include "nc/comp_lookahead.h"
#include "nc/line_source.h"
#include "nc/nc_lexer.h"
#include "nc/next_motion.h"
#include "nc/outbound.h"
#include "nc/path_move.h"
#include "platform/sound.h"
#include "platform/window.h"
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
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "run/run_commands.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/required_length.h"
#include "run/run_sounds.h"
#include "run/sub_steps.h"
#include "run/sync_wait.h"

namespace {

constexpr uintptr_t kTimer5 = 5;

bool cutting_mode() { return is_cutting_mode(RunState.run_mode); }
bool drawing_mode() { return is_drawing_mode(RunState.run_mode); }
bool sync_none() { return SyncSettings.sync_mode == 0; }
bool foreground() { return is_foreground_window(AppWindows.main_window) != 0; }

size_t tool_axis() {
  const int z = AxisMapping.z_axis_index;
  return size_t(z < 0 || z > 2 ? 2 : z);
}

void show_run_line() {
  set_run_line_display();
  draw_nc_info_cells();
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The whole view projected and drawn again (the Tab key and "SYNC DISPLAY").
void redraw_whole_view() {
  const WorkModelRecord& w = WorkModel;
  draw_command_panel();
  project_work_grid();
  draw_work_surface(w.nx, w.ny, w.node_count, w.last_col, w.last_row);
}

// The three pens of a path display: mode 4 the read plug-in's colour of the block when it
// gave colours, else the tool-tip pens; mode 5 the command-point pens.
void draw_display_path() {
  const auto& pens = GdiResources.path_pens;
  if (RunState.run_mode == kRunToolTipPath) {
    int slot = NcSelection.reader_slot;
    int colour = ReadPluginPath.color_index;
    // Only the colours the plug-in gave have pens of their own.
    const int count =
        slot >= 0 && slot < kPluginSlots ? std::min(ReadPluginTable.color_counts[size_t(slot)], 10) : 0;
    if (colour >= 0 && colour < count) {
      size_t i = size_t(slot) * 10 + size_t(colour);
      const auto& table = GdiResources.plugin_path_pens;
      draw_move_path(table[0][i], table[1][i], table[2][i]);
    } else {
      draw_move_path(pens[0], pens[1], pens[2]);
    }
  } else {
    draw_move_path(pens[3], pens[4], pens[5]);
  }
}

int end_on_alarm() {
  RunState.stop_requested = 1;
  finish_run();
  return kTurnEnded;
}

// The run mode of a resuming command: the classic run commands their own, the optimised
// output the result display (its optimised-output start is not made again); any other id
// keeps the parked mode.
int resume_mode(uintptr_t command_id) {
  if (command_id >= kCmdRealMachining && command_id <= kCmdCommandPointPath)
    return kRunReal + int(command_id - kCmdRealMachining);
  if (command_id == kCmdOptimisedOutput) return kRunResult;
  if (command_id == kCmdFastSkipMachining || command_id == kCmdFastResultMachining)
    return kRunSkip + int(command_id - kCmdFastSkipMachining);
  return RunState.run_mode;
}

// The Tab key and the periodic redraw.
void keep_screen_current() {
  const int mode = RunState.run_mode;
  if (cutting_mode() && key_is_down(VK_TAB) && foreground()) {
    redraw_whole_view();
    RunState.stop_requested = 0;
    if (SaveSettings.view_p) {
      invalidate_window(AppWindows.panel_window);
      update_window(AppWindows.panel_window);
      pause_ms(100);
    }
    if (SaveSettings.view_t) {
      repaint_tool_window();
      pause_ms(100);
    }
  }
  if (is_drawing_mode(mode) && DmfDataSettings.sync_display > 0) {
    if (++RunState.redraw_counter >= DmfDataSettings.sync_display) {
      RunState.redraw_counter = 0;
      redraw_whole_view();
    }
  }
}

// The block executed last has a wait M code: its wait file is created (an existing file
// keeps its bytes) and the run is to park until it is deleted. A wait file that cannot be
// made ends the run (make_wait_file has said why). False when the run has ended.
bool take_wait_m_code() {
  const int count = std::min(WaitMCodeList.count, int(WaitMCodeList.entries.size()));
  if (count < 1 || RunState.optimise_output || RunState.logging_run) return true;
  for (int i = 0; i < count; ++i) {
    const WaitMCode& entry = WaitMCodeList.entries[size_t(i)];
    if (NcBlockWords.m_code != entry.m_code) continue;
    if (!make_wait_file(entry)) {
      RunState.stop_requested = 1;
      finish_run();
      return false;
    }
    RunState.wait_index = i;
    begin_external_wait();
    return true;
  }
  return true;
}

// The pause key, then the first stop condition that holds. A radius-offset interference
// and a pending report do not park optimised-output and logging runs; there they do not
// hold, so a watched node still parks a logging run. False when the run has ended (a wait
// file that could not be made), true when it goes on or is to park.
bool test_stop_conditions() {
  if (!cutting_mode()) return true;
  // A tap between two polls pauses too: the press is latched until this read.
  const int pause_key = key_down_or_tapped(DefineSettings.stop_key);
  if (foreground() && pause_key && !AppState.batch_mode && !RunState.logging_run && sync_none()) {
    RunState.pause_request = 1;
    return true;
  }
  const bool parks = !RunState.optimise_output && !RunState.logging_run;
  if (parks && CutterCompState.radius_interference && ControllerDef.check_radius_offset[1]) {
    WatchNode.hit = 0;
    RunState.pause_request = 1;
  } else if (parks && InterferenceLog.report_state != 0) {
    WatchNode.hit = 0;
    RunState.pause_request = 1;
  } else if (WatchNode.hit) {
    WatchNode.hit = 0;
    RunState.pause_request = 1;
  } else {
    return take_wait_m_code();
  }
  return true;
}

// No queued move of the last block is left to hand out.
bool between_blocks() {
  const MoveQueueRecord& q = MoveQueue;
  return q.cycle_index <= 0 && q.rapid_index <= 0 && q.z_index <= 0 && !q.corner_move_pending &&
         NcModalState.reference_return_leg != 1;
}

bool pocket_defined(int pocket) {
  return pocket >= 0 && size_t(pocket) < ToolTable.tools.size() &&
         ToolTable.tools[size_t(pocket)].defined == 1;
}

void notify_tool_window(int before, int after) {
  RunState.tool_window_notice = before;
  repaint_tool_window();
  RunState.tool_window_notice = after;
}

// The change steps of a tool change to pocket p (direct: the pocket also becomes the
// selected one; waiting changer: the tool window notices come in the other order).
void change_tool(int p, bool direct) {
  const int cut_data = OptimizeSettings.cut_data;
  if (RunState.optimise_output && (cut_data == 1 || cut_data == 2)) write_cut_data_tool(p);
  // The path displays keep no limit records.
  if (cutting_mode() && !RunState.fast_run && limit_kind_of_pocket(p) > 10) {
    if (!LimitReport.file) open_limit_file(p);
    if (LimitReport.file) std::fprintf(LimitReport.file, "T%02d\n", p);
  }
  if (direct) CurrentTool.selected_number = p;
  if (!RunState.fast_run) write_required_length_lines(0, 0);
  if (drawing_mode()) {
    if (DefineSettings.sound) {
      if (SaveSettings.view_t) {
        if (direct) notify_tool_window(2, 1);
        else notify_tool_window(1, 2);
      }
      sound_stop();
      yield_once();
      play_table_sound(SOUND_TOOLCHG, SoundMode::wait);
      play_table_sound(SOUND_AIRCUT1, SoundMode::loop);
      yield_once();
    }
    RunState.step_state = 0;
  }
  CurrentTool.number = p;
  set_current_tool(p, 1, 0.0);
  set_current_tool(p, 0, WorkModel.pitch);
  if (SaveSettings.view_t) repaint_tool_window();
  if (!AppState.batch_mode) set_focus(AppWindows.main_window);
}

// The T word of the block (NcModalState.tool not 0) by the tool changer type.
void handle_tool_word() {
  const int p = NcModalState.tool;
  if (p == 0) return;
  // A tool no table defines is passed over, as ever; the replay learns of the first one.
  if (!pocket_defined(p) && NcSelection.reader_slot < 0 && NcRequestOutcome.undefined_tool == 0) {
    NcRequestOutcome.undefined_tool = p;
    NcRequestOutcome.undefined_tool_line = NcSourceState.file_line;
  }
  const int type = MachineDef.atc_type;
  const bool m6 = NcBlockWords.m_code == 6;
  if (type == kWait2Changer && m6 && NcBlockWords.t_word != 0) {
    if (pocket_defined(p)) {
      change_tool(CurrentTool.selected_number, false);
      CurrentTool.selected_number = p;
    }
  } else if (type == kDirectChanger || m6 || NcSelection.reader_slot >= 0) {
    if (pocket_defined(p)) change_tool(p, true);
    NcModalState.tool = 0;
  } else if (pocket_defined(p) && p != CurrentTool.selected_number) {
    CurrentTool.selected_number = p;
    if (SaveSettings.view_t) {
      RunState.tool_window_notice = 2;
      repaint_tool_window();
    }
    if (!AppState.batch_mode) set_focus(AppWindows.main_window);
  }
}

bool plugin_start_point() {
  const int slot = NcSelection.reader_slot;
  return slot >= 0 && slot < kPluginSlots && ReadPluginTable.start_point[size_t(slot)];
}

// Blocks that move nothing. true when the turn ends here.
bool special_block_ends_turn() {
  if (NcBlockWords.g_code == 92 || (RunState.optimise_start_pending && plugin_start_point())) {
    RunState.optimise_start_pending = 0;
    if (RunState.optimise_output) write_nc_output_headers();
    return true;
  }
  if (NcBlockWords.g_code == 68) return true;
  const int motion = NcModalState.motion;
  if (CoordTransformState.rotation_state == 2) {
    if (is_straight_motion(motion) && NcMove.moved == 0) return true;
    if (is_arc_motion(motion) && NcMove.arc_length == 0.0) return true;
  }
  CutterCompStateRecord& c = CutterCompState;
  if (c.length_cancel_pending == 1) {
    if (c.last_length_offset == 0.0) return true;
    NcMove.start = PathMove.start;
    NcMove.end = PathMove.end;
    const size_t z = tool_axis();
    for (auto* point : {&NcMove.start, &NcMove.end, &PathMove.start, &PathMove.end})
      (*point)[z] += c.last_length_offset;
    c.last_length_offset = 0.0;
    return true;
  }
  if (c.length_cancel_pending == 2) c.length_cancel_pending = 0;
  return false;
}

// The block's M, S and T words for the optimised NC program.
void copy_words_to_nc_output() {
  const NcBlockWordsRecord& b = NcBlockWords;
  if (!RunState.optimise_output || OptimizeSettings.opt_nc <= 0) return;
  if (b.m_code == -1 && b.s_word == 0 && b.t_word == 0) return;
  flush_nc_output_move();
  write_nc_output_words(b.t_word, b.m_code, b.s_word);
}

// A move in the air: no cut, the step state and its sound. (The fast run has drawn the
// position cells of every move before its air test.)
void make_air_move() {
  if (RunState.run_mode != kRunResult && !RunState.fast_run) draw_position_cells(1);
  if (RunState.optimise_output) record_move_for_nc_output(0, 1);
  CutStepResult.touched = 0;
  const int state = NcModalState.motion != kMotionRapid ? 2 : 0;
  if (RunState.step_state != state) {
    const int was = RunState.step_state;
    RunState.step_state = state;
    if (was == 1) start_run_loop_sound(SOUND_AIRCUT1);
  }
  if (drawing_mode() && DefineSettings.tool_display)
    redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, PathMove.end.data());
}

bool is_air_move() {
  const SubStepStateRecord& s = SubStepState;
  const size_t z = tool_axis();
  if (s.pure_z && NcMove.work_vector[z] > 0.0) return true;
  const int motion = NcModalState.motion;
  const bool line = is_straight_motion(motion);
  const bool xy_arc = is_arc_motion(motion) && NcModalState.normal_axis == 2;
  return (line || xy_arc) && s.comp_start[z] > WorkModel.top_z &&
         s.comp_end[z] > WorkModel.top_z && CurrentTool.tool.type != kScribingTool;
}

// The block record of a pending interference. A record already written for this block is
// written again only for kinds marked since (a queued move of the same block), never as an
// empty record.
void report_pending_interference() {
  const InterferenceLogRecord& log = InterferenceLog;
  bool marked = false;
  for (uint8_t k : log.kind_flags) marked = marked || k != 0;
  if (log.report_state == 1 || (log.report_state == 2 && marked)) report_interference();
}

// The move next_motion has just given: tool words, special blocks, the path move, its
// sub-steps or air move, drawing and the pending interference record.
int execute_move() {
  CutStepResult.cut_direction = -1;
  const int pending = ControllerDef.pre_read ? comp_lookahead_pending() : 0;
  if (NcStatus.record_start == 0 || NcStatus.record_mark == 1 || pending == 1) return kTurnNext;

  handle_tool_word();
  if (special_block_ends_turn()) return kTurnNext;

  make_path_move();
  if (DefineSettings.progress_bar) {
    if (SubprogramStack.depth == 0) update_progress_for_run(0);
  }
  if (AppState.pump_enabled == 1) pump_messages();
  std::array<double, 3>& v = NcMove.work_vector;
  for (size_t a = 0; a < 3; ++a) v[a] = PathMove.end[a] - PathMove.start[a];
  copy_words_to_nc_output();

  const int motion = NcModalState.motion;
  const size_t z = tool_axis();
  SubStepState.pure_z = 0;
  if (!NcBlockWords.machine_coordinates && NcModalState.reference_return_leg != 2 &&
      is_straight_motion(motion) && v[0] == 0.0 && v[1] == 0.0) {
    if (v[2] == 0.0) {
      if (drawing_mode() && DefineSettings.tool_display)
        redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, PathMove.end.data());
      return kTurnNext;
    }
    SubStepState.pure_z = 1;
  } else if (is_arc_motion(motion) && NcMove.arc_length == 0.0) {
    return kTurnNext;
  }

  ToolPosition = PathMove.end;
  RequiredLengthFile.move_seen = 1;
  if (NcStatus.error_code > kNoAlarm) return end_on_alarm();

  if (is_path_mode(RunState.run_mode)) {
    draw_display_path();
    if (motion == kMotionNurbs) NcModalState.motion = kMotionRapid;
    return kTurnNext;
  }

  if ((drawing_mode() && DefineSettings.path_start) ||
      (RunState.run_mode == kRunResult && DefineSettings.path_result)) {
    const auto& pens = GdiResources.path_pens;
    draw_move_path(pens[6], pens[7], pens[8]);
  }
  SubStepState.peak_armed = 0;

  int cut = kMoveCut;
  if (motion > kMotionCounterClockwise) {
    if (motion == kMotionNurbs) cut = cut_nurbs_in_substeps();
  } else {
    if (DefineSettings.ignore_g00 && motion == kMotionRapid) return kTurnNext;
    // The fast run's skip mode shows every move's first position, whether the move is then
    // cut whole, in sub-steps or not at all.
    if (RunState.fast_run && RunState.run_mode == kRunSkip) draw_position_cells(1);
    SubStepStateRecord& s = SubStepState;
    s.comp_start = PathMove.start;
    s.comp_end = PathMove.end;
    s.comp_start[z] += WorkOffsets.total[z] - CurrentTool.shift;
    s.comp_end[z] += WorkOffsets.total[z] - CurrentTool.shift;
    if (is_air_move()) {
      make_air_move();
      return kTurnNext;
    }
    cut = RunState.fast_run ? cut_move_in_fast_run() : cut_move_in_substeps();
  }
  if (cut == kMoveEndedRun) return kTurnEnded;
  if (cut == kMoveSkipped) return kTurnNext;
  report_pending_interference();
  return kTurnNext;
}

}  // namespace

namespace {

// The value of the last M word of the block the stop test read (comments passed over); -1
// when it has none.
int last_m_word_of_stop_block() {
  const CutterCompStateRecord& c = CutterCompState;
  const int index = c.lookahead_index;
  const std::array<char, kNcLineBufferSize>& line =
      ControllerDef.pre_read > 0 && c.lookahead_count > 0 && index >= 0 &&
              index < int(c.lookahead_lines.size())
          ? c.lookahead_lines[size_t(index)]
          : NcSourceState.line_buffer;
  int last = -1;
  for (size_t p = 0; p < line.size() && line[p]; ++p) {
    if (line[p] == '(') {
      while (p + 1 < line.size() && line[p + 1] && line[p] != ')') ++p;
    } else if (line[p] == 'M') {
      int value = 0;
      size_t q = p + 1;
      for (; q < line.size() && line[q] >= '0' && line[q] <= '9' && value < 1000; ++q)
        value = value * 10 + (line[q] - '0');
      if (q > p + 1) last = value;
    }
  }
  return last;
}

// Why the run parks at the block the stop test matched (requested: a pause was asked for
// before the test).
int park_reason(bool requested) {
  if (requested) return kParkRequested;
  switch (RunState.stop_position_mode) {
    case 1: return kParkAtM00;
    case 2: return last_m_word_of_stop_block() == 1 ? kParkAtM01 : kParkAtM00;
    case 3: return kParkSingleBlock;
    default: return kParkListedBlock;
  }
}

}  // namespace

// Parks the run before the pending block: the line shown, the menus greyed, the view
// redrawn, the looped sound back to "aircut1", and timer 5 set to poll the pause.
int pause_run() {
  void* const window = AppWindows.main_window;
  const bool batch = AppState.batch_mode != 0;
  set_run_line_display();
  if (!batch) {
    end_screen_dc(window);
    begin_screen_dc(window);
    draw_nc_info_cells();
    end_screen_dc(window);
  }
  if (SyncSettings.sync_mode == 0 || SyncSettings.sync_mode == 1) {
    disable_menus_for_run(window, AppWindows.main_menu);
    project_work_grid();
    ViewState.redraw_all = 1;
    invalidate_window(window);
    update_window(window);
    set_mode_cursor();
  }
  RunState.pause_blink = 0;
  if (RunState.step_state != 0 && DefineSettings.sound && drawing_mode()) {
    if (RunState.step_state == 1) start_run_loop_sound(SOUND_AIRCUT1);
    RunState.step_state = 0;
  }
  const unsigned elapse =
      RunState.external_wait == 1 ? (SyncSettings.sync_mode == 2 ? 0u : 100u) : 500u;
  MainTimers.timer5 = set_timer(window, kTimer5, elapse);
  return kTurnParked;
}

int run_block_turn() {
  if (RunState.resumable == 1) {
    RunState.run_mode = resume_mode(RunControl.command_id);
    if (sync_none()) enable_menus_after_run(AppWindows.main_window, AppWindows.main_menu);
    next_motion();
    if (drawing_mode()) show_run_line();
    if (sync_none()) update_window_title(AppWindows.main_window);
  } else {
    // Exit or the window's close also ends the real and skip runs here, before they could
    // park at the block boundary.
    if ((RunState.run_mode >= kRunResult && escape_key_pressed()) || run_exit_requested()) {
      stop_run_by_escape();
      finish_run();
      return kTurnEnded;
    }
    keep_screen_current();
    if (!test_stop_conditions()) return kTurnEnded;
    if (synchronise_turn()) return kTurnEnded;

    const bool stop_test =
        (RunState.pause_request || RunState.stop_position_mode != 0) && between_blocks();
    if (stop_test && !RunState.optimise_output &&
        !(ControllerDef.pre_read && comp_lookahead_busy())) {
      if (!fetch_nc_block()) {
        // No line this time (a sub-program file or the input ended): nothing to execute,
        // and the move of the last call must not be made again.
        if (NcStatus.error_code > kNoAlarm) return end_on_alarm();
        return kTurnNext;
      }
      RunState.resumable = 1;
      const bool requested = RunState.pause_request != 0;
      if (check_stop_block()) {
        RunState.park_reason = park_reason(requested);
        return pause_run();
      }
      next_motion();
    } else {
      next_motion();
    }
    if (drawing_mode()) show_run_line();
  }
  if (NcStatus.error_code > kNoAlarm) return end_on_alarm();
  return execute_move();
}
