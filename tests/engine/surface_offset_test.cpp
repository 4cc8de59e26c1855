// The grid offset: ball and plain kinds against a brute force, every band count giving the
// same grid, the bands, no-data nodes, the extents, Esc, and the memory and thread failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/engine_records.h"

#include "engine/cut_workers.h"
#include "engine/surface_offset.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "platform/threads.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

// A height at or below this level marks a node without data; the loops below test with <= or >
// accordingly.
constexpr float kNoData = -100000.0f;

// The tests work on global records, so these are reset both before and after each test. Settings
// must be made after the reset and before make_work, since the allocation depends on some of them.
class SurfaceOffsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.batch_mode = 0;
  }
  void TearDown() override {
    // reset_engine_records has no call of its own for the worker arrays, so they are freed first.
    // The zeros then disarm any injected failure that a test left unused.
    free_worker_arrays();
    threads_inject_start_failure(0);
    offset_inject_alloc_failure(0);
    reset_engine_records();
    side_effects_reset();
  }

  // The vector must hold exactly nx * ny heights, because its size alone sets how much is copied
  // into the grid. An ASSERT that fails in here ends only this helper, not the calling test.
  static void make_work(int nx, int ny, double pitch, const std::vector<float>& heights) {
    set_grid_geometry(nx, ny, pitch);
    WorkModel.top_z = 0.0;
    WorkModel.bottom_z = -10.0;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.low_z = -10.0;
    std::memcpy(WorkModel.heights, heights.data(), heights.size() * sizeof(float));
    // Cells 3, line numbers 7 and paint state 1 are non-zero marks: a successful offset must clear
    // them, a refused one must leave them.
    std::fill_n(WorkModel.cells, heights.size(), uint8_t(3));
    if (WorkModel.line_numbers) std::fill_n(WorkModel.line_numbers, heights.size(), 7);
    WorkModel.paint_state = 1;
  }
  // The band count has to be in place before the arrays are allocated. Tests that skip this call
  // run without worker arrays.
  static void set_bands(int n) {
    CutWorkerPool.dilation_bands = n;
    ASSERT_EQ(alloc_worker_arrays(), 1);
  }
  // Returns a copy, so the heights outlive the reset that releases the grid.
  static std::vector<float> grid() {
    return std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  }
};

// The offset as the definition states it, node by node over the whole disc.
std::vector<float> brute_force(const std::vector<float>& in, int nx, int ny, double pitch,
                               float r, bool ball) {
  // Starting from a copy is what lets the no-data nodes, skipped below, keep their value.
  std::vector<float> out = in;
  const double p2 = pitch * pitch;
  const int d = int(std::trunc(std::fabs(double(r)) / pitch));
  // The disc is tested in whole squared node distances. With r 0.25 and pitch 0.1, d is 2 and q is
  // trunc(6.25) = 6: the offset (2,1) with 5 is inside, (2,2) with 8 is outside.
  const double q = std::trunc(double(r) * r / p2);
  for (int i = 0; i < ny; ++i)
    for (int j = 0; j < nx; ++j) {
      const float f = in[size_t(i * nx + j)];
      if (f <= kNoData) continue;
      float best = ball ? f + r : f;
      for (int k = std::max(0, i - d); k <= std::min(ny - 1, i + d); ++k)
        for (int l = std::max(0, j - d); l <= std::min(nx - 1, j + d); ++l) {
          const int t = std::abs(k - i), u = std::abs(l - j);
          if (double(t * t + u * u) > q) continue;
          // No-data neighbours are not skipped. With a positive r they lose against the node's own
          // height; with a negative r they win the minimum and pull the node down to about
          // -100000.
          const float c = in[size_t(k * nx + l)];
          float v = c;
          if (ball) {
            const double s2 = double(t * t + u * u) * p2, r2 = double(r) * r;
            // The height of a sphere above its centre at distance s, negative for a negative r.
            // The guards avoid 0 / 0 at r 0 and the root of a negative number when rounding puts
            // s2 just past r2.
            v = c + (s2 <= r2 && r2 > 0 ? float(double(r) * std::sqrt(1.0 - s2 / r2)) : 0.0f);
          }
          // A zero r takes the minimum branch, but d is then 0 and the node meets only itself.
          best = r > 0 ? std::max(best, v) : std::min(best, v);
        }
      out[size_t(i * nx + j)] = best;
    }
  return out;
}

// Direction 1 is the ball kind and 3 the plain one. The radius 0.25 falls between node distances,
// while 0.3 reaches nodes exactly three pitches away, where rounding could drop them.
TEST_F(SurfaceOffsetTest, MatchesTheBruteForceForEveryBandCount) {
  const int nx = 60, ny = 45;
  const double p = 0.1;
  std::mt19937 rng(28);
  std::uniform_real_distribution<float> height(-1.0f, 1.0f);
  std::vector<float> surface(size_t(nx * ny));
  for (float& h : surface) h = height(rng);
  for (int k = 0; k < 40; ++k) surface[size_t(rng() % surface.size())] = kNoData;

  for (int direction : {1, 3})
    for (float r : {0.25f, -0.25f, 0.3f, -0.3f, 0.0f}) {
      const std::vector<float> expected = brute_force(surface, nx, ny, p, r, direction == 1);
      std::vector<float> first;
      for (int bands : {0, 1, 3, 4, 16}) {
        SCOPED_TRACE(testing::Message() << "direction " << direction << " r " << r
                                        << " threadno " << bands);
        // Each round starts from fresh records, so the direction must be set again after this and
        // the original surface loaded anew.
        reset_engine_records();
        WorkEditSettings.offset_direction = direction;
        make_work(nx, ny, p, surface);
        set_bands(bands);
        save_undo_copy();
        ASSERT_EQ(offset_work_surface(r), 1);
        const std::vector<float> got = grid();
        for (size_t n = 0; n < got.size(); ++n) {
          ASSERT_NEAR(got[n], expected[n], 1e-5f) << "node " << n;
        }
        if (r == 0.0f) {
          EXPECT_EQ(got, surface);
        }
        if (first.empty()) {
          first = got;
        } else {
          // The brute force allows a tolerance, but the band counts must agree bit for bit with
          // the first run, that of 0 bands.
          ASSERT_EQ(std::memcmp(first.data(), got.data(), got.size() * 4), 0);
        }
        // No-data nodes keep their value.
        for (size_t n = 0; n < got.size(); ++n) {
          if (surface[n] == kNoData) {
            ASSERT_EQ(got[n], kNoData);
          }
        }
        free_worker_arrays();
      }
    }
}

TEST_F(SurfaceOffsetTest, SpikeBecomesADomeOrAPlateau) {
  const int nx = 9, ny = 9;
  std::vector<float> surface(size_t(nx * ny), 0.0f);
  surface[size_t(4 * nx + 4)] = 5.0f;
  struct Case {
    int dx, dy;
    float ball, plain;
  };
  // With radius 2 and pitch 1 the ball gives 5 + 2 * sqrt(1 - 1/4) = 6.732 one node away and 5 + 0
  // at two nodes. The offset (2,1) has squared distance 5, above 4, so the spike no longer counts
  // and the flat 0 rises to 2, or stays 0 for the plain kind.
  const Case cases[] = {{0, 0, 7.0f, 5.0f},        {1, 0, 6.7320508f, 5.0f},
                        {1, 1, 6.4142136f, 5.0f}, {2, 0, 5.0f, 5.0f},
                        {2, 1, 2.0f, 0.0f},       {3, 3, 2.0f, 0.0f}};
  for (int direction : {1, 3}) {
    reset_engine_records();
    WorkEditSettings.offset_direction = direction;
    // Needed before make_work so that the line number array exists for the check at the end.
    DmfDataSettings.keep_line_numbers = 1;
    make_work(nx, ny, 1.0, surface);
    save_undo_copy();
    ASSERT_EQ(offset_work_surface(2.0f), 1);
    for (const Case& c : cases)
      EXPECT_FLOAT_EQ(WorkModel.heights[(4 + c.dy) * nx + 4 + c.dx],
                      direction == 1 ? c.ball : c.plain)
          << direction << " at " << c.dx << "," << c.dy;
    EXPECT_EQ(WorkModel.top_z, direction == 1 ? 7.0 : 5.0);
    EXPECT_EQ(WorkModel.paint_state, 0);
    for (int n = 0; n < WorkModel.node_count; ++n) {
      ASSERT_EQ(WorkModel.cells[n], 0);
      ASSERT_EQ(WorkModel.line_numbers[n], 0);
    }
  }
}

TEST_F(SurfaceOffsetTest, RadiusOfMoreNodesThanAnIntHoldsCoversTheGrid) {
  // The disc's half widths held to the grid: the plain kind takes the grid's highest
  // (lowest) height everywhere, the ball kind rises by the radius.
  const int nx = 7, ny = 5;
  std::vector<float> surface(size_t(nx * ny), 0.0f);
  surface[3] = 2.0f;
  surface[20] = -4.0f;
  struct Case {
    float r;
    int direction;
    float expected;
  };
  // At 1e12 neighbouring floats are 65536 apart, so adding 2 or -4 to the radius changes nothing
  // and the ball kind gives one exact value everywhere. The square of 3e38 fits a double but not a
  // float.
  const Case cases[] = {{1e12f, 3, 2.0f}, {-1e12f, 3, -4.0f}, {3e38f, 3, 2.0f},
                        {1e12f, 1, 1e12f}, {-1e12f, 1, -1e12f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << " direction " << c.direction);
    reset_engine_records();
    WorkEditSettings.offset_direction = c.direction;
    make_work(nx, ny, 1.0, surface);
    save_undo_copy();
    ASSERT_EQ(offset_work_surface(c.r), 1);
    for (int n = 0; n < WorkModel.node_count; ++n) ASSERT_EQ(WorkModel.heights[n], c.expected);
  }
}

TEST_F(SurfaceOffsetTest, BandsSplitTheRows) {
  // Band i starts at row 10 * i / 4 rounded down: 0, 2, 5, 7. Each band ends where the next
  // begins, so no row is left out or done twice.
  const int expected[4][2] = {{0, 2}, {2, 5}, {5, 7}, {7, 10}};
  for (int i = 0; i < 4; ++i) {
    int first = -1, end = -1;
    offset_band_rows(10, i, 4, first, end);
    EXPECT_EQ(first, expected[i][0]);
    EXPECT_EQ(end, expected[i][1]);
  }
  int first = 0, end = 0;
  offset_band_rows(2000000000, 3, 4, first, end);  // 64-bit products
  EXPECT_EQ(first, 1500000000);
  EXPECT_EQ(end, 2000000000);
}

TEST_F(SurfaceOffsetTest, NegativeOffsetLowersTheExtentsFromNodesWithData) {
  std::vector<float> surface(size_t(8 * 6), 0.0f);
  surface[10] = kNoData;
  surface[30] = -2.0f;
  make_work(8, 6, 0.5, surface);
  // Replaces the -10 from make_work, which lies below the real data and would stay if the offset
  // only ever lowered the bounds.
  WorkModel.low_z = 0.0;
  WorkModel.bottom_z = 0.0;
  save_undo_copy();
  ASSERT_EQ(offset_work_surface(-1.0f), 1);
  // Without the mend the no-data node's neighbours would sit near -100000; with it the
  // extents come from the data: the lowest node next to the no-data one is still real data,
  // so take the minimum over nodes above the no-data level.
  double lowest = 1e9, highest = -1e9;
  for (int n = 0; n < WorkModel.node_count; ++n)
    if (WorkModel.heights[n] > kNoData) {
      lowest = std::min(lowest, double(WorkModel.heights[n]));
      highest = std::max(highest, double(WorkModel.heights[n]));
    }
  EXPECT_EQ(WorkModel.heights[10], kNoData);
  EXPECT_EQ(WorkModel.low_z, lowest);
  EXPECT_EQ(WorkModel.bottom_z, lowest);
  EXPECT_EQ(WorkModel.top_z, highest);
}

// A flat surface at 0 offset by 1 shows which rows were done: 1 where finished, 0 where not. The
// row whose poll sees Esc is still completed, so rows 0 to 2 are raised, and the call returns 1
// although it stopped early. In batch mode the key is even held down and all rows must be done.
TEST_F(SurfaceOffsetTest, EscStopsTheGuiBandOutsideBatchMode) {
  const int nx = 12, ny = 10;
  std::vector<float> surface(size_t(nx * ny), 0.0f);
  for (int batch : {0, 1}) {
    reset_engine_records();
    side_effects_reset();
    AppState.batch_mode = batch;
    make_work(nx, ny, 1.0, surface);
    save_undo_copy();
    SideEffects.key_tap_at_read[27] = 3;  // Esc down at the third row's poll
    if (batch) SideEffects.keys_down[27] = 1;
    ASSERT_EQ(offset_work_surface(1.0f), 1);
    for (int row = 0; row < ny; ++row)
      EXPECT_EQ(WorkModel.heights[row * nx], batch || row < 3 ? 1.0f : 0.0f) << row;
  }
}

TEST_F(SurfaceOffsetTest, MemoryFailureLeavesTheWorkUnchanged) {
  const std::vector<float> surface(size_t(6 * 5), 1.0f);
  for (int batch : {0, 1}) {
    reset_engine_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.batch_mode = batch;
    DmfDataSettings.keep_undo_copy = 0;
    make_work(6, 5, 1.0, surface);
    offset_inject_alloc_failure(1);
    EXPECT_EQ(offset_work_surface(2.0f), 0);
    EXPECT_EQ(grid(), surface);
    EXPECT_EQ(WorkModel.cells[0], 3);
    // The message box belongs to interactive runs; in batch mode the failure shows only in the
    // return value.
    EXPECT_EQ(side_effect_event_index("box:Work Size") >= 0, batch == 0);
    // The tables' memory refused: unchanged as well.
    DmfDataSettings.keep_undo_copy = 1;
    reset_engine_records();
    make_work(6, 5, 1.0, surface);
    save_undo_copy();
    offset_inject_alloc_failure(1);
    EXPECT_EQ(offset_work_surface(2.0f), 0);
    EXPECT_EQ(grid(), surface);
  }
}

TEST_F(SurfaceOffsetTest, BandWhoseThreadCannotStartRunsOnTheGuiThread) {
  const int nx = 20, ny = 17;
  std::vector<float> surface(size_t(nx * ny), 0.0f);
  // Row 8 is where the third of the four bands starts (17 * 2 / 4), and the dome reaches two nodes
  // either way, so it spans two bands.
  surface[size_t(8 * nx + 10)] = 3.0f;
  make_work(nx, ny, 0.5, surface);
  save_undo_copy();
  ASSERT_EQ(offset_work_surface(1.0f), 1);
  // The reference comes from a run without worker arrays and must be copied before the reset below
  // releases the grid.
  const std::vector<float> expected = grid();
  reset_engine_records();
  make_work(nx, ny, 0.5, surface);
  set_bands(4);
  save_undo_copy();
  // Armed only now, after the set-up, so that the failure falls on a thread started by the offset.
  // The result must equal the reference exactly, with no band missing.
  threads_inject_start_failure(2);
  ASSERT_EQ(offset_work_surface(1.0f), 1);
  EXPECT_EQ(grid(), expected);
}

}  // namespace
