// Temporary stand-ins for the records and calls of the cutting engine that the runs need,
// with the names and arguments those will have. Removed when the real ones arrive.
#pragma once
#include <array>
#include <cstdint>

// What the last cut reported.
struct CutStepResultRecord {
  double removed_volume = 0.0;
  double volume_moment = 0.0;
  int arbor_hit = 0, side_hit = 0, edge_hit = 0, chip_hit = 0, attachment_hit = 0;
  int touched = 0;
  int contact = 0;
  int cut_direction = -1;  // -1 none yet, 0 mixed, 1 plunge, 2 up-cut, 3 down-cut
};
extern CutStepResultRecord CutStepResult;

// Where the last interference happened.
struct InterferencePointRecord {
  int tool = -1;  // tool number at the last recorded interference; -1 none
  int limit_direction = 0;
  double nearest_distance = 1.0e5, nearest_depth = 0.0;
  double farthest_distance = 0.0, farthest_depth = 0.0;
  std::array<double, 3> position{};
};
extern InterferencePointRecord InterferencePoint;

// Hands the grid to the cutting engine for the run.
void set_cut_grid(float* heights, uint8_t* cells, int32_t* line_numbers, int nx, int ny,
                  int last_col, int last_row, double cell_area);
// Creates the cutting workers (returns when all are parked) and makes them end.
void start_cut_workers();
void stop_cut_workers();

// How many cutting workers the stand-in holds (for tests).
int standin_cut_workers_running();
