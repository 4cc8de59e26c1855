// A whole run of the example job (examples/): its settings and definitions, an uncut work
// over the INI's "INITIAL SIZE" at its work pitch, and example.nc run as command 32776
// (machining with result display, batch mode), with "threadnc" NO and 4. Reported: the
// time of one run and sub-steps per second. The job runs in a private copy of examples/,
// where its report files go.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "config/definition_files.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_model.h"
#include "engine/work_state.h"
#include "nc/nc_state.h"
#include "platform/processors.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/run_state.h"
#include "workfile/work_records.h"

namespace {

struct ExampleJob {
  bool ready = false;
  std::string folder;
  std::array<double, 3> start{};
  ~ExampleJob() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

// The current folder for the length of a benchmark.
struct InFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
  ~InFolder() { std::filesystem::current_path(previous); }
};

// The copy of examples/, the settings and definitions, the work grid; once.
ExampleJob& example_job() {
  static ExampleJob job;
  if (job.ready) return job;
  std::string pattern = std::filesystem::temp_directory_path().string() + "/quarve-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return job;
  job.folder = name.data();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QUARVE_SOURCE_DIR "/examples", ec))
    std::filesystem::copy_file(e.path(), job.folder + "/" + e.path().filename().string(), ec);
  if (ec) return job;
  InFolder in_job(job.folder);

  AppState.batch_mode = 1;
  AppState.cpu_count = processor_count();
  AppPaths.ini_name = "quarve.ini";
  if (!read_ini_settings()) return job;
  read_tool_table();
  read_ctl_file();
  read_mtl_file();
  NcSelection.path = job.folder + "/example.nc";
  NcSelection.reader_slot = -1;
  job.start = ToolPosition;

  WorkModelRecord& w = WorkModel;
  const WorkBoxRecord& box = WorkBox;
  w.nx = std::max(2, int((box.xmax - box.xmin) / w.pitch + 1.5));
  w.ny = std::max(2, int((box.ymax - box.ymin) / w.pitch + 1.5));
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  w.pitch_squared = w.pitch * w.pitch;
  w.origin_x = box.xmin;
  w.origin_y = box.ymin;
  w.max_x = box.xmin + w.last_col * w.pitch;
  w.max_y = box.ymin + w.last_row * w.pitch;
  w.top_z = box.zmax;
  w.bottom_z = box.zmin;
  if (alloc_work_grid(1) != 1) return job;
  w.allocated = 1;
  set_current_tool(CurrentTool.number, 0, w.pitch);
  job.ready = true;
  return job;
}

// An uncut work and the tool back at its start position before every run.
void fresh_work(const ExampleJob& job) {
  WorkModel.state = 0;
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  save_undo_copy();
  ToolPosition = job.start;
}

void BM_ExampleJob(benchmark::State& state) {
  ExampleJob& job = example_job();
  if (!job.ready) {
    state.SkipWithError("the example job cannot be set up");
    return;
  }
  InFolder in_job(job.folder);
  const int slices = int(state.range(0));
  free_worker_arrays();
  DefineSettings.cut_thread_slices = slices;
  CutWorkerPool.cut_threads = std::max(0, slices - 1);
  alloc_worker_arrays();

  int64_t sub_steps = 0;
  int reason = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_work(job);
    state.ResumeTiming();
    run_machining(AppWindows.main_window, kCmdResultMachining);
    sub_steps += RunControl.sub_steps;
    reason = RunState.end_reason;
  }
  if (reason != 0) state.SkipWithError("the example job did not end with reason 0");
  state.counters["sub_steps_per_run"] = double(RunControl.sub_steps);
  state.counters["sub_steps/s"] =
      benchmark::Counter(double(sub_steps), benchmark::Counter::kIsRate);
  free_worker_arrays();
}
BENCHMARK(BM_ExampleJob)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
