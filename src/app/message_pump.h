// The message pump of long operations: at most one message every 3 seconds, and only
// where message pumping is enabled.
#pragma once
#include <cstdint>

#include "platform/window.h"

struct PumpStateRecord {
  int64_t last_tick = 0;  // clock_ms at the last pump that ran
  WindowMessage message;  // the message the pump took last
};
extern PumpStateRecord PumpState;

// Returns at once while AppState.pump_enabled is 0 or 3000 ms have not passed since the
// last turn (a negative difference counts as passed); otherwise takes one waiting message.
// Returns 1 when it took its turn, else 0.
int pump_messages();
// Removes one waiting message: WM_CLOSE and WM_DROPFILES are kept for the main loop (they
// would destroy the window or replace the grid under the work that pumps); WM_QUIT is
// posted again; anything else is dispatched only when it is not WM_TIMER, the system build
// is 19041 or more and "IME VERSION" is not "OLD", else dropped.
void dispatch_one_pending_message();
