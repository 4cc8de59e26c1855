// The single instances of the records in app_command_line.h.
#include "records/app_command_line.h"

CommandLineRequestRecord CommandLineRequest;
NcSelectionRecord NcSelection;
BlockSkipSwitchesRecord BlockSkipSwitches;
