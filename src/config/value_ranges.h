// The ranges of the numbers a user gives, on the command line, in a dialog or in the INI
// file, that go on into a grid size, an integer or single-precision conversion or a loop
// count: positions, lengths and offsets, pitches, swing angles, the window placement, the
// font height, pens and whole numbers. A value outside its range is refused where it is
// typed, with the range named; the INI reader gives such a value's key its default.
#pragma once
#include <cfloat>
#include <string>

struct ValueRange {
  double lo, hi;  // both ends belong to the range
};

// Positions, corners, lengths, margins, shifts and offsets (mm): 100 m either way, so a
// height stays a float and a node index of any pitch stays an int.
constexpr ValueRange kLengthRange{-99999.999, 99999.999};
// The work pitch, the move pitch and the move pitch's factor of the work pitch.
constexpr ValueRange kPitchRange{0.0001, 1000.0};
constexpr ValueRange kSwingAngleRange{-360.0, 360.0};
// The main window's corner and size in pixels; a size above 16384 would ask for a back
// surface of gigabytes.
constexpr ValueRange kWindowCornerRange{-32768.0, 32767.0};
constexpr ValueRange kWindowSizeRange{-32768.0, 16384.0};
// The interface font's height in pixels, 0 the default.
constexpr ValueRange kFontHeightRange{0.0, 200.0};
// The pens of the colour table.
constexpr ValueRange kPenRange{1.0, 7.0};
// [Sync] "SYNC TIMEOUT" in seconds, 0 waiting for ever: at most a day.
constexpr ValueRange kSyncTimeoutRange{0.0, 86400.0};
// [Define] "RAPID FEEDRATE" in mm/min: above 0 (at 0 every feed would be a rapid), at most
// the value that stands for none ("NO").
constexpr ValueRange kRapidFeedRange{0.001, 999999999.0};
constexpr ValueRange kIntRange{-2147483648.0, 2147483647.0};
// Every finite double: a number key without a range of its own.
constexpr ValueRange kAnyNumberRange{-DBL_MAX, DBL_MAX};

// v lies within the range, both ends included; NaN never does.
bool value_in_range(double v, const ValueRange& range);
// "from LO to HI" in English, "LO から HI まで" otherwise; the ends in their shortest
// decimals ("0.0001", "360", "-99999.999").
std::string range_text(const ValueRange& range, bool english);
// v when it lies within the range, else fallback (an INI key's default).
double in_range_or(double v, const ValueRange& range, double fallback);
