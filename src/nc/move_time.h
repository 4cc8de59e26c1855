// The machining-time estimate of the whole-program check: every measured move, dwell and
// tool change adds its length and time to CheckResults. Feed moves that continue in nearly
// the same direction at one feed are merged into a chain (PendingFeedMove) that accelerates
// and brakes only at its ends. Times in seconds, feeds mm/min, accelerations in g.
#pragma once
#include <array>
#include <cstddef>

// No chain pending; the entry speed 0.
void reset_move_time();
// The tool slot times are booked to: the last one in use (CheckResults.tool_count - 1).
size_t current_check_slot();
// Time of a trapezoidal speed profile over distance d (mm): entry speed vs, cruise speed v
// and exit speed ve in mm/s, each taken by its magnitude (an exact 0 is taken as 10 mm/s),
// acceleration in g (one of 0 or less times the move at v, after that floor). Never
// negative.
double accel_move_time(double d, double vs, double v, double ve, double accel_g);
// Adds the time of a chain (motion, length, entry feed f0, feed f, exit feed f1) to the
// feed time, the rapid or cutting time by f, and the current slot's time. A single G01 is
// timed on its dominant axis, anything else on the whole length with the X acceleration.
void move_time_with_accel(int motion, double length, double f0, double f, double f1);
// A feed move (G01, arc or NURBS) of the check: joins the pending chain or closes it and
// starts the next one. Directions s and e are all 0 for none (the move then stands alone).
void add_move_time(double length, const std::array<double, 3>& s,
                   const std::array<double, 3>& e);
// Closes the pending chain, if any, with a stop at its end.
void flush_move_time();

// The rapid rule: closes the chain, then times the G00 PathMove on one axis from the
// machine's rapid speed and acceleration. Returns the move's length (0 adds nothing).
double add_rapid_move_time();
// A tool change: its time (none when below 0) goes to the G00 and rapid times only; the
// chain stays open.
void add_tool_change_time();
// A G04 block: closes the chain; P seconds (none when below 0) to the G00 times while G00
// is modal, else to the feed and cutting times; to the current slot in both cases.
void add_dwell_time(double seconds);
// After a G01 of the check: the bottom dwell of cycles 76, 82, 88 and 89 on a move down.
void add_cycle_bottom_dwell();
