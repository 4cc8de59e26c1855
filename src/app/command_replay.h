// The batch replay of the command-line requests: the menu commands sent to the main window
// in a fixed order, once, from timer 7.
#pragma once

// Sends the requests left in CommandLineRequest. Each command has ended when its send
// returns; nothing is sent once WM_DESTROY has reached the window. A request not carried
// out sets AppState.exit_code 1 (unless a run already set -1): among them a fitting work
// without a grid, a report or an optimised output that could not be written
// (NcRequestOutcome), a program refused at its selection (an interpreter alarm of its
// check) and a run that did not start, after either of which neither the run, its report
// nor its save is sent. A run parked on a wait for the outside (a wait file, a "MAPFILE"
// peer) is served with messages and timers until it ends or parks otherwise. A run left
// parked is abandoned when the program is to end or no user can resume it, with what it
// stopped at and its NC line on its log line (a logging run) or on stderr; without a
// display a run that ended on an alarm sets -1. Unattended, a tool
// the program called that no table defines is a request not carried out, on a log line of
// its own. A run that fails the exit code without saying why anywhere is told on stderr.
// A run left parked for a user to resume or end has the replay's rest after it (the report
// after the run, the save of its result) wait for its end: replay_after_parked_run.
void run_command_line_actions(void* window);
// The replay's rest after a run that was left parked, once that run has ended (resumed to
// its end or to a stop, abandoned by the stop key or the escape cell, or stopped by Exit or
// the window's close): the report after the run and the save of its result, as after a run
// that ended in its command. Nothing while no rest waits or the run is still parked or
// going. The message loop calls it after each message, and the close before the window
// goes.
void replay_after_parked_run(void* window);
// Without a display, once the replay has returned: WM_DESTROY to the window (the message
// loop calls it after each message).
void end_without_display(void* window);
// Without a display and with nothing the command line asked for: a stderr line, exit code
// 1, WM_DESTROY to the window. Without a display no exit saves the display settings.
void end_when_nothing_pending(void* window);

// The report after a run of the given kind (the run mode, 5 for modes 5 to 7). When it
// cannot be sent (the run ended on an interpreter alarm, or has not ended) the request is
// not carried out and stderr says why.
void send_report_command(void* window, int run_kind);
