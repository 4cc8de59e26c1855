// The single instances of the records in config_settings.h.
#include "records/config_settings.h"

// Gives the settings, paths and colours static storage shared by the whole program; until
// something writes them, they hold the defaults of their member initialisers, and the colours are
// zero (black).
AppPathsRecord AppPaths;
TableSettingsRecord TableSettings;
DmfDataSettingsRecord DmfDataSettings;
NcDataSettingsRecord NcDataSettings;
OutputDataSettingsRecord OutputDataSettings;
OptimizeSettingsRecord OptimizeSettings;
ExecEditorSettingsRecord ExecEditorSettings;
ExecSelfSettingsRecord ExecSelfSettings;
MouseSettingsRecord MouseSettings;
SaveSettingsRecord SaveSettings;
SyncSettingsRecord SyncSettings;
DefineSettingsRecord DefineSettings;
HandToolParamsRecord HandToolParams;
ColorTableRecord ColorTable{};
// Not index-compatible with ColorTable: entry 8 here is COLOR_WORK2, which is entry 12 there, so
// copies must go through kColorWorkingOrder.
ColorWorkingCopyRecord ColorWorkingCopy{};
