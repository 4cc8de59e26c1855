// The whole-move cut against a brute force of its own: every node takes the lowest height
// of the tool's underside over the continuous path (closed forms for horizontal lines and
// XY arcs, a ternary search for ball ramps, dense sampling for XZ/YZ arcs); nodes the move
// does not reach, or that lie behind its start, keep their bytes.
#include <numbers>
#include <random>

#include "engine/cut_fixture.h"
#include "engine/cut_move_fast.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc_codes.h"

namespace {

// Serves as the expected height of a node the move must not change, and as the starting value when
// a lowest height is searched for.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;
// With the 0.5 pitch the nodes span X 0 to 40 and Y 0 to 36, so the moves below must stay near
// that range to test anything.
constexpr int kNx = 81, kNy = 73;
constexpr double kPitch = 0.5;

// One programmed move with full XYZ points. The centre, radius and sweep (in radians) matter for
// arcs only, and the radius may be negative.
struct Move {
  const char* name;
  int motion, plane;  // plane 17, 18 or 19
  std::array<double, 3> s, e, c;
  double start_radius = 0.0, sweep = 0.0;
};

// Each case builds the grid, sets the tool, dents the work if wanted, sets the move, takes the
// snapshot, runs and then compares. The snapshot has to follow the dents, or they would count as
// changes made by the cut.
class CutMoveFastTest : public CutTest {
 protected:
  std::vector<float> before_h;
  std::vector<uint8_t> before_c;
  std::vector<int32_t> before_l;

  static void set_plane(int plane) {
    NcModalState.plane = plane;
    // Each row holds the two in-plane axes and then the normal, 0 being X. Plane 18 gives row 1:
    // first axis Z, second X, normal Y.
    const int a[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    const int k = plane - kPlaneXY;
    NcModalState.plane_axis_1 = a[k][0];
    NcModalState.plane_axis_2 = a[k][1];
    NcModalState.normal_axis = a[k][2];
  }

  static void set_move(const Move& m) {
    NcModalState.motion = m.motion;
    set_plane(m.plane);
    PathMove.start = m.s;
    PathMove.end = m.e;
    PathMove.centre = m.c;
    NcMove.start_radius = m.start_radius;
    // The end radius equals the start radius, so every arc set here is a true circle.
    NcMove.end_radius = m.start_radius;
    NcMove.sweep = m.sweep;
    const int a1 = NcModalState.plane_axis_1, a2 = NcModalState.plane_axis_2;
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    // A negative radius flips both unit directions, so radius times direction still leads from the
    // centre to the point. With -9 and a start 9q from the centre in X, the direction is -q and
    // the product is 9q again.
    const double r0 = std::fabs(m.start_radius), sg = m.start_radius < 0 ? -1.0 : 1.0;
    // Lines have radius 0; their directions stay zero and nothing is divided by it.
    if (r0 > 0) {
      u[a1] = sg * (m.s[size_t(a1)] - m.c[size_t(a1)]) / r0;
      u[a2] = sg * (m.s[size_t(a2)] - m.c[size_t(a2)]) / r0;
      v[a1] = sg * (m.e[size_t(a1)] - m.c[size_t(a1)]) / r0;
      v[a2] = sg * (m.e[size_t(a2)] - m.c[size_t(a2)]) / r0;
    }
    NcMove.start_dir = {u[0], u[1], u[2]};
    NcMove.end_dir = {v[0], v[1], v[2]};
  }

  void snapshot() {
    const size_t n = size_t(kNx) * kNy;
    before_h.assign(WorkModel.heights, WorkModel.heights + n);
    before_c.assign(WorkModel.cells, WorkModel.cells + n);
    before_l.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
  }

  // Needs the grid, tool and move in place, because the context is built from them first. The
  // result is 0 when the whole move was cut and -1 when it was refused.
  static int run(int run_mode = kRunResult) {
    build_cut_context();
    const WorkModelRecord& w = WorkModel;
    return cut_move_fast(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col,
                         w.last_row, w.pitch, run_mode);
  }

  // Random dents between `low` and the top.
  static void dent(double low, double top, unsigned seed) {
    // A fixed seed repeats the same dents on each run, so a failing node can be reproduced.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> depth(low, top);
    std::bernoulli_distribution pick(0.4);
    for (int i = 0; i < kNx * kNy; ++i)
      if (pick(rng)) WorkModel.heights[i] = float(depth(rng));
  }

  // Compares the grid with `expected` (+inf: the node keeps its bytes); `either` nodes
  // lie on a boundary of the rule and may go both ways.
  void check(const std::vector<double>& expected, const std::vector<char>& either,
             uint8_t pen, bool mark_allowed) {
    int lowered = 0, bad = 0;
    // Stops after five wrong nodes, so that one broken move does not flood the log.
    for (int i = 0; i < kNx * kNy && bad < 5; ++i) {
      const double e = expected[size_t(i)];
      const float h = WorkModel.heights[i];
      if (either[size_t(i)]) continue;
      // The node must drop only if the expected height is clearly below the old one. Within 1e-4
      // of the old height either outcome is accepted: with 20 before and 19.99995 expected,
      // rounding to float may decide it.
      if (e < before_h[size_t(i)] - 1e-4) {
        ++lowered;
        const uint8_t cell = WorkModel.cells[i];
        const bool cell_ok = cell == pen || (mark_allowed && cell == (pen | 1));
        // 77 has to match the move line set by the test that calls this.
        if (std::fabs(h - e) > 1e-4 || !cell_ok || WorkModel.line_numbers[i] != 77) {
          ADD_FAILURE() << "node " << i % kNx << "," << i / kNx << ": " << h << " expected "
                        << e << " cell " << int(cell);
          ++bad;
        }
      } else if (e >= before_h[size_t(i)] + 1e-4 || e == kInf) {
        // Compared exactly, since an untouched node must keep its very bytes.
        if (h != before_h[size_t(i)] || WorkModel.cells[i] != before_c[size_t(i)] ||
            WorkModel.line_numbers[i] != before_l[size_t(i)]) {
          ADD_FAILURE() << "node " << i % kNx << "," << i / kNx << " changed to " << h
                        << " (was " << before_h[size_t(i)] << ", expected " << e << ")";
          ++bad;
        }
      }
    }
    (void)lowered;
  }
};

// The tool's underside over a point at distance d from the axis, tip at z; +inf beyond
// `reach`.
double under(double z, double d, double reach) {
  // A node exactly at the reach still counts as cut.
  return d > reach ? kInf : z + tool_underside_height(d, 0.0);
}

// Brute force of one node (X, Y) under the move; `edge` true where the node lies on a
// rule boundary (behind-the-start test within 1e-7).
double brute(const Move& m, double X, double Y, double reach, bool& edge) {
  edge = false;
  const ToolProfileRecord& p = ToolProfile;
  const double R = p.edge_radius, hc = p.corner_center_height;
  const auto& S = m.s;
  const auto& E = m.e;
  // Rapids take this branch as well as feeds. A level line works for any tool profile, because the
  // lowest height comes from the nearest point of the path.
  if (m.motion <= kMotionLine && S[2] == E[2]) {
    const double dx = E[0] - S[0], dy = E[1] - S[1], l2 = dx * dx + dy * dy;
    // A move without length cuts nothing here, nor does a diagonal shorter than 0.0001. From (20,
    // 20) to (20.00005, 20.00005) the length is about 0.00007; an axis-parallel move that short
    // would still cut.
    if (l2 == 0 || (dx != 0 && dy != 0 && std::sqrt(l2) < 0.0001)) return kInf;
    const double t = ((X - S[0]) * dx + (Y - S[1]) * dy) / l2;
    const bool axis = dx == 0 || dy == 0;
    if (std::fabs(t) < 1e-9) edge = !axis;
    // Nodes exactly level with the start are cut by an axis-parallel move but kept by a diagonal
    // one. Only the diagonal can round to either side, hence its edge flag.
    if (axis ? t < 0 : t <= 0) return kInf;
    // Past the end the nearest position is the end itself, which gives a round cap there and none
    // behind the start.
    const double tc = std::min(t, 1.0);
    return under(S[2], std::hypot(X - S[0] - tc * dx, Y - S[1] - tc * dy), reach);
  }
  if (m.motion <= kMotionLine) {  // ball ramp: convex along the segment where the ball reaches
    const double dx = E[0] - S[0], dy = E[1] - S[1], dz = E[2] - S[2];
    // Height of the ball's underside over the node when the tip is at fraction s of the ramp; hc
    // lifts the tip to the ball's centre.
    auto f = [&](double s) {
      const double d2 = std::pow(X - S[0] - s * dx, 2) + std::pow(Y - S[1] - s * dy, 2);
      return d2 > R * R ? kInf : S[2] + s * dz + hc - std::sqrt(R * R - d2);
    };
    const double l2 = dx * dx + dy * dy;
    // In a plunge the end position is the lowest. A retract is expected to leave every node alone,
    // even those under the ball at its start.
    if (l2 == 0) return dz < 0 ? f(1.0) : kInf;
    const double t = ((X - S[0]) * dx + (Y - S[1]) * dy) / l2;
    const double dl2 = std::pow(X - S[0] - t * dx, 2) + std::pow(Y - S[1] - t * dy, 2);
    if (dl2 > R * R) return kInf;
    // The ball covers the node only for s within half of t. With R 5 and an XY length of 20, a
    // node on the line has half = 5 / 20 = 0.25.
    const double half = std::sqrt(R * R - dl2) / std::sqrt(l2);
    double lo = t - half, hi = t + half;
    // Each round drops a third of the interval, which is valid only because f has a single minimum
    // there.
    for (int i = 0; i < 200; ++i) {
      const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
      if (f(a) < f(b)) hi = b; else lo = a;
    }
    const double s = (lo + hi) / 2;
    if (std::fabs(s) < 1e-7) edge = true;
    // The minimum is sought on the endless line first. If it falls before the start the node is
    // kept, although the ball may overlap it at the start; if it falls past the end, the end
    // position counts.
    if (s < 0) return kInf;
    return f(std::min(s, 1.0));
  }
  if (m.plane == kPlaneXY) {  // XY arc: the band within the sweep, the end beyond it
    const double r0 = std::fabs(m.start_radius);
    const double rho = std::hypot(X - m.c[0], Y - m.c[1]);
    const double ang_s = std::atan2(S[1] - m.c[1], S[0] - m.c[0]);
    // A node on the centre has no angle of its own, so it takes the start's. It then falls inside
    // the sweep at distance r0 from the path.
    double ang = rho < 1e-9 ? ang_s : std::atan2(Y - m.c[1], X - m.c[0]);
    double phi = m.motion == kMotionCounterClockwise ? ang - ang_s : ang_s - ang;
    // phi is the angle travelled from the start to the node's direction. The added 4 pi keeps the
    // argument of fmod positive: -pi/2 becomes 3 pi/2 and not a negative remainder.
    phi = std::fmod(phi + 4 * kPi, 2 * kPi);
    if (rho >= 1e-9 && (std::fabs(phi) < 1e-9 || std::fabs(phi - 2 * kPi) < 1e-9)) edge = true;
    // Within the sweep the nearest path point lies on the same ray from the centre, so the
    // distance is simply |rho - r0|.
    if (phi <= m.sweep + 1e-12) return under(S[2], rho < 1e-9 ? r0 : std::fabs(rho - r0), reach);
    if (std::fabs(phi - m.sweep) < 1e-7 || std::fabs(phi - m.sweep - (2 * kPi - phi)) < 1e-7)
      edge = true;
    // The gap outside the sweep is halved: the half next to the end uses the end position, the
    // half next to the start is kept. After a quarter arc, directions up to 225 degrees belong to
    // the end. The halfway direction is a tie, flagged above.
    if (phi - m.sweep <= 2 * kPi - phi) return under(S[2], std::hypot(X - E[0], Y - E[1]), reach);
    return kInf;
  }
  // XZ or YZ arc: dense samples of the ball along the arc, the best refined.
  const int h = m.plane == kPlaneZX ? 0 : 1, o = 1 - h;
  const double off = (o == 0 ? X : Y) - S[size_t(o)];
  if (std::fabs(off) > R) return kInf;
  // The node's vertical plane cuts the ball in a smaller circle, of squared radius w2. Offset 3
  // with R 5 leaves 16, a circle of radius 4, so the rest is a two-dimensional problem.
  const double w2 = R * R - off * off, x = h == 0 ? X : Y;
  const double a0 = std::atan2(S[2] - m.c[2], S[size_t(h)] - m.c[size_t(h)]);
  const double r0 = std::fabs(m.start_radius);
  // Angle in the (h, Z) frame; the direction of travel from the end point.
  const double a1 = std::atan2(E[2] - m.c[2], E[size_t(h)] - m.c[size_t(h)]);
  double span = std::fmod(a1 - a0 + 4 * kPi, 2 * kPi);
  // The turning sense in (h, Z) is found by matching the sweep, not from the motion code, since
  // plane 18 counts Z before X. For "XZ over the top" the counter-clockwise span is about 250
  // degrees against a sweep of 110, so the arc runs at -110. A half turn fits both ways and is
  // taken as counter-clockwise.
  const bool ccw_hz = m.sweep > 0 && std::fabs(span - m.sweep) < 1e-6;
  if (!ccw_hz) span = -(2 * kPi - span);
  auto g = [&](double s) {
    const double a = a0 + s * span;
    const double cx = m.c[size_t(h)] + r0 * std::cos(a), cz = m.c[2] + r0 * std::sin(a) + hc;
    const double u = x - cx;
    return u * u > w2 ? kInf : cz - std::sqrt(w2 - u * u);
  };
  // Along an arc the height need not have a single minimum, so samples find the right dip before
  // the search refines it.
  constexpr int kN = 4000;
  double best = kInf;
  int bi = -1;
  for (int i = 0; i <= kN; ++i) {
    const double v = g(double(i) / kN);
    if (v < best) best = v, bi = i;
  }
  if (bi < 0) return kInf;
  // One sample step to each side of the best brackets the minimum, clamped so that the search
  // stays on the arc. Unlike the other branches, nothing behind the start is excluded.
  double lo = std::max(0.0, double(bi - 1) / kN), hi = std::min(1.0, double(bi + 1) / kN);
  for (int i = 0; i < 100; ++i) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (g(a) < g(b)) hi = b; else lo = a;
  }
  // The best sample stays as a fallback should the refined point be no lower.
  return std::min(best, g((lo + hi) / 2));
}

TEST_F(CutMoveFastTest, WholeMovesMatchTheBruteForceEnvelope) {
  const double q = 0.5 * std::sqrt(2.0);
  // Despite the name, the table holds arcs as well. The level moves, all at z 13.7, run with each
  // tool.
  const Move straight[] = {
      {"A1 +Y", kMotionLine, kPlaneXY, {15.25, 5.0, 13.7}, {15.25, 30.0, 13.7}, {}},
      {"A1 -Y", kMotionLine, kPlaneXY, {15.0, 30.1, 13.7}, {15.0, 5.3, 13.7}, {}},
      {"A2 +X", kMotionLine, kPlaneXY, {3.0, 18.2, 13.7}, {33.0, 18.2, 13.7}, {}},
      {"A2 -X", kMotionRapid, kPlaneXY, {33.1, 18.0, 13.7}, {3.3, 18.0, 13.7}, {}},
      {"A3 diagonal", kMotionLine, kPlaneXY, {4.1, 6.3, 13.7}, {31.7, 27.93, 13.7}, {}},
      {"A3 below 0.0001", kMotionLine, kPlaneXY, {20.0, 20.0, 13.7}, {20.00005, 20.00005, 13.7}, {}},
      {"A partly off the grid, start in (-p, 0)", kMotionLine, kPlaneXY, {-0.2, -0.3, 13.7}, {-0.2, 20.0, 13.7}, {}},
      {"B1 descends towards -X", kMotionLine, kPlaneXY, {30.0, 18.1, 19.0}, {10.0, 18.1, 12.0}, {}},
      {"B1 descends towards +X", kMotionLine, kPlaneXY, {10.0, 18.1, 19.0}, {30.0, 18.1, 12.0}, {}},
      {"B1 rises towards -X", kMotionLine, kPlaneXY, {30.0, 18.1, 12.0}, {10.0, 18.1, 19.0}, {}},
      {"B1 rises towards +X", kMotionLine, kPlaneXY, {10.0, 18.1, 12.0}, {30.0, 18.1, 19.0}, {}},
      {"plunge", kMotionLine, kPlaneXY, {20.1, 18.1, 25.0}, {20.1, 18.1, 12.0}, {}},
      {"retract at the low-X edge", kMotionLine, kPlaneXY, {-0.2, 18.1, 12.0}, {-0.2, 18.1, 25.0}, {}},
      {"B2", kMotionLine, kPlaneXY, {20.3, 30.0, 18.0}, {20.3, 6.0, 13.0}, {}},
      {"B3 descends", kMotionLine, kPlaneXY, {5.0, 7.0, 19.0}, {33.0, 29.0, 12.5}, {}},
      {"B3 rises", kMotionLine, kPlaneXY, {33.0, 29.0, 12.5}, {5.0, 7.0, 19.0}, {}},
      {"XY quarter G03", kMotionCounterClockwise, kPlaneXY, {30.0, 18.0, 13.7}, {20.0, 28.0, 13.7}, {20.0, 18.0, 13.7}, 10.0, kPi / 2},
      {"XY quarter G02", kMotionClockwise, kPlaneXY, {30.0, 18.0, 13.7}, {20.0, 8.0, 13.7}, {20.0, 18.0, 13.7}, 10.0, kPi / 2},
      {"XY full circle", kMotionCounterClockwise, kPlaneXY, {28.0, 18.0, 13.7}, {28.0, 18.0, 13.7}, {20.0, 18.0, 13.7}, 8.0, 2 * kPi},
      {"XY centre on a node, R0 < R", kMotionCounterClockwise, kPlaneXY, {22.0, 18.0, 13.7}, {20.0, 20.0, 13.7}, {20.0, 18.0, 13.7}, 2.0, kPi / 2},
      {"XY negative start radius", kMotionClockwise, kPlaneXY, {20.0 + 9 * q, 18.0 + 9 * q, 13.7}, {20.0 + 9 * q, 18.0 - 9 * q, 13.7}, {20.0, 18.0, 13.7}, -9.0, kPi / 2},
      {"XZ over the top", kMotionCounterClockwise, kPlaneZX, {10.0, 18.1, 12.0}, {30.0, 18.1, 12.0}, {20.0, 18.1, 5.0}, std::hypot(10.0, 7.0), 2 * std::atan2(10.0, 7.0)},
      {"XZ through the bottom", kMotionClockwise, kPlaneZX, {10.0, 18.1, 20.0}, {30.0, 18.1, 20.0}, {20.0, 18.1, 27.0}, std::hypot(10.0, 7.0), 2 * std::atan2(10.0, 7.0)},
      {"YZ over the top", kMotionClockwise, kPlaneYZ, {20.1, 8.0, 12.0}, {20.1, 28.0, 12.0}, {20.1, 18.0, 5.0}, std::hypot(10.0, 7.0), 2 * std::atan2(10.0, 7.0)},
  };
  struct Tool {
    const char* name;
    ToolRecord t;
  };
  const Tool tools[] = {{"flat", tool(2, 10, 0)}, {"ball", ball(10)}, {"bull", tool(3, 10, 2)}};
  NcSourceState.move_line = 77;
  // Without this no line numbers are written, and the comparison with 77 would fail.
  DmfDataSettings.keep_line_numbers = 1;
  unsigned seed = 7;
  for (const Tool& tl : tools) {
    for (const Move& m : straight) {
      // Equal end heights do not make an arc level: the XZ and YZ arcs here start and end at the
      // same Z, so arcs are judged by their plane.
      const bool level = m.motion >= kMotionClockwise ? m.plane == kPlaneXY : m.s[2] == m.e[2];
      if (!level && tl.t.type != 1) continue;  // ramps and vertical arcs: the ball only
      for (int dented = 0; dented <= 1; ++dented) {
        SCOPED_TRACE(testing::Message() << tl.name << " " << m.name << (dented ? " dented" : ""));
        free_work_grid();
        make_work(kNx, kNy, kPitch, 20.0);
        use_tool(tl.t);
        // Dents reach down to 12.5, below the level moves at 13.7, so some nodes already lie under
        // the tool and must be kept. The seed advances to give each dented case its own pattern.
        if (dented) dent(12.5, 20.0, seed++);
        set_move(m);
        snapshot();
        const double reach = ToolProfile.edge_radius;
        std::vector<double> expected(size_t(kNx) * kNy, kInf);
        std::vector<char> either(expected.size(), 0);
        for (int r = 0; r < kNy; ++r)
          for (int c = 0; c < kNx; ++c) {
            bool edge = false;
            expected[size_t(r * kNx + c)] = brute(m, c * kPitch, r * kPitch, reach, edge);
            either[size_t(r * kNx + c)] = edge;
          }
        ASSERT_EQ(run(), 0);
        // No mark bit is accepted here; a lowered cell must hold the pen byte alone.
        check(expected, either, CurrentTool.pen_byte, false);
      }
    }
  }
}

TEST_F(CutMoveFastTest, VerticalArcsThatAreNotMonotoneOrTooTightGoToSubSteps) {
  // Both cases share this grid, which works because a refused move leaves it as it was.
  make_work(kNx, kNy, kPitch, 20.0);
  use_tool(ball(10));
  // Through the leftmost point of its circle; and over the top with R0 below the ball's.
  const Move cases[] = {
      {"through the leftmost point", kMotionCounterClockwise, kPlaneZX, {20.0, 18.1, 19.0}, {20.0, 18.1, 11.0}, {20.0 + 3.0, 18.1, 15.0}, 5.0, 2 * kPi - 2 * std::atan2(3.0, 4.0)},
      {"R0 < R over the top", kMotionCounterClockwise, kPlaneZX, {17.0, 18.1, 12.0}, {23.0, 18.1, 12.0}, {20.0, 18.1, 11.0}, std::hypot(3.0, 1.0), 2 * std::atan2(3.0, 1.0)},
  };
  for (const Move& m : cases) {
    SCOPED_TRACE(m.name);
    set_move(m);
    snapshot();
    // A refusal has to come before anything is written: no touch reported and the heights
    // unchanged.
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(CutStepResult.touched, 0);
    EXPECT_TRUE(std::equal(before_h.begin(), before_h.end(), WorkModel.heights));
  }
}

TEST_F(CutMoveFastTest, FlagsOfTheNodeUpdate) {
  // Shank 12 from 12 above the tip, holder sections 30 and 40 wide from 30 and 40.
  const ToolLength len = length(2, {30, 12, 4, 0, 0, 12});
  const ArborRecord arb = arbor(0, {30, 40}, {10, 20});
  const Move line{"A2 +X", kMotionLine, kPlaneXY, {5.0, 18.0, 15.0}, {35.0, 18.0, 15.0}, {}};
  for (int sw : {2, 3}) {
    SCOPED_TRACE(testing::Message() << "arbor switch " << sw);
    free_work_grid();
    // The top is 50 and the tip runs at 15, so the shank (from 27) and the holder (from 45) both
    // dip into the material.
    make_work(kNx, kNy, kPitch, 50.0);
    use_tool(ball(10), len, arb);
    CheckModes.arbor = sw;
    set_move(line);
    snapshot();
    ASSERT_EQ(run(), 0);
    // Rows 9 mm off the line lie beyond the edge but within the holder's reach.
    const int64_t i = at(40, int(std::lround((18.0 + 9.0) / kPitch)));
    EXPECT_LT(WorkModel.heights[i], 50.0f);
    // Switch 2 cuts with the holder's shape and marks the node, yet reports no hit; switch 3
    // reports both.
    if (sw == 2) {
      EXPECT_EQ(WorkModel.cells[i], CurrentTool.pen_byte | 1);
      EXPECT_EQ(CutStepResult.side_hit + CutStepResult.arbor_hit, 0);
      EXPECT_EQ(WorkModel.paint_state, 0);
    } else {
      // Nodes past the edge within the shank, and under the holder beyond it.
      EXPECT_EQ(CutStepResult.side_hit, 1);
      EXPECT_EQ(CutStepResult.arbor_hit, 1);
      EXPECT_EQ(WorkModel.paint_state, 2);
      EXPECT_EQ(WorkModel.cells[i], CurrentTool.pen_byte | 1);
    }
  }
  // A rapid into material marks every lowered node and its neighbours.
  free_work_grid();
  make_work(kNx, kNy, kPitch, 20.0);
  use_tool(tool(2, 4, 0));
  CheckModes.arbor = 0;
  CheckModes.rapid = 1;
  // The line runs along row 36. Radius 2 is four rows, so rows 32 to 40 are cut, row 41 gets only
  // the neighbour's mark without the pen, and row 42 stays 0.
  set_move({"G00", 0, 17, {10.0, 18.0, 15.0}, {20.0, 18.0, 15.0}, {}});
  snapshot();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(WorkModel.cells[at(30, 36)], CurrentTool.pen_byte | 1);
  EXPECT_EQ(WorkModel.cells[at(30, 36 + 5)], 1);  // the neighbour row beyond the cut
  EXPECT_EQ(WorkModel.cells[at(30, 36 + 6)], 0);
  EXPECT_EQ(WorkModel.state, 2);
  // The watch node, outside batch mode.
  CheckModes.rapid = 0;
  AppState.batch_mode = 0;
  // Node (50, 36) is X 25, Y 18, on the coming feed line. The rapid reached only X 22, so the node
  // still stands at full height and the feed is its first cut.
  WatchNode.node_index = at(50, 36);
  set_move({"G01", 1, 17, {20.0, 18.0, 14.0}, {30.0, 18.0, 14.0}, {}});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(WatchNode.hit, 1);
  // The application state is global, so batch mode is switched back on before the test ends.
  AppState.batch_mode = 1;
}

}  // namespace
