// The fast run command: the set-up of a fresh fast run. Its course (run_command_course) and
// its turns are the classic run's, with the whole-move cut of cut_move_in_fast_run.
#include "engine/work_state.h"
#include "nc/outbound.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "run/run_course.h"
#include "run/run_machining.h"

namespace {

// A fresh fast run: no optimised output, limit file, required-length file or pre-load; the
// undo copy in both modes.
bool start_fast_run(void* window, uintptr_t command_id) {
  begin_fresh_run(window);
  RunControl.whole_moves = 0;
  RunControl.whole_move_seconds = 0.0;
  RunControl.sub_step_seconds = 0.0;
  RunControl.one_pass_moves = 0;
  RunState.step_state = 1;
  if (DefineSettings.progress_bar)
    open_progress_for_run(window, NcSelection.path.c_str(), "加工状況", "Cutting");
  save_undo_copy();
  RunState.run_mode = command_id == kCmdFastSkipMachining ? kRunSkip : kRunResult;
  // The workers cut the whole moves and the moves cut in one pass in row bands.
  reset_interpreter_for_run(true);
  return true;
}

}  // namespace

intptr_t run_fast_machining(void* window, uintptr_t command_id) {
  if (command_id != kCmdFastSkipMachining && command_id != kCmdFastResultMachining) return 0;
  return run_command_course(window, command_id, true,
                            [=] { return start_fast_run(window, command_id); });
}
