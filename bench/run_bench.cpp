// Whole runs, as kCmdResultMachining runs them (machining with result display, batch mode): the
// example job (examples/: its settings and definitions, an uncut work over the INI's
// "INITIAL SIZE" at its work pitch, example.nc) and the corpus program flower_mold_mm.nc
// (a Ø1 mm flat end mill over its stated work box at 0.3, 0.1, 0.05 and 0.02 mm), with
// "threadnc" NO and a number of slices (the argument). Reported: the time of one run,
// sub-steps per second and the grid's nodes per second. A job runs in a private copy of
// examples/, where its report files go. The corpus job is skipped when the corpus is not
// found (bench_jobs.h: ../shared/corpus beside the source tree, or QUARVE_CORPUS_DIR). The
// example job also runs as the optimised-output run with escapes, beside mode 3. The *Fast
// benchmarks run the fast run (kCmdFastResultMachining) beside the classic runs.
// BM_BallRaster* cut the level-line raster of a Ø10 ball (bench_jobs.h) both ways.
// BM_ExampleJobDrawn runs the example drawn, in modes 1 and 3, without batch mode.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "platform/processors.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/workfile.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "platform/event_trace.h"
#include "platform/side_effects.h"
#include "run/outbound.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "engine/outbound.h"
#include "bench_jobs.h"
#include "probe_work.h"

namespace {

struct Job {
  bool ready = false;
  std::string folder;
  std::string nc;
  double box[6] = {};
  double pitch = 0.0;
  std::array<double, 3> start{};
  ~Job() {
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

// A private copy of examples/, the settings and definitions read there; tool_table, when
// given, replaces the example's tool table and nc_source is copied in as the program (or,
// with nc_text, written there under that name).
bool set_up_job(Job& job, const std::string& tool_table, const std::string& nc_source,
                const std::string& nc_text = "") {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/quarve-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return false;
  job.folder = name.data();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QUARVE_SOURCE_DIR "/examples", ec))
    std::filesystem::copy_file(e.path(), job.folder + "/" + e.path().filename().string(), ec);
  if (ec) return false;
  if (!tool_table.empty()) std::ofstream(job.folder + "/atc.ttl") << tool_table;
  job.nc = job.folder + "/" + std::filesystem::path(nc_source).filename().string();
  if (!nc_text.empty()) {
    std::ofstream(job.nc) << nc_text;
  } else if (nc_source != job.nc) {
    std::filesystem::copy_file(nc_source, job.nc,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  job.ready = true;
  return true;
}

// The job's settings and definitions, read in its folder (the current folder) before its
// runs, so that jobs may run in any order.
bool load_job(Job& job) {
  AppState.batch_mode = 1;
  AppState.cpu_count = processor_count();
  AppPaths.ini_name = "quarve.ini";
  // The pitches as at start-up: the INI sets them only while they are 0, so a job run
  // before would otherwise leave its own.
  WorkModel.pitch = 0.0;
  DefineSettings.move_pitch = 0.0;
  if (!load_ini_settings()) return false;
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  job.start = ToolPosition;
  if (job.pitch <= 0.0) {  // the example: the INI's work box and pitch
    const WorkBoxRecord& box = WorkBox;
    job.box[0] = box.xmin, job.box[1] = box.ymin, job.box[2] = box.zmin;
    job.box[3] = box.xmax, job.box[4] = box.ymax, job.box[5] = box.zmax;
    job.pitch = WorkModel.pitch;
  }
  return job.pitch > 0.0;
}

Job& example_job() {
  static Job job;
  static bool tried = false;
  if (!tried) {
    tried = true;
    set_up_job(job, "", QUARVE_SOURCE_DIR "/examples/example.nc");
  }
  return job;
}

// The corpus program's tool and work box (its README), one job per pitch.
Job& corpus_job(double pitch) {
  static std::map<double, Job> jobs;
  const bool tried = jobs.count(pitch) > 0;
  Job& job = jobs[pitch];
  if (!tried) {
    const std::string nc = corpus_program();
    if (std::filesystem::exists(nc) && set_up_job(job, kCorpusToolTable, nc)) {
      std::copy(kCorpusBox, kCorpusBox + 6, job.box);
      job.pitch = pitch;
    }
  }
  return job;
}

// The corpus program with a flat end mill of the given diameter at 0.3 mm.
Job& corpus_tool_job(int diameter) {
  static std::map<int, Job> jobs;
  const bool tried = jobs.count(diameter) > 0;
  Job& job = jobs[diameter];
  if (!tried) {
    const std::string nc = corpus_program();
    const std::string table = "I 1\nMAGAZINE 1 FLAT " + std::to_string(diameter) +
                              ",10 \"FLAT\"\n  LENGTH 60\n";
    if (std::filesystem::exists(nc) && set_up_job(job, table, nc)) {
      std::copy(kCorpusBox, kCorpusBox + 6, job.box);
      job.pitch = 0.3;
    }
  }
  return job;
}

Job& ball_raster_job() {
  static Job job;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (set_up_job(job, kBallToolTable, "ball_raster.nc", ball_raster_program())) {
      std::copy(kBallRasterBox, kBallRasterBox + 6, job.box);
      job.pitch = kBallRasterPitch;
    }
  }
  return job;
}

// An uncut work over the job's box, the tool at its start position, before every run.
bool fresh_work(const Job& job) {
  if (!define_box_work(job.box, job.pitch)) return false;
  DefineSettings.work_pitch = WorkModel.pitch;
  if (DefineSettings.move_pitch_auto)
    DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
  set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
  NcSelection.path = job.nc;
  NcSelection.reader_slot = -1;
  ToolPosition = job.start;
  return true;
}

// slices: "threadnc" (0: NO). optimise: the run is kCmdOptimisedOutput, the optimised NC program
// with escapes over the work ("OPT-AIRCUT" ESCAPE) written into the job's folder, no
// cutting-monitoring data. fast: the fast run of kCmdFastResultMachining. run_job takes the slices
// from the first argument.
void run_job_slices(benchmark::State& state, Job& job, bool fast, int slices,
                    bool optimise = false);

void run_job(benchmark::State& state, Job& job, bool optimise = false, bool fast = false) {
  run_job_slices(state, job, fast, int(state.range(0)), optimise);
}

void run_job_slices(benchmark::State& state, Job& job, bool fast, int slices, bool optimise) {
  if (!job.ready) {
    state.SkipWithError("the job cannot be set up (for the corpus: ../shared/corpus)");
    return;
  }
  InFolder in_job(job.folder);
  if (!load_job(job)) {
    state.SkipWithError("the job's settings cannot be read");
    return;
  }
  if (optimise) {
    OptimizeSettings.opt_nc = 1;
    OptimizeSettings.opt_aircut = 1;
    OptimizeSettings.cut_data = 0;
    OptimizeSettings.opt_nc_folder = job.folder;
  }
  // The progress display's fixed pauses at the head and the end are not the run's work.
  DefineSettings.progress_bar = 0;
  free_worker_arrays();
  DefineSettings.cut_thread_slices = slices;
  CutWorkerPool.cut_threads = std::max(0, slices - 1);
  alloc_worker_arrays();
  int64_t sub_steps = 0;
  int reason = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool ok = fresh_work(job);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the work cannot be defined");
      break;
    }
    if (fast)
      run_fast_machining(AppWindows.main_window, kCmdFastResultMachining);
    else
      run_machining(AppWindows.main_window, optimise ? kCmdOptimisedOutput : kCmdResultMachining);
    sub_steps += RunControl.sub_steps;
    reason = RunState.end_reason;
  }
  if (reason != 0) state.SkipWithError("the run did not end with reason 0");
  state.counters["sub_steps_per_run"] = double(RunControl.sub_steps);
  if (fast) {
    state.counters["whole_moves_per_run"] = double(RunControl.whole_moves);
    // The last run's time in whole-move kernel calls and in moves cut in sub-steps.
    state.counters["whole_move_ms"] = 1e3 * RunControl.whole_move_seconds;
    state.counters["sub_step_ms"] = 1e3 * RunControl.sub_step_seconds;
    state.counters["one_pass_moves_per_run"] = double(RunControl.one_pass_moves);
  }
  state.counters["sub_steps/s"] =
      benchmark::Counter(double(sub_steps), benchmark::Counter::kIsRate);
  state.counters["grid_nodes"] = double(WorkModel.node_count);
  state.counters["nodes/s"] =
      benchmark::Counter(double(WorkModel.node_count) * double(state.iterations()),
                         benchmark::Counter::kIsRate);
  free_worker_arrays();
}

void BM_ExampleJob(benchmark::State& state) { run_job(state, example_job()); }
BENCHMARK(BM_ExampleJob)->Arg(0)->Arg(2)->Arg(4)->Arg(7)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExampleJobOptimised(benchmark::State& state) { run_job(state, example_job(), true); }
BENCHMARK(BM_ExampleJobOptimised)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_3mm(benchmark::State& state) { run_job(state, corpus_job(0.3)); }
BENCHMARK(BM_CorpusFlowerMold_0_3mm)->Arg(0)->Arg(2)->Arg(4)->Arg(7)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_1mm(benchmark::State& state) { run_job(state, corpus_job(0.1)); }
BENCHMARK(BM_CorpusFlowerMold_0_1mm)->Arg(0)->Arg(2)->Arg(4)->Arg(7)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_05mm(benchmark::State& state) { run_job(state, corpus_job(0.05)); }
BENCHMARK(BM_CorpusFlowerMold_0_05mm)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_02mm(benchmark::State& state) { run_job(state, corpus_job(0.02)); }
BENCHMARK(BM_CorpusFlowerMold_0_02mm)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fast run (mode 3) on the same jobs, "threadnc" NO (Arg 0) and with slices: whole
// moves in one kernel call, the rest in the fast run's sub-steps.
void BM_ExampleJobFast(benchmark::State& state) { run_job(state, example_job(), false, true); }
BENCHMARK(BM_ExampleJobFast)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_3mm_Fast(benchmark::State& state) {
  run_job(state, corpus_job(0.3), false, true);
}
BENCHMARK(BM_CorpusFlowerMold_0_3mm_Fast)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_1mm_Fast(benchmark::State& state) {
  run_job(state, corpus_job(0.1), false, true);
}
BENCHMARK(BM_CorpusFlowerMold_0_1mm_Fast)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_05mm_Fast(benchmark::State& state) {
  run_job(state, corpus_job(0.05), false, true);
}
BENCHMARK(BM_CorpusFlowerMold_0_05mm_Fast)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorpusFlowerMold_0_02mm_Fast(benchmark::State& state) {
  run_job(state, corpus_job(0.02), false, true);
}
BENCHMARK(BM_CorpusFlowerMold_0_02mm_Fast)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The corpus program with flat end mills from Ø1 to Ø50 at 0.3 mm (the first argument the
// diameter, the second the slices), classic and fast: no slice count should be slower than
// one thread.
void corpus_tool_size(benchmark::State& state, bool fast) {
  Job& job = corpus_tool_job(int(state.range(0)));
  run_job_slices(state, job, fast, int(state.range(1)));
}
void BM_CorpusToolSize(benchmark::State& state) { corpus_tool_size(state, false); }
BENCHMARK(BM_CorpusToolSize)->ArgsProduct({{1, 10, 20, 50}, {0, 2, 4, 8}})
    ->ArgNames({"d", "slices"})->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CorpusToolSize_Fast(benchmark::State& state) { corpus_tool_size(state, true); }
BENCHMARK(BM_CorpusToolSize_Fast)->ArgsProduct({{1, 10, 20, 50}, {0, 2, 4, 8}})
    ->ArgNames({"d", "slices"})->Unit(benchmark::kMillisecond)->UseRealTime();

// The level-line raster of a Ø10 ball at 0.1 mm, classic and fast.
void BM_BallRaster(benchmark::State& state) { run_job(state, ball_raster_job()); }
BENCHMARK(BM_BallRaster)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BallRaster_Fast(benchmark::State& state) {
  run_job(state, ball_raster_job(), false, true);
}
BENCHMARK(BM_BallRaster_Fast)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a drawn run traces of its drawing: the repaints, and the position draws that count
// the moves in mode 1.
int64_t g_traced_repaints = 0, g_traced_moves = 0;
void count_drawing(std::string_view event) {
  g_traced_repaints += event == "view:repaint";
  g_traced_moves += event == "view:position:1";
}

// The example job drawn as it is cut, without a display and outside batch mode: run mode 1
// (kCmdRealMachining) repaints the changed region of the 800 x 600 view after every
// sub-step and draws the tool, beside run mode 3 (kCmdResultMachining) under the same
// set-up, which draws the work once at the end. One thread. Reported: sub-steps per second, and for mode 1 the
// moves (counted by their first sub-step) and repaints per second.
void BM_ExampleJobDrawn(benchmark::State& state) {
  Job& job = example_job();
  if (!job.ready) {
    state.SkipWithError("the job cannot be set up");
    return;
  }
  InFolder in_job(job.folder);
  if (!load_job(job)) {
    state.SkipWithError("the job's settings cannot be read");
    return;
  }
  AppState.batch_mode = 0;
  SideEffects.boxes_to_stderr = false;
  DefineSettings.tool_display = 1;
  DefineSettings.sound = 0;
  create_gdi_resources(nullptr);
  set_view_rect_from_client(800, 600);
  if (!create_view_back_buffer(800, 600)) {
    state.SkipWithError("no back buffer");
    return;
  }
  free_worker_arrays();
  DefineSettings.cut_thread_slices = 0;
  CutWorkerPool.cut_threads = 0;
  alloc_worker_arrays();
  const unsigned command = state.range(0) == 1 ? kCmdRealMachining : kCmdResultMachining;
  int64_t sub_steps = 0;
  int reason = 0;
  g_traced_repaints = g_traced_moves = 0;
  const EventTraceHook before = event_trace_hook();
  set_event_trace_hook(count_drawing);
  for (auto _ : state) {
    state.PauseTiming();
    bool ok = fresh_work(job);
    if (ok) {
      update_view_rotation();
      center_view_on_work();
      fit_view_to_work();
      project_work_grid();
    }
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the work cannot be defined");
      break;
    }
    run_machining(AppWindows.main_window, command);
    sub_steps += RunControl.sub_steps;
    reason = RunState.end_reason;
  }
  set_event_trace_hook(before);
  if (reason != 0) state.SkipWithError("the run did not end with reason 0");
  state.counters["sub_steps/s"] =
      benchmark::Counter(double(sub_steps), benchmark::Counter::kIsRate);
  state.counters["sub_steps_per_run"] = double(RunControl.sub_steps);
  if (command == kCmdRealMachining) {
    state.counters["moves/s"] =
        benchmark::Counter(double(g_traced_moves), benchmark::Counter::kIsRate);
    state.counters["repaints/s"] =
        benchmark::Counter(double(g_traced_repaints), benchmark::Counter::kIsRate);
  }
  free_worker_arrays();
  delete_gdi_resources();
  AppState.batch_mode = 1;
}
BENCHMARK(BM_ExampleJobDrawn)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
