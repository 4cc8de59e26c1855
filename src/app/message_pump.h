// The message pump of long operations: at most one message every 3 seconds, and only
// where message pumping is enabled.
#pragma once

// Returns at once while AppState.pump_enabled is 0 or 3000 ms have not passed since the
// last turn; otherwise takes one waiting message (never dispatching a timer message).
// Returns 1 when it took its turn, else 0.
int pump_messages();
// Removes one waiting message and dispatches it unless it is a timer message.
// Interface for now: the message loop arrives with the main window.
void dispatch_one_pending_message();
