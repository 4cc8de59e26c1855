// Canned-cycle expansion, filled from the records directly: the levels, the return level,
// the drilling points of every cycle, pecking and its 995-point limit, incremental repeats
// hole by hole, the "HEIDENHAIN" levels and retracts. Expected points are hand-computed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nc/canned_cycles.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"
#include "nc/nc_fixture.h"

namespace {

using Point = std::array<double, 3>;
constexpr int R = 0, F = 1;  // rapid, feed

struct Pt {
  int type;
  Point p;
  // Levels such as 1 + 0.6 are compared to within rounding.
  bool operator==(const Pt& o) const {
    if (type != o.type) return false;
    for (size_t k = 0; k < 3; ++k)
      if (std::fabs(p[k] - o.p[k]) > 1e-9) return false;
    return true;
  }
};

std::ostream& operator<<(std::ostream& os, const Pt& p) {
  return os << (p.type ? "feed " : "rapid ") << p.p[0] << "," << p.p[1] << "," << p.p[2];
}

// The words of a cycle block as expand_canned_cycle takes them.
struct Block {
  int cycle = 81;
  Point start{0, 0, 50}, end{10, 10, 50};
  double z_point = -10, r_word = 2, q_word = 0;
  int l_word = 1, incremental = 0, return_mode = 0;
  double initial_level = 50, osp_level = 0;
  int axis_1 = 0, axis_2 = 1;
};

class CannedCyclesTest : public NcTest {
 protected:
  void SetUp() override {
    NcTest::SetUp();
    CannedCycleRepeat = {};
    RunState.run_mode = kRunReal;
  }

  // Every point of the block: the first hole, then each further hole as the queue drains.
  static std::vector<Pt> expand(Block b, int* holes = nullptr) {
    static std::array<int, kCycleQueueSize> types;
    static std::array<Point, kCycleQueueSize> points;
    int count = -1, error = -1;
    const Point start = b.start, end = b.end;
    expand_canned_cycle(b.cycle, b.start, b.end, b.z_point, b.r_word, b.q_word, 0.0, b.l_word,
                        b.incremental, b.return_mode, b.initial_level, b.osp_level, b.axis_1,
                        b.axis_2, count, types, points, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(b.start, start);  // the block's points are left as given
    EXPECT_EQ(b.end, end);
    std::vector<Pt> out;
    int n = 0;
    do {
      EXPECT_LE(count, kCycleQueueSize);
      if (count > 0) ++n;
      for (int i = 0; i < count; ++i) out.push_back({types[size_t(i)], points[size_t(i)]});
    } while (expand_next_cycle_hole(count, types, points));
    EXPECT_EQ(MoveQueue.cycle_holes_left, 0);
    if (holes) *holes = n;
    return out;
  }

  // Points of a hole at (x, y) drilled along Z: the types and Z levels given.
  static std::vector<Pt> at(double x, double y, std::vector<std::pair<int, double>> levels) {
    std::vector<Pt> out;
    for (auto [type, z] : levels) out.push_back({type, {x, y, z}});
    return out;
  }
  static std::vector<Pt> cat(std::vector<Pt> a, const std::vector<Pt>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(CannedCyclesTest, DrillingAndReturnLevels) {
  Block b;  // G81 X10 Y10 R2 Z-10 from (0, 0, 50)
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 2}}));  // G99
  b.return_mode = 1;                                                      // G98
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 50}}));
  b.return_mode = 2;  // "OSP" M53: the G71 level
  b.osp_level = 20;
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 20}}));
  b.return_mode = 3;  // any other mode returns to 0
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 0}}));
  // Incremental: R from the initial level, the bottom from R.
  b = Block{};
  b.incremental = 1;
  b.r_word = -48;
  b.z_point = -12;
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 2}}));
}

TEST_F(CannedCyclesTest, PositioningAndApproach) {
  Block b;
  b.end = {0, 0, 50};  // already over the hole: no positioning
  EXPECT_EQ(expand(b), at(0, 0, {{R, 2}, {F, -10}, {R, 2}}));
  b.start = {0, 0, 2};  // at the R level: no rapid to it
  b.end = {5, 0, 2};
  EXPECT_EQ(expand(b), at(5, 0, {{R, 2}, {F, -10}, {R, 2}}));
  b.start = {0, 0, -4};  // below R: positioning at the start height all the same
  EXPECT_EQ(expand(b), at(5, 0, {{R, -4}, {R, 2}, {F, -10}, {R, 2}}));
  // A clearance value of 1.0 for G81 adds a rapid to R - 1.
  b = Block{};
  ControllerDef.cycle_clearances[81 - 70] = 1.0;
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {R, 1}, {F, -10}, {R, 2}}));
  ControllerDef.cycle_clearances[81 - 70] = -1.0;  // only above 0
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 2}}));
}

TEST_F(CannedCyclesTest, EveryCycleUnderG98AndG99) {
  struct Case {
    int cycle;
    std::vector<std::pair<int, double>> g99, g98;
  } cases[] = {
      {81, {{F, -10}, {R, 2}}, {{F, -10}, {R, 50}}},
      {82, {{F, -10}, {R, 2}}, {{F, -10}, {R, 50}}},
      {76, {{F, -10}, {R, 2}}, {{F, -10}, {R, 50}}},
      {86, {{F, -10}, {R, 2}}, {{F, -10}, {R, 50}}},
      {74, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
      {84, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
      {85, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
      {87, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
      {88, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
      {89, {{F, -10}, {F, 2}}, {{F, -10}, {F, 2}, {R, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycle);
    Block b;
    b.cycle = c.cycle;
    const auto head = at(10, 10, {{R, 50}, {R, 2}});
    EXPECT_EQ(expand(b), cat(head, at(10, 10, c.g99)));
    b.return_mode = 1;
    EXPECT_EQ(expand(b), cat(head, at(10, 10, c.g98)));
  }
  // Cycles without drilling points queue nothing.
  for (int cycle : {80, 70, 71, 72, 75, 77, 78, 79, 90}) {
    Block b;
    b.cycle = cycle;
    EXPECT_TRUE(expand(b).empty()) << cycle;
  }
}

TEST_F(CannedCyclesTest, PecksOfG73AndG83) {
  Block b;
  b.cycle = 83;
  b.q_word = 4;
  ControllerDef.g83_d = 1.0f;
  const auto head = at(10, 10, {{R, 50}, {R, 2}});
  EXPECT_EQ(expand(b), cat(head, at(10, 10, {{F, -2}, {R, 2}, {R, -1}, {F, -6}, {R, 2}, {R, -5},
                                             {F, -10}, {R, 2}})));
  for (int mode : {kRunSkip, kRunResult}) {  // one feed to the bottom
    RunState.run_mode = mode;
    EXPECT_EQ(expand(b), cat(head, at(10, 10, {{F, -10}, {R, 2}}))) << mode;
  }
  RunState.run_mode = kRunReal;
  b.cycle = 73;
  ControllerDef.g73_d = 1.0f;
  EXPECT_EQ(expand(b), cat(head, at(10, 10, {{F, -2}, {R, -1}, {F, -6}, {R, -5}, {F, -10},
                                             {R, 2}})));
  // A peck that lands on the bottom ends the pecking there.
  b.q_word = 6;
  EXPECT_EQ(expand(b), cat(head, at(10, 10, {{F, -4}, {R, -3}, {F, -10}, {R, 2}})));
  // The "OSP" peck return K of G83 lives in ControllerDef.g83_d.
  b.cycle = 83;
  b.q_word = 4;
  ControllerDef.g83_d = 0.5f;
  EXPECT_EQ(expand(b), cat(head, at(10, 10, {{F, -2}, {R, 2}, {R, -1.5}, {F, -6}, {R, 2},
                                             {R, -5.5}, {F, -10}, {R, 2}})));
}

TEST_F(CannedCyclesTest, ZeroPeckEndsAtThePointLimit) {
  for (int cycle : {83, 73}) {
    SCOPED_TRACE(cycle);
    Block b;
    b.cycle = cycle;
    b.q_word = 0;
    const std::vector<Pt> p = expand(b);
    // Positioning and R (2 points), then feeds at R with retracts between; the feed that
    // makes the count exceed 995 becomes the bottom, and the return follows.
    // Feed j comes at count 3 + per_peck (j - 1).
    const int per_peck = cycle == 83 ? 3 : 2;
    const int feeds = 992 / per_peck + 2;
    ASSERT_EQ(int(p.size()), 3 + per_peck * (feeds - 1) + 1);
    EXPECT_GT(int(p.size()) - 1, 995);
    EXPECT_EQ(p[p.size() - 2], (Pt{F, {10, 10, -10}}));
    EXPECT_EQ(p.back(), (Pt{R, {10, 10, 2}}));
    EXPECT_EQ(p[2], (Pt{F, {10, 10, 2}}));
  }
}

TEST_F(CannedCyclesTest, RepeatCounts) {
  Block b;
  b.l_word = 0;  // positioning only
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}}));
  b.incremental = 1;
  EXPECT_EQ(expand(b), at(10, 10, {{R, 50}}));
  // Absolute with L3: one hole, returning to the initial level.
  b = Block{};
  b.l_word = 3;
  int holes = 0;
  EXPECT_EQ(expand(b, &holes), at(10, 10, {{R, 50}, {R, 2}, {F, -10}, {R, 50}}));
  EXPECT_EQ(holes, 1);
  // G91 G81 X10 R-48 Z-12 L3 from X0 Z50: holes at X10, X20, X30, R 2, bottom -10.
  b = Block{};
  b.end = {10, 0, 50};
  b.incremental = 1;
  b.r_word = -48;
  b.z_point = -12;
  b.l_word = 3;
  std::vector<Pt> want;
  for (double x : {10, 20, 30}) want = cat(want, at(x, 0, {{R, 50}, {R, 2}, {F, -10}, {R, 50}}));
  EXPECT_EQ(expand(b, &holes), want);
  EXPECT_EQ(holes, 3);
  // G99 feeding back: no return rapid, the next hole is positioned at the start height.
  b.cycle = 85;
  b.start = {0, 0, 2};
  b.end = {10, 5, 2};
  b.initial_level = 2;
  b.r_word = 0;
  b.l_word = 2;
  EXPECT_EQ(expand(b), cat(at(10, 5, {{R, 2}, {F, -10}, {F, 2}}),
                           at(20, 10, {{R, 2}, {F, -10}, {F, 2}})));
}

TEST_F(CannedCyclesTest, LongIncrementalRepeatHoleByHole) {
  // G91 G83 X10 R-48 Z-12 Q4 L400: ten points a hole (positioning, R, seven pecking
  // points, return) until the count passes 995: hole 100 starts at 990 and its second
  // feed (996) becomes the bottom; from hole 101 on every hole is one feed.
  Block b;
  b.cycle = 83;
  b.end = {10, 0, 50};
  b.incremental = 1;
  b.r_word = -48;
  b.z_point = -12;
  b.q_word = 4;
  b.l_word = 400;
  ControllerDef.g83_d = 1.0f;
  int holes = 0;
  const std::vector<Pt> p = expand(b, &holes);
  EXPECT_EQ(holes, 400);
  ASSERT_EQ(p.size(), 99u * 10 + 7 + 300 * 4);
  std::vector<Pt> want;
  for (int k = 1; k <= 400; ++k) {
    const double x = 10.0 * k;
    if (k < 100)
      want = cat(want, at(x, 0, {{R, 50}, {R, 2}, {F, -2}, {R, 2}, {R, -1}, {F, -6}, {R, 2},
                                 {R, -5}, {F, -10}, {R, 50}}));
    else if (k == 100)
      want = cat(want, at(x, 0, {{R, 50}, {R, 2}, {F, -2}, {R, 2}, {R, -1}, {F, -10}, {R, 50}}));
    else
      want = cat(want, at(x, 0, {{R, 50}, {R, 2}, {F, -10}, {R, 50}}));
  }
  EXPECT_EQ(p, want);
}

// An incremental repeat takes at most the four digits of a controller's count word; above
// it the block queues nothing and reports error 8. Without G91 an L word repeats nothing
// and any count drills its one hole.
TEST_F(CannedCyclesTest, RepeatCountAboveTheControllerRange) {
  struct Case {
    int incremental, l_word;
    int error, holes;
  } cases[] = {
      {1, kRepeatCountMax, kNoAlarm, kRepeatCountMax},
      {1, kRepeatCountMax + 1, kAlarmRepeatCount, 0},
      {1, 99999999, kAlarmRepeatCount, 0},
      {0, 99999999, kNoAlarm, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "G9" << (c.incremental ? 1 : 0) << " L" << c.l_word);
    Block b;
    b.end = {1, 0, 50};  // one millimetre a hole
    b.incremental = c.incremental;
    b.r_word = c.incremental ? -48 : 2;
    b.l_word = c.l_word;
    std::array<int, kCycleQueueSize> types{};
    std::array<Point, kCycleQueueSize> points{};
    int count = -1, error = -1;
    expand_canned_cycle(b.cycle, b.start, b.end, b.z_point, b.r_word, b.q_word, 0.0, b.l_word,
                        b.incremental, b.return_mode, b.initial_level, b.osp_level, b.axis_1,
                        b.axis_2, count, types, points, error);
    EXPECT_EQ(error, c.error);
    int holes = count > 0 ? 1 : 0;
    Point last = count > 0 ? points[size_t(count - 1)] : Point{};
    while (expand_next_cycle_hole(count, types, points)) {
      ++holes;
      last = points[size_t(count - 1)];
    }
    EXPECT_EQ(holes, c.holes);
    EXPECT_EQ(MoveQueue.cycle_holes_left, 0);
    if (c.holes > 0) {
      EXPECT_EQ(last, (Point{double(c.holes), 0, 50}));
    }
  }
}

TEST_F(CannedCyclesTest, OtherPlanes) {
  // G18: the plane is Z, X and Y is the drilling axis.
  Block b;
  b.axis_1 = 2;
  b.axis_2 = 0;
  b.start = {0, 50, 0};
  b.end = {10, 50, 5};
  EXPECT_EQ(expand(b), (std::vector<Pt>{{R, {10, 50, 5}}, {R, {10, 2, 5}}, {F, {10, -10, 5}},
                                        {R, {10, 2, 5}}}));
  b.axis_2 = 2;  // not a plane
  EXPECT_TRUE(expand(b).empty());
}

TEST_F(CannedCyclesTest, HeidenhainLevelsAndRetracts) {
  // G83 P01 2. P02 -10. P03 4. called from Z5: R = the initial level 5, the bottom
  // -10 - 2 + 5 = -7, pecks from 5, retract 0.6 for a peck of 30 or less.
  ControllerDef.controller_type = 11;
  Block b;
  b.cycle = 83;
  b.start = {0, 0, 5};
  b.end = {10, 10, 5};
  b.initial_level = 5;
  b.z_point = -10;  // the depth sub-address
  b.r_word = 2;     // the clearance sub-address
  b.q_word = 4;
  b.return_mode = 1;
  ControllerDef.g83_d = 3.0f;  // not used on this controller
  EXPECT_EQ(expand(b), at(10, 10, {{R, 5}, {F, 1}, {R, 5}, {R, 1.6}, {F, -3}, {R, 5},
                                   {R, -2.4}, {F, -7}, {R, 5}}));
  b.z_point = -100;  // bottom -97
  b.q_word = 40;     // retract 0.02 x 40
  EXPECT_EQ(expand(b), at(10, 10, {{R, 5}, {F, -35}, {R, 5}, {R, -34.2}, {F, -75}, {R, 5},
                                   {R, -74.2}, {F, -97}, {R, 5}}));
  b.z_point = -600;  // bottom -597
  b.q_word = 400;    // 8.0, capped at 7
  EXPECT_EQ(expand(b), at(10, 10, {{R, 5}, {F, -395}, {R, 5}, {R, -388}, {F, -597}, {R, 5}}));
  b.cycle = 73;
  EXPECT_EQ(expand(b), at(10, 10, {{R, 5}, {F, -395}, {R, -388}, {F, -597}, {R, 5}}));
}

}  // namespace
