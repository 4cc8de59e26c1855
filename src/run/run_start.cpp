// The head of the classic run: what a run command sets up before the first turn, and the
// re-entry of a parked run.
#include <cstdio>
#include <string>

#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "nc/modal_state.h"
#include "nc/outbound.h"
#include "nc/plugin_tools.h"
#include "nc/subprograms.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "nc/nurbs.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/dialog_ids.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/nc_output.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "run/required_length.h"
#include "run/run_commands.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"

namespace {

// Marks a run command as being carried out for the length of its handling.
struct ExecutingScope {
  ExecutingScope() { RunControl.executing = 1; }
  ~ExecutingScope() { RunControl.executing = 0; }
  ExecutingScope(const ExecutingScope&) = delete;
  ExecutingScope& operator=(const ExecutingScope&) = delete;
};

bool length_check_computes() {
  return CheckModes.arbor == 1 || CheckModes.edge_length == 1 || CheckModes.tip == 1;
}

}  // namespace

// What every fresh run (classic and fast) does first: leftovers closed, the sub-step counts,
// the rapid-path key, the cursor, whether the command line asked for the run and its
// logging, and the run flags and the last cut's hit flags cleared.
// Writes: CommandLineRequest, CutStepResult, NcSourceState.
void begin_fresh_run(void* window) {
  // A report or limit file this run cannot write is told once.
  InterferenceLog.unwritten = 0;
  LimitReport.unwritten = 0;
  close_leftovers_of_last_run();
  RunControl.sub_steps = 0;
  RunControl.passed_sub_steps = 0;
  RunState.hide_rapid_path = key_is_down(VK_SHIFT);
  restore_cursor(window, MainTimers.timer2);

  RunState.command_line_run = CommandLineRequest.run_mode >= kFirstRunRequest ? 1 : 0;
  if (CommandLineRequest.run_mode > kLastUnloggedRunRequest) {
    open_log_file();
    write_log_line(NcSelection.path.c_str());
    RunState.logging_run = 1;
  } else {
    RunState.logging_run = 0;
  }
  CommandLineRequest.run_mode = kNoRunRequest;

  RunState.optimise_output = 0;
  RunState.optimise_start_pending = 0;
  RunState.limit_alarm = 0;
  // An earlier classic run's "interference2.txt" must not silence the block records.
  InterferenceLog.use_interference2 = 0;
  // The end reason reads the hit flags of the last cut: none of this run yet.
  CutStepResult = CutStepResultRecord{};
}

namespace {

// The set-up of a fresh run: leftovers closed, logging, the run flags, the optimised-output
// dialog, progress, undo copy and the run mode. Returns 0 when no run starts (dialog 227
// cancelled).
// Writes: CommandLineRequest, CutStepResult, NcSourceState, NcStatus, SubprogramStack.
int start_run(void* window, uintptr_t command_id) {
  begin_fresh_run(window);
  set_tool_clearance_margins();
  RunState.step_state = 1;

  const RunCommandEntry& command = run_command_entry(command_id);
  if (command.optimise_output && !AppState.batch_mode) {
    if (dialog_box(kDialogOptimizeNc, window, optimize_nc_dialog_proc) != IDOK) return 0;
    set_cursor(GdiResources.wait_cursor);
  }
  if (DefineSettings.progress_bar)
    open_progress_for_run(window, NcSelection.path.c_str(), command.caption_ja,
                          command.caption_en);
  if (command.optimise_output) RunState.optimise_start_pending = 1;
  if (command.undo_copy) save_undo_copy();
  RunState.run_mode = command.run_mode;
  if (command.optimise_output) {
    RunState.optimise_output = 1;
    set_tool_clearance_margins();
  }

  if (length_check_computes() && RunState.run_mode < kRunToolTipPath) open_required_length_file();
  if (SubprogramIndex.enabled) preload_nc_file();
  reset_interpreter_state();
  if (DefineSettings.cut_thread_slices > 0) {
    start_cut_workers();
    RunControl.workers_running = 1;
  }
  if (DmfDataSettings.share_mode) RunState.redraw_counter = 0;
  if (SyncSettings.sync_mode == 1) clear_sync_block();
  if (RunState.optimise_output == 1) {
    open_nc_outputs();
    RunControl.nc_outputs_open = 1;
  }

  // The path displays keep no limit records, and the open would empty the last cutting
  // run's limit file.
  close_limit_file(0);
  LimitReport.record_count = 0;
  LimitReport.which = 0;
  if (RunState.run_mode <= kRunResult) open_limit_file(CurrentTool.number);
  if (NcSelection.reader_slot >= 0) {
    open_with_read_plugin();
  } else {
    NcSourceState.nc_file = open_file(NcSelection.path, "rb");
    SubprogramStack.folder = folder_of(NcSelection.path);
    // The selection's file has gone: the run ends at once with its message.
    if (!NcSourceState.nc_file) NcStatus.error_code = kAlarmNcFileMissing;
  }
  return 1;
}

}  // namespace

// An abandoned parked run leaves its workers, limit file and NC outputs as they were; a
// fresh run stops and closes them (and anything else of a run still open: the NC data,
// sub-program files, result and report files, the NURBS arrays) first, without showing
// anything. The NC outputs of the abandoned run are dropped: the files from before stay.
// Writes: NcSourceState.
void close_leftovers_of_last_run() {
  if (RunControl.workers_running) {
    stop_cut_workers();
    RunControl.workers_running = 0;
  }
  close_limit_file(0);
  if (RunControl.nc_outputs_open) {
    abandon_nc_outputs();
    RunControl.nc_outputs_open = 0;
  }
  close_required_length_file(0);
  free_nurbs_arrays();
  if (NcSourceState.nc_file) {
    std::fclose(NcSourceState.nc_file);
    NcSourceState.nc_file = nullptr;
  }
  close_subprogram_levels();
  close_reports_quietly();
}

std::string required_length_file_name() {
  const OutputDataSettingsRecord& o = OutputDataSettings;
  if (o.length_naming == 2) {
    const std::string& nc = NcSelection.path;
    std::string name = file_name_of_path(nc);
    size_t dot = name.rfind('.');
    std::string stem = nc.substr(0, nc.size() - name.size()) +
                       (dot == std::string::npos ? name : name.substr(0, dot));
    return stem + "_length.txt";
  }
  const char* name = "length.txt";
  if (o.length_naming == 0) {
    const bool en = AppState.english_ui != 0;
    if (CheckModes.arbor == 1) name = en ? "length.txt" : "突出し長.txt";
    else if (CheckModes.edge_length == 1) name = en ? "height.txt" : "有効刃長.txt";
    else if (CheckModes.tip == 1) name = en ? "chip-w.txt" : "チップ幅.txt";
  }
  return join_path(o.length_folder, name);
}

void open_required_length_file() {
  RequiredLengthFile.path = required_length_file_name();
  const std::string folder =
      OutputDataSettings.length_naming == 2 ? std::string() : OutputDataSettings.length_folder;
  const int show = AppState.batch_mode || RunState.logging_run ? 0 : 1;
  RequiredLengthFile.file =
      open_output_file(OutputDataSettings.length_append, RequiredLengthFile.path, folder, show);
  if (RequiredLengthFile.file)
    std::fprintf(RequiredLengthFile.file, "%s\n", NcSelection.path.c_str());
  else
    note_unwritten_run_file(RequiredLengthFile.path);
  RequiredLengthFile.values = {};
  RequiredLengthFile.move_seen = 0;
}

intptr_t run_machining(void* window, uintptr_t command_id) {
  if (RunControl.executing) return 0;
  if (WorkModel.state == 0) return 0;
  // A parked fast run is resumed by the fast-run commands only.
  if (RunState.resumable == 1 && RunState.fast_run) return 0;
  RunState.fast_run = 0;
  ExecutingScope executing;
  RunControl.command_id = command_id;

  set_cursor(GdiResources.wait_cursor);
  // A press of the pause key from before this run (or resume) is no request to pause it.
  forget_key_press(DefineSettings.stop_key);
  set_cut_grid(WorkModel.heights, WorkModel.cells, WorkModel.line_numbers, WorkModel.nx,
               WorkModel.ny, WorkModel.last_col, WorkModel.last_row, WorkModel.pitch_squared);
  if (RunState.resumable == 1) {
    if (EditorLink.linked)
      editor_jump_to_line(ExecEditorSettings.editor_kind, NcSourceState.program_line,
                          get_progress());
  } else if (!start_run(window, command_id)) {
    return 0;
  }

  if (!AppState.batch_mode && SyncSettings.sync_mode == 0) {
    set_foreground_window(window);
    set_focus(window);
  }
  if (!AppState.batch_mode) begin_screen_dc(window);

  if (NcStatus.end_state >= 2 || NcStatus.error_code == kAlarmNcFileMissing) {
    finish_run();
    return 0;
  }
  SubStepState.step_vector = {};
  for (;;) {
    if (run_block_turn() != kTurnNext) return 0;
    if (NcStatus.end_state >= 2) {
      finish_run();
      return 0;
    }
  }
}
