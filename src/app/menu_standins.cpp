#include "app/menu_standins.h"

#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/engine.h"
#include "records/view.h"

void redraw_panel_cell(void*, int cell) {
  SideEffects.events.push_back("panel-cell:" + std::to_string(cell));
}

void copy_view_to_screen(void* window) {
  const PanelRect& v = ViewSurface.view_rect;
  const Rect r{v.left, v.top, v.right, v.bottom};
  invalidate_rect(window, &r);
  update_window(window);
}

void draw_origin_axes() { SideEffects.events.push_back("draw:origin-axes"); }
void open_in_editor(void*) { SideEffects.events.push_back("editor:open"); }

void work_command_standin(void*, unsigned id, intptr_t) {
  SideEffects.events.push_back("work-command:" + std::to_string(id));
}

int read_color_file_changed(const std::string&) { return 0; }
