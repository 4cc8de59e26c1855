// The whole-grid edits on small hand-computed grids: ball offsets with and without the undo
// copy, raising, the clamp and the trim with their bottom rule, quarter turns and mirrors,
// the move, the flip and press, and the memory failures that leave the work as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/view.h"
#include "records/workfile.h"
#include "workfile/work_edits.h"

namespace {

// Fixture around the global work records. GoogleTest runs SetUp once per test, so tests that loop
// over cases call SetUp again at the start of a pass and free_work_grid at its end; otherwise
// settings and buffers from one case would carry over into the next.
struct WorkEditsTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
  }
  void TearDown() override {
    // The injected failure is cleared first, so one armed by a test but not used up can't hit an
    // allocation in the next test. The grid is freed while WorkModel still holds its buffers,
    // ahead of the record reset.
    work_edit_inject_alloc_failure(0);
    free_work_grid();
    side_effects_reset();
    reset_all_records();
  }
  // An nx by ny work with node (0, 0) at (10, 20), pitch 1, bottom 0; rows from row 0.
  static void make_work(int nx, int ny, const std::vector<float>& h, bool undo_copy) {
    // Set before alloc_work_grid, as are the line numbers and the geometry: the allocation has to
    // know the node count and which optional buffers are wanted.
    DmfDataSettings.keep_undo_copy = undo_copy ? 1 : 0;
    DmfDataSettings.keep_line_numbers = 1;
    set_grid_geometry(nx, ny, 1.0, 10.0, 20.0);
    // This ASSERT returns from make_work only, not from the calling test, and it is why the helper
    // returns void.
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    // h must hold exactly nx * ny values, row by row: more would write past the buffer, fewer
    // would leave nodes unset, and an empty one has no maximum to dereference for top_z.
    std::copy(h.begin(), h.end(), WorkModel.heights);
    fill_cell_bytes();
    fill_line_numbers();
    WorkModel.top_z = *std::max_element(h.begin(), h.end());
    WorkModel.bottom_z = WorkModel.low_z = 0.0;
    WorkModel.state = 2;
    // With pitch 1 the far corner is (10 + nx - 1, 20 + ny - 1); a 3 by 2 work spans x 10 to 12
    // and y 20 to 21.
    WorkBox = {10.0, 20.0, 0.0, WorkModel.max_x, WorkModel.max_y, WorkModel.top_z};
  }
  static std::vector<float> heights() {
    return {WorkModel.heights, WorkModel.heights + WorkModel.nx * WorkModel.ny};
  }
  static std::vector<int> cells() {
    return {WorkModel.cells, WorkModel.cells + WorkModel.nx * WorkModel.ny};
  }
};

TEST_F(WorkEditsTest, BallOffsetsAroundOnePaintedNode) {
  // The ball of radius 2 sits on the painted node at height 10, so at distance d the surface is 10
  // + 2 * sqrt(1 - d * d / 4): about 11.73 for a side neighbour (d = 1) and 11.41 for a diagonal
  // one (d * d = 2).
  const float side = 10.0f + 2.0f * std::sqrt(0.75f), diag = 10.0f + 2.0f * std::sqrt(0.5f);
  for (bool undo : {true, false}) {
    for (bool from : {true, false}) {
      SCOPED_TRACE(testing::Message() << "undo " << undo << " from " << from);
      SetUp();
      make_work(7, 5, std::vector<float>(35, 10.0f), undo);
      save_undo_copy();  // as the command does first; nothing without the copy
      // Row 2, column 3, the centre of the 7 by 5 grid. Index steps of 1 move along x and steps of
      // 7 along y, so at + 8 is the diagonal neighbour.
      const int at = 2 * 7 + 3;
      WorkModel.cells[at] = 1;
      // The save above ran before the node was painted, so the spare cells lack the mark and get
      // it by hand. Without the undo copy there is no spare buffer to write to.
      if (undo) WorkModel.cells_spare[at] = 1;
      WorkEditSettings.offset_direction = 1;
      // Both variants lift the painted node by the full radius to 12 and clear its paint. They
      // differ in the neighbours: the "from" variant spreads the ball over them, the "inside"
      // variant leaves unpainted nodes at 10.
      ASSERT_TRUE(from ? ball_offset_from_paint(2.0f) : ball_offset_inside_paint(2.0f));
      const std::vector<float> h = heights();
      EXPECT_FLOAT_EQ(h[size_t(at)], 12.0f);
      EXPECT_FLOAT_EQ(WorkModel.top_z, 12.0);
      EXPECT_EQ(WorkModel.cells[at], 0);
      EXPECT_FLOAT_EQ(h[size_t(at + 1)], from ? side : 10.0f);
      EXPECT_FLOAT_EQ(h[size_t(at - 7)], from ? side : 10.0f);
      EXPECT_FLOAT_EQ(h[size_t(at + 8)], from ? diag : 10.0f);
      EXPECT_FLOAT_EQ(h[size_t(at + 2)], 10.0f);  // at 2: T equals the height
      free_work_grid();
    }
  }
}

TEST_F(WorkEditsTest, BallFromPaintReadsTheWorkAsItWasWithoutTheUndoCopy) {
  // Node (3, 2) at 10 painted on 5: the flat offset 2 lifts the radius-2 disc to 10; a node
  // raised on the way is no second source (the copy keeps the paint and heights as before).
  for (bool undo : {true, false}) {
    SCOPED_TRACE(undo);
    SetUp();
    make_work(7, 5, std::vector<float>(35, 5.0f), undo);
    const int at = 2 * 7 + 3;
    WorkModel.heights[at] = 10.0f;
    WorkModel.cells[at] = 1;
    // Saved after painting, unlike the test above, so the spare buffers already hold both the mark
    // and the height 10.
    save_undo_copy();
    WorkEditSettings.offset_direction = 3;
    ASSERT_TRUE(ball_offset_from_paint(2.0f));
    int raised = 0;
    for (float v : heights()) raised += v == 10.0f;
    // Grid offsets with dx * dx + dy * dy <= 4 number 13: the node itself, 4 at distance 1, 4
    // diagonals and 4 at distance 2. The painted node was at 10 from the start and counts too.
    EXPECT_EQ(raised, 13);
    EXPECT_FLOAT_EQ(WorkModel.heights[at + 1], 10.0f);
    // Its squared distance is 1 + 4 = 5, outside the disc. It lies exactly 2 from the raised node
    // (4, 2), though, so it would go to 10 if raised nodes acted as sources.
    EXPECT_FLOAT_EQ(WorkModel.heights[(2 + 2) * 7 + 3 + 1], 5.0f);  // offset (1, 2) stays
    free_work_grid();
  }
}

TEST_F(WorkEditsTest, NegativeBallAndRaiseLowerTheBottom) {
  make_work(3, 2, std::vector<float>(6, 30.0f), true);
  save_undo_copy();
  raise_work_heights(-1.0f);
  EXPECT_EQ(heights(), std::vector<float>(6, 29.0f));
  EXPECT_FLOAT_EQ(WorkModel.top_z, 29.0);
  save_undo_copy();
  // 29 - 40 = -11 falls below the bottom of 0, so bottom_z and low_z must follow the heights down.
  // The first step to 29 stayed above it.
  raise_work_heights(-40.0f);
  EXPECT_EQ(heights(), std::vector<float>(6, -11.0f));
  EXPECT_FLOAT_EQ(WorkModel.bottom_z, -11.0);
  EXPECT_FLOAT_EQ(WorkModel.low_z, -11.0);
  EXPECT_FLOAT_EQ(WorkModel.top_z, -11.0);

  // Painted only: the unpainted node keeps its height and its cell.
  WorkModel.cells[0] = 1;
  // A nonzero cell that does not count as painted: 0x20 without the low bits must be neither
  // raised nor cleared. Node 0 goes from -11 to -6, node 1 stays.
  WorkModel.cells[1] = 0x20;
  save_undo_copy();
  raise_painted_heights(5.0f);
  EXPECT_FLOAT_EQ(WorkModel.heights[0], -6.0f);
  EXPECT_FLOAT_EQ(WorkModel.heights[1], -11.0f);
  EXPECT_EQ(WorkModel.cells[0], 0);
  EXPECT_EQ(WorkModel.cells[1], 0x20);
}

TEST_F(WorkEditsTest, ClampTableAndBottomRule) {
  struct Case {
    float z_cut, z_min;
    // to_bottom sends nodes at or above z_cut to the bottom instead of to z_cut. A node below
    // z_min ends on z_min with either value of to_min, as the last two rows show.
    int to_bottom, to_min;
    std::vector<float> expected;
    double top, bottom;
  };
  // Every row starts from 30, 25, 20, 0 in both grid rows. In the second, 30 and 25 both reach the
  // cut at 25 and drop to 0, while 20 stays below it and is kept.
  const Case cases[] = {
      {25, 0, 0, 0, {25, 25, 20, 0, 25, 25, 20, 0}, 25, 0},
      {25, 0, 1, 0, {0, 0, 20, 0, 0, 0, 20, 0}, 25, 0},    // the top is Zc, not what is left
      {20, 0, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 20, 0},      // Zc equal to a height: down
      {30, 2, 0, 0, {30, 25, 20, 2, 30, 25, 20, 2}, 30, 2},  // below the minimum: up
      {30, 3, 0, 1, {30, 25, 20, 3, 30, 25, 20, 3}, 30, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z_cut);
    SetUp();
    make_work(4, 2, {30, 25, 20, 0, 30, 25, 20, 0}, true);
    XyzCutSettings.z_cut = c.z_cut;
    XyzCutSettings.z_min = c.z_min;
    XyzCutSettings.cut_to_bottom = c.to_bottom;
    XyzCutSettings.bottom_to_min = c.to_min;
    clamp_work_heights();
    EXPECT_EQ(heights(), c.expected);
    EXPECT_DOUBLE_EQ(WorkModel.top_z, c.top);
    EXPECT_DOUBLE_EQ(WorkModel.bottom_z, c.bottom);
    EXPECT_DOUBLE_EQ(WorkModel.low_z, c.bottom);
    free_work_grid();
  }
  // The cut part goes to an old bottom below the minimum: the node keeps it, the work's
  // bottom and low point are the minimum and its top the cut value.
  make_work(2, 2, {30, 10, 10, 10}, false);
  WorkModel.bottom_z = WorkModel.low_z = -4.0;
  // No SetUp runs here, so the settings of the last table row, with bottom_to_min at 1, are
  // cleared by hand.
  XyzCutSettings = {};
  XyzCutSettings.z_cut = 20.0f;
  XyzCutSettings.z_min = 0.0f;
  XyzCutSettings.cut_to_bottom = 1;
  WorkModel.paint_state = 1;
  clamp_work_heights();
  EXPECT_EQ(heights(), (std::vector<float>{-4, 10, 10, 10}));
  EXPECT_DOUBLE_EQ(WorkModel.bottom_z, 0.0);
  EXPECT_DOUBLE_EQ(WorkModel.low_z, 0.0);
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 20.0);
  // The clamp moves paint_state on from 1 to 2.
  EXPECT_EQ(WorkModel.paint_state, 2);
}

TEST_F(WorkEditsTest, TrimPacksTheBoxForward) {
  for (bool undo : {true, false}) {
    SCOPED_TRACE(undo);
    SetUp();
    std::vector<float> h(20);
    // Each height equals its own index, so the expected values read directly as the source nodes
    // that were kept.
    for (int i = 0; i < 20; ++i) h[size_t(i)] = float(i);
    make_work(5, 4, h, undo);
    // A marker on node 6, the first one inside the box; finding it at index 0 later shows that
    // line numbers are packed along with the heights.
    WorkModel.line_numbers[6] = 77;
    ViewState.center[0] = ViewState.center[1] = 0.0;
    save_undo_copy();
    // Above the highest node, so the clamp inside the trim changes nothing and only the packing is
    // tested.
    XyzCutSettings.z_cut = 100.0f;
    XyzCutSettings.z_min = 0.0f;
    // x 11 to 13 takes columns 1 to 3 and y 21 to 22 takes rows 1 and 2, both ends included: nodes
    // 6 to 8 and 11 to 13.
    ASSERT_TRUE(trim_work_model(11.0, 21.0, 13.0, 22.0));
    EXPECT_EQ(WorkModel.nx, 3);
    EXPECT_EQ(WorkModel.ny, 2);
    EXPECT_EQ(heights(), (std::vector<float>{6, 7, 8, 11, 12, 13}));
    EXPECT_EQ(WorkModel.line_numbers[0], 77);
    EXPECT_DOUBLE_EQ(WorkModel.origin_x, 11.0);
    EXPECT_DOUBLE_EQ(WorkModel.origin_y, 21.0);
    EXPECT_DOUBLE_EQ(WorkModel.max_x, 13.0);
    EXPECT_DOUBLE_EQ(WorkBox.ymax, 22.0);
    // The origin moved by +1 in x and y, and the view centre goes the opposite way by the same
    // amount.
    EXPECT_DOUBLE_EQ(ViewState.center[0], -1.0);
    EXPECT_DOUBLE_EQ(ViewState.center[1], -1.0);
    EXPECT_DOUBLE_EQ(WorkModel.top_z, 13.0);
    free_work_grid();
  }
  make_work(3, 3, std::vector<float>(9, 1.0f), true);
  EXPECT_FALSE(trim_work_model(10.0, 20.0, 10.0, 22.0));  // one column: refused
  EXPECT_EQ(WorkModel.nx, 3);
  free_work_grid();
  // A cut value below the top clamps the trimmed work, the cut part down to the bottom: its
  // top is the cut value, its bottom and low point the minimum.
  make_work(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true);
  save_undo_copy();
  XyzCutSettings.z_cut = 6.5f;
  XyzCutSettings.z_min = 1.0f;
  XyzCutSettings.cut_to_bottom = 1;
  // The box covers the whole grid, so only the clamp acts: 0 rises to the minimum 1, while 7 and 8
  // pass 6.5 and drop to the old bottom 0, where the minimum does not lift them again.
  ASSERT_TRUE(trim_work_model(10.0, 20.0, 12.0, 22.0));
  EXPECT_EQ(heights(), (std::vector<float>{1, 1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 6.5);
  EXPECT_DOUBLE_EQ(WorkModel.bottom_z, 1.0);
  EXPECT_DOUBLE_EQ(WorkModel.low_z, 1.0);
}

TEST_F(WorkEditsTest, RotationsAndMirrors) {
  struct Case {
    int mode;
    std::vector<float> expected;
    double origin_x, origin_y, max_x, max_y;
    int nx;
  };
  // In world coordinates about (0, 0), a point (x, y) goes to (-y, x) in mode 1, (-x, -y) in 2,
  // (y, -x) in 3, (-x, y) in 4 and (x, -y) in 5. For mode 1, y 20 to 21 becomes x -21 to -20, so
  // the first new row (old x = 10) reads 11, 1.
  const Case cases[] = {
      {1, {11, 1, 12, 2, 13, 3}, -21, 10, -20, 12, 2},
      {2, {13, 12, 11, 3, 2, 1}, -12, -21, -10, -20, 3},
      {3, {3, 13, 2, 12, 1, 11}, 20, -12, 21, -10, 2},
      {4, {3, 2, 1, 13, 12, 11}, -12, 20, -10, 21, 3},
      {5, {11, 12, 13, 1, 2, 3}, 10, -21, 12, -20, 3},
  };
  for (bool undo : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " undo " << undo);
      SetUp();
      make_work(3, 2, {1, 2, 3, 11, 12, 13}, undo);
      // Marks the node of height 1, a value that occurs once, so the search below can find where
      // the node went.
      WorkModel.cells[0] = 0x21;
      save_undo_copy();
      WorkEditSettings.rotate_mode = c.mode;
      ASSERT_TRUE(rotate_mirror_work_model());
      // The quarter turns swap nx and ny and need this second call before the geometry is checked;
      // the half turn and the mirrors are complete without it.
      if (c.mode == 1 || c.mode == 3) finish_quarter_turn();
      EXPECT_EQ(WorkModel.nx, c.nx);
      EXPECT_EQ(heights(), c.expected);
      EXPECT_DOUBLE_EQ(WorkModel.origin_x, c.origin_x);
      EXPECT_DOUBLE_EQ(WorkModel.origin_y, c.origin_y);
      EXPECT_DOUBLE_EQ(WorkModel.max_x, c.max_x);
      EXPECT_DOUBLE_EQ(WorkModel.max_y, c.max_y);
      EXPECT_DOUBLE_EQ(WorkBox.xmax, c.max_x);
      const size_t moved_to = size_t(std::find(c.expected.begin(), c.expected.end(), 1.0f) -
                                     c.expected.begin());
      EXPECT_EQ(WorkModel.cells[moved_to], 0x21);  // the cell follows its height
      free_work_grid();
    }
  make_work(3, 2, {1, 2, 3, 11, 12, 13}, true);
  // One past the last valid mode: refused with the grid untouched.
  WorkEditSettings.rotate_mode = 6;
  EXPECT_FALSE(rotate_mirror_work_model());
  EXPECT_EQ(heights(), (std::vector<float>{1, 2, 3, 11, 12, 13}));
}

TEST_F(WorkEditsTest, QuarterTurnOfAWideGrid) {
  // Far from square and without the undo copy. The heights are all alike, so this checks the
  // swapped sizes and extent, not where nodes land.
  make_work(200, 50, std::vector<float>(10000, 1.0f), false);
  WorkEditSettings.rotate_mode = 1;
  ASSERT_TRUE(rotate_mirror_work_model());
  finish_quarter_turn();
  EXPECT_EQ(WorkModel.nx, 50);
  EXPECT_EQ(WorkModel.ny, 200);
  EXPECT_DOUBLE_EQ(WorkModel.max_x, WorkModel.origin_x + 49.0);
}

TEST_F(WorkEditsTest, MoveShiftsAndPlaces) {
  make_work(2, 2, {3, 4, 5, 6}, true);
  save_undo_copy();
  // Mode 1 adds the shift: the origin (10, 20) becomes (15, 18), and heights, top and bottom rise
  // by 1.
  WorkEditSettings.move_mode = 1;
  WorkEditSettings.shift[0] = 5;
  WorkEditSettings.shift[1] = -2;
  WorkEditSettings.shift[2] = 1;
  ASSERT_TRUE(move_work_model());
  EXPECT_EQ(heights(), (std::vector<float>{4, 5, 6, 7}));
  EXPECT_DOUBLE_EQ(WorkModel.origin_x, 15.0);
  EXPECT_DOUBLE_EQ(WorkModel.origin_y, 18.0);
  EXPECT_DOUBLE_EQ(WorkModel.max_x, 16.0);
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 7.0);
  EXPECT_DOUBLE_EQ(WorkModel.bottom_z, 1.0);
  EXPECT_DOUBLE_EQ(WorkModel.low_z, 1.0);

  save_undo_copy();
  WorkModel.bottom_z = WorkModel.low_z = -5.0;
  // Mode 2 places the work with its origin and bottom at 0. The bottom of -5 lifts the heights by
  // 5, so 4 becomes 9; the shift left over from above plays no part.
  WorkEditSettings.move_mode = 2;
  ASSERT_TRUE(move_work_model());
  EXPECT_EQ(heights(), (std::vector<float>{9, 10, 11, 12}));
  EXPECT_DOUBLE_EQ(WorkModel.origin_x, 0.0);
  EXPECT_DOUBLE_EQ(WorkModel.bottom_z, 0.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmax, 12.0);

  WorkEditSettings.move_mode = 3;
  EXPECT_FALSE(move_work_model());
}

TEST_F(WorkEditsTest, FlipAndPress) {
  for (bool undo : {true, false}) {
    SCOPED_TRACE(undo);
    SetUp();
    make_work(3, 2, std::vector<float>(6, 30.0f), undo);
    // Heights become K - h with K = top + 10, so the highest node ends at 10: here 40 - 30. Mode 1
    // also mirrors the nodes in x.
    ASSERT_TRUE(flip_press_work_model(1));
    EXPECT_EQ(heights(), std::vector<float>(6, 10.0f));
    EXPECT_DOUBLE_EQ(WorkModel.top_z, 10.0);  // not the old 30
    EXPECT_DOUBLE_EQ(WorkBox.zmax, 10.0);
    // A flat result turns the state from 2 to 1; the uneven work below keeps 2.
    EXPECT_EQ(WorkModel.state, 1);
    free_work_grid();

    make_work(3, 2, {30, 20, 20, 30, 30, 30}, undo);
    WorkModel.cells[0] = 0x2F;
    ReverseSettings.keep_pen = 1;
    ASSERT_TRUE(flip_press_work_model(1));
    // K = 40 turns the first row into 10, 20, 20, and the x mirror makes it 20, 20, 10.
    EXPECT_EQ(heights(), (std::vector<float>{20, 20, 10, 10, 10, 10}));
    // The cell travels with its node from column 0 to column 2. With keep_pen set the bits 0x0E
    // survive, while 0x20 and 0x01 are dropped.
    EXPECT_EQ(cells(), (std::vector<int>{0, 0, 0x0E, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(WorkModel.top_z, 20.0);
    EXPECT_EQ(WorkModel.state, 2);
    if (undo) {
      EXPECT_EQ(WorkModel.heights_spare[2], 10.0f);  // both buffers flipped
    }
    free_work_grid();
  }
  make_work(2, 2, {1, 2, 3, 4}, true);
  // Mode 2 mirrors in y, swapping the rows, and mode 3 mirrors in both directions. The calls build
  // on each other, so K follows the current top: 4 + 10, then 13 + 10.
  ASSERT_TRUE(flip_press_work_model(2));
  EXPECT_EQ(heights(), (std::vector<float>{11, 10, 13, 12}));  // K = 14
  ASSERT_TRUE(flip_press_work_model(1));
  EXPECT_EQ(heights(), (std::vector<float>{13, 12, 11, 10}));  // K = 23
  ASSERT_TRUE(flip_press_work_model(3));
  EXPECT_EQ(heights(), (std::vector<float>{13, 12, 11, 10}));  // K = 23 again
  EXPECT_FALSE(flip_press_work_model(0));
}

TEST_F(WorkEditsTest, MemoryOverLeavesTheWorkAsItWas) {
  const std::vector<float> h = {30, 20, 20, 30, 30, 30};
  // Without the undo copy there are no spare buffers, so these edits must allocate memory of their
  // own, which is where the failure strikes.
  make_work(3, 2, h, false);
  WorkModel.cells[1] = 1;
  WorkModel.paint_state = 1;
  WorkEditSettings.rotate_mode = 1;
  WorkEditSettings.offset_direction = 1;
  // The work is not rebuilt between passes: each edit starts from what the failed one before it
  // left, so any damage would show up here.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    SideEffects.boxes.clear();
    // Armed anew for each edit, and the boxes are cleared first so that the count of one message
    // belongs to this pass alone.
    work_edit_inject_alloc_failure(1);
    const bool done = which == 0   ? ball_offset_from_paint(2.0f)
                      : which == 1 ? rotate_mirror_work_model()
                                   : flip_press_work_model(1);
    EXPECT_FALSE(done);
    EXPECT_EQ(heights(), h);
    EXPECT_EQ(WorkModel.cells[1], 1);
    EXPECT_EQ(WorkModel.paint_state, 1);
    // Still 3 columns: the failed quarter turn must not leave swapped sizes over unturned heights.
    EXPECT_EQ(WorkModel.nx, 3);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
    EXPECT_EQ(SideEffects.boxes[0].caption, "Work Size");
  }
}

}  // namespace
