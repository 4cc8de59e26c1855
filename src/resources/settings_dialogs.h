// The settings dialogs' templates and their controls: the display and option dialogs
// (auto resize, zoom rate, hand tools, start-up state, pitch), the optimised output, the
// control point, the control basis point note, the tool offsets and the work coordinates.
#pragma once
#include <vector>

#include "platform/window.h"
#include "records/dialog_ids.h"

// The size adjustment on resizing: a group with "No" and "Yes".
enum AutoResizeControl : int {
  kAutoResizeGroup = 123,
  kAutoResizeNo = 124,
  kAutoResizeYes = 126,
};

// The zoom rate.
enum ExpandRateControl : int {
  kExpandRateLabel = 1198,
  kExpandRateField = 164,
};

// The hand tools' eight labels and fields, in this order: welding height and width, grinder
// depth and width, paper depth and width, brush width, spatula width.
enum HandToolParamsControl : int {
  kHandToolLabelFirst = 1216,
  kHandToolFieldFirst = 129,
};

// The state at start-up: the window group's three boxes, the colour group's four.
enum InitialConditionControl : int {
  kInitialWindowGroup = 1200,
  kInitialPlacement = 209,
  kInitialCommandMenu = 210,
  kInitialToolDisplay = 213,
  kInitialColorGroup = 1201,
  kInitialWorkColors = 211,
  kInitialToolColors = 214,
  kInitialLineColors = 215,
  kInitialBackground = 212,
};

// The pitches: the work pitch with its automatic switch, node limit and minimum; the move
// pitch with its automatic switch and its rate to the work pitch. The notes show "(仮)".
enum PitchControl : int {
  kPitchWorkLabel = 1236,
  kPitchWork = 140,
  kPitchWorkNote = 1175,
  kPitchWorkAuto = 1171,
  kPitchNodeLimitLabel = 1238,
  kPitchNodeLimit = 1172,
  kPitchNodeLimitTail = 1240,
  kPitchMinimumLabel = 1241,
  kPitchMinimum = 142,
  kPitchMoveLabel = 1237,
  kPitchMove = 141,
  kPitchMoveNote = 1176,
  kPitchMoveAuto = 1173,
  kPitchRateLabel = 1239,
  kPitchRate = 1174,
};

// The optimised output: the cut path, the air-cut path with the escape height, the cutting
// data and the optimised NC data, each output with its file name and automatic naming.
enum OptimizeNcControl : int {
  kOptCutGroup = 1231,
  kOptCutAsIs = 1060,
  kOptCutFeed = 1061,
  kOptCutEscape = 1062,
  kOptAircutGroup = 1232,
  kOptAircutAsIs = 1055,
  kOptAircutEscape = 1054,
  kOptAircutOptimizedMax = 1057,
  kOptAircutMachineMax = 1056,
  kOptEscapeHeightLabel = 1262,
  kOptEscapeHeight = 1261,
  kOptCutDataGroup = 1233,
  kOptCutDataNone = 1067,
  kOptCutDataOutput = 1068,
  kOptCutDataOpen = 1069,
  kOptCutDataBinary = 1073,
  kOptCutDataBinaryOpen = 1074,
  kOptCutDataName = 1257,
  kOptCutDataAutoName = 1259,
  kOptNcGroup = 1234,
  kOptNcNone = 1070,
  kOptNcOutput = 1071,
  kOptNcOpen = 1072,
  kOptNcName = 1258,
  kOptNcAutoName = 1260,
};

// The control point: an axis label and a field per axis (X, Y, Z).
enum ControlPointControl : int {
  kControlPointLabelFirst = 1189,
  kControlPointX = 156,
  kControlPointY = 157,
  kControlPointZ = 158,
};

// The control basis point note: two lines of text, an axis label and a value per axis, the
// closing note.
enum BasisPointControl : int {
  kBasisPointIntro = 1192,
  kBasisPointRelation = 1049,
  kBasisPointLabelFirst = 1189,
  kBasisPointValueFirst = 1050,
  kBasisPointNote = 1193,
};

// The tool offsets: the page tabs, the two column headings, then per row (20 a page) its
// code, its offset and its wear; the switch that writes the controller file.
enum OffsetCodesControl : int {
  kOffsetCodesTab = 1070,
  kOffsetCodesGeometryHeading = 1132,
  kOffsetCodesWearHeading = 1133,
  kOffsetCodesLabelFirst = 1071,
  kOffsetCodesGeometryFirst = 1091,
  kOffsetCodesWearFirst = 1111,
  kOffsetCodesModifyCtl = 1131,
};

// The work coordinates: the page tabs, the headings and the three axis labels, then per row
// (10 a page) its number and three fields from kWorkCoordinatesFieldFirst, row by row and
// axis by axis, to kWorkCoordinatesFieldLast; the switch that writes the controller file.
enum WorkCoordinatesControl : int {
  kWorkCoordinatesTab = 1070,
  kWorkCoordinatesHeading = 1320,
  kWorkCoordinatesNumberHeading = 1321,
  kWorkCoordinatesAxisFirst = 1189,
  kWorkCoordinatesRowFirst = 1280,
  kWorkCoordinatesFieldFirst = 1290,
  kWorkCoordinatesFieldLast = 1319,
  kWorkCoordinatesModifyCtl = 1131,
};

// The templates kDialogAutoResize, kDialogExpandRate, kDialogHandToolParams,
// kDialogInitialCondition, kDialogPitch, kDialogOptimizeNc, kDialogControlPoint,
// kDialogBasisPoint, kDialogOffsetCodes and kDialogWorkCoordinates (Japanese texts; their
// procedures set the English ones).
const std::vector<DialogTemplate>& settings_dialog_templates();
