// The message pump of long operations: at most one message every 3 seconds, and only
// where message pumping is enabled.
#pragma once

// Removes one waiting message and dispatches it unless it is a timer message.
// Interface for now: the message loop arrives with the main window.
void dispatch_one_pending_message();
