/*
 * Carries an NC selection from the question whether a new work is wanted to an uncut work grid,
 * and runs the check behind the report command. The check fills CheckResults with the program's
 * extents and leaves any alarm in NcStatus.error_code. The extents travel on in WorkBox, which is
 * sized first and turned into node counts once the pitch is chosen, so the steps must run in that
 * order. The alarm is tested only in the later step, and goes to the log or to a message depending
 * on the command-line request.
 */
#include "run/work_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "engine/work_state.h"
#include "nc/check_run.h"
#include "nc/modal_state.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/nc_motion.h"
#include "platform/window.h"
#include "run/run_messages.h"
#include "run/run_sounds.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "run/verify_report.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "engine/outbound.h"

namespace {

// Returns the button of the box, so callers compare with IDYES and treat every other answer as no.
int ask_yes_no(const char* english, const char* japanese) {
  return message_box(NcSelection.path, AppState.english_ui ? english : japanese,
                     MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
}

// CheckResults.mode is 1 only while the program is checked; callers read the extents and
// NcStatus.error_code afterwards.
void run_check(void* window) {
  set_cursor(GdiResources.wait_cursor);
  CheckResults.mode = 1;
  begin_screen_dc(window);
  check_nc_program(window);
  end_screen_dc(window);
  CheckResults.mode = 0;
}

// The length is rounded to the nearest whole number of pitches, plus one node: at pitch 3 a length
// of 10 gives trunc(4.83) = 4 nodes, a length of 11 gives trunc(5.17) = 5.
int side_nodes(double low, double high, double pitch) {
  const double n = std::trunc((high - low) / pitch + 1.5);
  // Tested before the cast, because converting a NaN or a value beyond int is undefined. The 0
  // tells the caller that no grid can be counted.
  if (!std::isfinite(n) || n > double(INT32_MAX)) return 0;
  return n < 2.0 ? 2 : int(n);
}

// A fitting work without a grid: a request of the command line (its NC data are being
// selected) gets a log line with the NC path, and the replay learns it was not carried out.
// A cause other than the memory (a refused share name) follows the message: after ": " on
// the log line, on a line of its own in the box.
void report_work_size_failure(const std::string& cause) {
  NcRequestOutcome.fitting_work_failed = 1;
  if (CommandLineRequest.nc_given) {
    open_log_file();
    write_log_line((NcSelection.path + " - Memory over! Try again! (Work Size)" +
                    (cause.empty() ? "" : ": " + cause) + "\n")
                       .c_str());
    close_log_file();
  }
  message_box(cause.empty() ? "Memory over! Try again!" : "Memory over! Try again!\n" + cause,
              "Work Size", MB_OK | MB_TOPMOST);
}

}  // namespace

int decide_fitting_work(void* window, unsigned command_id) {
  (void)window;
  CommandLineRequestRecord& c = CommandLineRequest;
  int define = 0;
  if (c.work_given) return 0;
  // The command line is looked at before the menu command, so a pending request is settled without
  // a question.
  if (c.run_mode > kSelectNcRequest) {
    define = 1;
  } else if (c.report_mode) {
    return 0;
  } else if (command_id == kCmdSelectNc) {
    if (WorkModel.state != 0) {
      if (NcSelection.loaded == 2) fill_line_numbers();
      return 0;
    }
    if (AppState.batch_mode && c.nc_given && c.work_file.empty() && c.output_type > 0) {
      define = 1;
    } else if (ask_yes_no("Is the most suitable work set?", "最適な被切削材をセットしますか？") ==
               IDYES) {
      define = 1;
    } else {
      message_box(NcSelection.path,
                  AppState.english_ui ? "Please Load Work." : "被切削材をLOADして下さい",
                  MB_OK | MB_TOPMOST);
      return 0;
    }
  } else if (command_id == kCmdSelectNcAndWork) {
    if (WorkModel.state == 0) {
      define = 1;
    } else {
      const int answer = ask_yes_no("Do you update the work?", "被切削材を更新してよいですね？");
      // The command line's work file is forgotten whatever the answer was, also when the present
      // work stays.
      c.work_file.clear();
      define = answer == IDYES ? 1 : 0;
    }
  }
  // Only this one request is used up here. Other run modes stay set, and allocate_fitting_work
  // reads them to choose between log and message.
  if (define && c.run_mode == kSelectFittingRequest) c.run_mode = kNoRunRequest;
  return define;
}

int size_fitting_work_box(void* window) {
  if (RunState.run_mode > kRunIdle) return 0;
  run_check(window);
  const CheckResultsRecord& r = CheckResults;
  WorkBoxRecord& b = WorkBox;
  b = {r.cut_min[0], r.cut_min[1], r.cut_min[2], r.cut_max[0], r.cut_max[1], r.cut_max[2]};
  ToolPosition = WorkOffsets.machine_start;
  select_initial_work_offset();
  // A minimum above its maximum means that no cutting move has set the extents on that axis.
  if (b.xmin > b.xmax || b.ymin > b.ymax) {
    b.xmin = r.min[0];
    b.ymin = r.min[1];
    b.xmax = r.max[0];
    b.ymax = r.max[1];
    // With the lowest point at 20 the top becomes 15 and the bottom 5; allocate_fitting_work then
    // lowers the bottom to -5 and adds the Z margin to the top.
    b.zmax = r.min[2] - 5.0;
    b.zmin = b.zmax - 10.0;
  }
  b.xmin -= double(DefineSettings.work_margin_x);
  b.xmax += double(DefineSettings.work_margin_x);
  b.ymin -= double(DefineSettings.work_margin_y);
  b.ymax += double(DefineSettings.work_margin_y);
  return 1;
}

void show_check_alarm(void* window, int log) {
  const int code = end_reason_of_alarm(NcStatus.error_code);
  if (!log) {
    show_run_end_message(window, 0, NcSelection.path.c_str(), code);
    return;
  }
  open_log_file();
  write_log_line(NcSelection.path.c_str());
  show_run_end_message(window, 1, NcSelection.path.c_str(), code);
  write_log_text("\n");
  close_log_file();
}

int check_program_for_run(void* window) {
  const CommandLineRequestRecord& c = CommandLineRequest;
  if (!c.work_given || !c.nc_given || c.run_mode < kFirstRunRequest ||
      RunState.run_mode > kRunIdle)
    return 1;
  run_check(window);
  // Put back before the alarm is tested, so a refused program leaves the same tool position and
  // offset as an accepted one.
  ToolPosition = WorkOffsets.machine_start;
  WorkOffsets.total = WorkOffsets.total_at_reset;
  if (NcStatus.error_code <= kNoAlarm) return 1;
  show_check_alarm(window, 1);
  return 0;
}

int allocate_fitting_work(void* window) {
  if (RunState.run_mode > kRunIdle) return 0;
  WorkModelRecord& w = WorkModel;
  WorkBoxRecord& b = WorkBox;
  w.pitch_squared = w.pitch * w.pitch;
  set_current_tool(CurrentTool.number, 0, w.pitch);
  // Tested before the box and the node counts are touched, so an alarm leaves the present grid
  // dimensions as they were.
  if (NcStatus.error_code > kNoAlarm) {
    show_check_alarm(window, CommandLineRequest.run_mode > kSelectNcRequest ? 1 : 0);
    return 0;
  }
  // A pitch of zero or less never reaches the division; it counts as no grid.
  const int nx = w.pitch > 0.0 ? side_nodes(b.xmin, b.xmax, w.pitch) : 0;
  const int ny = w.pitch > 0.0 ? side_nodes(b.ymin, b.ymax, w.pitch) : 0;
  // Changes WorkBox in place, so each sizing of the box allows one call: a second would lower the
  // bottom by another 10.
  b.zmin -= 10.0;
  b.zmax += double(DefineSettings.work_margin_z);
  BasicModel.display_state = 0;
  // Multiplied in 64 bits because node_count is an int: 50000 by 50000 nodes would be 2.5e9, above
  // INT32_MAX.
  bool ok = nx > 0 && ny > 0 && int64_t(nx) * ny <= INT32_MAX;
  // Remembers whether the allocation was attempted, since work_grid_failure has a cause to tell
  // only then.
  const bool allocating = ok;
  if (ok) {
    w.nx = nx;
    w.ny = ny;
    w.node_count = nx * ny;
    w.last_col = nx - 1;
    w.last_row = ny - 1;
    w.origin_x = b.xmin;
    w.origin_y = b.ymin;
    // The far edges move onto the last node. From 0 to 10 at pitch 3 there are 4 nodes, so xmax
    // becomes 9.
    b.xmax = b.xmin + (nx - 1) * w.pitch;
    b.ymax = b.ymin + (ny - 1) * w.pitch;
    w.max_x = b.xmax;
    w.max_y = b.ymax;
    w.bottom_z = b.zmin;
    w.top_z = b.zmax;
    ok = alloc_work_grid(1) == 1;
  }
  if (!ok) {
    report_work_size_failure(allocating ? work_grid_failure() : "");
    begin_screen_dc(window);
    fill_view_background();
    end_screen_dc(window);
    return 0;
  }
  w.allocated = 1;
  StrokeBuffer.count = 0;
  w.paint_state = 0;
  w.state = 0;
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  save_undo_copy();
  // Rotation and fit are settled before the nodes are projected, and the repaint is requested
  // last.
  update_view_rotation();
  fit_view_to_work();
  project_work_grid();
  ViewState.redraw_all = 1;
  invalidate_window(window);
  update_window(window);
  if (DefineSettings.sound && !AppState.batch_mode) {
    play_table_sound(SOUND_WORKSET, SoundMode::once);
    yield_once();
  }
  update_menu_checks(AppWindows.main_menu);
  return 1;
}

int report_tail(void* window, int no_open) {
  ToolPosition = WorkOffsets.machine_start;
  WorkOffsets.total = WorkOffsets.total_at_reset;
  const int written = write_verify_report(window, no_open);
  CheckResults.mode = 0;
  return written;
}

int report_with_check(void* window, int no_open) {
  if (RunState.run_mode > kRunIdle) return 0;
  run_check(window);
  if (NcStatus.error_code > kNoAlarm) {
    const CommandLineRequestRecord& c = CommandLineRequest;
    // A report without a pending run is logged only from report_mode 5 on.
    const bool logged = c.run_mode >= kResultRunRequest ||
                        (c.run_mode <= kSelectNcRequest && c.report_mode >= 5);
    show_check_alarm(window, logged ? 1 : 0);
    return 0;
  }
  return report_tail(window, no_open);
}
