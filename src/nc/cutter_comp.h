// Cutter radius compensation (G41 tool left of the path, G42 right, G40 cancel, G39
// corner arc) inside next_motion. The parser only records the words; here each block's
// element is offset by the signed radius offset, consecutive elements are joined at their
// corners (inside corners trimmed at the intersection, outside corners by corner moves or a
// corner arc), and the start-up and cancel moves are built. Because a corner needs the
// following element, every move comes out one block late, with its own line. Offsets that
// cannot be realised are flagged and logged to "alarm.txt".
#pragma once
#include <array>

// Corner or connection moves of one corner: a motion type (1 line, 2 and 3 corner arcs)
// and an end point each, and the centre of a corner arc.
struct CompCornerMoves {
  int count = 0;
  std::array<int, 3> types{};
  std::array<std::array<double, 3>, 3> points{};
  std::array<double, 3> arc_centre{};
  std::array<double, 3> start{};  // the end of the element before the corner
};

// The next element (BlockSnapshots.next_element) from the block in NcMove and the current
// element: mode 0 start-up (start programmed), 1 active, 2 cancel (end programmed). Lines
// move by the left normal times the offset, arcs change their radii by the offset (+ on
// clockwise, - on counter-clockwise arcs); the concave-arc feed and error 6 of
// "CHECK REVERSE ARC" are applied here.
void adjust_offset_move(int mode);
// Shifts the snapshots: the current block and element become the previous ones, NcMove
// becomes the current block and the next element the current element.
void save_block_states();
// Write NcMove (with the motion, feed and move line) from the snapshots: the previous
// element, the current block as programmed, the current element; store_previous_element
// writes NcMove back into the previous block and element.
void restore_previous_element();
void restore_current_block();
void restore_current_element();
void store_previous_element();

// CutterCompState.outside_corner from the previous and the current block: 1 when the path
// turns away from the tool side (a straight continuation or a reversal counts as inside).
void classify_comp_corner();
// Appends to moves (type 1 each) the points that join P (end of the previous element) to
// Q (start of the current element) around the corner point O at radius R, for the corner
// arc type (2 clockwise, 3 counter-clockwise); a and b are the plane axes.
void comp_corner_points(int arc_type, const std::array<double, 3>& p,
                        const std::array<double, 3>& q, const std::array<double, 3>& o,
                        double radius, int a, int b, CompCornerMoves& moves);
// Joins the previous and the current element at their corner: leaves in NcMove the
// previous element to hand out (trimmed at an inside corner, whole at an outside corner)
// and in moves the corner moves, the G39 corner arc, or the straight connection of an
// inside corner without intersection (which is also recorded as an interference).
void make_comp_corner(CompCornerMoves& moves);

// 1 when the block in NcMove moves in the plane (an arc: of non-zero length).
int moves_in_plane();
// Holds back a change of NcMove on the normal axis as a Z-only move (line: its file line).
void append_z_move(int line);
// NcMove := the start-up element, its end moved in the plane to the current element's
// start.
void hand_out_start_up_move();
// Sets the arc-swap flag when the move in NcMove is an arc.
void mark_arc_swap();
// restore_previous_element, with the arc-swap flag for an arc.
void hand_out_previous_element();
// After an interpreter error: the move line becomes the line in error. 1 when there is one.
int note_comp_error(int line);

// The three compensation steps of next_motion without "PRE READ"; each returns 1 when it
// built the move of this call:
// the start-up after the parse that switched compensation on;
int comp_start_up_move();
// compensation on: reads the lines it needs and hands out the previous block's element;
int comp_active_move();
// cancel pending: the cancel move; switches compensation off (0: nothing to cancel).
int comp_cancel_move();

// Closes "alarm.txt" (written under a temporary name) and renames it into place. 1 when it
// was written, 0 when writing or renaming failed, -1 when none was open.
int close_radius_alarm_file();
