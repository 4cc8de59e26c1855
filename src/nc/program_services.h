// Interpreter operations the shell calls for checks and NURBS moves. Interfaces for now:
// the check run and the NURBS path arrive with their issues.
#pragma once
#include <array>
#include <vector>

// The current NURBS move: order, control points with weights, and knots.
struct NurbsCurveRecord {
  int order = 0;
  std::vector<std::array<double, 3>> points;
  std::vector<double> weights;
  std::vector<double> knots;  // points.size() + order values
};
extern NurbsCurveRecord NurbsCurve;

// Runs the selected NC program without cutting and leaves the extents in CheckResults and
// an error in NcStatus.error_code. For now the extents stay empty (minimum above maximum)
// and no error is set.
void check_nc_program(void* main_window);
// The basis values of a NURBS span at parameter u (Cox-de Boor); out holds order values.
// Returns 0 when the arguments do not describe a span.
int nurbs_basis(int order, int point_count, const double* knots, int span, double u,
                double* out);
// The length of a span of the current NURBS curve. For now 0.
double nurbs_span_length(int span);
// Draws the current NURBS move on the screen. For now nothing is drawn.
void draw_nurbs_path(void* pen);
