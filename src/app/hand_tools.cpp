/*
 * Lets the mouse work on the grid by hand: one function changes node heights (welding, grinder,
 * paper), the other sets or clears the paint bit of the cells. Both find the node under the
 * cursor, walk the cells to it, change a square of nodes around each cell, gather the touched
 * screen area in DirtyRect and repaint it before the next cell. StrokeBuffer links one call to the
 * next: it holds the recorded points, the last cell and the grinder's reference height. Each call
 * that gets as far as the walk ends in finish_call, which moves the count on.
 */
#include "app/hand_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/main_mouse.h"
#include "engine/grid_tops.h"
#include "engine/outbound.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/app_sounds.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"
#include "records/window.h"
#include "run/outbound.h"
#include "run/run_sounds.h"
#include "view/command_panel.h"

namespace {

constexpr int kStrokeCapacity = 10000;
// Marks StrokeBuffer.reference_height as not yet set; the first node ground then sets it.
constexpr double kNoReference = 999999.0;
constexpr int kSoundGrinder2 = 3, kSoundHake = 5, kSoundHera1 = 6, kSoundHera2 = 7,
              kSoundPaper = 10, kSoundWelding = 17;
constexpr int kHandCursor = 242;

struct Cell {
  int col = 0, row = 0;
};

bool sound_on() { return DefineSettings.sound == 1 && !AppState.batch_mode; }

size_t node_index(int col, int row) { return size_t(row) * size_t(WorkModel.nx) + size_t(col); }

// Half the width in nodes, held within the grid (a huge width covers it all).
int half_width_nodes(double width) {
  const double half = std::trunc(width * 0.5 / WorkModel.pitch);
  const double limit = std::max(WorkModel.nx, WorkModel.ny);
  // Written as a negation so that a result that is not a number also gives 0. The limit is applied
  // before the conversion to int, which a huge value would overflow.
  if (!(half >= 0.0)) return 0;
  return int(std::min(half, limit));
}

// While the buffers are too small, points are neither stored nor counted, but the tools still
// change the grid.
bool stroke_buffer_ready() {
  const StrokeBufferRecord& s = StrokeBuffer;
  return s.markers.size() >= size_t(kStrokeCapacity) &&
         s.points.size() >= size_t(3) * size_t(kStrokeCapacity);
}

// The last recorded point continues a stroke.
bool last_point_continues() {
  const StrokeBufferRecord& s = StrokeBuffer;
  return s.count > 0 && size_t(s.count) <= s.markers.size() && s.markers[size_t(s.count - 1)] == 1;
}

// Clears the marker of the last point, so the next stroke starts at the cursor instead of drawing
// a line from the old place.
void end_stroke_here() {
  StrokeBufferRecord& s = StrokeBuffer;
  if (s.count > 0 && size_t(s.count) <= s.markers.size()) s.markers[size_t(s.count - 1)] = 0;
}

// Writes the point at index count (marker 1), X and Y of the node, Z as given, in program
// coordinates.
void record_point(Cell c, double z) {
  // The count is not moved here. Several steps of one call therefore write the same index, and the
  // last one recorded is what remains once finish_call counts it.
  StrokeBufferRecord& s = StrokeBuffer;
  if (s.count >= kStrokeCapacity || !stroke_buffer_ready()) return;
  const double x = WorkModel.origin_x + c.col * WorkModel.pitch - WorkOffsets.total[0];
  const double y = WorkModel.origin_y + c.row * WorkModel.pitch - WorkOffsets.total[1];
  const double zz = z - WorkOffsets.total[2];
  float* p = &s.points[size_t(3) * size_t(s.count)];
  p[0] = float(x);
  p[1] = float(y);
  p[2] = float(zz);
  s.markers[size_t(s.count)] = 1;
  s.last_point[0] = x;
  s.last_point[1] = y;
  s.last_point[2] = zz;
}

// The end of a call: the count moves on (or restarts past the capacity), the measured
// point cells, the last cell.
void finish_call(Cell cursor, bool recorded) {
  StrokeBufferRecord& s = StrokeBuffer;
  // Point 10000 fills the buffer and is still counted. The next call finds it full, records
  // nothing and restarts at count 0; without a last point the stroke after that begins at its own
  // cursor.
  if (s.count >= kStrokeCapacity) {
    s.count = 0;
    s.last_col = s.last_row = -1;
    return;
  }
  if (recorded && stroke_buffer_ready()) ++s.count;
  draw_measured_point_cells();
  s.last_col = cursor.col;
  s.last_row = cursor.row;
}

// The cells of the way from start to the cursor, the last exactly the cursor's.
template <class F>
void for_each_step(Cell start, Cell cursor, bool interpolate, F step) {
  // Without interpolation only the cursor's cell is visited, however far the mouse has moved.
  if (!interpolate) return step(cursor);
  const double dc = double(start.col - cursor.col), dr = double(start.row - cursor.row);
  // The number of steps is the rounded distance in nodes, at least 1. From (0,0) to (3,4) it is 5,
  // and the cells are (0,0), (1,1), (1,2), (2,3) and (3,4). The added 0.1 keeps a quotient just
  // under a whole number from being cut to the one below.
  const int n = std::max(1, int(std::trunc(std::sqrt(dc * dc + dr * dr) + 0.5)));
  for (int i = 1; i <= n; ++i) {
    Cell c = cursor;
    if (i < n) {
      c.col = int(std::trunc(start.col + double(cursor.col - start.col) * i / n + 0.1));
      c.row = int(std::trunc(start.row + double(cursor.row - start.row) * i / n + 0.1));
    }
    step(c);
  }
}

// The start values are extremes that any screen point replaces, so the first point grown sets the
// whole rectangle. It is reset for each step, since each step repaints on its own.
void reset_dirty() { DirtyRect = DirtyRectRecord{-9999, -9999, 9999, 9999}; }

void grow_dirty(int x, int y) {
  DirtyRectRecord& d = DirtyRect;
  d.max_x = std::max(d.max_x, x);
  d.max_y = std::max(d.max_y, y);
  d.min_x = std::min(d.min_x, x);
  d.min_y = std::min(d.min_y, y);
}

bool cache_ready() {
  // The cache holds node_count screen X values followed by as many Y values, hence twice the count
  // and the offset n in the lookups.
  return NodeScreenCache.entries.size() >= size_t(2) * size_t(WorkModel.node_count);
}

// Painting leaves the heights alone, so the cached screen point is still right and no projection
// is needed.
void grow_by_cached(int col, int row) {
  if (!cache_ready()) return;
  const size_t k = node_index(col, row), n = size_t(WorkModel.node_count);
  grow_dirty(NodeScreenCache.entries[k], NodeScreenCache.entries[n + k]);
}

// The last column and row belong to the mesh even when the step does not divide them: with step 4
// and last column 10 the columns are 0, 4, 8 and 10.
bool mesh_node(int col, int row) {
  const int m = std::max(1, GridView.mesh_step);
  const bool c = col % m == 0 || col == WorkModel.last_col;
  const bool r = row % m == 0 || row == WorkModel.last_row;
  return c && r;
}

// The node projected again at its new height; the dirty area takes its new screen point
// and, for a node of the drawn mesh, the old one too.
void reproject(int col, int row) {
  if (!cache_ready()) return;
  const size_t k = node_index(col, row), n = size_t(WorkModel.node_count);
  // The old point has to be taken before the cache is overwritten; otherwise the line drawn to the
  // old height would lie outside the repainted area.
  if (mesh_node(col, row)) grow_dirty(NodeScreenCache.entries[k], NodeScreenCache.entries[n + k]);
  int16_t sx = 0, sy = 0;
  project_point(col * WorkModel.pitch, row * WorkModel.pitch, WorkModel.heights[k], &sx, &sy);
  NodeScreenCache.entries[k] = sx;
  NodeScreenCache.entries[n + k] = sy;
  grow_dirty(sx, sy);
}

void repaint_step(void* window) {
  begin_screen_dc(window);
  repaint_work_region(ViewSurface.memory_dc, 0);
  end_screen_dc(window);
}

// The pen takes the bits above bit 0, which the paint brush uses for itself. Pen 3 gives 6, and 7
// once painted; a pen of 9 is held to 7 and gives 14.
uint8_t pen_byte(int pen) { return uint8_t(2 * std::clamp(pen, 0, 7)); }

// The square of half-width h around c, clipped to the grid.
template <class F>
void for_each_node(Cell c, int h, F f) {
  const int c0 = std::max(0, c.col - h), c1 = std::min(WorkModel.last_col, c.col + h);
  const int r0 = std::max(0, c.row - h), r1 = std::min(WorkModel.last_row, c.row + h);
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) f(col, row);
}

bool picked(void* window, Cell& c) {
  int col = -1, row = 0;
  if (!pick_node_under_cursor(window, col, row) || col < 0 || col >= WorkModel.nx || row < 0 ||
      row >= WorkModel.ny) {
    // Leaving the work ends the stroke, so coming back at another edge does not grind or paint
    // across the gap.
    end_stroke_here();
    return false;
  }
  c = {col, row};
  return true;
}

bool work_ready() { return WorkModel.state != 0 && WorkModel.heights && WorkModel.cells && WorkModel.nx >= 2 && WorkModel.ny >= 2 && WorkModel.pitch > 0.0; }

}  // namespace

void hand_tool_stroke(void* window, int kind, double dz, double width) {
  if (!work_ready() || dz == 0.0) return;
  Cell cursor;
  if (!picked(window, cursor)) return;
  StrokeBufferRecord& s = StrokeBuffer;
  // A tool held on one node acts once; without this each further call would add dz there again.
  if (s.count > 0 && cursor.col == s.last_col && cursor.row == s.last_row) return;
  const bool grinder = kind == 2, welding = kind == 1;
  Cell start = cursor;
  // Only the grinder fills the way from the last cell; the other kinds work at the cursor alone.
  // The last cell is checked against the present grid, as it comes from an earlier call.
  if (grinder && last_point_continues() && s.last_col >= 0 && s.last_col < WorkModel.nx &&
      s.last_row >= 0 && s.last_row < WorkModel.ny)
    start = {s.last_col, s.last_row};
  const int half = half_width_nodes(width);
  const int pen = kind == 1 ? HandToolParams.welding_pen
                  : grinder ? HandToolParams.grinder_pen
                            : HandToolParams.paper_pen;
  const uint8_t byte = pen_byte(pen);
  const float fdz = float(dz);
  // The step state found comes back at the end: a paused run's pending alarm stays.
  const int step_state_found = RunState.step_state;
  RunState.step_state = 0;
  bool any = false, first_grind = true;
  float* heights = WorkModel.heights;
  uint8_t* cells = WorkModel.cells;
  int32_t* lines = DmfDataSettings.keep_line_numbers ? WorkModel.line_numbers : nullptr;
  const double reach = width * width * 0.25, pitch_sq = WorkModel.pitch * WorkModel.pitch;

  for_each_step(start, cursor, grinder, [&](Cell c) {
    if (welding && sound_on()) play_table_sound(kSoundWelding, SoundMode::once);
    if (kind == 3 && sound_on()) play_table_sound(kSoundPaper, SoundMode::once);
    const float h_cell = heights[node_index(c.col, c.row)];
    if (grinder && s.reference_height != kNoReference) {
      const double ref = s.reference_height;
      // Once a reference is set, the step is skipped unless its centre lies above it by no more
      // than the depth of cut. With reference 9.5 and dz -0.5, a centre at 9.8 is worked, while
      // 10.2 or 9.5 is passed over without a point or a repaint.
      if (!(ref < h_cell && h_cell + fdz <= ref)) return;
    }
    if (grinder && first_grind) {
      first_grind = false;
      set_cursor(load_cursor(kHandCursor));
      if (sound_on()) play_table_sound(kSoundGrinder2, SoundMode::loop);
    }
    if (welding) RunState.step_state = 4;
    const double z = grinder && s.reference_height != kNoReference ? s.reference_height
                                                                     : double(h_cell + fdz);
    record_point(c, z);
    WorkModel.state = 2;
    any = true;
    reset_dirty();
    float highest = -1e30f;
    for_each_node(c, half, [&](int col, int row) {
      const int dx = col - c.col, dy = row - c.row;
      // Welding is round inside the square. With width 5 and pitch 1 the limit is 6.25: the node
      // at (2,1) with 5 is in, the corner (2,2) with 8 is out.
      if (welding && double(dx * dx + dy * dy) * pitch_sq > reach) return;
      const size_t k = node_index(col, row);
      float& h = heights[k];
      bool changed = false;
      if (!grinder) {
        h += fdz;
        changed = true;
      } else if (s.reference_height == kNoReference) {
        h += fdz;
        // The first node visited is lowered by dz, and its new height becomes the plane for the
        // rest of the stroke: from 10.0 with dz -0.5 the reference is 9.5, and the nodes after it
        // are brought to exactly that height or left as they are.
        s.reference_height = h;
        changed = true;
      } else {
        const float ref = float(s.reference_height);
        if (h + fdz <= ref && ref < h) {
          h = ref;
          changed = true;
        }
      }
      if (changed) {
        // The whole byte is replaced, so a worked node also loses its paint bit. Its line number
        // is cleared because no NC line made this surface.
        cells[k] = byte;
        if (lines) lines[k] = 0;
        enable_menu_item(AppWindows.main_menu, kCmdPaintAll, 1);
        highest = std::max(highest, h);
      }
      reproject(col, row);
    });
    repaint_step(window);
    if (welding) {
      RunState.step_state = 0;
      // Raised nodes outgrow the bounds the reach test of a run keeps of the heights.
      if (highest > -1e30f) forget_grid_tops();
      // Only an increase is passed on; the top never goes down here.
      if (highest > WorkModel.top_z) {
        WorkModel.top_z = highest;
        draw_work_extent_cells();
      }
    }
  });
  RunState.step_state = step_state_found;
  finish_call(cursor, any);
}

void apply_paint_brush(void* window, double width) {
  if (!work_ready() || width == 0.0) return;
  Cell cursor;
  if (!picked(window, cursor)) return;
  StrokeBufferRecord& s = StrokeBuffer;
  MouseStateRecord& m = MouseState;
  const bool spatula = !m.brush_drag;
  // This call of the spatula only sounds and notes the cell; nothing is cleared or recorded.
  if (spatula && m.mode == 7 && m.spatula_drag == 0) {
    if (sound_on()) play_table_sound(kSoundHera1, SoundMode::once);
    s.last_col = cursor.col;
    s.last_row = cursor.row;
    return;
  }
  Cell start = cursor;
  if (last_point_continues() && s.last_col >= 0 && s.last_col < WorkModel.nx && s.last_row >= 0 &&
      s.last_row < WorkModel.ny)
    start = {s.last_col, s.last_row};
  const int half = half_width_nodes(width);
  // The point is recorded at the cursor before the walk and counts even when the spatula does not
  // act, so the next call continues from here.
  record_point(cursor, WorkModel.heights[node_index(cursor.col, cursor.row)]);
  // The brush always acts, the spatula only while the cursor moves up the screen or stays level.
  const bool acts = !spatula || PickState.cursor.y <= PickState.previous_cursor.y;
  bool first = true;
  uint8_t* cells = WorkModel.cells;
  for_each_step(start, cursor, true, [&](Cell c) {
    if (!acts) return;
    if (first) {
      first = false;
      if (sound_on()) play_table_sound(spatula ? kSoundHera2 : kSoundHake, SoundMode::loop);
    }
    reset_dirty();
    for_each_node(c, half, [&](int col, int row) {
      const size_t k = node_index(col, row);
      if (!spatula) {
        WorkModel.paint_state = 2;
        cells[k] |= 1u;
        WorkModel.state = 2;
      } else {
        // Only bit 0 is cleared, so the pen colour below the paint shows again: 7 goes back to 6.
        // The paint state moves only from 1 to 2; other values stay.
        cells[k] &= uint8_t(~1u);
        if (WorkModel.paint_state == 1) WorkModel.paint_state = 2;
      }
      grow_by_cached(col, row);
    });
    repaint_step(window);
  });
  finish_call(cursor, true);
}
