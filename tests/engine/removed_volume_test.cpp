// The removed volume: current heights minus the undo copy, integrated by the trapezoidal
// rule; nothing to compare with gives 0.
#include <cmath>

#include "cut_fixture.h"
#include "engine/removed_volume.h"
#include "records/config_settings.h"
#include "engine/work_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using RemovedVolume = CutTest;

double volume() {
  calc_removed_volume();
  return WorkModel.removed_volume;
}

TEST_F(RemovedVolume, NodeWeightsOfA3By3Grid) {
  struct Row {
    int c, r;
    double expected;
  };
  for (const Row& row : {Row{1, 1, -1.0}, Row{1, 0, -0.5}, Row{0, 1, -0.5}, Row{2, 2, -0.25}}) {
    make_work(3, 3, 1.0, 10.0);
    save_undo_copy();
    EXPECT_EQ(volume(), 0.0);
    height(row.c, row.r) -= 1.0f;
    EXPECT_DOUBLE_EQ(volume(), row.expected) << row.c << "," << row.r;
    free_work_grid();
  }
}

TEST_F(RemovedVolume, RaisedBoxAndZeroRightAfterTheCopy) {
  make_work(11, 12, 1.0, 5.0);  // 10 by 11 mm
  height(3, 4) = 2.0f;
  save_undo_copy();
  EXPECT_EQ(volume(), 0.0);
  for (int i = 0; i < WorkModel.node_count; ++i) WorkModel.heights[i] += 1.0f;
  EXPECT_NEAR(volume(), 110.0, 1e-9);
}

TEST_F(RemovedVolume, NothingToCompareWithGivesZero) {
  make_work(5, 4, 1.0, 5.0);
  save_undo_copy();
  height(2, 2) = 0.0f;
  ASSERT_LT(volume(), 0.0);

  WorkModel.state = 0;  // no work, as for "$VOLUME" in a report without one
  EXPECT_EQ(volume(), 0.0);
  WorkModel.state = 2;

  DmfDataSettings.keep_undo_copy = 0;  // data levels 3 and 4
  EXPECT_EQ(volume(), 0.0);
  DmfDataSettings.keep_undo_copy = 1;

  DefineSettings.thin_count = 2;  // the copy keeps the old node counts and pitch
  coarsen_work_grid();
  WorkModel.node_count = WorkModel.nx * WorkModel.ny;
  WorkModel.pitch_squared = WorkModel.pitch * WorkModel.pitch;
  EXPECT_EQ(WorkModel.nx, 3);
  EXPECT_EQ(volume(), 0.0);
}

TEST_F(RemovedVolume, FlatMillSlotWithinTwoPercent) {
  // Flat D6, slot of length 14 and depth 1.5 on a 0.1 mm grid: L D d + pi D^2 / 4 d.
  const double L = 14.0, D = 6.0, depth = 1.5, top = 0.0;
  make_work(301, 201, 0.1, top);
  use_tool(tool(2, float(D), 0.0f));
  save_undo_copy();
  const double y = 10.0, x0 = 8.0, step = 0.05;
  const int steps = int(std::lround(L / step));
  for (int i = 0; i <= steps; ++i) cut(x0 + i * step, y, top - depth, i ? step : 0.0);
  const double expected = (L * D + kPi * D * D / 4.0) * depth;
  const double removed = -volume();
  EXPECT_NEAR(removed, expected, 0.02 * expected) << removed;
}

}  // namespace
