// The program's dialog templates by id, one name each, and the controls of the progress
// display, whose procedure is view/'s. The runs (run/) open dialogs 227 and 236 and view/
// opens 222, so the catalogue sits here where every folder can include it; each other
// template's controls are named beside its data in resources/. Data only.
#pragma once

enum DialogId : int {
  kDialogVersion = 103,            // version and environment
  kDialogAutoResize = 127,         // the work's size on resizing the window
  kDialogHandToolParams = 137,     // the hand tools' heights and widths
  kDialogPitch = 139,              // work and move pitch
  kDialogDefineTwoPoints = 148,    // the work by two corners
  kDialogControlPoint = 155,       // the control point's coordinates
  kDialogReverse = 159,            // flip and press
  kDialogExpandRate = 162,         // zoom rate
  kDialogOffset = 201,             // the work's offset
  kDialogInitialCondition = 207,   // the state at start-up
  kDialogToolDisplay = 214,        // the tool display (modeless)
  kDialogXyzCut = 216,             // the XYZ value cut
  kDialogDiscoloration = 217,      // the discoloration band
  kDialogColors = 218,             // colour settings
  kDialogClearPen = 219,           // the pen colour to clear
  kDialogRemovedVolume = 220,      // the removed volume
  kDialogProgress = 222,           // the progress display (modeless)
  kDialogRotateMirror = 223,       // rotation and mirror
  kDialogMoveWork = 224,           // move the work
  kDialogBasisPoint = 225,         // the control basis point note (modeless)
  kDialogCommandMenu = 226,        // the command-menu window (modeless)
  kDialogOptimizeNc = 227,         // optimised NC output
  kDialogOffsetCodes = 234,        // the tool offsets (D or H codes)
  kDialogRotary = 235,             // the axis swing
  kDialogBlockSkip = 236,          // optional block skip
  kDialogWorkCoordinates = 263,    // the work coordinates
  kDialogDifferencePaint = 271,    // paint of the difference to the basic model
  kDialogEmphasis = 272,           // the emphasis of a pen or the paint
  kDialogMerge = 273,              // merge of a second model
  kDialogThinning = 274,           // thinning of the grid
  kDialogDefineFromOrigin = 275,   // the work from the work-coordinate origin
};

// The progress display: a smooth bar and its percentage beside it.
enum ProgressDialogControl : int {
  kProgressDialogBar = 1037,
  kProgressDialogPercent = 1053,
};
