/*
 * Draws the origin axes and records the call as an event, and tells whether a newly read colour
 * file differs from ColorTable.
 */
#include "app/menu_standins.h"

#include "config/settings.h"
#include "records/config_settings.h"
#include "records/window.h"

#include "platform/side_effects.h"
#include "records/view.h"
#include "records/workfile.h"
#include "view/view_overlays.h"

void draw_origin_axes() {
  SideEffects.events.push_back("draw:origin-axes");
  draw_origin_axes_on(ViewSurface.window_dc);
}


int read_color_file_changed(const std::string& path) {
  if (read_color_file(path) != 1) return -1;
  // Slot i pairs with entry kColorWorkingOrder[i], not entry i.
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    if (ColorWorkingCopy[size_t(i)] != ColorTable[size_t(kColorWorkingOrder[size_t(i)])])
      return 1;
  return 0;
}

void set_rotation_center_at_cursor() {}
