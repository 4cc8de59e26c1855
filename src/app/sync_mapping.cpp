#include "app/sync_mapping.h"

#include <atomic>
#include <cstdint>

#include "platform/shared_memory.h"
#include "records/config_settings.h"
#include "records/run_sync.h"

namespace {

SharedMemory g_sync_memory;

}  // namespace

int map_sync_memory(std::string* error) {
  unmap_sync_memory();
  const int mode = SyncSettings.sync_mode;
  if (mode != 1 && mode != 2) return 1;
  if (!shared_memory_base_name_ok(SyncSettings.share_name)) {
    if (error) *error = "invalid share name \"" + SyncSettings.share_name + "\"";
    return 0;
  }
  const uint64_t size = mode == 1 ? sizeof(SyncBlock) : sizeof(PositionExchangeBlock);
  if (!shared_memory_open("/" + SyncSettings.share_name, size, g_sync_memory, error)) return 0;
  if (mode == 1) {
    auto* bytes = static_cast<uint8_t*>(g_sync_memory.view);
    for (size_t i = 0; i < sizeof(SyncBlock); ++i) std::atomic_ref<uint8_t>(bytes[i]).store(0);
    SyncMapping.sync_block = static_cast<SyncBlock*>(g_sync_memory.view);
  } else {
    SyncMapping.exchange_block = static_cast<PositionExchangeBlock*>(g_sync_memory.view);
  }
  return 1;
}

void unmap_sync_memory() {
  SyncMapping = {};
  shared_memory_close(g_sync_memory);
}
