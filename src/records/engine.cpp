// The single instances of the records in engine.h.
#include "records/engine.h"

WorkModelRecord WorkModel;
CutWorkerPoolRecord CutWorkerPool;
WatchNodeRecord WatchNode;
UndoSnapshotRecord UndoSnapshot;
WorkGridAllocCountsRecord WorkGridAllocCounts;
