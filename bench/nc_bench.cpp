// The interpreter's speed: blocks per second of next_motion and make_path_move, as a run
// drives them, on a generated program of about 100 000 blocks (lines, rapids, I/J and R
// arcs, incremental words) read from a file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "nc/path_move.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

constexpr int kLoops = 20000;  // 5 blocks each

// The program in a private folder; removed when the benchmark ends.
struct GeneratedProgram {
  std::string folder, path;
  GeneratedProgram() {
    char name[] = "/tmp/quarve_nc_bench_XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    path = folder + "/bench.nc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fputs("%\nG90 G17 G00 X0 Y0 Z5.\nG01 Z-1. F500\n", f);
    for (int i = 0; i < kLoops; ++i) {
      std::fprintf(f, "N%d G01 X10. Y0 F%d\n", i, 400 + i % 200);
      std::fputs("G03 X20. Y10. I0 J10.\n", f);
      std::fputs("G91 G01 Y10.\n", f);
      std::fputs("G90 G02 X10. Y30. R10.\n", f);
      std::fputs("G00 X0 Y0 (BACK)\n", f);
    }
    std::fputs("%\n", f);
    std::fclose(f);
  }
  ~GeneratedProgram() {
    if (!path.empty()) std::remove(path.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

void BM_NextMotionAndPathMove(benchmark::State& state) {
  GeneratedProgram program;
  if (program.path.empty()) {
    state.SkipWithError("cannot write the program");
    return;
  }
  ControllerDef = {};
  ControllerDef.eor_char = '%';
  NcSelection = {};
  NcSelection.path = program.path;
  int64_t blocks = 0;
  for (auto _ : state) {
    ToolPosition = {0, 0, 50};
    reset_interpreter_state();
    NcSourceState.nc_file = std::fopen(program.path.c_str(), "rb");
    if (!NcSourceState.nc_file) {
      state.SkipWithError("cannot read the program");
      return;
    }
    while (NcStatus.end_state < 2 && NcStatus.error_code == kNoAlarm) {
      next_motion();
      if (!NcStatus.record_start || NcStatus.record_mark) continue;
      make_path_move();
      ToolPosition = PathMove.end;
    }
    blocks += NcSourceState.file_line;
    std::fclose(NcSourceState.nc_file);
    NcSourceState.nc_file = nullptr;
    if (NcStatus.error_code) state.SkipWithError("the program failed");
    benchmark::DoNotOptimize(PathMove.end);
  }
  state.counters["blocks_per_second"] =
      benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NextMotionAndPathMove)->Unit(benchmark::kMillisecond);

}  // namespace
