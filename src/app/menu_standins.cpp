#include "app/menu_standins.h"

#include <charconv>

#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/engine.h"
#include "records/view.h"

std::string panel_cell_label(int cell) {
  const bool en = AppState.english_ui != 0;
  switch (cell) {
    case kPanelCellPitch: {
      char value[400];
      auto r = std::to_chars(value, value + sizeof value, WorkModel.pitch,
                             std::chars_format::fixed, 3);
      return std::string(en ? "\tPitch:" : "\t精度:") + std::string(value, r.ptr) + "\t";
    }
    case kPanelCellControlPoint: return en ? "\tControl Point" : "\t制御点座標値";
    case kPanelCellDCodes: return en ? "\tD-Code" : "\t径補正値";
    case kPanelCellHCodes: return en ? "\tH-Code" : "\t長補正値";
    case kPanelCellWorkCoordinates: return en ? "\tWorkpiece" : "\tﾜｰｸ座標";
    default: return "";
  }
}

void redraw_panel_cell(void*, int cell) {
  SideEffects.events.push_back("panel-cell:" + std::to_string(cell));
  SideEffects.events.push_back("panel-label:" + panel_cell_label(cell));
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

std::string resolve_shortcut(const std::string& path) { return path; }
int read_color_file_changed(const std::string&) { return 0; }
