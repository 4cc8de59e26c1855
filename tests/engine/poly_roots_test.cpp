// Closed-form polynomial roots: the order of the roots, the degree fallbacks, and the
// complex square root's sign rule.
#include "engine/poly_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kUntouched = 12345.0;

struct Root {
  double re, im;
};

void expect_roots(const Complex* got, const std::vector<Root>& want, double tolerance) {
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].re, want[i].re, tolerance) << "root " << i;
    EXPECT_NEAR(got[i].im, want[i].im, tolerance) << "root " << i;
  }
}

TEST(PolyRoots, ComplexSquareRootSigns) {
  struct Case {
    Complex z;
    Root root;
  } cases[] = {
      {{4, 0}, {2, 0}},    {{-4, 0}, {0, -2}},  // a negative real gives -i
      {{0, 2}, {1, 1}},    {{0, -2}, {1, -1}},   {{3, 4}, {2, 1}},
  };
  for (const Case& c : cases) {
    const Complex s = complex_sqrt(c.z), n = complex_sqrt_neg(c.z);
    EXPECT_NEAR(s.re, c.root.re, 1e-15);
    EXPECT_NEAR(s.im, c.root.im, 1e-15);
    EXPECT_EQ(n.re, -s.re);
    EXPECT_EQ(n.im, -s.im);
  }
  EXPECT_EQ(complex_sqrt_neg({-4, 0}).im, 2.0);
  EXPECT_EQ(complex_abs({3, -4}), 5.0);
  const Complex sum = complex_add({1, 2}, {3, -5}), diff = complex_sub({1, 2}, {3, -5});
  EXPECT_EQ(sum.re, 4.0);
  EXPECT_EQ(sum.im, -3.0);
  EXPECT_EQ(diff.re, -2.0);
  EXPECT_EQ(diff.im, 7.0);
}

TEST(PolyRoots, LinearAndQuadratic) {
  double x = kUntouched;
  solve_linear(2, -4, &x);
  EXPECT_EQ(x, 2.0);
  solve_linear(0, 5, &x);
  EXPECT_EQ(x, 0.0);

  Complex roots[2] = {{kUntouched, kUntouched}, {kUntouched, kUntouched}};
  solve_quadratic(0, 2, -4, roots);  // linear: only roots[0]
  expect_roots(roots, {{2, 0}}, 0);
  EXPECT_EQ(roots[1].re, kUntouched);
  EXPECT_EQ(roots[1].im, kUntouched);
  solve_quadratic(1, 0, 4, roots);
  expect_roots(roots, {{0, 2}, {0, -2}}, 0);
  solve_quadratic(2, -6, 4, roots);  // + root first
  expect_roots(roots, {{2, 0}, {1, 0}}, 0);
  solve_quadratic(1, -2, 1, roots);
  expect_roots(roots, {{1, 0}, {1, 0}}, 0);
}

TEST(PolyRoots, CubicBranchesAndOrder) {
  struct Case {
    const char* name;
    double a, b, c, d;
    std::vector<Root> roots;
  } cases[] = {
      {"repeated root", 1, 0, -3, 2, {{-2, 0}, {1, 0}, {1, 0}}},
      {"three real roots", 1, -6, 11, -6, {{3, 0}, {2, 0}, {1, 0}}},
      {"one real root", 1, 0, 0, -8, {{2, 0}, {-1, 1.7320508075688772}, {-1, -1.7320508075688772}}},
      {"constant term 0", 1, -3, 2, 0, {{0, 0}, {2, 0}, {1, 0}}},
      {"constant term 0, complex pair", 2, 0, 2, 0, {{0, 0}, {0, 1}, {0, -1}}},
      {"scaled leading coefficient", -2, 12, -22, 12, {{3, 0}, {2, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Complex roots[3];
    solve_cubic(c.a, c.b, c.c, c.d, roots);
    expect_roots(roots, c.roots, 1e-9);
    EXPECT_EQ(roots[0].im, 0.0);  // roots[0] is real in every branch
  }
  Complex roots[3] = {{}, {}, {kUntouched, 0}};
  solve_cubic(0, 1, -3, 2, roots);  // a quadratic: roots[2] untouched
  expect_roots(roots, {{2, 0}, {1, 0}}, 0);
  EXPECT_EQ(roots[2].re, kUntouched);
}

TEST(PolyRoots, CubicWithRoundingBeyondTheArcCosineRangeStaysFinite) {
  // Three real roots, two of them nearly equal: -q / sqrt(-p^3) rounds to about 1.
  const double r1 = 1.0, r2 = 1.0 + 1e-7, r3 = -2.0 - 1e-7;
  Complex roots[3];
  solve_cubic(1, -(r1 + r2 + r3), r1 * r2 + r1 * r3 + r2 * r3, -r1 * r2 * r3, roots);
  for (const Complex& z : roots) {
    EXPECT_TRUE(std::isfinite(z.re));
    EXPECT_TRUE(std::isfinite(z.im));
  }
  EXPECT_NEAR(roots[0].re + roots[1].re + roots[2].re, r1 + r2 + r3, 1e-9);
}

TEST(PolyRoots, QuarticOrderAndFallback) {
  Complex roots[4];
  solve_quartic(1, -10, 35, -50, 24, roots);
  expect_roots(roots, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, 1e-9);
  // Imaginary parts that are small but not exactly 0 (no refinement is made).
  solve_quartic(1, 0, -5, 0, 4, roots);
  expect_roots(roots, {{2, 0}, {1, 0}, {-1, 0}, {-2, 0}}, 1e-7);
  solve_quartic(1, 0, 0, 0, -16, roots);  // +-2 and +-2i
  for (const Complex& z : roots) {
    const double m = complex_abs(z);
    EXPECT_NEAR(m, 2.0, 1e-9);
  }
  Complex cubic[4] = {{}, {}, {}, {kUntouched, 0}};
  solve_quartic(0, 1, -6, 11, -6, cubic);
  expect_roots(cubic, {{3, 0}, {2, 0}, {1, 0}}, 1e-9);
  EXPECT_EQ(cubic[3].re, kUntouched);
}

TEST(PolyRoots, QuarticRootsSolveThePolynomial) {
  // Every root of a few quartics makes it vanish, also when no root is real (where the
  // first sign choice gives numbers that are no roots) and with two real and two complex.
  struct Case {
    double a, b, c, d, e;
  } cases[] = {{1, -2, 3, -4, 5}, {2, 0, -3, 1, 7}, {1, 1, 1, 1, 1}, {1, -4, 6, -4, 1},
               {1, -3, 4, -6, 4}, {1, 0, 1, 0, -2}, {3, -7, 1, 5, -9}};
  for (const Case& c : cases) {
    Complex roots[4];
    solve_quartic(c.a, c.b, c.c, c.d, c.e, roots);
    for (const Complex& z : roots) {
      // p(z) by Horner in complex arithmetic.
      double re = c.a, im = 0.0;
      for (double k : {c.b, c.c, c.d, c.e}) {
        const double nre = re * z.re - im * z.im + k, nim = re * z.im + im * z.re;
        re = nre;
        im = nim;
      }
      EXPECT_LT(std::hypot(re, im), 1e-6) << c.a << " " << c.b << " " << c.c;
    }
  }
}

}  // namespace
