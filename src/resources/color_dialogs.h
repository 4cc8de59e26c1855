// The templates of the colour settings and the discoloration band dialogs, and their
// controls.
#pragma once
#include <vector>

#include "platform/window.h"
#include "records/dialog_ids.h"

// The colour settings: a button and a swatch per colour, and the switch that paints the
// tool top in the pen colour.
enum ColorsControl : int {
  kColorWorkButton = 1023,
  kColorWorkSwatch = 1027,
  kColorPen1Button = 1020,
  kColorPen1Swatch = 1030,
  kColorPen2Button = 1021,
  kColorPen2Swatch = 1031,
  kColorPen3Button = 1022,
  kColorPen3Swatch = 1032,
  kColorPen4Button = 1047,
  kColorPen4Swatch = 1040,
  kColorPen5Button = 1044,
  kColorPen5Swatch = 1041,
  kColorPen6Button = 1045,
  kColorPen6Swatch = 1042,
  kColorPen7Button = 1046,
  kColorPen7Swatch = 1043,
  kColorUpCutButton = 1038,
  kColorUpCutSwatch = 1035,
  kColorDownCutButton = 1039,
  kColorDownCutSwatch = 1036,
  kColorVerticalCutButton = 1037,
  kColorVerticalCutSwatch = 1034,
  kColorPaintButton = 1025,
  kColorPaintSwatch = 1029,
  kColorDiscolorButton = 1024,
  kColorDiscolorSwatch = 1028,
  kColorToolTopButton = 1049,
  kColorToolTopSwatch = 1048,
  kColorToolSideButton = 1053,
  kColorToolSideSwatch = 1052,
  kColorArborButton = 1051,
  kColorArborSwatch = 1050,
  kColorAttachmentButton = 1055,
  kColorAttachmentSwatch = 1054,
  kColorTopPathButton = 1061,
  kColorTopPathSwatch = 1059,
  kColorControlPathButton = 1063,
  kColorControlPathSwatch = 1062,
  kColorCutPathButton = 1065,
  kColorCutPathSwatch = 1064,
  kColorConstructionButton = 1067,
  kColorConstructionSwatch = 1066,
  kColorPlusButton = 1058,
  kColorPlusSwatch = 1056,
  kColorMinusButton = 1060,
  kColorMinusSwatch = 1057,
  kColorBackgroundButton = 1026,
  kColorBackgroundSwatch = 1033,
  kColorToolTopByPen = 1351,
};

// The colours of the colour settings: button, swatch, ColorTable index and the two labels,
// in the template's order (two columns of twelve).
struct ColorDialogEntry {
  int button, swatch, color;
  const char* japanese;
  const char* english;
};
const std::vector<ColorDialogEntry>& color_dialog_entries();

// The discoloration band: the mode, and the upper and lower levels, each with the button
// that takes the measured height.
enum DiscolorationControl : int {
  kDiscolorMode = 1017,
  kDiscolorUpperLabel = 1204,
  kDiscolorUpper = 1019,
  kDiscolorUpperMeasured = 1169,
  kDiscolorLowerLabel = 1205,
  kDiscolorLower = 1018,
  kDiscolorLowerMeasured = 1170,
};

// The templates kDialogColors and kDialogDiscoloration (Japanese texts; the procedures set
// the English ones).
const DialogTemplate& color_dialog_template();
const DialogTemplate& discoloration_dialog_template();
