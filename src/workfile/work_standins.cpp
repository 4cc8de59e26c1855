/*
 * Finds a loader plug-in by the ending of a file name, hands the current work to a saver plug-in's
 * callbacks and enables the menu items that need a work. The three functions do not call one
 * another; they meet only in the shared tables and records. Saving needs a work in WorkModel and
 * follows a fixed order of callbacks, in which an early refusal ends it before any work data is
 * passed.
 */
#include "workfile/work_standins.h"

#include "config/settings.h"
#include "engine/work_grid.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/plugin.h"
#include "records/workfile.h"

int match_loader_plugin_slot(const std::string& name) {
  // An entry of the list matches the end of the name, without regard to ASCII case.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  // Slots are tried in ascending order, so an ending listed by two plug-ins goes to the lower
  // slot.
  for (int n = 0; n < kPluginSlots; ++n) {
    if (!LoaderPluginTable.modules[size_t(n)]) continue;
    const std::string& list = LoaderPluginTable.extensions[size_t(n)];
    size_t start = 0;
    // start may equal the list's size, as after a closing ';': that empty entry is skipped by the
    // length test below and the loop then ends.
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      const size_t length = end - start;
      // Skipping entries longer than the name keeps name.size() - length from wrapping around. The
      // entry ".dmf" is compared with "A.DMF" from index 1 on.
      if (length > 0 && length <= name.size()) {
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
          same = upper(name[name.size() - length + i]) == upper(list[start + i]);
        if (same) return n;
      }
      start = end + 1;
    }
  }
  return -1;
}

int save_through_plugin(int slot, const std::string& path) {
  if (slot < 0 || slot >= kPluginSlots) return 0;
  const size_t k = size_t(slot);
  const SaverPluginTableRecord& saver = SaverPluginTable;
  if (!saver.modules[k] || !saver.save_work[k] || WorkModel.state == 0) return 0;
  int32_t& result = PluginParameterBlock.result;  // not cleared: the plug-in answers it
  if (saver.parameter[k]) {
    // The callback answers through the pointer; if it writes nothing, the value already in the
    // block decides.
    saver.parameter[k](&result);
    if (result == 0) return 0;
  }
  if (saver.get_basic_model[k]) {
    BasicModelRecord& basic = BasicModel;
    const bool held = basic_model_on_work_grid() != 0;
    if (!held) {
      // Asked interactively only; an unattended save ends without a box.
      if (!AppState.batch_mode)
        message_box("Please select!", "Basic Model", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
      return 0;
    }
    saver.get_basic_model[k](basic.heights.data());
  }
  // The level goes through a local copy and back, so a plug-in's choice stays in the settings
  // after this save.
  if (saver.get_save_level[k]) {
    int32_t level = DmfDataSettings.save_level;
    saver.get_save_level[k](&level);
    DmfDataSettings.save_level = level;
  }
  // Copies of the corners, pitch and counts: nothing is read back.
  double max_corner[3] = {WorkModel.max_x, WorkModel.max_y, WorkModel.top_z};
  double min_corner[3] = {WorkModel.origin_x, WorkModel.origin_y, WorkModel.bottom_z};
  double pitch = WorkModel.pitch;
  int32_t nx = WorkModel.nx, ny = WorkModel.ny;
  // Unlike the copied corners and counts, the heights, cells and line numbers are passed as the
  // work's own arrays.
  saver.save_work[k](path.c_str(), max_corner, min_corner, &pitch, &nx, &ny, WorkModel.heights,
                     WorkModel.cells, WorkModel.line_numbers);
  return 1;
}
void enable_work_menu_items() {
  void* menu = AppWindows.main_menu;
  for (unsigned id : {32786u, 32895u, 32826u, 32827u, 32788u, 32817u, 32896u})
    enable_menu_item(menu, id, 1);
  // Each slot has its own consecutive item id, so slot 2 belongs to 32913; an empty slot's item is
  // left as it was.
  for (int n = 0; n < ModPluginTable.count && n < kPluginSlots; ++n)
    if (ModPluginTable.modules[size_t(n)]) enable_menu_item(menu, unsigned(32911 + n), 1);
  for (unsigned id : {32789u, 32790u, 32894u}) enable_menu_item(menu, id, 1);
  // This item and 32822 are set in both directions, so they are switched off again when their
  // condition fails; 32893 below is only ever switched on.
  enable_menu_item(menu, 32820, DefineSettings.color_mode == 0 ? 1 : 0);
  enable_menu_item(menu, 32822, DmfDataSettings.keep_undo_copy ? 1 : 0);
  enable_menu_item(menu, 32851, 1);
  if (!BasicModel.file_name.empty()) enable_menu_item(menu, 32893, 1);
  enable_menu_item(menu, 32815, 1);
  enable_menu_item(menu, 32889, 1);
  SideEffects.events.push_back("menus:work-enabled");
}

