// The tool-table arrays: allocation by MAX MAGAZINE and release.
#include <algorithm>
#include <new>

#include "records/config_settings.h"
#include "records/config_tools.h"
#include "config/tool_table.h"

int alloc_tool_table() {
  int n = DefineSettings.max_magazine;
  if (n < 1 || n > kMaxMagazineLimit) return 0;
  // The tool window's pocket strip shows at least 11 pockets, so never fewer entries.
  size_t entries = size_t(std::max(n, 11)) + 1;
  try {
    ToolTable.used_flags.assign(entries, 0);
    ToolTable.tools.assign(entries, ToolRecord{});
    ToolTable.lengths.assign(entries, ToolLength{});
    ToolTable.arbors.assign(entries, ArborRecord{});
    ToolTable.feed_tables.assign(entries, ToolFeedTable{});
    ToolTable.limits.assign(entries, ToolLimit{});
    ToolTable.shifts.assign(entries, 0.0f);
    ToolTable.pens.assign(entries, 0);
  } catch (const std::bad_alloc&) {
    free_tool_table();
    return 0;
  }
  return 1;
}

void free_tool_table() {
  ToolTable.used_flags = {};
  ToolTable.tools = {};
  ToolTable.lengths = {};
  ToolTable.arbors = {};
  ToolTable.feed_tables = {};
  ToolTable.limits = {};
  ToolTable.shifts = {};
  ToolTable.pens = {};
}
