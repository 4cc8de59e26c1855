// Start-up's INI read of the bundled example, as the program does it once per start.
#include <benchmark/benchmark.h>

#include "app/definition_loads.h"
#include "config/tool_table.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"

namespace {

void BM_ReadIniSettingsExample(benchmark::State& state) {
  for (auto _ : state) {
    AppPaths = {};
    AppPaths.ini_name = QUARVE_SOURCE_DIR "/examples/quarve.ini";
    WorkModel.pitch = 0.0;  // as at start-up: the pitches are read while still 0
    DefineSettings.move_pitch = 0.0;
    AppState.cpu_count = 4;
    if (!load_ini_settings()) state.SkipWithError("load_ini_settings refused");
    benchmark::DoNotOptimize(DefineSettings.max_magazine);
  }
  free_tool_table();
}
BENCHMARK(BM_ReadIniSettingsExample)->Unit(benchmark::kMicrosecond);

}  // namespace
