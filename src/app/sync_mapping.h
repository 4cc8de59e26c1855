// The shared memory of the synchronisation modes, created at start-up and released at
// exit: "SYNC" a 9-byte block (zeroed), "MAPFILE" a 120-byte block (kept as found), named
// "/" + the [Sync] "SHARE NAME"; SyncMapping views it.
#pragma once
#include <string>

// Maps the block of SyncSettings.sync_mode; mode "NO" maps nothing. Returns 1, or 0 with
// the reason in error (a bad share name, another owner, no memory) and no view.
// Writes: SyncMapping.
int map_sync_memory(std::string* error = nullptr);
// Unmaps the block and clears the views.
// Writes: SyncMapping.
void unmap_sync_memory();
