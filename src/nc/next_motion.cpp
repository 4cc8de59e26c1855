#include "nc/next_motion.h"

#include "nc/arcs.h"
#include "nc/block_parser.h"
#include "nc/canned_cycles.h"
#include "nc/comp_lookahead.h"
#include "nc/cutter_comp.h"
#include "nc/line_source.h"
#include "nc/rapid_split.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"

namespace {

void clear_block_words(bool lookahead) {
  NcBlockWords.repeat_count = 1;
  if (!lookahead && NcModalState.reference_return_leg == 2) NcModalState.reference_return_leg = 0;
  NcMove.sweep = 0.0;
  NcMove.arc_length = 0.0;
  NcBlockWords.m_code = -1;
  NcStatus.record_mark = 0;
  NcBlockWords.n_word = 0;
  NcBlockWords.s_word = 0;
  NcBlockWords.o_word = 0;
  NcBlockWords.t_word = 0;
  NcBlockWords.g_code = 0;
}

}  // namespace

// A block that set G52 and queued moves: the queue runs in the old coordinates; the new
// total offset takes effect with its last entry.
void hold_g52_for_queue() {
  if (!NcBlockWords.local_offset_block) return;
  WorkOffsets.total = WorkOffsets.total_before_g52;
  MoveQueue.g52_pending = 1;
}

void finish_g52_when_drained() {
  if (!MoveQueue.g52_pending || MoveQueue.rapid_count > 0 || MoveQueue.cycle_count > 0) return;
  for (size_t k = 0; k < 3; ++k) {
    double shift = WorkOffsets.total_before_g52[k] - WorkOffsets.total_after_g52[k];
    NcMove.start[k] += shift;
    PathMove.end[k] += shift;
  }
  WorkOffsets.total = WorkOffsets.total_after_g52;
  MoveQueue.g52_pending = 0;
}

namespace {

// Source 1: the next rapid split point; NcMove.start stays the block's start.
void hand_out_rapid_point() {
  MoveQueueRecord& q = MoveQueue;
  NcModalState.motion = kMotionRapid;
  NcMove.moved = 1;
  NcMove.comp_inserted = 0;
  ++q.rapid_index;
  if (ControllerDef.g00_mode == 2) rapid_step_point(q.rapid_count, q.rapid_index, NcMove.end);
  else NcMove.end = q.rapid_points[size_t(q.rapid_index - 1)];
  if (q.rapid_index >= q.rapid_count) q.rapid_count = q.rapid_index = 0;
  finish_g52_when_drained();
}

// Source 2: a normal-axis move held back by compensation.
void hand_out_z_move() {
  MoveQueueRecord& q = MoveQueue;
  size_t i = size_t(q.z_index++);
  NcModalState.motion = q.z_motions[i];
  NcMove.start = NcMove.end;
  NcMove.end[size_t(NcModalState.normal_axis)] = q.z_values[i];
  NcMove.moved = 1;
  NcMove.comp_inserted = 0;
  if (q.z_index >= q.z_count) q.z_count = q.z_index = 0;
}

// Source 3: the next cycle or connection point. keep_start: the first point of a parsed
// block starts at the block's start. The holes of an incremental repeat are one block: the
// queue keeps its count and read index after a hole's last point while holes remain, so
// the callers' block-boundary and end tests see a queue that has not drained, and the next
// hole is expanded only when its first point is due.
void hand_out_cycle_point(bool keep_start) {
  MoveQueueRecord& q = MoveQueue;
  if (q.cycle_index >= q.cycle_count && q.cycle_holes_left > 0) {
    q.cycle_index = 0;
    if (!expand_next_cycle_hole(q.cycle_count, q.cycle_types, q.cycle_points)) {
      q.cycle_count = 0;  // no hole had a point: the tool stays
      NcMove.start = NcMove.end;
      NcMove.moved = 0;
      return;
    }
  }
  if (CutterCompState.state != 0) {
    NcModalState.feed = NcModalState.modal_feed;
    NcMove.comp_inserted = 1;
  } else {
    NcMove.comp_inserted = 0;
  }
  NcSourceState.move_line = current_level_line();
  size_t i = size_t(q.cycle_index++);
  int type = q.cycle_types[i];
  NcModalState.motion = type;
  if (!keep_start) NcMove.start = NcMove.end;
  NcMove.end = q.cycle_points[i];
  NcMove.moved = 1;
  if (type == 2 || type == 3) {
    NcMove.centre = q.cycle_centre;
    finish_arc_geometry(type, false);
    if (CutterCompState.state != 0) CoordTransformState.arc_swap_pending = 1;  // G39 arc
  }
  if (q.cycle_index >= q.cycle_count && q.cycle_holes_left <= 0)
    q.cycle_count = q.cycle_index = 0;
}

// The axes a reference return names: those of the G28/G30 block, or of the G29 block.
const std::array<int, 3>& named_axes(int mode) {
  return mode == 2 ? NcModalState.g29_axes : NcModalState.intermediate_axes;
}

void move_named_axes(int mode, const std::array<double, 3>& target) {
  const std::array<int, 3>& axes = named_axes(mode);
  for (size_t k = 0; k < 3; ++k) {
    if (!axes[k]) continue;
    NcMove.end[k] = target[k];
    NcModalState.programmed_position[k] = target[k];
  }
}

// First leg of G28, G29, G30: a rapid move to the intermediate point on the named axes.
void start_reference_return() {
  int mode = NcModalState.reference_return;
  if (mode != 1 && mode != 2) return;
  NcModalState.motion = kMotionRapid;
  move_named_axes(mode, NcModalState.intermediate_point);
  NcMove.moved = 1;
  NcModalState.reference_return_leg = 1;
}

// Source 4: the second leg, to the reference point (or the start position when it is not
// defined) or to the G29 point.
void hand_out_reference_leg() {
  NcModalStateRecord& s = NcModalState;
  int mode = s.reference_return;
  s.motion = kMotionRapid;
  NcMove.start = NcMove.end;
  NcMove.moved = 1;
  NcMove.comp_inserted = 0;
  if (mode == 1) {
    size_t p = size_t(s.reference_point < 0 || s.reference_point > 3 ? 0 : s.reference_point);
    if (!ReferencePoints.defined[p]) {
      std::array<double, 3> target = WorkOffsets.machine_start;
      if (CutterCompState.length_mode != 0)
        target[size_t(AxisMapping.z_axis_index)] -= CutterCompState.length_offset;
      move_named_axes(mode, target);
      s.reference_return = 0;
      s.reference_return_leg = 0;
    } else {
      const std::array<float, 3>& point = ReferencePoints.points[p];
      move_named_axes(mode, {double(point[0]), double(point[1]), double(point[2])});
      s.reference_return_leg = 2;
    }
  } else if (mode == 2) {
    move_named_axes(mode, s.g29_point);
    s.reference_return = 0;
    s.reference_return_leg = 0;
  } else {
    s.reference_return_leg = 0;
  }
}

}  // namespace

bool is_record_line(const char* line) {
  char eor = ControllerDef.eor_char;
  if (eor == ' ' || NcSelection.reader_slot >= 0) return false;
  return line[0] == eor || (line[0] == ' ' && line[1] == eor);
}

namespace {

// The canned cycle of the parsed block into the cycle queue; its first point is the move.
void expand_cycle_block() {
  CannedCycleStateRecord& c = CannedCycleState;
  int error = 0;
  bool heidenhain = ControllerDef.controller_type == 11;
  expand_canned_cycle(c.cycle, NcMove.start, NcMove.end, heidenhain ? c.param_depth : c.z_point,
                      heidenhain ? c.param_clearance : c.r_level,
                      heidenhain ? c.param_peck : NcBlockWords.q_value,
                      heidenhain ? c.param_dwell : NcBlockWords.p_value,
                      NcBlockWords.repeat_count, c.incremental_at_start, NcModalState.return_level,
                      c.initial_level, c.osp_r_level, NcModalState.plane_axis_1,
                      NcModalState.plane_axis_2, MoveQueue.cycle_count, MoveQueue.cycle_types,
                      MoveQueue.cycle_points, error);
  if (error > kNoAlarm) NcStatus.error_code = error;
  MoveQueue.cycle_index = 0;
  save_block_states();
  if (MoveQueue.cycle_count <= 0) {
    MoveQueue.cycle_count = 0;
    return;
  }
  hold_g52_for_queue();
  hand_out_cycle_point(true);
  int motion = NcModalState.motion;
  if (is_arc_motion(motion)) CoordTransformState.arc_swap_pending = 1;
  if (motion == kMotionRapid && !NcStatus.check_run) {
    split_rapid_move(ControllerDef.g00_mode, NcMove.start, NcMove.end, MoveQueue.rapid_count,
                     MoveQueue.rapid_points);
    if (MoveQueue.rapid_count > 0) hand_out_rapid_point();
  }
  finish_g52_when_drained();
}

// Source 6 (source 8 and 9 under "PRE READ"): one line read and parsed.
void fetch_and_parse(bool lookahead) {
  NcModalState.intermediate_axes = {};
  NcModalState.g29_axes = {};
  finish_g52_when_drained();  // a G52 under compensation, once its elements are out
  if (lookahead) {
    if (comp_lookahead_before_fetch()) return;
  } else {
    if (CutterCompState.state == 2 && comp_cancel_move()) return;
    if (CutterCompState.state == 1 && comp_active_move()) return;
  }
  if (!fetch_nc_block()) return;
  const char* line = NcSourceState.line_buffer.data();
  if (is_record_line(line)) {
    if (!NcStatus.record_start) {
      NcStatus.record_start = 1;
      NcStatus.record_mark = 1;
    } else if (SubprogramStack.depth != 0 && !lookahead) {
      NcStatus.record_mark = 1;
    } else {
      NcModalState.incremental = 0;
      NcStatus.end_state = MoveQueue.cycle_count > 0 ? 1 : 2;
    }
    return;
  }
  if (!NcStatus.record_start) return;  // before the start of record: ignored
  if (lookahead && CutterCompState.state != 0) {
    comp_lookahead_parse(line);
    return;
  }

  int state_before = CutterCompState.state;
  int line_before = lookahead ? NcSourceState.file_line : current_level_line();
  parse_nc_block(line);
  NcSourceState.move_line = line_before;

  if (NcModalState.motion == kMotionRapid && CannedCycleState.cycle == 80 &&
      !NcStatus.check_run &&
      (CutterCompState.state == kCompOff || CutterCompState.radius_offset == 0.0)) {
    split_rapid_move(ControllerDef.g00_mode, NcMove.start, NcMove.end, MoveQueue.rapid_count,
                     MoveQueue.rapid_points);
    if (MoveQueue.rapid_count > 0) {
      hold_g52_for_queue();
      hand_out_rapid_point();
      return;
    }
  }
  if (state_before == 0 && CutterCompState.state != 0) {
    if (lookahead) {
      comp_lookahead_start_up();
      return;
    }
    if (comp_start_up_move()) return;
  }
  if (CannedCycleState.cycle == 80 || !NcBlockWords.axis_word_seen) {
    if (!lookahead) start_reference_return();
    return;  // the parsed block is the move
  }
  if (CannedCycleState.ncyl) {
    CannedCycleState.ncyl = 0;
    MoveQueue.cycle_count = MoveQueue.cycle_index = 0;
    return;
  }
  expand_cycle_block();
}

}  // namespace

void next_motion() {
  if (ControllerDef.pre_read != 0) return next_motion_lookahead();
  clear_block_words(false);
  MoveQueueRecord& q = MoveQueue;
  if (q.rapid_count > 0) return hand_out_rapid_point();
  if (q.z_count > 0) return hand_out_z_move();
  if (q.cycle_count > 0) {
    hand_out_cycle_point(false);
    finish_g52_when_drained();
    return;
  }
  if (NcModalState.reference_return_leg == 1) return hand_out_reference_leg();
  if (NcStatus.end_state == 1) {
    NcStatus.end_state = 2;
    return;
  }
  fetch_and_parse(false);
}

void next_motion_lookahead() {
  clear_block_words(true);
  CutterCompState.z_move_handed_out = 0;
  MoveQueueRecord& q = MoveQueue;
  if (q.rapid_count > 0) return hand_out_rapid_point();
  if (comp_lookahead_queued_move()) return;
  if (q.cycle_count > 0) {
    hand_out_cycle_point(false);
    finish_g52_when_drained();
    return;
  }
  if (NcStatus.end_state == 1) {
    NcStatus.end_state = 2;
    return;
  }
  fetch_and_parse(true);
}

int current_level_line() {
  int depth = SubprogramStack.depth;
  if (depth > 0 && depth <= kSubprogramDepthMax) return SubprogramStack.level_line[size_t(depth)];
  return NcSourceState.file_line;
}
