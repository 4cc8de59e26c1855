// Closed-form roots of real polynomials of degree 1 to 4, as complex numbers in a fixed
// order, and the complex operations they need. A zero leading coefficient falls back to
// the next lower degree (the highest root entry is then left as it was). The solvers never
// fail and never refine their roots.
#pragma once

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

Complex complex_add(Complex z, Complex w);
Complex complex_sub(Complex z, Complex w);
double complex_abs(Complex z);
// The principal root with the sign of the imaginary part taken from z's imaginary part;
// a negative real z (imaginary part 0) gives the root with the negative imaginary part.
Complex complex_sqrt(Complex z);
// The negation of complex_sqrt(z).
Complex complex_sqrt_neg(Complex z);

// x = -b / a; x = 0 when a = 0.
void solve_linear(double a, double b, double* x);
// a x^2 + b x + c: two roots, + root first; complex pairs with the + imaginary part first.
void solve_quadratic(double a, double b, double c, Complex roots[2]);
// a x^3 + b x^2 + c x + d: roots[0] is always real.
void solve_cubic(double a, double b, double c, double d, Complex roots[3]);
// a x^4 + b x^3 + c x^2 + d x + e, Ferrari's method; of the two sign choices the one whose
// first real root has the smaller residual.
void solve_quartic(double a, double b, double c, double d, double e, Complex roots[4]);
