// The NURBS curve of the last G6.2 or G132 block read: order, control points with their
// weights and the knot vector. The arrays are made by the first block and grow with the
// blocks; free_nurbs_arrays releases them.
#pragma once
#include <array>
#include <vector>

struct NurbsCurveRecord {
  int allocated = 0;     // 1 while the arrays exist
  int order = 4;         // k: degree k - 1
  int point_count = 0;   // n; 0 when the last block gave no curve
  int knot_count = 0;    // n + k
  std::array<std::vector<double>, 4> points;  // X, Y, Z and weight of each control point
  std::vector<double> knots;
  char knot_letter = 'K';  // "K" for G6.2, "Q" for G132
};
extern NurbsCurveRecord NurbsCurve;
