// Material removal at one tool position: the grid the kernels cut (CutGridRef), the tool
// position as they see it (CutJob), and what the last cut reported (CutStepResult,
// InterferencePoint). cut_at_tool_position is the entry of every sub-step of a run.
#pragma once
#include <array>
#include <cstdint>

#include "records/engine_cut.h"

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

// How far from the axis a cut with its tip at height z reaches (the radius its node
// rectangle is taken with), as cut_at_tool_position finds it for the current tool.
double tool_reach_radius(double z, int clearance_mode);

// Removes material at the tool position of the current sub-step (CutContext, CurrentTool)
// and fills the result records. sub_step_index counts from 1
// within a move; (step_x, step_y, step_z) is the sub-step just made.
void cut_at_tool_position(float* heights, uint8_t* cells, int32_t* line_numbers, int nx,
                          int ny, int last_col, int last_row, double pitch, double cell_area,
                          int run_mode, int sub_step_index, double step_x, double step_y,
                          double step_z);

// The tool position of the current sub-step in grid coordinates: the context's relative
// position plus the total work offset, less the tool shift on the machine-Z coordinate.
void tool_tip_position(double tip[3]);
// Empties the area the view repaints (the start of a shown cut); nothing without a sink.
void clear_shown_area();

// Shared with the radius mill: the set-up of a cut (reset of the results, the dirty
// rectangle, the tip position, the edge limit, the clearance mode, the reach and the node
// rectangle, clipped). Returns 1 with `job` filled (not stored) and the rows to cut, or 0
// when nothing can be cut.
int prepare_tool_position(int run_mode, int sub_step_index, double pitch, int nx, int ny,
                          int last_col, int last_row, int step_direction, double step_x,
                          double step_y, CutJobRecord& job, int& row0, int& row1);
// The set-up of a cut without the reset of the results and the area to repaint: the tip
// position, the edge limit, the clearance mode, the reach and the node rectangle, clipped,
// as prepare_tool_position finds them (for the positions of a move cut in one pass).
int locate_tool_position(int run_mode, double pitch, int nx, int ny, int last_col,
                         int last_row, int step_direction, double step_x, double step_y,
                         CutJobRecord& job, int& row0, int& row1);

// One sub-step of a move as the run hands it over to be cut with others: the context's
// positions at it, the step just made and its number as cut_at_tool_position takes it.
struct SubStepCut {
  std::array<double, 3> relative_position{}, tool_position{}, previous_point{};
  double step_x = 0.0, step_y = 0.0, step_z = 0.0;
  int sub_step_index = 0;
};

// A stretch of consecutive sub-steps of the current move whose cuts are each too small to
// split: its rows go out in bands to the cutting workers, each band cutting every sub-step
// over its rows in order, so that the grid comes out as one cut per sub-step leaves it.
// The run takes each sub-step's results in order (take_sub_step_cut: CutStepResult,
// InterferencePoint, the required lengths and the rest as cut_at_tool_position leaves them)
// and ends the stretch with end_sub_step_cuts, giving the count it took: when the run ended
// before the last, the sub-steps after it are undone. Returns the count cut together (at
// most sub_steps_cut_together()), or 0 when the stretch is better cut one sub-step at a
// time (nothing then changed): without slices, for the scribing tool and the radius mill, a
// cut large enough to split on its own, or a neighbour mark falling across two bands.
int sub_steps_cut_together();
int cut_sub_steps_together(const SubStepCut* steps, int count, float* heights, uint8_t* cells,
                           int32_t* line_numbers, int nx, int ny, int last_col, int last_row,
                           double pitch, double cell_area, int run_mode);
void take_sub_step_cut(int j);
void end_sub_step_cuts(int taken);
