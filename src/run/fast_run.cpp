// The head of the fast run: the set-up of a fresh fast run and the re-entry of a parked
// one; its turns are the classic run's, with the whole-move cut of cut_move_in_fast_run.
#include <cstdio>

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
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "records/nc_codes.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "run/run_commands.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"
#include "run/sub_steps.h"

namespace {

struct ExecutingScope {
  ExecutingScope() { RunControl.executing = 1; }
  ~ExecutingScope() { RunControl.executing = 0; }
  ExecutingScope(const ExecutingScope&) = delete;
  ExecutingScope& operator=(const ExecutingScope&) = delete;
};

// A fresh fast run: no optimised output, limit file, required-length file, pre-load or
// workers; the undo copy in both modes.
// Writes: CommandLineRequest, CutStepResult, NcSourceState, NcStatus, SubprogramStack.
void start_fast_run(void* window, uintptr_t command_id) {
  begin_fresh_run(window);
  RunControl.whole_moves = 0;
  RunControl.whole_move_seconds = 0.0;
  RunControl.sub_step_seconds = 0.0;
  RunControl.one_pass_moves = 0;
  RunState.step_state = 1;
  if (DefineSettings.progress_bar)
    open_progress_for_run(window, NcSelection.path.c_str(), "加工状況", "Cutting");
  save_undo_copy();
  RunState.run_mode = int(command_id - kCmdOptimizeDrawing);
  reset_interpreter_state();
  // The workers cut the whole moves and the moves cut in one pass in row bands.
  if (DefineSettings.cut_thread_slices > 0) {
    start_cut_workers();
    RunControl.workers_running = 1;
  }
  if (DmfDataSettings.share_mode) RunState.redraw_counter = 0;
  if (SyncSettings.sync_mode == 1) clear_sync_block();
  if (NcSelection.reader_slot >= 0) {
    open_with_read_plugin();
  } else {
    NcSourceState.nc_file = open_file(NcSelection.path, "rb");
    SubprogramStack.folder = folder_of(NcSelection.path);
    if (!NcSourceState.nc_file) NcStatus.error_code = kAlarmNcFileMissing;
  }
}

}  // namespace

intptr_t run_fast_machining(void* window, uintptr_t command_id) {
  if (command_id != kCmdFastSkipMachining && command_id != kCmdFastResultMachining) return 0;
  if (RunControl.executing) return 0;
  if (WorkModel.state == 0) return 0;
  // A parked classic run is resumed by the classic commands only.
  if (RunState.resumable == 1 && !RunState.fast_run) return 0;
  ExecutingScope executing;
  RunControl.command_id = command_id;

  RunState.fast_run = 1;
  set_cut_grid(WorkModel.heights, WorkModel.cells, WorkModel.line_numbers, WorkModel.nx,
               WorkModel.ny, WorkModel.last_col, WorkModel.last_row, WorkModel.pitch_squared);
  set_tool_clearance_margins();
  set_cursor(GdiResources.wait_cursor);
  // A press of the pause key from before this run (or resume) is no request to pause it.
  forget_key_press(DefineSettings.stop_key);
  if (RunState.resumable == 1) {
    if (EditorLink.linked)
      editor_jump_to_line(ExecEditorSettings.editor_kind, NcSourceState.program_line,
                          get_progress());
  } else {
    start_fast_run(window, command_id);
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
