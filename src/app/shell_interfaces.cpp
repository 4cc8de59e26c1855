// Interfaces of the shell that arrive with the main window, the dialogs and the editor
// link; they do nothing yet.
#include "app/shell_services.h"
#include "config/outbound.h"
#include "nc/outbound.h"
#include <algorithm>

#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/view_draw.h"
#include "view/gdi_resources.h"
#include "run/outbound.h"

void copy_colors_to_working() {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    ColorWorkingCopy[size_t(i)] = ColorTable[size_t(kColorWorkingOrder[size_t(i)])];
}
void copy_colors_from_working() {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    ColorTable[size_t(kColorWorkingOrder[size_t(i)])] = ColorWorkingCopy[size_t(i)];
}
void apply_color_changes() {
  const bool made = ViewPens.created != 0;
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i) {
    const size_t index = size_t(kColorWorkingOrder[size_t(i)]);
    if (ColorTable[index] == ColorWorkingCopy[size_t(i)]) continue;
    ColorTable[index] = ColorWorkingCopy[size_t(i)];
    if (made) renew_color_objects(int(index));
  }
  // The tool top is drawn in the colour in use: it follows the mode's source, so a new
  // tool-top colour or a new colour of the current tool's pen shows.
  const ColorRef in_use = tool_top_color_for_mode();
  if (ColorTable[COLOR_TOOL_TOP_IN_USE] != in_use) {
    ColorTable[COLOR_TOOL_TOP_IN_USE] = in_use;
    if (made) renew_color_objects(COLOR_TOOL_TOP_IN_USE);
  }
}
ColorRef tool_top_color_for_mode() {
  const int pen = std::clamp(CurrentTool.pen, 0, 7);
  return DefineSettings.tool_top_color_mode == 0 ? ColorTable[size_t(pen)]
                                                 : ColorTable[COLOR_TOOL_TOP];
}
