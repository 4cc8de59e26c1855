/*
 * Sizes, allocates and frees the buffers of the work grid and of the basic model's heights. A
 * request is checked against a memory ceiling, compared with the capacities of the last success,
 * and only outgrown or missing buffers are made anew, the old ones being freed first. WorkModel
 * holds it all: vectors, plain layer pointers, and the stores or shared mappings that own what the
 * pointers show. A failure on the way frees the whole grid, so callers get either a complete set
 * of buffers or none.
 */
#include "engine/work_grid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/grid_tops.h"
#include "engine/outbound.h"
#include "platform/processors.h"
#include "platform/shared_memory.h"
#include "platform/system_info.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

uint64_t g_ceiling = 0;  // test seam; 0: the figures of the process and the setting
// Why the last alloc_work_grid failed when memory alone was not the reason; rewritten by
// every allocation.
std::string g_failure;

constexpr const char* kHeightsSuffix = "_TOP";
constexpr const char* kCellsSuffix = "_TOPC";
constexpr const char* kLinesSuffix = "_TOPN";

// Bytes of the grid at nx by ny with the layers of the data level, basic model excluded:
// heights, cells and screen cache 9 per node, the coordinate table, the row buffer and
// side_points_x (12 nx + 16), side_points_y (8 ny + 16), the draw points.
uint64_t grid_bytes(uint64_t nx, uint64_t ny) {
  // Per node 4 bytes of height, 1 of cell and 4 of screen cache make the 9. The 56 is 16 + 16 for
  // the two side point arrays and 24 for three extra draw points. At 1000 by 500 without optional
  // layers: 4,500,000 + 8,000 + 12,000 + 4,000 + 8,000 + 56 = 4,532,056.
  const uint64_t n = nx * ny, m = std::max(nx, ny);
  uint64_t bytes = 9 * n + 8 * m + 12 * nx + 8 * ny + 8 * std::max<uint64_t>(m, 300) + 56;
  if (DmfDataSettings.keep_undo_copy) bytes += 5 * n;
  if (DmfDataSettings.keep_line_numbers) bytes += 4 * n;
  return bytes;
}

// Which buffers the requested size makes (re)allocate, by the rules of each buffer.
struct Needs {
  bool draw_points, coord_table, layers, row_buffers, side_points_y;
};

// Layers depend on the node count alone, the other buffers on a side. Going from 400 x 300 to 300
// x 400 remakes just side_points_y (400 > 300); the layers still fit. Draw points have room for
// 300 from the start, so smaller grids never outgrow them.
Needs needs_for(bool fresh) {
  const WorkModelRecord& w = WorkModel;
  const uint64_t nx = uint64_t(std::max(w.nx, 0)), ny = uint64_t(std::max(w.ny, 0));
  const uint64_t cx = uint64_t(std::max(w.capacity_nx, 0));
  const uint64_t cy = uint64_t(std::max(w.capacity_ny, 0));
  const uint64_t m = std::max(nx, ny), c = std::max(cx, cy);
  // A data-level buffer that is missing also makes the group reallocate.
  const bool missing = (DmfDataSettings.keep_undo_copy && !w.heights_spare) ||
                       (DmfDataSettings.keep_line_numbers && !w.line_numbers);
  return {fresh || (m > c && m > 300), fresh || m > c, fresh || nx * ny > cx * cy || missing,
          fresh || nx > cx, fresh || ny > cy};
}

template <class T>
void release_vector(std::vector<T>& v) {
  // Swapping with an empty vector gives the storage back; clear() would keep the capacity, which
  // held_grid_bytes counts.
  std::vector<T>().swap(v);
}

template <class T>
bool alloc_vector(std::vector<T>& v, uint64_t count, int& counter) {
  // The new vector is complete before the swap, so a failure leaves v as it was. Until the swap is
  // over, old and new storage exist together unless the caller released v first.
  try {
    std::vector<T>(size_t(count)).swap(v);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  ++counter;
  return true;
}

std::string share_object_name(const char* suffix) {
  return "/" + DmfDataSettings.share_name + suffix;
}

void log_share_failure(const std::string& what, const std::string& why) {
  g_failure = "shared work grid " + what + " refused: " + why;
  write_log_line(("Shared work grid " + what + " refused: " + why + "\n").c_str());
}

// A layer of n elements: private memory, or in share mode (when the layer has a mapping)
// the shared object named by the share name and the suffix. Null when it cannot be had.
template <class T>
T* alloc_layer(uint64_t n, std::unique_ptr<T[]>& store, SharedMemory* mapping,
               const char* suffix) {
  // In share mode the mapping owns the memory and store stays empty; otherwise store owns it. Both
  // kinds must go back through release_layer.
  if (mapping && DmfDataSettings.share_mode) {
    const std::string& base = DmfDataSettings.share_name;
    if (!shared_memory_base_name_ok(base)) {
      log_share_failure("SHARE NAME \"" + base + "\"",
                        "only 1 to 35 of A-Z, a-z, 0-9, _ and - are accepted");
      return nullptr;
    }
    std::string error;
    const std::string name = share_object_name(suffix);
    if (!shared_memory_open(name, n * sizeof(T), *mapping, &error)) {
      log_share_failure("\"" + name + "\"", error);
      return nullptr;
    }
    return static_cast<T*>(mapping->view);
  }
  try {
    // The elements are not initialised, so a private layer holds arbitrary values until someone
    // writes it.
    store = std::make_unique_for_overwrite<T[]>(size_t(n));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return store.get();
}

template <class T>
void release_layer(T*& layer, std::unique_ptr<T[]>& store, SharedMemory* mapping) {
  if (mapping) shared_memory_close(*mapping);
  store.reset();
  layer = nullptr;
}

void release_line_numbers() {
  WorkModelRecord& w = WorkModel;
  release_layer(w.line_numbers, w.layer_store.line_numbers, &w.mapping_lines);
}

void release_spares() {
  WorkModelRecord& w = WorkModel;
  // The working pointers may be on the spare layers. They must move to the main ones before the
  // spares are freed, or they would dangle; the contents are not copied across.
  if (w.heights == w.heights_spare) w.heights = w.heights_main;
  if (w.cells == w.cells_spare) w.cells = w.cells_main;
  release_layer(w.cells_spare, w.layer_store.cells_spare, nullptr);
  release_layer(w.heights_spare, w.layer_store.heights_spare, nullptr);
}

void release_layer_group() {
  WorkModelRecord& w = WorkModel;
  release_line_numbers();
  release_spares();
  release_layer(w.cells_main, w.layer_store.cells_main, &w.mapping_cells);
  release_layer(w.heights_main, w.layer_store.heights_main, &w.mapping_heights);
  w.heights = nullptr;
  w.cells = nullptr;
  w.layer_capacity = 0;
  release_node_screen_cache();
}

bool alloc_layer_group(uint64_t n) {
  WorkModelRecord& w = WorkModel;
  WorkLayerStore& s = w.layer_store;
  // Counts attempts, whereas alloc_vector counts successes. When a step below fails, the layers
  // already made stay in place for the caller to free through fail_allocation.
  ++WorkGridAllocCounts.layers;
  if (!alloc_node_screen_cache(n)) return false;
  w.heights = w.heights_main = alloc_layer(n, s.heights_main, &w.mapping_heights, kHeightsSuffix);
  if (!w.heights_main) return false;
  w.cells = w.cells_main = alloc_layer(n, s.cells_main, &w.mapping_cells, kCellsSuffix);
  if (!w.cells_main) return false;
  if (DmfDataSettings.keep_undo_copy) {
    w.heights_spare = alloc_layer(n, s.heights_spare, nullptr, "");
    if (!w.heights_spare) return false;
    w.cells_spare = alloc_layer(n, s.cells_spare, nullptr, "");
    if (!w.cells_spare) return false;
  }
  if (DmfDataSettings.keep_line_numbers) {
    w.line_numbers = alloc_layer(n, s.line_numbers, &w.mapping_lines, kLinesSuffix);
    if (!w.line_numbers) return false;
  }
  // Set last, and it is the real size of the layers: a later smaller grid that reuses them leaves
  // it unchanged.
  w.layer_capacity = int64_t(n);
  return true;
}

int fail_allocation() {
  free_work_grid();
  return 0;
}

template <class T>
uint64_t vector_bytes(const std::vector<T>& v) {
  return uint64_t(v.capacity()) * sizeof(T);
}

// Bytes the grid's buffers hold now (shared layers included: they are memory too).
uint64_t held_grid_bytes() {
  // Measured from the buffers themselves, not from nx and ny, because reused buffers can be larger
  // than the present grid needs.
  const WorkModelRecord& w = WorkModel;
  uint64_t per_node = 0;
  if (w.heights_main) per_node += sizeof(float);
  if (w.cells_main) per_node += 1;
  if (w.heights_spare) per_node += sizeof(float);
  if (w.cells_spare) per_node += 1;
  if (w.line_numbers) per_node += sizeof(int32_t);
  return uint64_t(std::max<int64_t>(w.layer_capacity, 0)) * per_node +
         node_screen_cache_bytes() + vector_bytes(w.draw_points) +
         vector_bytes(w.coord_table) + vector_bytes(w.row_buffer) +
         vector_bytes(w.side_points_x) + vector_bytes(w.side_points_y);
}

// The memory the process can still have: the physical memory when nothing else is known.
uint64_t memory_room_now() {
  // The largest uint64_t stands for "not known". If the physical memory is unknown too (0), that
  // value is returned and acts as no limit.
  const uint64_t room = process_memory_available();
  if (room != std::numeric_limits<uint64_t>::max()) return room;
  const uint64_t physical = physical_memory_bytes();
  return physical ? physical : room;
}

// "MEMORY LIMIT" in bytes; no limit when it is not above 0.
uint64_t setting_limit() {
  const int mb = DefineSettings.memory_limit_mb;
  return mb > 0 ? uint64_t(mb) << 20 : std::numeric_limits<uint64_t>::max();
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  // The room may already be the largest value; a plain sum would wrap to a small number and refuse
  // every grid.
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

}  // namespace

void set_work_grid_memory_ceiling(uint64_t bytes) { g_ceiling = bytes; }

uint64_t work_grid_bytes_for(uint64_t nx, uint64_t ny) { return grid_bytes(nx, ny); }

uint64_t work_grid_memory_ceiling() {
  if (g_ceiling) return g_ceiling;
  // What the grid holds counts as available, since a new grid reuses or replaces it. With 300 MB
  // of room, 200 MB held and a limit of 400 MB, the ceiling is 400 MB.
  return std::min(setting_limit(), saturating_add(memory_room_now(), held_grid_bytes()));
}

uint64_t memory_ceiling_beside_work_grid() {
  if (g_ceiling) return g_ceiling;
  // Held bytes are left out here: the block asked about must fit while the grid stays allocated.
  return std::min(setting_limit(), memory_room_now());
}

const std::string& work_grid_failure() { return g_failure; }

void clear_work_grid_failure() { g_failure.clear(); }

int alloc_work_grid(int fill_coords) {
  WorkModelRecord& w = WorkModel;
  g_failure.clear();
  forget_grid_tops();
  if (w.nx < 2 || w.ny < 2) return fail_allocation();
  const uint64_t nx = uint64_t(w.nx), ny = uint64_t(w.ny), n = nx * ny;
  const uint64_t m = std::max(nx, ny);
  // Node numbers must fit a 32-bit int: 46340 x 46340 passes, 46341 x 46341 does not.
  if (n > uint64_t(std::numeric_limits<int32_t>::max())) return fail_allocation();
  if (grid_bytes(nx, ny) > work_grid_memory_ceiling()) return fail_allocation();

  const bool fresh = w.allocated == 0;
  // Outgrown buffers go before new ones are made, so both sets never take memory at once. The
  // capacities stay untouched, so needs_for below still asks for the same buffers.
  if (!fresh) free_grown_work_grid_parts();
  // Buffers of a data level that is no longer kept go (the level changes only without a
  // work, so nothing is lost).
  if (!DmfDataSettings.keep_line_numbers) release_line_numbers();
  if (!DmfDataSettings.keep_undo_copy) release_spares();
  const Needs need = needs_for(fresh);
  WorkGridAllocCountsRecord& count = WorkGridAllocCounts;

  if (need.draw_points &&
      !alloc_vector(w.draw_points, std::max<uint64_t>(m, 300) + 3, count.draw_points))
    return fail_allocation();
  if (need.coord_table && !alloc_vector(w.coord_table, m, count.coord_table))
    return fail_allocation();
  if (need.layers) {
    release_layer_group();
    if (!alloc_layer_group(n)) return fail_allocation();
  }
  if (need.row_buffers) {
    if (!alloc_vector(w.row_buffer, nx, count.row_buffer)) return fail_allocation();
    if (!alloc_vector(w.side_points_x, nx + 2, count.side_points_x)) return fail_allocation();
  }
  if (need.side_points_y && !alloc_vector(w.side_points_y, ny + 2, count.side_points_y))
    return fail_allocation();

  // These are the requested sizes, not the buffers' real ones. After a shrink, later growth may
  // reallocate sooner than necessary, but never too late.
  w.capacity_nx = w.nx;
  w.capacity_ny = w.ny;
  if (fill_coords == 1) {
    // A reused table can be longer than m; entries past it keep their old values. At pitch 0.5,
    // entry 3 becomes 1.5.
    const size_t k_end = std::min<size_t>(size_t(m), w.coord_table.size());
    for (size_t k = 0; k < k_end; ++k) w.coord_table[k] = double(k) * w.pitch;
  }
  return 1;
}

void free_grown_work_grid_parts() {
  WorkModelRecord& w = WorkModel;
  const Needs need = needs_for(false);
  if (need.side_points_y) release_vector(w.side_points_y);
  if (need.row_buffers) {
    release_vector(w.side_points_x);
    release_vector(w.row_buffer);
  }
  if (need.layers) release_layer_group();
  if (need.coord_table) release_vector(w.coord_table);
  if (need.draw_points) release_vector(w.draw_points);
}

void free_work_grid() {
  WorkModelRecord& w = WorkModel;
  forget_grid_tops();
  release_vector(w.side_points_x);
  release_vector(w.side_points_y);
  release_vector(w.row_buffer);
  release_layer_group();
  release_vector(w.coord_table);
  release_vector(w.draw_points);
  // The names are removed after the mappings are closed, under the same name test alloc_layer
  // applies before it creates them.
  if (DmfDataSettings.share_mode && shared_memory_base_name_ok(DmfDataSettings.share_name))
    for (const char* suffix : {kHeightsSuffix, kCellsSuffix, kLinesSuffix})
      shared_memory_unlink(share_object_name(suffix));
  w.state = 0;
  // Makes the next alloc_work_grid a fresh one, which ignores the old capacities still in the
  // record.
  w.allocated = 0;
}

uint64_t work_grid_bytes() {
  const WorkModelRecord& w = WorkModel;
  if (w.state == 0 || w.nx < 1 || w.ny < 1) return 0;
  const uint64_t nx = uint64_t(w.nx), ny = uint64_t(w.ny);
  uint64_t bytes = grid_bytes(nx, ny);
  if (!BasicModel.heights.empty()) bytes += 4 * nx * ny;
  return bytes;
}

int alloc_basic_model_heights() {
  const int n = WorkModel.node_count;
  // Only the node count decides on reuse, and the old heights stay in it. A 300 x 400 model
  // therefore passes for 400 x 300; basic_model_on_work_grid tells them apart.
  if (!BasicModel.heights.empty() && BasicModel.node_count == n) return 1;
  free_basic_model_heights();
  if (n < 1 || 4 * uint64_t(n) > memory_ceiling_beside_work_grid() ||
      !alloc_vector(BasicModel.heights, uint64_t(n), WorkGridAllocCounts.basic_model))
    return 0;
  BasicModel.node_count = n;
  return 1;
}

void free_basic_model_heights() {
  release_vector(BasicModel.heights);
  BasicModel.node_count = 0;
  BasicModel.grid_nx = BasicModel.grid_ny = 0;
}

void note_basic_model_grid() {
  const WorkModelRecord& w = WorkModel;
  BasicModel.grid_nx = w.nx;
  BasicModel.grid_ny = w.ny;
  BasicModel.grid_origin_x = w.origin_x;
  BasicModel.grid_origin_y = w.origin_y;
  BasicModel.grid_pitch = w.pitch;
}

int basic_model_on_work_grid() {
  const WorkModelRecord& w = WorkModel;
  const BasicModelRecord& b = BasicModel;
  // Origin and pitch are compared exactly, so even a tiny shift of the grid since
  // note_basic_model_grid gives 0.
  return !b.heights.empty() && w.nx >= 2 && w.ny >= 2 && b.node_count == w.node_count &&
                 b.heights.size() >= size_t(w.nx) * size_t(w.ny) && b.grid_nx == w.nx &&
                 b.grid_ny == w.ny && b.grid_origin_x == w.origin_x &&
                 b.grid_origin_y == w.origin_y && b.grid_pitch == w.pitch
             ? 1
             : 0;
}
