// The grid offset: tables of the disc and the ball, row bands on threads, the wait loop.
#include "engine/surface_offset.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/outbound.h"
#include "platform/threads.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"

namespace {

constexpr float kNoData = -100000.0f;
constexpr int kStillActive = 259;

// What every band reads: filled before any band starts.
struct DilationJob {
  std::vector<int32_t> half_width, neg_half_width;
  int32_t radius_nodes = 0;
  float* output = nullptr;
  const float* input = nullptr;
  std::vector<float> ball_rise;  // (d + 1) * (d + 1), row t then column j
  float radius = 0.0f;
  int ball = 1;
  int nx = 0, ny = 0;
  std::atomic<int> stop{0};          // set by the GUI thread on Esc; tested per row
  std::atomic<int64_t> rows_done{0};  // rows the threaded bands finished
  std::mutex end_mutex;                // guards the bands' exit codes for the wait loop
  std::condition_variable end_signal;
};

DilationJob* g_job = nullptr;
int g_fail_allocations = 0;

bool allocation_refused() {
  if (g_fail_allocations > 0) {
    --g_fail_allocations;
    return true;
  }
  return false;
}

// One node of the ball kind: the highest (r > 0) or lowest (r <= 0) point over the window.
float ball_node(const DilationJob& job, int i, int j, float f) {
  const int d = job.radius_nodes, last_row = job.ny - 1, last_col = job.nx - 1;
  const float r = job.radius;
  float g = f + r;
  const int k0 = std::max(0, i - d), k1 = std::min(i + d, last_row);
  for (int k = k0; k <= k1; ++k) {
    const int t = k < i ? i - k : k - i;
    const int l0 = std::max(0, j + job.neg_half_width[size_t(t)]);
    const int l1 = std::min(j + job.half_width[size_t(t)], last_col);
    const float* row = job.input + int64_t(k) * job.nx;
    const float* rise = job.ball_rise.data() + size_t(t) * size_t(d + 1);
    if (r > 0.0f) {
      for (int l = l0; l <= l1; ++l) {
        const float c = row[l];
        if (c <= f) continue;
        const float c2 = c + rise[l < j ? j - l : l - j];
        if (c2 > g) {
          g = c2;
          f = c2 - r;
        }
      }
    } else {
      for (int l = l0; l <= l1; ++l) {
        const float c = row[l];
        if (c >= f) continue;
        const float c2 = c + rise[l < j ? j - l : l - j];
        if (c2 < g) {
          g = c2;
          f = c2 - r;
        }
      }
    }
  }
  return g;
}

// One node of the plain kind: the highest (r > 0) or lowest height of the disc.
float plain_node(const DilationJob& job, int i, int j, float f) {
  const int d = job.radius_nodes, last_row = job.ny - 1, last_col = job.nx - 1;
  const bool up = job.radius > 0.0f;
  const int k0 = std::max(0, i - d), k1 = std::min(i + d, last_row);
  for (int k = k0; k <= k1; ++k) {
    const int t = k < i ? i - k : k - i;
    const int l0 = std::max(0, j + job.neg_half_width[size_t(t)]);
    const int l1 = std::min(j + job.half_width[size_t(t)], last_col);
    const float* row = job.input + int64_t(k) * job.nx;
    for (int l = l0; l <= l1; ++l) f = up ? std::max(f, row[l]) : std::min(f, row[l]);
  }
  return f;
}

// A band's thread: its rows, then exit code 1 and a signal to the wait loop.
void band_thread(void* arg) {
  ThreadBand* band = static_cast<ThreadBand*>(arg);
  dilate_rows_worker(band);
  const size_t i = size_t(band - CutWorkerPool.offset_bands.data());
  {
    std::lock_guard<std::mutex> lock(g_job->end_mutex);
    CutWorkerPool.offset_exit_codes[i].store(1, std::memory_order_release);
  }
  g_job->end_signal.notify_all();
}

// Builds the tables; false when their memory cannot be had.
bool build_job(DilationJob& job, float* output, const float* input, float r) {
  const WorkModelRecord& w = WorkModel;
  job.output = output;
  job.input = input;
  job.radius = r;
  job.ball = WorkEditSettings.offset_direction == 1;
  job.nx = w.nx;
  job.ny = w.ny;
  const double ar = std::fabs(double(r));
  const double dd = w.pitch > 0.0 ? std::trunc(ar / w.pitch) : 0.0;
  // A radius of more nodes than the grid has reaches no farther than the grid.
  const int d = std::clamp(grid_index(dd), 0, std::max(w.nx, w.ny));
  job.radius_nodes = d;
  const double q = w.pitch_squared > 0.0 ? std::trunc(double(r) * double(r) / w.pitch_squared)
                                         : 0.0;
  if (allocation_refused()) return false;
  try {
    job.half_width.assign(size_t(d) + 1, 0);
    job.neg_half_width.assign(size_t(d) + 1, 0);
    job.ball_rise.assign((size_t(d) + 1) * (size_t(d) + 1), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int t = 0; t <= d; ++t) {
    const double rest = q - double(t) * t;
    // Held to d before the conversion: a radius of many pitches has a root past the int range.
    const int hw = rest > 0.0 ? int(std::min(std::sqrt(rest), double(d))) : 0;
    job.half_width[size_t(t)] = hw;
    job.neg_half_width[size_t(t)] = -hw;
    for (int j = 0; j <= hw; ++j) {
      const double s2 = (double(t) * t + double(j) * j) * w.pitch_squared;
      const double r2 = double(r) * double(r);
      float rise = 0.0f;
      if (r2 > 0.0 && s2 <= r2) rise = float(double(r) * std::sqrt(1.0 - s2 / r2));
      job.ball_rise[size_t(t) * size_t(d + 1) + size_t(j)] = rise;
    }
  }
  return true;
}

// The GUI thread's part of a wait turn: progress for the rows the bands finished since
// the last turn, and the pump. Commands, drops and closes the pump takes are kept for the
// main loop while the offset runs (a load or a close would free the grid).
void gui_turn(int64_t& rows_reported) {
  if (DefineSettings.progress_bar) {
    const int64_t done = g_job->rows_done.load(std::memory_order_relaxed);
    for (int64_t k = (done - rows_reported) * g_job->nx; k > 0; --k) step_progress();
    rows_reported = done;
    update_progress(0);
  }
  pump_messages();
}

}  // namespace

void offset_inject_alloc_failure(int n) { g_fail_allocations = n; }

void offset_band_rows(int ny, int i, int n, int& first_row, int& end_row) {
  first_row = int(int64_t(ny) * i / n);
  end_row = int(int64_t(ny) * (i + 1) / n);
}

void dilate_rows_worker(ThreadBand* band) {
  DilationJob& job = *g_job;
  for (int i = band->first_row; i < band->end_row; ++i) {
    if (job.stop.load(std::memory_order_relaxed)) break;
    const float* in = job.input + int64_t(i) * job.nx;
    float* out = job.output + int64_t(i) * job.nx;
    for (int j = 0; j < job.nx; ++j) {
      const float f = in[j];
      if (f <= kNoData) continue;
      out[j] = job.ball ? ball_node(job, i, j, f) : plain_node(job, i, j, f);
    }
    if (band->threaded) {
      job.rows_done.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    if (DefineSettings.progress_bar) {
      for (int j = 0; j < job.nx; ++j) step_progress();
      update_progress(0);
    }
    pump_messages();
    if (long_work_escape_pressed()) {
      job.stop.store(1, std::memory_order_relaxed);
      break;
    }
  }
}

int dilate_height_map_threaded(float* output, const float* input, float r) {
  CutWorkerPoolRecord& pool = CutWorkerPool;
  DilationJob job;
  if (!build_job(job, output, input, r)) return 0;
  const int ny = WorkModel.ny;
  int n = std::max(0, pool.dilation_bands);
  if (n > 0 && (int(pool.offset_bands.size()) < n || int(pool.offset_handles.size()) < n ||
                !pool.offset_exit_codes))
    n = 0;  // the band arrays were not had at start-up: one band on this thread
  g_job = &job;
  keep_commands_during_long_work(1);
  if (n == 0) {
    ThreadBand band{0, ny, 0};
    dilate_rows_worker(&band);
  } else {
    std::vector<int> not_started;
    for (int i = 0; i < n; ++i) {
      ThreadBand& band = pool.offset_bands[size_t(i)];
      offset_band_rows(ny, i, n, band.first_row, band.end_row);
      band.threaded = 1;
      pool.offset_exit_codes[size_t(i)].store(kStillActive);
      if (!start_thread(pool.offset_handles[size_t(i)], band_thread, &band)) {
        pool.offset_exit_codes[size_t(i)].store(1);
        band.threaded = 0;
        not_started.push_back(i);
      }
    }
    if (!not_started.empty())
      write_log_line("A grid-offset band could not be started; it runs on the GUI thread.\n");
    // The wait loop: at most 100 ms on the bands' ends, then progress, the pump and Esc.
    // Esc raises the stop flag, which every band tests per row; the loop then waits for
    // the bands to leave.
    int64_t rows_reported = 0;
    for (;;) {
      bool all_done;
      {
        std::unique_lock<std::mutex> lock(job.end_mutex);
        all_done = job.end_signal.wait_for(lock, std::chrono::milliseconds(100), [&] {
          for (int i = 0; i < n; ++i)
            if (pool.offset_exit_codes[size_t(i)].load(std::memory_order_acquire) ==
                kStillActive)
              return false;
          return true;
        });
      }
      if (all_done) break;
      gui_turn(rows_reported);
      if (!job.stop.load(std::memory_order_relaxed) && long_work_escape_pressed())
        job.stop.store(1, std::memory_order_relaxed);
    }
    for (int i = 0; i < n; ++i) join_thread(pool.offset_handles[size_t(i)]);
    for (int i : not_started) {
      if (job.stop.load()) break;
      dilate_rows_worker(&pool.offset_bands[size_t(i)]);
    }
  }
  keep_commands_during_long_work(0);
  g_job = nullptr;
  return 1;
}

int dilate_height_map(float* heights, float r) {
  const size_t n = size_t(std::max(0, WorkModel.node_count));
  std::unique_ptr<float[]> copy;
  if (!allocation_refused()) copy.reset(new (std::nothrow) float[n]);
  if (!copy) {
    report_long_work_memory_over();
    return 0;
  }
  std::memcpy(copy.get(), heights, n * sizeof(float));
  if (!dilate_height_map_threaded(heights, copy.get(), r)) {
    report_long_work_memory_over();
    return 0;
  }
  return 1;
}

int offset_work_surface(float r) {
  WorkModelRecord& w = WorkModel;
  if (!w.heights || w.node_count <= 0) return 0;
  const size_t n = size_t(w.node_count);
  // The input is the undo copy just taken: the height buffer the current heights do not
  // point at; without one, a temporary copy.
  const float* other = w.heights == w.heights_main ? w.heights_spare : w.heights_main;
  std::unique_ptr<float[]> copy;
  if (!DmfDataSettings.keep_undo_copy || !other) {
    if (!allocation_refused()) copy.reset(new (std::nothrow) float[n]);
    if (!copy) {
      report_long_work_memory_over();
      return 0;
    }
    std::memcpy(copy.get(), w.heights, n * sizeof(float));
    other = copy.get();
  }
  if (!dilate_height_map_threaded(w.heights, other, r)) {
    report_long_work_memory_over();
    return 0;
  }
  // The extents from the nodes with data only.
  double top = -99999999.9;
  for (size_t i = 0; i < n; ++i) {
    const float h = w.heights[i];
    if (h <= kNoData) continue;
    top = std::max(top, double(h));
    if (r < 0.0f && h < w.low_z) {
      w.low_z = h;
      w.bottom_z = h;
    }
  }
  w.top_z = top;
  w.paint_state = 0;
  if (w.cells) std::memset(w.cells, 0, n);
  if (w.line_numbers) std::fill_n(w.line_numbers, n, 0);
  return 1;
}
