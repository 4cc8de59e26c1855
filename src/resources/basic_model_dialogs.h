// The templates of the difference paint, the merge and the thinning dialogs, and their
// controls.
#pragma once
#include <vector>

#include "platform/window.h"
#include "records/dialog_ids.h"

// The difference paint: the area (plus or minus side), the check direction (height or
// normal), the margin, the colour (the paint or a pen with its number), the width and
// "keep the original colour".
enum DifferencePaintControl : int {
  kDifferenceAreaGroup = 1327,
  kDifferencePlus = 1322,
  kDifferenceMinus = 1323,
  kDifferenceDirectionGroup = 1329,
  kDifferenceHeight = 1325,
  kDifferenceNormal = 1326,
  kDifferenceMarginLabel = 1328,
  kDifferenceMargin = 1324,
  kDifferenceColorGroup = 1330,
  kDifferenceByPaint = 1336,
  kDifferenceByPen = 1337,
  kDifferencePenLabel = 1339,
  kDifferencePenNumber = 1338,
  kDifferenceWidthLabel = 1340,
  kDifferenceWidth = 1341,
  kDifferenceKeepColor = 1352,
};

// The merge: the higher or the lower height wins.
enum MergeControl : int {
  kMergeHigher = 1342,
  kMergeLower = 1343,
};

// The thinning: the count with its spin, the treatment of each end (add or cut), and the
// two size estimates.
enum ThinningControl : int {
  kThinCountLabel = 1343,
  kThinCount = 1000,
  kThinCountSpin = 1349,
  kThinEndGroup = 1344,
  kThinXEndLabel = 1347,
  kThinXAdd = 1004,
  kThinXCut = 1005,
  kThinYEndLabel = 1348,
  kThinYAdd = 1006,
  kThinYCut = 1007,
  kThinDmfLabel = 1345,
  kThinDmfSize = 1008,
  kThinDmeLabel = 1346,
  kThinDmeSize = 1009,
};

// The templates kDialogDifferencePaint, kDialogMerge and kDialogThinning (Japanese texts).
const std::vector<DialogTemplate>& basic_model_dialog_templates();
