/*
 * Fills CommandPanel with the rectangles in which the panel's cells are drawn, and starts the NC
 * strip in mode 0. The rectangles are fixed except for two edges that follow the window, the
 * background's bottom and the strip's right, which draw_command_panel sets at each full drawing.
 */
#include "view/command_panel.h"

#include "records/view.h"

namespace {
PanelRect rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
}  // namespace

void set_command_panel_layout() {
  CommandPanelRecord& p = CommandPanel;
  p.background = rect(0, 0, 140, 0);        // bottom: the client bottom
  p.nc_strip_first = rect(140, 0, 220, 15);
  p.nc_strip_second = rect(220, 0, 220, 15);  // right: the client right
  p.controller_name = rect(5, 5, 135, 20);
  p.control_point_caption = rect(5, 22, 135, 37);
  for (int i = 0; i < 3; ++i) {
    // Rows are 15 high: i = 2 gives 67 to 82, where the offset buttons begin.
    int top = 37 + 15 * i, bottom = top + 15;
    p.jog_plus[i] = rect(5, top, 20, bottom);
    p.jog_minus[i] = rect(20, top, 35, bottom);
    p.position_axis[i] = rect(35, top, 65, bottom);
    p.position_value[i] = rect(65, top, 135, bottom);
  }
  p.radius_offsets = rect(5, 82, 70, 97);
  p.length_offsets = rect(70, 82, 135, 97);
  p.work_coordinates = rect(5, 97, 70, 112);
  p.sync_get = rect(71, 97, 103, 112);
  p.sync_put = rect(103, 97, 135, 112);
  p.stop_m01 = rect(5, 117, 48, 132);
  p.single_block = rect(48, 117, 91, 132);
  p.defined_stop = rect(91, 117, 135, 132);
  p.no_stop = rect(5, 132, 55, 147);
  p.go = rect(55, 132, 95, 147);
  p.escape = rect(95, 132, 135, 147);
  p.measured_caption = rect(5, 150, 135, 165);
  for (int k = 0; k < 11; ++k) {
    // The last row, k = 10, ends at 330, just above the work caption at 333.
    int top = 165 + 15 * k;
    p.measured_labels[k] = rect(5, top, 65, top + 15);
    p.measured_values[k] = rect(65, top, 135, top + 15);
  }
  p.work_caption = rect(5, 333, 65, 348);
  p.pitch = rect(65, 333, 135, 348);
  for (int k = 0; k < 6; ++k) {
    // The last row, k = 5, ends at 438, the lowest of the fixed cells.
    int top = 348 + 15 * k;
    p.work_labels[k] = rect(5, top, 65, top + 15);
    p.work_values[k] = rect(65, top, 135, top + 15);
  }
}

void apply_ini_settings() {
  CommandPanel.nc_strip_mode = 0;
  set_command_panel_layout();
}
