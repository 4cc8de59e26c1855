// The whole-program check's speed: blocks per second of check_nc_program on a generated
// program of about 3 MB (lines, arcs, rapids, dwells, drilling cycles and tool changes
// between two pockets), read from a file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "nc/check_run.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"

namespace {

// Times the NC check on a synthetic program that is written to disk before the timed loop and
// deleted when the benchmark function returns. The benchmark hands its input over through shared
// records: the controller, machine and define settings, the tool table and the selected path. Each
// iteration then resets the tool position, runs the check and reads the outcome back from NcStatus
// and CheckResults. The tool table is allocated before the loop and freed after it.
constexpr int64_t kTargetBytes = 3 * 1024 * 1024;

// The program in a private folder; removed when the benchmark ends.
struct GeneratedProgram {
  std::string folder, path;
  int64_t bytes = 0;
  GeneratedProgram() {
    char name[] = "/tmp/quarve_check_bench_XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    path = folder + "/check.nc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    bytes += std::fprintf(f, "%%\nG90 G17 G00 X0 Y0 Z5.\nG01 Z-1. F500\n");
    // The size is tested only between rounds, so the file ends slightly above 3145728 bytes. The
    // sum relies on fprintf returning the number of characters written.
    for (int i = 0; bytes < kTargetBytes; ++i) {
      // Tools alternate every 500 rounds, after a retract to Z50: round 0 calls T1, round 500 T2,
      // round 1000 T1 again.
      if (i % 500 == 0) bytes += std::fprintf(f, "G00 Z50.\nT%d M6\n", 1 + (i / 500) % 2);
      bytes += std::fprintf(f, "N%d G01 X10. Y0 Z-1. F%d S%d\n", i, 400 + i % 200, 8000 + i % 7);
      bytes += std::fprintf(f, "X10.5 Y0.2\nX11. Y0.4\n");
      bytes += std::fprintf(f, "G03 X20. Y10. I0 J10.\n");
      // G91 makes this a step from Y10 to Y20. The G90 below restores absolute positions, for a
      // quarter arc of radius 10 from X20 Y20 to X10 Y30.
      bytes += std::fprintf(f, "G91 G01 Y10.\n");
      bytes += std::fprintf(f, "G90 G02 X10. Y30. R10.\n");
      if (i % 50 == 0) bytes += std::fprintf(f, "G04 P0.5\n");
      if (i % 100 == 0) bytes += std::fprintf(f, "G98 G81 X5. Y5. Z-3. R1. F200\nX6.\nG80\n");
      bytes += std::fprintf(f, "G00 X0 Y0 (BACK)\n");
    }
    bytes += std::fprintf(f, "M30\n%%\n");
    std::fclose(f);
  }
  ~GeneratedProgram() {
    // The file goes first because rmdir removes only an empty folder.
    if (!path.empty()) std::remove(path.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

void BM_CheckNcProgram(benchmark::State& state) {
  GeneratedProgram program;
  if (program.path.empty()) {
    state.SkipWithError("cannot write the program");
    return;
  }
  ControllerDef = {};
  ControllerDef.eor_char = '%';
  MachineDef = {};
  DefineSettings = {};
  DefineSettings.progress_bar = 0;
  DefineSettings.max_magazine = 20;
  if (!alloc_tool_table()) {
    state.SkipWithError("no tool table");
    return;
  }
  // Defines the two tool numbers that the generated program calls.
  for (int p : {1, 2}) {
    ToolTable.tools[size_t(p)].defined = 1;
    ToolTable.tools[size_t(p)].type = 2;
    ToolTable.tools[size_t(p)].diameter = 6.0f;
  }
  NcSelection = {};
  NcSelection.path = program.path;
  NcSelection.reader_slot = -1;
  AppState.batch_mode = 1;
  int64_t blocks = 0;
  for (auto _ : state) {
    // Each pass starts from the same point, wherever the previous one left the tool.
    ToolPosition = {0, 0, 50};
    CheckResults.mode = 1;
    check_nc_program(nullptr);
    CheckResults.mode = 0;
    if (NcStatus.error_code) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the program failed");
      break;
    }
    // Summed over the iterations because the rate counter divides by the time of the whole loop.
    blocks += CheckResults.line_count;
    benchmark::DoNotOptimize(CheckResults.feed_time);
  }
  state.counters["blocks_per_second"] =
      benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
  state.counters["program_bytes"] = double(program.bytes);
  state.counters["tool_slots"] = CheckResults.tool_count;
  free_tool_table();
}
BENCHMARK(BM_CheckNcProgram)->Unit(benchmark::kMillisecond);

}  // namespace
