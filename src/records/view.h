// Records of the view that the cutting engine, the runs and the settings share with it.
// Drawing handles are opaque until the canvas layer exists.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

// Screen area changed since the last repaint; empty while a minimum exceeds its maximum.
struct DirtyRectRecord {
  int32_t max_x = -999999, max_y = -999999;
  int32_t min_x = 999999, min_y = 999999;
};
extern DirtyRectRecord DirtyRect;

// 16-bit screen x of every grid node (row * nx + column), then the screen y of every node.
struct NodeScreenCacheRecord {
  std::vector<int16_t> entries;
};
extern NodeScreenCacheRecord NodeScreenCache;

struct GridViewRecord {
  int mesh_step = 1;  // nodes per drawn cell, at least 1
};
extern GridViewRecord GridView;

struct ViewStateRecord {
  std::array<double, 3> center{};        // rotation centre in grid coordinates
  double eye_distance = 0.0;             // perspective eye distance
  std::array<double, 2> light_angles{};  // azimuth and elevation, degrees
  int redraw_all = 0;
  int view_changed = 0;
};
extern ViewStateRecord ViewState;

struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct ViewSurfaceRecord {
  void* window_dc = nullptr;  // the main window's context while drawing directly
  void* memory_dc = nullptr;  // the off-screen buffer
  Surface back_buffer;        // the off-screen buffer's pixels, the size of the desktop
  PanelRect view_rect;
  PanelRect client_rect;
  int center_x = 0, center_y = 0;  // the view centre in client pixels
};
extern ViewSurfaceRecord ViewSurface;

// The command panel: its cell rectangles in client pixels (fixed at start-up; the right
// edge of the second NC strip cell and the bottom of the background follow the window),
// the NC strip's mode and text.
struct CommandPanelRecord {
  PanelRect background;
  PanelRect nc_strip_first, nc_strip_second;
  PanelRect controller_name;
  PanelRect control_point_caption;
  std::array<PanelRect, 3> jog_plus, jog_minus, position_axis, position_value;
  PanelRect radius_offsets, length_offsets;
  PanelRect work_coordinates, sync_get, sync_put;
  PanelRect stop_m01, single_block, defined_stop;
  PanelRect no_stop, go, escape;
  PanelRect measured_caption;
  std::array<PanelRect, 11> measured_labels, measured_values;
  PanelRect work_caption, pitch;
  std::array<PanelRect, 6> work_labels, work_values;
  int nc_strip_mode = 0;  // 0 at start-up, 2 while a run shows its current line
  std::string line_text;  // the current NC line
  std::string caption;
  std::array<std::string, 20> labels;
};
extern CommandPanelRecord CommandPanel;

struct GdiResourcesRecord {
  void* wait_cursor = nullptr;
  void* background_brush = nullptr;
  void* fixed_pen = nullptr;
  std::array<void*, 9> path_pens{};  // three each: tool-tip, command-point and cut path
  // Read plug-in path pens: three tables; pens of slot s and colour c at s * 10 + c.
  std::array<std::array<void*, 30>, 3> plugin_path_pens{};
  void* tool_top_pen = nullptr;
};
extern GdiResourcesRecord GdiResources;

// The tool window's state word (the tool-table reader clears it).
struct ToolDisplayRecord {
  int state = 0;
};
extern ToolDisplayRecord ToolDisplay;
