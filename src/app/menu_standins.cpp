#include "app/menu_standins.h"

#include "platform/side_effects.h"
#include "records/view.h"
#include "view/view_overlays.h"

void draw_origin_axes() {
  SideEffects.events.push_back("draw:origin-axes");
  draw_origin_axes_on(ViewSurface.window_dc);
}
void open_in_editor(void*) { SideEffects.events.push_back("editor:open"); }

void work_command_standin(void*, unsigned id, intptr_t) {
  SideEffects.events.push_back("work-command:" + std::to_string(id));
}

int read_color_file_changed(const std::string&) { return 0; }

void set_rotation_center_at_cursor() {}
int load_basic_model(void*, const std::string&) {
  SideEffects.events.push_back("basic-model:load");
  return 0;
}
int draw_basic_model_difference(void*, int) {
  SideEffects.events.push_back("basic-model:difference");
  return 0;
}
void capture_to_png(void*, const std::string& file_name) {
  SideEffects.events.push_back("capture:" + file_name);
}
