#include "app/command_replay.h"

#include <cstdio>
#include <string>

#include "app/log_file.h"
#include "app/menu_commands.h"
#include "app/work_commands.h"
#include "engine/outbound.h"
#include "platform/event_trace.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_sync.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/sync_wait.h"

namespace {

bool ended() { return AppState.main_destroyed != 0; }

void command(void* window, unsigned id, intptr_t value = 0) {
  if (ended()) return;
  send_message(window, WM_COMMAND, id, value);
}

// The end: the window is destroyed (its WM_DESTROY ends the program), so nothing of it is
// left behind at the shut-down.
void destroy(void* window) {
  if (ended()) return;
  destroy_window(window);
}

void not_carried_out() {
  if (AppState.exit_code == 0) AppState.exit_code = 1;
}

// The save with the requested type; a refused or failed save is a request not carried out.
// Unattended (batch mode, a run that ends the program) the log gets the output path and
// why.
void save(void* window) {
  CommandLineRequestRecord& r = CommandLineRequest;
  WorkSave.result = 0;
  WorkSave.failure.clear();
  command(window, kCmdSaveWork, r.output_type);
  r.output_type = 0;
  if (WorkSave.result == 1) return;
  not_carried_out();
  if (!WorkSave.failure.empty() && (AppState.batch_mode || r.exit_after_run)) {
    open_log_file();
    write_log_line((r.output_file + " - " + WorkSave.failure + "\n").c_str());
    close_log_file();
  }
}

// The load; 0 when a named work file was not found or the load was refused.
bool load(void* window) {
  command(window, kCmdLoadWork);
  if ((!CommandLineRequest.work_file.empty() && WorkFileNames.test_opened == 0) ||
      WorkFileNames.load_refused) {
    not_carried_out();
    return false;
  }
  return true;
}

// What a parked run that is abandoned was stopped at.
const char* park_text() {
  switch (RunState.park_reason) {
    case kParkAtM00: return "the run was left stopped at M00 and abandoned";
    case kParkAtM01: return "the run was left stopped at M01 and abandoned";
    case kParkSingleBlock: return "the run was left stopped by single block and abandoned";
    case kParkListedBlock:
      return "the run was left stopped at a block of the controller's stop list and abandoned";
    default:
      return "the run was left paused (a pausing check, a watch point or a synchronisation "
             "pause) and abandoned";
  }
}

// The park being abandoned, with its NC line: on the line of a logging run (said on stderr
// with it), else on stderr.
void say_abandoned_park() {
  const std::string text =
      "(" + std::to_string(NcSourceState.file_line) + ") - " + park_text();
  if (RunState.logging_run) {
    write_log_text(text.c_str());
  } else {
    std::fprintf(stderr, "quarve: %s%s\n", NcSelection.path.c_str(), text.c_str());
    ++LogFile.records_said;
  }
}

// A run still parked when its command returns: a wait on the outside (a wait file, a
// "MAPFILE" peer) is served first, with messages and timers, until the run ends or parks
// without one; when timer 5 ends the wait, the run command it posted resumes the run
// before anything is decided. Then, where no user is to resume it, it is abandoned.
// Without a display the program ends after the replay, so a run that ended on an alarm
// fails the exit code as one that was to end it does.
void settle_parked_run() {
  WindowMessage msg;
  unsigned resume_posted = 0;  // the run command timer 5 posted, until it is dispatched
  while (RunState.run_mode > kRunIdle && (RunState.external_wait || resume_posted) &&
         !ended()) {
    if (!get_message(msg)) {
      post_quit_message(int(intptr_t(msg.wparam)));
      break;
    }
    const bool waiting = RunState.external_wait != 0;
    const bool resumes = msg.message == WM_COMMAND && resume_posted &&
                         LOWORD(msg.wparam) == resume_posted;
    translate_message(msg);
    dispatch_message(msg);
    if (resumes) resume_posted = 0;
    else if (waiting && !RunState.external_wait && RunState.resumable)
      resume_posted = timer5_resume_command();
  }
  if (RunState.run_mode <= kRunIdle) {
    if (!window_backend_has_display() && RunState.end_reason != END_NORMAL)
      AppState.exit_code = -1;
    return;
  }
  if (CommandLineRequest.exit_after_run || !window_backend_has_display()) {
    say_abandoned_park();
    abandon_parked_run();
  }
}

// A run that did not start (no work, an empty simulator slot, a simulator plug-in that
// declined it): not carried out, and neither is the report after it or the save of its
// result. A run that was to be logged says so on its log line, which the replay ends.
void run_not_started(int mode, int simulator) {
  const char* why = NcRequestOutcome.run_refused ? "the simulator plug-in declined it"
                    : WorkModel.state == 0      ? "there is no work"
                    : simulator > 0 && simulator <= kPluginSlots &&
                            !SimPluginTable.modules[size_t(simulator - 1)]
                        ? "no simulator plug-in is loaded in the slot asked for"
                        : "it was refused";
  if (mode > kLastUnloggedRunRequest) {
    // A plug-in that declined has had its run's line written already. The line is said on
    // stderr when the replay ends it.
    if (!log_file_asked()) {
      open_log_file();
      write_log_line(NcSelection.path.c_str());
    }
    write_log_text((std::string(" - the run did not start (") + why + ")").c_str());
  } else {
    std::fprintf(stderr, "quarve: the run did not start (%s); its report and its result are "
                         "not written.\n", why);
  }
  not_carried_out();
  CommandLineRequestRecord& r = CommandLineRequest;
  r.run_mode = kNoRunRequest;
  r.report_after_run = 0;
  r.report_mode = 0;
  r.output_type = 0;
}

// A tool the program called that no table defines: unattended, a request not carried out,
// on a line of its own after the run's line (said on stderr with it). The run itself went
// on as ever, without that tool.
void log_undefined_tool() {
  char tool[32];
  std::snprintf(tool, sizeof tool, "T%02d", NcRequestOutcome.undefined_tool);
  const std::string text = NcSelection.path + "(" +
                           std::to_string(NcRequestOutcome.undefined_tool_line) + ") - " +
                           tool + " is called, but the tool table does not define it\n";
  write_log_line(text.c_str());
  not_carried_out();
}

// A run that failed the exit code without a message of its own (a cut error of a simulator
// plug-in without a text, a stop): stderr says how it ended, with its NC line.
void say_silent_run_end() {
  const std::string where =
      NcSelection.path + "(" + std::to_string(NcSourceState.file_line) + ") - ";
  if (RunState.end_reason != END_NORMAL)
    std::fprintf(stderr, "quarve: %sthe run ended on an alarm (end reason %d)\n", where.c_str(),
                 RunState.end_reason);
  else
    std::fprintf(stderr, "quarve: %sthe run was stopped before its end\n", where.c_str());
}

// After a run (started: a run that took its request): the report after it and the save of
// its result; then a run that was to end the program ends it.
void replay_after_run(void* window, int mode, bool started) {
  CommandLineRequestRecord& r = CommandLineRequest;
  if (started) {
    if (r.report_mode > 0 && r.report_after_run)
      send_report_command(window, mode >= kLoggedRunRequest ? kLoggedRunRequest : mode);
    if (r.output_type > 0) save(window);
  }
  if (mode <= kLastUnloggedRunRequest) {
    r.no_open_results = 0;
  } else {
    destroy(window);
  }
}

void run_edit(void* window) {
  CommandLineRequestRecord& r = CommandLineRequest;
  if (!load(window)) {
    destroy(window);
    return;
  }
  if (!ended()) send_message(window, WM_PAINT, 0, 0);
  r.work_given = 0;
  WorkEditOutcome.failed = 0;
  if (r.offset_kind) {
    command(window, kCmdOffsetWork, r.offset_kind);
    r.offset_kind = 0;
  } else if (r.merge_keep) {
    command(window, kCmdMergeModel, r.merge_keep);
    r.merge_keep = 0;
  } else if (r.move_mode) {
    command(window, kCmdMoveWork, r.move_mode);
    r.move_mode = 0;
  } else if (r.rotate_mode) {
    command(window, kCmdRotateWork, r.rotate_mode);
    r.rotate_mode = 0;
  } else if (r.paint_mode) {
    command(window, r.paint_mode == 1 ? kCmdPaintAll : kCmdRemovePaint);
    r.paint_mode = 0;
  } else if (r.pen_to_remove) {
    command(window, kCmdRemovePenColor, r.pen_to_remove);
    r.pen_to_remove = 0;
  } else if (r.modifier_slot) {
    if (r.modifier_slot > 0) {
      command(window, kCmdModifierSlot0 + unsigned(r.modifier_slot - 1));
    } else {
      std::fprintf(stderr, "quarve: no work-modifier plug-in was loaded under the name given "
                           "with -X; the work is not edited.\n");
      WorkEditOutcome.failed = 1;
    }
    r.modifier_slot = 0;
  } else {
    command(window, kCmdDifferencePaint);
    r.difference = 0;
  }
  // An edit not carried out saves nothing; the log says so, and stderr with it. A work
  // defined from a box has no file: the box names it.
  if (WorkEditOutcome.failed) {
    const char* text = "the work edit was not carried out; nothing is saved";
    const std::string work = r.work_file.empty() ? defined_work_subject() : r.work_file;
    open_log_file();
    write_log_line((work + " - " + text + "\n").c_str());
    close_log_file();
    not_carried_out();
  } else if (r.output_type > 0) {
    save(window);
  }
  destroy(window);
}

void replay(void* window) {
  CommandLineRequestRecord& r = CommandLineRequest;
  if (r.offset_kind || r.merge_keep || r.move_mode || r.rotate_mode || r.paint_mode ||
      r.pen_to_remove || r.modifier_slot || r.difference) {
    run_edit(window);
    return;
  }
  if (r.work_given == 1) {
    if (!load(window) && r.run_mode > kLastUnloggedRunRequest) {
      destroy(window);
      return;
    }
  }
  if (r.nc_given) {
    NcRequestOutcome.fitting_work_failed = 0;
    command(window, kCmdSelectNc);
    if (NcStatus.error_code > kNoAlarm) {
      not_carried_out();
      if (r.run_mode > kLastUnloggedRunRequest || r.report_mode > 4) return;
      if (r.run_mode >= kFirstRunRequest) {
        // A program refused at its selection is not run, on a given work as without one
        // (where no work could be fitted to it): no report, run or save follows.
        r.run_mode = kNoRunRequest;
        r.report_mode = 0;
        r.report_after_run = 0;
        r.output_type = 0;
      }
    } else if (NcRequestOutcome.fitting_work_failed) {
      // No work to run or save (the selection logged why); a run that was to end the
      // program ends it here.
      not_carried_out();
      if (r.run_mode > kLastUnloggedRunRequest) {
        destroy(window);
        return;
      }
    }
  }
  r.work_given = 0;
  r.nc_given = 0;
  if (r.report_mode > 0 && r.report_after_run == 0) {
    if (NcStatus.error_code == kNoAlarm) {
      const bool no_open =
          r.run_mode >= kLoggedRunRequest || r.report_mode >= 5 || r.no_open_results;
      NcRequestOutcome.report_failed = 0;
      command(window, kCmdVerifyReport, no_open ? 1 : 0);
      if (NcStatus.error_code > kNoAlarm || NcRequestOutcome.report_failed) not_carried_out();
    }
    if (r.run_mode <= kSelectNcRequest && r.report_mode >= 5) {
      destroy(window);
      return;
    }
    if (r.run_mode > kLastUnloggedRunRequest && NcStatus.error_code > kNoAlarm) {
      destroy(window);
      return;
    }
    r.report_mode = 0;
  }
  const int mode = r.run_mode;
  const int simulator = r.fast ? 0 : r.simulator;
  NcRequestOutcome.output_failed = 0;
  NcRequestOutcome.run_refused = 0;
  NcRequestOutcome.undefined_tool = 0;
  // What was said before the run: a run that fails the exit code and says nothing else is
  // told on stderr at its end.
  const int exit_before = AppState.exit_code;
  const int said_before = LogFile.records_said;
  const size_t boxes_before = SideEffects.boxes.size();
  switch (mode) {
    case kRealRunRequest: command(window, kCmdRealMachining); break;
    case kSkipRunRequest:
      command(window, r.fast ? kCmdFastSkipMachining : kCmdSkipMachining);
      r.fast = 0;
      break;
    case kResultRunRequest:
    case kLoggedRunRequest:
    case kBatchRunRequest:
      if (r.fast) {
        command(window, kCmdFastResultMachining);
        r.fast = 0;
      } else if (r.simulator > 0) {
        command(window, kCmdSimulatorSlot0 + unsigned(r.simulator - 1));
        r.simulator = 0;
      } else {
        command(window, kCmdResultMachining);
      }
      break;
    case kOptimisedOutputRequest: command(window, kCmdOptimisedOutput); break;
    default: break;
  }
  if (mode >= kFirstRunRequest) {
    // A started run has taken its request; one still pending never started, nor did one
    // whose simulator plug-in declined it.
    const bool started = r.run_mode != mode && !NcRequestOutcome.run_refused;
    if (started) {
      settle_parked_run();
      // A synchronisation wait that timed out stopped the run (stderr and the log say so).
      if (NcRequestOutcome.output_failed || SyncWait.timed_out) not_carried_out();
    } else {
      run_not_started(mode, simulator);
    }
    // The logged run's line is ended first: a report that cannot be written logs a line
    // of its own.
    if (mode > kLastUnloggedRunRequest) {
      write_log_text("\n");
      if (started && NcRequestOutcome.undefined_tool) log_undefined_tool();
      close_log_file();
    }
    if (started && AppState.exit_code == -1 && exit_before != -1 &&
        LogFile.records_said == said_before && SideEffects.boxes.size() == boxes_before)
      say_silent_run_end();
    if (started && RunState.run_mode > kRunIdle && !ended()) {
      // Left parked for the user (one that was to end the program has been abandoned):
      // its report and the save of its result wait for its end.
      r.run_after_park = mode;
      return;
    }
    replay_after_run(window, mode, started);
    return;
  }
  if (r.output_type > 0) {
    save(window);
    destroy(window);
  } else {
    r.no_open_results = 0;
  }
}

}  // namespace

void replay_after_parked_run(void* window) {
  CommandLineRequestRecord& r = CommandLineRequest;
  const int mode = r.run_after_park;
  if (mode == 0 || ended() || RunState.run_mode > kRunIdle || RunControl.executing) return;
  r.run_after_park = 0;
  replay_after_run(window, mode, true);
}

void send_report_command(void* window, int run_kind) {
  if (NcStatus.error_code == kNoAlarm && RunState.run_mode <= kRunIdle) {
    NcRequestOutcome.report_failed = 0;
    // After Exit or the window's close stopped the run the window is going away: the
    // report is written, not opened.
    const bool open = run_kind < kLoggedRunRequest && CommandLineRequest.no_open_results == 0 &&
                      RunControl.exit_requested == 0;
    command(window, kCmdVerifyReport, open ? 0 : 1);
    if (NcStatus.error_code > kNoAlarm || NcRequestOutcome.report_failed) not_carried_out();
  } else {
    if (RunState.run_mode > kRunIdle)
      std::fprintf(stderr, "quarve: %s - the report after the run is not written: the run has "
                           "not ended\n", NcSelection.path.c_str());
    else
      std::fprintf(stderr, "quarve: %s - the report after the run is not written: the run "
                           "ended on the NC data's alarm %d\n",
                   NcSelection.path.c_str(), NcStatus.error_code);
    not_carried_out();
  }
  CommandLineRequest.report_after_run = 0;
  CommandLineRequest.report_mode = 0;
}

void run_command_line_actions(void* window) {
  trace_event("command-line-actions");
  replay(window);
  AppState.replay_done = 1;
}

void end_without_display(void* window) {
  if (window_backend_has_display() || !AppState.replay_done || ended()) return;
  // No user can answer here: the program ends with what the replay left.
  std::fprintf(stderr, "quarve: no display; the program ends after the command-line requests.\n");
  destroy(window);
}

void end_when_nothing_pending(void* window) {
  if (window_backend_has_display() || ended()) return;
  std::fprintf(stderr, "quarve: no display and nothing to do on the command line; the program "
                       "ends.\n");
  not_carried_out();
  destroy(window);
}
