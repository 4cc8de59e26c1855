// Work state: the uncut block and its view, the undo copy swapped back and forth, thinning.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_records.h"

#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"

namespace {

// Tests of the work state kept in the global engine records. Each one sets those records up,
// mostly through create_work, calls the engine function under test and reads the result back from
// WorkModel, ViewState and their neighbours. Settings that steer creation, such as keep_undo_copy
// or share_mode, have to be in place before create_work runs.
class WorkStateTest : public ::testing::Test {
 protected:
  // The records are globals that outlive a test, so they are reset on both sides of it; a leftover
  // thin_count or share_mode would otherwise reach the next test.
  void SetUp() override { reset_engine_records(); }
  void TearDown() override { reset_engine_records(); }

  // The creation sequence of a new work, as the work creators run it.
  static void create_work(int nx, int ny, double pitch, double top, double bottom,
                          double origin_x = 0.0, double origin_y = 0.0) {
    // Comes before the allocation, because alloc_work_grid is given no size and takes it from the
    // geometry in WorkModel.
    set_grid_geometry(nx, ny, pitch, origin_x, origin_y);
    WorkModel.top_z = top;
    WorkModel.bottom_z = bottom;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.paint_state = 0;
    // State 0 makes init_work_model_view lay down a new block at top_z. With state 2 it would take
    // the work as loaded and leave the heights alone.
    WorkModel.state = 0;
    init_work_model_view();
    fill_line_numbers();
    fill_cell_bytes();
    // Last, so that the snapshot holds the filled layers; a later undo then returns to the
    // finished new block.
    save_undo_copy();
  }
  // Row-major position using the current nx. The same column and row give another index once
  // thinning or an undo changes the width: (10, 6) is 76 at nx 11 but 40 at nx 5.
  static int index(int col, int row) { return row * WorkModel.nx + col; }
};

TEST_F(WorkStateTest, NewWorkIsAnUncutBlockWithItsView) {
  // A value that creation has to overwrite; afterwards the index is the node count plus one, 200 *
  // 100 + 1.
  WatchNode.node_index = 3;
  create_work(200, 100, 1.0, 40.0, 0.0);
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.state, 1);
  EXPECT_EQ(w.low_z, 0.0);
  for (int i = 0; i < w.node_count; ++i) {
    ASSERT_EQ(w.heights[i], 40.0f);
    ASSERT_EQ(w.cells[i], 0);
    ASSERT_EQ(w.line_numbers[i], 0);
    ASSERT_EQ(w.cells_spare[i], 0);
  }
  EXPECT_EQ(WatchNode.node_index, 20001);
  // The centre of the node counts times the pitch: (100, 50, 20).
  EXPECT_EQ(ViewState.center[0], 100.0);
  EXPECT_EQ(ViewState.center[1], 50.0);
  EXPECT_EQ(ViewState.center[2], 20.0);
  // max(10 * 40, 300, 20 * 100, 20 * 50)
  EXPECT_EQ(ViewState.eye_distance, 2000.0);
  EXPECT_EQ(DefineSettings.discoloration_lower, 0.0f);
  // Two thirds of the 40 high block, worked out in double and narrowed once, so that the exact
  // float comparison holds.
  EXPECT_EQ(DefineSettings.discoloration_upper, float(40.0 * 2.0 * (1.0 / 3.0)));
}

// The terms are 10 times the block height, a floor of 300, and 20 times each centre coordinate. In
// the third case they are 50, 300, 100 and 100, so the floor wins; in the last, 40 rows at pitch 2
// put the centre at y = 40, which gives 800.
TEST_F(WorkStateTest, EyeDistanceTakesTheLargestTerm) {
  struct Case {
    int nx, ny;
    double pitch, top, bottom, eye;
  } cases[] = {
      {200, 200, 1.0, 40.0, 0.0, 2000.0},  // centred at (100, 100)
      {10, 10, 1.0, 100.0, 10.0, 900.0},   // 10 * 90
      {10, 10, 1.0, 5.0, 0.0, 300.0},
      {10, 40, 2.0, 5.0, 0.0, 800.0},      // 20 * 40
  };
  for (const Case& c : cases) {
    reset_engine_records();
    create_work(c.nx, c.ny, c.pitch, c.top, c.bottom);
    EXPECT_EQ(ViewState.eye_distance, c.eye) << c.nx << "x" << c.ny;
  }
}

TEST_F(WorkStateTest, SharedGridStartsCutAndLoadedWorkKeepsItsHeights) {
  DmfDataSettings.share_mode = 1;
  DmfDataSettings.share_name = test_share_name("s");
  create_work(30, 20, 1.0, 10.0, 0.0);
  EXPECT_EQ(WorkModel.state, 2);

  // A loaded work (state 2) keeps every height; only the watch node and the view change.
  WorkModel.heights[5] = 3.25f;
  // bottom_z and low_z differ on purpose: the centre height of 1.5 below can only come from low_z,
  // as bottom_z would give 2.5.
  WorkModel.bottom_z = -5.0;
  WorkModel.low_z = -7.0;
  DefineSettings.discoloration_mode = 1;
  DefineSettings.discoloration_lower = 1.5f;
  WatchNode.node_index = 0;
  init_work_model_view();
  EXPECT_EQ(WorkModel.heights[5], 3.25f);
  EXPECT_EQ(WorkModel.heights[6], 10.0f);
  EXPECT_EQ(WorkModel.low_z, -7.0);
  EXPECT_EQ(WorkModel.state, 2);
  EXPECT_EQ(WatchNode.node_index, 601);
  EXPECT_EQ(ViewState.center[2], 1.5);  // (10 + -7) / 2
  EXPECT_EQ(DefineSettings.discoloration_lower, 1.5f);  // the mode keeps the INI levels
}

TEST_F(WorkStateTest, UndoSwapsTheWorkBackAndForth) {
  // Set before create_work, whose closing save_undo_copy puts the tool position and offsets into
  // the snapshot.
  ToolPosition = {1, 2, 3};
  WorkOffsets.total = {10, 20, 30};
  create_work(30, 20, 1.0, 10.0, 0.0);
  WorkModelRecord& w = WorkModel;
  // A hand-made cut after the save, with its line numbers and a moved tool.
  w.heights[index(4, 5)] = 2.0f;
  w.cells[index(4, 5)] = 0x12;
  w.line_numbers[index(4, 5)] = 77;
  w.state = 2;
  w.paint_state = 2;
  ToolPosition = {5, 6, 7};
  WorkOffsets.total = {0, 0, 0};

  // Undo exchanges the current layers with the other pair by moving the pointers, and exchanges
  // the saved scalars too. That is why a second call acts as redo.
  undo_work_model();
  EXPECT_EQ(w.heights, w.heights_spare);
  EXPECT_EQ(w.cells, w.cells_spare);
  EXPECT_EQ(w.heights[index(4, 5)], 10.0f);
  EXPECT_EQ(w.cells[index(4, 5)], 0);
  for (int i = 0; i < w.node_count; ++i) ASSERT_EQ(w.line_numbers[i], 0);
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{1, 2, 3}));
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{10, 20, 30}));
  EXPECT_EQ(w.state, 1);
  EXPECT_EQ(w.paint_state, 0);

  undo_work_model();  // redo
  EXPECT_EQ(w.heights, w.heights_main);
  EXPECT_EQ(w.heights[index(4, 5)], 2.0f);
  EXPECT_EQ(w.cells[index(4, 5)], 0x12);
  EXPECT_EQ(w.line_numbers[index(4, 5)], 0);  // line numbers have no copy
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{5, 6, 7}));
  EXPECT_EQ(w.state, 2);
  EXPECT_EQ(w.paint_state, 2);

  // A save while the spare buffers are current copies them into the main ones.
  undo_work_model();
  // An odd number of undos leaves the spare pair current, the case in which a save has to copy the
  // other way without moving the pointers.
  ASSERT_EQ(w.heights, w.heights_spare);
  w.heights[0] = -1.0f;
  save_undo_copy();
  EXPECT_EQ(w.heights_main[0], -1.0f);
  EXPECT_EQ(w.heights, w.heights_spare);
}

TEST_F(WorkStateTest, WithoutTheUndoLevelSaveAndUndoDoNothing) {
  // Has to precede create_work, since the allocation decides from it whether spare layers exist.
  DmfDataSettings.keep_undo_copy = 0;
  create_work(30, 20, 1.0, 10.0, 0.0);
  WorkModel.heights[3] = 1.0f;
  const float* heights = WorkModel.heights;
  save_undo_copy();
  undo_work_model();
  EXPECT_EQ(WorkModel.heights, heights);
  EXPECT_EQ(WorkModel.heights[3], 1.0f);
  // Still 0 after two saves, the one inside create_work and the one above.
  EXPECT_EQ(UndoSnapshot.nx, 0);
}

TEST_F(WorkStateTest, UndoWithoutASnapshotChangesNothing) {
  // Built by hand instead of with create_work, which would save a snapshot. The spare layers exist
  // here, but nothing has been stored to go back to.
  set_grid_geometry(30, 20, 1.0);
  ASSERT_EQ(alloc_work_grid(1), 1);
  undo_work_model();
  EXPECT_EQ(WorkModel.nx, 30);
  EXPECT_EQ(WorkModel.heights, WorkModel.heights_main);
}

// Multiples of k below the last column are kept, and the last column joins them if the edge flag
// is set or if it is itself a multiple. With k 3 column 10 depends on the flag; with k 5 it stays
// either way.
TEST_F(WorkStateTest, ThinningKeepsEveryKthNode) {
  struct Case {
    int k, add_edge;
    std::vector<int> columns;  // the old columns of the new grid (last_col 10)
  } cases[] = {
      {3, 1, {0, 3, 6, 9, 10}}, {3, 0, {0, 3, 6, 9}}, {5, 1, {0, 5, 10}}, {5, 0, {0, 5, 10}},
      {2, 1, {0, 2, 4, 6, 8, 10}}, {11, 1, {0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << " add " << c.add_edge);
    reset_engine_records();
    create_work(11, 7, 0.5, 10.0, 0.0, 3.0, 4.0);
    WorkModelRecord& w = WorkModel;
    // Height = 100 * row + column, cell = column, line number = row, of the old grid.
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 11; ++col) {
        // Each value encodes its old position, so a node copied from the wrong place shows up: row
        // 3, column 6 holds 306.
        w.heights[index(col, r)] = float(100 * r + col);
        w.cells[index(col, r)] = uint8_t(col);
        w.line_numbers[index(col, r)] = r;
      }
    DefineSettings.thin_count = c.k;
    DefineSettings.thin_x_edge = c.add_edge;
    DefineSettings.thin_y_edge = 1;  // rows: last_row 6
    coarsen_work_grid();
    std::vector<int> rows;
    for (int r = 0; r * c.k < 6; ++r) rows.push_back(r * c.k);
    if (rows.back() != 6) rows.push_back(6);
    ASSERT_EQ(w.nx, int(c.columns.size()));
    ASSERT_EQ(w.ny, int(rows.size()));
    EXPECT_EQ(w.pitch, 0.5 * c.k);
    // The new grid is uniform, even where the added edge column was closer than k steps. For k 3,
    // five columns at pitch 1.5 end at 3 + 4 * 1.5 = 9, while the old grid ended at 8.
    EXPECT_EQ(w.max_x, 3.0 + (w.nx - 1) * 0.5 * c.k);
    EXPECT_EQ(w.max_y, 4.0 + (w.ny - 1) * 0.5 * c.k);
    for (int i = 0; i < w.ny; ++i)
      for (int j = 0; j < w.nx; ++j) {
        const int at = i * w.nx + j;
        ASSERT_EQ(w.heights[at], float(100 * rows[size_t(i)] + c.columns[size_t(j)]));
        ASSERT_EQ(w.cells[at], c.columns[size_t(j)]);
        ASSERT_EQ(w.line_numbers[at], rows[size_t(i)]);
      }
  }
}

TEST_F(WorkStateTest, ThinningBelowTwoNodesIsRefused) {
  create_work(11, 7, 0.5, 10.0, 0.0);
  DefineSettings.thin_count = 20;
  DefineSettings.thin_x_edge = 0;  // a single column would be left
  coarsen_work_grid();
  EXPECT_EQ(WorkModel.nx, 11);
  // A refusal covers the whole grid: too few columns leave the rows and the pitch alone as well.
  EXPECT_EQ(WorkModel.ny, 7);
  EXPECT_EQ(WorkModel.pitch, 0.5);
  DefineSettings.thin_count = 1;  // below 2: nothing to thin
  coarsen_work_grid();
  EXPECT_EQ(WorkModel.nx, 11);
}

TEST_F(WorkStateTest, UndoAcrossAThinningRestoresTheGridAndKeepsTheView) {
  create_work(11, 7, 0.5, 10.0, 0.0, 3.0, 4.0);
  WorkModelRecord& w = WorkModel;
  w.heights[index(10, 6)] = 9.0f;
  // Saved at full size, 11 by 7, before thinning cuts the grid to 5 by 3.
  save_undo_copy();
  DefineSettings.thin_count = 3;
  DefineSettings.thin_x_edge = 1;
  coarsen_work_grid();
  // The thinning command's follow-up, and a move of the work's origin.
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.origin_x = 1.0;
  w.origin_y = 6.0;
  ViewState.center = {50.0, 60.0, 5.0};

  undo_work_model();
  EXPECT_EQ(w.nx, 11);
  EXPECT_EQ(w.ny, 7);
  EXPECT_EQ(w.pitch, 0.5);
  EXPECT_EQ(w.node_count, 77);
  EXPECT_EQ(w.last_col, 10);
  EXPECT_EQ(w.last_row, 6);
  EXPECT_EQ(w.origin_x, 3.0);
  // index uses the restored nx of 11 here, so this reads the last node, 76, written before the
  // save.
  EXPECT_EQ(w.heights[index(10, 6)], 9.0f);
  // The size changed: the centre moves against the change of origin (3 - 1, 4 - 6).
  EXPECT_EQ(ViewState.center[0], 48.0);
  EXPECT_EQ(ViewState.center[1], 62.0);

  // Same size, other origin: the centre stays.
  save_undo_copy();
  // The snapshot just taken has origin_x 3 and the same 11 by 7 size, so only the origin differs
  // when undo runs.
  w.origin_x = 0.0;
  ViewState.center = {50.0, 60.0, 5.0};
  undo_work_model();
  EXPECT_EQ(ViewState.center[0], 50.0);
  EXPECT_EQ(ViewState.center[1], 60.0);
}

}  // namespace
