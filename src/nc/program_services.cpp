/*
 * Holds the current NURBS curve and evaluates the basis values of one span by raising the degree
 * step by step in place.
 */
#include "nc/program_services.h"

#include <cstddef>
#include <vector>

NurbsCurveRecord NurbsCurve;

void check_nc_program(void*) {}

int nurbs_basis(int order, int point_count, const double* knots, int span, double u,
                double* out) {
  if (order < 1 || !knots || !out || span < order - 1 || span >= point_count) return 0;
  // Knots 0 .. point_count + order - 1; the span runs from knots[span] to knots[span + 1].
  std::vector<double> left(std::size_t(order) + 1), right(std::size_t(order) + 1);
  out[0] = 1.0;
  // Order 2, knots 0 0 1 1, span 1 and u = 0.25 give 0.75 and 0.25.
  for (int j = 1; j < order; ++j) {
    left[std::size_t(j)] = u - knots[span + 1 - j];
    right[std::size_t(j)] = knots[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double den = right[std::size_t(r) + 1] + left[std::size_t(j - r)];
      // Repeated knots can make the denominator 0; that term then counts as 0.
      const double t = den != 0.0 ? out[r] / den : 0.0;
      out[r] = saved + right[std::size_t(r) + 1] * t;
      saved = left[std::size_t(j - r)] * t;
    }
    out[j] = saved;
  }
  return 1;
}

double nurbs_span_length(int) { return 0.0; }
void draw_nurbs_path(void*) {}
