#include "app/menu_standins.h"

#include "platform/side_effects.h"

void draw_origin_axes() { SideEffects.events.push_back("draw:origin-axes"); }
void open_in_editor(void*) { SideEffects.events.push_back("editor:open"); }

void work_command_standin(void*, unsigned id, intptr_t) {
  SideEffects.events.push_back("work-command:" + std::to_string(id));
}

std::string resolve_shortcut(const std::string& path) { return path; }
int read_color_file_changed(const std::string&) { return 0; }
