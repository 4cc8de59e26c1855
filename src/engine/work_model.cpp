/*
 * Provides the single storage for the global records that the engine's files share.
 */
#include "engine/work_model.h"

WorkModelRecord WorkModel;
CutWorkerPoolRecord CutWorkerPool;
WatchNodeRecord WatchNode;
