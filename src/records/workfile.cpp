// The single instances of the records in workfile.h.
#include "records/workfile.h"

WorkBoxRecord WorkBox;
BasicModelRecord BasicModel;
MergeModelRecord MergeModel;
DifferenceMarkCodeRecord DifferenceMarkCode;
WorkEditSettingsRecord WorkEditSettings;
XyzCutSettingsRecord XyzCutSettings;
WorkEditOutcomeRecord WorkEditOutcome;
RotarySettingsRecord RotarySettings;
ReverseSettingsRecord ReverseSettings;
DmfStreamRecord DmfStream;
WorkFileNamesRecord WorkFileNames;
OpenDialogModeRecord OpenDialogMode;
WorkSaveRecord WorkSave;
