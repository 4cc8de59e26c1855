// What the cutting kernels read and report at one tool position: the grid (CutGridRef), the
// tool position (CutJob), the last cut's results, and the current tool's radial profile.
#pragma once
#include <array>
#include <cstdint>

#include "records/nc_codes.h"
#include "records/run_codes.h"

// The grid of a run (set_cut_grid); node (c, r) is entry r * nx + c of every layer.
struct CutGridRefRecord {
  double cell_area = 0.0;  // pitch squared
  float* heights = nullptr;
  uint8_t* cells = nullptr;
  int32_t* line_numbers = nullptr;  // null when line numbers are not kept
  int nx = 0, ny = 0;
  int last_col = 0, last_row = 0;
  double pitch = 0.0;  // node spacing: WorkModel.pitch, or the pitch the cut was given
};
extern CutGridRefRecord CutGridRef;

// One tool position as the kernels read it.
struct CutJobRecord {
  int run_mode = kRunIdle;  // RunState.run_mode of the caller; kRunResult re-projects no node
  int centre_col_in = 0, next_col_in = 0;  // the left and the right half-row exist
  int first_col = 0, last_col = 0;         // the node rectangle's columns, clipped
  int centre_col = 0, next_col = 0;        // floor(x / pitch) and the column after it
  int clearance_mode = 0;  // distances are also tested against the grown tool
  const double* position = nullptr;  // tip x, y relative to the grid origin, tip z
  double centre_z = 0.0;             // tip z + corner_center_height
  int step_direction = 0;  // 0, or +-1 / +-2 after a pure step along +-X / +-Y
  float edge_limit_z = 0.0f;  // tip z + effective edge length with the edge check on
  // The tool's motion in the plane since the previous sub-step (CutContext's positions):
  // plunge 1 when it has none.
  int plunge = 1;
  double move_dx = 0.0, move_dy = 0.0;
};
extern CutJobRecord CutJob;

// A rectangle of screen points (the area a cut changed on the screen); empty while a
// minimum exceeds its maximum.
struct CutScreenBox {
  int32_t max_x = -999999, max_y = -999999;
  int32_t min_x = 999999, min_y = 999999;
};

// What the view does with the nodes a cut changes; the view supplies it (run/cut_context.h
// asks for it), and without it nothing is shown. Every band of a cut calls `reproject` and
// `touch` at once for nodes of its own rows: they write nothing but the node's own screen
// entries and the band's `box`. `clear` and `changed` come from the calling thread.
struct CutNodeSink {
  void* target = nullptr;
  // A node cut to `height`: its screen point is recomputed; `box` grows by the new point,
  // and by the old one where the drawn mesh passes through the node. Null: nodes are not
  // re-projected (batch mode).
  void (*reproject)(void* target, int col, int row, int64_t index, float height,
                    CutScreenBox& box) = nullptr;
  // A node marked as interfering changes colour: `box` grows by its screen point.
  void (*touch)(void* target, int64_t index, CutScreenBox& box) = nullptr;
  // The area to repaint: emptied at the start of a shown cut, grown by a cut's boxes.
  void (*clear)(void* target) = nullptr;
  void (*changed)(void* target, const CutScreenBox& box) = nullptr;
};

// Every input of a cut that the engine's own records (the grid of CutGridRef, the tool of
// ToolProfile and CurrentTool, WorkModel, WatchNode) do not hold: the run fills it before
// it cuts (run/cut_context.h), the kernels read nothing else of the layers above them.
struct CutContextRecord {
  // The run.
  int run_mode = kRunIdle;  // real, skip or result (RunState.run_mode)
  int fast_run = 0;         // the fast run: pen bytes alone, no clearance test, no workers
  int optimise_output = 0;  // the optimised NC output: clearance contact, volumes
  // The checks (the run's switches, 0 off) and what they compare with.
  int rapid_check = 0, arbor_check = 0, edge_length_check = 0, tip_check = 0;
  int tool_clearance = 0;  // "TOOL CLEARANCE" is not "NO": rapid moves test the grown tool
  double rapid_feedrate = 0.0;
  // The options of the work and of the tool.
  int keep_line_numbers = 0;
  int limit_kind = 0;  // the current tool's limit kind: volumes are summed when not 0
  int torque = 0;      // "V-VALUE" "TORQUE": the volume's moment is summed too
  // The move.
  int motion = kMotionRapid;  // Motion
  int plane = kPlaneXY;  // Plane, signed as the interpreter keeps it
  int plane_axis_1 = 0, plane_axis_2 = 1;  // the plane's axes (0 X, 1 Y, 2 Z)
  double feed = 0.0;
  int32_t line_value = 0;  // what a cut node's line number becomes
  int paint_radius_interference = 0;  // "PENKI" with the radius offset interfering
  int peak_armed = 0;  // the peak filter of a single short sub-step
  double peak_length = 0.0, peak_planar_length = 0.0, peak_planar_ratio = 0.0;
  // The path of a whole move (the fast run), in program coordinates: start, end, arc centre,
  // and of an arc its start and end radii, sweep and start and end directions.
  std::array<double, 3> path_start{}, path_end{}, path_centre{};
  double start_radius = 0.0, end_radius = 0.0, sweep = 0.0;
  std::array<double, 3> start_dir{}, end_dir{};
  // The tool: where it is (program coordinates less the work origin in X and Y) and how the
  // program coordinates become the grid's.
  std::array<double, 3> relative_position{};
  std::array<double, 3> work_offset{};  // the total work offset
  int z_axis = 2;                       // the coordinate that drives the machine Z axis
  std::array<double, 3> tool_position{}, previous_point{};  // now and at the sub-step before
  // The watched node fires (outside batch mode), and only while it keeps its pick height.
  int watch = 0, watch_first_cut_only = 0;
  // The required lengths the checks in measuring mode raise over a run; null: none kept.
  std::array<double, 7>* required_lengths = nullptr;
  const CutNodeSink* sink = nullptr;  // null: nothing shown
};
extern CutContextRecord CutContext;

// The result of the last cut.
struct CutStepResultRecord {
  double removed_volume = 0.0;  // mm^3, only in optimised-output runs or with a limit kind
  double volume_moment = 0.0;   // the volume weighted by its distance from the axis
  int arbor_hit = 0, side_hit = 0, edge_hit = 0, chip_hit = 0, attachment_hit = 0;
  int touched = 0;  // some node was cut
  int contact = 0;  // clearance mode: 0 none, 1 the grown tool is below the surface,
                    // 2 (optimised output) it passes within 0.1 above it
  int cut_direction = -1;  // -1 none yet, 0 mixed, 1 vertical, 2 up-cut, 3 down-cut
  int64_t lowered_nodes = 0;  // nodes given a new height (for benchmarks and tests)
};
extern CutStepResultRecord CutStepResult;

// Where the last interference happened.
struct InterferencePointRecord {
  int tool = -1;             // tool number at the last recorded interference; -1 none
  int limit_direction = 0;   // written by the runs
  double nearest_distance = 1.0e5, nearest_depth = 0.0;
  double farthest_distance = 0.0, farthest_depth = 0.0;
  std::array<double, 3> position{};  // ToolPosition at the time
};
extern InterferencePointRecord InterferencePoint;

// The zones, in the order the kernels test them: bottom (rho^2 <= tip_radius_sq), corner
// (corner_outer_radius_sq), side (edge_radius_sq), neck and shank (shank_radius_sq),
// holder (outer_radius_sq, with an arbor), attachment (a square, with attachment_check).
struct ToolProfileRecord {
  double corner_radius = 0.0, corner_radius_sq = 0.0;
  double flat_radius = 0.0, flat_radius_sq = 0.0;  // flat zone at the tip (type 0)
  double bottom_slope = 0.0;                       // tan of the bottom angle; -1 for the oval
  double tip_radius = 0.0, tip_radius_sq = 0.0;    // x1: end of the bottom zone
  double corner_center_radius = 0.0, corner_center_height = 0.0;  // xc, hc
  double corner_outer_radius = 0.0, corner_outer_radius_sq = 0.0;  // x2
  double side_slope = 0.0, side_offset = 0.0;  // side line: side_offset + side_slope * rho
  double edge_radius = 0.0, edge_radius_sq = 0.0;
  double edge_reach_radius = 0.0;  // edge_radius + tool_clearance_margin
  double neck_radius = 0.0, neck_radius_sq = 0.0, neck_slope = 0.0;
  double shank_radius = 0.0, shank_radius_sq = 0.0, shank_slope = 0.0;
  double shank_start_height = 0.0;
  std::array<double, 12> holder_radius{}, holder_radius_sq{}, holder_bottom{};
  double outer_radius = 0.0, outer_radius_sq = 0.0, outer_section_height = 0.0;
  std::array<double, 6> attachment_radius{}, attachment_bottom{};
  double attachment_outer_radius = 0.0;
  std::array<double, 5> attachment_half_width{};  // before the clearance growth
  int attachment_check = 0;
  double oval_half_height = 0.0, oval_half_width = 0.0, oval_half_width_sq = 0.0;
  double oval_contact_height = 0.0;
  double chip_radius_sq = 0.0;  // VERTICAL: (R - tip width)^2
  double mill_radius_sq = 0.0;  // radius mill: corner offset^2
  double check_radius_edge = 0.0, check_radius_edge_sq = 0.0;
  double check_radius_neck = 0.0, check_radius_neck_sq = 0.0;
  double check_radius_shank = 0.0, check_radius_shank_sq = 0.0;
  double check_margin_edge = 0.0, check_margin_neck = 0.0;
  double tool_clearance_margin = 0.0;
  // What the kernels' running height may not exceed in each zone (1 to 6): the lowest
  // height of the rest of the zone and of every zone beyond it; [0] the lowest height of
  // all, at most 0. profile_falls: the underside dips somewhere (a later part lies below an
  // earlier one, as a taper ball's side line below its corner arc).
  std::array<double, 7> running_floor{};
  int profile_falls = 0;
  // The lowest height of every part above the cutting edge (neck, shank, holder and
  // attachment); infinite when there is none.
  double above_edge_floor = 0.0;
};
extern ToolProfileRecord ToolProfile;

// The lowest and highest feed of the current tool's OPT-F table.
struct OptFeedRangeRecord {
  float lowest = 0.0f;
  float highest = 0.0f;
};
extern OptFeedRangeRecord OptFeedRange;
