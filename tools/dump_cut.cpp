// quarve-dump cut [--titles] [--fast] INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH OUT
// [--optimise] [--sync-trace] [--offset R KIND]: the start-up of a batch run (processor
// count, INI settings and definition files, worker arrays, the shared memory of the
// synchronisation mode), an uncut work over the box at PITCH, the NC file run through the
// built-in reader as kCmdResultMachining (machining with result display; with --optimise
// kCmdOptimisedOutput, the optimised-output run; with --fast the fast run of
// kCmdFastResultMachining, whole moves, mode 3)
// and the grid written to OUT: "nx ny pitch x0 y0\n", then nx * ny float32 little-endian
// heights row by row (x0, y0: node (0, 0)). With --offset, after the run the undo copy is
// taken, WorkEditSettings.offset_direction := KIND and the work offset by R before the grid
// is written; "top_z=<z> low_z=<z>" goes to standard output.
//
// Standard output: "PAUSE <line> at <x> <y> <z>" (the file line read last and the tool
// position, "%.6g") whenever the run parks; without a synchronisation mode it is resumed
// at once, as the "G" key resumes it, an external wait included; in "SYNC" and "MAPFILE"
// it resumes when the release test of timer 5 (polled every millisecond) lets it.
// "message=<caption>" for every message box, with --sync-trace "sync=<result>" for every
// barrier of a "SYNC" run, with --titles "title=<text>" for every window title the run sets
// (the batch progress display), in order, "ALARM <reason> <line>" when the run ends with a
// reason other than 0, and last "end_reason=<reason>" ("--fast": after "whole_moves=<n>
// sub_steps=<m>", the moves cut whole and the sub-steps cut since the head). Every line is
// flushed. Exit code 0 after a run, 1 with a line on standard error when the arguments or
// the set-up fail.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/start_up.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/surface_offset.h"
#include "engine/work_state.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/sync_wait.h"
#include "dump_common.h"
#include "probe_work.h"

namespace {

bool g_optimise = false, g_sync_trace = false;

void put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void print_sync_result(int result) { put("sync=" + std::to_string(result) + "\n"); }

std::string number(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool parse_double(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  auto r = std::from_chars(text, end, value);
  return r.ec == std::errc() && r.ptr == end;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quarve-dump cut: %s\n", message.c_str());
  return 1;
}

bool g_print_titles = false;
size_t g_titles_shown = 0;

// The captions of the boxes shown since the last call (and the titles set, when asked).
void print_new_boxes(size_t& shown) {
  for (; shown < SideEffects.boxes.size(); ++shown)
    put("message=" + SideEffects.boxes[shown].caption + "\n");
  if (!g_print_titles) return;
  for (; g_titles_shown < SideEffects.titles.size(); ++g_titles_shown)
    put("title=" + SideEffects.titles[g_titles_shown] + "\n");
}

// What the "G" key does to a parked run, here also to one that waits for the outside:
// the pending interference and its kinds are cleared, timer 5 is killed and the run
// command of the parked mode is given again.
bool g_fast = false;  // "--fast": the fast run of kCmdFastResultMachining

// The run command of the parked (or, with 0, the first) run.
void give_run_command(int mode) {
  if (g_fast)
    run_fast_machining(AppWindows.main_window,
                       mode != kRunIdle ? fast_run_command(mode) : kCmdFastResultMachining);
  else if (mode != kRunIdle)
    run_machining(AppWindows.main_window, classic_run_command(mode));
  else
    run_machining(AppWindows.main_window, g_optimise ? kCmdOptimisedOutput : kCmdResultMachining);
}

void resume_parked_run() {
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  if (SyncSettings.sync_mode != 0) {
    // What the main window's timer 5 does every tick.
    while (!timer5_release_test()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  RunState.external_wait = 0;
  if (MainTimers.timer5) kill_timer(AppWindows.main_window, MainTimers.timer5);
  MainTimers.timer5 = 0;
  // A wait that timed out has ended the run: nothing to resume.
  if (RunState.run_mode != kRunIdle) give_run_command(RunState.run_mode);
}

// The grid as "nx ny pitch x0 y0\n" and the heights, through a temporary name.
int write_grid(const std::string& path) {
  const WorkModelRecord& w = WorkModel;
  TempOutput out;
  if (!temp_output_open(out, path)) return 0;
  const std::string header = std::to_string(w.nx) + " " + std::to_string(w.ny) + " " +
                             number(w.pitch) + " " + number(w.origin_x) + " " +
                             number(w.origin_y) + "\n";
  bool ok = std::fwrite(header.data(), 1, header.size(), out.file) == header.size();
  const size_t nodes = size_t(std::max<int64_t>(int64_t(w.node_count), 0));
  if (ok && nodes > 0) {
    // The heights in one block: as they lie in memory on a little-endian machine, else
    // through a little-endian copy.
    if constexpr (std::endian::native == std::endian::little) {
      ok = std::fwrite(w.heights, sizeof(float), nodes, out.file) == nodes;
    } else {
      std::vector<unsigned char> bytes(4 * nodes);
      for (size_t i = 0; i < nodes; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &w.heights[i], sizeof bits);
        for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = uint8_t(bits >> (8 * b));
      }
      ok = std::fwrite(bytes.data(), 1, bytes.size(), out.file) == bytes.size();
    }
  }
  if (!ok) {
    temp_output_abandon(out);
    return 0;
  }
  return temp_output_commit(out);
}

void release_everything() {
  close_sync_memory();
  free_worker_arrays();
  free_preloaded_nc();
  free_tool_table();
  free_work_grid();
}

}  // namespace

int run_cut_job(const char*, char** argv, std::string& error) {
  double box[6], pitch = 0.0;
  for (int i = 2; i <= 8; ++i)
    if (!parse_double(argv[i], i < 8 ? box[i - 2] : pitch)) {
      error = std::string("not a number: ") + argv[i];
      return 0;
    }
  const std::string ini = argv[0];
  if (!file_exists(ini)) {
    error = "the INI file " + ini + " does not exist";
    return 0;
  }
  if (!read_definitions_from_ini(ini.c_str())) {
    error = "the settings cannot be read";
    return 0;
  }
  // The block of the synchronisation mode, mapped as the start-up maps it.
  const int sync_mode = SyncSettings.sync_mode;
  if ((sync_mode == 1 || sync_mode == 2) && !open_sync_memory()) {
    release_cut_job();
    error = "the shared memory of the synchronisation mode cannot be had";
    return 0;
  }
  if (g_sync_trace) sync_trace_hook = print_sync_result;
  if (!alloc_worker_arrays()) {
    release_cut_job();
    error = "the cutting worker arrays cannot be had";
    return 0;
  }
  if (!define_box_work(box, pitch)) {
    release_cut_job();
    error = "the work cannot be defined";
    return 0;
  }
  // A new pitch: the work pitch, an automatic move pitch and the tool's clearance follow.
  DefineSettings.work_pitch = WorkModel.pitch;
  if (DefineSettings.move_pitch_auto)
    DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
  set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
  if (std::strcmp(argv[1], "-") == 0) return 1;  // the work stays uncut

  std::error_code ec;
  std::filesystem::path nc = std::filesystem::absolute(argv[1], ec);
  NcSelection.path = ec ? std::string(argv[1]) : nc.string();
  NcSelection.reader_slot = -1;
  NcStatus.check_run = 0;

  size_t boxes = 0;
  g_titles_shown = SideEffects.titles.size();
  give_run_command(0);
  while (RunState.resumable == 1 && RunState.run_mode > kRunIdle) {
    print_new_boxes(boxes);
    put("PAUSE " + std::to_string(NcSourceState.file_line) + " at " +
        format_g6(ToolPosition[0]) + " " + format_g6(ToolPosition[1]) + " " +
        format_g6(ToolPosition[2]) + "\n");
    resume_parked_run();
  }
  print_new_boxes(boxes);
  return 1;
}

void release_cut_job() { release_everything(); }

int dump_cut(int argc, char** argv) {
  for (bool more = true; more && argc > 0;) {
    more = false;
    if (std::strcmp(argv[0], "--titles") == 0) g_print_titles = more = true;
    if (std::strcmp(argv[0], "--fast") == 0) g_fast = more = true;
    if (more) {
      ++argv;
      --argc;
    }
  }
  bool offset = false;
  double offset_radius = 0.0;
  int offset_kind = 1;
  while (argc > 10) {
    const std::string flag = argv[argc - 1];
    if (argc > 12 && std::strcmp(argv[argc - 3], "--offset") == 0) {
      double kind = 0.0;
      if (!parse_double(argv[argc - 2], offset_radius) || !parse_double(argv[argc - 1], kind))
        return fail(std::string("--offset needs a radius and a kind: ") + argv[argc - 2] + " " +
                    argv[argc - 1]);
      offset = true;
      offset_kind = int(kind);
      argc -= 3;
      continue;
    }
    if (flag == "--optimise") g_optimise = true;
    else if (flag == "--sync-trace") g_sync_trace = true;
    else break;
    --argc;
  }
  if (argc != 10)
    return fail(
        "usage: quarve-dump cut [--titles] [--fast] INI NC XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH "
        "OUT [--optimise] [--sync-trace] [--offset R KIND]");
  const std::string out = argv[9];
  std::string error;
  if (!run_cut_job("cut", argv, error)) return fail(error);
  if (offset) {
    save_undo_copy();
    WorkEditSettings.offset_direction = offset_kind;
    if (!offset_work_surface(float(offset_radius))) {
      release_everything();
      return fail("the offset needs more memory than there is");
    }
    put("top_z=" + number(WorkModel.top_z) + " low_z=" + number(WorkModel.low_z) + "\n");
  }

  const int written = write_grid(out);
  const int reason = RunState.end_reason;
  if (reason != END_NORMAL)
    put("ALARM " + std::to_string(reason) + " " + std::to_string(NcSourceState.file_line) + "\n");
  if (g_fast)
    put("whole_moves=" + std::to_string(RunControl.whole_moves) +
        " sub_steps=" + std::to_string(RunControl.sub_steps) + "\n");
  put("end_reason=" + std::to_string(reason) + "\n");
  std::fflush(stdout);
  release_everything();
  if (!written) return fail("the grid cannot be written to " + out);
  return 0;
}
