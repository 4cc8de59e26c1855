// The work model (height grid) and the worker-thread counts of the cutting engine, as far
// as the settings and the work files fill them. The grid's layers arrive with the engine.
#pragma once
#include <cstdint>
#include <vector>

// A point of the grid drawing: two 32-bit integers.
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct WorkModelRecord {
  int nx = 0, ny = 0;              // node counts (at least 2 once a work exists)
  int last_col = 0, last_row = 0;  // nx - 1, ny - 1
  int node_count = 0;              // nx * ny
  double pitch = 0.0;              // 0 until the command line or the INI sets it
  double origin_x = 0.0, origin_y = 0.0;  // X and Y of node (0, 0)
  double max_x = 0.0, max_y = 0.0;
  double top_z = 0.0, bottom_z = 0.0;
  int state = 0;  // 0 no work, 1 uncut, 2 cut or marked
  std::vector<ScreenPoint> side_points_x;  // nx + 2 points
  std::vector<ScreenPoint> side_points_y;  // ny + 2 points
  std::vector<ScreenPoint> draw_points;    // max(nx, ny, 300) + 3 points
  std::vector<int32_t> row_buffer;         // nx values, the work-file row buffer
};
extern WorkModelRecord WorkModel;

// Thread counts from [Define] "threadnc" (cutting) and "threadno" (grid offset).
struct CutWorkerPoolRecord {
  int cut_threads = 0;       // worker threads besides the GUI thread
  int dilation_bands = 0;    // row bands of the grid offset
  int dilation_threads = 0;
};
extern CutWorkerPoolRecord CutWorkerPool;
