// One turn of the classic run, as far as the path displays need it: the next move from the
// interpreter, the move as drawn, the tool position and the path drawing. The cutting modes
// move the tool along the program without cutting. The key tests, the stop conditions, the
// pause, tool changes, the special blocks and the sub-steps come with the run loop.
#include "app/app_state.h"
#include "app/message_pump.h"
#include "app/shell_services.h"
#include "config/settings.h"
#include "engine/cut_position.h"
#include "nc/nc_state.h"
#include "nc/next_motion.h"
#include "nc/path_move.h"
#include "plugin/plugin_tables.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/run_state.h"
#include "view/view_services.h"
#include "view/view_state.h"

namespace {

constexpr int kMotionNurbs = 132;

void show_run_line() {
  set_run_line_display();
  draw_nc_info_cells();
}

// The three pens of a path display: mode 4 the read plug-in's colour of the block when it
// gave colours, else the tool-tip pens; mode 5 the command-point pens.
void draw_display_path() {
  const auto& pens = GdiResources.path_pens;
  if (RunState.run_mode == 4) {
    int slot = NcSelection.reader_slot;
    int colour = ReadPluginPath.color_index;
    if (slot >= 0 && slot < kPluginSlots && ReadPluginTable.color_counts[size_t(slot)] > 0 &&
        colour >= 0 && colour <= 9) {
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

}  // namespace

int run_block_turn() {
  if (RunState.resumable == 1) {
    // The resuming command's own mode (32831 resumes in mode 3).
    RunState.run_mode = run_command_entry(RunControl.command_id).run_mode;
    if (SyncSettings.sync_mode == 0)
      enable_menus_after_run(AppWindows.main_window, AppWindows.main_menu);
    next_motion();
    if (RunState.run_mode == 1 || RunState.run_mode == 2) show_run_line();
    if (SyncSettings.sync_mode == 0) update_window_title(AppWindows.main_window);
  } else {
    next_motion();
    if (RunState.run_mode == 1 || RunState.run_mode == 2) show_run_line();
  }
  if (NcStatus.error_code > 0) return end_on_alarm();

  CutStepResult.cut_direction = -1;
  if (NcStatus.record_start == 0 || NcStatus.record_mark == 1) return kTurnNext;

  make_path_move();
  if (DefineSettings.progress_bar) {
    if (SubprogramStack.depth == 0) update_progress_for_run(0);
    else if (SubprogramStack.depth == 1) noop_hook(0);
  }
  if (AppState.pump_enabled == 1) pump_messages();
  for (int a = 0; a < 3; ++a)
    NcMove.work_vector[size_t(a)] = PathMove.end[size_t(a)] - PathMove.start[size_t(a)];

  ToolPosition = PathMove.end;
  RequiredLengthFile.move_seen = 1;
  if (NcStatus.error_code > 0) return end_on_alarm();

  if (RunState.run_mode == 4 || RunState.run_mode == 5) {
    draw_display_path();
    if (NcModalState.motion == kMotionNurbs) NcModalState.motion = 0;
  }
  return kTurnNext;
}
