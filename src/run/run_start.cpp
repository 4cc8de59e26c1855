// The head of the classic run: what a run command sets up before the first turn, and the
// course the classic and the fast run commands share.
#include <cstdio>
#include <functional>
#include <string>

#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/grid_tops.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "nc/outbound.h"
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
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/view.h"
#include "run/interference_report.h"
#include "run/limit_report.h"
#include "run/nc_output.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "run/required_length.h"
#include "run/run_commands.h"
#include "run/run_course.h"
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
void begin_fresh_run(void* window) {
  // A report or limit file this run cannot write is told once.
  InterferenceLog.unwritten = 0;
  LimitReport.unwritten = 0;
  close_leftovers_of_last_run();
  RunControl.sub_steps = 0;
  RunControl.passed_sub_steps = 0;
  RunControl.pass_over_positions = 0;
  RunState.hide_rapid_path = key_is_down(VK_SHIFT);
  restore_cursor(window, MainTimers.timer2);

  RunState.command_line_run = CommandLineRequest.run_mode >= kFirstRunRequest ? 1 : 0;
  take_run_request();

  RunState.optimise_output = 0;
  RunState.optimise_start_pending = 0;
  RunState.limit_alarm = 0;
  SyncWait.timed_out = 0;
  // An earlier classic run's "interference2.txt" must not silence the block records.
  InterferenceLog.use_interference2 = 0;
  // The end reason reads the hit flags of the last cut: none of this run yet.
  CutStepResult = CutStepResultRecord{};
}

namespace {

// The set-up of a fresh classic run: leftovers closed, logging, the run flags, the
// optimised-output dialog, progress, undo copy, the run mode, the required-length file,
// the interpreter, the NC outputs and the limit file. False when no run starts (the
// optimised-output dialog cancelled).
bool start_run(void* window, uintptr_t command_id) {
  begin_fresh_run(window);
  set_tool_clearance_margins();
  RunState.step_state = 1;

  const RunCommandEntry& command = run_command_entry(command_id);
  if (command.optimise_output && !AppState.batch_mode) {
    if (dialog_box(kDialogOptimizeNc, window, optimize_nc_dialog_proc) != IDOK) return false;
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
  reset_interpreter_for_run(true);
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
  return true;
}

}  // namespace

// An abandoned parked run leaves its workers, limit file and NC outputs as they were; a
// fresh run stops and closes them (and anything else of a run still open: the NC data,
// sub-program files, result and report files, the NURBS arrays) first, without showing
// anything. The NC outputs of the abandoned run are dropped: the files from before stay.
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
  const bool show = !AppState.batch_mode && !RunState.logging_run;
  // Written beside its name and renamed over it at the close, so that a failed write
  // leaves the old file.
  set_last_file_error(0);  // a cause reported below is this file's own
  TempOutput out;
  if (open_replacing_output(out, RequiredLengthFile.path, folder,
                            OutputDataSettings.length_append)) {
    RequiredLengthFile.file = out.file;
    RequiredLengthFile.temp_path = out.temp_path;
    RequiredLengthFile.target = out.target;
    std::fprintf(RequiredLengthFile.file, "%s\n", NcSelection.path.c_str());
  } else {
    if (show) message_box(write_protect_text(), RequiredLengthFile.path, MB_OK | MB_TOPMOST);
    note_unwritten_run_file(RequiredLengthFile.path);
  }
  RequiredLengthFile.values = {};
  RequiredLengthFile.move_seen = 0;
}

intptr_t run_command_course(void* window, uintptr_t command_id, bool fast,
                           const std::function<bool()>& start) {
  if (RunControl.executing) return 0;
  if (WorkModel.state == 0) return 0;
  // A parked run is resumed by the commands of its own kind only.
  if (RunState.resumable == 1 && (RunState.fast_run != 0) != fast) return 0;
  ExecutingScope executing;
  RunControl.command_id = command_id;
  RunState.fast_run = fast ? 1 : 0;
  set_cut_grid(WorkModel.heights, WorkModel.cells, WorkModel.line_numbers, WorkModel.nx,
               WorkModel.ny, WorkModel.last_col, WorkModel.last_row, WorkModel.pitch_squared);
  // The work may have changed since the last run, or while this one was parked.
  forget_grid_tops();
  // The fast run's clearance margins are its own, on resuming too.
  if (fast) set_tool_clearance_margins();
  set_cursor(GdiResources.wait_cursor);
  // A press of the pause or escape key from before this run (or resume) is no request to
  // pause or stop it.
  forget_key_press(DefineSettings.stop_key);
  forget_key_press(DefineSettings.escape_key);
  RunControl.exit_requested = 0;
  const bool resuming = RunState.resumable == 1;
  if (resuming && EditorLink.linked)
    editor_jump_to_line(ExecEditorSettings.editor_kind, NcSourceState.program_line,
                        get_progress());
  // The sub-steps start from no step of an earlier run.
  SubStepState.step_vector = {};
  drive_run(window, RunCourse{start, run_block_turn, finish_run}, resuming);
  return 0;
}

intptr_t run_machining(void* window, uintptr_t command_id) {
  return run_command_course(window, command_id, false,
                            [=] { return start_run(window, command_id); });
}
