// The dialog fields whose numbers go on into a grid, an int, a float or a loop count: a value
// outside its range gets the box that names the field and the range, the dialog stays open
// and nothing is stored; the ends of the range are taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/basic_model_commands.h"
#include "app/color_dialogs.h"
#include "app/settings_dialogs.h"
#include "app/work_dialogs.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"

namespace {

using namespace dialog_script;

// Plays scripted steps into the parameter dialogs and checks that an out-of-range number is
// refused and leaves the stored record as it was. Each table row in the first test opens a dialog
// twice: once with a bad text, then cancelled, and once with a good text and OK. The other tests
// cover the paged dialogs and the Japanese texts. The tests meet the dialogs only through the
// global records and SideEffects, which collects the message boxes, so the fixture resets both
// before and after a test. Boxes add up until the next reset, and the counts checked here rely on
// that.
struct DialogRangesTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    // The settings from here on follow the two resets, so that the resets cannot undo them.
    SideEffects.boxes_to_stderr = false;
    register_settings_dialog_templates();
    register_color_dialog_templates();
    // The expected box texts are mostly the English ones. The language test sets this back to 0
    // after the fixture has run.
    AppState.english_ui = 1;
    OffsetDialogState.modify_ctl_file = 0;  // the offset dialogs leave the controller file
  }
  void TearDown() override {
    // Looked at before the reset below. The streamed part runs only when the expectation fails, so
    // front() is not called on an empty list.
    EXPECT_TRUE(SideEffects.dialog_step_failures.empty())
        << SideEffects.dialog_step_failures.front();
    side_effects_reset();
    reset_all_records();
  }
};

// Wraps the modal call in the int(void*) shape that Case::open takes, as work_offset_dialog and
// the other openers already have it. A result of 1, which is IDOK, gives 1, and any other result
// gives 0.
int pitch_dialog(void* owner) {
  return dialog_box(kDialogPitch, owner, pitch_dialog_proc) == 1 ? 1 : 0;
}
int control_point_dialog(void* owner) {
  return dialog_box(kDialogControlPoint, owner, control_point_dialog_proc) == 1 ? 1 : 0;
}
// The same mapping for a dialog given by its id and procedure. The small openers below bind one
// pair each, and the work coordinates test calls it directly.
int modal(int dialog, void* owner, DialogProc proc) {
  return dialog_box(dialog, owner, proc) == 1 ? 1 : 0;
}
int discoloration_dialog(void* owner) {
  return modal(kDialogDiscoloration, owner, discoloration_dialog_proc);
}
int hand_tool_dialog(void* owner) {
  return modal(kDialogHandToolParams, owner, hand_tool_params_dialog_proc);
}
int optimize_nc_dialog(void* owner) {
  return modal(kDialogOptimizeNc, owner, optimize_nc_dialog_proc);
}
int offset_codes_dialog(void* owner) {
  return modal(kDialogOffsetCodes, owner, offset_codes_dialog_proc);
}

// A small work for the dialogs that read its grid: 101 x 51 nodes at pitch 1.
void small_work() {
  // Counts, last indexes and extents have to agree: 101 nodes at pitch 1 end at column 100 and X
  // 100, 51 rows at row 50 and Y 50. The thinning limits in the table are worked out from these 51
  // rows.
  WorkModelRecord& w = WorkModel;
  w.pitch = 1.0;
  w.nx = 101;
  w.ny = 51;
  w.last_col = 100;
  w.last_row = 50;
  w.max_x = 100.0;
  w.max_y = 50.0;
  w.top_z = 10.0;
  w.bottom_z = w.low_z = 0.0;
}

// One field of one dialog. The id in dialog must be the one that open brings up, because the
// script is registered under it and the typed text is read back by it.
struct Case {
  int dialog;
  std::function<int(void*)> open;
  // Runs after the records are reset and before the stored value is first read, so it can set the
  // modes or the work that the row needs.
  std::function<void()> prepare;
  int field;
  // Typed as text and expected back letter for letter after the refusal, so it is compared as a
  // string and not as a number.
  const char* bad;
  const char* box;  // the refusal's text
  const char* good;
  // Reads the global record when called, so the same function gives the value before, after the
  // refusal and after OK. Float and int records are widened to double.
  std::function<double()> stored;
  // Compared exactly. A float record needs the float literal widened: floats near 100000 lie
  // 0.0078125 apart, so 99999.999f is 100000.0, which is not equal to the double 99999.999.
  double good_value;
};

TEST_F(DialogRangesTest, OutOfRangeIsRefusedAndTheEndsAreTaken) {
  // A prepare that does nothing. An empty std::function would throw when the loop calls it.
  const auto none = [] {};
  // The bad values fail in different ways: 360.5 and 2e5 are ordinary numbers past the end, 1e39
  // fits a double but overflows a float, 1e10 overflows an int, and 0.00001 is too small for a
  // pitch. The good value is an end of the range in many rows and a plain inner value in the
  // others.
  const Case cases[] = {
      {kDialogOffset, work_offset_dialog, none, kWorkOffsetValue, "1e30",
       "Offset Value: enter a value from -99999.999 to 99999.999.", "-99999.999",
       [] { return double(DefineSettings.offset_value); }, double(-99999.999f)},
      {kDialogRotary, rotary_dialog, none, kRotaryAngle, "360.5",
       "Angle: enter a value from -360 to 360.", "-360", [] { return RotarySettings.angle; },
       -360.0},
      {kDialogRotary, rotary_dialog, none, kRotaryCentreY, "1e39",
       "Center Y: enter a value from -99999.999 to "
       "99999.999.",
       "99999.999", [] { return RotarySettings.centre[1]; }, double(99999.999f)},
      {kDialogMoveWork, move_work_dialog, none, kMoveShiftZ, "-1e6",
       "Z-Move: enter a value from -99999.999 to "
       "99999.999.",
       "-99999.999", [] { return WorkEditSettings.shift[2]; }, -99999.999},
      {kDialogMoveWork, move_work_dialog, [] { WorkEditSettings.move_mode = 2; }, kMoveMinX,
       "1e300", "MIN-X: enter a value from -99999.999 to 99999.999.", "5",
       [] { return WorkEditSettings.position[0]; }, 5.0},
      {kDialogXyzCut, xyz_cut_dialog, small_work, kXyzCutZ, "1e39",
       "Z-Cut VALUE: enter a value from "
       "-99999.999 to 99999.999.",
       "5", [] { return double(XyzCutSettings.z_cut); }, 5.0},
      {kDialogDefineTwoPoints, define_work_2points_dialog, none, kTwoPointsZmax, "1e300",
       "ZMAX: enter a value from "
       "-99999.999 to 99999.999.",
       "99999.999", [] { return WorkBox.zmax; }, 99999.999},
      {kDialogDefineTwoPoints, define_work_2points_dialog, none, kDefineWorkPitch, "0.00001",
       "Pitch: enter a value from 0.0001 "
       "to 1000.",
       "1000", [] { return DefineSettings.work_pitch; }, 1000.0},
      {kDialogDefineFromOrigin, define_work_origin_dialog, none, kOriginBottomMargin, "2e5",
       "Bottom Margin: enter a value from "
       "-99999.999 to 99999.999.",
       "-99999.999", [] { return DmfDataSettings.initial_size2_offsets[2][1]; }, -99999.999},
      {kDialogPitch, pitch_dialog, [] { DefineSettings.work_pitch = 1.0; }, kPitchMove, "0.00001",
       "Moving Pitch: enter a value from 0.0001 to 1000.", "0.0001",
       [] { return DefineSettings.move_pitch; }, 0.0001},
      {kDialogPitch, pitch_dialog,
       [] {
         // A work pitch of 1 lies within its own range of 0.0001 to 1000, so the one box expected
         // can only be about the rate.
         DefineSettings.work_pitch = 1.0;
         // The row for the moving pitch itself leaves this flag as reset. The row for the rate
         // turns it on.
         DefineSettings.move_pitch_auto = 1;
       },
       kPitchRate, "1e39", "Rate per Work Pitch: enter a value from 0.0001 to 1000.", "1000",
       [] { return DefineSettings.move_pitch_factor; }, 1000.0},
      {kDialogPitch, pitch_dialog, none, kPitchWork, "5000",
       "Work Pitch: enter a value from 0.0001 to 1000.", "1000",
       [] { return DefineSettings.work_pitch; }, 1000.0},
      {kDialogPitch, pitch_dialog,
       [] {
         DefineSettings.work_pitch = 1.0;
         // As with the rate, the minimum pitch is tested with its automatic mode on and a valid
         // work pitch beside it.
         DefineSettings.work_pitch_auto = 1;
       },
       kPitchMinimum, "1e-9", "Minimum Pitch: enter a value from 0.0001 to 1000.", "0.0001",
       [] { return DefineSettings.minimum_work_pitch; }, 0.0001},
      {kDialogControlPoint, control_point_dialog, none, kControlPointZ, "1e6",
       "Z: enter a value from -99999.999 to "
       "99999.999.",
       "99999.999", [] { return ControlPointEdit.z; }, 99999.999},
      // A "cut" Y end keeps 2 rows of the 51 only up to a count of 50; with both ends
      // "add" every count keeps 2 nodes, up to the int range.
      {kDialogThinning, thinning_dialog,
       [] {
         small_work();
         DefineSettings.thin_x_edge = 1;
         // With the Y end cut, a count of 50 keeps rows 0 and 50. At 51 the second row would lie
         // past the last row, 50, and a single row would be left.
         DefineSettings.thin_y_edge = 0;
       },
       kThinCount, "51", "Thin Count: enter a value from 2 to 50.", "50",
       [] { return double(DefineSettings.thin_count); }, 50.0},
      {kDialogThinning, thinning_dialog,
       [] {
         small_work();
         // With both ends added the grid no longer sets the limit, and the upper end becomes the
         // largest 32-bit int. The text 1e10 lies beyond it, so it must be refused before it is
         // converted to int.
         DefineSettings.thin_x_edge = DefineSettings.thin_y_edge = 1;
       },
       kThinCount, "1e10", "Thin Count: enter a value from 2 to 2147483647.", "2147483647",
       [] { return double(DefineSettings.thin_count); }, 2147483647.0},
      {kDialogDifferencePaint, difference_paint_dialog, none, kDifferenceWidth, "1e300",
       "Width: enter a value from -99999.999 "
       "to 99999.999.",
       "99999.999", [] { return DefineSettings.difference_offset; }, 99999.999},
      {kDialogDifferencePaint, difference_paint_dialog, none, kDifferenceMargin, "-1e300",
       "Difference Margin: enter a value "
       "from -99999.999 to 99999.999.",
       "0.5", [] { return DefineSettings.difference_margin; }, 0.5},
      {kDialogEmphasis, emphasis_dialog, none, kEmphasisWidth, "-1e300",
       "Width: enter a value from -99999.999 to "
       "99999.999.",
       "0.5", [] { return WorkEditSettings.emphasis_width; }, 0.5},
      {kDialogDiscoloration, discoloration_dialog, [] { DefineSettings.discoloration_mode = 1; },
       kDiscolorUpper, "1e39", "Upper Level: enter a value from -99999.999 to 99999.999.",
       "-99999.999", [] { return double(DefineSettings.discoloration_upper); },
       double(-99999.999f)},
      {kDialogDiscoloration, discoloration_dialog, [] { DefineSettings.discoloration_mode = 1; },
       kDiscolorLower, "-1e39", "Lower Level: enter a value from -99999.999 to 99999.999.", "2.5",
       [] { return double(DefineSettings.discoloration_lower); }, 2.5},
      {kDialogHandToolParams, hand_tool_dialog, none, kHandToolFieldFirst, "1e39",
       "Welding Height: enter a value from "
       "-99999.999 to 99999.999.",
       "-0.5", [] { return double(HandToolParams.welding_height); }, -0.5},
      {kDialogHandToolParams, hand_tool_dialog, none, kHandToolFieldFirst + 7, "-1e300",
       "Hera Width: enter a value from -99999.999 "
       "to 99999.999.",
       "99999.999", [] { return double(HandToolParams.spatula_width); }, double(99999.999f)},
      {kDialogOptimizeNc, optimize_nc_dialog, none, kOptEscapeHeight, "1e39",
       "Escape-H: enter a value from -99999.999 "
       "to 99999.999.",
       "-99999.999", [] { return double(OptimizeSettings.escape_height); }, double(-99999.999f)},
      {kDialogOffsetCodes, offset_codes_dialog, none, kOffsetCodesGeometryFirst, "1e39",
       "D01 Offset: enter a value from "
       "-99999.999 to 99999.999.",
       "-99999.999", [] { return double(ToolOffsetMemory.d_geometry[1]); }, double(-99999.999f)},
      {kDialogOffsetCodes, offset_codes_dialog,
       [] {
         // Brings up the H codes instead of the D codes. The first field belongs to code 1, so the
         // field at offset 19 is H20 and is stored at index 20.
         OffsetDialogState.h_mode = 1;
         ControllerDef.offset_memory_type = 2;
       },
       kOffsetCodesWearFirst + 19, "-2e5", "H20 Wear: enter a value from -99999.999 to 99999.999.",
       "0.25", [] { return double(ToolOffsetMemory.h_wear[20]); }, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << " field " << c.field);
    // Called by hand so that each row starts from reset records and an empty list of boxes.
    // Without it the box counts and the values set by earlier prepares would carry over.
    SetUp();
    c.prepare();
    // Taken after prepare, so the comparison below shows what the refused OK did and not what the
    // preparation changed.
    const double before = c.stored();
    // The first OK must leave the dialog open, since the read and the cancel after it still need
    // it. The read records the field's text at that moment for last_dialog.
    script_dialog(c.dialog, {type(c.field, c.bad), ok(), read(c.field), cancel()});
    EXPECT_EQ(c.open(nullptr), 0);
    // An assertion, because the lines below index the first box.
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, c.box);
    EXPECT_EQ(SideEffects.boxes[0].caption, "Warning");
    EXPECT_EQ(SideEffects.boxes[0].type & MB_TOPMOST, MB_TOPMOST);
    EXPECT_EQ(last_dialog(c.dialog).read(c.field).text, c.bad);  // still open, as typed
    EXPECT_EQ(c.stored(), before);
    // The second opening follows without a reset. The box count must therefore stay at 1, which
    // shows that the good value raised no box of its own.
    script_dialog(c.dialog, {type(c.field, c.good), ok()});
    EXPECT_EQ(c.open(nullptr), 1);
    EXPECT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(c.stored(), c.good_value);
    // Checks the script failures of this row while its trace is still in force. If an assertion
    // leaves the loop early, the fixture's own call does the check and the cleanup.
    TearDown();
  }
}

// A value outside its range keeps the offset page: the tab goes back to it as typed, and
// nothing of the page is taken, also what lies within range.
TEST_F(DialogRangesTest, TheOffsetPagesKeepARefusedValue) {
  // The valid 7 goes into the second field before the bad value goes into the first, so the page
  // holds one value that could be taken and one that could not.
  script_dialog(
      kDialogOffsetCodes,
      {type(kOffsetCodesGeometryFirst + 1, "7"), type(kOffsetCodesGeometryFirst, "1e39"),
       tab(kOffsetCodesTab, 3), read(kOffsetCodesTab), read(kOffsetCodesGeometryFirst), cancel()});
  EXPECT_EQ(offset_codes_dialog(nullptr), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "D01 Offset: enter a value from -99999.999 to 99999.999.");
  // Read after the step that asked for tab 3, so 0 means the dialog went back to the first page.
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesTab).selection, 0);
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesGeometryFirst).text, "1e39");
  // Put right, the page is left and both values are taken.
  script_dialog(
      kDialogOffsetCodes,
      {type(kOffsetCodesGeometryFirst + 1, "7"), type(kOffsetCodesGeometryFirst, "1e39"),
       tab(kOffsetCodesTab, 3), type(kOffsetCodesGeometryFirst, "1"), tab(kOffsetCodesTab, 3),
       read(kOffsetCodesTab), read(kOffsetCodesLabelFirst), ok()});
  // This run meets the same refusal first, then types 1 and asks for the tab again. Nothing was
  // reset in between, so the total of two boxes is one from each run.
  EXPECT_EQ(offset_codes_dialog(nullptr), 1);
  EXPECT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesTab).selection, 3);
  // A page holds 20 codes, so the page at index 3 begins with code 3 * 20 + 1 = 61.
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).read(kOffsetCodesLabelFirst).text, "D61");
  // The field at offset 0 is code 1 and the one at offset 1 is code 2, so the values land at
  // indexes 1 and 2.
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 1.0f);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[2], 7.0f);
}

// The work coordinates: leaving a field outside its range shows the box and keeps the text;
// the page and OK keep nothing of a page that holds one.
TEST_F(DialogRangesTest, TheWorkCoordinatesRefuseAValueOutsideTheRange) {
  const auto open = [] {
    return modal(kDialogWorkCoordinates, nullptr, work_coordinates_dialog_proc);
  };
  // Typing into Y and leaving it evaluates the expression and gives the first box. Setting X gives
  // none at that point. The tab change and OK then each check the page and give one more.
  script_dialog(kDialogWorkCoordinates,
                {type(kWorkCoordinatesFieldFirst + 1, "1e300*10"),
                 read(kWorkCoordinatesFieldFirst + 1), set(kWorkCoordinatesFieldFirst, "-1e6"),
                 tab(kWorkCoordinatesTab, 2), read(kWorkCoordinatesTab), ok(), cancel()});
  EXPECT_EQ(open(), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 3u);
  EXPECT_EQ(SideEffects.boxes[0].text,
            "1(G54) Y: enter a value from -99999.999 to 99999.999.");
  // Both fields are bad by now. The page check names X, which comes before Y.
  EXPECT_EQ(SideEffects.boxes[1].text,
            "1(G54) X: enter a value from -99999.999 to 99999.999.");
  EXPECT_EQ(SideEffects.boxes[2].text, SideEffects.boxes[1].text);
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).read(kWorkCoordinatesFieldFirst + 1).text,
            "1e300*10");
  EXPECT_EQ(last_dialog(kDialogWorkCoordinates).read(kWorkCoordinatesTab).selection, 0);
  // Row 1 of the table is G54, with X in column 0 and Y in column 1.
  EXPECT_EQ(WorkOffsets.table[1][0], 0.0);
  EXPECT_EQ(WorkOffsets.table[1][1], 0.0);
  // The product is exactly the upper end, so the range is applied to the evaluated result and the
  // end itself is taken.
  script_dialog(kDialogWorkCoordinates, {type(kWorkCoordinatesFieldFirst + 1, "99999.999*1"),
                                         set(kWorkCoordinatesFieldFirst, "-99999.999"), ok()});
  EXPECT_EQ(open(), 1);
  // Still the three boxes of the first opening, so this one raised none.
  EXPECT_EQ(SideEffects.boxes.size(), 3u);
  EXPECT_EQ(WorkOffsets.table[1][0], -99999.999);
  EXPECT_EQ(WorkOffsets.table[1][1], 99999.999);
}

TEST_F(DialogRangesTest, TheRefusalSpeaksTheInterfaceLanguage) {
  // Overrides the English setting of the fixture before a dialog is opened, and holds for both
  // dialogs below.
  AppState.english_ui = 0;
  script_dialog(kDialogOffset, {type(kWorkOffsetValue, "-1e30"), ok(), cancel()});
  EXPECT_EQ(work_offset_dialog(nullptr), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text,
            "オフセット量: -99999.999 から 99999.999 までの値を入力して下さい。");
  EXPECT_EQ(SideEffects.boxes[0].caption, "警告");
  script_dialog(kDialogHandToolParams, {type(kHandToolFieldFirst + 1, "1e39"), ok(), cancel()});
  EXPECT_EQ(hand_tool_dialog(nullptr), 0);
  // The box of the offset dialog is still in the list, so the hand tool's refusal is the second
  // one.
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[1].text,
            "溶接盛り幅: -99999.999 から 99999.999 までの値を入力して下さい。");
}

}  // namespace
