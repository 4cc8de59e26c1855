#include "workfile/work_standins.h"

#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/plugin.h"
#include "records/workfile.h"
#include "platform/window_backend.h"

int detect_stl_kind(const std::string&) { return 0; }
int read_stl_work(const std::string&, int) { return 0; }
int write_stl_vrml(const std::string&, int) { return 0; }
int write_vrml_elevation_grid(const std::string&) { return 0; }
int rotary_dialog(void*) { return 0; }
int match_loader_plugin_slot(const std::string&) { return -1; }
int save_through_plugin(int, const std::string&) { return 0; }
void enable_work_menu_items() {
  void* menu = AppWindows.main_menu;
  for (unsigned id : {32786u, 32895u, 32826u, 32827u, 32788u, 32817u, 32896u})
    enable_menu_item(menu, id, 1);
  for (int n = 0; n < ModPluginTable.count && n < kPluginSlots; ++n)
    if (ModPluginTable.modules[size_t(n)]) enable_menu_item(menu, unsigned(32911 + n), 1);
  for (unsigned id : {32789u, 32790u, 32894u}) enable_menu_item(menu, id, 1);
  enable_menu_item(menu, 32820, DefineSettings.color_mode == 0 ? 1 : 0);
  enable_menu_item(menu, 32822, DmfDataSettings.keep_undo_copy ? 1 : 0);
  enable_menu_item(menu, 32851, 1);
  if (!BasicModel.file_name.empty()) enable_menu_item(menu, 32893, 1);
  enable_menu_item(menu, 32815, 1);
  enable_menu_item(menu, 32889, 1);
  SideEffects.events.push_back("menus:work-enabled");
}


namespace {
int scripted_dialog(int template_id, void* owner) {
  if (window_backend_has_display()) return 0;
  return dialog_box(template_id, owner, nullptr) == 1 ? 1 : 0;
}
}  // namespace

int define_work_2points_dialog(void* owner) { return scripted_dialog(148, owner); }
int define_work_origin_dialog(void* owner) { return scripted_dialog(275, owner); }
int removed_volume_dialog(void* owner, const std::string& text) {
  SideEffects.events.push_back("removed-volume:" + text);
  return scripted_dialog(220, owner);
}
