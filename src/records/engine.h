// The work model (height grid) with its layers and side buffers, the watched node, the
// worker-thread counts of the cutting engine, the undo scalars and the allocation counts.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/shared_memory.h"
#include "records/engine_workers.h"

// A point of the grid drawing: two 32-bit integers.
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Owners of the private layer buffers (uninitialised memory).
struct WorkLayerStore {
  std::unique_ptr<float[]> heights_main, heights_spare;
  std::unique_ptr<uint8_t[]> cells_main, cells_spare;
  std::unique_ptr<int32_t[]> line_numbers;
};

struct WorkModelRecord {
  int nx = 0, ny = 0;              // node counts (at least 2 once a work exists)
  int last_col = 0, last_row = 0;  // nx - 1, ny - 1
  int node_count = 0;              // nx * ny
  double pitch = 0.0;              // 0 until the command line or the INI sets it
  double pitch_squared = 0.0;      // pitch * pitch, the area of one interior node
  double origin_x = 0.0, origin_y = 0.0;  // X and Y of node (0, 0)
  double max_x = 0.0, max_y = 0.0;
  double top_z = 0.0, bottom_z = 0.0;
  double low_z = 0.0;
  int state = 0;  // 0 no work, 1 uncut, 2 cut or marked
  int paint_state = 0;
  double removed_volume = 0.0;  // mm^3 gained since the undo copy (negative: removed)
  std::vector<ScreenPoint> side_points_x;  // nx + 2 points
  std::vector<ScreenPoint> side_points_y;  // ny + 2 points
  std::vector<ScreenPoint> draw_points;    // max(nx, ny, 300) + 3 points
  std::vector<int32_t> row_buffer;         // nx values, the work-file row buffer
  std::vector<double> coord_table;         // max(nx, ny) entries: entry k is k * pitch

  // The layers, node_count entries each at index row * nx + column. heights and cells are
  // the current layers (both the main or both the spare buffers); line_numbers is null
  // unless DmfDataSettings.keep_line_numbers is set.
  float* heights = nullptr;
  uint8_t* cells = nullptr;
  int32_t* line_numbers = nullptr;
  float* heights_main = nullptr;
  uint8_t* cells_main = nullptr;
  float* heights_spare = nullptr;  // the undo copy, only with keep_undo_copy
  uint8_t* cells_spare = nullptr;

  int capacity_nx = 0, capacity_ny = 0;  // nx and ny of the last successful allocation
  int allocated = 0;                     // the creator sets 1 after a successful allocation
  int64_t layer_capacity = 0;            // nodes every present layer buffer holds
  WorkLayerStore layer_store;            // private layer buffers
  SharedMemory mapping_heights, mapping_cells, mapping_lines;  // share mode
};
extern WorkModelRecord WorkModel;

// One row band of the grid offset: rows first_row..end_row - 1, threaded 1 on its own thread.
struct ThreadBand {
  int32_t first_row = 0, end_row = 0, threaded = 0;
};

// Thread counts from [Define] "threadnc" (cutting) and "threadno" (grid offset), and the
// cutting workers of a classic run (engine/cut_workers.h).
struct CutWorkerPoolRecord {
  int cut_threads = 0;       // worker threads besides the GUI thread
  int dilation_bands = 0;    // row bands of the grid offset
  int dilation_threads = 0;
  std::vector<WorkerSlot> slots;          // slot i: thread i's state; the last one inline
  // A split cut's row chunks (chunks_per_slice per slice, in row order), each with its own
  // partial results. A thread takes the next chunk of its own slice's ticket (so that a
  // slice's rows stay in its processor's cache from one cut to the next), then those left
  // in the other slices; `next_chunk` counts the chunks cut.
  std::vector<WorkerSlot> chunks;
  int chunks_per_slice = 4;
  std::vector<SliceTicket> slice_tickets;  // one per slot
  ChunkTicket next_chunk;
  WorkerSlot inline_slot;                 // every row of a cut without slices
  // What the last ensure_mark_room sized the marks for (the row width and the slot and
  // chunk arrays): a cut on the same grid and arrays skips the walk over every slot.
  struct MarkRoom {
    int nx = -1;
    const WorkerSlot* slots = nullptr;
    size_t slot_count = 0;
    const WorkerSlot* chunks = nullptr;
    size_t chunk_count = 0;
    bool operator==(const MarkRoom&) const = default;
  } mark_room;
  std::vector<std::thread> cut_handles;   // the running workers, one per slot but the last
  int active_slices = 0;  // slices of the running pool; 0: every cut runs inline
  // The layout of a cut over the slices: a slice is worth its hand-over only with at least
  // min_slice_nodes nodes of work (fewer slices below, inline through one slice under two
  // such shares); the ends follow the nodes each row walked in the last cut (row_work over
  // rows work_row0..work_row1), equal ends without them. layout_seed non-zero: random ends
  // and every slice used (tests; no layout changes a result).
  int min_slice_nodes = 3000;
  uint32_t layout_seed = 0;
  std::vector<int32_t> row_work;
  int work_row0 = 0, work_row1 = -1;
  // The grid offset's row bands ("threadno" entries each), apart from the cutting workers,
  // which may still stand in a paused run. An exit code is 259 while its band runs, 1 after.
  std::vector<ThreadBand> offset_bands;
  std::vector<std::thread> offset_handles;
  std::unique_ptr<std::atomic<int>[]> offset_exit_codes;
};
extern CutWorkerPoolRecord CutWorkerPool;

// The node picked with the mouse at which a run pauses when it is cut.
struct WatchNodeRecord {
  int64_t node_index = 0;  // node_count + 1: no watch node
  float pick_height = 0.0f;  // its height when picked
  int hit = 0;
};
extern WatchNodeRecord WatchNode;

// The scalars that belong to the undo copy; undo exchanges them with the live values.
struct UndoSnapshotRecord {
  double max_x = 0.0, max_y = 0.0, top_z = 0.0;
  double origin_x = 0.0, origin_y = 0.0, bottom_z = 0.0;
  std::array<double, 3> tool_position{};  // ToolPosition
  std::array<double, 3> total_offset{};   // WorkOffsets.total
  double pitch = 0.0;
  int32_t nx = 0, ny = 0;
  int32_t paint_state = 0;
  int32_t state = 0;
};
extern UndoSnapshotRecord UndoSnapshot;

// How often each buffer was allocated since the program started (for tests).
struct WorkGridAllocCountsRecord {
  int draw_points = 0;
  int coord_table = 0;
  int layers = 0;  // the layer group: screen cache, heights, cells, spares, line numbers
  int row_buffer = 0;
  int side_points_x = 0;
  int side_points_y = 0;
  int basic_model = 0;
};
extern WorkGridAllocCountsRecord WorkGridAllocCounts;
