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
