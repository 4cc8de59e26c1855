// Small numeric helpers of the engine, the interpreter and the output writers: the box of
// a circular arc, the quadrant of a point about a centre, the box swept by a tool disc
// along an arc, 3-vector operations, rounding, and the rotation of the axis swing.
// Vectors are double[3] (X, Y, Z); angles are radians. Motion code 2 is clockwise, any
// other counter-clockwise; a sweep within 0.01 of 2 pi is a full circle.
#pragma once
#include <cstdint>

// The box of an arc in the plane of axes a1, a2 (normal axis n; 0 X, 1 Y, 2 Z) with
// radius r (the caller's) and sweep. Along n it spans the start and end heights.
void arc_extents(int a1, int a2, int n, int motion, const double start[3],
                 const double end[3], const double centre[3], double r, double sweep,
                 double min[3], double max[3]);
// 1 to 4 by the angle of p about c (XY), or 0 when p lies within 0.001 of c.
int arc_quadrant(const double p[3], const double c[3]);
// The XY box swept by a tool disc of radius t along an arc of radius r0 (without the
// trailing half of the disc at the start). A start within 0.001 of the centre leaves
// min and max as the caller set them.
void arc_swept_box(int motion, const double start[3], const double end[3],
                   const double centre[3], double r0, double sweep, double t, double min[3],
                   double max[3]);

void vec3_add(const double a[3], const double b[3], double out[3]);
void vec3_sub(const double a[3], const double b[3], double out[3]);
void vec3_cross(const double a[3], const double b[3], double out[3]);
double vec3_dot(const double a[3], const double b[3]);
double vec3_length(const double a[3]);
double vec3_distance(const double a[3], const double b[3]);

// Halves round away from zero; values beyond the 32-bit range give its limits.
int32_t round_to_int(double x);
// x rounded to single precision and read back as double: every value kept in single
// precision but computed on as a double is rounded here. Out of line, as a call the
// optimiser cannot see into: GCC 12's straight-line vectoriser, given two such roundings side
// by side (or a float stored and read back), folds the vector conversions to float and back
// into the unrounded doubles.
[[gnu::noinline]] double single_precision(double x);
// A node index from a coordinate over the grid pitch, already rounded to a whole number
// (floor, ceil or trunc): held within +-1e9 before the conversion (NaN gives -1e9), so that
// a position however far off the grid gives an index beyond every grid that still leaves
// room for the few rows or columns the callers add. Every conversion of a coordinate to a
// node index goes through it.
int grid_index(double v);
// Rotates v in place about RotarySettings.axis by the swing angle (its kept sine and cosine).
void rotate_about_swing_axis(double v[3]);

// out = base + k * axis + m * unit(s * u + t * v); out is not written when that vector
// has no length.
void offset_point_along_direction(const double base[3], const double u[3], const double v[3],
                                  const double axis[3], double m, double s, double t,
                                  double k, double out[3]);
