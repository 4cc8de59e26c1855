#include "nc/comp_lookahead.h"

#include <algorithm>
#include <climits>

#include "nc/arcs.h"
#include "nc/block_parser.h"
#include "nc/cutter_comp.h"
#include "nc/next_motion.h"
#include "nc/outbound.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"

namespace {

using Point = std::array<double, 3>;


void follow_in_editor(int line) {
  if (RunState.run_mode > kRunIdle && EditorLink.linked)
    editor_follow_line(ExecEditorSettings.editor_kind, line);
}

void activate_buffer() {
  CutterCompState.lookahead_index = 1;
  CutterCompState.lookahead_active = 1;
}

void empty_buffer() {
  CutterCompStateRecord& c = CutterCompState;
  c.lookahead_lines.clear();
  c.lookahead_line_numbers.clear();
  c.lookahead_count = 0;
  c.lookahead_index = 0;
  c.lookahead_active = 0;
}

// Compensation off after the cancel: buffer emptied, the re-delivery of a paused line
// dropped.
void end_compensation() {
  CutterCompStateRecord& c = CutterCompState;
  empty_buffer();
  c.state = kCompOff;
  c.elements_ready = 0;
  c.plane_move_seen = 0;
  c.restore_before_parse = 0;
  RunState.resumable = 0;
}

// The file line number of the buffered line at the index (none buffered: every line).
int shown_line() {
  const CutterCompStateRecord& c = CutterCompState;
  int count = c.lookahead_count;
  if (count <= 0 || size_t(count) > c.lookahead_line_numbers.size()) return INT_MAX;
  int i = c.lookahead_index < 0 ? 0 : (c.lookahead_index >= count ? count - 1 : c.lookahead_index);
  return c.lookahead_line_numbers[size_t(i)];
}

bool z_queue_has_entries() {
  const MoveQueueRecord& q = MoveQueue;
  return q.z_index < q.z_count && size_t(q.z_count) <= q.z_values.size();
}

// A held-back Z move. Before the start-up move nothing has moved in the plane: the move
// stays at the start-up element's start, and the parser later goes on from the programmed
// blocks again.
void hand_out_z_move() {
  MoveQueueRecord& q = MoveQueue;
  CutterCompStateRecord& c = CutterCompState;
  size_t i = size_t(q.z_index++);
  NcModalState.motion = q.z_motions[i];
  NcMove.start = NcMove.end;
  if (c.state == kCompStartUpRead) {
    const Point& origin = BlockSnapshots.current_element.start;
    for (int axis : {NcModalState.plane_axis_1, NcModalState.plane_axis_2})
      NcMove.start[size_t(axis)] = origin[size_t(axis)];
    c.restore_before_parse = 1;
  }
  NcMove.end = NcMove.start;
  NcMove.end[size_t(NcModalState.normal_axis)] = q.z_values[i];
  NcMove.moved = 1;
  NcMove.comp_inserted = 0;
  c.z_move_handed_out = 1;
}

// A corner move from the previous end, at the programmed feed.
void hand_out_corner_point(int type, const Point& point) {
  NcModalState.motion = type;
  NcModalState.feed = NcModalState.modal_feed;
  NcMove.start = NcMove.end;
  NcMove.end = point;
  NcMove.moved = 1;
  NcMove.comp_inserted = 1;
}

// The first output corner move, started from the tool position, in place of the element
// of this call (kept in the previous snapshots for the drained mark); without one the
// element itself.
void hand_out_element_or_corner(const Point& tool) {
  if (MoveQueue.corner_output_count > 0) {
    store_previous_element();
    // The corner starts where the element before it ended, in the plane; the tool position
    // taken before the parse is the programmed one after a block without motion in the
    // plane (a G39 block), so only its normal axis is used.
    NcMove.end = tool;
    const Point& start = MoveQueue.corner_output_start;
    for (int axis : {NcModalState.plane_axis_1, NcModalState.plane_axis_2})
      if (axis >= 0 && axis < 3) NcMove.end[size_t(axis)] = start[size_t(axis)];
    pop_comp_submove();
  } else {
    mark_arc_swap();
  }
}

// The new corner: the first of several points right after the element, the rest after the
// next block.
void queue_pending_corner(const CompCornerMoves& moves) {
  MoveQueueRecord& q = MoveQueue;
  q.corner_pending_count = 0;
  q.corner_move_pending = 0;
  int first = 0;
  if (moves.count > 1) {
    q.corner_move_pending = 1;
    q.corner_move_type = moves.types[0];
    q.corner_move_point = moves.points[0];
    first = 1;
  }
  for (int i = first; i < moves.count; ++i) {
    size_t k = size_t(q.corner_pending_count++);
    q.corner_pending_types[k] = moves.types[size_t(i)];
    q.corner_pending_points[k] = moves.points[size_t(i)];
  }
  q.corner_pending_centre = moves.arc_centre;
  q.corner_pending_start = moves.start;
}

void begin_start_up() {
  CutterCompStateRecord& c = CutterCompState;
  adjust_offset_move(0);
  save_block_states();
  c.elements_ready = 1;
  c.state = kCompStartUpRead;
  c.plane_move_seen = 1;
  c.z_before_start_up = MoveQueue.z_count;
}

// A G40 read before the start-up move came out (the parser switched compensation off).
void abandon_start_up(int state_before, const Point& tool) {
  CutterCompStateRecord& c = CutterCompState;
  if (state_before == 2) {
    // The start-up element goes out whole, then the cancel move from its end.
    adjust_offset_move(2);
    save_block_states();
    hand_out_start_up_move();
    c.state = kCompFinalCancel;
    push_lookahead_line();
    return;
  }
  // Nothing was compensated yet: the block is an ordinary move; the Z changes held back
  // are part of it.
  (void)tool;
  MoveQueue.z_count = MoveQueue.z_index = 0;
  end_compensation();
}

// State 3 (4 when the block read G40).
void parse_active(const Point& tool) {
  CutterCompStateRecord& c = CutterCompState;
  int line = NcSourceState.file_line;
  bool cancel = c.state == kCompCancelRead;
  bool plane = moves_in_plane() != 0;
  if (!plane && NcBlockWords.local_offset_block) {
    // The elements so far run in the old coordinates; the new total offset waits.
    adjust_offset_move(cancel ? 2 : 1);
    save_block_states();
    if (note_comp_error(line)) return;
    copy_comp_queue();
    restore_previous_element();
    hand_out_element_or_corner(tool);
    hold_g52_for_queue();
    return;  // the line is not buffered
  }
  if (!plane) {
    append_z_move(line);
    c.plane_move_seen = 0;
    if (cancel) {
      copy_comp_queue();
      if (MoveQueue.corner_output_count > 0) {
        NcMove.end = tool;
        pop_comp_submove();
      } else {
        restore_current_element();
        mark_arc_swap();
      }
      activate_buffer();
      c.plane_move_seen = 1;
    }
    push_lookahead_line();
    return;
  }
  c.restore_before_parse = 1;
  c.plane_move_seen = 1;
  if (cancel && ControllerDef.only_g40 == 2) {
    adjust_offset_move(2);
    save_block_states();
    if (note_comp_error(line)) return;
    copy_comp_queue();
    restore_previous_element();
    hand_out_element_or_corner(tool);
    c.state = kCompFinalCancel;
    return;  // the line is not buffered
  }
  adjust_offset_move(cancel ? 2 : 1);
  save_block_states();
  if (note_comp_error(line)) return;
  copy_comp_queue();
  if (cancel) {
    restore_previous_element();
    c.state = kCompFinalCancel;
  } else {
    CompCornerMoves moves;
    make_comp_corner(moves);
    queue_pending_corner(moves);
  }
  hand_out_element_or_corner(tool);
  activate_buffer();
  push_lookahead_line();
}

}  // namespace

void push_lookahead_line() {
  CutterCompStateRecord& c = CutterCompState;
  size_t count = size_t(std::clamp(c.lookahead_count, 0, kLookaheadLineLimit));
  c.lookahead_lines.resize(count);
  c.lookahead_line_numbers.resize(count);
  if (count == size_t(kLookaheadLineLimit)) {
    // Full (a long run of blocks without plane motion): the newest line takes the last
    // slot, so the buffer never grows past its limit.
    c.lookahead_lines.back() = NcSourceState.line_buffer;
    c.lookahead_line_numbers.back() = NcSourceState.file_line;
    c.lookahead_count = kLookaheadLineLimit;
    return;
  }
  c.lookahead_lines.push_back(NcSourceState.line_buffer);
  c.lookahead_line_numbers.push_back(NcSourceState.file_line);
  c.lookahead_count = int(count) + 1;
}

void advance_lookahead_line() {
  CutterCompStateRecord& c = CutterCompState;
  size_t count = size_t(c.lookahead_count < 0 ? 0 : c.lookahead_count);
  if (c.lookahead_lines.size() < count) c.lookahead_lines.resize(count);
  if (c.lookahead_line_numbers.size() < count) c.lookahead_line_numbers.resize(count);
  if (c.lookahead_count <= 1) {
    c.lookahead_active = 0;
    c.lookahead_index = 0;
    return;
  }
  ++c.lookahead_index;
  if (c.lookahead_index < c.lookahead_count) {
    follow_in_editor(c.lookahead_line_numbers[size_t(c.lookahead_index)]);
    return;
  }
  size_t last = size_t(c.lookahead_count - 1);
  c.lookahead_lines[0] = c.lookahead_lines[last];
  c.lookahead_line_numbers[0] = c.lookahead_line_numbers[last];
  c.lookahead_lines.resize(1);
  c.lookahead_line_numbers.resize(1);
  c.lookahead_count = 1;
  c.lookahead_index = 0;
  c.lookahead_active = 0;
}

void copy_comp_queue() {
  MoveQueueRecord& q = MoveQueue;
  q.corner_output_count = q.corner_pending_count;
  q.corner_output_types = q.corner_pending_types;
  q.corner_output_points = q.corner_pending_points;
  q.corner_output_centre = q.corner_pending_centre;
  q.corner_output_start = q.corner_pending_start;
  q.corner_output_index = 0;
  q.corner_pending_count = 0;
}

void pop_comp_submove() {
  MoveQueueRecord& q = MoveQueue;
  size_t i = size_t(q.corner_output_index++);
  int type = q.corner_output_types[i];
  hand_out_corner_point(type, q.corner_output_points[i]);
  NcSourceState.move_line = BlockSnapshots.previous_block.line;
  if (is_arc_motion(type)) {
    NcMove.centre = q.corner_output_centre;
    finish_arc_geometry(type, false);
    CoordTransformState.arc_swap_pending = 1;
  }
  if (q.corner_output_index >= q.corner_output_count) q.corner_output_index = -1;
}

int comp_lookahead_busy() {
  const CutterCompStateRecord& c = CutterCompState;
  const MoveQueueRecord& q = MoveQueue;
  if (c.state == kCompOff) return 0;
  if (c.state == kCompStartUpPending || c.state == kCompStartUpRead) return 1;
  if (c.state == kCompActive && !c.lookahead_active) return 1;
  bool output_left = q.corner_output_count > 0 && q.corner_output_index >= 0 &&
                     q.corner_output_index < q.corner_output_count;
  // A pending corner move means busy; the line-number comparison that could clear it is
  // left out (its table is never filled).
  return (output_left || q.corner_output_index == -1 || q.corner_move_pending) ? 1 : 0;
}

int comp_lookahead_pending() {
  MoveQueueRecord& q = MoveQueue;
  const CutterCompStateRecord& c = CutterCompState;
  if (q.z_count > 0 && q.z_index >= q.z_count) q.z_count = q.z_index = 0;
  switch (c.state) {
    case kCompStartUpPending: return 1;
    case kCompStartUpRead: return c.z_move_handed_out ? 0 : 1;
    case kCompActive:
      if (c.z_move_handed_out) return 0;
      return (!c.plane_move_seen || (c.lookahead_active && c.lookahead_index > 1)) ? 1 : 0;
    default: return 0;
  }
}

int comp_lookahead_queued_move() {
  MoveQueueRecord& q = MoveQueue;
  CutterCompStateRecord& c = CutterCompState;
  if (q.corner_output_count > 0 && q.corner_output_index >= 0 &&
      q.corner_output_index < q.corner_output_count) {
    RunState.resumable = 0;
    pop_comp_submove();
    return 1;
  }
  if (q.corner_output_index == -1) {
    // The element behind the corner moves; after a G40 block without plane motion the last
    // element.
    RunState.resumable = 0;
    q.corner_output_count = q.corner_output_index = 0;
    if (c.state == kCompCancelRead) restore_current_element();
    else restore_previous_element();
    mark_arc_swap();
    return 1;
  }
  if (q.corner_move_pending) {
    RunState.resumable = 0;
    q.corner_move_pending = 0;
    hand_out_corner_point(q.corner_move_type, q.corner_move_point);
    return 1;
  }
  // Z moves read after the start-up element wait for the start-up move.
  bool held = c.state == kCompStartUpRead && q.z_index >= c.z_before_start_up;
  if (z_queue_has_entries() && c.plane_move_seen && !held) {
    RunState.resumable = 0;
    if (q.z_lines[size_t(q.z_index)] <= shown_line()) hand_out_z_move();
    else NcMove.start = NcMove.end;
    advance_lookahead_line();
    return 1;
  }
  return 0;
}

int comp_lookahead_before_fetch() {
  CutterCompStateRecord& c = CutterCompState;
  if (c.state == kCompFinalCancel) {
    restore_current_element();
    mark_arc_swap();
    end_compensation();
    return 1;
  }
  if (c.lookahead_active && c.lookahead_index < c.lookahead_count - 1) {
    // The next block comes from the buffer: a stop test that parked before it read no new
    // line, so the line buffer holds a block already parsed and nothing is to be handed
    // out again.
    RunState.resumable = 0;
    NcMove.start = NcMove.end;  // no move
    advance_lookahead_line();
    return 1;
  }
  if (c.state == kCompCancelRead) {
    NcMove.start = NcMove.end;
    end_compensation();
    return 1;
  }
  return 0;
}

void comp_lookahead_start_up() {
  CutterCompStateRecord& c = CutterCompState;
  empty_buffer();
  c.z_move_handed_out = 0;
  if (moves_in_plane()) {
    begin_start_up();
    if (note_comp_error(NcSourceState.file_line)) return;
  } else {
    append_z_move(NcSourceState.file_line);
    c.plane_move_seen = 0;
  }
  push_lookahead_line();
}

void comp_lookahead_parse(const char* line) {
  CutterCompStateRecord& c = CutterCompState;
  int state = c.state;
  Point tool = NcMove.end;  // the end of the last move handed out
  if (c.restore_before_parse && state != 1) restore_current_block();
  c.restore_before_parse = 0;
  parse_nc_block(line);
  int line_number = NcSourceState.file_line;
  if (note_comp_error(line_number)) return;
  if (c.state == kCompOff) {
    abandon_start_up(state, tool);
    return;
  }
  if (state == kCompActive) {
    parse_active(tool);
    return;
  }
  bool plane = moves_in_plane() != 0;
  if (!plane) {
    append_z_move(line_number);
    if (state == kCompStartUpPending) c.plane_move_seen = 0;
  } else if (state == kCompStartUpPending) {
    begin_start_up();
    if (note_comp_error(line_number)) return;
  } else {
    adjust_offset_move(1);
    save_block_states();
    if (note_comp_error(line_number)) return;
    hand_out_start_up_move();
    c.state = kCompActive;
    c.restore_before_parse = 1;
    activate_buffer();
    if (c.lookahead_count > 0) follow_in_editor(c.lookahead_line_numbers[0]);
  }
  push_lookahead_line();
}
