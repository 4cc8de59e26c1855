// Rapid-move splitting: how the simulated machine moves the axes of a G00 move, by the
// controller's "G00MODE": on one line ("LINE", no split), each axis at the same speed
// until it arrives ("ASYNC1"), each axis by its own speed and acceleration ("ASYNC2"), or
// the worst case of the possible paths ("UNKNOWN"). next_motion hands the points out one
// per call from the rapid split queue.
#pragma once
#include <array>

#include "records/nc.h"

// Appends the split points of the rapid move from start to end by the G00 mode (0 "LINE",
// 1 "ASYNC1", 2 "ASYNC2", 9 "UNKNOWN") to points and raises count; the last point is the
// end. Mode 2 only sets count (to the number of sub-moves, or 0) and RapidProfile. Nothing
// is split under a coordinate rotation, or with "G00PATH" "LINE" in the path display run
// modes.
void split_rapid_move(int mode, const std::array<double, 3>& start,
                      const std::array<double, 3>& end, int& count,
                      std::array<std::array<double, 3>, kRapidQueueSize>& points);

// Point i (1 to n) of the "ASYNC2" move in RapidProfile; i = n (or beyond) is exactly its
// end.
void rapid_step_point(int n, int i, std::array<double, 3>& point);
