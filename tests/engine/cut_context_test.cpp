// The kernels on their own: a cut made from the engine's records and a cut context filled by
// hand, with no record of the layers above the engine, and what it hands to a node sink on
// one thread and split over bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/engine_records.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"

namespace {

// Counts what a cut shows: the re-projections per node (a band writes only its own nodes'
// entries), the clears, and the boxes merged on the calling thread.
struct CountingSink {
  std::vector<int> reprojected;
  int clears = 0, merged = 0;
  CutScreenBox area;
  CutNodeSink sink;
  explicit CountingSink(size_t nodes) : reprojected(nodes, 0) {
    sink.target = this;
    sink.reproject = [](void* t, int col, int row, int64_t i, float, CutScreenBox& box) {
      static_cast<CountingSink*>(t)->reprojected[size_t(i)] += 1;
      box.max_x = std::max(box.max_x, col);
      box.max_y = std::max(box.max_y, row);
      box.min_x = std::min(box.min_x, col);
      box.min_y = std::min(box.min_y, row);
    };
    sink.touch = [](void*, int64_t, CutScreenBox&) {};
    sink.clear = [](void* t) {
      auto* s = static_cast<CountingSink*>(t);
      ++s->clears;
      s->area = {};
    };
    sink.changed = [](void* t, const CutScreenBox& box) {
      auto* s = static_cast<CountingSink*>(t);
      ++s->merged;
      s->area.max_x = std::max(s->area.max_x, box.max_x);
      s->area.max_y = std::max(s->area.max_y, box.max_y);
      s->area.min_x = std::min(s->area.min_x, box.min_x);
      s->area.min_y = std::min(s->area.min_y, box.min_y);
    };
  }
};

struct CutContextTest : ::testing::Test {
  void SetUp() override {
    stop_cut_workers();
    reset_engine_records();
    ASSERT_EQ(alloc_tool_table(), 1);
  }
  void TearDown() override {
    stop_cut_workers();
    free_worker_arrays();
    reset_engine_records();
  }
};

TEST_F(CutContextTest, AHandMadeContextCutsAndShowsEveryLoweredNodeOnce) {
  struct Row {
    const char* name;
    int slices;
    bool with_sink;
  };
  const Row rows[] = {{"inline, shown", 0, true},
                      {"four bands, shown", 4, true},
                      {"inline, nothing shown", 0, false}};
  std::vector<float> first;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    stop_cut_workers();
    free_worker_arrays();
    reset_engine_records();
    ASSERT_EQ(alloc_tool_table(), 1);
    set_grid_geometry(61, 41, 0.5);
    WorkModel.top_z = 10.0;
    WorkModel.bottom_z = -10.0;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    const size_t n = size_t(WorkModel.node_count);
    std::fill_n(WorkModel.heights, n, 10.0f);
    for (size_t i = 0; i < n; i += 7) WorkModel.heights[i] = 8.5f;  // some nodes already low
    ToolTable.tools[1] = ball(6);
    ToolTable.pens[1] = 2;
    set_current_tool(1, 0, 0.0);
    CurrentTool.number = 1;

    DefineSettings.cut_thread_slices = row.slices;
    CutWorkerPool.cut_threads = std::max(row.slices - 1, 0);
    CutWorkerPool.min_slice_nodes = 0;
    ASSERT_EQ(alloc_worker_arrays(), 1);
    const WorkModelRecord& w = WorkModel;
    set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                 w.pitch_squared);
    start_cut_workers();

    CountingSink shown(n);
    CutContextRecord& x = CutContext;
    x.motion = kMotionLine;
    x.feed = 1000.0;
    x.line_value = 42;
    x.keep_line_numbers = 1;
    x.relative_position = {15.0, 10.0, 8.0};
    x.tool_position = x.relative_position;
    x.previous_point = {15.0, 10.0, 9.0};  // a plunge
    x.sink = row.with_sink ? &shown.sink : nullptr;
    std::vector<float> before(w.heights, w.heights + n);
    cut_at_tool_position(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col,
                         w.last_row, w.pitch, w.pitch_squared, kRunReal, 1, 0.0, 0.0, -1.0);
    EXPECT_EQ(CutWorkerPool.cut_handles.size(), size_t(std::max(row.slices - 1, 0)));
    stop_cut_workers();

    int64_t lowered = 0;
    int col_lo = 1 << 30, col_hi = -1, row_lo = 1 << 30, row_hi = -1;
    for (size_t i = 0; i < n; ++i) {
      const bool low = w.heights[i] < before[i];
      lowered += low;
      if (low) {
        EXPECT_EQ(w.line_numbers[i], 42) << i;
        const int c = int(i % size_t(w.nx)), r = int(i / size_t(w.nx));
        col_lo = std::min(col_lo, c), col_hi = std::max(col_hi, c);
        row_lo = std::min(row_lo, r), row_hi = std::max(row_hi, r);
      }
      if (row.with_sink) {
        ASSERT_EQ(shown.reprojected[i], low ? 1 : 0) << i;
      }
    }
    EXPECT_GT(lowered, 50);
    EXPECT_EQ(CutStepResult.lowered_nodes, lowered);
    EXPECT_EQ(CutStepResult.cut_direction, 1);  // vertical
    if (row.with_sink) {
      EXPECT_EQ(shown.clears, 1);  // run mode 1 clears the area at every cut
      EXPECT_GE(shown.merged, 1);
      EXPECT_EQ(shown.area.min_x, col_lo);
      EXPECT_EQ(shown.area.max_x, col_hi);
      EXPECT_EQ(shown.area.min_y, row_lo);
      EXPECT_EQ(shown.area.max_y, row_hi);
    }
    // The same grid whatever the bands and whether anything is shown.
    std::vector<float> now(w.heights, w.heights + n);
    if (first.empty()) first = now;
    EXPECT_EQ(now, first);
  }
}

}  // namespace
