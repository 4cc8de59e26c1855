/*
 * Adds to each defined pocket's shift the offset chosen by tool_base_point, then makes the current
 * tool's profile. The table is changed in place, so a second run on the same table would add the
 * offsets again.
 */
#include "engine/tool_table_apply.h"

#include <algorithm>
#include <cstddef>

#include "config/definition_lines.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"

namespace {

// The shift of pocket p adjusted to the TOOL BASE POINT.
void adjust_shift(size_t p) {
  const ToolRecord& t = ToolTable.tools[p];
  float& shift = ToolTable.shifts[p];
  switch (DefineSettings.tool_base_point) {
    case 1:  // BALL-CENTER
      if (t.type == 1 || t.type == 4) shift += t.corner_radius;
      break;
    case 2:  // F-CENTER
      // The height exists only in the profile, so pocket p becomes current for a moment;
      // apply_tool_table ends by setting CurrentTool.number again.
      set_current_tool(int(p), 1, 0.0);
      shift = finite_float(shift + ToolProfile.corner_center_height);
      break;
    case 3:  // LENGTH-TOP
      shift += ToolTable.lengths[p].values[0];
      break;
    case 4:  // ARBOR-TOP
      set_current_tool(int(p), 1, 0.0);
      shift = finite_float(shift + ToolProfile.outer_section_height);
      break;
    default:
      break;
  }
}

}  // namespace

void apply_tool_table(int initial_tool) {
  int max_pocket = std::min(DefineSettings.max_magazine, int(ToolTable.tools.size()) - 1);
  alloc_tool_outline();
  for (int n = 0; n <= max_pocket; ++n)
    if (ToolTable.tools[size_t(n)].defined) adjust_shift(size_t(n));
  if (initial_tool > 0 && initial_tool <= max_pocket)
    CurrentTool.number = CurrentTool.selected_number = initial_tool;
  set_current_tool(CurrentTool.number, 1, 0.0);
  // The call above refreshed the display with the ungrown tool; this one leaves that alone and
  // keeps the profile with its clearance.
  set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
  CurrentTool.from_plugin_file = 0;
}
