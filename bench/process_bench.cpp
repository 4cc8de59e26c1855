// Whole batch processes: quarve-dump cut on the corpus job (bench_jobs.h) and on the ball
// raster, classic and fast ("--fast"), each a process of its own from start to exit (the
// settings read, the work defined, the run, the grid written), as a user runs the job.
// Arg: the "threadnc" slices (0: NO). Reported: the time of one process and the grid's nodes
// per second. The corpus jobs are skipped when the corpus is not found.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_jobs.h"

extern char** environ;

namespace {

struct ProcessJob {
  std::string folder, nc;
  std::vector<std::string> box;  // XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH
  double nodes = 0.0;
  bool ready = false;
  ~ProcessJob() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

std::string number(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// A private copy of examples/ with the tool table and the program; nc_text, when given, is
// the program itself, else nc_source is copied.
bool set_up(ProcessJob& job, const char* tool_table, const std::string& nc_source,
            const std::string& nc_text, const double box[6], double pitch) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/quarve-proc-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return false;
  job.folder = name.data();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QUARVE_SOURCE_DIR "/examples", ec))
    std::filesystem::copy_file(e.path(), job.folder + "/" + e.path().filename().string(), ec);
  if (ec) return false;
  std::ofstream(job.folder + "/atc.ttl") << tool_table;
  job.nc = job.folder + "/job.nc";
  if (!nc_text.empty()) {
    std::ofstream(job.nc) << nc_text;
  } else {
    std::filesystem::copy_file(nc_source, job.nc, ec);
    if (ec) return false;
  }
  for (int k = 0; k < 6; ++k) job.box.push_back(number(box[k]));
  job.box.push_back(number(pitch));
  const double nx = std::floor((box[3] - box[0]) / pitch + 1e-9) + 1.0;
  const double ny = std::floor((box[4] - box[1]) / pitch + 1e-9) + 1.0;
  job.nodes = nx * ny;
  job.ready = true;
  return true;
}

// The example INI with "threadnc" set to the slices (0: NO), as quarve.ini of the folder.
bool write_ini(const ProcessJob& job, int slices) {
  std::ifstream in(QUARVE_SOURCE_DIR "/examples/quarve.ini");
  std::stringstream text;
  text << in.rdbuf();
  const std::string value = slices > 0 ? std::to_string(slices) : "NO";
  std::string ini, line;
  while (std::getline(text, line))
    ini += (line.rfind("threadnc=", 0) == 0 ? "threadnc=" + value : line) + "\n";
  std::ofstream out(job.folder + "/quarve.ini");
  out << ini;
  return bool(out);
}

// One process of quarve-dump cut in the job's folder, its output to /dev/null; its exit
// status (-1 when it could not be started or did not exit).
int run_process(const ProcessJob& job, bool fast) {
  std::vector<std::string> args{QUARVE_DUMP, "cut"};
  if (fast) args.push_back("--fast");
  args.push_back(job.folder + "/quarve.ini");
  args.push_back(job.nc);
  args.insert(args.end(), job.box.begin(), job.box.end());
  args.push_back(job.folder + "/grid.bin");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, job.folder.c_str());
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void run(benchmark::State& state, ProcessJob& job, bool fast) {
  if (!job.ready) {
    state.SkipWithError("the job cannot be set up (for the corpus: ../shared/corpus)");
    return;
  }
  if (!write_ini(job, int(state.range(0)))) {
    state.SkipWithError("the settings cannot be written");
    return;
  }
  for (auto _ : state) {
    if (run_process(job, fast) != 0) {
      state.SkipWithError("quarve-dump did not end with status 0");
      break;
    }
  }
  state.counters["grid_nodes"] = job.nodes;
  state.counters["nodes/s"] =
      benchmark::Counter(job.nodes * double(state.iterations()), benchmark::Counter::kIsRate);
}

ProcessJob& corpus(double pitch) {
  static std::map<double, ProcessJob> jobs;
  const bool tried = jobs.count(pitch) > 0;
  ProcessJob& job = jobs[pitch];
  if (!tried && std::filesystem::exists(corpus_program()))
    set_up(job, kCorpusToolTable, corpus_program(), "", kCorpusBox, pitch);
  return job;
}

ProcessJob& ball_raster() {
  static ProcessJob job;
  if (job.folder.empty())
    set_up(job, kBallToolTable, "", ball_raster_program(), kBallRasterBox, kBallRasterPitch);
  return job;
}

void BM_ProcessCorpus_0_1mm(benchmark::State& state) { run(state, corpus(0.1), false); }
BENCHMARK(BM_ProcessCorpus_0_1mm)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessCorpus_0_1mm_Fast(benchmark::State& state) { run(state, corpus(0.1), true); }
BENCHMARK(BM_ProcessCorpus_0_1mm_Fast)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessCorpus_0_05mm(benchmark::State& state) { run(state, corpus(0.05), false); }
BENCHMARK(BM_ProcessCorpus_0_05mm)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessCorpus_0_05mm_Fast(benchmark::State& state) { run(state, corpus(0.05), true); }
BENCHMARK(BM_ProcessCorpus_0_05mm_Fast)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessBallRaster(benchmark::State& state) { run(state, ball_raster(), false); }
BENCHMARK(BM_ProcessBallRaster)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessBallRaster_Fast(benchmark::State& state) { run(state, ball_raster(), true); }
BENCHMARK(BM_ProcessBallRaster_Fast)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
