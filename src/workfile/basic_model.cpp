/*
 * Turns a model file into one height per node of the work grid, kept either as the basic model or,
 * while OpenDialogMode.merge is set, as the merge model. The end of the name picks one of three
 * loaders; each checks the file, then either fills the destination directly when the file's grid
 * is the work's or reads into a temporary array and resamples it. Failures inside the loaders end
 * in refuse, which releases the destination so that no half-filled model stays held.
 * merge_model_into_work is a separate later step that needs a merge array of at least the work's
 * node count.
 */
#include "workfile/basic_model.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "engine/work_grid.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"
#include "workfile/stl_import.h"
#include "workfile/plugin_work.h"
#include "workfile/work_swing.h"

namespace {

constexpr int kProgressByCount = 1;

bool merging() { return OpenDialogMode.merge != 0; }

// tail must be given in capitals: only the letters of s are folded, and only a to z. "part.dmf"
// matches "DMF", and so does "partdmf", since that tail carries no dot.
bool ends_with_nocase(const std::string& s, const char* tail) {
  const std::string t(tail);
  if (s.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = s[s.size() - t.size() + i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != t[i]) return false;
  }
  return true;
}

void show_box(void* window, const std::string& text, const std::string& caption) {
  message_box_owned(window, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity allocated.
void release_destination() {
  if (merging())
    std::vector<float>().swap(MergeModel.heights);
  else
    free_basic_model_heights();
}

// A failure: its box (none for an empty text), the destination released, result 0.
int refuse(void* window, const std::string& text, const std::string& caption) {
  if (!text.empty()) show_box(window, text, caption);
  release_destination();
  return 0;
}

// The model's file did not open (error its errno): not there, or there but no regular file
// (a folder, a device, a pipe), which the box says under its text.
int not_found(void* window, const std::string& name, int error) {
  const std::string text = AppState.english_ui ? "File is not found." : "ファイルが存在しません";
  return refuse(window, error == kNotRegularFile ? text + "\n" + file_error_text(error) : text,
                name);
}

int broken(void* window) {
  return refuse(window, "Broken Data?", AppState.english_ui ? "Warning" : "警告");
}
int destroyed(void* window) { return refuse(window, "Data Destroyed!", "Data error"); }
int no_memory(void* window) {
  return refuse(window, "Memory over!", "Calculation for Basic Model");
}

// A temporary array of count items within the memory left beside the work grid, which
// stays while it is used; false when it cannot be had.
template <class T>
bool alloc_temp(std::vector<T>& v, uint64_t count) {
  // The count is bounded by the int32 maximum before it is multiplied, so the byte product cannot
  // wrap in 64 bits. A count of 0 is refused too, so success always means a non-empty array.
  if (count == 0 || count > uint64_t(std::numeric_limits<int32_t>::max()) ||
      count * sizeof(T) > memory_ceiling_beside_work_grid())
    return false;
  try {
    // The new array is built before the swap, so v keeps its old contents when the allocation
    // throws.
    std::vector<T>(size_t(count)).swap(v);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The destination of the mode: the basic-model heights (kept when already of the node
// count) or a new merge array. nullptr after the "Memory over!" box.
float* prepare_destination(void* window) {
  const int n = WorkModel.node_count;
  if (merging()) {
    // A negative node count becomes 0 here, which alloc_temp refuses, so it ends in the memory
    // box.
    if (!alloc_temp(MergeModel.heights, uint64_t(std::max(n, 0)))) {
      std::vector<float>().swap(MergeModel.heights);
      show_box(window, "Memory over!", "Merge Model");
      return nullptr;
    }
    return MergeModel.heights.data();
  }
  if (!alloc_basic_model_heights()) {
    show_box(window, "Memory over!", "Basic Model");
    return nullptr;
  }
  return BasicModel.heights.data();
}

// sx, sy, origin and pitch describe the source; the target grid is taken from WorkModel, so
// destination must hold its nx * ny nodes.
void resample_onto_work(void* window, int sx, int sy, const double origin[2], double pitch,
                        const float* source, float* destination) {
  const WorkModelRecord& w = WorkModel;
  open_progress_window(window, kProgressByCount, w.node_count, nullptr, "Set Z-Value",
                       "Set Z-Value");
  const double target_origin[2] = {w.origin_x, w.origin_y};
  resample_height_grid(sx, sy, origin, pitch, source, w.nx, w.ny, target_origin, w.pitch,
                       destination);
  close_progress_window();
}

int load_work_model_file(void* window, const std::string& name, float* destination) {
  const WorkModelRecord& w = WorkModel;
  {
    // Opened and closed only to tell a file that cannot be opened from one with bad content: the
    // steps below would report both as broken data.
    BinaryInput test;
    if (!binary_input_open(test, name)) return not_found(window, name, errno);
    binary_input_close(test);
  }
  WorkFileNames.read_path = name;
  BasicModel.was_compressed = is_compressed_file(name);
  std::string read = name;
  if (BasicModel.was_compressed) {
    const int result = decompress_to_temp_dmf(name, read);
    if (result == -1) return refuse(window, "Please run on Windows 8 or later.", "Compressed DMF?");
    // Content that would not fit beside the work is a memory refusal, not a broken file.
    if (result == -3) return no_memory(window);
    if (result != 1) return broken(window);
    WorkFileNames.read_path = read;
  }
  // The stream is closed before the file under it is removed. Without compression read is the
  // user's own file, so the removal must stay tied to was_compressed.
  auto finish = [&] {
    close_dmf();
    if (BasicModel.was_compressed) remove_file(read);
  };
  double origin[3] = {0.0, 0.0, 0.0};
  int nx = 0, ny = 0;
  if (!open_dmf_for_read(read) || !read_dmf_header(origin, &nx, &ny)) {
    finish();
    return broken(window);
  }
  const double file_pitch = DmfStream.header.pitch_repeat;
  // The origin may differ by up to 0.001 but counts and pitch must be equal. An origin 0.0005 off
  // is read straight into the destination; one 0.002 off goes through the resampling.
  const bool same = std::fabs(origin[0] - w.origin_x) <= 0.001 &&
                    std::fabs(origin[1] - w.origin_y) <= 0.001 && nx == w.nx && ny == w.ny &&
                    file_pitch == w.pitch;
  double pitch = 0.0;
  int ok = 0;
  if (same) {
    ok = read_dmf_heights(nx, ny, &pitch, destination);
  } else {
    std::vector<float> source;
    // The product is formed in 64 bits: 50000 by 50000 nodes are 2.5e9, more than an int holds,
    // and alloc_temp then refuses them as a memory failure.
    if (!alloc_temp(source, uint64_t(nx) * uint64_t(ny))) {
      finish();
      return no_memory(window);
    }
    ok = read_dmf_heights(nx, ny, &pitch, source.data());
    if (ok) resample_onto_work(window, nx, ny, origin, pitch, source.data(), destination);
  }
  finish();
  return ok ? 1 : broken(window);
}

int load_stl_model(void* window, const std::string& name, float* destination) {
  {
    BinaryInput test;
    if (!binary_input_open(test, name)) return not_found(window, name, errno);
    binary_input_close(test);
  }
  const int kind = detect_stl_kind(name);
  if (kind == 0) return destroyed(window);
  // Replaces the provisional 2 that load_basic_model set from the name alone.
  BasicModel.kind = kind;
  // A file of that name without one usable facet holds no STL.
  StlExtents extents;
  if (measure_stl_extents(window, kind, name, extents) == 0) return destroyed(window);
  if (!calc_model_z_values(window, destination, kind, name)) return destroyed(window);
  return 1;
}

// Nodes along one side: max(2, trunc(extent / pitch + 1.5)); 0 when no int holds it.
int side_nodes(double low, double high, double pitch) {
  // The 1.5 is one node for the far end plus 0.5 for rounding to the nearest step. An extent of
  // 100 at pitch 0.5 gives 201.5, so 201 nodes; an extent of 10.6 at pitch 1 gives 12.1, so 12. A
  // NaN or infinite result fails the test below and gives 0.
  const double n = std::trunc((high - low) * (1.0 / pitch) + 1.5);
  if (!std::isfinite(n) || n > double(std::numeric_limits<int32_t>::max())) return 0;
  return n < 2.0 ? 2 : int(n);
}

int load_plugin_model(void* window, size_t k, const std::string& name, float* destination) {
  const LoaderPluginTableRecord& t = LoaderPluginTable;
  const WorkModelRecord& w = WorkModel;
  // A slot is usable only with its module and both entry points present, as both are called below.
  if (!t.modules[k] || !t.get_work_size[k] || !t.load_work[k]) return destroyed(window);
  double max_corner[3] = {0.0, 0.0, 0.0}, min_corner[3] = {0.0, 0.0, 0.0};
  double pitch = 0.0;
  t.get_work_size[k](name.c_str(), max_corner, min_corner, &pitch);
  if (!(pitch >= 0.0)) return refuse(window, "", "");  // below 0 (or no number): a cancel
  if (pitch > 0.0 && !dmf_pitch_acceptable(pitch)) return destroyed(window);
  // A pitch of 0 from the size query means the work's own pitch is used.
  if (pitch == 0.0) pitch = w.pitch;
  // Only x and y are checked, since the z corners are not used. The pitch is tested again because
  // it may now be the work's.
  for (int a = 0; a < 2; ++a)
    if (!std::isfinite(max_corner[a]) || !std::isfinite(min_corner[a]) ||
        max_corner[a] < min_corner[a] || !std::isfinite(pitch))
      return destroyed(window);
  // The comparison is exact here, without the 0.001 allowed for work-model files, so the smallest
  // departure leads to resampling.
  const bool same = pitch == w.pitch && min_corner[0] == w.origin_x &&
                    min_corner[1] == w.origin_y && max_corner[0] == w.max_x &&
                    max_corner[1] == w.max_y;
  if (same) {
    // The plug-in is handed an array for cell bytes as well as heights; the bytes are dropped on
    // return, since a model keeps heights only.
    std::vector<uint8_t> cells;
    if (!alloc_temp(cells, uint64_t(w.node_count))) return no_memory(window);
    double given_pitch = w.pitch;
    int32_t nx = w.nx, ny = w.ny;  // copies: nothing is read back
    t.load_work[k](name.c_str(), &given_pitch, &nx, &ny, destination, cells.data(), nullptr);
    // The plug-in wrote straight into the destination, so a height that is not finite must release
    // the whole array, which destroyed does.
    return heights_finite(destination, size_t(w.node_count)) ? 1 : destroyed(window);
  }
  const int nx = side_nodes(min_corner[0], max_corner[0], pitch);
  const int ny = side_nodes(min_corner[1], max_corner[1], pitch);
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  if (nx == 0 || ny == 0 || !alloc_temp(heights, uint64_t(nx) * uint64_t(ny)) ||
      !alloc_temp(cells, uint64_t(nx) * uint64_t(ny)))
    return no_memory(window);
  double given_pitch = pitch;
  int32_t gnx = nx, gny = ny;
  t.load_work[k](name.c_str(), &given_pitch, &gnx, &gny, heights.data(), cells.data(), nullptr);
  if (!heights_finite(heights.data(), heights.size())) return destroyed(window);
  resample_onto_work(window, nx, ny, min_corner, pitch, heights.data(), destination);
  return 1;
}

}  // namespace

int load_basic_model(void* window, const std::string& name) {
  trace_event("basic-model:load");
  const WorkModelRecord& w = WorkModel;
  // Returns before any destination is prepared and without a box, so heights held from before stay
  // as they are.
  if (w.state <= 0 || !w.heights || w.nx < 2 || w.ny < 2) return 0;
  float* destination = prepare_destination(window);
  if (!destination) return 0;
  BasicModel.kind = 0;
  int kind = 0;
  // The fixed endings are tested before the plug-in slots, so a plug-in that also matches "DMF" or
  // "STL" names is not asked.
  if (ends_with_nocase(name, "DMF") || ends_with_nocase(name, ".DMFZ"))
    kind = 1;
  else if (ends_with_nocase(name, "STL"))
    kind = 2;
  else if (const int slot = match_loader_plugin_slot(name); slot >= 0)
    kind = 6 + slot;
  if (kind == 0) return destroyed(window);
  BasicModel.kind = kind;
  int result = 0;
  if (kind == 1)
    result = load_work_model_file(window, name, destination);
  else if (kind == 2)
    result = load_stl_model(window, name, destination);
  else
    result = load_plugin_model(window, size_t(kind - 6), name, destination);
  // ensure_basic_model relies on this note to tell whether the held heights fit the work grid. A
  // merge array must not change it.
  if (result == 1 && !merging()) note_basic_model_grid();
  return result;
}

int ensure_basic_model(void* window) {
  if (BasicModel.file_name.empty()) return 0;
  if (basic_model_on_work_grid()) return 1;
  // Released first because load_basic_model can return before touching its destination, and
  // heights made for another grid would then stay held.
  free_basic_model_heights();
  return load_basic_model(window, BasicModel.file_name);
}

void merge_model_into_work(int mode) {
  WorkModelRecord& w = WorkModel;
  const size_t n = size_t(std::max(w.node_count, 0));
  if (!w.heights || MergeModel.heights.size() < n) return;
  const float* m = MergeModel.heights.data();
  // State 2 also matters for saving: work_header derives the layout from it, and state 1 would
  // store node 0 for the whole grid.
  auto take = [&](size_t i) {
    w.heights[i] = m[i];
    if (w.cells) w.cells[i] = 0;
    if (w.line_numbers) w.line_numbers[i] = 0;
    w.state = 2;
  };
  // Raising can only lift the top, so it is followed node by node: work 5 and model 7 give 7, and
  // a top of 6 becomes 7. Nodes at -100000 do not rise above the work and change nothing.
  if (mode > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (w.heights[i] < m[i]) {
        take(i);
        if (m[i] > w.top_z) w.top_z = m[i];
      }
    }
  } else {
    // A model height under the bottom is skipped, not clamped: with bottom 0, work 5 and model 3
    // give 3, but model -2 leaves 5.
    for (size_t i = 0; i < n; ++i)
      if (w.heights[i] > m[i] && !(m[i] < w.bottom_z)) take(i);
    // Lowering may have cut the highest node, so the top is searched anew over the whole grid.
    double top = -999999.0;
    for (size_t i = 0; i < n; ++i)
      if (w.heights[i] > top) top = w.heights[i];
    w.top_z = top;
  }
  WorkBox.zmax = w.top_z;
}
