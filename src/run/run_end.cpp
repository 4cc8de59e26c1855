// The end of the classic run: end reason, end sound, position, message, and the closing
// and showing of the run's output files.
#include <cstdio>
#include <cstring>

#include "engine/tool_profile.h"
#include "engine/cut_workers.h"
#include "nc/next_motion.h"
#include "nc/outbound.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "nc/nurbs.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/nc_output.h"
#include "run/outbound.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/run_messages.h"
#include "run/run_sounds.h"
#include "run/required_length.h"
#include "run/sub_steps.h"

namespace {

// The end reason of an alarm end: the hits of the last sub-step, the spindle, the
// interpreter's alarm, else the kind of move.
int alarm_end_reason() {
  const CutStepResultRecord& r = CutStepResult;
  const bool sound = DefineSettings.sound != 0;
  auto settle = [sound](int reason) {
    if (sound) yield_once();
    return reason;
  };
  const bool forward = NcModalState.spindle == 1;
  const bool range_check = CheckModes.spindle > 0 && r.touched &&
                           CheckModes.spindle_range_set == 1 && forward;
  if (r.side_hit) return settle(END_TOOL_SIDE);
  if (r.attachment_hit) return settle(END_ATTACHMENT);
  if (r.arbor_hit) return settle(END_ARBOR);
  if (r.edge_hit) return settle(END_EDGE_LENGTH);
  if (r.chip_hit) return settle(END_TIP_WIDTH);
  if (CheckModes.spindle == 1 && NcModalState.spindle == 0 && r.touched)
    return settle(END_SPINDLE_STOP);
  if (range_check && NcModalState.spindle_speed < DefineSettings.spindle_speed_min)
    return settle(END_SPINDLE_SPEED);
  if (range_check && NcModalState.spindle_speed > DefineSettings.spindle_speed_max)
    return settle(END_SPINDLE_SPEED);
  if (NcStatus.error_code > kNoAlarm) return end_reason_of_alarm(NcStatus.error_code);
  if (sound) play_table_sound(SOUND_POKIN, SoundMode::once);
  yield_once();
  if (NcModalState.motion == kMotionRapid) return END_G00;
  if (RunState.limit_alarm == 1) return END_LIMIT;
  return END_RAPID_FEED;
}

// The run's end message, in its box or in the log. Once Exit or the window's close stopped
// the run, the window is going away: no box holds the program up until someone answers it
// (a logging run still writes its line).
void show_end_message() {
  if (RunControl.exit_requested && !RunState.logging_run) return;
  show_run_end_message(AppWindows.main_window, RunState.logging_run, NcSelection.path.c_str(),
                       RunState.end_reason);
}

}  // namespace

void close_subprogram_levels() {
  for (int level = 1; level <= kSubprogramDepthMax; ++level) {
    std::FILE*& f = SubprogramStack.files[size_t(level)];
    if (f) std::fclose(f);
    f = nullptr;
  }
  SubprogramStack.depth = 0;
}

void set_run_line_display() {
  CommandPanel.nc_strip_mode = 2;
  int depth = SubprogramStack.depth;
  NcSourceState.program_line =
      depth > 0 ? SubprogramStack.level_line[size_t(depth)] : NcSourceState.file_line;
  const char* line = NcSourceState.line_buffer.data();
  size_t n = strnlen(line, NcSourceState.line_buffer.size());
  CommandPanel.line_text.assign(line, n > 0 ? n - 1 : 0);
}

namespace {

// The run's hold on the machine state: the synchronisation slot, the resume state, the NC
// data, the cutting workers and the NURBS arrays.
void release_run() {
  if (SyncSettings.sync_mode == 1) signal_sync_run_end();
  RunState.resumable = 0;
  NcBlockWords.g_code = 0;
  NcBlockWords.machine_coordinates = 0;
  NcModalState.reference_return_leg = 0;
  close_run_source();
  if (RunControl.workers_running) {
    stop_cut_workers();
    RunControl.workers_running = 0;
  }
  free_nurbs_arrays();
}

// The line display and, after an alarm or a stop (or a run mode above 3), the tool back at
// the machine start with the total offset at reset; the position cells and the tool drawn.
// A run that drew the tool as it went (modes 1 and 2) has its last picture taken off first,
// so that only the tool put back shows; the other modes draw over what the window shows.
void restore_run_position(void* window, bool batch) {
  set_run_line_display();
  if (!batch) {
    end_screen_dc(window);
    begin_screen_dc(window);
    draw_stop_mode_cells();
    draw_nc_info_cells();
  }

  const bool alarm_or_stop =
      RunState.step_state == 4 || RunState.stop_requested != 0 || NcStatus.error_code > kNoAlarm;
  if (!alarm_or_stop && RunState.run_mode <= kRunResult) {
    if (InterferencePoint.tool >= 0) {
      if (RunState.optimise_output) {
        ToolPosition = WorkOffsets.machine_start;
        WorkOffsets.total = WorkOffsets.total_at_reset;
      }
      InterferencePoint.tool = -1;
      if (SaveSettings.view_t) {
        repaint_tool_window();
        RunState.tool_window_notice = 1;
      }
    }
  } else {
    if (RunState.stop_requested == 1) RunState.stop_position = ToolPosition;
    ToolPosition = WorkOffsets.machine_start;
    WorkOffsets.total = WorkOffsets.total_at_reset;
  }

  if (!batch) {
    draw_position_cells(1);
    if (DefineSettings.tool_display) {
      if (alarm_or_stop && !is_drawing_mode(RunState.run_mode)) {
        project_tool_outline(ToolPosition.data());
        draw_tool(ViewSurface.window_dc);
      } else {
        redraw_tool(ViewSurface.window_dc, ViewSurface.memory_dc, ToolPosition.data());
      }
    }
    draw_axis_gizmo(ViewSurface.window_dc);
    end_screen_dc(window);
  }
}

// The end reason with its sound and message, the progress display and the sub-program
// levels closed, and the result display of mode 3 redrawn.
void settle_end_reason(void* window, bool batch) {
  RunState.end_reason = END_NORMAL;
  // No start-of-record line: error 3, unless the NC file never opened or a line before it
  // never ended (those alarms keep their own codes), or a wait timed out before the first
  // line was read (the run was stopped, and says so).
  if (NcStatus.record_start == 0 && NcStatus.error_code != kAlarmNcFileMissing &&
      NcStatus.error_code != kAlarmEndlessLine && !SyncWait.timed_out)
    NcStatus.error_code = kAlarmNoStartCode;

  if (RunState.step_state != 4 && NcStatus.error_code <= kNoAlarm) {
    if (RunState.stop_requested == 0 && DefineSettings.sound && RunState.run_mode < kRunResult) {
      sound_stop();
      yield_once();
      play_table_sound(SOUND_TOOLCHG, SoundMode::wait);
    }
  } else {
    RunState.step_state = 0;
    if (SaveSettings.view_t) {
      if (!batch) repaint_tool_window();
      RunState.tool_window_notice = 1;
    }
    if (DefineSettings.sound) sound_play_system_hand();
    RunState.end_reason = alarm_end_reason();
    // An unattended run that was to end the program fails its exit code on an alarm.
    if (CommandLineRequest.exit_after_run && RunState.end_reason != END_NORMAL)
      AppState.exit_code = -1;
    if (RunState.run_mode < kRunResult) show_end_message();
    if (is_path_mode(RunState.run_mode) && NcStatus.error_code > kNoAlarm)
      show_end_message();
  }

  if (DefineSettings.progress_bar) {
    close_progress_for_run();
  }
  // A run that ended inside a sub-program leaves no level behind for the next run.
  close_subprogram_levels();
  RunState.step_state = 0;

  if (RunState.run_mode == kRunResult) {
    if (!batch) {
      project_work_grid();
      ViewState.redraw_all = 1;
      RunState.run_mode = kRunIdle;
      invalidate_window(window);
      update_window(window);
      // Over the result: the path the run drew, and the tool of the last interference.
      begin_screen_dc(window);
      draw_result_path();
      if (DefineSettings.tool_display && InterferencePoint.tool >= 0) {
        project_tool_outline(InterferencePoint.position.data());
        draw_tool(ViewSurface.window_dc);
      }
      end_screen_dc(window);
    }
    show_end_message();
  }
}

// The required-length file, the optimised outputs, the limit file and the reports closed
// (and shown where asked), and the exchange block told the run ended.
void close_run_files(void* window) {
  write_required_length_lines(RunState.stop_requested, RunState.end_reason);
  // Once Exit or the window's close stopped the run, the window is going away: what the
  // run wrote is kept, and nothing is opened after it.
  const int show = RunControl.exit_requested ? 0 : 1;
  // The file is closed whenever it is open (a resume in another mode included); it is shown
  // only when the run's checks and mode asked for it.
  close_required_length_file(show);

  if (RunState.optimise_output) {
    close_nc_outputs();
    RunControl.nc_outputs_open = 0;
    // An output that could not be written has no path left: nothing is opened.
    if (show && OptimizeSettings.opt_nc == 2 && !RunState.logging_run &&
        !NcOutputState.opt_nc_path.empty())
      shell_open_with_args(window, ExecEditorSettings.program, NcOutputState.opt_nc_path);
    if (show && (OptimizeSettings.cut_data == 2 || OptimizeSettings.cut_data == 4) &&
        !RunState.logging_run && !NcOutputState.cut_data_path.empty())
      shell_open_with_args(window, ExecEditorSettings.mon_editor, NcOutputState.cut_data_path);
  }

  close_limit_file(show);

  close_alarm_log();
  close_interference_log();
  if (SyncSettings.sync_mode == 2 && !RunState.optimise_output) signal_exchange_run_end();
}

}  // namespace

void finish_run() {
  void* const window = AppWindows.main_window;
  const bool batch = AppState.batch_mode != 0;

  release_run();
  restore_run_position(window, batch);
  settle_end_reason(window, batch);
  close_run_files(window);
  set_mode_cursor();
  RunState.run_mode = kRunIdle;
  RunState.stop_requested = 0;
  if (RunState.fast_run) {
    RunState.fast_run = 0;
    set_tool_clearance_margins();  // the margins back
  }
}

void release_aborted_run() {
  close_run_source();
  if (RunControl.workers_running) {
    stop_cut_workers();
    RunControl.workers_running = 0;
  }
  free_nurbs_arrays();
  if (DefineSettings.progress_bar) {
    close_subprogram_levels();
    close_progress_for_run();
  }
}

void close_aborted_run_files() {
  if (!RunState.fast_run) {
    write_required_length_lines(1, 0);
    close_required_length_file(1);
  } else {
    close_required_length_file(0);  // none is opened by a fast run; closed all the same
  }
  // The optimised outputs of a stopped run are not results: their temporary files go.
  if (RunControl.nc_outputs_open || RunState.optimise_output) {
    abandon_nc_outputs();
    RunControl.nc_outputs_open = 0;
  }
  close_limit_file(1);
  if (SyncSettings.sync_mode == 2 && !RunState.optimise_output) signal_exchange_run_end();
  if (RunState.fast_run) {
    RunState.fast_run = 0;
    set_tool_clearance_margins();  // the margins back, or the next resume is a fast one
  }
}

void stop_parked_run_for_close() {
  if (RunState.run_mode == kRunIdle || RunState.resumable != 1 || RunControl.executing) return;
  if (MainTimers.timer5 != 0) {
    kill_timer(AppWindows.main_window, MainTimers.timer5);
    MainTimers.timer5 = 0;
  }
  RunControl.executing = 1;  // no run command, Exit or close is taken meanwhile
  RunControl.exit_requested = 1;
  RunState.external_wait = 0;
  RunState.step_state = 0;
  stop_run_by_escape();
  finish_run();
  RunControl.executing = 0;
}

void abandon_parked_run() {
  if (RunState.run_mode == kRunIdle) return;
  if (MainTimers.timer5 != 0) {
    kill_timer(AppWindows.main_window, MainTimers.timer5);
    MainTimers.timer5 = 0;
  }
  release_run();
  write_required_length_lines(1, RunState.end_reason);
  close_required_length_file(0);
  if (RunState.optimise_output) {
    close_nc_outputs();
    RunControl.nc_outputs_open = 0;
  }
  close_limit_file(0);
  close_alarm_log();
  close_interference_log();
  if (SyncSettings.sync_mode == 2 && !RunState.optimise_output) signal_exchange_run_end();
  set_mode_cursor();
  RunState.run_mode = kRunIdle;
  RunState.stop_requested = 0;
  AppState.exit_code = -1;
}
