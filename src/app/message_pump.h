// The message pump of long operations: at most one message every 3 seconds, and only
// where message pumping is enabled.
#pragma once

// Returns at once while AppState.pump_enabled is 0 or 3000 ms have not passed since the
// last turn (a negative difference counts as passed); otherwise takes one waiting message.
// Returns 1 when it took its turn, else 0.
int pump_messages();
// Removes one waiting message: WM_CLOSE, Exit's WM_COMMAND and WM_DROPFILES (and every
// WM_COMMAND while DeferredMessages.keep_commands is set) are kept for the main loop (they
// would destroy the window or replace the grid under the work that pumps; a close or Exit
// during a run ends the run first, close_after_run); WM_QUIT is
// posted again; anything else is dispatched only when it is not WM_TIMER, the system build
// is 19041 or more and "IME VERSION" is not "OLD", else dropped.
void dispatch_one_pending_message();
// Exit, or the main window's close: a going run is asked to stop first and the window goes
// once it has ended (close_after_run, run/outbound.h); a parked run ends as a going one
// stopped by them does (stop_parked_run_for_close), the command line's rest after it is
// done (replay_after_parked_run), and the window is destroyed; else it is destroyed at once.
void close_main_window(void* window);
