// The course every run takes, the classic and fast runs of the run commands and the
// simulator plug-in run alike: a fresh run's set-up and its NC source opened, the main
// window brought forward, then one turn after another until a turn ends or parks the run
// or the program has ended. Each kind of run brings its own set-up, turn and end.
#pragma once
#include <functional>

// What a turn answers.
constexpr int kTurnNext = 0, kTurnEnded = 1, kTurnParked = 2;

struct RunCourse {
  // A fresh run's own set-up, before the NC source opens; false: no run starts.
  std::function<bool()> start;
  // One turn: kTurnNext, or kTurnEnded and kTurnParked once the turn ended or parked the run.
  std::function<int()> turn;
  // The end of a run whose program has ended or whose NC file did not open.
  std::function<void()> finish;
  // The main window takes the focus while instances synchronise too.
  bool focus_under_sync = false;
};

// Carries out `course`: unless `resuming` a parked run, the set-up and the NC source (the
// selection's read plug-in, else its file; a file that does not open is the alarm
// kAlarmNcFileMissing); the main window brought forward (outside batch mode) and its screen
// drawing begun; then the turns. Before each turn the end of the program (NcStatus.end_state
// 2 or more) or the missing NC file ends the run through course.finish; a turn that does not
// answer kTurnNext has ended or parked it.
void drive_run(void* window, const RunCourse& course, bool resuming);

// The NC source of the run closed: the read plug-in's close entry, else the NC file.
void close_run_source();

// Steps the set-ups of the runs share. The command line's run request is taken: one above
// kLastUnloggedRunRequest opens the log with the NC path and makes the run a logging run.
void take_run_request();
// The interpreter reset for the run, the cutting workers started ("CUT THREAD SLICES",
// with_workers), the periodic redraw count of "SHARE MODE" restarted and the "SYNC" block
// cleared.
void reset_interpreter_for_run(bool with_workers);
