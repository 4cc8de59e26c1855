// The work-definition, swing, block-skip and emphasis dialogs headless, scripted step by
// step: what each shows at opening, what OK stores, what Cancel leaves, and what acts at
// once (the control point with its INI line, "Detail", the any-set flag).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/work_definition.h"
#include "app/work_dialogs.h"
#include "config/settings.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "records/dialog_ids.h"
#include "records/reset.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "resources/settings_dialogs.h"
#include "resources/work_dialogs.h"
#include "run/outbound.h"
#include "support/temp_dir.h"

namespace {

using namespace dialog_script;

// Plays scripted steps into the dialogs and compares the records before and after. script_dialog()
// stores the steps for one dialog id, the call under test opens the dialog and consumes them, and
// last_dialog() gives back what the read steps saw; a second argument to read() picks a later
// reading of the same control. A script must therefore be stored before the call that opens its
// dialog, nested dialogs included. The records are global, so SetUp and TearDown both clear them,
// freeing the grid first while WorkModel still describes it.
struct WorkDialogsTest : ::testing::Test {
  void SetUp() override {
    free_work_grid();
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
  }
  void TearDown() override {
    free_work_grid();
    reset_all_records();
    side_effects_reset();
  }
  TempDir dir;
};

TEST_F(WorkDialogsTest, TwoPointsControlPointWritesItsIniLineAtOnce) {
  // The comment line, the SOUND key and the second section are there to prove that rewriting one
  // key leaves its surroundings alone.
  const std::string before = "; kept\r\n[Define]\r\nSOUND=ON\r\nSPECIFIED POINT=(0,0,100)\r\n"
                             "[Other]\r\nA=1\r\n";
  dir.write("q.ini", before);
  AppPaths.ini_path = dir.file("q.ini");
  SpecifiedPoint = {0.0, 0.0, 100.0};
  WorkBox = {0, 0, 0, 100, 50, 30};
  DefineSettings.new_control_point = 0;
  // The point text is read twice, before and after the button opens the nested control point
  // dialog. The outer dialog is then cancelled to show which changes do not wait for its OK.
  script_dialog(kDialogDefineTwoPoints,
                {read(kDefineWorkPointText), read(kTwoPointsXmax), click(kDefineWorkPointSpecified),
                 click(kDefineWorkPointButton), read(kDefineWorkPointText), cancel()});
  // Stored before the outer dialog runs, since the button click opens this one in the middle of
  // the outer script.
  script_dialog(kDialogControlPoint, {type(kControlPointX, "1"), type(kControlPointY, "2"),
                                      type(kControlPointZ, "3"), ok()});
  EXPECT_EQ(define_work_2points_dialog(nullptr), 0);
  const DialogRecord& d = last_dialog(kDialogDefineTwoPoints);
  EXPECT_EQ(d.read(kDefineWorkPointText).text, "( 0.000, 0.000, 100.000 )");
  EXPECT_EQ(d.read(kTwoPointsXmax).text, " 100.000");
  // Index 1 is the second reading, taken after the nested OK. The text now has the compact form
  // that also goes into the INI line, without the blanks of the opening text.
  EXPECT_EQ(d.read(kDefineWorkPointText, 1).text, "(1.000,2.000,3.000)");
  EXPECT_EQ(d.topmost, 1);
  // The point and the mode stay although the dialog was cancelled.
  EXPECT_EQ(SpecifiedPoint, (SpecifiedPointRecord{1.0, 2.0, 3.0}));
  // Mode 2 is the specified point; it was 0 before the click.
  EXPECT_EQ(DefineSettings.new_control_point, 2);
  const std::string after = dir.read("q.ini");
  EXPECT_NE(after.find("SPECIFIED POINT=(1.000,2.000,3.000)"), std::string::npos) << after;
  EXPECT_NE(after.find("; kept\r\n"), std::string::npos);
  EXPECT_NE(after.find("SOUND=ON\r\n"), std::string::npos);
  EXPECT_NE(after.find("[Other]\r\nA=1"), std::string::npos);

  // OK stores the corners and the pitch field.
  script_dialog(kDialogDefineTwoPoints, {type(kTwoPointsXmin, "-5"), type(kTwoPointsZmax, "40.5"),
                                         type(kDefineWorkPitch, "0.25"), ok()});
  EXPECT_EQ(define_work_2points_dialog(nullptr), 1);
  EXPECT_DOUBLE_EQ(WorkBox.xmin, -5.0);
  // Not typed in, so OK stores back the value the field showed at opening.
  EXPECT_DOUBLE_EQ(WorkBox.xmax, 100.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmax, 40.5);
  EXPECT_DOUBLE_EQ(DefineSettings.work_pitch, 0.25);
}

// "Detail" opens the pitch dialog, whose OK sets the definition pitch at once. The pitch of the
// model follows only while there is no work, because an existing grid was laid out on its own
// pitch.
TEST_F(WorkDialogsTest, DetailTakesThePitchOnlyWithoutAWork) {
  for (const int state : {0, 1}) {
    SCOPED_TRACE(state);
    // The framework calls SetUp once per test, so it is called by hand here to give the second
    // state clean records.
    SetUp();
    WorkModel.pitch = 1.0;
    WorkModel.state = state;
    DefineSettings.work_pitch = 1.0;
    // The read comes after the click, so it sees the field as the nested dialog left it.
    script_dialog(kDialogDefineTwoPoints,
                  {click(kDefineWorkDetail), read(kDefineWorkPitch), cancel()});
    script_dialog(kDialogPitch, {type(kPitchWork, "0.5"), ok()});
    EXPECT_EQ(define_work_2points_dialog(nullptr), 0);
    EXPECT_EQ(last_dialog(kDialogDefineTwoPoints).read(kDefineWorkPitch).text, "0.500");
    // Stays at 0.5 although the outer dialog was cancelled.
    EXPECT_DOUBLE_EQ(DefineSettings.work_pitch, 0.5);
    // A Cancel of the definition leaves a work on its own pitch.
    EXPECT_DOUBLE_EQ(WorkModel.pitch, state == 0 ? 0.5 : 1.0);
    // Confirms that the pitch dialog really opened and that the new value did not come from
    // elsewhere.
    EXPECT_NE(std::find(SideEffects.events.begin(), SideEffects.events.end(),
                        "dialog:" + std::to_string(kDialogPitch)),
              SideEffects.events.end());
  }
  // An automatic pitch: the field is disabled and the work pitch is not taken.
  DefineSettings.work_pitch_auto = 1;
  WorkModel.pitch = 1.0;
  script_dialog(kDialogDefineTwoPoints,
                {read(kDefineWorkPitch), click(kDefineWorkDetail), cancel()});
  // Nothing is typed: the OK alone must not carry a pitch over to the model.
  script_dialog(kDialogPitch, {ok()});
  define_work_2points_dialog(nullptr);
  EXPECT_EQ(last_dialog(kDialogDefineTwoPoints).read(kDefineWorkPitch).enabled, 0);
  EXPECT_DOUBLE_EQ(WorkModel.pitch, 1.0);
}

TEST_F(WorkDialogsTest, FromOriginStoresSidesLengthsAndMarginsOnOk) {
  DmfDataSettingsRecord& s = DmfDataSettings;
  // -1 is the low side of an axis, 0 the centre and 1 the high side, so this is left in X, centre
  // in Y and top in Z.
  s.initial_size2_side = {-1, 0, 1};
  s.initial_size2_length = {100, 200, 50};
  // Each pair holds the high side margin first and the low side second: Z {5, 6} means top 5 and
  // bottom 6.
  s.initial_size2_offsets = {{{1, 2}, {3, 4}, {5, 6}}};
  AppState.english_ui = 1;
  // The reads come before the edits and so show the opening state. The edits end in Cancel, and
  // the same ones are repeated below with OK.
  script_dialog(kDialogDefineFromOrigin,
                {read(kOriginXLeft), read(kOriginYCentre), read(kOriginZTop), read(kOriginXWidth),
                 read(kOriginTopMargin), read(kOriginLeftMarginLabel), click(kOriginXRight),
                 type(kOriginYWidth, "250"), type(kOriginBottomMargin, "7"), cancel()});
  EXPECT_EQ(define_work_origin_dialog(nullptr), 0);
  const DialogRecord& d = last_dialog(kDialogDefineFromOrigin);
  EXPECT_EQ(d.read(kOriginXLeft).checked, 1);
  EXPECT_EQ(d.read(kOriginYCentre).checked, 1);
  EXPECT_EQ(d.read(kOriginZTop).checked, 1);
  EXPECT_EQ(d.read(kOriginXWidth).text, " 100.000");
  EXPECT_EQ(d.read(kOriginTopMargin).text, "   5.000");  // the top margin: the high side of Z
  EXPECT_EQ(d.read(kOriginLeftMarginLabel).text, "Left Margin:");
  EXPECT_EQ(d.title, "Define Work by Origin Point");
  EXPECT_EQ(s.initial_size2_side[0], -1);  // Cancel: nothing stored
  EXPECT_DOUBLE_EQ(s.initial_size2_length[1], 200.0);

  script_dialog(kDialogDefineFromOrigin, {click(kOriginXRight), type(kOriginYWidth, "250"),
                                          type(kOriginBottomMargin, "7"), ok()});
  EXPECT_EQ(define_work_origin_dialog(nullptr), 1);
  // Only X was clicked; the centre of Y and the top of Z are stored back as shown.
  EXPECT_EQ(s.initial_size2_side, (std::array<int, 3>{1, 0, 1}));
  EXPECT_DOUBLE_EQ(s.initial_size2_length[1], 250.0);
  EXPECT_DOUBLE_EQ(s.initial_size2_offsets[2][1], 7.0);  // the bottom margin: the low side
  EXPECT_DOUBLE_EQ(s.initial_size2_offsets[2][0], 5.0);
}

// The margins shown under "Left", "Front" and "Bottom" are the ones the INI line gives first
// and the definition from the origin puts on the low side of each axis; "Right", "Back" and
// "Top" the high side.
TEST_F(WorkDialogsTest, FromOriginMarginsAreTheSidesTheirLabelsName) {
  // The INI line names the low margin first, the reverse of the stored pairs: "BOTTOM,30,5,6"
  // means bottom 5 and top 6. Mixing up the two orders would swap the margins, which the unequal
  // numbers here would reveal.
  parse_initial_size2("(LEFT,100,3,4,FRONT,200,1,2,BOTTOM,30,5,6)");
  DefineSettings.work_pitch_auto = 0;
  // A fixed pitch of 1 lets the node counts below be worked out by hand.
  DefineSettings.work_pitch = 1.0;
  AppState.batch_mode = 1;
  script_dialog(kDialogDefineFromOrigin,
                {read(kOriginLeftMargin), read(kOriginRightMargin), read(kOriginFrontMargin),
                 read(kOriginBackMargin), read(kOriginBottomMargin), read(kOriginTopMargin),
                 type(kOriginLeftMargin, "8"), type(kOriginRightMargin, "2"), ok()});
  // Runs the whole command and not just the dialog, so the typed margins are followed through to
  // the grid.
  define_work_from_origin(nullptr);
  const DialogRecord& d = last_dialog(kDialogDefineFromOrigin);
  EXPECT_EQ(d.read(kOriginLeftMargin).text, "   3.000");
  EXPECT_EQ(d.read(kOriginRightMargin).text, "   4.000");
  EXPECT_EQ(d.read(kOriginFrontMargin).text, "   1.000");
  EXPECT_EQ(d.read(kOriginBackMargin).text, "   2.000");
  EXPECT_EQ(d.read(kOriginBottomMargin).text, "   5.000");
  EXPECT_EQ(d.read(kOriginTopMargin).text, "   6.000");
  // Left margin 8, right margin 2 on a width of 100: the box runs from -8 to 102.
  const WorkModelRecord& w = WorkModel;
  EXPECT_DOUBLE_EQ(w.origin_x, -8.0);
  // 8 + 100 + 2 is 110, and 110 / 1 + 1.5 gives 111 nodes.
  EXPECT_EQ(w.nx, 111);
  EXPECT_DOUBLE_EQ(w.max_x, 102.0);
  EXPECT_DOUBLE_EQ(w.origin_y, -1.0);
  EXPECT_DOUBLE_EQ(w.bottom_z, -5.0);
  // Counted up from the lowered bottom: -5 + 30 + 6 = 31.
  EXPECT_DOUBLE_EQ(w.top_z, 31.0);
}

TEST_F(WorkDialogsTest, SwingOffersZOnlyBesideWorkModelFiles) {
  // Axis 2 is Z, the choice that is not offered beside a work model file.
  RotarySettings.axis = 2;
  RotarySettings.centre[0] = 1.5;
  // The upper case name checks that the extension is compared without regard to case.
  for (const char* name : {"part.stl", "part.dmf", "part.DMFZ"}) {
    SCOPED_TRACE(name);
    CommandLineRequest.work_file = name;
    const bool stl = std::string(name) == "part.stl";
    script_dialog(kDialogRotary, {read(kRotaryZ), read(kRotaryX), read(kRotaryCentreX),
                                  read(kRotaryCentreZ), cancel()});
    EXPECT_EQ(rotary_dialog(nullptr), 0);
    const DialogRecord& d = last_dialog(kDialogRotary);
    EXPECT_EQ(d.read(kRotaryZ).visible, stl ? 1 : 0);
    EXPECT_EQ(d.read(kRotaryX).checked, stl ? 0 : 1);        // Z falls back to X
    EXPECT_EQ(d.read(kRotaryCentreX).enabled, stl ? 1 : 0);  // the centre along the axis
    EXPECT_EQ(d.read(kRotaryCentreZ).enabled, stl ? 0 : 1);
    EXPECT_EQ(d.read(kRotaryCentreX).text, "   1.500");
    // The fallback to X is for display: after Cancel the record still says Z, so the next pass of
    // the loop starts from the same state.
    EXPECT_EQ(RotarySettings.axis, 2);
  }
  CommandLineRequest.work_file = "part.dmf";
  script_dialog(kDialogRotary, {type(kRotaryCentreY, "0.1"), type(kRotaryAngle, "33.3"), ok()});
  EXPECT_EQ(rotary_dialog(nullptr), 1);
  // No axis was clicked. OK stores the X that the dialog fell back to, so here the fallback does
  // reach the record.
  EXPECT_EQ(RotarySettings.axis, 0);
  // 0.1f widened to double is about 0.1000000015 and not 0.1, so comparing with plain 0.1 would
  // fail.
  EXPECT_EQ(RotarySettings.centre[1], double(0.1f));  // single precision
  EXPECT_EQ(RotarySettings.angle, double(33.3f));
}

// The flag is raised by an OK that leaves a switch on, but an OK that leaves them all off does not
// lower it.
TEST_F(WorkDialogsTest, BlockSkipKeepsTheAnySetFlag) {
  BlockSkipSwitches.switch_on[3] = 1;
  BlockSkipSwitches.any_set = 1;
  register_work_dialog_templates();  // as every menu command does
  // The check boxes have consecutive ids, so kBlockSkipFirst + n belongs to switch_on[n].
  script_dialog(kDialogBlockSkip, {read(kBlockSkipFirst + 3), click(kBlockSkipFirst + 3),
                                   click(kBlockSkipFirst), cancel()});
  dialog_box(kDialogBlockSkip, nullptr, block_skip_dialog_proc);
  EXPECT_EQ(last_dialog(kDialogBlockSkip).read(kBlockSkipFirst + 3).checked, 1);
  EXPECT_EQ(BlockSkipSwitches.switch_on[3], 1);  // Cancel
  EXPECT_EQ(BlockSkipSwitches.switch_on[0], 0);

  script_dialog(kDialogBlockSkip, {click(kBlockSkipFirst + 3), ok()});
  dialog_box(kDialogBlockSkip, nullptr, block_skip_dialog_proc);
  EXPECT_EQ(BlockSkipSwitches.switch_on[3], 0);
  EXPECT_EQ(BlockSkipSwitches.any_set, 1);  // all off, the flag stays
  // Lowered by hand, since the dialog would not do it; the next OK then has to raise it again.
  BlockSkipSwitches.any_set = 0;
  script_dialog(kDialogBlockSkip, {click(kBlockSkipFirst + 9), ok()});
  dialog_box(kDialogBlockSkip, nullptr, block_skip_dialog_proc);
  EXPECT_EQ(BlockSkipSwitches.switch_on[9], 1);
  EXPECT_EQ(BlockSkipSwitches.any_set, 1);
}

// The pens and the paint choice exclude each other. A pen is stored under its own number and paint
// as 99.
TEST_F(WorkDialogsTest, EmphasisChoosesATargetAndAWidth) {
  script_dialog(kDialogEmphasis, {read(kEmphasisWidth), read(kEmphasisPen1), click(kEmphasisPaint),
                                  read(kEmphasisPaint), read(kEmphasisPen1), cancel()});
  EXPECT_EQ(emphasis_dialog(nullptr), 0);
  const DialogRecord& d = last_dialog(kDialogEmphasis);
  EXPECT_EQ(d.read(kEmphasisWidth).text, "   3.000");
  EXPECT_EQ(d.read(kEmphasisPen1).checked, 1);
  EXPECT_EQ(d.read(kEmphasisPaint).checked, 1);
  // The second reading, taken after the click on paint, which must have unchecked pen 1.
  EXPECT_EQ(d.read(kEmphasisPen1, 1).checked, 0);
  EXPECT_EQ(WorkEditSettings.emphasis_target, 1);  // Cancel
  EXPECT_EQ(d.control(kEmphasisPen4Swatch).fill, int(ColorTable[4]));  // the swatch of pen 4
  EXPECT_EQ(d.control(kEmphasisPaintSwatch).fill, int(ColorTable[COLOR_RADIUS_INTERFERENCE]));

  script_dialog(kDialogEmphasis, {click(kEmphasisPaint), type(kEmphasisWidth, "1.5"), ok()});
  EXPECT_EQ(emphasis_dialog(nullptr), 1);
  // 99 lies apart from the pen numbers used here, so one field can hold either kind of target.
  EXPECT_EQ(WorkEditSettings.emphasis_target, 99);
  EXPECT_DOUBLE_EQ(WorkEditSettings.emphasis_width, 1.5);
  script_dialog(kDialogEmphasis, {click(kEmphasisPen4), ok()});  // pen 4
  EXPECT_EQ(emphasis_dialog(nullptr), 1);
  EXPECT_EQ(WorkEditSettings.emphasis_target, 4);
}

TEST_F(WorkDialogsTest, MoveModeSurvivesCancel) {
  // Mode and shift start from values that differ from what the script enters, so an early store of
  // either would show.
  WorkEditSettings.move_mode = 1;
  WorkEditSettings.shift[0] = 4.0;
  // The click changes the mode record immediately, whereas the typed coordinate stays in the
  // dialog and is lost with Cancel.
  script_dialog(kDialogMoveWork, {click(kMovePosition), type(kMoveMinX, "7"), cancel()});
  EXPECT_EQ(move_work_dialog(nullptr), 0);
  EXPECT_EQ(WorkEditSettings.move_mode, 2);         // set at once
  EXPECT_DOUBLE_EQ(WorkEditSettings.position[0], 0.0);  // the fields only on OK
  EXPECT_DOUBLE_EQ(WorkEditSettings.shift[0], 4.0);
}

}  // namespace
