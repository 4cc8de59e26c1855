// Heights from another grid onto a work grid: the axis swing of a work-model file (the
// file read back through a rotation into a new grid that holds the turned shape) and the
// resampling of a height grid onto another (basic and merge models).
#pragma once
#include <string>

// Outside value of a resampled node no source cell covers.
constexpr float kOutsideHeight = -100000.0f;

// Turns p about the swing centre: subtract the centre, rotate_about_swing_axis, add it back.
void rotate_vertex_for_axis_swing(double p[3]);

// Stores the sine and cosine of RotarySettings.angle (degrees) beside it.
void set_swing_angle(double degrees);

// Loads the work-model file at path turned by RotarySettings (about X or Y): the file's
// box sized at its pitch (+1.5 rule), the grid allocated, every row (about Y) or column
// (about X) profile drawn as its upper envelope, cell bytes and line numbers cleared.
// 1 loaded; 0 a broken file, or one whose turned heights leave the float32 range
// (nothing changed); -1 the file's heights beside the work or the new grid would not fit
// the memory ceiling, or the grid not in an int (nothing changed); -3 the allocation
// failed (no model remains).
int load_swung_dmf(const std::string& path);

// The current work turned: written to the private "tmp.dmf", loaded back through
// load_swung_dmf, the file removed on every path. The write's result (1, 0, -9) when it
// fails (the work stays unrotated), else load_swung_dmf's.
int swing_current_work();

// Resamples the source heights (sx by sy nodes from source_origin at source_pitch) onto
// the target (tx by ty nodes from target_origin at target_pitch): every target node inside
// the source's range takes the plane of its source triangle, every other one -100000.
// One progress step per covered node.
void resample_height_grid(int sx, int sy, const double source_origin[2], double source_pitch,
                          const float* source, int tx, int ty, const double target_origin[2],
                          double target_pitch, float* target);
