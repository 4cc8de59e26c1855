// The basic and merge models: the loader over its file kinds and grids (models written here
// from the file layout), its failures, the merge in both modes, the difference marks and
// their spreading on a pocket, the measurement by memory and by file, the difference lines.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/canvas.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/view_progress.h"
#include "records/window.h"
#include "stl_fixture.h"
#include "view/difference_lines.h"
#include "view/projection.h"
#include "view/view_services.h"
#include "run/outbound.h"
#include "engine/outbound.h"
#include "work_file_fixture.h"
#include "workfile/basic_compare.h"
#include "workfile/basic_model.h"

namespace {

// Appends the value's raw bytes in the machine's own byte order, so the argument's type fixes its
// width in the file: 0.0 takes 8 bytes, 0.0f and int32_t take 4. A literal of another type would
// shift what is written after it.
template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

// A work-model file of float heights (full grid, no cells) at the given grid.
std::string model_bytes(int nx, int ny, double pitch, double x0, double y0,
                        const std::function<float(int, int)>& h) {
  std::string out = "QUARVE          ";
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double v : identity) put(out, v);
  for (double v : {x0, y0, 0.0}) put(out, v);
  put<int32_t>(out, nx);
  put<int32_t>(out, ny);
  put<int32_t>(out, 2);
  put(out, pitch);
  put(out, pitch);
  put(out, 0.0);
  put<int32_t>(out, 0);
  put<int32_t>(out, 0);
  // Heights go row by row with the column running fastest, which matches the node index r * nx + c
  // used by the tests. The callback takes the row first, although the sizes are passed as nx, ny.
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) put(out, h(r, c));
  put<int32_t>(out, 0);
  put<int32_t>(out, 1);
  put(out, 0.0f);
  return out;
}

// Both ends are inclusive: 6 columns by 5 rows, so 30 nodes. The expected counts and the literal
// node (5, 7) in the tests depend on these bounds.
bool in_pocket(int r, int c) { return c >= 5 && c <= 10 && r >= 3 && r <= 7; }

// Pairs a work with a pocket against a model with the same pocket at another level. A test builds
// the work, loads the model from a file in the temporary directory, then marks, measures or draws
// the difference between the two.
struct BasicModelTest : WorkFileTest {
  void SetUp() override {
    WorkFileTest::SetUp();
    DefineSettings.difference_margin = 0.01;
    DefineSettings.progress_bar = 1;
  }
  void TearDown() override {
    // The ceiling is set through a free function and some tests end with it still low, so it has
    // to go back to 0 here or the next test would meet it.
    set_work_grid_memory_ceiling(0);
    WorkFileTest::TearDown();
  }
  // The work: the 21 x 11 block at pitch 1, top 10, its pocket at the given depth.
  void pocket_work(float depth) {
    // The argument is the Z level of the pocket floor, not a distance below the top: 6.5 lies 0.5
    // under the model's floor at 7, and 7.5 lies 0.5 over it. The callback gets a node index, so
    // index 112 is row 112 / 21 = 5, column 112 % 21 = 7, inside the pocket.
    make_work(21, 11, 1.0, 0.0, 0.0, 0.0,
              [depth](int i) { return in_pocket(i / 21, i % 21) ? depth : 10.0f; });
  }
  // Writes the file on the same grid as pocket_work, with the floor at 7, and returns its full
  // path for load_basic_model.
  std::string pocket_model(const std::string& name = "model.dmf") {
    dir.write(name, model_bytes(21, 11, 1.0, 0.0, 0.0, [](int r, int c) {
                return in_pocket(r, c) ? 7.0f : 10.0f;
              }));
    return dir.file(name);
  }
  // Nodes whose cell has at least one bit of the mask, in ascending order, so that the result
  // compares directly with pocket_nodes().
  std::vector<int> marked(uint8_t mask) {
    std::vector<int> out;
    for (int i = 0; i < WorkModel.node_count; ++i)
      if (WorkModel.cells[i] & mask) out.push_back(i);
    return out;
  }
  // Marks, then spreads, with one flag per node handed from the first step to the second.
  // Spreading runs only when marking returned 0 and an offset is set; the value 99 stands for the
  // paint where a pen number would otherwise go. The result is that of the marking step.
  int run_paint() {
    std::vector<int32_t> flags(size_t(WorkModel.node_count));
    const int r = mark_basic_model_difference(flags.data());
    if (r == 0 && DefineSettings.difference_offset > 0.0)
      spread_flagged_cells_by_radius(
          DefineSettings.difference_uses_pen ? DefineSettings.difference_pen : 99,
          DefineSettings.difference_offset, flags.data());
    return r;
  }
};

// Built in index order, the same order as marked() returns.
std::vector<int> pocket_nodes() {
  std::vector<int> out;
  for (int i = 0; i < 21 * 11; ++i)
    if (in_pocket(i / 21, i % 21)) out.push_back(i);
  return out;
}

TEST_F(BasicModelTest, WorkModelFilesOnTheGridAndResampled) {
  // The work's floor differs from the model's on purpose: a 7 read back later can only have come
  // from the file.
  pocket_work(6.5f);
  // On the work grid: read directly, without the progress display.
  ProgressState.title_base.clear();
  ASSERT_EQ(load_basic_model(nullptr, pocket_model()), 1);
  EXPECT_EQ(BasicModel.kind, 1);
  EXPECT_TRUE(ProgressState.title_base.empty());
  EXPECT_EQ(BasicModel.heights[size_t(5 * 21 + 7)], 7.0f);
  EXPECT_EQ(BasicModel.heights[0], 10.0f);
  EXPECT_EQ(basic_model_on_work_grid(), 1);

  // Half the pitch over X 0 to 10, Y 0 to 5 only: resampled under "Set Z-Value", the rest
  // without data.
  dir.write("fine.dmf", model_bytes(21, 11, 0.5, 0.0, 0.0, [](int r, int c) {
              return float(c) * 0.5f + float(r);
            }));
  ASSERT_EQ(load_basic_model(nullptr, dir.file("fine.dmf")), 1);
  EXPECT_EQ(ProgressState.title_base, "Set Z-Value");
  // Work node (r, c) falls on file node (2r, 2c), whose value is 2c * 0.5 + 2r = c + 2r. For row
  // 3, column 4 that is 4 + 6 = 10. Column 10 and row 5 are the last ones the file reaches; one
  // step further in either direction has no data.
  EXPECT_EQ(BasicModel.heights[size_t(3 * 21 + 4)], 4.0f + 6.0f);
  EXPECT_EQ(BasicModel.heights[size_t(5 * 21 + 10)], 10.0f + 10.0f);
  EXPECT_EQ(BasicModel.heights[size_t(5 * 21 + 11)], kNoModelHeight);
  EXPECT_EQ(BasicModel.heights[size_t(6 * 21 + 0)], kNoModelHeight);

  // Compressed, named ".DMF" and ".DMFZ": decompressed through "tmp.dmf", which is gone.
  for (const char* name : {"packed.DMF", "packed.dmfz"}) {
    SCOPED_TRACE(name);
    // The compressed file is made from a work whose floor is at 7. The work is then rebuilt at 6.5
    // and the held heights are freed, so neither the work nor the previous pass can supply the 7
    // checked below.
    make_work(21, 11, 1.0, 0.0, 0.0, 0.0, [](int i) { return in_pocket(i / 21, i % 21) ? 7.0f : 10.0f; });
    ASSERT_EQ(write_compressed_dmf(dir.file(name)), 1);
    pocket_work(6.5f);
    free_basic_model_heights();
    ASSERT_EQ(load_basic_model(nullptr, dir.file(name)), 1);
    EXPECT_EQ(BasicModel.was_compressed, 1);
    EXPECT_EQ(BasicModel.heights[size_t(5 * 21 + 7)], 7.0f);
    EXPECT_FALSE(std::filesystem::exists(temp_dmf_path()));
  }
}

// The same file is loaded twice, and OpenDialogMode.merge picks the destination, BasicModel or
// MergeModel. Nodes outside the solid differ: no data keeps them out of a comparison, while a
// merge gets the work's bottom level there.
TEST_F(BasicModelTest, StlFloorIsNoDataForTheBasicModelAndTheBottomForAMerge) {
  pocket_work(6.5f);
  WorkModel.bottom_z = 0.0;
  // A box over X 0 to 10 only.
  write_bytes(dir.file("half.stl"), stl_text(box_tris(0, 0, 0, 10, 10, 8)));
  ASSERT_EQ(load_basic_model(nullptr, dir.file("half.stl")), 1);
  EXPECT_EQ(BasicModel.kind, 2);
  EXPECT_FLOAT_EQ(BasicModel.heights[size_t(2 * 21 + 3)], 8.0f);
  // Column 15 is at X 15, beyond the box that ends at X 10.
  EXPECT_EQ(BasicModel.heights[size_t(2 * 21 + 15)], kNoModelHeight);
  OpenDialogMode.merge = 1;
  ASSERT_EQ(load_basic_model(nullptr, dir.file("half.stl")), 1);
  OpenDialogMode.merge = 0;
  EXPECT_FLOAT_EQ(MergeModel.heights[size_t(2 * 21 + 3)], 8.0f);
  EXPECT_EQ(MergeModel.heights[size_t(2 * 21 + 15)], 0.0f);
}

// Runs each bad file against both destinations while the other destination holds a good model,
// then repeats the loads under small memory ceilings. A failed load must return 0, show one box
// and leave its own heights empty.
TEST_F(BasicModelTest, EachFailureShowsItsBoxAndReleasesOnlyItsOwnModel) {
  pocket_work(6.5f);
  dir.write("broken.dmf", "QUARVE but far too short");
  dir.write("text.stl", "hello");
  dir.write("nothing.xyz", "x");
  struct Case {
    std::string name;
    std::string text, caption;
    int kind;
  };
  // The last number is the kind expected in BasicModel.kind after the failure. It is checked for
  // merge loads too, so the loader records the kind there whichever model it fills.
  const Case cases[] = {
      {dir.file("gone.dmf"), "ファイルが存在しません", dir.file("gone.dmf"), 1},
      {dir.file("broken.dmf"), "Broken Data?", "警告", 1},
      {dir.file("text.stl"), "Data Destroyed!", "Data error", 3},
      {dir.file("nothing.xyz"), "Data Destroyed!", "Data error", 0},
  };
  const std::string good = pocket_model();
  for (int merge : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (merge ? " merge" : " basic"));
      // The other model is held and stays.
      OpenDialogMode.merge = 1 - merge;
      // Loaded with the flag reversed, so the good heights go to the model that the failing load
      // must not touch.
      ASSERT_EQ(load_basic_model(nullptr, good), 1);
      OpenDialogMode.merge = merge;
      // Cleared after the good load, so the count of one below belongs to the failing load alone.
      SideEffects.boxes.clear();
      EXPECT_EQ(load_basic_model(nullptr, c.name), 0);
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].text, c.text);
      EXPECT_EQ(SideEffects.boxes[0].caption, c.caption);
      EXPECT_EQ(BasicModel.kind, c.kind);
      EXPECT_TRUE((merge ? MergeModel.heights : BasicModel.heights).empty());
      EXPECT_FALSE((merge ? BasicModel.heights : MergeModel.heights).empty());
      OpenDialogMode.merge = 0;
      free_basic_model_heights();
      MergeModel.heights.clear();
    }
  }
  // No memory for the destination, or for the other grid's temporary array.
  set_work_grid_memory_ceiling(100);
  // The work grid needs 21 * 11 floats, 924 bytes, which a ceiling of 100 refuses for either
  // destination. The caption tells which model was asked for.
  SideEffects.boxes.clear();
  EXPECT_EQ(load_basic_model(nullptr, good), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Basic Model");
  OpenDialogMode.merge = 1;
  EXPECT_EQ(load_basic_model(nullptr, good), 0);
  EXPECT_EQ(SideEffects.boxes.back().caption, "Merge Model");
  OpenDialogMode.merge = 0;
  // 932 bytes admit the 924-byte destination but not the 41 * 21 floats, 3444 bytes, of the finer
  // file. The refusal therefore comes from the temporary array and has its own caption.
  set_work_grid_memory_ceiling(4 * 21 * 11 + 8);
  dir.write("big.dmf", model_bytes(41, 21, 0.5, 0.0, 0.0, [](int, int) { return 1.0f; }));
  EXPECT_EQ(load_basic_model(nullptr, dir.file("big.dmf")), 0);
  EXPECT_EQ(SideEffects.boxes.back().caption, "Calculation for Basic Model");
  EXPECT_TRUE(BasicModel.heights.empty());

  // 44 compressed bytes claiming 4 GiB: beyond the ceiling a memory refusal, under one it
  // fits broken at the first chunk; nothing decompressed is left behind.
  const uint64_t G = uint64_t(1) << 30;
  dir.write("claim.dmf", claiming_container(4 * G, G));
  const struct {
    uint64_t ceiling;
    const char *text, *caption;
  } claims[] = {{uint64_t(1) << 20, "Memory over!", "Calculation for Basic Model"},
                {8 * G, "Broken Data?", "警告"}};
  // The same file fails for two different reasons. 1 MiB is below the claimed 4 GiB, so the size
  // itself is refused; 8 GiB is above it, so loading goes on until the data proves broken. Both
  // ways must leave no temporary file.
  for (const auto& c : claims) {
    SCOPED_TRACE(c.text);
    set_work_grid_memory_ceiling(c.ceiling);
    SideEffects.boxes.clear();
    EXPECT_EQ(load_basic_model(nullptr, dir.file("claim.dmf")), 0);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, c.text);
    EXPECT_EQ(SideEffects.boxes[0].caption, c.caption);
    EXPECT_TRUE(BasicModel.heights.empty());
    EXPECT_FALSE(file_exists(temp_dmf_path()));
  }
}

// The merge table: 5 x 5, bottom 0, work 10 with (0, 0) 11 and (2, 2), (2, 3) 5, every
// cell 0x07 and line 7.
struct MergeCase {
  const char* what;
  // Grid of the model file; the work stays 5 x 5 at pitch 1 in all three cases.
  int nx, ny;
  double pitch;
};

// Model height at a work node, one node for each rule: 9 under the work's 11, 12 over its 10, -1
// below the bottom, 0 exactly on the bottom, no data, and 7 over a work of 5. The remaining nodes
// equal the work at 10, so merging must leave them alone.
float merge_value(int r, int c) {
  if (r == 0 && c == 0) return 9;
  if (r == 0 && c == 1) return 12;
  if (r == 0 && c == 2) return -1;
  if (r == 0 && c == 3) return 0;
  if (r == 2 && c == 2) return kNoModelHeight;
  if (r == 2 && c == 3) return 7;
  return 10;
}

// Merges each model into a fresh work, once keeping the higher surface (1) and once the lower
// (-1). Besides the heights it checks that a changed node loses its cell bits and line number, and
// that an unchanged one keeps them.
TEST_F(BasicModelTest, MergeKeepsTheHigherOrTheLower) {
  DmfDataSettings.keep_line_numbers = 1;
  const MergeCase cases[] = {{"work grid", 5, 5, 1.0}, {"half pitch", 9, 9, 0.5},
                             {"columns 0 to 2", 3, 5, 1.0}};
  for (const MergeCase& mc : cases) {
    for (int mode : {1, -1}) {
      SCOPED_TRACE(std::string(mc.what) + (mode > 0 ? " higher" : " lower"));
      make_work(5, 5, 1.0, 0.0, 0.0, 0.0,
                [](int i) { return i == 0 ? 11.0f : (i == 12 || i == 13) ? 5.0f : 10.0f; },
                [](int) { return uint8_t(0x07); }, [](int) { return 7; });
      const double p = mc.pitch;
      dir.write("m.dmf", model_bytes(mc.nx, mc.ny, p, 0.0, 0.0, [p](int r, int c) {
                  const double x = c * p, y = r * p;
                  // At half pitch the nodes between work nodes get a plain 10. Steps of 0.5 are
                  // exact in binary, so comparing with floor is reliable.
                  if (x != std::floor(x) || y != std::floor(y)) return 10.0f;
                  return merge_value(int(y), int(x));
                }));
      // The flag has to be set during the load so that the heights land in MergeModel, from which
      // the merge takes them.
      OpenDialogMode.merge = 1;
      ASSERT_EQ(load_basic_model(nullptr, dir.file("m.dmf")), 1);
      OpenDialogMode.merge = 0;
      merge_model_into_work(mode);
      const bool narrow = mc.nx == 3;
      // Columns 3 and 4 stay where the model does not reach.
      const float higher[6] = {11, 12, 10, 10, 5, narrow ? 5.0f : 7.0f};
      // Node 2 stays at 10 although the model has -1: a height below the bottom does not count.
      // Node 3 does drop to 0, since a height equal to the bottom counts. Node 12 has no data and
      // keeps its 5 in both modes.
      const float lower[6] = {9, 10, 10, narrow ? 10.0f : 0.0f, 5, 5};
      // Indices are r * 5 + c, so 12 and 13 are row 2, columns 2 and 3.
      const int nodes[6] = {0, 1, 2, 3, 12, 13};
      const float before[6] = {11, 10, 10, 10, 5, 5};
      for (int k = 0; k < 6; ++k) {
        const float want = mode > 0 ? higher[k] : lower[k];
        const int i = nodes[k];
        EXPECT_EQ(WorkModel.heights[i], want) << "node " << i;
        const bool changed = want != before[k];
        EXPECT_EQ(WorkModel.cells[i], changed ? 0 : 0x07) << "node " << i;
        EXPECT_EQ(WorkModel.line_numbers[i], changed ? 0 : 7) << "node " << i;
      }
      if (narrow) {
        EXPECT_EQ(WorkModel.heights[4], 10.0f);
      }
      // The last node has the same height in work and model; a tie is no change, so its bits stay.
      EXPECT_EQ(WorkModel.cells[24], 0x07);
      EXPECT_EQ(WorkModel.state, 2);
      // The top is worked out anew. Higher: the model's 12 at node 1 raises it. Lower: node 0
      // falls from 11 to 9, which leaves 10 as the highest.
      EXPECT_EQ(WorkModel.top_z, mode > 0 ? 12.0 : 10.0);
      EXPECT_EQ(WorkBox.zmax, WorkModel.top_z);
    }
  }
}

struct PaintCase {
  const char* what;
  // Side to mark: -1 where the work lies below the model, 1 where it lies above.
  int area;
  double margin;
  int pen;  // 0 the paint
  // Spreading radius; 0 skips the spreading step in run_paint().
  double offset;
  size_t marked;
};

TEST_F(BasicModelTest, DifferencePaintOnThePocket) {
  const PaintCase cases[] = {
      {"minus 0.01", -1, 0.01, 0, 0.0, 30}, {"minus 0.49", -1, 0.49, 0, 0.0, 30},
      {"minus 0.5", -1, 0.5, 0, 0.0, 0},    {"plus", 1, 0.01, 0, 0.0, 0},
      {"offset 4", -1, 0.01, 0, 4.0, 56},   {"offset 1.5", -1, 0.01, 0, 1.5, 30},
      {"pen 3", -1, 0.01, 3, 0.0, 30},      {"pen 3 offset 4", -1, 0.01, 3, 4.0, 56},
  };
  const std::string model = pocket_model();
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.what);
    pocket_work(6.5f);
    // A bit that is neither paint nor pen, set beforehand to show that marking keeps it.
    for (int i = 0; i < WorkModel.node_count; ++i) WorkModel.cells[i] = 0x10;
    WorkModel.paint_state = 0;
    ASSERT_EQ(load_basic_model(nullptr, model), 1);
    DefineSettings.difference_area = c.area;
    DefineSettings.difference_margin = c.margin;
    DefineSettings.difference_uses_pen = c.pen ? 1 : 0;
    DefineSettings.difference_pen = c.pen ? c.pen : 1;
    DefineSettings.difference_offset = c.offset;
    ASSERT_EQ(run_paint(), 0);
    std::vector<int> got;
    for (int i = 0; i < WorkModel.node_count; ++i) {
      const uint8_t b = WorkModel.cells[i];
      // Pen 3 is stored as 3 << 1 = 6. The mask 0xB1 drops the old pen bits and keeps 0x10, giving
      // 0x16. The paint only adds bit 0, giving 0x11.
      const bool m = c.pen ? b == ((0x10 & 0xB1) | 6) : b == 0x11;
      if (m) got.push_back(i);
      else EXPECT_EQ(b, 0x10) << i;
    }
    // The radius is measured in space, and the wall is 10 - 6.5 = 3.5 high. Radius 4 leaves 16 -
    // 12.25 = 3.75 for the planar distance squared, enough for the neighbours at 1 and 2 but not
    // for 4. One ring is added: 8 * 7 = 56. Radius 1.5 cannot climb the wall and leaves 30.
    EXPECT_EQ(got.size(), c.marked);
    if (c.marked == 30) {
      EXPECT_EQ(got, pocket_nodes());
    }
    if (c.marked > 0) {
      EXPECT_EQ(WorkModel.paint_state, 2);
    }
  }
  // "NORMAL": the model offset along its normal by the margin (below the pitch) marks the
  // same 30.
  pocket_work(6.5f);
  ASSERT_EQ(load_basic_model(nullptr, model), 1);
  DefineSettings.difference_area = -1;
  DefineSettings.difference_margin = 0.01;
  DefineSettings.difference_uses_pen = 0;
  DefineSettings.difference_offset = 0.0;
  DefineSettings.difference_direction = 1;
  ASSERT_EQ(run_paint(), 0);
  EXPECT_EQ(marked(1), pocket_nodes());
  DefineSettings.difference_direction = 0;
  // A work pocket at 7.5 on the plus side: the 30.
  pocket_work(7.5f);
  ASSERT_EQ(load_basic_model(nullptr, model), 1);
  DefineSettings.difference_area = 1;
  DefineSettings.difference_margin = 0.01;
  DefineSettings.difference_uses_pen = 0;
  DefineSettings.difference_offset = 0.0;
  ASSERT_EQ(run_paint(), 0);
  EXPECT_EQ(marked(1), pocket_nodes());
}

// With the setting at 1, a run first removes old marks of the colour it is about to use; at 0 they
// stay. Marks of other colours stay in both cases.
TEST_F(BasicModelTest, OldMarksOfTheSameColourAreClearedUnlessKept) {
  const std::string model = pocket_model();
  for (int keep : {1, 0}) {
    SCOPED_TRACE(keep);
    pocket_work(6.5f);
    ASSERT_EQ(load_basic_model(nullptr, model), 1);
    // Nodes 0 to 2 lie in row 0, outside the pocket, so the marking itself never sets them and any
    // change comes from the clearing.
    WorkModel.cells[0] = 0x01;  // old paint
    WorkModel.cells[1] = 0x04;  // old pen 2
    WorkModel.cells[2] = 0x06;  // old pen 3
    DefineSettings.difference_area = -1;
    DefineSettings.difference_keep_same_color = keep;
    DefineSettings.difference_uses_pen = 0;
    ASSERT_EQ(run_paint(), 0);
    EXPECT_EQ(WorkModel.cells[0], keep ? 0x00 : 0x01);
    DefineSettings.difference_uses_pen = 1;
    DefineSettings.difference_pen = 3;
    ASSERT_EQ(run_paint(), 0);
    EXPECT_EQ(WorkModel.cells[1], 0x04);  // pen 2 under pen 3 stays
    EXPECT_EQ(WorkModel.cells[2], keep ? 0x00 : 0x06);
  }
}

// Checks the spreading alone, from one marked node in the middle of a 31 x 31 grid: its reach, the
// part height plays in the distance, the bits it keeps, an enormous radius and a refused
// allocation.
TEST_F(BasicModelTest, SpreadWindowAndSnapshot) {
  // A flat work at pitch 0.1: radius 0.5 visits 5 nodes on each side; the planar distance
  // squared there is 25 times the pitch squared in double, just above 0.25.
  make_work(31, 31, 0.1, 0.0, 0.0, 0.0, [](int) { return 1.0f; });
  WorkModel.cells[15 * 31 + 15] = 1;
  ASSERT_EQ(spread_marks_by_radius(99, 0.5), 1);
  EXPECT_EQ(WorkModel.cells[15 * 31 + 19], 1);
  // Five steps are right on the limit, where rounding decides, so the expectation repeats the
  // comparison in double instead of fixing a result.
  EXPECT_EQ(WorkModel.cells[15 * 31 + 20], 25 * WorkModel.pitch_squared <= 0.25 ? 1 : 0);
  EXPECT_EQ(WorkModel.cells[15 * 31 + 21], 0);
  // The reach is a circle, not a square: 3 steps both ways are about 0.42 away, 4 steps both ways
  // about 0.57.
  EXPECT_EQ(WorkModel.cells[18 * 31 + 18], 1);
  EXPECT_EQ(WorkModel.cells[19 * 31 + 19], 0);
  // In space: a node 0.4 higher one pitch away is beyond 0.3.
  make_work(31, 31, 0.1, 0.0, 0.0, 0.0, [](int i) { return i == 15 * 31 + 16 ? 1.4f : 1.0f; });
  WorkModel.cells[15 * 31 + 15] = 1;
  ASSERT_EQ(spread_marks_by_radius(99, 0.3), 1);
  EXPECT_EQ(WorkModel.cells[15 * 31 + 14], 1);
  // This neighbour is sqrt(0.1² + 0.4²), about 0.41 away. The one on the other side is level and
  // 0.1 away, so it is marked.
  EXPECT_EQ(WorkModel.cells[15 * 31 + 16], 0);
  make_work(31, 31, 0.1, 0.0, 0.0, 0.0, [](int) { return 1.0f; });
  // A pen target keeps 0xF1 and marks from the snapshot only (no chain).
  WorkModel.cells[15 * 31 + 15] = 0x06 | 0x80;
  ASSERT_EQ(spread_marks_by_radius(3, 0.1), 1);
  // The neighbour receives the pen but not the source's 0x80 bit. The node after it stays 0;
  // reading the live cells instead of the snapshot would let the mark travel on along the row.
  EXPECT_EQ(WorkModel.cells[15 * 31 + 16], 0x06);
  EXPECT_EQ(WorkModel.cells[15 * 31 + 17], 0x00);
  EXPECT_EQ(WorkModel.cells[15 * 31 + 15], 0x86);
  // A radius of more nodes than the int range holds reaches the whole grid.
  make_work(31, 31, 0.1, 0.0, 0.0, 0.0, [](int) { return 1.0f; });
  WorkModel.cells[0] = 1;
  ASSERT_EQ(spread_marks_by_radius(99, 1e300), 1);
  EXPECT_EQ(WorkModel.cells[31 * 31 - 1], 1);
  EXPECT_EQ(std::count(WorkModel.cells, WorkModel.cells + 31 * 31, uint8_t(1)), 31 * 31);
  // No memory for the snapshot: the box, nothing changed.
  set_work_grid_memory_ceiling(10);
  SideEffects.boxes.clear();
  EXPECT_EQ(spread_marks_by_radius(99, 0.5), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
}

struct MeasureCase {
  const char* what;
  int col, row;
  // 0 means measured, 1 that there is nothing to measure or the model did not load, 2 that the
  // model has no data at the node.
  int result;
  // Both are signed, negative where the work is below the model: the difference straight along Z,
  // and the distance to the nearest model point.
  float difference, nearest;
};

TEST_F(BasicModelTest, MeasurementByMemoryAndByFile) {
  const std::string model = pocket_model();
  const MeasureCase cases[] = {
      {"pocket", 7, 5, 0, -0.5f, -0.5f},
      {"top", 0, 0, 0, 0.0f, 0.0f},
      {"none", -1, 0, 1, 0.0f, 0.0f},
      {"outside", 21, 0, 1, 0.0f, 0.0f},
  };
  for (int route : {0, 1}) {
    for (const MeasureCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (route ? " file" : " memory"));
      pocket_work(6.5f);
      BasicModel.file_name = model;
      // The file name stays set while the heights are freed. The memory route loads them again;
      // the file route measures with none held and must still give the same numbers.
      free_basic_model_heights();
      if (route == 0) {
        ASSERT_EQ(load_basic_model(nullptr, model), 1);
      }
      PickState.picked_col = c.col;
      PickState.picked_row = c.row;
      // Starting at 9 shows that both outputs are written even when the result is 1.
      float d = 9, n = 9;
      double mp[3], np[3];
      EXPECT_EQ(measure_basic_model_difference(d, n, mp, np), c.result);
      EXPECT_EQ(d, c.difference);
      EXPECT_EQ(n, c.nearest);
      if (c.col == 7) {
        EXPECT_EQ(mp[0], 7.0);
        EXPECT_EQ(mp[1], 5.0);
        EXPECT_EQ(mp[2], 7.0);
      }
      // The file route reads the file only.
      if (route == 1) {
        EXPECT_TRUE(BasicModel.heights.empty());
      }
    }
  }
  // No model data at the node: 2. Uncut work: both w - b.
  pocket_work(6.5f);
  ASSERT_EQ(load_basic_model(nullptr, model), 1);
  BasicModel.heights[5 * 21 + 7] = kNoModelHeight;
  PickState.picked_col = 7;
  PickState.picked_row = 5;
  float d = 9, n = 9;
  double mp[3], np[3];
  EXPECT_EQ(measure_basic_model_difference(d, n, mp, np), 2);
  EXPECT_EQ(d, 0.0f);
  BasicModel.heights[5 * 21 + 7] = 7.0f;
  WorkModel.state = 1;
  // An uncut node at 10 over the model's 7 gives 3 for both values.
  WorkModel.heights[5 * 21 + 7] = 10.0f;
  EXPECT_EQ(measure_basic_model_difference(d, n, mp, np), 0);
  EXPECT_EQ(d, 3.0f);
  EXPECT_EQ(n, 3.0f);
}

TEST_F(BasicModelTest, MeasurementSearchOnARamp) {
  // Model z = x at pitch 0.1, the work 0.5 lower: the nearest model point is sqrt(0.13)
  // away, above the work point, and the distance is negative.
  auto ramp = [](int r, int c) { (void)r; return float(c * 0.1); };
  dir.write("ramp.dmf", model_bytes(41, 21, 0.1, 0.0, 0.0, ramp));
  for (int route : {0, 1}) {
    SCOPED_TRACE(route ? "file" : "memory");
    make_work(41, 21, 0.1, 0.0, 0.0, -5.0,
              [&](int i) { return float(ramp(i / 41, i % 41) - 0.5f); });
    BasicModel.file_name = dir.file("ramp.dmf");
    free_basic_model_heights();
    if (route == 0) {
      ASSERT_EQ(load_basic_model(nullptr, BasicModel.file_name), 1);
    }
    PickState.picked_col = 20;
    PickState.picked_row = 10;
    float d = 0, n = 0;
    double mp[3], np[3];
    ASSERT_EQ(measure_basic_model_difference(d, n, mp, np), 0);
    EXPECT_NEAR(d, -0.5, 1e-6);
    // The work point is (2.0, 1.0, 1.5). Going k nodes down the ramp gives a squared distance of
    // (0.1k)² + (0.5 - 0.1k)², smallest at k = 2 and 3: 0.04 + 0.09 = 0.13. The search compares
    // nodes; the continuous slope would be nearer, at sqrt(0.125).
    EXPECT_NEAR(n, -std::sqrt(0.13), 1e-6);
  }
  // A difference of 5e-7 gives 0 and 0.
  make_work(41, 21, 0.1, 0.0, 0.0, -5.0,
            [&](int i) { return ramp(i / 41, i % 41); });
  ASSERT_EQ(load_basic_model(nullptr, dir.file("ramp.dmf")), 1);
  // Near 2.0 a float moves in steps of about 2.4e-7, so the sum really differs from the model, by
  // about 4.8e-7. The exact zeros below thus come from a tolerance, not from equal inputs.
  WorkModel.heights[10 * 41 + 20] = BasicModel.heights[10 * 41 + 20] + 5e-7f;
  PickState.picked_col = 20;
  PickState.picked_row = 10;
  float d = 9, n = 9;
  double mp[3], np[3];
  ASSERT_EQ(measure_basic_model_difference(d, n, mp, np), 0);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(n, 0.0f);
}

TEST_F(BasicModelTest, MeasurementOfAnStlModelGoesThroughMemory) {
  pocket_work(6.5f);
  write_bytes(dir.file("block.stl"), stl_text(box_tris(0, 0, 0, 20, 10, 10)));
  BasicModel.file_name = dir.file("block.stl");
  PickState.picked_col = 7;
  PickState.picked_row = 5;
  float d = 0, n = 0;
  double mp[3], np[3];
  // No heights are held at this point, so the measurement has to load the STL itself and keeps the
  // result, as the check below shows. The box top at 10 over the floor at 6.5 gives -3.5.
  ASSERT_EQ(measure_basic_model_difference(d, n, mp, np), 0);
  EXPECT_NEAR(d, -3.5, 1e-5);
  EXPECT_FALSE(BasicModel.heights.empty());
  // A model that does not load: 1.
  BasicModel.file_name = dir.file("gone.stl");
  free_basic_model_heights();
  EXPECT_EQ(measure_basic_model_difference(d, n, mp, np), 1);
}

// Heights are indexed by work node, so after the grid changes they no longer fit it. Marking must
// refuse with -1 instead of using them, and ensure_basic_model must load the file again for the
// new grid.
TEST_F(BasicModelTest, HeldHeightsOfAnotherGridAreNotUsed) {
  pocket_work(6.5f);
  ASSERT_EQ(load_basic_model(nullptr, pocket_model()), 1);
  // ensure_basic_model needs this name to find the model again.
  BasicModel.file_name = dir.file("model.dmf");
  // The grid changes under the heights (as an undo across a thinning does).
  DefineSettings.thin_count = 2;
  DefineSettings.thin_x_edge = DefineSettings.thin_y_edge = 1;
  coarsen_work_grid();
  // Kept in step by hand, because the flags below and the final size check rely on it.
  WorkModel.node_count = WorkModel.nx * WorkModel.ny;
  EXPECT_EQ(basic_model_on_work_grid(), 0);
  std::vector<int32_t> flags(size_t(WorkModel.node_count));
  EXPECT_EQ(mark_basic_model_difference(flags.data()), -1);
  ASSERT_EQ(ensure_basic_model(nullptr), 1);
  EXPECT_EQ(basic_model_on_work_grid(), 1);
  EXPECT_EQ(BasicModel.heights.size(), size_t(WorkModel.node_count));
}

TEST_F(BasicModelTest, DifferenceLinesOnlyInsideThePocket) {
  pocket_work(6.5f);
  ASSERT_EQ(load_basic_model(nullptr, pocket_model()), 1);
  set_view_rect_from_client(800, 600);
  DefineSettings.view_angle_a = 315.0f;
  DefineSettings.view_angle_b = 45.0f;
  DefineSettings.perspective = 0;
  AppState.batch_mode = 0;
  init_work_model_view();
  update_view_rotation();
  center_view_on_work();
  fit_view_to_work();
  GridView.mesh_step = 1;
  // Last column and row, then first column and row: the whole 21 x 11 grid counts as visible.
  GridView.visible_nodes = {20, 10, 0, 0};
  ViewPens.plus = Pen{PS_SOLID, 1, make_pixel(0, 255, 0)};
  ViewPens.minus = Pen{PS_SOLID, 1, make_pixel(255, 0, 0)};
  const uint32_t bg = make_pixel(0, 0, 0), minus = ViewPens.minus.pixel;
  // The pocket's projected box (its corners at both heights).
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -x0, y1 = -y0;
  // Without perspective the projection is parallel, so the projected corners enclose whatever lies
  // between them. The heights span the work's floor at 6.5 and the model's at 7.
  for (int c : {5, 10})
    for (int r : {3, 7})
      for (double z : {6.5, 7.0}) {
        int16_t x = 0, y = 0;
        project_point(c, r, z, &x, &y);
        x0 = std::min(x0, int(x)), x1 = std::max(x1, int(x));
        y0 = std::min(y0, int(y)), y1 = std::max(y1, int(y));
      }
  // 0 draws both sides, -1 only the minus side, 1 only the plus side. The work is nowhere above
  // the model, so 0 also shows nothing but the minus colour and 1 draws nothing.
  for (int which : {0, -1, 1}) {
    SCOPED_TRACE(which);
    Surface s;
    create_surface(s, 800, 600, bg);
    EXPECT_EQ(draw_basic_model_difference(&s, which), 0);
    int drawn = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint32_t p = get_pixel(s, x, y);
        if (p == bg) continue;
        ++drawn;
        EXPECT_EQ(p, minus);
        EXPECT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1)
            << x << "," << y << " in " << x0 << "," << y0 << " " << x1 << "," << y1;
      }
    if (which > 0) {
      EXPECT_EQ(drawn, 0);
    }
    else EXPECT_GT(drawn, 0);
  }
  free_basic_model_heights();
  Surface s;
  create_surface(s, 20, 20, bg);
  // Without held heights the drawing reports 1 instead of 0.
  EXPECT_EQ(draw_basic_model_difference(&s, 0), 1);
}

}  // namespace
