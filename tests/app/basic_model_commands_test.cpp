// The basic-model, difference, emphasis, merge and thinning commands through the menu
// dispatch with their dialogs scripted, and the command-line requests -K, -XD, -XAH and
// -XAL end to end on the headless program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/basic_model_commands.h"
#include "app/basic_model_dialogs.h"
#include "app/file_dialogs.h"
#include "app/menu_commands.h"
#include "app/work_commands.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/view_progress.h"
#include "records/workfile.h"
#include "support/dmf_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace dialog_script;
namespace fs = std::filesystem;

// Appends the bytes of v as they lie in memory, so the type alone decides the field's width; the
// callers write put<int32_t> where a literal could otherwise choose it.
template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

// A work-model file with cell bytes (content 1), origin (0, 0), the given pitch.
std::string dmf_bytes(int nx, int ny, double pitch, const std::function<float(int, int)>& h,
                      uint8_t cell = 0) {
  // The fields carry no tags, so their order and widths are the format: a field added or widened
  // here shifts everything after it. Apart from the nodes the file takes 168 bytes, 156 before the
  // heights and 12 after the cells.
  std::string out = "QUARVE          ";
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double v : identity) put(out, v);
  for (double v : {0.0, 0.0, 0.0}) put(out, v);
  put<int32_t>(out, nx);
  put<int32_t>(out, ny);
  put<int32_t>(out, 2);
  put(out, pitch);
  put(out, pitch);
  put(out, 0.0);
  put<int32_t>(out, 1);
  put<int32_t>(out, 0);
  // Row by row with the column running fastest, so node (r, c) is number r * nx + c, the same
  // numbering the checks use; the cell bytes follow in one block after all heights.
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) put(out, h(r, c));
  for (int k = 0; k < nx * ny; ++k) put(out, cell);
  put<int32_t>(out, 0);
  put<int32_t>(out, 1);
  put(out, 0.0f);
  return out;
}

// Six columns by five rows, 30 of the 231 nodes of a 21 x 11 grid, clear of the border on every
// side.
bool in_pocket(int r, int c) { return c >= 5 && c <= 10 && r >= 3 && r <= 7; }
std::string pocket_file(float depth) {
  return dmf_bytes(21, 11, 1.0, [depth](int r, int c) { return in_pocket(r, c) ? depth : 10.0f; });
}
// Lists the node numbers in ascending order, as painted() does, so the two vectors can be compared
// directly.
std::vector<int> pocket_nodes() {
  std::vector<int> out;
  for (int i = 0; i < 21 * 11; ++i)
    if (in_pocket(i / 21, i % 21)) out.push_back(i);
  return out;
}

// The model side of the merge, paired node by node with merge_work: lower than the work at node 0,
// higher at 1, negative at 2, zero at 3, without data (-100000) at 12 and higher again at 13.
// Elsewhere both are 10.
float merge_value(int r, int c) {
  if (r == 0 && c == 0) return 9;
  if (r == 0 && c == 1) return 12;
  if (r == 0 && c == 2) return -1;
  if (r == 0 && c == 3) return 0;
  if (r == 2 && c == 2) return -100000;
  if (r == 2 && c == 3) return 7;
  return 10;
}
// The work side: 11 at node 0 and 5 at nodes 12 and 13 give the merge something to lower, to keep
// or to raise.
float merge_work(int r, int c) {
  if (r == 0 && c == 0) return 11;
  if (r == 2 && (c == 2 || c == 3)) return 5;
  return 10;
}

// The commands work on global records, so each test starts from a full reset and leaves one
// behind; otherwise settings, scripted dialogs or recorded boxes would leak into the next test.
struct BasicModelCommandsTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    DmfDataSettings.keep_undo_copy = 1;
    DefineSettings.difference_margin = 0.01;
  }
  void TearDown() override {
    // The grid is released first, while WorkModel still describes it.
    free_work_grid();
    side_effects_reset();
    reset_all_records();
  }
  // Builds a work in memory at pitch 1 with its corner at (0, 0), so that node distances and
  // coordinates are the same numbers. It can be called again within a test to start from fresh
  // heights and cleared cells.
  void make_work(int nx, int ny, const std::function<float(int, int)>& h) {
    set_grid_geometry(nx, ny, 1.0, 0.0, 0.0);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    fill_cell_bytes();
    fill_line_numbers();
    // Starts far below any height used here, so the loop ends with the true highest node.
    WorkModel.top_z = -1e9;
    for (int i = 0; i < nx * ny; ++i) {
      WorkModel.heights[i] = h(i / nx, i % nx);
      WorkModel.top_z = std::max(WorkModel.top_z, double(WorkModel.heights[i]));
    }
    WorkModel.bottom_z = WorkModel.low_z = 0.0;
    // The state load_swung_dmf also gives a loaded work.
    WorkModel.state = 2;
  }
  // The pocket lies at 6.5, against 7.0 in the model file the tests write: a difference of 0.5,
  // well over the margin of 0.01, while all other nodes agree at 10.
  void pocket_work() {
    make_work(21, 11, [](int r, int c) { return in_pocket(r, c) ? 6.5f : 10.0f; });
  }
  // Collects the nodes with bit 0 of their cell byte set, the mark of a paint without a pen
  // number.
  std::vector<int> painted() {
    std::vector<int> out;
    for (int i = 0; i < WorkModel.node_count; ++i)
      if (WorkModel.cells[i] & 1) out.push_back(i);
    return out;
  }
  // Clears the failure flag first, so that a check afterwards sees the outcome of this command and
  // not of an earlier one.
  void command(unsigned id, intptr_t argument = 0) {
    WorkEditOutcome.failed = 0;
    dispatch_menu_command(nullptr, id, argument);
  }
  TempDir dir;
};

TEST_F(BasicModelCommandsTest, ChooseTheBasicModelByDialogOrDrop) {
  pocket_work();
  dir.write("model.dmf", pocket_file(7.0f));
  // Set by hand to show that a cancelled choice leaves the request standing and a successful load
  // clears it.
  DmfDataSettings.basic_model_requested = 1;
  // Cancel: nothing named, nothing loaded.
  SideEffects.scripted_file_names.push_back("");
  command(kCmdChooseBasicModel);
  EXPECT_TRUE(BasicModel.heights.empty());
  EXPECT_EQ(DmfDataSettings.basic_model_requested, 1);
  // By the dialog titled "Basis Model" (English).
  AppState.english_ui = 1;
  SideEffects.scripted_file_names.push_back(dir.file("model.dmf"));
  command(kCmdChooseBasicModel);
  ASSERT_FALSE(SideEffects.file_dialogs.empty());
  EXPECT_EQ(SideEffects.file_dialogs.back().title, "Basis Model");
  EXPECT_EQ(BasicModel.file_name, dir.file("model.dmf"));
  EXPECT_EQ(BasicModel.heights.size(), size_t(21 * 11));
  EXPECT_EQ(DmfDataSettings.basic_model_requested, 0);
  EXPECT_EQ(WorkEditOutcome.failed, 0);
  // A dropped name needs no dialog; a failing one leaves no heights.
  const size_t dialogs = SideEffects.file_dialogs.size();
  // With this flag set the command takes the name already in BasicModel.file_name. The flag is
  // used up even when the load fails, so it is set again before each drop.
  AppState.dropped_file = 1;
  BasicModel.file_name = dir.file("gone.dmf");
  command(kCmdChooseBasicModel);
  EXPECT_EQ(SideEffects.file_dialogs.size(), dialogs);
  EXPECT_EQ(AppState.dropped_file, 0);
  // The 231 heights of the earlier successful load must go too, so that a failed choice cannot
  // leave an old model under a new name.
  EXPECT_TRUE(BasicModel.heights.empty());
  EXPECT_EQ(WorkEditOutcome.failed, 1);
  AppState.dropped_file = 1;
  BasicModel.file_name = dir.file("model.dmf");
  command(kCmdChooseBasicModel);
  EXPECT_FALSE(BasicModel.heights.empty());
}

TEST_F(BasicModelCommandsTest, DifferencePaintWithDialog271) {
  pocket_work();
  dir.write("model.dmf", pocket_file(7.0f));
  BasicModel.file_name = dir.file("model.dmf");
  // Pen chosen with 0, then 8: the warning each time, the dialog stays; Cancel stores nothing.
  script_dialog(271, {click(1323), click(1337), type(1338, "0"), ok(), type(1338, "8"), ok(),
                      cancel()});
  command(kCmdDifferencePaint);
  // One box for 0 and one for 8, the nearest values on either side of the range 1 to 7.
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Pen No = 1-7");
  EXPECT_EQ(SideEffects.boxes[0].caption, "Warning");
  // Still the values from before the dialog: the clicks on 1323 and 1337 must not reach the
  // settings unless OK is accepted.
  EXPECT_EQ(DefineSettings.difference_area, 1);
  EXPECT_EQ(DefineSettings.difference_uses_pen, 0);
  EXPECT_TRUE(painted().empty());
  // The paint with 9 typed in the disabled pen field: stored; the pocket marked exactly,
  // the English texts.
  AppState.english_ui = 1;
  // 9 is out of range, but without the pen choice the field is disabled and its value is not
  // checked, so no third box stops the OK.
  DefineSettings.difference_pen = 9;
  script_dialog(271, {read(1327), click(1323), type(1324, "0.01"), read(1338), ok()});
  command(kCmdDifferencePaint);
  const DialogRecord& r = last_dialog(271);
  EXPECT_EQ(r.title, "Penki of Difference");
  EXPECT_EQ(r.read(1327).text, "Area");
  EXPECT_FALSE(r.read(1338).enabled);
  EXPECT_EQ(DefineSettings.difference_pen, 9);
  EXPECT_EQ(DefineSettings.difference_area, -1);
  EXPECT_EQ(painted(), pocket_nodes());
  EXPECT_EQ(WorkEditOutcome.failed, 0);
  // The undo copy was taken first: undo restores unpainted cells.
  undo_work_model();
  EXPECT_TRUE(painted().empty());
}

TEST_F(BasicModelCommandsTest, CheckingTitleOnlyForTheNormalDirection) {
  AppState.batch_mode = 1;
  CommandLineRequest.difference = 1;
  DefineSettings.progress_bar = 1;
  dir.write("model.dmf", pocket_file(7.0f));
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    // Rebuilt in each pass, because the cells painted in the first direction would otherwise
    // satisfy the check of the second.
    pocket_work();
    BasicModel.file_name = dir.file("model.dmf");
    DefineSettings.difference_area = -1;
    DefineSettings.difference_direction = direction;
    // Emptied so that the title seen afterwards can only come from this command.
    ProgressState.title_base.clear();
    command(kCmdDifferencePaint);
    EXPECT_EQ(ProgressState.title_base, direction ? "差分計算中" : "");
    EXPECT_EQ(painted(), pocket_nodes());
  }
  // No basic model named: not carried out.
  BasicModel.file_name.clear();
  command(kCmdDifferencePaint);
  EXPECT_EQ(WorkEditOutcome.failed, 1);
}

TEST_F(BasicModelCommandsTest, EmphasisTakesAnUndoCopy) {
  AppState.batch_mode = 1;
  make_work(9, 9, [](int, int) { return 1.0f; });
  // One marked cell in the middle, node 40. A width of 1.0 at pitch 1 reaches node 41 at distance
  // 1 but not node 42 at distance 2.
  WorkModel.cells[4 * 9 + 4] = 1;
  WorkEditSettings.emphasis_width = 1.0;
  command(kCmdEmphasis, 99);
  EXPECT_EQ(WorkModel.cells[4 * 9 + 5], 1);
  EXPECT_EQ(WorkModel.cells[4 * 9 + 6], 0);
  // The undo takes back only the spread: node 40 was marked before the command and so is part of
  // the copy.
  undo_work_model();
  EXPECT_EQ(WorkModel.cells[4 * 9 + 5], 0);
  EXPECT_EQ(WorkModel.cells[4 * 9 + 4], 1);
  // The argument is checked: 99 was carried out above, 8 is refused.
  command(kCmdEmphasis, 8);
  EXPECT_EQ(WorkEditOutcome.failed, 1);
}

TEST_F(BasicModelCommandsTest, MergeWithBothDialogs) {
  DmfDataSettings.keep_line_numbers = 1;
  install_file_dialog_hooks();
  dir.write("m.dmf", dmf_bytes(5, 5, 1.0, merge_value));
  // Cancel in dialog 273: nothing merged, no undo copy, the merge mode cleared.
  make_work(5, 5, merge_work);
  save_undo_copy();
  // Changed after the undo copy was taken, so the two can be told apart: a copy made by the
  // cancelled command would bring back 3, the earlier one brings back 10.
  WorkModel.heights[24] = 3.0f;
  SideEffects.scripted_file_names.push_back(dir.file("m.dmf"));
  script_dialog(273, {cancel()});
  command(kCmdMergeModel);
  EXPECT_EQ(WorkModel.heights[0], 11.0f);
  EXPECT_EQ(OpenDialogMode.merge, 0);
  undo_work_model();
  EXPECT_EQ(WorkModel.heights[24], 10.0f);  // the copy from before the command
  // Lower, then higher.
  for (int lower : {1, 0}) {
    SCOPED_TRACE(lower);
    make_work(5, 5, merge_work);
    SideEffects.scripted_file_names.push_back(dir.file("m.dmf"));
    script_dialog(273, {click(lower ? 1343 : 1342), ok()});
    command(kCmdMergeModel);
    EXPECT_EQ(MergeModel.keep_mode, lower ? -1 : 1);
    // Traced by node: 0 has 11 against 9 and 1 has 10 against 12, so the mode decides. Node 2
    // keeps 10 in both modes because a negative model height is passed over, while the 0 at node 3
    // counts as a height. Node 12 has no model data and keeps 5; node 13 has 5 against 7.
    const float want[6] = {lower ? 9.0f : 11.0f, lower ? 10.0f : 12.0f, 10.0f,
                           lower ? 0.0f : 10.0f, 5.0f, lower ? 5.0f : 7.0f};
    const int nodes[6] = {0, 1, 2, 3, 12, 13};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(WorkModel.heights[nodes[k]], want[k]) << nodes[k];
    // The top must be found anew: merging lower removes the 11 at node 0 and leaves 10, merging
    // higher brings in the 12 of node 1.
    EXPECT_EQ(WorkModel.top_z, lower ? 10.0 : 12.0);
    EXPECT_TRUE(MergeModel.heights.empty());
    EXPECT_EQ(OpenDialogMode.merge, 0);
  }
}

TEST_F(BasicModelCommandsTest, ThinningDialog274) {
  make_work(101, 51, [](int, int) { return 30.0f; });
  WorkModel.top_z = 30.0;
  DefineSettings.thin_count = 3;
  DefineSettings.thin_x_edge = DefineSettings.thin_y_edge = 1;
  DmfDataSettings.save_level = 2;
  // Every third column from 0 to 99 is 34, and the kept edge column 100 makes 35; every third row
  // from 0 to 48 is 17, and row 50 makes 18.
  const ThinEstimates e = thinning_estimates(100, 50, 3, 1, 1, 2, 30.0);
  EXPECT_EQ(e.cx, 35);
  EXPECT_EQ(e.cy, 18);
  // The estimates are refreshed by the timer message, so the script sends one before each pair of
  // reads.
  const DialogStep timer = mouse(WM_TIMER, 0, 0, 1);
  script_dialog(274, {timer, read(1008), read(1009), click(1005), timer, read(1008), read(1009),
                      click(1004), set(1000, "1"), ok(), read(1000), spin(1349, -1),
                      read(1000), spin(1349, 1), spin(1349, -1), ok()});
  command(kCmdThinWork);
  const DialogRecord& r = last_dialog(274);
  ASSERT_GE(r.reads.size(), 6u);
  // 35 x 18 nodes at 5 bytes each plus 168 fixed bytes give 3,318. After the click on 1005 the
  // edge column is dropped, and 34 x 18 nodes give 3,228.
  EXPECT_EQ(r.reads[0].text, "3,318");
  EXPECT_EQ(r.reads[1].text, "36,542");
  EXPECT_EQ(r.reads[2].text, "3,228");
  EXPECT_EQ(r.reads[3].text, "35,672");
  // The refused "1" has been replaced by 2 when the field is read again, and a step down from 2
  // stays at 2.
  EXPECT_EQ(r.reads[4].text, "2");
  EXPECT_EQ(r.reads[5].text, "2");
  ASSERT_FALSE(SideEffects.boxes.empty());
  EXPECT_EQ(SideEffects.boxes[0].text, "2以上の値を設定して下さい。");
  EXPECT_EQ(SideEffects.boxes[0].caption, "間引き数エラー");
  EXPECT_EQ(DefineSettings.thin_count, 2);
  // Every second node from 0 to 100 gives 51 columns and from 0 to 50 gives 26 rows; the last ones
  // fall on the edge, so the edge settings make no difference here.
  EXPECT_EQ(WorkModel.nx, 51);
  EXPECT_EQ(WorkModel.ny, 26);
  EXPECT_EQ(WorkModel.pitch, 2.0);
  EXPECT_EQ(WorkModel.node_count, 51 * 26);
  ASSERT_FALSE(SideEffects.timers.empty());
  // The last timer event must be the stop, so that no timer outlives the dialog.
  EXPECT_TRUE(SideEffects.timers.back().kill);
}

TEST_F(BasicModelCommandsTest, AModelLoadedAfterAThinningIsReloadedAfterTheUndo) {
  AppState.batch_mode = 1;
  pocket_work();
  dir.write("model.dmf", pocket_file(7.0f));
  script_dialog(274, {set(1000, "2"), ok()});
  command(kCmdThinWork);
  ASSERT_EQ(WorkModel.nx, 11);
  AppState.dropped_file = 1;
  BasicModel.file_name = dir.file("model.dmf");
  command(kCmdChooseBasicModel);
  // The 21 x 11 model file is brought onto the thinned work grid, so the count follows the work
  // and not the file.
  ASSERT_EQ(BasicModel.heights.size(), size_t(11 * 6));
  // The undo brings back the 21 x 11 grid under heights made for 11 x 6.
  undo_work_model();
  // Brings the derived counts in line with the restored nx and ny before the paint reads them.
  WorkModel.node_count = WorkModel.nx * WorkModel.ny;
  WorkModel.last_col = WorkModel.nx - 1;
  WorkModel.last_row = WorkModel.ny - 1;
  ASSERT_EQ(WorkModel.nx, 21);
  CommandLineRequest.difference = 1;
  DefineSettings.difference_area = -1;
  command(kCmdDifferencePaint);
  EXPECT_EQ(WorkEditOutcome.failed, 0);
  // The 66 heights no longer match the work's 231 nodes, so the command has to read the named
  // model again before it compares; with the old heights the painted nodes would be wrong.
  EXPECT_EQ(BasicModel.heights.size(), size_t(21 * 11));
  EXPECT_EQ(painted(), pocket_nodes());
}

// The headless program: -K, -XD, -XAH, -XAL.
struct ProgramCase {
  // What follows "-I quarve.ini" on the command line; the file names are relative to the case's
  // own directory.
  std::vector<std::string> args;
  int exit_code;
  bool saved;
};

// Runs the real executable once per case. The first four requests succeed; the others ask for a
// difference without a model or name a file that does not exist, and must end with exit code 1 and
// no output file.
TEST(BasicModelProgram, CommandLineDifferenceAndMerge) {
  const ProgramCase cases[] = {
      {{"-K", "model.dmf", "-D", "work.dmf", "-XD-0.01h", "-O", "out.dmf"}, 0, true},
      {{"-K", "model.dmf", "-D", "work.dmf", "-XD-0.01h3k,4", "-O", "out.dmf"}, 0, true},
      {{"-D", "w.dmf", "-XAH", "m.dmf", "-O", "out.dmf"}, 0, true},
      {{"-D", "w.dmf", "-XAL", "m.dmf", "-O", "out.dmf"}, 0, true},
      {{"-D", "work.dmf", "-XD-0.01h", "-O", "out.dmf"}, 1, false},
      {{"-K", "gone.dmf", "-D", "work.dmf", "-XD-0.01h", "-O", "out.dmf"}, 1, false},
      {{"-D", "w.dmf", "-XAL", "gone.dmf", "-O", "out.dmf"}, 1, false},
  };
  for (const ProgramCase& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    // A new directory for each case, so an out.dmf of an earlier case cannot pass for this one's.
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    std::string ini = dir.read("quarve.ini");
    const size_t at = ini.find("SAVE_LEVEL=3");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of both strings, so the rest of the settings file keeps its place. The
    // check before it matters because replace throws on a position of npos.
    ini.replace(at, 12, "SAVE_LEVEL=2");
    dir.write("quarve.ini", ini);
    dir.write("model.dmf", pocket_file(7.0f));
    dir.write("work.dmf", pocket_file(6.5f));
    // All cells of the work start at 0x07, so a cell the merge clears shows as 0 in the output.
    dir.write("w.dmf", dmf_bytes(5, 5, 1.0, merge_work, 0x07));
    dir.write("m.dmf", dmf_bytes(5, 5, 1.0, merge_value));
    std::vector<std::string> args = {"-I", "quarve.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = run_program(QUARVE_PROGRAM, args, dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(fs::exists(dir.file("out.dmf")), c.saved);
    // Nothing was written in the refused cases, so there is no file to read.
    if (!c.saved) continue;
    DmfContents d;
    std::string why;
    ASSERT_TRUE(read_dmf_file(dir.file("out.dmf"), d, &why)) << why;
    if (text.find("-XD") != std::string::npos) {
      // With a pen the mark is the number 3 in bits 1 to 3, which reads as 6 under the mask 0x0E;
      // without one it is bit 0.
      const bool pen = text.find("h3k") != std::string::npos;
      std::vector<int> marked;
      for (int i = 0; i < int(d.cells.size()); ++i)
        if (pen ? (d.cells[size_t(i)] & 0x0E) == 6 : (d.cells[size_t(i)] & 1) != 0)
          marked.push_back(i);
      if (pen) {
        // 56 is 8 x 7, the 6 x 5 pocket with one more node on each side, against the bare 30 nodes
        // of the case without a pen.
        EXPECT_EQ(marked.size(), 56u);
      } else {
        EXPECT_EQ(marked, pocket_nodes());
      }
    } else {
      const bool lower = text.find("-XAL") != std::string::npos;
      // The same outcome as the merge through the dialogs, here reached from the command line and
      // read back from the saved file.
      const float want[6] = {lower ? 9.0f : 11.0f, lower ? 10.0f : 12.0f, 10.0f,
                             lower ? 0.0f : 10.0f, 5.0f, lower ? 5.0f : 7.0f};
      const int nodes[6] = {0, 1, 2, 3, 12, 13};
      ASSERT_EQ(d.heights.size(), 25u);
      for (int k = 0; k < 6; ++k) EXPECT_EQ(d.heights[size_t(nodes[k])], want[k]) << nodes[k];
      const bool changed0 = true, changed1 = !lower;
      // A node that takes the model's height loses its cell byte and others keep 0x07. Node 0
      // changes only when merging lower (11 to 9), node 1 only when merging higher (10 to 12).
      EXPECT_EQ(d.cells[0], changed0 && lower ? 0 : 0x07);
      EXPECT_EQ(d.cells[1], changed1 ? 0 : 0x07);
      // Both heights are 10 at this node, so neither mode may touch its cell.
      EXPECT_EQ(d.cells[24], 0x07);
    }
  }
}

}  // namespace
