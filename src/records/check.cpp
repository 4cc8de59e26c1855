// The single instances of the records in check.h.
#include "records/check.h"

CheckResultsRecord CheckResults;
PendingFeedMoveRecord PendingFeedMove;
