// Protocol numbers of the interpreter's records and the predicates over them. Data only.
#pragma once
#include <cstdint>

// NcModalState.motion (and NcMove's motion): the G code of the move.
enum Motion : int32_t {
  kMotionRapid = 0,                // G00
  kMotionLine = 1,                 // G01
  kMotionClockwise = 2,            // G02
  kMotionCounterClockwise = 3,     // G03
  kMotionNurbs = 132,              // the NURBS block and the lines that continue it
  kMotionPluginToolChange = 1000,  // a read plug-in's block 1000 + T: a change to tool T
};

// A straight move (G00, G01) and a circular arc (G02, G03).
constexpr bool is_straight_motion(int motion) {
  return motion == kMotionRapid || motion == kMotionLine;
}
constexpr bool is_arc_motion(int motion) {
  return motion == kMotionClockwise || motion == kMotionCounterClockwise;
}

// NcModalState.plane (and the planes kept beside it): the G code of the plane, negative
// when the axis mapping reverses it.
enum Plane : int32_t {
  kPlaneXY = 17,  // G17
  kPlaneZX = 18,  // G18
  kPlaneYZ = 19,  // G19
};

// CutterCompState.state. Without "PRE READ": off, on, cancel (the G40 block read).
// Under "PRE READ" the look-ahead runs through the states 0 to 5: start-up pending after
// G41/G42, its element read, active, the cancel block read, the final cancel move pending.
enum CompState : int32_t {
  kCompOff = 0,
  kCompOn = 1,
  kCompCancel = 2,
  kCompStartUpPending = 1,
  kCompStartUpRead = 2,
  kCompActive = 3,
  kCompCancelRead = 4,
  kCompFinalCancel = 5,
};

// NcStatus.error_code: the interpreter's alarms. A run that one ends has the end reason
// 100 + code.
enum NcAlarm : int32_t {
  kNoAlarm = 0,
  kAlarmArcRadii = 1,            // start and end radius of an arc differ (R-TOLERANCE)
  kAlarmZeroFeed = 2,            // a cutting move at F0 under "CHECK F0"
  kAlarmNoStartCode = 3,         // no start-of-record line by the end of the program
  kAlarmBadCharacter = 4,        // "CODE CHECK": a character outside "CHECK CHAR"
  kAlarmDoubleDecimalPoint = 5,  // "CODE CHECK": a second decimal point in one line
  kAlarmReverseArc = 6,          // "CHECK REVERSE ARC": the compensated arc reverses
  kAlarmOverOffset = 7,          // has a message; nothing raises it
  kAlarmRepeatCount = 8,         // an incremental cycle repeat (L, K) above kRepeatCountMax
  kAlarmEndlessLine = 9,         // kNcLineRunMax bytes of an NC file without a line break
  kAlarmSubprogramNotRegular = 10,  // a sub-program file that is no regular file
  kAlarmNumberRange = 11,        // a number in a word beyond kNcNumberMax either way
  kAlarmNegativeFeed = 12,       // an F word below 0 (a controller alarms on it)
  kAlarmToolNumberRange = 13,    // a T word beyond the int range (a controller alarms on it)
  kAlarmNcFileMissing = 101,     // the NC file did not open
};

// The largest repeat count of a canned cycle, as a controller's four-digit L or K word
// takes it; an incremental repeat above it is refused rather than walked.
constexpr int32_t kRepeatCountMax = 9999;
// The largest magnitude of a number an NC word may give (a coordinate, a centre, a radius,
// a feed, a dwell, a factor): the largest single-precision value, 3.4E+38. Every height
// and tool position a run keeps is single precision, so a word beyond it could only make a
// node infinitely deep; it is refused as the controller refuses a word it cannot take.
constexpr double kNcNumberMax = 3.4028234663852886e38;
// The longest run of bytes without a line break (LF or CR) that an NC file may hold: far
// beyond any real block, and reached within moments by an input that never ends a line.
constexpr int64_t kNcLineRunMax = 4 << 20;

// The messages of the alarms, English and Japanese, as a message box shows them. A format
// takes the character position and the character (bad character, decimal point), the
// file line (over offset) or the sub-program file's path. The start code's message and the log form of the reverse arc
// are composed where they are shown.
struct NcAlarmText {
  int32_t code;
  const char* english;
  const char* japanese;
};
inline constexpr NcAlarmText kNcAlarmTexts[] = {
    {kAlarmArcRadii, "G02/G03 IJK Error - Invalid IJK Value.",
     "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる"},
    {kAlarmZeroFeed, "Zero Feedrate!", "送り速度が0です!"},
    {kAlarmNoStartCode, nullptr, nullptr},
    {kAlarmBadCharacter, "%d\"%c\" - Invalid Character!", "%d文字目\"%c\" - 不正文字検出!"},
    {kAlarmDoubleDecimalPoint, "%dth - Double decimal points!", "%d文字目 - 小数点重複!"},
    {kAlarmReverseArc, "Over Offset - Reverse Arc!(%dLine)", "過剰オフセット - 円弧が反転!(%d行目)"},
    {kAlarmOverOffset, "Over Offset - Alarm(%dLine)", "過剰オフセット - アラーム(%d行目)"},
    {kAlarmRepeatCount, "Repeat Count Error - L/K over 9999.", "繰り返し回数エラー - L/Kが9999を超えています"},
    {kAlarmEndlessLine, "NC Line Error - No line end in 4MB.", "NC行エラー - 4MB以内に行末がありません"},
    {kAlarmSubprogramNotRegular, "Sub-program file %s: not a regular file",
     "サブプログラムファイル %s: not a regular file"},
    {kAlarmNumberRange, "Number Error - A value over 3.4E+38.", "数値エラー - 値が3.4E+38を超えています"},
    {kAlarmNegativeFeed, "Feedrate Error - F is negative.", "送り速度エラー - Fが負の値です"},
    {kAlarmToolNumberRange, "T Code Error - T over 2147483647.", "Tコードエラー - Tが2147483647を超えています"},
    {kAlarmNcFileMissing, "The NC data does not exist.", "NCデータが存在しません"},
};
