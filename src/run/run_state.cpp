/*
 * Defines the one instance of each run record that the run's turns, reports and commands share.
 */
#include "run/run_state.h"

RunStateRecord RunState;
CheckModesRecord CheckModes;
ToolPositionRecord ToolPosition{};
InterferenceLogRecord InterferenceLog;
SubStepStateRecord SubStepState;
RequiredLengthFileRecord RequiredLengthFile;
LimitReportRecord LimitReport;
NcOutputStateRecord NcOutputState;
RunControlRecord RunControl;
