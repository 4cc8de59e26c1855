// Interim set_current_tool until the tool profile is built: copies the pocket's records,
// shift and pen into CurrentTool and leaves ToolProfile at zero.
#include "config/tool_table.h"
#include "engine/tool_profile.h"

ToolProfileRecord ToolProfile;

void set_current_tool(int pocket, int /*refresh_display*/, double /*clearance_pitch*/) {
  if (pocket < 0 || size_t(pocket) >= ToolTable.tools.size()) return;
  size_t p = size_t(pocket);
  CurrentTool.tool = ToolTable.tools[p];
  if (!CurrentTool.tool.defined) return;
  CurrentTool.length = ToolTable.lengths[p];
  CurrentTool.arbor = ToolTable.arbors[p];
  CurrentTool.feed_table = ToolTable.feed_tables[p];
  float shift = ToolTable.shifts[p];
  CurrentTool.shift = (pocket == 0 && shift == ToolTable.unset_shift) ? 0.0f : shift;
  int pen = ToolTable.pens[p];
  if (pocket > 0 || pen >= 0) {
    CurrentTool.pen = pen;
    CurrentTool.pen_byte = uint8_t(2 * pen);
  }
}
