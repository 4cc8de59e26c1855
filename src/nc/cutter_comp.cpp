#include "nc/cutter_comp.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/geometry.h"
#include "nc/block_parser.h"
#include "nc/comp_intersections.h"
#include "nc/line_source.h"
#include "nc/nc_lexer.h"
#include "nc/next_motion.h"
#include "platform/files.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run_reports.h"

namespace {

using Point = std::array<double, 3>;

using std::numbers::pi;
// An outside corner whose two points lie closer than this (the sum of the distances along
// the plane axes) is passed by a straight move to the second point.
constexpr double kSameCornerPoint = 0.001;
// A straight connection of an inside corner without intersection that reaches further than
// this along a plane axis is a radius interference.
constexpr double kInterferenceReach = 0.01;


size_t axis_1() { return size_t(NcModalState.plane_axis_1); }
size_t axis_2() { return size_t(NcModalState.plane_axis_2); }
size_t axis_n() { return size_t(NcModalState.normal_axis); }

bool rotation_active() { return CoordTransformState.rotation_state == 2; }

// The unit radius vector from the centre to p in the plane, and its length.
void radius_towards(const Point& p, const Point& centre, Point& dir, double& radius) {
  size_t a = axis_1(), b = axis_2();
  dir = {};
  double da = p[a] - centre[a], db = p[b] - centre[b];
  radius = std::hypot(da, db);
  if (radius == 0.0) return;
  dir[a] = da / radius;
  dir[b] = db / radius;
}

bool has_length(const NcMoveRecord& m) {
  return is_arc_motion(NcModalState.motion) ? m.arc_length != 0.0 : m.start != m.end;
}

// NcMove from a block and an element snapshot (the element gives the points, radii and
// arc length).
void write_move(const BlockSnapshot& block, const BlockSnapshot& element) {
  NcMoveRecord& m = NcMove;
  NcSourceState.move_line = block.line;
  NcModalState.motion = block.motion;
  NcModalState.feed = block.feed;
  m.centre = block.centre;
  m.start_dir = block.start_dir;
  m.end_dir = block.end_dir;
  m.sweep = block.sweep;
  m.start = element.start;
  m.end = element.end;
  m.start_radius = element.start_radius;
  m.end_radius = element.end_radius;
  m.arc_length = element.arc_length;
  if (rotation_active()) {
    m.plane_normal = block.plane_normal;
    m.arc_binormal = block.arc_binormal;
  }
  if (is_arc_motion(block.motion)) m.helix_rise = m.end[axis_n()] - m.start[axis_n()];
  m.moved = has_length(m) ? 1 : 0;
  m.comp_inserted = 0;
}

void take_points(BlockSnapshot& s, const NcMoveRecord& m, double feed) {
  s.start = m.start;
  s.end = m.end;
  s.start_radius = m.start_radius;
  s.end_radius = m.end_radius;
  s.arc_length = m.arc_length;
  s.feed = feed;
}

void take_block(BlockSnapshot& s, const NcMoveRecord& m, int line, double feed) {
  take_points(s, m, feed);
  s.line = line;
  s.motion = NcModalState.motion;
  s.centre = m.centre;
  s.start_dir = m.start_dir;
  s.end_dir = m.end_dir;
  s.sweep = m.sweep;
  if (rotation_active()) {
    s.plane_normal = m.plane_normal;
    s.arc_binormal = m.arc_binormal;
  } else {
    s.plane_normal = {};
    s.arc_binormal = {};
  }
}

// The line a snapshot keeps: the level being read, or the file line under "PRE READ".
int snapshot_line() {
  return ControllerDef.pre_read != 0 ? NcSourceState.file_line : current_level_line();
}

bool same_in_units(const Point& p, const Point& q, size_t axis) {
  return to_integer_units(p[axis]) == to_integer_units(q[axis]);
}

// The direction of motion at the end (at_end) or the start of a block in the plane.
void block_direction(const BlockSnapshot& s, bool at_end, double& ta, double& tb) {
  size_t a = axis_1(), b = axis_2();
  if (!is_arc_motion(s.motion)) {
    ta = s.end[a] - s.start[a];
    tb = s.end[b] - s.start[b];
    return;
  }
  const Point& r = at_end ? s.end_dir : s.start_dir;
  if (s.motion == kMotionClockwise) {  // clockwise: the radius vector turned by -90 degrees
    ta = r[b];
    tb = -r[a];
  } else {
    ta = -r[b];
    tb = r[a];
  }
}

// ---- "alarm.txt" ----

const char kAlarmFileName[] = "alarm.txt";

void put_text(std::FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
}

void open_alarm_file() {
  TempOutput out;
  if (!temp_output_open(out, kAlarmFileName)) return;
  InterferenceLog.alarm_file = out.file;
  InterferenceLog.alarm_temp_path = out.temp_path;
  put_text(out.file, "<<< ALARM INFORMATION >>>\n--------------");
}

std::string fixed_3(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  return std::string(buf, r.ptr);
}

// An inside corner joined by a straight move: the flag, and with "LIST" or "OPEN" a record
// of the offset and the line in "alarm.txt". Nothing in the check run.
void record_radius_interference() {
  const std::array<int, 4>& check = ControllerDef.check_radius_offset;
  if (!check[0] || NcStatus.check_run) return;
  if (check[2] != 0 && !InterferenceLog.alarm_file) open_alarm_file();
  if (std::FILE* f = InterferenceLog.alarm_file) {
    const std::array<char, kNcLineBufferSize>& text = NcSourceState.line_buffer;
    const void* end = std::memchr(text.data(), '\0', text.size());
    size_t length = end ? size_t(static_cast<const char*>(end) - text.data()) : text.size();
    put_text(f, "\nINTERFERENCE IN RADIUS(" + fixed_3(CutterCompState.radius_offset) +
                    ") OFFSET\n" + std::to_string(NcSourceState.file_line) + ":" +
                    std::string(text.data(), length));
  }
  CutterCompState.radius_interference = 1;
}

// ---- reading lines under compensation ----

// The next line; a sub-program file that ends on the way hands over to its caller. 0 when
// no line comes: the input ended or the line was rejected.
int fetch_comp_line() {
  for (int level = 0; level <= kSubprogramDepthMax + 1; ++level) {
    if (fetch_nc_block()) return 1;
    if (NcStatus.end_state > 0 || NcStatus.error_code > kNoAlarm) return 0;
  }
  return 0;
}

// Fetches and parses lines until a block moves in any axis or is an arc. 0 when nothing
// more comes: the input or the program ended, or a line failed.
int parse_comp_block_until_motion() {
  for (;;) {
    if (!fetch_comp_line()) return 0;
    parse_nc_block(NcSourceState.line_buffer.data());
    if (note_comp_error(current_level_line()) || NcStatus.end_state > 0) return 0;
    if (NcMove.start != NcMove.end ||
        (NcModalState.motion != kMotionRapid && NcModalState.motion != kMotionLine))
      return 1;
  }
}

// The call ends without a move: the tool stays where it is.
int hold_position(const Point& tool) {
  NcMove.start = NcMove.end = tool;
  NcMove.moved = 0;
  return 1;
}

void queue_corner_moves(const CompCornerMoves& moves) {
  MoveQueueRecord& q = MoveQueue;
  q.cycle_count = moves.count;
  q.cycle_index = 0;
  for (size_t i = 0; i < size_t(moves.count); ++i) {
    q.cycle_types[i] = moves.types[i];
    q.cycle_points[i] = moves.points[i];
  }
  q.cycle_centre = moves.arc_centre;
}

// Start-up from the block just parsed (it moves): its element, the Z-only blocks behind
// it held back, and the start-up move to the offset start of the next plane block.
int start_up_from_parsed_block(const Point& tool) {
  CutterCompStateRecord& c = CutterCompState;
  adjust_offset_move(0);
  save_block_states();
  c.elements_ready = 1;
  if (note_comp_error(BlockSnapshots.current_block.line)) return 1;
  for (;;) {
    if (!parse_comp_block_until_motion()) return hold_position(tool);
    if (moves_in_plane()) break;
    append_z_move(0);
  }
  // A G40 read meanwhile makes the next element the cancel move.
  adjust_offset_move(c.state == kCompCancel ? 2 : 1);
  save_block_states();
  if (note_comp_error(BlockSnapshots.current_block.line)) return 1;
  hand_out_start_up_move();
  return 1;
}

}  // namespace

void adjust_offset_move(int mode) {
  const NcMoveRecord& m = NcMove;
  BlockSnapshot& next = BlockSnapshots.next_element;
  const BlockSnapshot& current = BlockSnapshots.current_element;
  size_t a = axis_1(), b = axis_2();
  double offset = CutterCompState.radius_offset;
  take_points(next, m, NcModalState.feed);
  if (!is_arc_motion(NcModalState.motion)) {
    next.arc_length = 0.0;
    if (mode == 2) {
      next.start[a] = current.end[a];
      next.start[b] = current.end[b];
      return;
    }
    double d1 = m.end[a] - m.start[a], d2 = m.end[b] - m.start[b];
    float length = std::sqrt(float(d1 * d1 + d2 * d2));
    double n1 = 0.0, n2 = 0.0;
    if (length > 0.0f) {  // a block without plane motion has no normal
      const double factor = single_precision(offset / double(length));
      n1 = single_precision(-d2 * factor);
      n2 = single_precision(d1 * factor);
    }
    if (mode == 1) {
      next.start[a] += n1;
      next.start[b] += n2;
    }
    next.end[a] += n1;
    next.end[b] += n2;
    return;
  }
  double d = single_precision(offset);
  if (NcModalState.motion == kMotionCounterClockwise) d = -d;
  if (mode != 0) {
    next.start_radius = m.start_radius + d;
    next.start[a] = m.start[a] + d * m.start_dir[a];
    next.start[b] = m.start[b] + d * m.start_dir[b];
  }
  if (mode != 2) {
    next.end_radius = m.end_radius + d;
    next.end[a] = m.end[a] + d * m.end_dir[a];
    next.end[b] = m.end[b] + d * m.end_dir[b];
  }
  next.arc_length = m.start_radius == 0.0 ? 0.0
                                          : std::abs(next.start_radius + next.end_radius) *
                                                m.arc_length / m.start_radius * 0.5;
  if (mode != 0 && ControllerDef.concave_arc_feed && d < 0.0 && m.start_radius != 0.0 &&
      ControllerDef.unit_count > 0 &&
      std::abs(next.start_radius) > 1.0 / ControllerDef.unit_count) {
    double feed = std::abs(next.start_radius) * next.feed / m.start_radius;
    next.feed = feed < 0.0 ? 0.0 : feed;
  }
  if (ControllerDef.check_reverse_arc &&
      (to_integer_units(next.start_radius) < 0 || to_integer_units(next.end_radius) < 0))
    NcStatus.error_code = kAlarmReverseArc;
}

void save_block_states() {
  BlockSnapshotsRecord& s = BlockSnapshots;
  s.previous_block = s.current_block;
  s.previous_element = s.current_element;
  take_block(s.current_block, NcMove, snapshot_line(), s.next_element.feed);
  s.current_element = s.next_element;
}

void restore_previous_element() {
  write_move(BlockSnapshots.previous_block, BlockSnapshots.previous_element);
}

void restore_current_block() {
  write_move(BlockSnapshots.current_block, BlockSnapshots.current_block);
}

void restore_current_element() {
  write_move(BlockSnapshots.current_block, BlockSnapshots.current_element);
}

void store_previous_element() {
  BlockSnapshotsRecord& s = BlockSnapshots;
  take_block(s.previous_block, NcMove, NcSourceState.move_line, NcModalState.feed);
  take_points(s.previous_element, NcMove, NcModalState.feed);
}

void classify_comp_corner() {
  double t1a, t1b, t2a, t2b;
  block_direction(BlockSnapshots.previous_block, true, t1a, t1b);
  block_direction(BlockSnapshots.current_block, false, t2a, t2b);
  double c = t1a * t2b - t1b * t2a;
  double offset = CutterCompState.radius_offset;
  CutterCompState.outside_corner = ((offset > 0.0 && c < 0.0) || (offset < 0.0 && c > 0.0)) ? 1 : 0;
}

void comp_corner_points(int arc_type, const std::array<double, 3>& p,
                        const std::array<double, 3>& q, const std::array<double, 3>& o,
                        double radius, int ai, int bi, CompCornerMoves& moves) {
  size_t a = size_t(ai), b = size_t(bi);
  auto append = [&moves](const Point& point) {
    if (moves.count >= int(moves.points.size())) return;
    moves.types[size_t(moves.count)] = 1;
    moves.points[size_t(moves.count)] = point;
    ++moves.count;
  };
  double r_sq = radius * radius;
  if (std::abs(q[a] - p[a]) + std::abs(q[b] - p[b]) < kSameCornerPoint || r_sq == 0.0) {
    append(q);
    return;
  }
  double ua = p[a] - o[a], ub = p[b] - o[b];
  double wa = q[a] - o[a], wb = q[b] - o[b];
  double c = (ua * wa + ub * wb) / r_sq;
  if (c >= 1.0) {
    append(q);
    return;
  }
  double angle = std::acos(c < -1.0 ? -1.0 : c);
  double cross = ua * wb - ub * wa;
  if ((arc_type == 3 && cross < 0.0) || (arc_type == 2 && cross > 0.0)) angle = 2 * pi - angle;
  double tpa, tpb, tqa, tqb;
  if (arc_type == 2) {
    tpa = ub, tpb = -ua, tqa = wb, tqb = -wa;
  } else {
    tpa = -ub, tpb = ua, tqa = -wb, tqb = wa;
  }
  Point first = p;
  if (angle > pi / 2) {
    first[a] = p[a] + tpa;
    first[b] = p[b] + tpb;
    append(first);
    Point second = q;
    second[a] = q[a] - tqa;
    second[b] = q[b] - tqb;
    if (second[a] != first[a] || second[b] != first[b]) append(second);
  } else {
    double t = std::tan(angle / 2.0);
    first[a] = p[a] + tpa * t;
    first[b] = p[b] + tpb * t;
    append(first);
  }
  append(q);
}

void make_comp_corner(CompCornerMoves& moves) {
  moves = CompCornerMoves{};
  BlockSnapshotsRecord& s = BlockSnapshots;
  size_t a = axis_1(), b = axis_2(), n = axis_n();
  double offset = CutterCompState.radius_offset;
  classify_comp_corner();
  const Point p = s.previous_element.end;
  moves.start = p;
  if (CutterCompState.outside_corner) {
    restore_previous_element();
    const Point& q = s.current_element.start;
    int type = offset > 0.0 ? 2 : 3;
    if (NcModalState.corner_arc) {
      NcModalState.corner_arc = 0;
      moves.count = 1;
      moves.types[0] = type;
      moves.points[0] = q;
      moves.arc_centre = s.previous_block.end;
      return;
    }
    comp_corner_points(type, p, q, s.previous_block.end, std::abs(offset), int(a), int(b),
                       moves);
    const MoveQueueRecord& zq = MoveQueue;
    if (zq.z_count > zq.z_index && size_t(zq.z_count) <= zq.z_values.size())
      for (size_t i = 0; i < size_t(moves.count); ++i)
        moves.points[i][n] = zq.z_values[size_t(zq.z_count - 1)];
    return;
  }

  // Inside corner or straight continuation.
  const Point q = s.current_element.start;
  if (same_in_units(p, q, a) && same_in_units(p, q, b)) {
    restore_previous_element();
    return;
  }
  PlaneElement previous{s.previous_block.motion, s.previous_element.start, p,
                        s.previous_block.centre, s.previous_element.start_radius};
  PlaneElement current{s.current_block.motion, q, s.current_element.end, s.current_block.centre,
                       s.current_element.start_radius};
  ElementIntersections x;
  intersect_elements(previous, current, int(a), int(b), x);
  restore_previous_element();
  if (x.error == 0 && x.count > 0) {
    // Of two crossings the one nearest the corner: the largest parameter on the previous
    // element.
    size_t i = (x.count == 2 && x.param_1[1] > x.param_1[0]) ? 1 : 0;
    BlockSnapshot& element = s.current_element;
    element.start = x.point_2[i];
    if (is_arc_motion(s.current_block.motion)) {
      double rest = 1.0 - x.param_2[i];
      element.arc_length *= rest;
      s.current_block.sweep *= rest;
      radius_towards(element.start, s.current_block.centre, s.current_block.start_dir,
                     element.start_radius);
    }
    NcMoveRecord& m = NcMove;
    m.end = x.point_1[i];
    if (is_arc_motion(NcModalState.motion)) {
      m.arc_length *= x.param_1[i];
      m.sweep *= x.param_1[i];
      radius_towards(m.end, m.centre, m.end_dir, m.end_radius);
    }
    m.moved = has_length(m) ? 1 : 0;
    return;
  }
  if (same_in_units(p, q, a) && same_in_units(p, q, b) && same_in_units(p, q, n)) return;
  moves.count = 1;
  moves.types[0] = 1;
  moves.points[0] = q;
  if (std::abs(p[a] - q[a]) > kInterferenceReach || std::abs(p[b] - q[b]) > kInterferenceReach)
    record_radius_interference();
}

void hand_out_previous_element() {
  restore_previous_element();
  mark_arc_swap();
}

int moves_in_plane() {
  const NcMoveRecord& m = NcMove;
  if (is_arc_motion(NcModalState.motion)) return m.arc_length != 0.0 ? 1 : 0;
  size_t a = axis_1(), b = axis_2();
  return (m.start[a] != m.end[a] || m.start[b] != m.end[b]) ? 1 : 0;
}

void append_z_move(int line) {
  size_t n = axis_n();
  if (NcMove.start[n] == NcMove.end[n]) return;
  MoveQueueRecord& q = MoveQueue;
  size_t count = size_t(q.z_count);
  q.z_values.resize(count);
  q.z_motions.resize(count);
  q.z_lines.resize(count);
  q.z_values.push_back(NcMove.end[n]);
  q.z_motions.push_back(NcModalState.motion);
  q.z_lines.push_back(line);
  ++q.z_count;
}

void hand_out_start_up_move() {
  restore_previous_element();
  const Point& next_start = BlockSnapshots.current_element.start;
  size_t a = axis_1(), b = axis_2();
  NcMove.end[a] = next_start[a];
  NcMove.end[b] = next_start[b];
  if (is_arc_motion(NcModalState.motion))
    radius_towards(NcMove.end, NcMove.centre, NcMove.end_dir, NcMove.end_radius);
  NcMove.moved = has_length(NcMove) ? 1 : 0;
  mark_arc_swap();
}

void mark_arc_swap() {
  if (is_arc_motion(NcModalState.motion)) CoordTransformState.arc_swap_pending = 1;
}

int note_comp_error(int line) {
  if (NcStatus.error_code <= kNoAlarm) return 0;
  NcSourceState.move_line = line;
  return 1;
}

int comp_start_up_move() {
  Point tool = NcMove.start;  // the block's start: the tool has not moved for it
  if (!moves_in_plane() && !parse_comp_block_until_motion()) return hold_position(tool);
  return start_up_from_parsed_block(tool);
}

int comp_active_move() {
  CutterCompStateRecord& c = CutterCompState;
  Point tool = NcMove.end;  // the end of the last move handed out
  if (!c.elements_ready) {
    // Compensation came on in a block handed out as split rapid moves: the next moving
    // block is the start-up element.
    if (!parse_comp_block_until_motion()) return hold_position(tool);
    return start_up_from_parsed_block(tool);
  }
  restore_current_block();  // the parser goes on from the programmed end
  int parsed_line = BlockSnapshots.current_block.line;
  for (;;) {
    if (!fetch_comp_line()) return hold_position(tool);
    const char* line = NcSourceState.line_buffer.data();
    if (is_record_line(line)) {
      if (c.state == kCompCancel && ControllerDef.only_g40 == 1) {
        // The cancel element of the block read last, then the record's end.
        adjust_offset_move(2);
        save_block_states();
        BlockSnapshots.current_block.line = parsed_line;
        hand_out_previous_element();
        return 1;
      }
      NcModalState.incremental = 0;
      NcStatus.end_state = MoveQueue.cycle_count > 0 ? 1 : 2;
      return hold_position(tool);
    }
    parse_nc_block(line);
    parsed_line = current_level_line();
    if (note_comp_error(parsed_line)) return 1;
    if (NcStatus.end_state > 0) return hold_position(tool);
    if (moves_in_plane()) break;
    if (NcBlockWords.local_offset_block) {
      // The elements so far run in the old coordinates; the new total offset waits.
      adjust_offset_move(c.state == kCompCancel ? 2 : 1);
      save_block_states();
      hand_out_previous_element();
      hold_g52_for_queue();
      return 1;
    }
    if (c.state == kCompCancel && ControllerDef.only_g40 == 2) {
      adjust_offset_move(2);
      save_block_states();
      hand_out_previous_element();
      return 1;
    }
    append_z_move(0);
  }
  adjust_offset_move(c.state == kCompCancel ? 2 : 1);
  save_block_states();
  if (note_comp_error(BlockSnapshots.current_block.line)) return 1;
  if (c.state == kCompCancel) {
    hand_out_previous_element();  // the cancel makes no corner
    return 1;
  }
  CompCornerMoves moves;
  make_comp_corner(moves);
  mark_arc_swap();
  queue_corner_moves(moves);
  return 1;
}

int comp_cancel_move() {
  CutterCompStateRecord& c = CutterCompState;
  c.state = kCompOff;
  if (!c.elements_ready) return 0;
  c.elements_ready = 0;
  restore_current_element();
  mark_arc_swap();
  return 1;
}

int close_radius_alarm_file() {
  InterferenceLogRecord& log = InterferenceLog;
  if (!log.alarm_file) return -1;
  TempOutput out{log.alarm_file, kAlarmFileName, log.alarm_temp_path};
  log.alarm_file = nullptr;
  log.alarm_temp_path.clear();
  return temp_output_commit(out);
}
