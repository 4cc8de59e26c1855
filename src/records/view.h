// Records of the view that the cutting engine, the runs and the settings share with it.
// Drawing handles are addresses: a device context is a Surface, a pen a Pen, a brush a
// Brush (records/view_draw.h holds the objects).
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

// Window area the last tool drawing covered (grown by a deferred repaint): max x, max y,
// min x, min y, as DirtyRect.
using ToolBlitRectRecord = DirtyRectRecord;
extern ToolBlitRectRecord ToolBlitRect;

// The tool's wire model: rings around the axis from the tip up, their points relative to
// the axis, and the projected points and attachment corners of the last projection.
struct ToolOutlineRecord {
  static constexpr int kMaxRings = 47, kRingPoints = 36;
  static constexpr int kMaxPoints = kMaxRings * kRingPoints;
  std::vector<double> ring_radius, ring_height;  // kMaxRings once allocated
  std::vector<double> point_x, point_y;          // kMaxPoints
  std::vector<int16_t> screen_points;            // all x, then all y
  int points_per_ring = kRingPoints;
  int cutting_rings = 0, tool_rings = 0, ring_count = 0, point_count = 0;
  std::array<std::array<int32_t, 16>, 5> attachment_corners{};  // (x, y) x 8 per section
  int attachment_sections = 0;
};
extern ToolOutlineRecord ToolOutline;

// 16-bit screen x of every grid node (row * nx + column), then the screen y of every node.
struct NodeScreenCacheRecord {
  std::vector<int16_t> entries;
};
extern NodeScreenCacheRecord NodeScreenCache;

struct GridViewRecord {
  int mesh_step = 1;  // nodes per drawn cell, at least 1
  // Mesh node counts and derived indices; plain ints (a mesh at step 1 can pass 65535).
  int mesh_cols = 0, mesh_rows = 0;
  int mesh_last_col = 0, mesh_last_row = 0;
  int mesh_last_cell_col = 0, mesh_last_cell_row = 0;
  int row_side_points = 0, col_side_points = 0;
  int last_cell_cols = 1, last_cell_rows = 1;  // nodes spanned by the last cell
  // Painter's order: the far end first.
  int col_first_node = 0, col_last_node = 0, row_first_node = 0, row_last_node = 0;
  int col_first_cell = 0, col_last_cell = 0, row_first_cell = 0, row_last_cell = 0;
  int col_dir = 1, row_dir = 1, col_node_step = 1, row_node_step = 1;
  int visible_col_first = 0, visible_col_last = 0, visible_row_first = 0, visible_row_last = 0;
  std::array<int, 4> visible_nodes{};  // max col, max row, min col, min row in view
  int flat_shade = 24;
  int drawn_mesh_step = 0, drawn_mesh_mode = 0;
  std::array<int16_t, 8> bottom_corners{};  // x of (0,0), (0,last), (last,0), (last,last), then y
};
extern GridViewRecord GridView;

struct ViewStateRecord {
  double turn = 0.0, tilt = 0.0;  // degrees, copies of the view angles
  double cos_turn = 1.0, sin_turn = 0.0, cos_tilt = 1.0, neg_sin_tilt = 0.0;
  std::array<double, 3> view_direction{0.0, 0.0, 1.0};  // unit vector toward the eye
  int octant = 0;                                      // 0 to 11, from turn
  double scale = 1.0;                                  // pixels per millimetre
  std::array<double, 3> center{100.0, 100.0, 100.0};   // rotation centre in grid coordinates
  double eye_distance = 0.0;             // perspective eye distance
  std::array<double, 2> light_angles{};  // azimuth and elevation, degrees
  int redraw_all = 0;
  int view_changed = 0;
  int rotated = 0, zoomed_out = 0, zoomed_in = 0;
  // The spin a quick view or light drag leaves: the signed step of its last move, the axis
  // (1 turn or azimuth, else tilt) and the clock of that move.
  int drag_step = 0, drag_axis = 0;
  int64_t drag_tick = 0;
  // The vertical light drag's working values: the azimuth of the screen's rightward
  // direction, the light's azimuth relative to it, its parts along that direction and in
  // the vertical plane across the view, and its tilt in that plane (degrees).
  double light_view_azimuth = 0.0, light_relative_azimuth = 0.0;
  double light_side = 0.0, light_forward = 0.0, light_radius = 0.0;
  float light_tilt = 0.0f;
};
extern ViewStateRecord ViewState;

// The difference overlay of the keys L, "+" and "-": mode 0 none, 1 all, 2 plus, 3 minus;
// the result of the last comparison (0 drawn, 1 file missing, 2 positions, 3 sizes,
// 4 pitches differ).
struct DifferenceOverlayRecord {
  int mode = 0;
  int result = 0;
};
extern DifferenceOverlayRecord DifferenceOverlay;

struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct ViewSurfaceRecord {
  void* window_dc = nullptr;  // the main window's context while drawing directly
  void* screen_window = nullptr;  // the window whose surface window_dc is
  void* memory_dc = nullptr;  // the off-screen buffer
  Surface back_buffer;        // the off-screen buffer's pixels, the size of the desktop
  PanelRect view_rect;
  PanelRect client_rect;
  int center_x = 0, center_y = 0;  // the view centre in client pixels
  std::array<double, 2> center{};  // the same plus 0.5: the projection's screen centre
  int view_width = 0, view_height = 0;
  std::array<int, 2> minimised_size{};  // view size kept while minimised; 0, 0 otherwise
  int panel_redraw = 0;
  int resize_pending = 0;        // 1 from a resize until the deferred repaint
  int64_t last_resize_tick = 0;  // clock ms of the last resize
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
  int position_mode = 1;  // 0 the control point in machine coordinates, 1 in program ones
  int measure_mode = 1;   // 0 measured points in machine coordinates, else as stored
  std::array<std::string, 3> axis_labels{"\tX", "\tY", "\tZ"};  // tab and axis letter
  int nc_strip_mode = 0;  // 0 at start-up, 2 while a run shows its current line
  std::string line_text;  // the current NC line
  // The command-menu window's caption and its twenty button labels: a four-character name
  // and the mnemonic ("(&R)"); Japanese until the message file replaces them.
  std::string caption = "メニュー";
  std::array<std::string, 20> labels{
      "初期(&R)", "最大(&F)", "ｽﾞｰﾑ(&Z)", "拡大(&W)", "縮小(&S)", "第１(&1)", "第２(&2)",
      "第３(&3)", "第４(&4)", "-15 (&5)", "+15 (&6)", "後ろ(&7)", " XZ (&8)", " YZ (&9)",
      " XY (&0)", "上側(&U)", "下側(&D)", "描画(&P)", "戻す(&C)", "保存(&B)"};
};
extern CommandPanelRecord CommandPanel;

// The tool window's parameter labels, four characters each; twelve of them become English
// abbreviations under the English interface.
struct ToolParameterLabelsRecord {
  std::array<std::string, 19> labels{"直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効",
                                     "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径", "ARad",
                                     "BRad", "Aang", "Bang", "内高", "上径"};
};
extern ToolParameterLabelsRecord ToolParameterLabels;

// The tool display's layout, set when its dialog opens: the silhouette rectangle, the 11
// pots of the magazine strip, the two turn cells between the rows, and the silhouette mode
// (0 tool with its holder, 1 without the holder, 2 the cutting part only).
struct ToolWindowLayoutRecord {
  PanelRect silhouette;
  std::array<PanelRect, 11> pots{};
  PanelRect turn_forward, turn_back;  // ">>" and "<<"
  int mode = 0;
};
extern ToolWindowLayoutRecord ToolWindowLayout;

// The tool display's auto-repeat: the held turn cell (0 none, 1 ">>", -1 "<<"), the timer
// ticks since it was pressed, and the timer's id while it runs (0 none).
struct ToolDialogStateRecord {
  int turn = 0;
  int ticks = 0;
  uintptr_t timer = 0;
};
extern ToolDialogStateRecord ToolDialogState;

// What the measuring of picked points found (filled by the picking): deltas, distance and
// the radii through the points, shown in the command panel's measured rows.
struct MeasureResultRecord {
  double delta_x = 0.0, delta_y = 0.0, delta_z = 0.0, distance = 0.0;
  double radius_x = 0.0, radius_y = 0.0, radius_3pt = 0.0;
};
extern MeasureResultRecord MeasureResult;

constexpr size_t kConstructionPathPen = 9;  // in GdiResources.path_pens

struct GdiResourcesRecord {
  void* wait_cursor = nullptr;
  void* background_brush = nullptr;
  void* fixed_pen = nullptr;
  // Three each (solid, dotted, dash-dot): tool-tip, command-point and cut path; then the
  // construction-point pen.
  std::array<void*, 10> path_pens{};
  // Read plug-in path pens: three tables; pens of slot s and colour c at s * 10 + c.
  std::array<std::array<void*, 30>, 3> plugin_path_pens{};
  void* tool_top_pen = nullptr;
  void* arrow_cursor = nullptr;
  std::array<void*, 24> cursors{};  // the program's cursors, as ViewCursors.program lists them
};
extern GdiResourcesRecord GdiResources;

// The tool window's state word (the tool-table reader clears it).
struct ToolDisplayRecord {
  int state = 0;
};
extern ToolDisplayRecord ToolDisplay;
