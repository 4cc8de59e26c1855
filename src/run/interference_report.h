// Interference reports: whether an alarm step ends the run at once, the block records of
// "interference.txt", the sub-step records of "interference2.txt", and the closing of the
// reports and of "alarm.txt" at the end of a run. All three files live in the current
// folder. A report that cannot be opened or kept leaves the run as it is and is noted as a
// file of the run not written, once a run.
#pragma once
#include "run/sub_steps.h"

// 1 when a check in its stop setting fires for the current step (CutStepResult, the modal
// motion, feed and spindle), else 0.
int interference_blocks_run();
// After an alarm step: marks the pause-mode kinds that fire (report state 1) and returns 1
// when the run must end now (always under a limit alarm), 0 when it may go on to pause at
// the next turn.
int check_interference_stop();
// At an alarm sub-step of a line or arc while no report is open: when a pause-mode check
// fires and "interference2.txt" exists (probed without opening it), that file is emptied
// and used for the rest of the run.
void open_interference2_log();
// At every alarm sub-step while "interference2.txt" is in use: the line header when the
// line changed, then the kind words and ":". write_interference2_position follows.
void format_interference2_line();
// The position part of a sub-step record: "<step>/<count>:X<x>Y<y>Z<z>\n" (ToolPosition).
void write_interference2_position(int sub_step, int sub_step_count);
// At the end of a turn with a pending report: writes the block record (unless the detailed
// report is in use), clears the block's kinds, step state 0, report state 2.
void report_interference();
// At the end of every run (in this order) and when a parked run is abandoned; the closed
// file is opened for the user unless Exit or the window's close stopped the run.
void close_alarm_log();
void close_interference_log();
// Closes a report and "alarm.txt" still open from an earlier run, showing nothing.
void close_reports_quietly();
