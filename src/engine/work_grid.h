// Memory of the work grid: the three layers (heights, cell bytes, line numbers), the undo
// buffers, the buffers kept beside the grid (screen cache, coordinate table, point lists,
// row buffer) and the basic model's heights. Buffers only grow; each is reallocated only
// when its own rule says the requested size needs it. In share mode the main height and
// cell layers and the line numbers are named shared memory objects
// "/<SHARE NAME>_TOP", "_TOPC" and "_TOPN".
#pragma once
#include <cstdint>
#include <string>

// (Re)allocates what WorkModel.nx, ny need; the current layers become the main buffers
// whenever those are (re)allocated. With fill_coords 1 fills coord_table with k * pitch.
// The layers are not initialised. Returns 1; or 0 after free_work_grid when nx or ny is
// below 2, the node count exceeds INT32_MAX, the grid would exceed the memory ceiling, or
// a buffer, object or mapping cannot be had.
int alloc_work_grid(int fill_coords);
// Why the last alloc_work_grid failed when memory alone was not the reason: in share mode a
// refused SHARE NAME or a shared object that could not be made or mapped ("shared work
// grid SHARE NAME \"../x\" refused: only 1 to 35 of A-Z, a-z, 0-9, _ and - are
// accepted"); "" otherwise, and after clear_work_grid_failure (a command that may fail
// before it allocates clears it first).
const std::string& work_grid_failure();
void clear_work_grid_failure();
// Releases every buffer that the requested nx and ny outgrow (called by alloc_work_grid).
void free_grown_work_grid_parts();
// Releases every buffer, unmaps, closes and unlinks the shared objects, nulls every layer
// pointer; WorkModel.state and WorkModel.allocated become 0.
void free_work_grid();
// Bytes of work-grid memory for the memory display; 0 while WorkModel.state is 0.
uint64_t work_grid_bytes();

// BasicModel.heights sized to WorkModel.node_count (kept when it already is). 1, or 0
// with no basic model when the memory cannot be had.
int alloc_basic_model_heights();
// Frees the heights and forgets the grid they were made for.
void free_basic_model_heights();
// The heights now belong to the current work grid (nx, ny, origin, pitch).
void note_basic_model_grid();
// 1 when the heights exist and were made for the current work grid (an undo across a
// thinning or a trim changes the grid under them), else 0.
int basic_model_on_work_grid();

// The most memory a grid may take; a request above it fails like an out-of-memory
// allocation (Linux would otherwise promise the memory and kill the program later): the
// memory this process can still have (the system's available memory, the room below its
// address-space and data limits; the physical memory when none of them is known) plus
// what the grid's buffers hold now (a new grid reuses or frees them first), and at most
// "MEMORY LIMIT" when that is set. Read afresh on every call.
uint64_t work_grid_memory_ceiling();
// The same for a buffer taken while the grid stays (the basic model's heights, a
// decompressed file): without what the grid holds.
uint64_t memory_ceiling_beside_work_grid();
// Test seam: both ceilings are bytes (0 returns them to the figures above).
void set_work_grid_memory_ceiling(uint64_t bytes);
// Bytes alloc_work_grid would take for nx by ny nodes under the current settings (the
// figure it checks against the ceiling).
uint64_t work_grid_bytes_for(uint64_t nx, uint64_t ny);
