// The single instances of the records in run_sync.h.
#include "records/run_sync.h"

SyncMappingRecord SyncMapping;
SyncWaitRecord SyncWait;
