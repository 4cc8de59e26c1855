#include "fuzz/entries.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "fuzz/load_entry.h"
#include "nc/comp_lookahead.h"
#include "nc/cutter_comp.h"
#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "nc/nurbs.h"
#include "run/interference_report.h"
#include "nc/path_move.h"
#include "nc/subprograms.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "app/command_line.h"
#include "app/start_up_services.h"
#include "app/work_commands.h"
#include "workfile/stl_import.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_commands.h"
#include "run/output_files.h"
#include "run/run_machining.h"
#include "dump_common.h"
#include "probe_work.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kGridCeiling = uint64_t(64) << 20;
constexpr int kMaxMoves = 20000;
constexpr int kMaxParks = 10000;
constexpr int kMaxParksWithoutProgress = 100;  // the same line and position
constexpr int kMaxParksAtOneLine = 5000;
// A run stops by the escape key at its 200,000th poll: the classic run polls once per
// sub-step, so a long honest move (a plunge of kilometres over the work) ends there.
constexpr int kMaxSubStepPolls = 200000;

// The controller of each dialect: the block framing, work offsets (G54 zero, so programs
// reach the work) and a length offset;
// with pre_read also the compensation look-ahead of "PRE READ" and whole millimetres
// for numbers without a point.
std::string controller_text(int dialect, int pre_read) {
  static const char* const kProducts[] = {"", "PRODUCT= OSP\n", "PRODUCT= HEIDENHAIN\n",
                                          "PRODUCT= SIEMENS\n"};
  return std::string("NAME(MAX20)= FUZZ\n") + kProducts[dialect] +
         "EOR= %\nRUN TYPE= MEMORY\nR-TOLERANCE= 0.01\nCHECK F0= YES\n"
         "OPTIONAL BLOCK SKIP= 1\nMEMORY G55= (5.0,5.0,0.0)\n"
         "MEMORY WK7= (300.0,300.0,0.0)\n"
         "MEMORY H01= 100.000000,0.500000\nMEMORY D01= 3.000000,0.000000\n" +
         (pre_read ? "PRE READ= 5\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n"
                    "G00MODE= LINE\n"
                  : "");
}

const char kToolTable[] =
    "I 1\n"
    "MAGAZINE 1 FLAT 6,20 \"FLAT D6\"\n  LENGTH 40\n"
    "MAGAZINE 2 BALL 8,20 \"BALL D8\"\n  LENGTH 40\n"
    "MAGAZINE 3 FLAT 10,30 \"FLAT D10 SHORT\"\n  LENGTH 8 ARBOR 16,20\n"
    "MAGAZINE 4 FLAT 6,2 \"FLAT D6 EDGE 2\"\n  LENGTH 40\n"
    "MAGAZINE 9 FLAT 2 \"KEGAKI-9\"\n  LENGTH 30\n";
const char kMachine[] = "NAME= FUZZ\nATC TYPE= DIRECT\n";

// The settings of the NC targets: every definition file from the set-up folder; variant 1
// takes the controller with "PRE READ" and parks the run at an interference.
std::string ini_text(const std::string& defs, int dialect, int variant) {
  return "[Table]\nTarget_TTLdir=" + defs + "\nTarget_CTLdir=" + defs +
         "\nTarget_MTLdir=" + defs + "\nTOOL_TABLE=fuzz.ttl\nCONTROLLER_TABLE=fuzz" +
         std::to_string(dialect + 4 * variant) +
         ".ctl\nMACHINE_TABLE=fuzz.mtl\n[DMFdata]\nDATA_LEVEL=1\n[OUTPUTdata]\n"
         "Target_LOGdir=\n[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=0.5\nINTERFERENCE=" +
         (variant ? "STOP" : "YES") + "\n"
         "ARBOR CHECK=YES\nRAPID FEEDRATE=20000\nCONTROL POINT=(0.0,0.0,50.0)\n"
         "threadnc=NO\nSOUND=OFF\nMAX MAGAZINE=20\n[Sync]\nSYNC MODE=NO\n";
}

void write_or_abort(const std::string& path, const void* data, size_t size) {
  remove_file(path);
  if (!write_file_exclusive(path, data, size)) std::abort();
}
void write_or_abort(const std::string& path, const std::string& text) {
  write_or_abort(path, text.data(), text.size());
}

// The set-up folder with the fixed definition files, made once.
const std::string& defs_folder() {
  static const std::string folder = [] {
    const std::string base = private_temp_folder();
    if (base.empty()) std::abort();
    const std::string f = base + "fuzz-defs/";
    std::error_code ec;
    fs::create_directories(f, ec);
    if (ec) std::abort();
    for (int d = 0; d < 8; ++d)
      write_or_abort(f + "fuzz" + std::to_string(d) + ".ctl", controller_text(d % 4, d / 4));
    write_or_abort(f + "fuzz.ttl", kToolTable);
    write_or_abort(f + "fuzz.mtl", kMachine);
    return f;
  }();
  return folder;
}

// The folder an input runs in; current while it runs.
const std::string& run_folder() {
  static const std::string folder = [] {
    const std::string base = private_temp_folder();
    if (base.empty()) std::abort();
    const std::string f = base + "fuzz-run/";
    std::error_code ec;
    fs::create_directories(f, ec);
    if (ec) std::abort();
    return f;
  }();
  return folder;
}

std::string start_folder;

// Every record at its reset state, the run folder empty and current.
void begin_input() {
  defs_folder();
  if (start_folder.empty()) start_folder = fs::current_path().string();
  const std::string& f = run_folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(f, ec)) fs::remove_all(entry.path(), ec);
  if (chdir(f.c_str()) != 0) std::abort();
  reset_all_records();
  side_effects_reset();
  AppState.batch_mode = 1;
  SideEffects.boxes_to_stderr = false;
  set_work_grid_memory_ceiling(kGridCeiling);
}

// Releases what the input made, resets every record and leaves the run folder.
void end_input() {
  if (NcSourceState.nc_file) std::fclose(NcSourceState.nc_file);
  NcSourceState.nc_file = nullptr;
  close_reports_quietly();
  free_worker_arrays();
  free_preloaded_nc();
  free_nurbs_arrays();
  free_tool_table();
  free_replace_rules();
  free_work_grid();
  reset_all_records();
  side_effects_reset();
  set_work_grid_memory_ceiling(0);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(run_folder(), ec)) fs::remove_all(entry.path(), ec);
  if (chdir(start_folder.c_str()) != 0) std::abort();
}

bool is_arc(int motion) { return motion == kMotionClockwise || motion == kMotionCounterClockwise; }

// The caller's protocol around next_motion, as quarve-dump moves drives it.
void run_moves() {
  int moves = 0;
  while (NcStatus.end_state < 2 && moves < kMaxMoves) {
    next_motion();
    if (NcStatus.error_code > 0) return;
    int pending = ControllerDef.pre_read > 0 ? comp_lookahead_pending() : 0;
    if (!NcStatus.record_start || NcStatus.record_mark || pending) continue;
    if (NcBlockWords.g_code == 92 || NcBlockWords.g_code == 68) continue;
    int motion = NcModalState.motion;
    if (CoordTransformState.rotation_state == 2 &&
        (is_arc(motion) ? NcMove.arc_length == 0.0 : NcMove.moved == 0))
      continue;
    make_path_move();
    ToolPosition = PathMove.end;
    ++moves;
    if (motion == 132) {
      begin_nurbs_path_moves();
      // Each sample is a move of the probe's listing and counts toward the cap.
      for_each_nurbs_sample(DefineSettings.move_pitch, false, [&](const NurbsSample& sample) {
        make_nurbs_sample_path_move(sample.point);
        return ++moves < kMaxMoves;
      });
      ToolPosition = PathMove.end;
      NcModalState.motion = 0;
    }
  }
}

// The program's bytes behind the first byte, with the settings it picks: the dialect
// (byte % 4) and the variant ((byte / 4) % 2).
int prepare_nc(const uint8_t* data, size_t size) {
  const int dialect = size > 0 ? data[0] % 4 : 0;
  const int variant = size > 0 ? (data[0] / 4) % 2 : 0;
  const uint8_t* program = size > 0 ? data + 1 : data;
  write_or_abort("fuzz.ini", ini_text(defs_folder(), dialect, variant));
  write_or_abort(run_folder() + "fuzz.nc", program, size > 0 ? size - 1 : 0);
  if (!read_definitions_from_ini("fuzz.ini")) return 0;
  NcSelection.path = run_folder() + "fuzz.nc";
  NcSelection.reader_slot = -1;
  NcStatus.check_run = 0;
  return 1;
}

// What the "G" key does to a parked run (quarve-dump cut resumes the same way).
void resume_parked_run() {
  InterferenceLog.report_state = 0;
  InterferenceLog.kind_flags = {};
  CutterCompState.radius_interference = 0;
  RunState.external_wait = 0;
  if (MainTimers.timer5) kill_timer(AppWindows.main_window, MainTimers.timer5);
  MainTimers.timer5 = 0;
  run_machining(AppWindows.main_window, uintptr_t(kCmdRealMachining - 1 + RunState.run_mode));
}

}  // namespace

int fuzz_nc_moves(const uint8_t* data, size_t size) {
  begin_input();
  if (prepare_nc(data, size)) {
    if (SubprogramIndex.enabled) preload_nc_file();
    reset_interpreter_state();
    NcSourceState.nc_file = open_file(NcSelection.path, "rb");
    if (NcSourceState.nc_file) {
      SubprogramStack.folder = folder_of(NcSelection.path);
      run_moves();
      close_radius_alarm_file();
    }
  }
  end_input();
  return 0;
}

int fuzz_nc_run(const uint8_t* data, size_t size) {
  begin_input();
  const double box[6] = {0.0, 0.0, -10.0, 20.0, 20.0, 0.0};
  if (prepare_nc(data, size) && alloc_worker_arrays() && define_box_work(box, 0.5)) {
    DefineSettings.work_pitch = WorkModel.pitch;
    if (DefineSettings.move_pitch_auto)
      DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
    set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    SideEffects.foreground = true;
    SideEffects.key_tap_at_read[size_t(DefineSettings.escape_key & 0xFF)] = kMaxSubStepPolls;
    run_machining(AppWindows.main_window, kCmdResultMachining);
    // A resumed turn must make progress: parking again and again at the same line and
    // position is a hang, whatever the cap.
    int parks = 0, stuck = 0, same_line = 0, last_line = -1;
    std::array<double, 3> last_position{};
    while (RunState.resumable == 1 && RunState.run_mode > 0 && parks < kMaxParks) {
      const int line = NcSourceState.file_line;
      const std::array<double, 3> position{ToolPosition[0], ToolPosition[1], ToolPosition[2]};
      same_line = line == last_line ? same_line + 1 : 0;
      stuck = (line == last_line && position == last_position) ? stuck + 1 : 0;
      if (size_t(CutterCompState.lookahead_count) > size_t(kLookaheadLineLimit) ||
          CutterCompState.lookahead_lines.size() > size_t(kLookaheadLineLimit)) {
        std::fprintf(stderr, "fuzz_nc_run: the look-ahead buffer grew past its limit\n");
        std::abort();
      }
      if (stuck >= kMaxParksWithoutProgress || same_line >= kMaxParksAtOneLine) {
        std::fprintf(stderr, "fuzz_nc_run: parked %d times at line %d without progress\n",
                     same_line, line);
        std::abort();
      }
      last_line = line;
      last_position = position;
      ++parks;
      resume_parked_run();
    }
  }
  end_input();
  return 0;
}

int fuzz_definitions(const uint8_t* data, size_t size) {
  begin_input();
  const int which = size > 0 ? data[0] % 3 : 0;
  const uint8_t* body = size > 0 ? data + 1 : data;
  size_t length = size > 0 ? size - 1 : 0;
  const std::string here = run_folder();
  const std::string& defs = defs_folder();
  std::string ttl = defs, ctl = defs, mtl = defs, ctl_name = "fuzz0.ctl";
  if (which == 0) {
    ctl = here, ctl_name = "fuzz.ctl";
    write_or_abort(here + "fuzz.ctl", body, length);
  } else if (which == 1) {
    mtl = here;
    write_or_abort(here + "fuzz.mtl", body, length);
  } else {
    ttl = here;
    size_t split = 0;
    while (split < length && body[split] != 0) ++split;
    write_or_abort(here + "fuzz.ttl", body, split);
    const size_t rest = split < length ? length - split - 1 : 0;
    write_or_abort(here + "fuzz.atl", body + (split < length ? split + 1 : split), rest);
  }
  write_or_abort("fuzz.ini", "[Table]\nTarget_TTLdir=" + ttl + "\nTarget_CTLdir=" + ctl +
                                 "\nTarget_MTLdir=" + mtl + "\nTOOL_TABLE=fuzz.ttl\n"
                                 "CONTROLLER_TABLE=" + ctl_name + "\nMACHINE_TABLE=fuzz.mtl\n");
  read_definitions_from_ini("fuzz.ini");
  end_input();
  return 0;
}

int fuzz_ini(const uint8_t* data, size_t size) {
  begin_input();
  write_or_abort(run_folder() + "fuzz.ini", data, size);
  read_definitions_from_ini("fuzz.ini");
  end_input();
  return 0;
}

int fuzz_work_file(const uint8_t* data, size_t size) {
  begin_input();
  if (fuzz_load_work_bytes(data, size, false)) {
    CommandLineRequest.output_file = run_folder() + "saved.DMF";
    save_work_command(nullptr, 1);
  }
  end_input();
  return 0;
}

int fuzz_command_line(const uint8_t* data, size_t size) {
  begin_input();
  write_or_abort("part.nc", "%\nG00X0\n%\n");
  write_or_abort("my part.nc", "%\n%\n");
  write_or_abort("W.dmf", "x");
  write_or_abort("Tools.TTL", kToolTable);
  std::vector<std::string> args{"quarve"};
  std::string arg;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += char(data[i]);
    }
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  parse_command_line(join_command_line(int(args.size()), argv.data()));
  end_input();
  return 0;
}

int fuzz_stl(const uint8_t* data, size_t size) {
  begin_input();
  if (size > 0) {
    set_work_grid_memory_ceiling(uint64_t(8) << 20);
    const std::string path = run_folder() + "fuzz.stl";
    if (!write_file_replacing(path, data + 1, size - 1)) std::abort();
    const int kind = detect_stl_kind(path);
    if (kind < 0 || kind > 4) std::abort();
    if (data[0] % 2 == 0) {
      DefineSettings.work_pitch_auto = 1;
      DefineSettings.work_node_limit = 20000;
      CommandLineRequest.work_file = path;
      CommandLineRequest.work_given = 1;
      load_work_command(nullptr, kCmdLoadWork);
      if (WorkModel.heights && WorkModel.state != 0) {
        CommandLineRequest.output_file = run_folder() + "saved.stl";
        save_work_command(nullptr, 3);
      }
    } else {
      WorkModelRecord& w = WorkModel;
      w.nx = 64, w.ny = 48, w.last_col = 63, w.last_row = 47, w.node_count = 64 * 48;
      w.pitch = 0.5;
      w.origin_x = -8.0, w.origin_y = -6.0, w.bottom_z = -1.0;
      if (alloc_work_grid(1)) {
        std::vector<float> model(size_t(w.node_count));
        calc_model_z_values(nullptr, model.data(), kind == 0 ? 2 : kind, path);
      }
    }
  }
  end_input();
  return 0;
}

FuzzEntry fuzz_entry_named(const std::string& name) {
  if (name == "fuzz_stl") return fuzz_stl;
  if (name == "fuzz_nc_moves") return fuzz_nc_moves;
  if (name == "fuzz_nc_run") return fuzz_nc_run;
  if (name == "fuzz_definitions") return fuzz_definitions;
  if (name == "fuzz_ini") return fuzz_ini;
  if (name == "fuzz_work_file") return fuzz_work_file;
  if (name == "fuzz_command_line") return fuzz_command_line;
  return nullptr;
}
