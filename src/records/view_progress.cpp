// The single instance of the record in view_progress.h.
#include "records/view_progress.h"

ProgressStateRecord ProgressState;
