// The point and the stroke the work dialogs and the hand tool record.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// "SPECIFIED POINT" of [Define]; also written by the work dialogs.
using SpecifiedPointRecord = std::array<double, 3>;
extern SpecifiedPointRecord SpecifiedPoint;

// The second tool position: the tool position when a work is defined; the main window
// swaps it with ToolPosition.
using ToolPositionAlternateRecord = std::array<double, 3>;
extern ToolPositionAlternateRecord ToolPositionAlternate;

// The recorded hand-tool stroke: three floats per point, a marker byte per point
// (1 while the stroke goes on, 0 on its last point).
struct StrokeBufferRecord {
  int count = 0;  // at most 10000
  std::vector<float> points;
  std::vector<uint8_t> markers;
  double last_point[3] = {0.0, 0.0, 0.0};  // work coordinates of the last pick
  int last_col = -1, last_row = -1;         // its node; -1 none
  double reference_height = 999999.0;       // the hand tools' stroke reference height
};
extern StrokeBufferRecord StrokeBuffer;
