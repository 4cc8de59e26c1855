/*
 * Finds roots by closed formulas, the cubic and quartic resting on a shift that removes the
 * second-highest term. The quartic takes one real root of a cubic to split itself into two
 * quadratics. It alone checks its result, by putting the roots back into the polynomial, because
 * the sign of one square root is open there.
 */
#include "engine/poly_roots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
using std::numbers::pi;
constexpr double kHalfSqrt3 = 0.8660254037844386;

Complex scale(Complex z, double k) { return {z.re * k, z.im * k}; }

// |z^4 + b z^3 + c z^2 + d z + e|.
double value_at(Complex z, double b, double c, double d, double e) {
  // Horner's scheme from the leading 1. next_re is held back because the imaginary part still
  // needs the old re.
  double re = 1.0, im = 0.0;
  for (double k : {b, c, d, e}) {
    const double next_re = re * z.re - im * z.im + k;
    im = re * z.im + im * z.re;
    re = next_re;
  }
  return complex_abs({re, im});
}

// The residual at the first root whose imaginary part is exactly 0; -1 when none is real.
double real_residual(const Complex roots[4], double b, double c, double d, double e) {
  for (int i = 0; i < 4; ++i)
    if (roots[i].im == 0.0) return value_at(roots[i], b, c, d, e);
  return -1.0;
}

// The largest residual of the four roots.
double worst_residual(const Complex roots[4], double b, double c, double d, double e) {
  double worst = 0.0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, value_at(roots[i], b, c, d, e));
  return worst;
}

// The four roots for a choice of s1, shifted back by -b/4.
void ferrari_roots(Complex s1, Complex s2, double z, double p, double shift, Complex roots[4]) {
  // The shifted quartic splits into y^2 - s1 y + (z + s2) and y^2 + s1 y + (z - s2); w1 and w2 are
  // the square roots of their discriminants.
  const Complex base{2.0 * z - p, 0.0};
  const Complex w1 = complex_sqrt(complex_sub(base, scale(complex_add({z, 0.0}, s2), 4.0)));
  const Complex w2 = complex_sqrt(complex_sub(base, scale(complex_sub({z, 0.0}, s2), 4.0)));
  const Complex neg_s1 = scale(s1, -1.0);
  roots[0] = scale(complex_add(s1, w1), 0.5);
  roots[1] = scale(complex_sub(s1, w1), 0.5);
  roots[2] = scale(complex_add(neg_s1, w2), 0.5);
  roots[3] = scale(complex_sub(neg_s1, w2), 0.5);
  for (int i = 0; i < 4; ++i) roots[i].re += shift;
}

}  // namespace

Complex complex_add(Complex z, Complex w) { return {z.re + w.re, z.im + w.im}; }

Complex complex_sub(Complex z, Complex w) { return {z.re - w.re, z.im - w.im}; }

double complex_abs(Complex z) { return std::sqrt(z.re * z.re + z.im * z.im); }

Complex complex_sqrt(Complex z) {
  const double c = complex_abs(z);
  const double s = z.im > 0.0 ? 1.0 : -1.0;
  // Half-angle formulas: 3 + 4i has c = 5 and gives 2 + 1i. The max keeps a tiny negative rounding
  // error out of the square root.
  return {std::sqrt(std::max(0.0, (z.re + c) / 2.0)),
          s * std::sqrt(std::max(0.0, (c - z.re) / 2.0))};
}

Complex complex_sqrt_neg(Complex z) { return scale(complex_sqrt(z), -1.0); }

void solve_linear(double a, double b, double* x) { *x = a == 0.0 ? 0.0 : -b / a; }

void solve_quadratic(double a, double b, double c, Complex roots[2]) {
  if (a == 0.0) {
    double x;
    solve_linear(b, c, &x);
    roots[0] = {x, 0.0};
    return;
  }
  const double p = b / a, q = c / a, d = p * p - 4.0 * q;
  if (d >= 0.0) {
    const double s = std::sqrt(d);
    roots[0] = {(-p + s) / 2.0, 0.0};
    roots[1] = {(-p - s) / 2.0, 0.0};
  } else {
    const double s = std::sqrt(-d) / 2.0;
    roots[0] = {-p / 2.0, s};
    roots[1] = {-p / 2.0, -s};
  }
}

void solve_cubic(double a, double b, double c, double d, Complex roots[3]) {
  if (a == 0.0) {
    solve_quadratic(b, c, d, roots);
    return;
  }
  const double B = b / a, C = c / a, E = d / a;
  // A zero constant term makes 0 an exact root, put first even when another root is larger; the
  // other two solve x^2 + Bx + C.
  if (E == 0.0) {
    roots[0] = {0.0, 0.0};
    const double disc = B * B - 4.0 * C;
    if (disc >= 0.0) {
      const double s = std::sqrt(disc);
      roots[1] = {(s - B) / 2.0, 0.0};
      roots[2] = {(-B - s) / 2.0, 0.0};
    } else {
      const double s = std::sqrt(-disc) / 2.0;
      roots[1] = {-B / 2.0, s};
      roots[2] = {-B / 2.0, -s};
    }
    return;
  }
  // With x = t - B/3 the cubic becomes t^3 + 3pt + 2q = 0, and the sign of p^3 + q^2 tells one
  // real root from three.
  const double p = (3.0 * C - B * B) / 9.0;
  const double q = (2.0 * B * B * B - 9.0 * B * C + 27.0 * E) / 54.0;
  const double disc = p * p * p + q * q;
  if (std::fabs(disc) <= kEpsilon) {
    const double t = std::cbrt(-q);
    roots[0] = {2.0 * t, 0.0};
    roots[1] = roots[2] = {-t, 0.0};
  } else if (disc > kEpsilon) {
    const double s = std::sqrt(disc);
    const double u = std::cbrt(s - q), v = std::cbrt(-(q + s));
    roots[0] = {u + v, 0.0};
    roots[1] = {-(u + v) / 2.0, (u - v) * kHalfSqrt3};
    roots[2] = {-(u + v) / 2.0, -(u - v) * kHalfSqrt3};
  } else {
    // Three real roots. Rounding can push the cosine argument past 1, so it is clamped.
    const double cosine = std::clamp(-q / std::sqrt(-p * p * p), -1.0, 1.0);
    // A negative disc forces p < 0, so sqrt(-p) is real. The roots come largest first: x^3 - 6x^2
    // + 11x - 6 has p = -1/3, q = 0, theta = pi/6 and gives 3, 2, 1 after the shift.
    const double theta = std::acos(cosine) / 3.0, k = 2.0 * std::sqrt(-p);
    roots[0] = {k * std::cos(theta), 0.0};
    roots[1] = {-k * std::cos(theta + pi / 3.0), 0.0};
    roots[2] = {-k * std::cos(theta - pi / 3.0), 0.0};
  }
  for (int i = 0; i < 3; ++i) roots[i].re -= B / 3.0;
}

void solve_quartic(double a, double b, double c, double d, double e, Complex roots[4]) {
  if (a == 0.0) {
    solve_cubic(b, c, d, e, roots);
    return;
  }
  const double B = b / a, C = c / a, D = d / a, E = e / a;
  const double p = C - 3.0 * B * B / 8.0;
  const double q = B * B * B / 8.0 - B * C / 2.0 + D;
  const double r = E - B * D / 4.0 + B * B * C / 16.0 - 3.0 * B * B * B * B / 256.0;
  Complex resolvent[3];
  // With x = y - B/4 the quartic is y^4 + p y^2 + q y + r. A root z of this cubic makes (2z - p)
  // y^2 - q y + z^2 - r a perfect square, which allows the split.
  solve_cubic(1.0, -p / 2.0, -r, (4.0 * p * r - q * q) / 8.0, resolvent);
  const double z = resolvent[0].re;
  const Complex s2 = complex_sqrt({z * z - r, 0.0});
  const double shift = -B / 4.0;

  ferrari_roots(complex_sqrt({2.0 * z - p, 0.0}), s2, z, p, shift, roots);
  const double first = real_residual(roots, B, C, D, E);
  if (first >= 0.0 && first <= kEpsilon) return;
  Complex other[4];
  // The split needs 2 * s1 * s2 = q, but both roots were taken without regard to q's sign. For x^4
  // - 25x^2 - 60x - 36, z = 0, s1 = 5 and s2 = 6 give 60, not -60, and a first root 3 with
  // residual 360; s1 = -5 gives the true roots -2, -3, 6, -1.
  ferrari_roots(complex_sqrt_neg({2.0 * z - p, 0.0}), s2, z, p, shift, other);
  const double second = real_residual(other, B, C, D, E);
  if (first >= 0.0 && second >= 0.0) {
    if (second <= kEpsilon || second < first) std::copy(other, other + 4, roots);
    return;
  }
  // A set without an exactly real root: a wrong sign then gives numbers that are no roots
  // at all, so the sets are judged by their worst residual, and the other sign must do
  // clearly better, so that two equally good sets keep the first order.
  if (worst_residual(other, B, C, D, E) < 0.5 * worst_residual(roots, B, C, D, E))
    std::copy(other, other + 4, roots);
}
