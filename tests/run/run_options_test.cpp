/*
 * Checks run_option_command, which turns a menu command id into a changed setting or a dialog and
 * answers 1, or answers 0 for an id that is not one of its own. The tests send ids straight to it
 * and read the global records it writes, the recorded dialogs and the window invalidations.
 */
#include "records/dialog_ids.h"
#include "run/run_fixture.h"

#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/view.h"
#include "run/run_commands.h"

namespace {

using RunOptionTest = RunTest;

TEST_F(RunOptionTest, StopModesSaveLevelsAndDataLevels) {
  for (unsigned id = kCmdNonStop; id <= kCmdDefinedStop; ++id) {
    EXPECT_EQ(run_option_command(nullptr, id), 1);
    EXPECT_EQ(RunState.stop_position_mode, int(id - kCmdNonStop)) << id;
  }
  // Unlike the stop modes, which count from 0, the save levels count from 1: kCmdSaveLevel1 gives
  // 1.
  for (unsigned id = kCmdSaveLevel1; id <= kCmdSaveLevel3; ++id) {
    EXPECT_EQ(run_option_command(nullptr, id), 1);
    EXPECT_EQ(DmfDataSettings.save_level, int(id - kCmdSaveLevel1) + 1) << id;
  }
  // The four levels are the combinations of undo copy and line numbers. Without the undo copy the
  // removed-volume item is greyed; without line numbers the mouse leaves mode 5 for 11, which is
  // why the loop sets 5 anew for each case.
  struct Case {
    unsigned id;
    int undo, lines, greyed, mouse_mode;
  } cases[] = {
      {kCmdDataLevel1, 1, 1, 0, 5},
      {kCmdDataLevel2, 1, 0, 0, 11},
      {kCmdDataLevel3, 0, 1, 1, 5},
      {kCmdDataLevel4, 0, 0, 1, 11}};
  for (const Case& c : cases) {
    MouseState.mode = 5;  // the NC search
    EXPECT_EQ(run_option_command(nullptr, c.id), 1);
    EXPECT_EQ(DmfDataSettings.keep_undo_copy, c.undo) << c.id;
    EXPECT_EQ(DmfDataSettings.keep_line_numbers, c.lines) << c.id;
    EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), c.greyed) << c.id;
    EXPECT_EQ(MouseState.mode, c.mouse_mode) << c.id;
  }
  EXPECT_TRUE(SideEffects.dialogs.empty());
}

TEST_F(RunOptionTest, BlockSkipDialogAndDisplayToggles) {
  EXPECT_EQ(run_option_command(nullptr, kCmdBlockSkip), 1);
  ASSERT_EQ(SideEffects.dialogs.size(), 1u);
  EXPECT_EQ(SideEffects.dialogs[0].template_id, kDialogBlockSkip);

  // Without a work the display toggles only flip their setting.
  EXPECT_EQ(run_option_command(nullptr, kCmdMeshMode), 1);
  EXPECT_EQ(DefineSettings.mesh_mode, 1);
  EXPECT_EQ(SideEffects.invalidations, 0);
  make_work();
  ViewState = {};
  EXPECT_EQ(run_option_command(nullptr, kCmdOptimizeDrawing), 1);
  EXPECT_EQ(DefineSettings.optimize_drawing, 1);
  EXPECT_EQ(ViewState.redraw_all, 1);
  EXPECT_EQ(ViewState.view_changed, 1);
  EXPECT_EQ(SideEffects.invalidations, 1);
  EXPECT_EQ(run_option_command(nullptr, kCmdMeshMode), 1);
  EXPECT_EQ(DefineSettings.mesh_mode, 0);

  // The ids just outside the handled ranges, and a run command, have to be refused.
  for (unsigned id : {unsigned(kCmdChooseBasicModel), kCmdDefinedStop + 1, kCmdSaveLevel1 - 1,
                      kCmdDataLevel4 + 1, unsigned(kCmdRealMachining)})
    EXPECT_EQ(run_option_command(nullptr, id), 0) << id;
}

}  // namespace
