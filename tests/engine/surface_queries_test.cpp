// Surface queries against a brute force that examines every node of the grid and computes
// the tool's underside itself (closed forms for flat, ball and bull cutters; the neck,
// holder and attachment zones as the clearance query defines them), on seeded random
// grids with spikes, a non-zero origin, a work offset and a tool shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_records.h"
#include "config/tool_table.h"
#include "engine/surface_queries.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

using std::numbers::pi;
constexpr double kNone = -9999999.0;

// The columns (or rows) of [lo, hi]: ceil(lo / p) to trunc(hi / p), clamped.
bool node_span(double lo, double hi, double p, int last, int& a, int& b) {
  a = std::max(0, int(std::ceil(lo / p)));
  b = std::min(last, int(std::trunc(hi / p)));
  return a <= b;
}

// One tool case: how to make it current and its underside as the brute force sees it.
// h(d, dx, dy): d the distance reduced by the clearance margin (not below 0), dx and dy
// the raw offsets; nullopt where no part of the tool is.
struct ToolCase {
  std::string name;
  int arbor_switch;
  std::function<void()> make_current;
  std::function<std::optional<double>(double d, double dx, double dy)> h;
  double reach;  // the query's reach, by its table
};

double ball_h(double R, double d) { return R - std::sqrt(std::max(0.0, R * R - d * d)); }
double bull_h(double R, double r, double d) {
  const double u = d - (R - r);
  return u <= 0.0 ? 0.0 : r - std::sqrt(std::max(0.0, r * r - u * u));
}

class SurfaceQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_records();
    DmfDataSettings.keep_undo_copy = 0;
    DmfDataSettings.keep_line_numbers = 0;
    ASSERT_EQ(alloc_tool_table(), 1);
  }
  void TearDown() override { reset_engine_records(); }

  // An nx by ny grid (nx != ny) of the given pitch and origin at height `top`.
  static void make_grid(int nx, int ny, double pitch, double ox, double oy, float top) {
    set_grid_geometry(nx, ny, pitch, ox, oy);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    std::fill(WorkModel.heights, WorkModel.heights + WorkModel.node_count, top);
    WorkModel.top_z = top;
    WorkModel.state = 1;
  }
  // Random heights in [0, 8] with `spikes` nodes raised to [15, spike_top].
  static void randomise(unsigned seed, int spikes, float spike_top) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> base(0.0f, 8.0f), spike(15.0f, spike_top);
    std::uniform_int_distribution<int> node(0, WorkModel.node_count - 1);
    for (int i = 0; i < WorkModel.node_count; ++i) WorkModel.heights[i] = base(rng);
    for (int i = 0; i < spikes; ++i) WorkModel.heights[node(rng)] = spike(rng);
    WorkModel.state = 2;
  }
  static float& node(int c, int r) { return WorkModel.heights[r * WorkModel.nx + c]; }

  static void put(int pocket, const ToolRecord& t, const ToolLength& l = {},
                  const ArborRecord& a = {}) {
    ToolTable.tools[size_t(pocket)] = t;
    ToolTable.lengths[size_t(pocket)] = l;
    ToolTable.arbors[size_t(pocket)] = a;
  }
  static ToolRecord tool(int type, float d, float r) {
    ToolRecord t;
    t.defined = 1;
    t.type = type;
    t.diameter = d;
    t.corner_radius = r;
    t.corner_height = type == 1 ? r : 0.0f;
    t.edge_length = 20;
    return t;
  }
  // Makes the tool current and refreshes its margins as a run start does (the neck and
  // shank check radii then follow the finished profile).
  static void use(const ToolRecord& t, const ToolLength& l = {}, const ArborRecord& a = {}) {
    put(1, t, l, a);
    set_current_tool(1, 0, 0.0);
    set_tool_clearance_margins();
  }

  // The clearance height by brute force: every node of the query's box, by the case's h.
  static double brute_clearance(const ToolCase& tc, double x, double y, double z) {
    const WorkModelRecord& w = WorkModel;
    double best = float(z);
    int c0, c1, r0, r1;
    if (!node_span(x - tc.reach, x + tc.reach, w.pitch, w.last_col, c0, c1) ||
        !node_span(y - tc.reach, y + tc.reach, w.pitch, w.last_row, r0, r1))
      return best;
    const double margin = ToolProfile.tool_clearance_margin;
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        const double dx = x - c * w.pitch, dy = y - r * w.pitch;
        const double d = std::max(std::hypot(dx, dy) - margin, 0.0);
        if (auto h = tc.h(d, dx, dy)) best = std::max(best, double(node(c, r)) - *h);
      }
    }
    return best;
  }
};

// ---- the tools ----

// Cutting part only (arbor switch 0): flat, ball and bull, with a clearance margin.
std::vector<ToolCase> cutting_cases() {
  auto within = [](double R, std::function<double(double)> f) {
    return [R, f](double d, double, double) -> std::optional<double> {
      if (d > R) return std::nullopt;
      return f(d);
    };
  };
  return {
      {"flat", 0, [] {}, within(3.0, [](double) { return 0.0; }), 0},
      {"ball", 0, [] {}, within(3.0, [](double d) { return ball_h(3.0, d); }), 0},
      {"bull", 0, [] {}, within(4.0, [](double d) { return bull_h(4.0, 1.5, d); }), 0},
  };
}

// A LENGTH2 ball with an ARBOR of two sections, at arbor switch 3; with an attachment.
// Check radii grow by the pitch ("LENGTH TYPE" TYPE1): g(rho) = sqrt((rho + p)^2 + p^2/4).
ToolCase holder_case(double pitch, bool attachment) {
  const double R = 3.0, L0 = 40, L1 = 12, L2 = 3, S = 5.0;
  const double cre = std::sqrt((R + pitch) * (R + pitch) + pitch * pitch / 4);
  const double shank_slope = L2 / (S - R);
  ToolCase tc;
  tc.name = attachment ? "holder+attachment" : "holder";
  tc.arbor_switch = 3;
  tc.reach = attachment ? 50.0 : 20.0;
  tc.h = [=](double d, double dx, double dy) -> std::optional<double> {
    if (d <= R) return ball_h(R, d);
    if (d <= S) return d <= cre ? L1 : L1 + shank_slope * (d - cre);
    if (d <= 10.0) return L0;
    if (d <= 20.0) return L0 + 15.0;
    if (!attachment) return std::nullopt;
    const double m = std::max(std::fabs(dx), std::fabs(dy));
    if (m > 50.0) return std::nullopt;
    return m <= 30.0 ? 80.0 : 100.0;  // bottoms: the holder top, then + 20
  };
  return tc;
}

// A LENGTH3 bull (neck cone of 10 degrees, shank cone of 30 degrees) at arbor switch 3
// without an arbor: the neck variant of both cones.
ToolCase neck_case(double pitch) {
  const double R = 3.0, L1 = 10, L2 = 4;
  const double neck_slope = 1.0 / std::tan(10.0 * pi / 180);
  const double shank_slope = 1.0 / std::tan(30.0 * pi / 180);
  const double neck_r = R + L2 / neck_slope, S = 6.0;
  auto g = [pitch](double rho) {
    return std::sqrt((rho + pitch) * (rho + pitch) + pitch * pitch / 4);
  };
  const double cre = g(R), crn = g(neck_r);
  ToolCase tc;
  tc.name = "neck";
  tc.arbor_switch = 3;
  tc.reach = S;
  tc.h = [=](double d, double, double) -> std::optional<double> {
    if (d <= R) return bull_h(R, 1.0, d);
    if (d <= neck_r) return d <= cre ? L1 : L1 + neck_slope * (d - cre);
    if (d <= S) return d <= crn ? L1 + L2 : L1 + L2 + shank_slope * (d - crn);
    return std::nullopt;
  };
  return tc;
}

TEST_F(SurfaceQueriesTest, FlatTopRaisesTheTipToTheTopOnly) {
  make_grid(21, 13, 1.0, 0, 0, 30.0f);
  use(tool(2, 6, 0));
  const double at0[3] = {10, 6, 0}, at40[3] = {10, 6, 40};
  EXPECT_FLOAT_EQ(tool_clearance_height_at(at0), 30.0f);
  EXPECT_FLOAT_EQ(tool_clearance_height_at(at40), 40.0f);
}

TEST_F(SurfaceQueriesTest, SpikeRaisesTheTipByTheUndersideAtItsDistance) {
  make_grid(21, 13, 1.0, 0, 0, 0.0f);
  DefineSettings.tool_clearance_mode = 2;  // a margin of 0.5 as a number
  DefineSettings.tool_clearance = 0.5;
  use(tool(1, 10, 5));
  ASSERT_DOUBLE_EQ(ToolProfile.tool_clearance_margin, 0.5);
  node(13, 6) = 20.0f;  // 3.5 from (9.5, 6): d = 3, h = 5 - 4 = 1
  const double p[3] = {9.5, 6, -5};
  EXPECT_NEAR(tool_clearance_height_at(p), 19.0, 1e-5);
  // From the running start of the sampled query the rise keeps its precision.
  const double low[3] = {9.5, 6, -9999999.0};
  EXPECT_NEAR(tool_clearance_height_at(low), 19.0, 1e-5);
}

TEST_F(SurfaceQueriesTest, ClearanceHeightAgreesWithBruteForce) {
  struct Grid {
    int nx, ny;
    double pitch;
  } grids[] = {{23, 17, 0.5}, {9, 31, 0.25}, {2, 3, 1.0}};
  std::vector<ToolCase> cases = cutting_cases();
  cases.push_back(holder_case(0.5, false));
  cases.push_back(holder_case(0.5, true));
  cases.push_back(neck_case(0.5));
  unsigned seed = 1;
  for (const Grid& g : grids) {
    for (ToolCase tc : cases) {
      SCOPED_TRACE(tc.name + " on " + std::to_string(g.nx) + "x" + std::to_string(g.ny));
      reset_engine_records();
      DmfDataSettings.keep_undo_copy = DmfDataSettings.keep_line_numbers = 0;
      ASSERT_EQ(alloc_tool_table(), 1);
      make_grid(g.nx, g.ny, g.pitch, -3.2, 5.7, 0.0f);
      randomise(seed++, 6, tc.arbor_switch ? 130.0f : 40.0f);
      WorkModel.pitch = 0.5;  // the check radii of the cases assume a pitch of 0.5
      CheckModes.arbor = tc.arbor_switch;
      DefineSettings.tool_clearance_mode = 2;
      DefineSettings.tool_clearance = 0.25;
      if (tc.name == "flat") use(tool(2, 6, 0));
      else if (tc.name == "ball") use(tool(1, 6, 3));
      else if (tc.name == "bull") use(tool(3, 8, 1.5f));
      else if (tc.name == "neck") {
        ToolLength l{3, {40, 10, 4, 10, 30, 12}};
        use(tool(3, 6, 1), l);
      } else {
        if (tc.name == "holder+attachment") {
          MachineDef.attachment_count = 1;
          MachineDef.attachment_numbers[0] = 1;
          MachineDef.initial_attachment = 1;
          MachineDef.attachment_shapes[1] = {1, 0, 2, {60, 100}, {20, 30}};
        }
        ArborRecord a;
        a.present = 1;
        a.count = 2;
        a.diameters = {20, 40};
        a.lengths = {15, 25};
        use(tool(1, 6, 3), ToolLength{2, {40, 12, 3, 0, 0, 10}}, a);
      }
      WorkModel.pitch = g.pitch;
      if (tc.reach == 0) tc.reach = ToolProfile.edge_radius + 0.25;
      ASSERT_EQ(ToolProfile.attachment_check, tc.name == "holder+attachment" ? 1 : 0);

      std::mt19937 rng(seed * 7919u);
      const double w = WorkModel.last_col * g.pitch, h = WorkModel.last_row * g.pitch;
      const double around = tc.reach > 20.0 ? 55.0 : 8.0;  // the attachment reaches 50
      std::uniform_real_distribution<double> px(-around, w + around), py(-around, h + around),
          pz(-5.0, 140.0);
      std::vector<std::array<double, 3>> points = {
          {0, 0, 0}, {w, h, 1}, {w, 0.3, 2}, {0, h / 2, -1}, {-0.2, -0.1, 0},
          {-1.5, h / 3, 0}, {w + 2.0, h + 2.0, 0}, {-100, -100, 3}, {w + 100, 2, 4}};
      for (int i = 0; i < 600; ++i) points.push_back({px(rng), py(rng), pz(rng)});
      for (const auto& p : points) {
        SCOPED_TRACE("at " + std::to_string(p[0]) + ", " + std::to_string(p[1]));
        EXPECT_NEAR(tool_clearance_height_at(p.data()), brute_clearance(tc, p[0], p[1], p[2]),
                    1e-4);
      }
    }
  }
}

TEST_F(SurfaceQueriesTest, ColumnRangeTruncatesTowardZero) {
  // An "ARBOR3" holder whose last section has no taper flag reaches beyond the query's
  // reach (holder_radius[n], 10 here, against 20). From X -10.5 the columns of
  // [-20.5, -0.5] run to trunc(-0.5) = 0, so column 0 is examined and the holder section
  // at 10.5 lifts the tip; a floor would have missed the grid.
  make_grid(6, 5, 1.0, 0, 0, 0.0f);
  CheckModes.arbor = 3;
  ArborRecord a;
  a.present = 1;
  a.kind = 2;
  a.count = 1;
  a.diameters = {20, 40};
  a.lengths = {15};
  use(tool(1, 6, 3), ToolLength{1, {40, 12, 0, 0, 0, 0}}, a);
  ASSERT_DOUBLE_EQ(surface_query_reach(), 10.0);
  node(0, 2) = 100.0f;
  const double p[3] = {-10.5, 2, 0};
  EXPECT_FLOAT_EQ(tool_clearance_height_at(p), 45.0f);  // 100 - (40 + 15)
  const double q[3] = {-11.5, 2, 0};  // trunc(-1.5) = -1: no column
  EXPECT_FLOAT_EQ(tool_clearance_height_at(q), 0.0f);
}

// ---- find_node_above_level ----

TEST_F(SurfaceQueriesTest, FirstNodeAboveLevelInRowMajorOrder) {
  make_grid(12, 9, 0.5, 10.0, -4.0, 2.0f);
  WorkOffsets.total = {1.5, -2.0, 3.0};
  CurrentTool.shift = 0.5f;
  // level = 3 - 0.5 + z; nodes at (c, r) above it, in an order unlike row-major.
  node(7, 5) = 9.0f;
  node(3, 6) = 9.0f;
  node(9, 4) = 7.5f;
  auto program_xy = [](int c, int r) {
    return std::array<double, 2>{10.0 + c * 0.5 - 1.5, -4.0 + r * 0.5 + 2.0};
  };
  const auto lo = program_xy(0, 0), hi = program_xy(11, 8);
  double out[2] = {};
  ASSERT_EQ(find_node_above_level(lo.data(), hi.data(), 4.0, out), 1);  // level 6.5
  EXPECT_DOUBLE_EQ(out[0], program_xy(9, 4)[0]);
  EXPECT_DOUBLE_EQ(out[1], program_xy(9, 4)[1]);
  ASSERT_EQ(find_node_above_level(hi.data(), lo.data(), 5.0, out), 1);  // level 7.5: not 7.5
  EXPECT_DOUBLE_EQ(out[0], program_xy(7, 5)[0]);
  EXPECT_DOUBLE_EQ(out[1], program_xy(7, 5)[1]);
  EXPECT_EQ(find_node_above_level(lo.data(), hi.data(), 6.5, out), 0);  // level 9: equal

  // The same against every node by brute force, rectangles partly off the grid.
  randomise(5, 4, 30.0f);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(4.0, 20.0), y(-8.0, 6.0), z(-3.0, 30.0);
  for (int i = 0; i < 400; ++i) {
    const double a[2] = {x(rng), y(rng)}, b[2] = {x(rng), y(rng)}, level_z = z(rng);
    const float level = float(3.0 - 0.5 + level_z);
    int expect = 0;
    std::array<double, 2> first{};
    int c0, c1, r0, r1;
    const double gx0 = std::min(a[0], b[0]) + 1.5 - 10.0, gx1 = std::max(a[0], b[0]) + 1.5 - 10.0;
    const double gy0 = std::min(a[1], b[1]) - 2.0 + 4.0, gy1 = std::max(a[1], b[1]) - 2.0 + 4.0;
    if (node_span(gx0, gx1, 0.5, 11, c0, c1) && node_span(gy0, gy1, 0.5, 8, r0, r1)) {
      for (int r = r0; r <= r1 && !expect; ++r)
        for (int c = c0; c <= c1 && !expect; ++c)
          if (node(c, r) > level) expect = 1, first = program_xy(c, r);
    }
    ASSERT_EQ(find_node_above_level(a, b, level_z, out), expect) << i;
    if (expect) {
      EXPECT_NEAR(out[0], first[0], 1e-9);
      EXPECT_NEAR(out[1], first[1], 1e-9);
    }
  }
}

TEST_F(SurfaceQueriesTest, NoNodeWithoutWorkInPathDisplayOrOffTheGrid) {
  make_grid(12, 9, 1.0, 0, 0, 30.0f);
  const double a[2] = {0, 0}, b[2] = {11, 8}, off_a[2] = {-20, -20}, off_b[2] = {-1, 3};
  double out[2] = {};
  EXPECT_EQ(find_node_above_level(a, b, 0.0, out), 1);
  EXPECT_EQ(find_node_above_level(off_a, off_b, 0.0, out), 0);
  RunState.run_mode = kRunResult;
  EXPECT_EQ(find_node_above_level(a, b, 0.0, out), 1);
  for (int mode : {kRunToolTipPath, kRunCommandPointPath}) {
    RunState.run_mode = mode;
    EXPECT_EQ(find_node_above_level(a, b, 0.0, out), 0) << mode;
  }
  RunState.run_mode = kRunReal;
  WorkModel.state = 0;
  EXPECT_EQ(find_node_above_level(a, b, 0.0, out), 0);
}

// ---- max_surface_height_along_move ----

TEST_F(SurfaceQueriesTest, AlongMoveSamplesAxisMovesAndBoxesObliqueOnes) {
  make_grid(31, 22, 0.5, 2.0, -1.0, 0.0f);
  randomise(21, 8, 40.0f);
  WorkOffsets.total = {-1.0, 0.5, 7.0};
  CurrentTool.shift = 2.0f;
  DefineSettings.move_pitch = 0.7;
  DefineSettings.tool_clearance_mode = 2;
  DefineSettings.tool_clearance = 0.25;
  use(tool(1, 4, 2));
  ToolCase ball{"ball", 0, [] {}, nullptr, 2.25};
  ball.h = [](double d, double, double) -> std::optional<double> {
    if (d > 2.0) return std::nullopt;
    return ball_h(2.0, d);
  };
  auto gx = [](double x) { return x - 1.0 - 2.0; };
  auto gy = [](double y) { return y + 0.5 + 1.0; };

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(-6.0, 24.0), y(-8.0, 16.0), z(-10.0, 60.0);
  for (int i = 0; i < 200; ++i) {
    double a[3] = {x(rng), y(rng), z(rng)}, b[3] = {x(rng), y(rng), z(rng)};
    if (i % 3 == 0) b[0] = a[0];
    else if (i % 3 == 1) b[1] = a[1];
    if (i % 17 == 0) b[0] = a[0], b[1] = a[1];  // pure Z
    double expect;
    if (a[0] == b[0] || a[1] == b[1]) {
      const int n = std::max(1, int(std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) / 0.7)));
      expect = kNone;
      for (int k = 0; k <= n; ++k) {
        const double f = double(k) / n;
        const double sx = gx(a[0]) + f * (gx(b[0]) - gx(a[0]));
        const double sy = gy(a[1]) + f * (gy(b[1]) - gy(a[1]));
        expect = std::max(expect, brute_clearance(ball, k == n ? gx(b[0]) : sx,
                                                  k == n ? gy(b[1]) : sy, kNone));
      }
    } else {
      int c0, c1, r0, r1;
      const double reach = 2.25;
      if (!node_span(std::min(gx(a[0]), gx(b[0])) - reach, std::max(gx(a[0]), gx(b[0])) + reach,
                     0.5, 30, c0, c1) ||
          !node_span(std::min(gy(a[1]), gy(b[1])) - reach, std::max(gy(a[1]), gy(b[1])) + reach,
                     0.5, 21, r0, r1)) {
        expect = float(std::max(a[2], b[2]));
      } else {
        expect = kNone;
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c) expect = std::max(expect, double(node(c, r)));
      }
    }
    EXPECT_NEAR(max_surface_height_along_move(a, b), expect, 1e-4) << "move " << i;
  }
}

TEST_F(SurfaceQueriesTest, AlongMoveEdgeCases) {
  make_grid(21, 13, 1.0, 0, 0, 0.0f);
  DefineSettings.move_pitch = 1.0;
  use(tool(1, 6, 3));
  node(10, 6) = 20.0f;
  node(1, 1) = 50.0f;  // far from the oblique move's box corner: still its highest node
  // A pure Z move samples its point twice: the clearance height there.
  const double za[3] = {12, 6, 40}, zb[3] = {12, 6, -5};
  EXPECT_NEAR(max_surface_height_along_move(za, zb), 20.0 - ball_h(3, 2), 1e-5);
  // An oblique move returns the highest node of its grown box, touched or not.
  const double oa[3] = {3, 3, 0}, ob[3] = {15, 9, 0};
  EXPECT_FLOAT_EQ(max_surface_height_along_move(oa, ob), 50.0f);
  // Off the grid: no sample hits (-9999999); an oblique box gives the larger program Z.
  WorkOffsets.total = {0, 0, 100};  // the oblique answer is not converted
  const double fa[3] = {-50, 3, 7}, fb[3] = {-40, 3, 9};
  EXPECT_FLOAT_EQ(max_surface_height_along_move(fa, fb), float(kNone));
  const double ga[3] = {-50, 3, 7}, gb[3] = {-40, 5, 9};
  EXPECT_FLOAT_EQ(max_surface_height_along_move(ga, gb), 9.0f);
}

TEST_F(SurfaceQueriesTest, MovePitchNotAboveZeroCountsAsOne) {
  for (double pitch : {0.0, -2.0}) {
    DefineSettings.move_pitch = pitch;
    EXPECT_EQ(effective_move_pitch(), 1.0);
    EXPECT_EQ(step_count(10.0, pitch), 10);
  }
  EXPECT_EQ(step_count(10.0, 3.0), 4);
  EXPECT_EQ(step_count(0.0, 3.0), 1);
  EXPECT_EQ(step_count(1e300, 1e-300), INT32_MAX);
  EXPECT_EQ(step_count(std::nan(""), 1.0), 1);

  // Along a move: a zero pitch samples every 1 mm instead of dividing by zero.
  make_grid(21, 13, 1.0, 0, 0, 0.0f);
  use(tool(2, 1, 0));  // reach 0.5: only the node under each sample counts
  node(7, 3) = 5.0f;   // reached only by the sample at X 7 of a 1-mm sampling
  DefineSettings.move_pitch = 0.0;
  const double a[3] = {0, 3, 0}, b[3] = {20, 3, 0};
  EXPECT_FLOAT_EQ(max_surface_height_along_move(a, b), 5.0f);
}

}  // namespace
