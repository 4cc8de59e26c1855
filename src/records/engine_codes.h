// Protocol numbers of the cutting engine's records. Data only.
#pragma once
#include <cstdint>

// Bits of a work-model cell byte beside the mark (bit 0) and the pen (bits 1 to 3, twice
// the pen number): the cut-direction class of the last cut in bits 4 and 5 (none: the node
// lies on the line of motion) and bit 7, which every cut keeps.
constexpr uint8_t kCellUpCut = 0x10;        // the node lies left of the tool's motion
constexpr uint8_t kCellDownCut = 0x20;      // the node lies right of it
constexpr uint8_t kCellVerticalCut = 0x30;  // the tool did not move in XY
constexpr uint8_t kCellKeptBit = 0x80;
