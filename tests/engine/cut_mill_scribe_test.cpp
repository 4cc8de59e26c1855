// The radius mill's own rules (disc, tip switch, narrower sweep, no shortcut before the tip
// radius) and the scribing tool (depth below the undo copy, pen, feed, data level).
#include "engine/cut_fixture.h"

#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/view.h"

namespace {

class RadiusMillTest : public CutTest {
 protected:
  // Ring of cross-section 1.5 around a centre circle of radius 3.5 at 1.5 above the tip, a
  // disc of radius 2 at 0.5 above the tip; pitch 0.5.
  void SetUp() override {
    CutTest::SetUp();
    make_work(81, 61, 0.5, 20.0);
    use_tool(tool(9, 10, 1.5f, 2.0f, 0.5f));
  }
  static constexpr double kZ = 17.0;
  static double ring(double rho) {
    const double u = 3.5 - rho;
    return kZ + 1.5 - std::sqrt(std::max(0.0, 2.25 - u * u));
  }
};

TEST_F(RadiusMillTest, DiscTipSwitchSweepAndFirstNodes) {
  // The disc: tip z + corner height, above the ring's lowest circle (zc - r = tip z).
  cut(20, 15, kZ);
  EXPECT_EQ(height(40, 30), float(kZ) + 0.5f);
  EXPECT_EQ(height(44, 30), float(kZ) + 0.5f);   // rho 2: still the disc
  EXPECT_NEAR(height(45, 30), ring(2.5), 1e-6);  // the ring, below the disc
  EXPECT_NEAR(height(47, 30), ring(3.5), 1e-6);  // the ring's bottom
  EXPECT_FLOAT_EQ(height(47, 30), float(kZ));
  EXPECT_EQ(CutStepResult.touched, 1);

  // Tip switch 1: a node under the disc 0.4 above it keeps its height, takes the pen, and
  // raises the required centre height.
  free_work_grid();
  make_work(81, 61, 0.5, 20.0);
  CheckModes.tip = 1;
  height(41, 30) = float(kZ) + 0.9f;
  for (int c = 30; c <= 50; ++c)
    if (c != 41) height(c, 30) = float(kZ);  // the rest of the row lies at the tip
  cut(20, 15, kZ);
  EXPECT_EQ(height(41, 30), float(kZ) + 0.9f);
  EXPECT_EQ(cell(41, 30), 0x30 | 6);
  EXPECT_GE(RequiredLengthFile.values[3], 0.4 - 1e-6);
  EXPECT_EQ(CutStepResult.chip_hit, 0);
  CheckModes.tip = 2;
  cut(20, 15, kZ);
  EXPECT_EQ(CutStepResult.chip_hit, 1);
  EXPECT_EQ(height(41, 30), float(kZ) + 0.5f);
}

TEST_F(RadiusMillTest, CutsOnTheCallingThreadWhateverThreadncSays) {
  DefineSettings.cut_thread_slices = 4;
  ASSERT_EQ(alloc_worker_arrays(), 1);
  start_cut_workers();
  ASSERT_EQ(CutWorkerPool.active_slices, 4);
  cut(20, 15, kZ);
  EXPECT_EQ(CutWorkerPool.inline_slot.first_row, 20);  // rows 20 to 40, one band
  EXPECT_EQ(CutWorkerPool.inline_slot.last_row, 40);
  EXPECT_EQ(CutWorkerPool.slots[0].last_row, -1);
  EXPECT_EQ(height(40, 30), float(kZ) + 0.5f);
  stop_cut_workers();
}

TEST_F(RadiusMillTest, PlusXStepSweepsOnlyBeyondTheCentreCircle) {
  cut(20, 15, kZ, 1.0, 0, 0);  // from x 19 to 20
  // Behind the tool at |dy| = 2.5 < xc: the full distance, not |dy|.
  EXPECT_NEAR(height(39, 35), ring(std::hypot(0.5, 2.5)), 1e-5);
  EXPECT_GT(std::fabs(ring(std::hypot(0.5, 2.5)) - ring(2.5)), 1e-3);
  // At |dy| = 4 >= xc: swept, |dy|.
  EXPECT_NEAR(height(39, 38), ring(4.0), 1e-5);
  EXPECT_NEAR(height(39, 22), ring(4.0), 1e-5);
}

TEST_F(RadiusMillTest, FirstNodesAreExaminedUntilTheTipRadius) {
  // After the disc the running height is the disc's; the ring dips below it. A node at
  // rho 2.5 just under the disc height is still cut by the ring.
  height(45, 30) = float(kZ) + 0.45f;
  cut(20, 15, kZ);
  EXPECT_NEAR(height(45, 30), ring(2.5), 1e-5);
  EXPECT_LT(ring(2.5), kZ + 0.45);
}

class ScribeTest : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    make_work(41, 31, 0.5, 30.0);
    save_undo_copy();  // the reference surface: the uncut block
    use_tool(tool(99, 2, 0, 0, 0, 0.2f), {}, {}, 5);
  }
  // Nodes within 1 of (10, 7.5).
  static bool in_disc(int c, int r) { return std::hypot(10 - c * 0.5, 7.5 - r * 0.5) <= 1.0; }
};

TEST_F(ScribeTest, DepthBelowTheReferenceWithThePen) {
  int marked = 0;
  CutStepResult.touched = 1;  // left alone: the scribe resets only the volume sums
  ToolTable.limits[1].kind = 0;
  cut(10, 7.5, 31.0);
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 41; ++c) {
      if (in_disc(c, r)) {
        ++marked;
        EXPECT_EQ(height(c, r), 29.8f) << c << "," << r;
        EXPECT_EQ(cell(c, r), 10) << c << "," << r;
      } else {
        EXPECT_EQ(height(c, r), 30.0f) << c << "," << r;
        EXPECT_EQ(cell(c, r), 0) << c << "," << r;
      }
    }
  EXPECT_EQ(marked, 13);
  EXPECT_NEAR(CutStepResult.removed_volume, 13 * 0.2 * 0.25, 1e-5);
  EXPECT_EQ(CutStepResult.touched, 1);
  EXPECT_EQ(WorkModel.state, 2);
  // A second pass keeps the heights and rewrites the pen; Z plays no part.
  cell(20, 15) = 0x31;
  height(21, 15) = 28.0f;  // cut deeper than the scribe: kept
  cut(10, 7.5, -50.0);
  EXPECT_EQ(height(20, 15), 29.8f);
  EXPECT_EQ(cell(20, 15), 0x30 | 10);
  EXPECT_EQ(height(21, 15), 28.0f);
  EXPECT_NEAR(CutStepResult.removed_volume, 0.0, 1e-9);
}

TEST_F(ScribeTest, NothingOnRapidsFastFeedsOrWithoutAReference) {
  struct Case {
    const char* name;
    int motion;
    double feed;
    int keep_undo;
    int other_shape;
  } cases[] = {{"rapid", kMotionRapid, 100, 1, 0},
               {"feed at RAPID FEEDRATE", kMotionLine, 999999999.0, 1, 0},
               {"no undo copy (DATA_LEVEL 3 or 4)", kMotionLine, 100, 0, 0},
               {"an undo copy of another grid", kMotionLine, 100, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NcModalState.motion = c.motion;
    NcModalState.feed = c.feed;
    DmfDataSettings.keep_undo_copy = c.keep_undo;
    UndoSnapshot.nx = c.other_shape ? 40 : 41;
    CutStepResult.removed_volume = 7.0;
    DirtyRect = {1, 1, 0, 0};
    cut(10, 7.5, 31.0, 0, 0, 0, kRunReal, 1);
    EXPECT_EQ(height(20, 15), 30.0f);
    EXPECT_EQ(cell(20, 15), 0);
    EXPECT_EQ(CutStepResult.removed_volume, 7.0);
    EXPECT_EQ(DirtyRect.max_x, 1);
  }
}

TEST_F(ScribeTest, PenZeroWithDepthZeroSetsOnlyTheMark) {
  use_tool(tool(99, 2, 0, 0, 0, 0.0f), {}, {}, 0);
  cell(20, 15) = 0x24;
  cut(10, 7.5, 31.0);
  EXPECT_EQ(height(20, 15), 30.0f);
  EXPECT_EQ(cell(20, 15), 0x25);
  EXPECT_EQ(cell(19, 14), 1);
  EXPECT_EQ(cell(17, 15), 0);  // rho 1.5: outside
}

}  // namespace
