// The NC selection's work set-up and the report command's tail, one step each, called by
// the menu commands that select NC data (kCmdSelectNc, kCmdSelectNcAndWork) and write the
// report (kCmdVerifyReport):
//   selection: decide_fitting_work, then when it answers 1: size_fitting_work_box, the
//     pitch choice of the work files, allocate_fitting_work;
//   report: report_with_check (the check, its alarm message or report_tail).
// Nothing happens while a run is parked (RunState.run_mode above 0): the check would reset
// the interpreter under it, and a new work would free the grid its workers hold.
#pragma once

#include "records/command_ids.h"

// Whether the selection defines the fitting work (1) or keeps the present one (0): a work
// given on the command line defines none; a pending command-line run defines it (run mode
// 1 is then consumed); a command-line report keeps the work. kCmdSelectNc keeps a present
// work, clearing its line numbers from the second selection on; without one it asks "Is the
// most suitable work set?" (in batch mode with an NC file and an output type but no work
// file it does not ask), and No shows "Please Load Work.". kCmdSelectNcAndWork asks "Do you
// update the work?" when a work exists (and forgets the command line's work file), else
// defines it.
int decide_fitting_work(void* window, unsigned command_id);
// The check of the selected program (CheckResults.mode 1 around it) and the work box from
// its cutting extents, or from all moves when nothing cuts in X or Y (top 5 below the
// lowest point, 10 high), grown by WORK MARGIN(X) and (Y). ToolPosition goes back to the
// machine start and the initial work offset is selected. 0 while a run is parked.
int size_fitting_work_box(void* window);
// After the pitch was chosen (WorkModel.pitch): the node counts over WorkBox, the bottom 10
// below it and the top WORK MARGIN(Z) above it, then a new uncut work with its undo copy
// and the view. A check that ended with an alarm shows (or, with a command-line run
// pending, logs) its message and sets up nothing; so does a failed allocation or a pitch
// that counts no grid ("Memory over! Try again!", logged with the NC path when the command
// line selected the NC data; NcRequestOutcome.fitting_work_failed). Returns 1 when the new
// work exists.
int allocate_fitting_work(void* window);

// A command-line run on the work given with it defines no fitting work, whose check would
// refuse a program the interpreter cannot run: the check runs here, the tool goes back to
// the machine start with the total offset of the reset, and a check alarm is logged with
// the NC path as the fitting work's check logs it (NcStatus.error_code left set). Returns
// 1 when the program may run (also when no such run is pending, and while a run is
// parked), 0 when it is refused.
int check_program_for_run(void* window);

// The message of a check alarm: 100 plus the code, 201 for an NC file that cannot be
// opened. log 1 writes it to the log file after a line with the NC path.
void show_check_alarm(void* window, int log);
// The report command: the check (CheckResults.mode 1 around it), then its alarm message,
// or report_tail. Returns 1 when a report was written.
int report_with_check(void* window, int no_open);
// After a check without alarm: the tool back to the machine start, the total offset of the
// reset, write_verify_report (no_open non-zero: not opened), CheckResults.mode 0.
int report_tail(void* window, int no_open);
