// Material removal at one tool position: the grid the kernels cut (CutGridRef), the tool
// position as they see it (CutJob), and what the last cut reported (CutStepResult,
// InterferencePoint). cut_at_tool_position is the entry of every sub-step of a run.
#pragma once
#include <array>
#include <cstdint>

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
  int run_mode = 0;  // RunState.run_mode of the caller; 3 re-projects no node
  int centre_col_in = 0, next_col_in = 0;  // the left and the right half-row exist
  int first_col = 0, last_col = 0;         // the node rectangle's columns, clipped
  int centre_col = 0, next_col = 0;        // floor(x / pitch) and the column after it
  int clearance_mode = 0;  // distances are also tested against the grown tool
  const double* position = nullptr;  // tip x, y relative to the grid origin, tip z
  double centre_z = 0.0;             // tip z + corner_center_height
  int step_direction = 0;  // 0, or +-1 / +-2 after a pure step along +-X / +-Y
  float edge_limit_z = 0.0f;  // tip z + effective edge length with the edge check on
};
extern CutJobRecord CutJob;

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

void set_cut_grid(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double cell_area);
void set_cut_job(int run_mode, int centre_col_in, int next_col_in, int first_col, int last_col,
                 int centre_col, int next_col, int clearance_mode, const double* position,
                 double centre_z, int step_direction, float edge_limit_z);

// The node rectangle of a tool of reach `radius` at position (x, y): columns
// ceil((x - E)/p) .. floor((x + E)/p), rows alike; after a pure step the trailing side
// reaches back only to the previous centre. 1 when it meets the grid, else 0 (unclipped).
int tool_footprint_nodes(const double position[3], double radius, double pitch, int nx, int ny,
                         int step_direction, double step_x, double step_y, int& col0,
                         int& col1, int& row0, int& row1);

// Removes material at the tool position of the current sub-step (SubStepState,
// WorkOffsets, CurrentTool) and fills the result records. sub_step_index counts from 1
// within a move; (step_x, step_y, step_z) is the sub-step just made.
void cut_at_tool_position(float* heights, uint8_t* cells, int32_t* line_numbers, int nx,
                          int ny, int last_col, int last_row, double pitch, double cell_area,
                          int run_mode, int sub_step_index, double step_x, double step_y,
                          double step_z);

// The tool position of the current sub-step in grid coordinates: SubStepState's relative
// position plus the total work offset, less the tool shift on the machine-Z coordinate.
void tool_tip_position(double tip[3]);
// A rounded coordinate quotient as a node index, held within +-1e9 (NaN gives -1e9).
int grid_index(double v);

// Shared with the radius mill: the set-up of a cut (reset of the results, the dirty
// rectangle, the tip position, the edge limit, the clearance mode, the reach and the node
// rectangle, clipped). Returns 1 with `job` filled (not stored) and the rows to cut, or 0
// when nothing can be cut.
int prepare_tool_position(int run_mode, int sub_step_index, double pitch, int nx, int ny,
                          int last_col, int last_row, int step_direction, double step_x,
                          double step_y, CutJobRecord& job, int& row0, int& row1);
