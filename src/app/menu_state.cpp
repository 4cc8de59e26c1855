// The check marks of the settings and the run-sensitive positions of the main menu.
#include "app/menu_state.h"

#include "platform/event_trace.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/workfile.h"
#include "run/outbound.h"

namespace {

// One mark of a group: every item loses its mark, the chosen one (index into ids) gets it;
// an index outside the group marks nothing.
template <size_t N>
void mark_one_of(void* menu, const unsigned (&ids)[N], int chosen) {
  for (size_t i = 0; i < N; ++i) check_menu_item(menu, ids[i], int(i) == chosen ? 1 : 0);
}

// The last item of a group takes every value past the others.
int clamp_to_last(int value, int count) { return value >= 0 && value < count ? value : count - 1; }

// Works by menu position, not by command id, so an item inserted into one of these menus shifts
// what gets greyed and the numbers here must follow. A sub-menu that comes back null is skipped.
void set_positions(void* menu, int enabled) {
  const unsigned flags = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
  if (void* nc = get_sub_menu(menu, kMenuBarNcData))
    for (unsigned p = 0; p <= 2; ++p) enable_menu_item_by(nc, p, flags);
  if (void* work = get_sub_menu(menu, kMenuBarWork)) {
    for (unsigned p = 0; p <= 3; ++p) enable_menu_item_by(work, p, flags);
    // Positions 4 to 6 are left as they are. The modifier plug-ins follow the fixed items from 13
    // on: with a count of 2, positions 13 and 14 are switched.
    for (unsigned p = 7; p <= 12; ++p) enable_menu_item_by(work, p, flags);
    for (int n = 0; n < ModPluginTable.count; ++n)
      enable_menu_item_by(work, unsigned(13 + n), flags);
  }
  if (void* machining = get_sub_menu(menu, kMenuBarMachining))
    enable_menu_item_by(machining, 19, flags);
  // This one is an entry of the menu bar itself, not of a sub-menu, which is why both callers
  // redraw the bar afterwards.
  enable_menu_item_by(menu, kMenuBarSettingFiles, flags);
}

// The ids grey_work_menu_items switches off. enable_work_menu_items names the same ids itself
// because some depend on a condition, so a new Work item has to be entered in both.
constexpr unsigned kWorkItems[] = {kCmdSaveWork, kCmdMergeModel, kCmdRotateWork, kCmdMoveWork,
                                   kCmdOffsetWork, kCmdXyzCutWork, kCmdThinWork, kCmdPaintAll,
                                   kCmdRemovePaint, kCmdEmphasis, kCmdRemovePenColor,
                                   kCmdRemovedVolume, kCmdChooseBasicModel, kCmdDifferencePaint,
                                   kCmdPrint, kCmdImageSave};

}  // namespace

// Besides setting marks, this recomputes CheckModes.any_pause and the enabled state of the two
// colour items, so it has to run again after a change to the check modes or to the mesh mode.
void update_menu_checks(void* menu) {
  const DefineSettingsRecord& d = DefineSettings;
  check_menu_item(menu, kCmdSound, d.sound);
  check_menu_item(menu, kCmdPathWhileMachining, d.path_start);
  check_menu_item(menu, kCmdPathWithResult, d.path_result);
  check_menu_item(menu, kCmdPathPoints, d.construction_point);
  check_menu_item(menu, kCmdBoundaryBox, d.boundary_box);

  static constexpr unsigned kStop[] = {kCmdNonStop, kCmdStopAtM00, kCmdStopAtM01, kCmdSingleBlock,
                                       kCmdDefinedStop};
  mark_one_of(menu, kStop, RunState.stop_position_mode);
  static constexpr unsigned kRapid[] = {kCmdRapidCheckOff, kCmdRapidCheckStop, kCmdRapidCheckPause};
  // A rapid mode outside 0 to 2 leaves the group's present marks alone, where the groups below
  // fall back to their last item.
  if (CheckModes.rapid >= 0 && CheckModes.rapid <= 2) mark_one_of(menu, kRapid, CheckModes.rapid);
  static constexpr unsigned kArbor[] = {kCmdArborCheckOff, kCmdArborCheckLength, kCmdArborCheckCut,
                                        kCmdArborCheckStop, kCmdArborCheckPause};
  // With five items, an arbor mode of 7 or of -1 both become index 4 and mark the pause item.
  mark_one_of(menu, kArbor, clamp_to_last(CheckModes.arbor, 5));
  static constexpr unsigned kEdge[] = {kCmdEdgeCheckOff, kCmdEdgeCheckLength, kCmdEdgeCheckStop,
                                       kCmdEdgeCheckPause};
  mark_one_of(menu, kEdge, clamp_to_last(CheckModes.edge_length, 4));
  static constexpr unsigned kTip[] = {kCmdTipCheckOff, kCmdTipCheckSize, kCmdTipCheckStop,
                                      kCmdTipCheckPause};
  mark_one_of(menu, kTip, clamp_to_last(CheckModes.tip, 4));
  // The numbers are the index of the pause item in each group above: 2 for rapid, 4 for arbor, 3
  // for edge and tip. The spindle mode counts too, though it has no marks here.
  CheckModes.any_pause = (CheckModes.rapid == 2 || CheckModes.arbor == 4 ||
                          CheckModes.edge_length == 3 || CheckModes.tip == 3 ||
                          CheckModes.spindle == 2)
                             ? 1
                             : 0;

  check_menu_item(menu, kCmdOptimizeDrawing, d.optimize_drawing);
  check_menu_item(menu, kCmdMeshMode, d.mesh_mode);
  check_menu_item(menu, kCmdColorByPen, d.color_mode == 0 ? 1 : 0);
  check_menu_item(menu, kCmdColorByDirection, d.color_mode == 1 ? 1 : 0);
  // Mesh mode 1 greys both colour choices but keeps their marks, so the chosen colour mode stays
  // visible.
  enable_menu_item(menu, kCmdColorByPen, d.mesh_mode == 1 ? 0 : 1);
  enable_menu_item(menu, kCmdColorByDirection, d.mesh_mode == 1 ? 0 : 1);
  if (NccomPlugin.module)
    check_menu_item(menu, kCmdDisableNcCommentPlugin, NccomPlugin.enabled == 0 ? 1 : 0);

  check_menu_item(menu, kCmdAxesDisplay, d.basic_axis);
  check_menu_item(menu, kCmdCommandMenu, SaveSettings.view_p);
  check_menu_item(menu, kCmdToolDisplay, d.tool_display);
  check_menu_item(menu, kCmdToolDisplayDialog, SaveSettings.view_t);
  check_menu_item(menu, kCmdProgressBar, d.progress_bar);

  static constexpr unsigned kSave[] = {kCmdSaveLevel1, kCmdSaveLevel2, kCmdSaveLevel3};
  // Levels count from 1 and the group from 0: level 2 marks index 1, and level 0 gives -1, which
  // clears all three.
  mark_one_of(menu, kSave, DmfDataSettings.save_level - 1);
  static constexpr unsigned kKeep[] = {kCmdDataLevel1, kCmdDataLevel2, kCmdDataLevel3,
                                       kCmdDataLevel4};
  // Two flags make one index: a missing undo copy adds 2, missing line numbers add 1. Both kept
  // gives 0 (kCmdDataLevel1), only the undo copy 1, only the line numbers 2, neither 3
  // (kCmdDataLevel4).
  const int keep = (DmfDataSettings.keep_undo_copy ? 0 : 2) +
                   (DmfDataSettings.keep_line_numbers ? 0 : 1);
  mark_one_of(menu, kKeep, keep);
  // The retention cannot change while a work exists; nothing here enables it again.
  if (WorkModel.state > 0)
    if (void* options = get_sub_menu(menu, kMenuBarOptions))
      enable_menu_item_by(options, 5, MF_BYPOSITION | MF_GRAYED);

  check_menu_item(menu, kCmdDifferenceAlways, d.difference_mode == 1 ? 1 : 0);
  check_menu_item(menu, kCmdDifferenceTemporary, d.difference_mode == 1 ? 0 : 1);
}

void disable_menus_for_run(void* window, void* menu) {
  trace_event("menus:run-disabled");
  set_positions(menu, 0);
  draw_menu_bar(window);
}

// No earlier state is saved: each position set_positions covers comes back enabled, whatever it
// was before the run.
void enable_menus_after_run(void* window, void* menu) {
  trace_event("menus:run-enabled");
  set_positions(menu, 1);
  draw_menu_bar(window);
}

void enable_nc_menu_items(void* menu) {
  static constexpr unsigned kIds[] = {kCmdVerifyReport, kCmdEditor, kCmdRealMachining,
                                      kCmdSkipMachining, kCmdResultMachining, kCmdFastSkipMachining,
                                      kCmdFastResultMachining, kCmdOptimisedOutput, kCmdToolTipPath,
                                      kCmdCommandPointPath};
  for (unsigned id : kIds) enable_menu_item(menu, id, 1);
  // The id follows the slot number, so an empty slot is passed over without moving the ids of the
  // later ones.
  for (int n = 0; n < kPluginSlots; ++n)
    if (SimPluginTable.modules[size_t(n)])
      enable_menu_item(menu, kCmdSimulatorSlot0 + unsigned(n), 1);
}

void enable_work_menu_items() {
  void* menu = AppWindows.main_menu;
  for (unsigned id : {kCmdSaveWork, kCmdMergeModel, kCmdRotateWork, kCmdMoveWork,
                      kCmdOffsetWork, kCmdXyzCutWork, kCmdThinWork})
    enable_menu_item(menu, id, 1);
  for (int n = 0; n < ModPluginTable.count && n < kPluginSlots; ++n)
    if (ModPluginTable.modules[size_t(n)])
      enable_menu_item(menu, kCmdModifierSlot0 + unsigned(n), 1);
  for (unsigned id : {kCmdPaintAll, kCmdRemovePaint, kCmdEmphasis})
    enable_menu_item(menu, id, 1);
  // These two depend on settings and are greyed as well as enabled here: pen colour removal needs
  // colour mode 0, the removed volume needs the undo copy.
  enable_menu_item(menu, kCmdRemovePenColor, DefineSettings.color_mode == 0 ? 1 : 0);
  enable_menu_item(menu, kCmdRemovedVolume, DmfDataSettings.keep_undo_copy ? 1 : 0);
  enable_menu_item(menu, kCmdChooseBasicModel, 1);
  // Without a basic model the item keeps its present state; this function does not grey it.
  if (!BasicModel.file_name.empty()) enable_menu_item(menu, kCmdDifferencePaint, 1);
  enable_menu_item(menu, kCmdPrint, 1);
  enable_menu_item(menu, kCmdImageSave, 1);
  trace_event("menus:work-enabled");
}

void grey_work_menu_items(void* menu) {
  for (unsigned id : kWorkItems) enable_menu_item(menu, id, 0);
  for (int n = 0; n < ModPluginTable.count; ++n)
    if (ModPluginTable.modules[size_t(n)])
      enable_menu_item(menu, kCmdModifierSlot0 + unsigned(n), 0);
  trace_event("menus:work-greyed");
}
