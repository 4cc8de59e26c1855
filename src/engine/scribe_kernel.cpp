/*
 * Lowers the nodes under the tool to a fixed depth below the undo copy of the heights, not below
 * their present height. Rapid motion, the lack of a usable copy or a footprint without nodes ends
 * the call before any cutting. Otherwise each node that still stands high enough gets its cell
 * byte and new height, its volume goes to CutStepResult and its screen update to the sink.
 */
#include "engine/scribe_kernel.h"

#include <algorithm>
#include <cmath>

#include "engine/cut_kernel.h"
#include "engine/cut_position.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_codes.h"
#include "records/engine_cut.h"
#include "records/nc_codes.h"
#include "records/run_codes.h"

namespace {

// The undo copy of the heights being cut, when it describes the live grid; else null.
const float* reference_heights(const float* heights) {
  const WorkModelRecord& w = WorkModel;
  const UndoSnapshotRecord& u = UndoSnapshot;
  if (!DmfDataSettings.keep_undo_copy) return nullptr;
  // The copy is read with the live grid's node numbers, so counts, pitch and origin must all
  // agree.
  if (u.nx != w.nx || u.ny != w.ny || u.pitch != w.pitch || u.origin_x != w.origin_x ||
      u.origin_y != w.origin_y)
    return nullptr;
  return heights == w.heights_main ? w.heights_spare : w.heights_main;
}

}  // namespace

void cut_scribe(float* heights, uint8_t* cells, int32_t* line_numbers, int run_mode,
                int sub_step_index) {
  const CutContextRecord& context = CutContext;
  if (context.motion == kMotionRapid || !(context.feed < context.rapid_feedrate)) return;
  const WorkModelRecord& w = WorkModel;
  const float* reference = reference_heights(heights);
  // If both were one buffer, each pass would lower its own reference and the line would deepen.
  if (!reference || !heights || !cells || reference == heights) return;

  CutStepResult.removed_volume = 0.0;
  CutStepResult.volume_moment = 0.0;
  if (run_mode == kRunReal || (run_mode == kRunSkip && sub_step_index == 1)) clear_shown_area();
  const CutNodeSink* sink = run_mode != kRunResult && context.sink && context.sink->reproject ? context.sink : nullptr;
  CutScreenBox shown;

  double tip[3];
  tool_tip_position(tip);  // its height plays no part
  const double x = tip[0], y = tip[1], p = w.pitch;
  const double radius = ToolProfile.edge_radius, outer_sq = ToolProfile.outer_radius_sq;
  int col0, col1, row0, row1;
  if (!tool_footprint_nodes(tip, radius, p, w.nx, w.ny, 0, 0.0, 0.0, col0, col1, row0, row1))
    return;
  col0 = std::max(col0, 0);
  col1 = std::min(col1, w.last_col);
  row0 = std::max(row0, 0);
  row1 = std::min(row1, w.last_row);

  const float depth = CurrentTool.tool.edge_length;
  const uint8_t pen_byte = CurrentTool.pen_byte;
  // Pen 0 at depth 0 sets bit 0 of the cell and leaves its other bits as they are.
  const bool mark_only = CurrentTool.pen == 0 && depth == 0.0f;
  int32_t* lines = context.keep_line_numbers ? line_numbers : nullptr;
  for (int r = row0; r <= row1; ++r) {
    const double dy = y - double(r) * p;
    // Edge rows count half, and edge columns are halved again below, so a corner node counts a
    // quarter.
    const double weight = r == 0 || r == w.last_row ? 0.5 * w.pitch_squared : w.pitch_squared;
    bool inside = false;
    for (int c = col0; c <= col1; ++c) {
      const double dx = x - double(c) * p;
      if (dx * dx + dy * dy > outer_sq) {
        // A circle covers one unbroken run of a row, so the first node outside after one inside
        // ends the row.
        if (inside) break;
        continue;
      }
      inside = true;
      const int64_t i = int64_t(r) * w.nx + c;
      const float old = heights[i];
      const float scribed = reference[i] - depth;
      // With reference 10 and depth 0.5, a node at 10 goes to 9.5; a second pass finds 9.5 <= 9.5,
      // writes its cell again and removes nothing; a node already at 9 is skipped.
      if (!(scribed <= old)) continue;
      if (mark_only)
        cells[i] |= 1;
      else if (!context.fast_run)
        cells[i] = uint8_t((cells[i] & (kCellVerticalCut | kCellKeptBit)) | pen_byte);
      else
        cells[i] = pen_byte;
      if (lines) tag_line_number(lines + i);
      WorkModel.state = 2;
      double v = (double(old) - scribed) * weight;
      if (c == 0 || c == w.last_col) v *= 0.5;
      CutStepResult.removed_volume += v;
      if (context.watch && i == WatchNode.node_index &&
          (!context.watch_first_cut_only || old == WatchNode.pick_height))
        WatchNode.hit = 1;
      heights[i] = scribed;
      if (sink) sink->reproject(sink->target, c, r, i, scribed, shown);
    }
  }
  // A box with min_x above max_x holds no point, so nothing is reported.
  if (sink && sink->changed && shown.min_x <= shown.max_x) sink->changed(sink->target, shown);
}
