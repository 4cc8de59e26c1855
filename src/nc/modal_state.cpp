/*
 * Puts the interpreter's shared records into their starting state and provides the geometry
 * helpers that depend on that state. The reset picks the plane from the controller settings,
 * derives its axes, clears modal words, compensation and queues, then selects the work offset and
 * starts the position records at the tool position. The plane axes, scaling and mirror helpers
 * work on the same global records, so a changed plane code takes effect only once the axes are
 * derived again.
 */
#include "nc/modal_state.h"

#include "nc/cutter_comp.h"
#include "nc/outbound.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"

#include <cstdlib>

#include "nc/plugin_tools.h"
#include "config/tool_table.h"
#include "records/config_codes.h"
#include "records/nc_codes.h"
namespace {

void clear_queues() {
  MoveQueue = MoveQueueRecord{};
  // A count left over here would make the line source report end state 1 instead of 2 at the end
  // of the input.
  CutterCompState.lookahead_count = 0;
  CutterCompState.lookahead_index = 0;
  CutterCompState.lookahead_active = 0;
  CutterCompState.plane_move_seen = 0;
  CutterCompState.restore_before_parse = 0;
  CutterCompState.lookahead_lines.clear();
  CutterCompState.lookahead_line_numbers.clear();
  CutterCompState.z_move_handed_out = 0;
  CutterCompState.z_before_start_up = 0;
  CutterCompState.elements_ready = 0;
  CutterCompState.outside_corner = 0;
  BlockSnapshots = BlockSnapshotsRecord{};
}

// Pocket 0 (a tool a plug-in defined) is emptied unless it came from the whole-file query.
void empty_pocket0() {
  // Each table is tested on its own because it may have no entries, not even pocket 0.
  if (!ToolTable.pocket0_from_file) {
    if (!ToolTable.tools.empty()) ToolTable.tools[0].type = -1;
    if (!ToolTable.pens.empty()) ToolTable.pens[0] = -1;
    if (!ToolTable.shifts.empty()) ToolTable.shifts[0] = ToolTable.unset_shift;
    if (!ToolTable.arbors.empty()) ToolTable.arbors[0].present = 0;
    if (!ToolTable.lengths.empty()) ToolTable.lengths[0].kind = 0;
  }
  if (!CurrentTool.from_plugin_file) CurrentTool.from_plugin = 0;
}

}  // namespace

void reset_interpreter_state() {
  // Must precede set_plane_axes, which reads this code and replaces it with the mapped, possibly
  // negative one.
  NcModalState.plane = ControllerDef.initial_plane;
  PluginToolScratch.tool_state = 0;
  PluginToolScratch.length_state = 0;
  PluginToolScratch.arbor_state = 0;
  set_plane_axes();

  CoordTransformState.rotation_centres = {};
  CoordTransformState.rotation_angles = {};
  CoordTransformState.mirror_centre = {};
  NcModalState.intermediate_point = {};
  NcModalState.spindle_speed = 0.0;
  NcModalState.modal_feed = 0.0;
  NcModalState.feed = 0.0;
  CutterCompState.length_offset = 0.0;
  CutterCompState.radius_offset = 0.0;
  BlockSnapshots.previous_block.feed = 0.0;
  BlockSnapshots.current_block.feed = 0.0;

  NcModalState.return_level = ControllerDef.return_level;

  CoordTransformState.mirror_axes = {};
  CoordTransformState.mirror_on = 0;
  CoordTransformState.common_factor_mode = 0;
  CoordTransformState.scaling_on = 0;
  CoordTransformState.rotation_axis_word = {};
  CoordTransformState.rotation_count = 0;
  CoordTransformState.rotation_state = 0;
  NcModalState.spindle = 0;
  NcModalState.reference_return = 0;
  NcModalState.reference_point = 0;
  NcModalState.reference_return_leg = 0;
  NcMove.moved = 0;
  NcModalState.motion = kMotionRapid;
  NcBlockWords.dwell = 0;
  NcBlockWords.axis_word_seen = 0;
  // While compensation is off, the line source advances the move line together with the lines it
  // reads.
  CutterCompState.state = kCompOff;
  NcBlockWords.osp_offset_select = 0;
  NcBlockWords.g10_active = 0;
  CannedCycleState.osp_r_pending = 0;
  CannedCycleState.ncyl = 0;
  NcBlockWords.ijk_seen = 0;
  CutterCompState.length_cancel_pending = 0;
  NcBlockWords.machine_coordinates = 0;
  NcBlockWords.local_offset_block = 0;
  WorkOffsets.first_g92_done = 0;
  NcModalState.corner_arc = 0;
  NcModalState.tool = 0;
  CannedCycleState.rigid_tap = 0;
  NcStatus.error_code = kNoAlarm;
  CutterCompState.side = 0;
  CutterCompState.length_mode = 0;
  NcModalState.incremental = 0;
  NcStatus.end_state = 0;
  NcSourceState.search_line = 0;
  NcSourceState.program_line = 0;
  NcSourceState.move_line = 0;
  NcSourceState.file_line = 0;
  NcSourceState.line_run = 0;
  NcSourceState.line_breaks = 0;
  // A CR remembered from an earlier input would keep an LF at the start of the next one from being
  // counted as a line break.
  NcSourceState.after_cr = 0;
  clear_queues();

  for (auto& local : WorkOffsets.local) local = {};
  WorkOffsets.g92_shift = {};
  // Has to run before total_at_reset is copied below, since it sets the total.
  select_initial_work_offset();

  empty_pocket0();
  NcModalState.decimal_mode = ControllerDef.decimal_point_mode;
  // 80 is not a pecking cycle, so P3 is read as a dwell and P4 as a feed until another cycle is
  // stored.
  CannedCycleState.last_cycle = 80;
  CannedCycleState.cycle = 80;
  NcStatus.record_start = (ControllerDef.eor_char == ' ' || NcSelection.reader_slot >= 0) ? 1 : 0;

  // The position records all start at the tool position, so no stale end point from an earlier run
  // remains in them.
  SubStepState.previous_point = ToolPosition;
  WorkOffsets.machine_start = ToolPosition;
  PathMove.end = ToolPosition;
  NcMove.end = ToolPosition;
  NcModalState.programmed_position = ToolPosition;
  WorkOffsets.total_at_reset = WorkOffsets.total;

  // A report or "alarm.txt" still open from an earlier run is closed, so it is kept.
  close_reports_quietly();
  InterferenceLog.report_state = 0;
  CutterCompState.radius_interference = 0;
}

// Any code but kPlaneXY and kPlaneZX, a negative one included, is taken as kPlaneYZ. The result
// may be negative, so a plain code has to be stored again before another call.
void set_plane_axes() {
  const int plane = NcModalState.plane;
  int p = plane == kPlaneXY || plane == kPlaneZX ? plane : kPlaneYZ;
  const auto& codes = AxisMapping.plane_codes;
  struct Mapping {
    int plane, axis_1, axis_2, normal;
  } m;
  // The entry that holds the programmed code, with either sign, decides the plane; the first match
  // wins and the last branch takes whatever is left. With codes[0] == -kPlaneZX, a programmed
  // kPlaneZX becomes -kPlaneXY with axes 0, 1 and normal 2. The sign survives only in the plane
  // code, not in the axes.
  if (codes[0] == p) m = {kPlaneXY, 0, 1, 2};
  else if (codes[0] == -p) m = {-kPlaneXY, 0, 1, 2};
  else if (codes[1] == p) m = {kPlaneZX, 2, 0, 1};
  else if (codes[1] == -p) m = {-kPlaneZX, 2, 0, 1};
  else if (codes[2] == p) m = {kPlaneYZ, 1, 2, 0};
  else m = {-kPlaneYZ, 1, 2, 0};
  NcModalState.plane = m.plane;
  NcModalState.plane_axis_1 = m.axis_1;
  NcModalState.plane_axis_2 = m.axis_2;
  NcModalState.normal_axis = m.normal;
}

// With external offset 5 and table entry 1 at 100 on an axis, the standard controller starts at
// 105, the others at 5.
void select_initial_work_offset() {
  const auto& external = WorkOffsets.table[0];
  if (ControllerDef.controller_type == kStandardController) {
    WorkOffsets.index = 1;
    for (int k = 0; k < 3; ++k) WorkOffsets.total[k] = external[k] + WorkOffsets.table[1][k];
  } else {
    WorkOffsets.index = 0;
    WorkOffsets.total = external;
  }
}

// Scales about the centre, which stays fixed: centre 10, factor 2 and value 15 give 20. Whether
// scaling is on is left to the caller to check.
void scale_axis_value(int axis, double& value) {
  if (axis < 0 || axis > 2 || !CoordTransformState.axis_scaling_enabled[size_t(axis)]) return;
  double f = CoordTransformState.common_factor_mode ? CoordTransformState.scaling_factor
                                                    : CoordTransformState.axis_factors[size_t(axis)];
  double c = CoordTransformState.scaling_centre[size_t(axis)];
  value = c + (value - c) * f;
}

// Axes {2, 0, 1} turn point {1, 2, 3} into {3, 1, 2}. The third component is never scaled, and an
// axis outside 0 to 2 yields 0.
void apply_axis_scaling(const std::array<int, 3>& axes, const std::array<double, 3>& point,
                        std::array<double, 3>& out) {
  bool scaling = CoordTransformState.scaling_on && NcBlockWords.g_code != 92;
  std::array<double, 3> result{};
  for (int i = 0; i < 3; ++i) {
    int a = axes[size_t(i)];
    if (a < 0 || a > 2) continue;
    result[size_t(i)] = point[size_t(a)];
    if (i < 2 && scaling) scale_axis_value(a, result[size_t(i)]);
  }
  // Collected in a local first, so out may be the same array as point.
  out = result;
}

// One mirrored plane axis reverses the arc direction; two cancel each other out.
int mirror_reverses_arc() {
  const auto& m = CoordTransformState.mirror_axes;
  int a, b;
  // The sign is dropped because set_plane_axes can store a negative plane code.
  switch (std::abs(NcModalState.plane)) {
    case kPlaneXY: a = m[0], b = m[1]; break;
    case kPlaneZX: a = m[2], b = m[0]; break;
    case kPlaneYZ: a = m[1], b = m[2]; break;
    default: return 0;
  }
  return ((a != 0) != (b != 0)) ? 1 : 0;
}
