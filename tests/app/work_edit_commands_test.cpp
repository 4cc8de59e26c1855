// The Work-menu edit commands: no work ends each at once as not carried out; the dialogs'
// Cancel and OK; the undo copies; the basic model forgotten by rotate and move; the XYZ cut's
// choice between trim, clamp and nothing; the sounds; pens and paint; the removed volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "app/paint_commands.h"
#include "app/work_edit_commands.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "resources/work_dialogs.h"

namespace {

using namespace dialog_script;

// Runs the Work-menu edits through dispatch_menu_command on small grids held in memory and
// compares the heights, cell bytes, settings and recorded side effects with values worked out by
// hand. A test builds its grid with make_work, queues the dialog's answers with script_dialog, and
// only then dispatches, because the dialog plays the queued script while the command runs.
// Afterwards last_dialog gives back what the script read. The work, the settings and the side
// effects are global records, so they are reset around each test, and a test that goes through
// several works frees the grid and resets between them.
struct WorkEditCommandsTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
  }
  void TearDown() override {
    // The grid is freed while WorkModel still holds its pointers, so this comes before the records
    // are reset.
    free_work_grid();
    side_effects_reset();
    reset_all_records();
  }
  // Heights go in row by row with X running fastest, and h must hold exactly nx * ny values, since
  // all of h is copied into the grid. State 2 is a cut work and 1 an uncut one. The origin (10,
  // 20) and pitch 1 put node columns at X 10, 11, 12 and so on. A failed ASSERT here leaves only
  // this helper, not the calling test.
  static void make_work(int nx, int ny, const std::vector<float>& h, int state) {
    DmfDataSettings.keep_undo_copy = 1;
    set_grid_geometry(nx, ny, 1.0, 10.0, 20.0);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    std::copy(h.begin(), h.end(), WorkModel.heights);
    fill_cell_bytes();
    WorkModel.top_z = *std::max_element(h.begin(), h.end());
    WorkModel.bottom_z = WorkModel.low_z = 0.0;
    WorkModel.state = state;
  }
  // The length comes from the current counts, so after a rotation or a trim the result has the new
  // layout.
  static std::vector<float> heights() {
    return {WorkModel.heights, WorkModel.heights + WorkModel.nx * WorkModel.ny};
  }
  // The sound events and the invalidation between them.
  static std::vector<std::string> sound_trace() {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const std::string& e : SideEffects.events)
      if (e.rfind("sound:", 0) == 0 || e == "invalidate") out.push_back(e);
    return out;
  }
  // Counts the looped sounds, those with mode 1, since SideEffects.sounds was last cleared.
  static int loops() {
    int n = 0;
    for (const SoundRecord& s : SideEffects.sounds) n += s.mode == 1;
    return n;
  }
};

TEST_F(WorkEditCommandsTest, WithoutAWorkEveryEditEndsNotCarriedOut) {
  // For offset, rotate and move a non-zero argument is the command-line form and 0 would open the
  // dialog. The XYZ cut has 0 here, so the check for dialog events below also shows that a missing
  // work ends it before its dialog.
  const std::pair<unsigned, intptr_t> commands[] = {
      {kCmdOffsetWork, 1}, {kCmdRotateWork, 1},    {kCmdMoveWork, 1},     {kCmdXyzCutWork, 0},
      {kCmdPaintAll, 0}, {kCmdRemovePaint, 0}, {kCmdRemovePenColor, 3},
      {kCmdRemovedVolume, 0}};
  for (const auto& [id, arg] : commands) {
    SCOPED_TRACE(id);
    // Cleared in each round, otherwise the 1 left by the previous command would satisfy the check.
    WorkEditOutcome.failed = 0;
    SideEffects.events.clear();
    dispatch_menu_command(nullptr, id, arg);
    EXPECT_EQ(WorkEditOutcome.failed, 1);
    for (const std::string& e : SideEffects.events) EXPECT_EQ(e.rfind("dialog:", 0), std::string::npos);
  }
}

TEST_F(WorkEditCommandsTest, RotateAndMoveForgetTheBasicModel) {
  make_work(3, 2, {1, 2, 3, 11, 12, 13}, 2);
  BasicModel.file_name = "basic.dmf";
  BasicModel.heights.assign(6, 1.0f);
  dispatch_menu_command(nullptr, kCmdRotateWork, 1);  // command line: nothing greyed
  EXPECT_EQ(WorkModel.nx, 2);
  // Mode 1 turns each old column, read from the last row up, into a new row: column 0 holds 1 and
  // 11 and becomes 11, 1. Three columns by two rows become two by three.
  EXPECT_EQ(heights(), (std::vector<float>{11, 1, 12, 2, 13, 3}));
  EXPECT_TRUE(BasicModel.file_name.empty());
  EXPECT_TRUE(BasicModel.heights.empty());
  // count is used because operator[] would insert the very entry that must be absent.
  EXPECT_EQ(SideEffects.menu_items.count(kCmdDifferencePaint), 0u);

  // Interactively: dialog 223 answers OK with mode 3; the grid is allocated again for the
  // exchanged counts and keeps its contents; kCmdDifferencePaint greyed.
  BasicModel.file_name = "basic.dmf";
  script_dialog(kDialogRotateMirror, {click(kRotateMinus90), ok()});
  dispatch_menu_command(nullptr, kCmdRotateWork, 0);
  EXPECT_EQ(WorkEditSettings.rotate_mode, 3);
  EXPECT_EQ(last_dialog(kDialogRotateMirror).topmost, 1);
  EXPECT_EQ(WorkModel.nx, 3);
  // Mode 3 is the opposite turn of mode 1, so the rows of the start come back.
  EXPECT_EQ(heights(), (std::vector<float>{1, 2, 3, 11, 12, 13}));
  EXPECT_TRUE(BasicModel.file_name.empty());
  EXPECT_EQ(SideEffects.menu_items[kCmdDifferencePaint].greyed, 1);
  EXPECT_EQ(WorkEditOutcome.failed, 0);

  // The interactive move takes the undo copy again: an undo keeps the moved work.
  WorkEditSettings.move_mode = 2;
  // Mode 2 is set beforehand so that the dialog opens with the shift fields disabled. The second
  // reading of kMoveShiftX, index 1 below, follows the click on kMoveShift and finds it enabled.
  script_dialog(kDialogMoveWork, {read(kMoveShiftX), read(kMoveMinX), click(kMoveShift),
                                  read(kMoveShiftX), type(kMoveShiftZ, "2"), ok()});
  dispatch_menu_command(nullptr, kCmdMoveWork, 0);
  EXPECT_EQ(last_dialog(kDialogMoveWork).read(kMoveShiftX).enabled, 0);
  EXPECT_EQ(last_dialog(kDialogMoveWork).read(kMoveMinX).text, "  10.000");
  EXPECT_EQ(last_dialog(kDialogMoveWork).read(kMoveShiftX, 1).enabled, 1);
  EXPECT_EQ(WorkEditSettings.move_mode, 1);
  EXPECT_EQ(heights(), (std::vector<float>{3, 4, 5, 13, 14, 15}));
  undo_work_model();
  EXPECT_EQ(heights(), (std::vector<float>{3, 4, 5, 13, 14, 15}));

  // Cancel of either dialog: nothing.
  script_dialog(kDialogMoveWork, {type(kMoveShiftZ, "5"), cancel()});
  dispatch_menu_command(nullptr, kCmdMoveWork, 0);
  script_dialog(kDialogRotateMirror, {click(kRotate90), cancel()});
  dispatch_menu_command(nullptr, kCmdRotateWork, 0);
  // The click on kRotate90 does not reach the settings, because the dialog ended with Cancel; the
  // 3 is from the earlier OK.
  EXPECT_EQ(WorkEditSettings.rotate_mode, 3);
  EXPECT_EQ(heights(), (std::vector<float>{3, 4, 5, 13, 14, 15}));
  EXPECT_EQ(WorkModel.nx, 3);
}

TEST_F(WorkEditCommandsTest, XyzCutTrimsClampsOrDoesNothing) {
  // Two equal rows with columns at X 10 to 13. The values lie above, at and below the cut height
  // of 25 used later.
  const std::vector<float> h = {30, 25, 20, 0, 30, 25, 20, 0};
  make_work(4, 2, h, 2);
  DefineSettings.sound = 1;
  script_dialog(kDialogXyzCut, {ok()});  // the whole work, Zc at the top
  dispatch_menu_command(nullptr, kCmdXyzCutWork, 0);
  EXPECT_EQ(heights(), h);
  // The wait cursor comes with the undo copy, so an empty cursor list shows that none was taken.
  EXPECT_TRUE(SideEffects.cursors.empty());  // no undo copy, no sound
  EXPECT_TRUE(sound_trace().empty());

  script_dialog(kDialogXyzCut, {type(kXyzCutZ, "25"), ok()});
  dispatch_menu_command(nullptr, kCmdXyzCutWork, 0);
  EXPECT_EQ(heights(), (std::vector<float>{25, 25, 20, 0, 25, 25, 20, 0}));
  EXPECT_EQ(sound_trace(), (std::vector<std::string>{"sound:play:grinder2", "invalidate",
                                                      "sound:stop", "sound:play:grindoff"}));
  // Unlike the paint sounds on a cut work, grinder2 is played without a loop, although a stop
  // still follows the redraw.
  EXPECT_EQ(loops(), 0);
  undo_work_model();
  EXPECT_EQ(heights(), h);

  // XMAX inside: trim, then the clamp.
  script_dialog(kDialogXyzCut, {click(kXyzXmaxOn), type(kXyzXmax, "12"), click(kXyzCutToBottom),
                                type(kXyzCutZ, "25"), ok()});
  dispatch_menu_command(nullptr, kCmdXyzCutWork, 0);
  EXPECT_EQ(WorkModel.nx, 3);
  // XMAX 12 keeps the columns at X 10, 11 and 12. Cutting to the bottom then sends every height of
  // 25 or more to bottom_z, which is 0, so 30 and 25 both become 0 and 20 stays.
  EXPECT_EQ(heights(), (std::vector<float>{0, 0, 20, 0, 0, 20}));
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 25.0);  // the cut value, above what is left
}

TEST_F(WorkEditCommandsTest, PaintSoundsOnceUncutLoopedCutNoneInBatch) {
  for (int state : {1, 2}) {
    SCOPED_TRACE(state);
    // The framework calls SetUp once per test, so the second state needs its own reset. The grid
    // of the first round has already been freed at the end of the loop body.
    SetUp();
    make_work(2, 2, {1, 1, 1, 1}, state);
    DefineSettings.sound = 1;
    dispatch_menu_command(nullptr, kCmdPaintAll, 0);
    EXPECT_EQ(WorkModel.paint_state, 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(WorkModel.cells[k], 1);
    EXPECT_EQ(sound_trace(), (std::vector<std::string>{"sound:play:hake", "invalidate",
                                                        "sound:stop", "sound:play:kanoku"}));
    // The same sounds play for both states, but only a cut work loops one of them through the
    // redraw.
    EXPECT_EQ(loops(), state == 2 ? 1 : 0);
    // Both lists are cleared, since sound_trace reads the events and loops reads the sounds; a
    // loop left from painting would be counted again for the removal.
    SideEffects.events.clear();
    SideEffects.sounds.clear();
    dispatch_menu_command(nullptr, kCmdRemovePaint, 0);
    EXPECT_EQ(WorkModel.paint_state, 0);
    EXPECT_EQ(WorkModel.cells[0], 0);
    EXPECT_EQ(sound_trace(),
              (std::vector<std::string>{"sound:play:hera1", "sound:play:hera2", "invalidate",
                                        "sound:stop", "sound:play:heraoku"}));
    EXPECT_EQ(loops(), state == 2 ? 1 : 0);
    free_work_grid();
  }
  make_work(2, 2, {1, 1, 1, 1}, 2);
  DefineSettings.sound = 1;
  // Batch mode silences the command but does not stop it: the cells are still painted.
  AppState.batch_mode = 1;
  SideEffects.events.clear();
  dispatch_menu_command(nullptr, kCmdPaintAll, 0);
  EXPECT_TRUE(sound_trace().empty());
  EXPECT_EQ(WorkModel.cells[3], 1);
}

TEST_F(WorkEditCommandsTest, PenRemovalKeepsOtherPensPaintAndDirection) {
  make_work(4, 2, std::vector<float>(8, 1.0f), 2);
  const uint8_t start[8] = {0x07, 0x03, 0x05, 0x09, 0x0D, 0xF6, 0x27, 0x01};
  AppState.batch_mode = 1;
  // Bit 0 of a cell byte is the paint, bits 1 to 3 hold the pen number, and the upper four bits
  // must survive a pen's removal. So 0x07 is pen 3 with paint, 0xF6 is pen 3 without paint, and
  // 0x0D is pen 6 with paint. Removing pen 3 turns 0x27 into 0x21.
  std::copy(start, start + 8, WorkModel.cells);
  // Taken by hand after the cells are filled in. Had either removal made a copy of its own, the
  // undo at the end would give 0x01 in cell 0 instead of 0x07.
  save_undo_copy();
  const double top = WorkModel.top_z;
  dispatch_menu_command(nullptr, kCmdRemovePenColor, 3);
  const std::vector<int> pen3 = {0x01, 0x03, 0x05, 0x09, 0x0D, 0xF0, 0x21, 0x01};
  EXPECT_EQ(std::vector<int>(WorkModel.cells, WorkModel.cells + 8), pen3);
  // Three bits hold pens up to 7, and the argument 8 clears whichever pen a cell has.
  dispatch_menu_command(nullptr, kCmdRemovePenColor, 8);
  const std::vector<int> all = {0x01, 0x01, 0x01, 0x01, 0x01, 0xF0, 0x21, 0x01};
  EXPECT_EQ(std::vector<int>(WorkModel.cells, WorkModel.cells + 8), all);
  // No undo copy taken: an undo brings back the cells of before both.
  undo_work_model();
  EXPECT_EQ(WorkModel.cells[0], 0x07);
  EXPECT_DOUBLE_EQ(WorkModel.top_z, top);
}

TEST_F(WorkEditCommandsTest, XyzCutDialogSnapsBoundsToNodes) {
  // A work from 0 to 100 at pitch 1 (101 x 3 nodes).
  make_work(101, 3, std::vector<float>(303, 5.0f), 2);
  // make_work sets the origin to (10, 20). Moving it to 0, and the maxima with it, makes each
  // coordinate equal to its node index.
  WorkModel.origin_x = WorkModel.origin_y = 0.0;
  WorkModel.max_x = 100.0;
  WorkModel.max_y = 2.0;
  // A typed bound is read back only after a paint(), when it has been put on a node. Repeated
  // reads of one control are numbered from 0 in script order, so kXyzXmax gives first the opening
  // value, then the results of 50.4 and 150.
  script_dialog(kDialogXyzCut,
                {read(kXyzXmax), read(kXyzCutZ), click(kXyzXmaxOn), type(kXyzXmax, "50.4"), paint(),
                 read(kXyzXmax), type(kXyzXmax, "150"), paint(), read(kXyzXmax), click(kXyzXminOn),
                 type(kXyzXmin, "99.7"), paint(), read(kXyzXmin), spin(kXyzXmaxSpin, 1),
                 read(kXyzYmax), click(kXyzXminOn), read(kXyzXmin), read(kXyzXminSpin), cancel()});
  dispatch_menu_command(nullptr, kCmdXyzCutWork, 0);
  const DialogRecord& r = last_dialog(kDialogXyzCut);
  EXPECT_EQ(r.read(kXyzXmax).text, "  100.000");
  EXPECT_EQ(r.read(kXyzXmax).enabled, 0);
  EXPECT_EQ(r.read(kXyzCutZ).text, "     5.00000");
  EXPECT_EQ(r.read(kXyzXmax, 1).text, "   50.000");
  EXPECT_EQ(r.read(kXyzXmax, 2).text, "  100.000");
  // XMIN has to stay a pitch below XMAX, here 100, so 99.7 ends at 99 and not at 100.
  EXPECT_EQ(r.read(kXyzXmin).text, "   99.000");
  ASSERT_EQ(SideEffects.boxes.size(), 1u);  // spin up at the edge
  EXPECT_EQ(SideEffects.boxes[0].text, "大きくすることは出来ません");
  EXPECT_EQ(SideEffects.boxes[0].caption, "QUARVE2000");
  EXPECT_EQ(r.read(kXyzYmax).text, "    2.000");
  EXPECT_EQ(r.read(kXyzXmin, 1).text, "    0.000");  // unchecked: back to the edge
  EXPECT_EQ(r.read(kXyzXminSpin).enabled, 0);

  // Spin down on XMAX lowers it while it stays above XMIN + pitch; OK stores the bounds.
  AppState.english_ui = 1;
  // XMAX starts at 100 and goes to 99 and 98; the third step would reach XMIN at 97 and is
  // refused. XMIN then goes down twice, from 97 to 95.
  script_dialog(kDialogXyzCut,
                {click(kXyzXmaxOn), click(kXyzXminOn), type(kXyzXmin, "97"), paint(),
                 spin(kXyzXmaxSpin, -1), spin(kXyzXmaxSpin, -1), spin(kXyzXmaxSpin, -1),
                 read(kXyzXmax), spin(kXyzXminSpin, -1), spin(kXyzXminSpin, -1), ok()});
  // Drops the box of the first dialog, so that the later check shows the refused step on XMAX to
  // be silent.
  SideEffects.boxes.clear();
  const std::vector<float> before = heights();
  dispatch_menu_command(nullptr, kCmdXyzCutWork, 0);
  EXPECT_EQ(last_dialog(kDialogXyzCut).read(kXyzXmax).text, "   98.000");
  EXPECT_DOUBLE_EQ(XyzCutSettings.xmax, 98.0);
  EXPECT_DOUBLE_EQ(XyzCutSettings.xmin, 95.0);
  EXPECT_EQ(last_dialog(kDialogXyzCut).title, "XYZ-Cut");
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(WorkModel.nx, 4);  // trimmed to 95..98
  (void)before;
}

TEST_F(WorkEditCommandsTest, OffsetDialogRules) {
  make_work(3, 2, std::vector<float>(6, 5.0f), 1);
  // Without the undo copy: "Normal" disabled, "Z-Axis" proposed; OK raises along Z.
  DmfDataSettings.keep_undo_copy = 0;
  // The stored direction is 1, the normal offset, which needs the undo copy. The dialog must
  // therefore propose 2 by itself, and OK stores that.
  WorkEditSettings.offset_direction = 1;
  // kWorkOffsetObscureBoundary is read five times, after each change that could enable or clear
  // it. It needs both the paint restriction and the horizontal direction.
  script_dialog(
      kDialogOffset,
      {read(kWorkOffsetNormal), read(kWorkOffsetZAxis), read(kWorkOffsetObscureBoundary),
       click(kWorkOffsetOnlyPaint), read(kWorkOffsetObscureBoundary), click(kWorkOffsetHorizontal),
       read(kWorkOffsetObscureBoundary), click(kWorkOffsetObscureBoundary), click(kWorkOffsetZAxis),
       read(kWorkOffsetObscureBoundary), click(kWorkOffsetOnlyPaint),
       read(kWorkOffsetObscureBoundary), type(kWorkOffsetValue, "-1"), ok()});
  dispatch_menu_command(nullptr, kCmdOffsetWork, 0);
  const DialogRecord& r = last_dialog(kDialogOffset);
  EXPECT_EQ(r.read(kWorkOffsetNormal).enabled, 0);
  EXPECT_EQ(r.read(kWorkOffsetZAxis).checked, 1);
  EXPECT_EQ(r.read(kWorkOffsetObscureBoundary).enabled, 0);     // "Only Paint Part" off
  EXPECT_EQ(r.read(kWorkOffsetObscureBoundary, 1).enabled, 0);  // on, but Z-Axis
  EXPECT_EQ(r.read(kWorkOffsetObscureBoundary, 2).enabled, 1);  // Horizon
  EXPECT_EQ(r.read(kWorkOffsetObscureBoundary, 3).enabled, 0);  // Z-Axis again
  EXPECT_EQ(r.read(kWorkOffsetObscureBoundary, 4).checked, 0);  // "Only Paint Part" off clears it
  EXPECT_EQ(WorkEditSettings.offset_direction, 2);
  EXPECT_EQ(WorkEditSettings.offset_only_paint, 0);
  EXPECT_EQ(WorkEditSettings.offset_obscure_boundary, 0);
  EXPECT_FLOAT_EQ(DefineSettings.offset_value, -1.0f);
  EXPECT_EQ(heights(), std::vector<float>(6, 4.0f));

  // With the undo copy the direction starts from the settings; Cancel keeps the value.
  DmfDataSettings.keep_undo_copy = 1;
  WorkEditSettings.offset_direction = 3;
  script_dialog(kDialogOffset,
                {read(kWorkOffsetHorizontal), type(kWorkOffsetValue, "7"), cancel()});
  dispatch_menu_command(nullptr, kCmdOffsetWork, 0);
  EXPECT_EQ(last_dialog(kDialogOffset).read(kWorkOffsetHorizontal).checked, 1);
  EXPECT_FLOAT_EQ(DefineSettings.offset_value, -1.0f);
}

TEST_F(WorkEditCommandsTest, PenDialogChoosesThePen) {
  make_work(2, 2, {1, 1, 1, 1}, 2);
  WorkModel.cells[0] = 0x09;  // pen 4 and paint
  WorkModel.cells[1] = 0x0B;  // pen 5
  // No ok() follows, because a pen button ends the dialog by itself and counts as the
  // confirmation.
  script_dialog(kDialogClearPen, {click(kClearPen4)});  // "Pen4(&4)"
  dispatch_menu_command(nullptr, kCmdRemovePenColor, 0);
  EXPECT_EQ(WorkEditSettings.pen_to_clear, 4);
  EXPECT_EQ(WorkModel.cells[0], 0x01);
  EXPECT_EQ(WorkModel.cells[1], 0x0B);
  script_dialog(kDialogClearPen, {cancel()});
  dispatch_menu_command(nullptr, kCmdRemovePenColor, 0);
  EXPECT_EQ(WorkModel.cells[1], 0x0B);
  script_dialog(kDialogClearPen, {click(kClearAllPens)});
  dispatch_menu_command(nullptr, kCmdRemovePenColor, 0);
  EXPECT_EQ(WorkModel.cells[1], 0x01);
}

TEST_F(WorkEditCommandsTest, RemovedVolumeText) {
  // The second argument chooses cubic metres and the third English. In metres the value is divided
  // by 1e9, so -1234567 becomes -0.001234567 and prints as -0.001235.
  EXPECT_EQ(removed_volume_text(1234.5, false, true), "1234.500 (Cubic mm)");
  EXPECT_EQ(removed_volume_text(-1234567.0, true, true), "-0.001235 (Cubic m)");
  EXPECT_EQ(removed_volume_text(-2.0, false, false), "-2.000 (立法mm)");
  make_work(2, 2, {1, 1, 1, 1}, 2);
  // The volume is measured against this copy, so it is taken before the heights change. A rise
  // from 1 to 2 over the single 1 by 1 square between the four nodes gives 1.000.
  save_undo_copy();
  for (int k = 0; k < 4; ++k) WorkModel.heights[k] = 2.0f;
  AppState.english_ui = 1;
  script_dialog(kDialogRemovedVolume, {read(kVolumeText), read(kVolumeLabel), ok()});
  dispatch_menu_command(nullptr, kCmdRemovedVolume, 0);
  EXPECT_EQ(last_dialog(kDialogRemovedVolume).read(kVolumeText).text, "1.000 (Cubic mm)");
  EXPECT_EQ(last_dialog(kDialogRemovedVolume).read(kVolumeLabel).text, "Volume:");
  EXPECT_EQ(last_dialog(kDialogRemovedVolume).title, "Cutting Volume");
  EXPECT_EQ(last_dialog(kDialogRemovedVolume).topmost, 1);
  // kCmdRemovedVolume takes no undo copy: an undo still goes back to the heights of 1.
  undo_work_model();
  EXPECT_EQ(heights(), std::vector<float>(4, 1.0f));
}

}  // namespace
