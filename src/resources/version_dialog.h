// The template of the version and environment dialog and its controls.
#pragma once

#include "platform/window.h"
#include "records/dialog_ids.h"

// The version and environment dialog: the icon, the product, revision and wheel lines, the
// system, the memory figures (physical and virtual, total and free), the count of the
// program's other windows and the work's size.
enum VersionControl : int {
  kVersionIcon = 1182,
  kVersionProduct = 1088,
  kVersionRevision = 1177,
  kVersionWheel = 1087,
  kVersionSystem = 1089,
  kVersionPhysicalTotal = 1274,
  kVersionPhysicalFree = 1275,
  kVersionVirtualTotal = 1276,
  kVersionVirtualFree = 1277,
  kVersionWindowCount = 1278,
  kVersionWorkSize = 1279,
};

// The template kDialogVersion (the labels the same in both languages).
const DialogTemplate& version_dialog_template();
