// The Work-menu dialogs' templates and their controls: rotation and mirror, move, the XYZ
// value cut, the pen colour to clear, the offset, the flip and press, the two work
// definitions, the axis swing, the optional block skip, the removed volume and the emphasis.
#pragma once
#include <vector>

#include "platform/window.h"
#include "records/dialog_ids.h"

// Rotation and mirror: one radio button per mode (1 to 5 in this order: 90, 180 and -90
// degrees, mirror in X, mirror in Y).
enum RotateMirrorControl : int {
  kRotate90 = 1040,
  kRotate180 = 1041,
  kRotateMinus90 = 1042,
  kMirrorX = 1038,
  kMirrorY = 1039,
};

// Move: the mode pair, then three shift fields and three position fields, each with its
// label (X, Y, Z from the first label).
enum MoveWorkControl : int {
  kMoveShift = 1043,
  kMovePosition = 1044,
  kMoveShiftLabelFirst = 1300,
  kMovePositionLabelFirst = 1303,
  kMoveShiftX = 1045,
  kMoveShiftY = 1046,
  kMoveShiftZ = 1047,
  kMoveMinX = 1048,
  kMoveMinY = 1050,
  kMoveMinZ = 1049,
};

// The XYZ value cut: the Z cut and Z minimum fields, the two flags, and per bound (XMAX,
// YMAX, XMIN, YMIN) its check box, its field and its spin.
enum XyzCutControl : int {
  kXyzCutLabel = 1202,
  kXyzCutZ = 1014,
  kXyzMinLabel = 1204,
  kXyzMinZ = 1019,
  kXyzCutToBottom = 1181,
  kXyzBottomToMin = 1182,
  kXyzXmaxOn = 1255,
  kXyzXmax = 1016,
  kXyzXmaxSpin = 1253,
  kXyzYmaxOn = 1256,
  kXyzYmax = 1018,
  kXyzYmaxSpin = 1254,
  kXyzXminOn = 1257,
  kXyzXmin = 1015,
  kXyzXminSpin = 1251,
  kXyzYminOn = 1258,
  kXyzYmin = 1017,
  kXyzYminSpin = 1252,
};

// The pen colour to clear: a button and a swatch per pen, and "All".
enum ClearPenControl : int {
  kClearPen1 = 1020,
  kClearPen2 = 1021,
  kClearPen3 = 1022,
  kClearPen4 = 1047,
  kClearPen5 = 1044,
  kClearPen6 = 1045,
  kClearPen7 = 1046,
  kClearPen1Swatch = 1030,
  kClearPen2Swatch = 1031,
  kClearPen3Swatch = 1032,
  kClearPen4Swatch = 1040,
  kClearPen5Swatch = 1041,
  kClearPen6Swatch = 1042,
  kClearPen7Swatch = 1043,
  kClearAllPens = 1024,
};

// The offset: the direction (along the normal, along Z, horizontal), the value, and the
// two flags.
enum WorkOffsetControl : int {
  kWorkOffsetDirectionGroup = 203,
  kWorkOffsetNormal = 204,
  kWorkOffsetZAxis = 205,
  kWorkOffsetHorizontal = 207,
  kWorkOffsetValueLabel = 1310,
  kWorkOffsetValue = 206,
  kWorkOffsetOnlyPaint = 1264,
  kWorkOffsetObscureBoundary = 1265,
};

// The flip and press: the direction and the three keep boxes.
enum ReverseControl : int {
  kReverseDirectionGroup = 160,
  kReverseX = 161,
  kReverseY = 162,
  kReverseKeepPaint = 1330,
  kReverseKeepPen = 1331,
  kReverseKeepDirection = 1332,
};

// What both work definitions show below their own fields: the pitch with "Detail" and the
// initial control point (XY minimum with Z maximum, the current position, or a specified
// point chosen with the button and shown in the text).
enum DefineWorkControl : int {
  kDefineWorkPitchLabel = 1234,
  kDefineWorkPitch = 140,
  kDefineWorkDetail = 1350,
  kDefineWorkPointGroup = 1241,
  kDefineWorkPointLowest = 1242,
  kDefineWorkPointCurrent = 1243,
  kDefineWorkPointSpecified = 1244,
  kDefineWorkPointButton = 1245,
  kDefineWorkPointText = 1246,
};

// The work by two corners: six labels from the first, six fields.
enum DefineTwoPointsControl : int {
  kTwoPointsLabelFirst = 1220,
  kTwoPointsXmin = 142,
  kTwoPointsYmin = 143,
  kTwoPointsZmin = 144,
  kTwoPointsXmax = 145,
  kTwoPointsYmax = 146,
  kTwoPointsZmax = 147,
};

// The work from the origin: a group per axis with its three sides (low, centre, high), its
// length, its low-side margin (left, front, bottom) and its high-side margin.
enum DefineFromOriginControl : int {
  kOriginXGroup = 1353,
  kOriginXLeft = 1354,
  kOriginXCentre = 1355,
  kOriginXRight = 1356,
  kOriginXWidthLabel = 1357,
  kOriginXWidth = 1358,
  kOriginLeftMarginLabel = 1359,
  kOriginLeftMargin = 1360,
  kOriginRightMarginLabel = 1361,
  kOriginRightMargin = 1362,
  kOriginYGroup = 1363,
  kOriginYFront = 1364,
  kOriginYCentre = 1365,
  kOriginYBack = 1366,
  kOriginYWidthLabel = 1367,
  kOriginYWidth = 1368,
  kOriginFrontMarginLabel = 1369,
  kOriginFrontMargin = 1370,
  kOriginBackMarginLabel = 1371,
  kOriginBackMargin = 1372,
  kOriginZGroup = 1373,
  kOriginZBottom = 1374,
  kOriginZCentre = 1375,
  kOriginZTop = 1376,
  kOriginZHeightLabel = 1377,
  kOriginZHeight = 1378,
  kOriginBottomMarginLabel = 1379,
  kOriginBottomMargin = 1380,
  kOriginTopMarginLabel = 1381,
  kOriginTopMargin = 1382,
};
// One axis group of the work from the origin, X, Y and Z in kOriginAxes.
struct OriginAxisControls {
  int group;
  int sides[3];  // low, centre, high
  int length_label, length, low_margin_label, low_margin, high_margin_label, high_margin;
};
inline constexpr OriginAxisControls kOriginAxes[3] = {
    {kOriginXGroup, {kOriginXLeft, kOriginXCentre, kOriginXRight}, kOriginXWidthLabel,
     kOriginXWidth, kOriginLeftMarginLabel, kOriginLeftMargin, kOriginRightMarginLabel,
     kOriginRightMargin},
    {kOriginYGroup, {kOriginYFront, kOriginYCentre, kOriginYBack}, kOriginYWidthLabel,
     kOriginYWidth, kOriginFrontMarginLabel, kOriginFrontMargin, kOriginBackMarginLabel,
     kOriginBackMargin},
    {kOriginZGroup, {kOriginZBottom, kOriginZCentre, kOriginZTop}, kOriginZHeightLabel,
     kOriginZHeight, kOriginBottomMarginLabel, kOriginBottomMargin, kOriginTopMarginLabel,
     kOriginTopMargin}};

// The axis swing: the axis, the centre (a label from the first and a field per axis) and
// the angle in degrees.
enum RotaryControl : int {
  kRotaryAxisGroup = 1209,
  kRotaryX = 1141,
  kRotaryY = 1142,
  kRotaryZ = 1143,
  kRotaryCentreGroup = 1210,
  kRotaryCentreLabelFirst = 1213,
  kRotaryCentreX = 1146,
  kRotaryCentreY = 1147,
  kRotaryCentreZ = 1149,
  kRotaryAngleLabel = 1211,
  kRotaryAngle = 1148,
  kRotaryDegrees = 1212,
};

// The optional block skip: ten check boxes, "/" and "/1" to "/9".
enum BlockSkipControl : int {
  kBlockSkipFirst = 1168,
  kBlockSkipLast = 1177,
};

// The removed volume: the text and its labels.
enum RemovedVolumeControl : int {
  kVolumeLabel = 1206,
  kVolumeText = 1036,
  kVolumeIncrease = 1207,
  kVolumeDecrease = 1208,
};

// The emphasis: a radio button and a swatch per pen and for the paint, and the width.
enum EmphasisControl : int {
  kEmphasisPen1 = 1020,
  kEmphasisPen2 = 1021,
  kEmphasisPen3 = 1022,
  kEmphasisPen4 = 1047,
  kEmphasisPen5 = 1044,
  kEmphasisPen6 = 1045,
  kEmphasisPen7 = 1046,
  kEmphasisPaint = 1025,
  kEmphasisPen1Swatch = 1030,
  kEmphasisPen2Swatch = 1031,
  kEmphasisPen3Swatch = 1032,
  kEmphasisPen4Swatch = 1040,
  kEmphasisPen5Swatch = 1041,
  kEmphasisPen6Swatch = 1042,
  kEmphasisPen7Swatch = 1043,
  kEmphasisPaintSwatch = 1029,
  kEmphasisWidthLabel = 1342,
  kEmphasisWidth = 1341,
};

// The templates kDialogRotateMirror, kDialogMoveWork, kDialogXyzCut, kDialogClearPen,
// kDialogOffset, kDialogReverse, kDialogDefineTwoPoints, kDialogDefineFromOrigin,
// kDialogRotary, kDialogBlockSkip, kDialogRemovedVolume and kDialogEmphasis (Japanese
// texts; their procedures set the English ones).
const std::vector<DialogTemplate>& work_dialog_templates();
