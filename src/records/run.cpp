// The single instances of the records in run.h.
#include "records/run.h"

RunStateRecord RunState;
CheckModesRecord CheckModes;
ToolPositionRecord ToolPosition{};
SubStepStateRecord SubStepState;
RunControlRecord RunControl;
NcRequestOutcomeRecord NcRequestOutcome;
