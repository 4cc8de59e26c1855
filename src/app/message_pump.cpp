#include "app/message_pump.h"

#include "platform/clock.h"
#include "records/app.h"
#include "run/outbound.h"

int pump_messages() {
  if (AppState.pump_enabled != 1) return 0;
  int64_t now = clock_ms();
  int64_t elapsed = now - PumpState.last_tick;
  if (elapsed >= 0 && elapsed <= 3000) return 0;
  dispatch_one_pending_message();
  PumpState.last_tick = now;
  return 1;
}

void dispatch_one_pending_message() {}
