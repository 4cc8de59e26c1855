// Shared set-up of the engine tests: every record back at its reset state, the grid, the
// basic model and the tool table released first.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/tool_table.h"
#include "engine/work_grid.h"
#include "platform/shared_memory.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/reset.h"

inline void reset_engine_records() {
  free_work_grid();
  free_basic_model_heights();
  free_tool_table();
  reset_all_records();
  set_work_grid_memory_ceiling(0);
  shared_memory_inject_failure("");
}

// Tool-table records for the tests: a tool of `type`, a ball, a length line, an arbor of
// `kind` with the diameters, lengths and taper flags given.
inline ToolRecord tool(int type, float d, float r, float offset = 0, float height = 0,
                       float edge = 20) {
  ToolRecord t;
  t.defined = 1;
  t.type = type;
  t.diameter = d;
  t.corner_radius = r;
  t.corner_offset = offset;
  t.corner_height = height;
  t.edge_length = edge;
  return t;
}
inline ToolRecord ball(float d) { return tool(1, d, d / 2, 0, d / 2); }
inline ToolLength length(int kind, std::array<float, 6> values) {
  ToolLength l;
  l.kind = kind;
  l.values = values;
  return l;
}
inline ArborRecord arbor(int kind, std::vector<float> d, std::vector<float> l,
                         std::vector<int> taper = {}) {
  ArborRecord a;
  a.present = 1;
  a.kind = kind;
  a.count = int(l.size());
  for (size_t i = 0; i < d.size(); ++i) a.diameters[i] = d[i];
  for (size_t i = 0; i < l.size(); ++i) a.lengths[i] = l[i];
  for (size_t i = 0; i < taper.size(); ++i) a.taper_flags[i] = taper[i];
  return a;
}

// A share name of this process, so that parallel test runs do not meet.
inline std::string test_share_name(const char* tag) {
  return "qvt" + std::to_string(::getpid()) + tag;
}

// Sets the grid geometry of an nx by ny work with node (0, 0) at the origin.
inline void set_grid_geometry(int nx, int ny, double pitch, double origin_x = 0.0,
                              double origin_y = 0.0) {
  WorkModelRecord& w = WorkModel;
  w.nx = nx;
  w.ny = ny;
  w.last_col = nx - 1;
  w.last_row = ny - 1;
  w.node_count = int(std::min<int64_t>(int64_t(nx) * ny, INT32_MAX));  // too large a grid is refused anyway
  w.pitch = pitch;
  w.pitch_squared = pitch * pitch;
  w.origin_x = origin_x;
  w.origin_y = origin_y;
  w.max_x = origin_x + (nx - 1) * pitch;
  w.max_y = origin_y + (ny - 1) * pitch;
}
