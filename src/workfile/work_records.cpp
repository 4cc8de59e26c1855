/*
 * Holds the single shared instance of each record declared extern in the header.
 */
#include "workfile/work_records.h"

WorkBoxRecord WorkBox;
BasicModelRecord BasicModel;
WorkEditSettingsRecord WorkEditSettings;
RotarySettingsRecord RotarySettings;
