// Records of the whole-program check: its results, and the feed chain of the machining-time
// estimate that is not timed yet.
#pragma once
#include <array>
#include <cstdint>

#include "records/nc_codes.h"

constexpr int kCheckSlotMax = 200;   // tool slots of one check
constexpr int kCheckCodeTable = 200;  // G and M codes 0 to 199
constexpr int kCheckOffsetTable = 1000;  // D and H numbers 0 to 999
constexpr double kCheckMaxUnset = -9999999.0;
constexpr double kCheckMinUnset = 9999999.0;

// Lengths in mm, times in seconds, feeds in mm/min; extents by program coordinate (X, Y, Z)
// of the tool tip in machine coordinates.
struct CheckResultsRecord {
  int mode = 0;  // 1 while a check runs: the block parser marks g_seen and m_seen
  std::array<double, 3> max{kCheckMaxUnset, kCheckMaxUnset, kCheckMaxUnset};
  std::array<double, 3> min{kCheckMinUnset, kCheckMinUnset, kCheckMinUnset};
  std::array<double, 3> cut_max{kCheckMaxUnset, kCheckMaxUnset, kCheckMaxUnset};
  std::array<double, 3> cut_min{kCheckMinUnset, kCheckMinUnset, kCheckMinUnset};
  double max_feed = kCheckMaxUnset;      // any feed above 0
  double max_cut_feed = kCheckMaxUnset;  // feeds below the rapid feed rate
  double min_feed = kCheckMinUnset;
  double max_spindle = kCheckMaxUnset;
  double g00_length = 0.0, feed_length = 0.0, rapid_length = 0.0, cut_length = 0.0;
  double g00_time = 0.0, feed_time = 0.0, rapid_time = 0.0, cut_time = 0.0;
  int tool_count = 1;  // slots in use; the last one is the current slot
  std::array<int, kCheckSlotMax> tools{};
  std::array<double, kCheckSlotMax> tool_cut_length{};
  std::array<double, kCheckSlotMax> tool_length{};
  std::array<double, kCheckSlotMax> tool_time{};  // moves and dwells, no tool changes
  std::array<uint8_t, kCheckOffsetTable> d_used{};
  std::array<uint8_t, kCheckOffsetTable> h_used{};
  std::array<uint8_t, kCheckCodeTable> g_seen{};  // G codes 0 to 199 read while mode is set
  std::array<uint8_t, kCheckCodeTable> m_seen{};
  int line_count = 0;  // lines read from the top-level NC file when the check ended
};
extern CheckResultsRecord CheckResults;

// The feed chain of consecutive moves that is timed as one acceleration and one braking.
struct PendingFeedMoveRecord {
  std::array<double, 3> start{}, end{};
  int count = 0;            // moves merged into the chain
  double feed = 0.0;        // mm/min
  double entry_feed = 0.0;  // speed the chain is entered at (0 after a stop)
  double length = 0.0;      // 0: no chain pending
  int motion = kMotionRapid;  // motion of the last move added
  std::array<double, 3> end_dir{};  // end direction of the last move added (all 0: none)
};
extern PendingFeedMoveRecord PendingFeedMove;
