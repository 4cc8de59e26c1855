// STL import: the kind of a file (2 text, 3 binary little-endian, 4 binary big-endian, 0
// none), the extents pass that sizes a new work, and the rasteriser that puts the highest
// facet of every grid node into a height array. Every pass streams the file; a facet with a
// value that is no finite float32 (also once turned by a swing), fewer than three vertices
// or a vertex line of fewer than three numbers is skipped in every pass, so that every
// height is a finite number. The axis swing is applied while OpenDialogMode.rotary is set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

int detect_stl_kind(const std::string& path);
// Reverses the byte order of count 32-bit words in place.
void swap_word_order(void* words, size_t count);
// 1 the point lies within 0.01 of a vertex, 2 on an edge, 3 inside, 0 outside (in XY).
int point_in_triangle_xy(const double triangle[3][3], const double point[2]);
int is_degenerate_triangle(const float vertices[9]);
int is_degenerate_triangle_double(const double vertices[3][3]);

// The box of a file's facets and the grid it gives at the pitch rule.
struct StlExtents {
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  double pitch = 0.0;
  int nx = 0, ny = 0;
};
// The extents pass. 1 with the box and the grid in out; 0 the file holds no usable vertex
// or cannot be read ("Data Destroyed!"); -1 the grid does not fit in an int or beyond the
// memory ceiling ("Memory over!"); -4 a usable vertex lies beyond the length range in X or
// Y or above 99999.999 ("Broken Data?" for a work). WorkBox, the pitch settings and the model stay as they
// were whatever the result.
// The progress display "Checking Min-Max" shows while it reads (with "PROGRESS BAR" on).
int measure_stl_extents(void* window, int kind, const std::string& path, StlExtents& out);
// Sets every node of destination (the work grid's node count) to floor, then rasterises
// the facets, adding the bytes it reads to a progress display its caller opened. 1, or 0
// when the file cannot be opened.
int rasterize_stl_to_heights(void* window, int kind, const std::string& path,
                             float* destination, double floor);
// Into the work heights with the bottom as floor; afterwards low_z is the bottom, state 2.
// Progress "Calculating Z-Value"; the model's "Calculating Basic Z-Value" or "Calculating
// Merge Z-Value".
int calc_stl_z_values(void* window, int kind, const std::string& path);
// Into a basic-model array (floor -100000) or, with OpenDialogMode.merge, a merge-model
// array (the work's bottom as floor) on the work grid.
int calc_model_z_values(void* window, float* destination, int kind, const std::string& path);
// Fills single-node pits of the work heights along the rows, then along the columns.
void fill_height_map_gaps();
// Draws every facet's outline in pure red over the view (nothing without a window).
void draw_stl_outline(int kind, const std::string& path);

// The whole work load of an STL file of a known kind: extents, grid, heights. 1 loaded;
// 0 refused with nothing changed ("Data Destroyed!" / "Data error"); -1 the grid would not
// fit in an int or the memory ceiling ("Memory over! Try again!" / "Work Size"; nothing
// changed); -3 the allocation itself failed (the same box; no model remains); -4 a vertex
// lies beyond the length range in X or Y or above 99999.999 ("Broken Data?" / "Warning";
// nothing changed). With
// "PROGRESS BAR" on, each pass shows its progress over the file's bytes, owned by window
// (the main window when null).
int read_stl_work(const std::string& path, int kind, void* window = nullptr);
