// The classic run: its head, its turns and its end, entered from the command handling of
// the main window with the classic run commands (kCmdRealMachining to
// kCmdCommandPointPath, kCmdOptimisedOutput).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "run/run_course.h"

// The run command: with a work, starts a run in the mode of the command or, with a parked
// run, resumes it; returns 0 when the run has ended or parked. The command id is compared
// as the whole message argument: an id with a notification code runs mode 5. A run command
// that arrives while a run command is being carried out (through the message pump) is
// ignored.
intptr_t run_machining(void* window, uintptr_t command_id);
// One turn of the run: 0 the next turn follows (or, at the end of the program, finish_run),
// 1 the turn ended the run, 2 the run parked.
int run_block_turn();
// What the classic and the fast run commands share: the command is ignored while a run
// command is being carried out, without a work, or with a parked run of the other kind;
// else it is carried out (RunControl.executing meanwhile): the cutting grid set, the fast
// run's clearance margins, the wait cursor, the pause key's earlier press forgotten, a
// parked run's line shown in a linked editor, and the course of the run (drive_run) with
// `start` as a fresh run's set-up, run_block_turn and finish_run. Returns 0.
intptr_t run_command_course(void* window, uintptr_t command_id, bool fast,
                            const std::function<bool()>& start);
// The fast run command (kCmdFastSkipMachining, kCmdFastResultMachining): with a work,
// starts a fast run in the mode of the command or resumes a parked fast run; ignored while
// a classic run is parked or a run command is being carried out. Returns 0 when the run has ended or parked.
intptr_t run_fast_machining(void* window, uintptr_t command_id);
// Stops and closes what a run before left open (workers, files, reports, NURBS arrays).
void close_leftovers_of_last_run();
// The set-up every fresh run (classic and fast) starts with: leftovers closed, whether the
// command line asked for the run and its logging, the run flags and the last cut's hit
// flags cleared.
void begin_fresh_run(void* window);
// The fast run's cut of the current move (PathMove, NcMove.work_vector set): the whole move
// in one kernel call where the kernel takes it, else in sub-steps; returns as
// cut_move_in_substeps.
int cut_move_in_fast_run();
// Sub-steps of a move in the fast run: trunc(length / pitch + 0.99) in double, held within
// 1 .. INT_MAX; a pitch that is not above 0 or not finite counts as 1.0.
int fast_sub_step_count(double move_length, double move_pitch);
// Parks the run before its pending block (resumable stays 1) and sets timer 5; returns 2.
int pause_run();
// The end of a run: end reason, sounds, position, message, result files; the run is idle
// afterwards. Its parts (run_end.cpp): release_run, restore_run_position, settle_end_reason,
// close_run_files.
void finish_run();
// A run left parked where no user can resume it (a run that is to end the program, or no
// display): its hold released and its files closed, none opened with the shell; the
// program's exit code becomes -1. Nothing happens while no run is parked.
void abandon_parked_run();
// Exit or the window's close while a run is parked: the run ends as a going one stopped by
// them does (the stop request at its next poll): timer 5 killed, finish_run with the stop
// request, its result files written and none opened (RunControl.exit_requested). The
// pending block is not executed, so its end is no alarm end. Nothing happens while no run
// is parked.
void stop_parked_run_for_close();
// The stop key's (and the escape cell's) end of a parked run, in two halves around the
// shell's own steps. The first closes the NC source, stops the cutting workers, frees the
// NURBS arrays and, with "PROGRESS BAR", leaves the sub-program levels and closes the run's
// progress display. The second writes the required-length line of a classic run and closes
// (and shows as asked) its file, abandons the optimised outputs, closes the limit file,
// tells a "MAPFILE" peer the run ended, and ends a fast run (its flag and margins).
void release_aborted_run();
void close_aborted_run_files();

// The required-length result file's path for the checks in their compute setting, by
// "NAMING MODE(LENGTH)" and the interface language.
std::string required_length_file_name();
// Opens the required-length file (folder created when missing) and writes its first line,
// the NC file path; the results start at 0.
void open_required_length_file();
// Closes the files of the sub-program levels still entered and leaves the stack at level 0.
void close_subprogram_levels();
// Puts the current line into the NC strip of the panel (no drawing).
void set_run_line_display();

