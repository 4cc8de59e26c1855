// The shared blocks of the synchronisation modes ("SYNC", "MAPFILE") and the mapping that
// views the shared memory as one of them.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// Shared block of "SYNC": one state byte per instance (slots 0 to total - 1), then the
// control byte at index total.
struct SyncBlock {
  uint8_t bytes[9];
};
// Shared block of "MAPFILE" (little-endian).
struct PositionExchangeBlock {
  int32_t state;
  int32_t line;
  double x, y, z;
  uint8_t unused[88];
};
#pragma pack(pop)
static_assert(sizeof(SyncBlock) == 9, "SyncBlock layout");
static_assert(sizeof(PositionExchangeBlock) == 120, "PositionExchangeBlock layout");

// The shared memory of the synchronisation modes, viewed as one of the two blocks.
struct SyncMappingRecord {
  SyncBlock* sync_block = nullptr;
  PositionExchangeBlock* exchange_block = nullptr;
};
extern SyncMappingRecord SyncMapping;

// The waits of unattended work (batch mode, or no display) on the outside, which end after
// SyncSettings.sync_timeout seconds: external_since_ms, the clock_ms at which the parked
// run's external wait began (its "MAPFILE" position published, or the wait file of a wait
// M code created; external_timed 1 from then until the wait ends), and timed_out, 1 once a
// wait of a run ended on the time-out (the batch replay clears it before the run and fails
// the exit code with it).
struct SyncWaitRecord {
  int64_t external_since_ms = 0;
  int external_timed = 0;
  int timed_out = 0;
};
extern SyncWaitRecord SyncWait;
