// What the interpreter keeps while it expands one block into moves: the hook scratch of the
// block parser, the canned-cycle repeat and the "ASYNC2" rapid profile.
#pragma once
#include <array>
#include <cstdint>

// What the hooks keep about the block being parsed; begin_block_hooks clears it.
struct BlockParseScratchRecord {
  int g10_table = -1;     // P of a G10 block (L20 already added); -1 none
  int g10_l20_applied = 0;
  int ijk_in_block = 0;   // an I, J or K centre word was read in this block
  int osp_entry = -1;     // "OSP" G16: the entry the H word selected, applied at the end
};
extern BlockParseScratchRecord BlockParseScratch;

// The levels and settings of the cycle block being expanded, kept for its later holes.
struct CannedCycleRepeatRecord {
  int cycle = 80;
  int axis_1 = 0, axis_2 = 1, normal_axis = 2;
  double r_level = 0.0, bottom = 0.0, return_level = 0.0;
  double peck = 0.0;          // Q: the peck depth of G73 and G83
  double g73_retract = 0.0;   // rapid up after each G73 peck
  double g83_clearance = 0.0; // G83: the stop above the depth already drilled
  double clearance = 0.0;     // the cycle's extra approach ("G8x CLEARANCE")
  int return_mode = 0;
  int l_word = 1;
  double start_height = 0.0;  // the block's first start on the normal axis
  std::array<double, 3> start{}, end{};  // the hole last expanded
  std::array<double, 3> step{};          // plane displacement from hole to hole
  int64_t points_before = 0;  // points of the earlier holes of the block (the 995 rule)
};
extern CannedCycleRepeatRecord CannedCycleRepeat;

// The time profile of one axis of an "ASYNC2" move.
struct RapidAxisProfile {
  int kind = 0;              // 0 no motion, 1 triangle, 2 trapezoid, 3 constant speed
  double distance = 0.0;     // |end - start|
  double speed = 0.0;        // mm/s
  double acceleration = 0.0; // mm/s^2
  double cruise = 0.0;       // distance at full speed: distance - speed^2 / acceleration
  double half_time = 0.0;    // triangle: time to the top speed
  double accel_time = 0.0;   // trapezoid: speed / acceleration
  double decel_start = 0.0;  // trapezoid: time at which deceleration begins
  double accel_distance = 0.0;
  double total_time = 0.0;
};

// The "ASYNC2" move being handed out, kept from the split to the last point.
struct RapidProfileRecord {
  std::array<RapidAxisProfile, 3> axes{};
  std::array<double, 3> start{}, end{};
  double time_step = 0.0;
};
extern RapidProfileRecord RapidProfile;
