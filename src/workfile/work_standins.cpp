#include "workfile/work_standins.h"

#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"

int detect_stl_kind(const std::string&) { return 0; }
int read_stl_work(const std::string&, int) { return 0; }
int write_stl_vrml(const std::string&, int) { return 0; }
int write_vrml_elevation_grid(const std::string&) { return 0; }
void flip_press_work_model(int) {}
int rotary_dialog(void*) { return 0; }
int reverse_dialog(void*) { return 0; }
int match_loader_plugin_slot(const std::string&) { return -1; }
int save_through_plugin(int, const std::string&) { return 0; }
void enable_work_menu_items() { SideEffects.events.push_back("menus:work-enabled"); }


namespace {
int scripted_dialog(int template_id, void* owner) {
  if (window_backend_has_display()) return 0;
  return dialog_box(template_id, owner, nullptr) == 1 ? 1 : 0;
}
}  // namespace

int define_work_2points_dialog(void* owner) { return scripted_dialog(148, owner); }
int define_work_origin_dialog(void* owner) { return scripted_dialog(275, owner); }
