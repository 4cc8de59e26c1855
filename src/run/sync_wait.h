// The synchronisation of instances over the "SYNC" block (a barrier per turn) and the
// position exchange of "MAPFILE" (a peer takes every position of a run). The blocks are
// the views of SyncMapping; without a view every operation here does nothing.
#pragma once

// The first slot, from 0, that is not inactive (9); 0 when all are or the total is 0.
int sync_leader_slot();
// 1 when every slot but own holds 2, 3 or 9 (arrived, arrived while paused, inactive).
int sync_all_arrived(int own);
// 1 when every slot but own holds 3 or 9.
int sync_all_paused(int own);
// The barrier of one turn: 0 go on, 3 pause, 4 stop. Returns 0 at once without a block or
// with "SYNC TOTAL" 0. Outside batch mode the escape key, with the main window in front,
// leaves it with 4 (the way out when a peer has gone). In unattended work (batch mode, or
// no display) it leaves with 4 once it has waited "SYNC TIMEOUT" seconds (0: for ever) by
// clock_ms: SyncWait.timed_out is set, and stderr and, for a run of the command line, the
// log name the wait.
int sync_wait();
// The barrier for the given own slot (below "SYNC TOTAL"), with the time-out but nothing
// said; sync_wait with the slot of "SYNC NO". Threads that stand in for instances call it
// with slots of their own.
int sync_wait_slot(int own_slot);

// Called with every result of sync_wait in a run (a trace for the probe); null by default.
extern void (*sync_trace_hook)(int result);

// For the main window's GO and abandon in "SYNC": this instance's slot byte (-1 without
// the block), and the control byte set to 0 (GO while the own slot is 3: every paused
// instance's timer 5 then resumes it) or 2 (abandon: the others stop).
int sync_own_slot_state();
void set_sync_control(int value);

// The "MAPFILE" publish of a turn: line and position, then the state 1 (release).
void publish_run_position();
// The run is to park on an external wait (a "MAPFILE" position or a wait file) that starts
// now: RunState.external_wait and the pause request set, the start kept for the time-out.
void begin_external_wait();

struct WaitMCode;
// Creates the wait file of a wait M code in the current folder, keeping the bytes of one
// that is there (open_in_place, appended to): never through a link, never anything but a
// regular file, and never waiting on the open. 1 made or there; 0 when it cannot be had
// (a link, a folder, a device or a pipe at its name, or the open failed): the wait's
// failure, said with the file, its M code and the cause ("not a regular file" for any of
// those kinds) in the log of a run the command line asked for (which says it on stderr
// too), else in a box; NcRequestOutcome.output_failed is set. The caller stops the run.
int make_wait_file(const WaitMCode& wait);

// What timer 5 of the main window tests while a run is parked: 1 when the run is to be
// released (RunState.external_wait then cleared), else 0. "SYNC" without an external
// wait: the control byte no longer asks all to pause. "MAPFILE" with an external wait:
// the peer has set the state to 0. Modes "NO" and "SYNC" with an external wait (a wait M
// code): the wait file is gone.
// In unattended work an external wait that nothing ends within "SYNC TIMEOUT" seconds of its
// start (a "MAPFILE" position nobody takes, a wait file nobody deletes) ends too: said as
// sync_wait says it, naming the position or the file and its M code, the run ended as a
// stopped one (finish_run; in "MAPFILE" the block's state 2), and 1 with the run mode 0.
// The caller then restores the cursor, kills timer 5, draws the GO cell ("SYNC") and, with
// a run mode above 0, posts the run command of its run mode (timer5_resume_command).
int timer5_release_test();
// The command timer 5 posts to resume the parked run, 0 when the run mode is 0.
unsigned timer5_resume_command();
