// Canned drilling cycles (G73, G74, G76, G81 to G89): one block with an axis word while a
// cycle is active stands for a whole hole (positioning, approach, drilling with pecks for
// G73 and G83, return). The points go to the cycle and connection queue, a motion type
// each (0 rapid, 1 feed); next_motion hands them out one per call. The drilling axis is
// the normal axis of the plane; every point of a hole has the hole's plane coordinates.
// An incremental repeat (G91 with L above 1) is expanded one hole at a time, each when the
// points of the one before have been handed out, so a long repeat needs no more than one
// hole's room; the queue stays non-empty until its last hole is out.
#pragma once
#include <array>

#include "records/nc.h"

// Fills the queue (count set to 0, then counted up; a type and a point per entry) with the
// points of cycle `cycle` for the block from start to end: z_point, r_word, q_word and
// p_word as programmed (on "HEIDENHAIN" the depth, clearance, peck and dwell
// sub-addresses), l_word the repeat count (0 positioning only), return_mode 0 R level, 1
// initial level, 2 the "OSP" return level. Queues the first hole of an incremental repeat
// and leaves MoveQueue.cycle_holes_left for expand_next_cycle_hole; start and end are left
// as given. A cycle without drilling points (80 or an unknown number) queues nothing.
// error is set to 0, or to kAlarmRepeatCount (nothing queued) for an incremental repeat
// above kRepeatCountMax.
void expand_canned_cycle(int cycle, std::array<double, 3>& start, std::array<double, 3>& end,
                         double z_point, double r_word, double q_word, double p_word,
                         int l_word, int incremental_at_start, int return_mode,
                         double initial_level, double osp_return_level, int axis_1, int axis_2,
                         int& count, std::array<int, kCycleQueueSize>& types,
                         std::array<std::array<double, 3>, kCycleQueueSize>& points,
                         int& error);

// The next hole of the repeat into the queue (count set to 0, then counted up), its start
// the previous hole's end in the plane and its end one plane step further; the 995-point
// rule counts the points of the earlier holes. Returns 1 when it queued points, 0 when no
// hole is left.
int expand_next_cycle_hole(int& count, std::array<int, kCycleQueueSize>& types,
                           std::array<std::array<double, 3>, kCycleQueueSize>& points);
