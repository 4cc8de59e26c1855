// Bounds of the work's heights over blocks of nodes: at least every height in the range
// asked, and no bound left from a grid that has changed since it was forgotten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/engine_records.h"
#include "engine/grid_tops.h"

namespace {

class GridTopsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_engine_records(); }
  void TearDown() override { reset_engine_records(); }

  static void make_grid(int nx, int ny, uint32_t seed) {
    set_grid_geometry(nx, ny, 0.5);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-20.0f, 0.0f);
    for (int64_t i = 0; i < int64_t(nx) * ny; ++i) WorkModel.heights[i] = height(random);
  }
  static double highest(int c0, int c1, int r0, int r1) {
    double top = -std::numeric_limits<double>::infinity();
    for (int r = std::max(r0, 0); r <= std::min(r1, WorkModel.ny - 1); ++r)
      for (int c = std::max(c0, 0); c <= std::min(c1, WorkModel.nx - 1); ++c)
        top = std::max(top, double(WorkModel.heights[r * WorkModel.nx + c]));
    return top;
  }
};

TEST_F(GridTopsTest, EveryRangeIsBoundedAndAFarTallNodeStaysOutOfIt) {
  // Grids smaller than a block, one block plus a node, and odd sizes of many levels.
  const int sizes[][2] = {{2, 2}, {9, 3}, {17, 65}, {203, 97}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    make_grid(size[0], size[1], uint32_t(size[0] * 131 + size[1]));
    const int last_c = size[0] - 1, last_r = size[1] - 1;
    // One tall node at the last corner.
    WorkModel.heights[last_r * size[0] + last_c] = 3000.0f;
    forget_grid_tops();
    std::mt19937 random(7);
    for (int k = 0; k < 400; ++k) {
      std::uniform_int_distribution<int> col(-3, last_c + 3), row(-3, last_r + 3);
      int c0 = col(random), c1 = col(random), r0 = row(random), r1 = row(random);
      if (c0 > c1) std::swap(c0, c1);
      if (r0 > r1) std::swap(r0, r1);
      const double exact = highest(c0, c1, r0, r1);
      const double bound = grid_top_within(c0, c1, r0, r1);
      if (std::isinf(exact)) {
        EXPECT_EQ(bound, exact) << c0 << ".." << c1 << ", " << r0 << ".." << r1;
        continue;
      }
      EXPECT_GE(bound, exact) << c0 << ".." << c1 << ", " << r0 << ".." << r1;
    }
    // A small range far from the tall node (of a grid of a few blocks) is not raised by it.
    if (size[0] > 64 && size[1] > 64) {
      EXPECT_LE(grid_top_within(0, 3, 0, 3), 0.0);
    }
    EXPECT_EQ(grid_top_within(last_c, last_c, last_r, last_r), 3000.0);
    free_work_grid();
  }
}

TEST_F(GridTopsTest, ANodeRaisedAfterTheBoundsWereTakenCountsOnceTheyAreForgotten) {
  make_grid(40, 30, 3);
  forget_grid_tops();
  EXPECT_LE(grid_top_within(0, 39, 0, 29), 0.0);
  WorkModel.heights[15 * 40 + 20] = 50.0f;
  forget_grid_tops();
  EXPECT_EQ(grid_top_within(18, 22, 13, 17), 50.0);
  // A grid allocated anew is taken again by itself.
  free_work_grid();
  make_grid(40, 30, 4);
  EXPECT_LE(grid_top_within(18, 22, 13, 17), 0.0);
}

}  // namespace
