// Whole runs of absurdly long moves from inside the work, each some 2^31 sub-steps of the
// division, on the 100 x 80 x 30 block at pitch 0.5 with a flat D10 (no holder; the rapid,
// holder and shank checks on): a plunge to Z-2000000000., a feed move to X900000000., a full
// circle and a helix of radius 10^9 that graze the work at their start, and a rapid plunge
// to Z-2000000000. with "INTERFERENCE" STOP (every cut alarms, the run parks after the move
// and is resumed); a line and a half-turn helix of radius 0.5 nearly along the tool axis to
// Z-2000000000. (the nodes under the tool's edge change only now and then); and, with one
// node of the block raised to 3000 (the work's top with it) at its far corner, rapids down
// from 3000 some 60 mm beside it and back. Arg 0: machining with result display (kCmdResultMachining), 1: skip
// machining (kCmdSkipMachining), 2: the fast run (kCmdFastResultMachining), 3: real
// machining (kCmdRealMachining); batch mode, one thread. Reported: the time of one run, the
// sub-steps of its division and how many of them were passed over without a cut of their
// own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "platform/window.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "probe_work.h"

namespace {

const char kIni[] =
    "[Table]\nTarget_TTLdir=.\nTarget_CTLdir=.\nTarget_MTLdir=.\nTOOL_TABLE=t.ttl\n"
    "CONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n[OUTPUTdata]\nTarget_LOGdir=\n"
    "[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO 1.0\nINTERFERENCE=YES\nARBOR CHECK=YES\n"
    "SOUND=OFF\nthreadnc=NO\n";
const char kPausingIni[] =
    "[Table]\nTarget_TTLdir=.\nTarget_CTLdir=.\nTarget_MTLdir=.\nTOOL_TABLE=t.ttl\n"
    "CONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n[OUTPUTdata]\nTarget_LOGdir=\n"
    "[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO 1.0\nINTERFERENCE=STOP\nARBOR CHECK=YES\n"
    "SOUND=OFF\nthreadnc=NO\n";
const char kHead[] = "%\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\nG01 Z-2. F300\n";

// A private folder with the definitions and both programs; removed at the end.
struct LongMoveJob {
  std::string folder;
  LongMoveJob() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/quarve-long-move-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return;
    folder = name.data();
    std::ofstream(folder + "/t.ini") << kIni;
    std::ofstream(folder + "/pausing.ini") << kPausingIni;
    std::ofstream(folder + "/t.ttl") << "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60\n";
    std::ofstream(folder + "/t.ctl") << "NAME(MAX20)= T\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nEOR= %\n";
    std::ofstream(folder + "/t.mtl") << "NAME= M\nATC TYPE= DIRECT\n";
    std::ofstream(folder + "/plunge.nc") << kHead << "G01 Z-2000000000.\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/far.nc") << kHead << "G01 X900000000.\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/circle.nc")
        << kHead << "G02 X50. Y40. I0. J1000000000.\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/helix.nc")
        << kHead << "G03 X50. Y40. Z-6. I1000000000. J0.\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/rapid_plunge.nc")
        << kHead << "G00 Z-2000000000.\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/nearly_vertical.nc")
        << kHead << "G01 Z-2000000000. X50.001\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/nearly_vertical_helix.nc")
        << kHead << "G02 X50. Y41. R.5 Z-2000000000.\nG00 Z50.\nM30\n%\n";
    // The same helix falling 10^3, 10^6 and 10^9 below the work.
    for (const char* fall : {"2000", "2000000", "2000000000"})
      std::ofstream(folder + "/helix_fall_" + fall + ".nc")
          << kHead << "G02 X50. Y41. R.5 Z-" << fall << ".\nG00 Z50.\nM30\n%\n";
    std::ofstream(folder + "/tall_node.nc")
        << "%\nT1 M06\nS3000 M03\nG00 X50. Y40. Z3000.\nG00 Z10.\nG01 Z-2. F300\nX60.\n"
           "G00 Z3000.\nM30\n%\n";
  }
  ~LongMoveJob() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

LongMoveJob& job() {
  static LongMoveJob j;
  return j;
}

struct InFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
  ~InFolder() { std::filesystem::current_path(previous); }
};

// What the "G" key does to a run parked at a pausing check.
void resume_parked_run(uintptr_t command) {
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  RunState.external_wait = 0;
  if (MainTimers.timer5) kill_timer(AppWindows.main_window, MainTimers.timer5);
  MainTimers.timer5 = 0;
  if (command == kCmdFastResultMachining)
    run_fast_machining(AppWindows.main_window, command);
  else
    run_machining(AppWindows.main_window, command);
}

// spike above 0: the block's last node (at X100 Y80) raised to it, the work's top with it.
void run_long_move(benchmark::State& state, const char* program, const char* ini = "t.ini",
                   float spike = 0.0f) {
  if (job().folder.empty()) {
    state.SkipWithError("no private folder");
    return;
  }
  InFolder in_job(job().folder);
  AppState.batch_mode = 1;
  AppPaths.ini_name = ini;
  WorkModel.pitch = 0.0;
  DefineSettings.move_pitch = 0.0;
  if (!load_ini_settings()) {
    state.SkipWithError("the settings cannot be read");
    return;
  }
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  const std::array<double, 3> start = ToolPosition;
  DefineSettings.progress_bar = 0;
  free_worker_arrays();
  DefineSettings.cut_thread_slices = 0;
  CutWorkerPool.cut_threads = 0;
  alloc_worker_arrays();
  const double box[6] = {0.0, 0.0, -30.0, 100.0, 80.0, 0.0};
  const int kind = int(state.range(0));
  int reason = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = define_box_work(box, 0.5) == 1;
    if (ok) {
      if (spike > 0.0f) {
        WorkModel.heights[WorkModel.node_count - 1] = spike;
        WorkModel.top_z = spike;
      }
      DefineSettings.work_pitch = WorkModel.pitch;
      if (DefineSettings.move_pitch_auto)
        DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
      set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
      NcSelection.path = job().folder + "/" + program;
      NcSelection.reader_slot = -1;
      ToolPosition = start;
    }
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the work cannot be defined");
      break;
    }
    const uintptr_t command = kind == 1   ? kCmdSkipMachining
                              : kind == 2 ? kCmdFastResultMachining
                              : kind == 3 ? kCmdRealMachining
                                          : kCmdResultMachining;
    if (kind == 2)
      run_fast_machining(AppWindows.main_window, command);
    else
      run_machining(AppWindows.main_window, command);
    for (int parks = 0; RunState.resumable == 1 && RunState.run_mode > kRunIdle && parks < 100;
         ++parks)
      resume_parked_run(command);
    reason = RunState.end_reason;
  }
  if (reason != 0) state.SkipWithError("the run did not end with reason 0");
  state.counters["sub_steps_per_run"] = double(RunControl.sub_steps);
  state.counters["passed_per_run"] = double(RunControl.passed_sub_steps);
  state.counters["positions_per_run"] = double(RunControl.pass_over_positions);
  free_worker_arrays();
}

void BM_LongMovePlunge(benchmark::State& state) { run_long_move(state, "plunge.nc"); }
BENCHMARK(BM_LongMovePlunge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongMoveOutPastTheEdge(benchmark::State& state) { run_long_move(state, "far.nc"); }
BENCHMARK(BM_LongMoveOutPastTheEdge)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveCircle(benchmark::State& state) { run_long_move(state, "circle.nc"); }
BENCHMARK(BM_LongMoveCircle)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveHelix(benchmark::State& state) { run_long_move(state, "helix.nc"); }
BENCHMARK(BM_LongMoveHelix)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveRapidPlungePausing(benchmark::State& state) {
  run_long_move(state, "rapid_plunge.nc", "pausing.ini");
}
BENCHMARK(BM_LongMoveRapidPlungePausing)
    ->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveNearlyVertical(benchmark::State& state) {
  run_long_move(state, "nearly_vertical.nc");
}
BENCHMARK(BM_LongMoveNearlyVertical)
    ->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveNearlyVerticalHelix(benchmark::State& state) {
  run_long_move(state, "nearly_vertical_helix.nc");
}
BENCHMARK(BM_LongMoveNearlyVerticalHelix)
    ->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arg 0 as above (0 to 2), arg 1 the fall: 2 10^3, 2 10^6 or 2 10^9 (3, 6, 9). The time
// and the positions computed to find the stretches stay about the same from the second on.
void BM_LongMoveHelixByItsFall(benchmark::State& state) {
  const int64_t exponent = state.range(1);
  const std::string program = exponent == 3   ? "helix_fall_2000.nc"
                              : exponent == 6 ? "helix_fall_2000000.nc"
                                              : "helix_fall_2000000000.nc";
  run_long_move(state, program.c_str());
}
BENCHMARK(BM_LongMoveHelixByItsFall)
    ->Args({0, 3})->Args({0, 6})->Args({0, 9})
    ->Args({2, 3})->Args({2, 6})->Args({2, 9})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LongMoveBesideATallNode(benchmark::State& state) {
  run_long_move(state, "tall_node.nc", "t.ini", 3000.0f);
}
BENCHMARK(BM_LongMoveBesideATallNode)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
