// The course of a run and the set-up steps the kinds of run share.
#include "run/run_course.h"

#include <cstdio>

#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "nc/modal_state.h"
#include "nc/plugin_tools.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "run/run_interfaces.h"
#include "run/run_machining.h"

namespace {

// A reader slot of 0 or above hands the source to the read plug-in, and nc_file and the
// sub-program folder are then left untouched here. Otherwise the folder is taken from the NC path
// even when the open fails.
void open_run_source() {
  if (NcSelection.reader_slot >= 0) {
    open_with_read_plugin();
    return;
  }
  NcSourceState.nc_file = open_file(NcSelection.path, "rb");
  SubprogramStack.folder = folder_of(NcSelection.path);
  // The selection's file has gone: the run ends at once with its message.
  if (!NcSourceState.nc_file) NcStatus.error_code = kAlarmNcFileMissing;
}

// Only the missing file counts among the alarms here; other error codes do not stop the loop by
// themselves, so a turn has to end the run for them or end_state has to reach 2.
bool program_ended() {
  return NcStatus.end_state >= 2 || NcStatus.error_code == kAlarmNcFileMissing;
}

}  // namespace

// nc_file is nulled after fclose because several run ends call this, and a second call must not
// close the same FILE twice. A slot at or past kPluginSlots falls through to the file branch.
void close_run_source() {
  const int slot = NcSelection.reader_slot;
  if (slot >= 0 && slot < kPluginSlots) {
    if (QvReadCloseFn close = ReadPluginTable.close[size_t(slot)]) close();
  } else if (NcSourceState.nc_file) {
    std::fclose(NcSourceState.nc_file);
    NcSourceState.nc_file = nullptr;
  }
}

void take_run_request() {
  if (CommandLineRequest.run_mode > kLastUnloggedRunRequest) {
    open_log_file();
    write_log_line(NcSelection.path.c_str());
    RunState.logging_run = 1;
  } else {
    RunState.logging_run = 0;
  }
  CommandLineRequest.run_mode = kNoRunRequest;
}

// workers_running records that workers exist; release_run and release_aborted_run stop them only
// when it is set.
void reset_interpreter_for_run(bool with_workers) {
  reset_interpreter_state();
  if (with_workers && DefineSettings.cut_thread_slices > 0) {
    start_cut_workers();
    RunControl.workers_running = 1;
  }
  if (DmfDataSettings.share_mode) RunState.redraw_counter = 0;
  if (SyncSettings.sync_mode == 1) clear_sync_block();
}

void drive_run(void* window, const RunCourse& course, bool resuming) {
  if (!resuming) {
    forget_result_path();  // nothing an earlier run drew is drawn again at this one's end
    // A refused start returns before any source is opened, and course.finish is not called for it.
    if (!course.start()) return;
    open_run_source();
  }
  const bool batch = AppState.batch_mode != 0;
  if (!batch && (course.focus_under_sync || SyncSettings.sync_mode == 0)) {
    set_foreground_window(window);
    set_focus(window);
  }
  if (!batch) begin_screen_dc(window);
  for (;;) {
    // Tested ahead of the first turn as well, so a source that failed to open reaches finish
    // without a block being executed.
    if (program_ended()) {
      course.finish();
      return;
    }
    if (course.turn() != kTurnNext) return;
  }
}
