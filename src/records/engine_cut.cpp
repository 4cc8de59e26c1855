// The single instances of the records in engine_cut.h.
#include "records/engine_cut.h"

CutGridRefRecord CutGridRef;
CutJobRecord CutJob;
CutContextRecord CutContext;
CutStepResultRecord CutStepResult;
InterferencePointRecord InterferencePoint;
ToolProfileRecord ToolProfile;
OptFeedRangeRecord OptFeedRange;
