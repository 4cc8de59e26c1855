// The check marks of the settings and the run-sensitive positions of the main menu.
#include "app/menu_state.h"

#include "app/basic_model_commands.h"
#include "app/menu_commands.h"
#include "app/paint_commands.h"
#include "app/work_commands.h"
#include "app/work_edit_commands.h"

#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/workfile.h"
#include "run/run_commands.h"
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

void set_positions(void* menu, int enabled) {
  const unsigned flags = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
  if (void* nc = get_sub_menu(menu, kMenuBarNcData))
    for (unsigned p = 0; p <= 2; ++p) enable_menu_item_by(nc, p, flags);
  if (void* work = get_sub_menu(menu, kMenuBarWork)) {
    for (unsigned p = 0; p <= 3; ++p) enable_menu_item_by(work, p, flags);
    for (unsigned p = 7; p <= 12; ++p) enable_menu_item_by(work, p, flags);
    for (int n = 0; n < ModPluginTable.count; ++n)
      enable_menu_item_by(work, unsigned(13 + n), flags);
  }
  if (void* machining = get_sub_menu(menu, kMenuBarMachining))
    enable_menu_item_by(machining, 19, flags);
  enable_menu_item_by(menu, kMenuBarSettingFiles, flags);
}

constexpr unsigned kWorkItems[] = {32786, 32895, 32826, 32827, 32788, 32817, 32896,
                                   32789, 32790, 32894, 32820, 32822, 32851, 32893,
                                   32815, 32889};

}  // namespace

void update_menu_checks(void* menu) {
  const DefineSettingsRecord& d = DefineSettings;
  check_menu_item(menu, 32794, d.sound);
  check_menu_item(menu, 32796, d.path_start);
  check_menu_item(menu, 32798, d.path_result);
  check_menu_item(menu, 32800, d.construction_point);
  check_menu_item(menu, 32840, d.boundary_box);

  static constexpr unsigned kStop[] = {32853, 32854, 32855, 32856, 32857};
  mark_one_of(menu, kStop, RunState.stop_position_mode);
  static constexpr unsigned kRapid[] = {32837, 32833, 32897};
  if (CheckModes.rapid >= 0 && CheckModes.rapid <= 2) mark_one_of(menu, kRapid, CheckModes.rapid);
  static constexpr unsigned kArbor[] = {32838, 32874, 32880, 32839, 32898};
  mark_one_of(menu, kArbor, clamp_to_last(CheckModes.arbor, 5));
  static constexpr unsigned kEdge[] = {32845, 32847, 32846, 32899};
  mark_one_of(menu, kEdge, clamp_to_last(CheckModes.edge_length, 4));
  static constexpr unsigned kTip[] = {32875, 32876, 32877, 32900};
  mark_one_of(menu, kTip, clamp_to_last(CheckModes.tip, 4));
  CheckModes.any_pause = (CheckModes.rapid == 2 || CheckModes.arbor == 4 ||
                          CheckModes.edge_length == 3 || CheckModes.tip == 3 ||
                          CheckModes.spindle == 2)
                             ? 1
                             : 0;

  check_menu_item(menu, 32879, d.optimize_drawing);
  check_menu_item(menu, 32872, d.mesh_mode);
  check_menu_item(menu, 32843, d.color_mode == 0 ? 1 : 0);
  check_menu_item(menu, 32844, d.color_mode == 1 ? 1 : 0);
  enable_menu_item(menu, 32843, d.mesh_mode == 1 ? 0 : 1);
  enable_menu_item(menu, 32844, d.mesh_mode == 1 ? 0 : 1);
  if (NccomPlugin.module) check_menu_item(menu, 32931, NccomPlugin.enabled == 0 ? 1 : 0);

  check_menu_item(menu, 32828, d.basic_axis);
  check_menu_item(menu, 213, SaveSettings.view_p);
  check_menu_item(menu, 32883, d.tool_display);
  check_menu_item(menu, 32816, SaveSettings.view_t);
  check_menu_item(menu, 32829, d.progress_bar);

  static constexpr unsigned kSave[] = {32864, 32865, 32866};
  mark_one_of(menu, kSave, DmfDataSettings.save_level - 1);
  static constexpr unsigned kKeep[] = {32867, 32868, 32869, 32870};
  const int keep = (DmfDataSettings.keep_undo_copy ? 0 : 2) +
                   (DmfDataSettings.keep_line_numbers ? 0 : 1);
  mark_one_of(menu, kKeep, keep);
  // The retention cannot change while a work exists; nothing here enables it again.
  if (WorkModel.state > 0)
    if (void* options = get_sub_menu(menu, kMenuBarOptions))
      enable_menu_item_by(options, 5, MF_BYPOSITION | MF_GRAYED);

  check_menu_item(menu, 32892, d.difference_mode == 1 ? 1 : 0);
  check_menu_item(menu, 32891, d.difference_mode == 1 ? 0 : 1);
}

void disable_menus_for_run(void* window, void* menu) {
  SideEffects.events.push_back("menus:run-disabled");
  set_positions(menu, 0);
  draw_menu_bar(window);
}

void enable_menus_after_run(void* window, void* menu) {
  SideEffects.events.push_back("menus:run-enabled");
  set_positions(menu, 1);
  draw_menu_bar(window);
}

void enable_nc_menu_items(void* menu) {
  static constexpr unsigned kIds[] = {32773, 32813, 32774, 32775, 32776,
                                      32881, 32882, 32831, 32777, 32778};
  for (unsigned id : kIds) enable_menu_item(menu, id, 1);
  for (int n = 0; n < kPluginSlots; ++n)
    if (SimPluginTable.modules[size_t(n)]) enable_menu_item(menu, unsigned(32941 + n), 1);
}

void enable_work_menu_items() {
  void* menu = AppWindows.main_menu;
  for (unsigned id : {kCmdSaveWork, kCmdMergeModel, kCmdRotateWork, kCmdMoveWork,
                      kCmdOffsetWork, kCmdXyzCutWork, kCmdThinWork})
    enable_menu_item(menu, id, 1);
  for (int n = 0; n < ModPluginTable.count && n < kPluginSlots; ++n)
    if (ModPluginTable.modules[size_t(n)])
      enable_menu_item(menu, kCmdModifierPlugin + unsigned(n), 1);
  for (unsigned id : {kCmdPaintAllCells, kCmdRemovePaint, kCmdEmphasis})
    enable_menu_item(menu, id, 1);
  enable_menu_item(menu, kCmdRemovePenColor, DefineSettings.color_mode == 0 ? 1 : 0);
  enable_menu_item(menu, kCmdRemovedVolume, DmfDataSettings.keep_undo_copy ? 1 : 0);
  enable_menu_item(menu, kCmdChooseBasicModel, 1);
  if (!BasicModel.file_name.empty()) enable_menu_item(menu, kCmdDifferencePaint, 1);
  enable_menu_item(menu, kCmdPrint, 1);
  enable_menu_item(menu, kCmdImageSave, 1);
  SideEffects.events.push_back("menus:work-enabled");
}

void grey_work_menu_items(void* menu) {
  for (unsigned id : kWorkItems) enable_menu_item(menu, id, 0);
  for (int n = 0; n < ModPluginTable.count; ++n)
    if (ModPluginTable.modules[size_t(n)]) enable_menu_item(menu, unsigned(32911 + n), 0);
  SideEffects.events.push_back("menus:work-greyed");
}
