// NURBS curves: the basis against its defining properties, points and lengths worked out by
// hand (lines, a parabola, circles as rational curves), the sampling rule, the block reader
// with its refusals, and the control points through the rotation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "nc/nc_fixture.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "records/config_tools.h"
#include "records/config_defs.h"
#include "records/nc_codes.h"

namespace {

constexpr double kHalfRoot2 = 0.70710678118654752440;

struct CurveDef {
  int order;
  std::vector<Vec> points;
  std::vector<double> weights;  // empty: all 1
  std::vector<double> knots;
};

void set_curve(const CurveDef& d) {
  NurbsCurveRecord& c = NurbsCurve;
  alloc_nurbs_arrays();
  c.order = d.order;
  c.point_count = int(d.points.size());
  c.knot_count = int(d.knots.size());
  for (auto& a : c.points) a.assign(d.points.size(), 0.0);
  for (size_t i = 0; i < d.points.size(); ++i) {
    for (size_t k = 0; k < 3; ++k) c.points[k][i] = d.points[i][k];
    c.points[3][i] = d.weights.empty() ? 1.0 : d.weights[i];
  }
  c.knots = d.knots;
}

std::vector<NurbsSample> samples(double pitch, bool with_start = false) {
  std::vector<NurbsSample> out;
  for_each_nurbs_sample(pitch, with_start, [&](const NurbsSample& s) {
    out.push_back(s);
    return true;
  });
  return out;
}

void expect_near(const Vec& v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v[0], x, tolerance);
  EXPECT_NEAR(v[1], y, tolerance);
  EXPECT_NEAR(v[2], z, tolerance);
}

struct NurbsTest : NcTest {
  TempDir dir;
  void TearDown() override {
    free_nurbs_arrays();
    NcTest::TearDown();
  }
  // The lines after the first as the NC file, then the first line parsed as a block.
  void read_block(const std::string& first, const std::string& rest) {
    dir.write("block.nc", rest);
    open_nc(dir.file("block.nc"));
    parse(first);
  }
};

TEST_F(NurbsTest, BasisIsAPartitionOfUnityForEveryOrder) {
  std::mt19937 random(25);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 2; k <= 16; ++k) {
    for (int trial = 0; trial < 20; ++trial) {
      const int n = k + int(unit(random) * 6);
      std::vector<double> t(size_t(n + k));
      double knot = 0.0;
      for (double& v : t) {
        if (unit(random) < 0.7) knot += unit(random);  // repeats now and then
        v = knot;
      }
      for (int m = k - 1; m <= n - 1; ++m) {
        if (!(t[size_t(m)] < t[size_t(m) + 1])) continue;
        const double u = t[size_t(m)] + unit(random) * (t[size_t(m) + 1] - t[size_t(m)]);
        double b[16];
        nurbs_basis(k, m, t.data(), u, b);
        double sum = 0.0;
        for (int i = 0; i < k; ++i) {
          EXPECT_GE(b[i], 0.0) << "order " << k;
          sum += b[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << "order " << k << " span " << m;
      }
    }
  }
  // The order-1 function is 1 at the span's end parameter too.
  const double t[] = {0, 0, 1, 1};
  double b[2];
  nurbs_basis(2, 1, t, 1.0, b);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[1], 1.0);
}

TEST_F(NurbsTest, PointsLengthsAndSamplesByHand) {
  // Order 2: the control polygon itself, two legs of 10.
  set_curve({2, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {}, {0, 0, 1, 2, 2}});
  expect_near(nurbs_point(0.5, 1), 5, 0, 0);
  expect_near(nurbs_point(1.5, 2), 10, 5, 0);
  EXPECT_NEAR(nurbs_total_length(), 20.0, 1e-12);
  std::vector<NurbsSample> s = samples(5.0);
  ASSERT_EQ(s.size(), 6u);
  const double third = 10.0 / 3.0;
  const double expected[6][2] = {{third, 0},  {2 * third, 0},  {10, 0},
                                 {10, third}, {10, 2 * third}, {10, 10}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    expect_near(s[i].point, expected[i][0], expected[i][1], 0);
    EXPECT_EQ(s[i].index, int(i) + 1);
    EXPECT_EQ(s[i].span, i < 3 ? 1 : 2);
    EXPECT_EQ(s[i].last, i == 5);
  }
  EXPECT_EQ(s[2].u, 1.0);  // exactly the span's end knot
  EXPECT_EQ(s[5].u, 2.0);
  // The drawing's start of the curve comes first.
  std::vector<NurbsSample> drawn = samples(5.0, true);
  ASSERT_EQ(drawn.size(), 7u);
  EXPECT_EQ(drawn[0].index, 0);
  expect_near(drawn[0].point, 0, 0, 0);

  // Order 3, one Bezier span: (1-u)^2 P0 + 2u(1-u) P1 + u^2 P2.
  set_curve({3, {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}, {}, {0, 0, 0, 1, 1, 1}});
  expect_near(nurbs_point(0.25, 2), 5, 3.75, 0);
  expect_near(nurbs_point(0.5, 2), 10, 5, 0);

  // Order 4 with even control points: x = 30u.
  set_curve({4, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, {}, {0, 0, 0, 0, 1, 1, 1, 1}});
  EXPECT_NEAR(nurbs_total_length(), 30.0, 1e-12);
  s = samples(5.0);
  ASSERT_EQ(s.size(), 7u);  // trunc(30 / 5) + 1
  for (size_t j = 0; j < s.size(); ++j) expect_near(s[j].point, 30.0 * double(j + 1) / 7, 0, 0);

  // A quarter circle of radius 10 as a rational curve.
  set_curve({3, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {1, kHalfRoot2, 1}, {0, 0, 0, 1, 1, 1}});
  expect_near(nurbs_point(0.5, 2), 10 * kHalfRoot2, 10 * kHalfRoot2, 0);
  // The full circle of four such arcs: every sample on the circle.
  set_curve({3,
             {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-10, 10, 0}, {-10, 0, 0}, {-10, -10, 0},
              {0, -10, 0}, {10, -10, 0}, {10, 0, 0}},
             {1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1},
             {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}});
  s = samples(0.5);
  EXPECT_GT(s.size(), 100u);
  for (const NurbsSample& p : s) EXPECT_NEAR(std::hypot(p.point[0], p.point[1]), 10.0, 1e-6);
  EXPECT_NEAR(nurbs_total_length(), 2 * 3.14159265358979 * 10, 0.1);
}

TEST_F(NurbsTest, EmptySpansAddNoLengthAndNoSamples) {
  // Knots 0,0,1,1,2,2: span 2 is empty; spans 1 and 3 are the legs.
  set_curve({2, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {}, {0, 0, 1, 1, 2, 2}});
  EXPECT_NEAR(nurbs_total_length(), 20.0, 1e-12);
  const std::vector<NurbsSample> s = samples(5.0);
  ASSERT_EQ(s.size(), 6u);
  for (const NurbsSample& p : s) EXPECT_NE(p.span, 2);
  EXPECT_EQ(s.back().index, 6);
  // A pitch that is no pitch counts as 1; the step count never overflows.
  EXPECT_EQ(nurbs_span_steps(10.0, 0.0), 11);
  EXPECT_EQ(nurbs_span_steps(10.0, std::nan("")), 11);
  EXPECT_EQ(nurbs_span_steps(1e300, 1e-300), INT_MAX);
  EXPECT_EQ(nurbs_span_steps(std::nan(""), 1.0), 1);
}

TEST_F(NurbsTest, BlockReadsPointsWeightsKnotsAndEndsAfterItsLines) {
  NcMove.end = {1, 2, -3};
  NcModalState.programmed_position = {1, 2, -3};
  read_block("G6.2 P3 X0 Y0 R 1.0 K0 F1200",
             "X10. Y10. R0.5 K0 P5 F50 (X=5)\n"
             "X20. Y0 Z-1. K0\n"
             "K1.\nK1.\nK1.\n"
             "G01 X30.\n");
  const NurbsCurveRecord& c = NurbsCurve;
  EXPECT_EQ(NcModalState.motion, kMotionNurbs);
  EXPECT_EQ(c.allocated, 1);
  EXPECT_EQ(c.order, 3);  // the later P is no order
  EXPECT_EQ(NcModalState.feed, 1200.0);
  ASSERT_EQ(c.point_count, 3);
  ASSERT_EQ(c.knot_count, 6);
  expect_near(nurbs_control_point(0), 0, 0, -3);  // Z from the current position
  expect_near(nurbs_control_point(1), 10, 10, -3);  // Z from the point before, no X=5
  expect_near(nurbs_control_point(2), 20, 0, -1);
  EXPECT_EQ(c.points[3][0], 1.0);
  EXPECT_EQ(c.points[3][1], 0.5);
  EXPECT_EQ(c.points[3][2], 1.0);
  EXPECT_EQ(c.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
  expect_vec(NcMove.end, 20, 0, -1);  // the last control point
  EXPECT_EQ(fetch(), "G01 X30.\n");  // the next block
}

TEST_F(NurbsTest, PointWordsTakeIncrementMirrorAndScaling) {
  struct Case {
    const char* what;
    void (*set_up)();
    Vec first, second;
  } cases[] = {
      {"G91", [] { NcModalState.incremental = 1; }, {6, 4, 0}, {16, 4, 0}},
      {"X mirrored", [] { AxisMapping.axis_reversed[0] = 1; }, {-5, 2, 0}, {-10, 2, 0}},
      {"G51 by 2 about 0", [] {
         CoordTransformState.scaling_on = 1;
         CoordTransformState.common_factor_mode = 1;
         CoordTransformState.scaling_factor = 2.0;
       }, {10, 4, 0}, {20, 4, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_nc_records();
    free_nurbs_arrays();
    NcMove.end = {1, 2, 0};
    NcModalState.programmed_position = {1, 2, 0};
    k.set_up();
    read_block("G6.2 P2 X5. Y2. K0", "X10. K0\nK1.\nK1.\n");
    ASSERT_EQ(NurbsCurve.point_count, 2);
    expect_near(nurbs_control_point(0), k.first[0], k.first[1], k.first[2]);
    expect_near(nurbs_control_point(1), k.second[0], k.second[1], k.second[2]);
  }
}

TEST_F(NurbsTest, RefusedBlocksAreReadToTheirEndAndGiveNoCurve) {
  struct Case {
    const char* what;
    const char* first;
    const char* rest;
  } cases[] = {
      {"order 1", "G6.2 P1 X5. K0", "X10. K0\nK1.\n"},
      {"order 0", "G6.2 P0 X5. K0", "X10. K0\nK1.\n"},
      {"order 17", "G6.2 P17 X5. K0", nullptr},  // 2 points and 17 knot lines
      {"weight 0", "G6.2 P2 X5. K0", "X10. R0 K0\nK1.\nK1.\n"},
      {"weight -1", "G6.2 P2 X5. R-1. K0", "X10. K0\nK1.\nK1.\n"},
      {"falling knot", "G6.2 P2 X5. K1.", "X10. K0\nK1.\nK1.\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_nc_records();
    NcMove.end = {1, 2, 3};
    NcModalState.programmed_position = {1, 2, 3};
    std::string rest = k.rest ? k.rest : "X10. K0\n";
    if (!k.rest)
      for (int i = 0; i < 17; ++i) rest += "K1.\n";
    read_block(k.first, rest + "G01 X30.\n");
    EXPECT_EQ(NurbsCurve.point_count, 0);
    EXPECT_EQ(NurbsCurve.knot_count, 0);
    EXPECT_EQ(nurbs_total_length(), 0.0);
    EXPECT_TRUE(samples(1.0).empty());
    expect_vec(NcMove.end, 1, 2, 3);
    expect_vec(NcModalState.programmed_position, 1, 2, 3);
    EXPECT_EQ(fetch(), "G01 X30.\n");
  }
  // Cut short by the end of the input.
  reset_nc_records();
  read_block("G6.2 P2 X5. K0", "X10. K0\nK1.\n");
  EXPECT_EQ(NurbsCurve.point_count, 0);
  EXPECT_EQ(NcStatus.end_state != 0, true);
}

TEST_F(NurbsTest, ArraysGrowWithTheBlock) {
  std::string rest;
  for (int i = 1; i < 1500; ++i) rest += "X" + std::to_string(i) + ". K0\n";
  rest += "K1.\nK1.\nK1.\nK1.\n";
  read_block("G6.2 X0 Y0 K0", rest);
  ASSERT_EQ(NurbsCurve.point_count, 1500);
  EXPECT_EQ(NurbsCurve.knot_count, 1504);
  expect_near(nurbs_control_point(1499), 1499, 0, 0);
  // Knots 0 (1500 times) then 1 (4 times): one span, 1499 mm long.
  EXPECT_GT(nurbs_total_length(), 0.0);
  free_nurbs_arrays();
  EXPECT_EQ(NurbsCurve.allocated, 0);
  EXPECT_TRUE(NurbsCurve.knots.empty());
}

// Under "PRE READ" the line source hands a cancelling or buffered state its last line
// again; a NURBS block reads its own lines from the file all the same.
TEST_F(NurbsTest, BlockLinesComeFromTheFileWhateverTheLookAhead) {
  ControllerDef.pre_read = 5;
  for (int state : {kCompActive, kCompCancelRead, kCompFinalCancel}) {
    SCOPED_TRACE(state);
    CutterCompState.state = state;
    CutterCompState.lookahead_active = 1;
    CutterCompState.lookahead_count = 3;
    CutterCompState.lookahead_index = 1;
    NcSourceState.file_line = 0;
    read_block("G132 X0 Y0 Q0", "X1. Q0\nX2. Q0\nX3. Q0\nQ1.\nQ1.\nQ1.\nQ1.\nG01 X5.\n");
    EXPECT_EQ(NurbsCurve.point_count, 4);
    EXPECT_EQ(NurbsCurve.knot_count, 8);
    expect_near(nurbs_control_point(3), 3, 0, 0);
    EXPECT_EQ(NcSourceState.file_line, 7);
    std::fclose(NcSourceState.nc_file);
    NcSourceState.nc_file = nullptr;
  }
}

TEST_F(NurbsTest, ControlPointListTurnsLikeTheSamples) {
  parse("G17 G68 X0 Y0 R90.");
  ASSERT_EQ(CoordTransformState.rotation_state, 2);
  set_curve({2, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {}, {0, 0, 1, 2, 2}});
  NcBlockWords.g_code = 6;
  // The samples as cut: each through make_path_move from the tool position.
  // The turn has made its path move to the last control point; the chords start from the
  // tool position before the block.
  PathMove.start = {1, 2, 3};
  PathMove.end = {-10, 10, 0};
  begin_nurbs_path_moves();
  Vec last{};
  std::vector<Vec> starts;
  for_each_nurbs_sample(5.0, false, [&](const NurbsSample& s) {
    make_nurbs_sample_path_move(s.point);
    starts.push_back(PathMove.start);
    const Vec expected = starts.size() == 1 ? Vec{1, 2, 3} : last;
    EXPECT_EQ(PathMove.start, expected);
    last = PathMove.end;
    return true;
  });
  EXPECT_EQ(starts.size(), 6u);
  // The check turns the control points in place instead.
  transform_point_list();
  expect_near(nurbs_control_point(1), 0, 10, 0, 1e-9);
  expect_near(nurbs_control_point(2), -10, 10, 0, 1e-9);
  const Vec end = nurbs_control_point(2);
  expect_near(last, end[0], end[1], end[2], 1e-9);

  // The check's extents: the turned control points as tool-tip points.
  CurrentTool.shift = 2.0f;
  CutterCompState.length_mode = 1;
  CutterCompState.length_offset = 10.0;
  WorkOffsets.total = {1, 2, 3};
  const std::vector<Vec> extents = nurbs_extent_points();
  ASSERT_EQ(extents.size(), 3u);
  expect_near(extents[0], 1, 2, 11, 1e-9);
  expect_near(extents[1], 1, 12, 11, 1e-9);
  expect_near(extents[2], -9, 12, 11, 1e-9);
  CutterCompState.length_mode = 0;
  expect_near(nurbs_extent_points()[2], -9, 12, 1, 1e-9);
}

}  // namespace

namespace {

using NurbsReachTest = NurbsTest;

// The Bezier hull of a section of a span holds the curve there: random rational curves of
// every order, random sections, points of the section within the hull's bounding box.
TEST_F(NurbsReachTest, SegmentHullHoldsTheCurveSection) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 2; k <= 16; k += 2) {
    SCOPED_TRACE(k);
    const int n = k + 2;
    CurveDef d{k, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
      d.points.push_back({unit(random) * 100 - 50, unit(random) * 100 - 50, unit(random) * 10});
      d.weights.push_back(0.2 + unit(random) * 3);
    }
    for (int i = 0; i < n + k; ++i) d.knots.push_back(i < k ? 0.0 : i >= n ? 3.0 : i - k + 1.0);
    set_curve(d);
    for (int m = k - 1; m <= n - 1; ++m) {
      const double u0 = d.knots[size_t(m)], u1 = d.knots[size_t(m) + 1];
      const double a = u0 + (u1 - u0) * unit(random) * 0.5, b = a + (u1 - a) * unit(random);
      const auto hull = nurbs_segment_hull(m, a, b);
      ASSERT_EQ(hull.size(), size_t(k));
      expect_near(hull.front(), nurbs_point(a, m)[0], nurbs_point(a, m)[1], nurbs_point(a, m)[2],
                  1e-9);
      expect_near(hull.back(), nurbs_point(b, m)[0], nurbs_point(b, m)[1], nurbs_point(b, m)[2],
                  1e-9);
      for (int i = 0; i <= 20; ++i) {
        const Vec p = nurbs_point(a + (b - a) * i / 20.0, m);
        for (size_t x = 0; x < 3; ++x) {
          double lo = HUGE_VAL, hi = -HUGE_VAL;
          for (const Vec& h : hull) lo = std::min(lo, h[x]), hi = std::max(hi, h[x]);
          EXPECT_GE(p[x], lo - 1e-9);
          EXPECT_LE(p[x], hi + 1e-9);
        }
      }
    }
  }
}

// A reach test skips runs of samples without moving the others: every sample visited has
// the parameter and point of the full rule, the passed runs lie outside the test's box,
// and the count covers them all.
TEST_F(NurbsReachTest, SamplesOutsideTheReachArePassedOverAndTheRestKeepTheirPlaces) {
  set_curve({3, {{0, 0, 0}, {20, 400, 0}, {40, 0, 0}, {60, -300, 5}, {80, 0, 0}}, {1, 2, 1, 0.5, 1},
             {0, 0, 0, 1, 2, 3, 3, 3}});
  const std::vector<NurbsSample> full = samples(0.5);
  ASSERT_GT(full.size(), 1000u);
  const auto inside = [](const Vec& p) { return p[1] > -10.0 && p[1] < 10.0; };
  std::vector<NurbsSample> kept;
  const int count = for_each_nurbs_sample(
      0.5, false,
      [&](const NurbsSample& s) {
        kept.push_back(s);
        return true;
      },
      [&](const std::vector<Vec>& hull) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (const Vec& h : hull) lo = std::min(lo, h[1]), hi = std::max(hi, h[1]);
        return hi > -10.0 && lo < 10.0;
      });
  EXPECT_EQ(count, int(full.size()));
  EXPECT_LT(kept.size(), full.size() / 4);
  ASSERT_TRUE(kept.back().last);
  EXPECT_EQ(kept.back().passed, 0);
  int previous = 0;
  for (const NurbsSample& s : kept) {
    ASSERT_GT(s.index, previous);
    const NurbsSample& f = full[size_t(s.index) - 1];
    EXPECT_EQ(s.u, f.u);
    EXPECT_EQ(s.point, f.point);
    EXPECT_EQ(s.span, f.span);
    EXPECT_EQ(s.step, f.step);
    if (s.passed > 0) {
      EXPECT_EQ(s.index - previous, s.passed);
      for (int i = previous + 1; i < s.index; ++i) EXPECT_FALSE(inside(full[size_t(i) - 1].point));
    } else {
      EXPECT_EQ(s.index, previous + 1);
    }
    previous = s.index;
  }
  EXPECT_EQ(previous, int(full.size()));
  // Every sample inside the box is visited by itself.
  for (const NurbsSample& f : full)
    if (inside(f.point)) {
      bool seen = false;
      for (const NurbsSample& s : kept) seen = seen || (s.index == f.index && s.passed == 0);
      EXPECT_TRUE(seen) << f.index;
    }
}

// A span some 2e11 long gives INT_MAX samples; with a reach test only the few near the
// box are evaluated.
TEST_F(NurbsReachTest, AFarControlPointCostsOnlyTheSamplesNearTheBox) {
  set_curve({3, {{20, 0, 0}, {30, 109999999999., 0}, {40, 0, 0}}, {}, {0, 0, 0, 1, 1, 1}});
  int visits = 0;
  const int count = for_each_nurbs_sample(
      5.0, false,
      [&](const NurbsSample&) {
        ++visits;
        return true;
      },
      [](const std::vector<Vec>& hull) {
        double lo = HUGE_VAL;
        for (const Vec& h : hull) lo = std::min(lo, h[1]);
        return lo < 20.0;
      });
  EXPECT_EQ(count, INT_MAX);
  EXPECT_LT(visits, 2000);
}

}  // namespace
