#include "fuzz/entries.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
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
#include "app/definition_loads.h"
#include "config/settings.h"
#include "app/shell_services.h"
#include "app/start_up_services.h"
#include "app/work_commands.h"
#include "workfile/stl_export.h"
#include "workfile/stl_import.h"
#include "platform/canvas.h"
#include "records/check.h"
#include "records/view.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "run/verify_report.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/work_drawing.h"
#include "engine/work_state.h"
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
std::string ini_text(const std::string& defs, int dialect, int variant,
                     const std::string& ttl_folder = "") {
  return "[Table]\nTarget_TTLdir=" + (ttl_folder.empty() ? defs : ttl_folder) +
         "\nTarget_CTLdir=" + defs +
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

// At exit, what the inputs left in the program's private folder (the two folders below and
// whatever an input wrote beside them) is removed, so that the folder, then empty, goes too.
struct PrivateFolderEmptied {
  ~PrivateFolderEmptied() {
    const std::string base = private_temp_folder();
    if (base.empty()) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) fs::remove_all(entry.path(), ec);
  }
};

// The program's private folder. The emptying object is made after the platform's record of
// the folder, so at exit it runs before that record removes the (then empty) folder.
const std::string& harness_base() {
  static const std::string base = private_temp_folder();
  static const PrivateFolderEmptied emptied;
  if (base.empty()) std::abort();
  return base;
}

// The set-up folder with the fixed definition files, made once.
const std::string& defs_folder() {
  static const std::string folder = [] {
    const std::string f = harness_base() + "fuzz-defs/";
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
    const std::string f = harness_base() + "fuzz-run/";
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
    if (NcStatus.error_code > kNoAlarm) return;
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
    if (motion == kMotionNurbs) {
      begin_nurbs_path_moves();
      // Each sample is a move of the probe's listing and counts toward the cap.
      for_each_nurbs_sample(DefineSettings.move_pitch, false, [&](const NurbsSample& sample) {
        make_nurbs_sample_path_move(sample.point);
        return ++moves < kMaxMoves;
      });
      ToolPosition = PathMove.end;
      NcModalState.motion = kMotionRapid;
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
  run_machining(AppWindows.main_window, classic_run_command(RunState.run_mode));
}

// The selected program machined (result display) over a box work of 20 x 20 x 10 mm at
// 0.5 mm, every park resumed as the "G" key resumes it; aborts on a hang.
void machine_over_box_work(const char* target) {
  const double box[6] = {0.0, 0.0, -10.0, 20.0, 20.0, 0.0};
  if (alloc_worker_arrays() && define_box_work(box, 0.5)) {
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
    while (RunState.resumable == 1 && RunState.run_mode > kRunIdle && parks < kMaxParks) {
      const int line = NcSourceState.file_line;
      const std::array<double, 3> position{ToolPosition[0], ToolPosition[1], ToolPosition[2]};
      same_line = line == last_line ? same_line + 1 : 0;
      stuck = (line == last_line && position == last_position) ? stuck + 1 : 0;
      if (size_t(CutterCompState.lookahead_count) > size_t(kLookaheadLineLimit) ||
          CutterCompState.lookahead_lines.size() > size_t(kLookaheadLineLimit)) {
        std::fprintf(stderr, "%s: the look-ahead buffer grew past its limit\n", target);
        std::abort();
      }
      if (stuck >= kMaxParksWithoutProgress || same_line >= kMaxParksAtOneLine) {
        std::fprintf(stderr, "%s: parked %d times at line %d without progress\n", target,
                     same_line, line);
        std::abort();
      }
      last_line = line;
      last_position = position;
      ++parks;
      resume_parked_run();
    }
  }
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
  if (prepare_nc(data, size)) machine_over_box_work("fuzz_nc_run");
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
        abort_unless_numbers_in_work();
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
        for (float h : model)
          if (!std::isfinite(h)) std::abort();
      }
    }
  }
  end_input();
  return 0;
}

namespace {

// ---------------------------------------------------------------------------------------
// The colour file.

// The view of a small uncut work painted on a window surface, as the window shows it.
void paint_small_view() {
  const double box[6] = {0.0, 0.0, -5.0, 10.0, 8.0, 0.0};
  if (!define_box_work(box, 0.5)) return;
  AppState.batch_mode = 0;
  constexpr int kWidth = 96, kHeight = 72;
  set_view_rect_from_client(kWidth, kHeight);
  if (create_view_back_buffer(kWidth, kHeight)) {
    init_work_model_view();
    update_view_rotation();
    fit_view_to_work();
    project_work_grid();
    ViewState.redraw_all = 1;
    Surface window;
    if (create_surface(window, kWidth, kHeight, 0xFFFFFFFFu)) paint_main_view(nullptr, &window);
  }
  AppState.batch_mode = 1;
}

// ---------------------------------------------------------------------------------------
// The message file.

struct MenuEntry {
  int depth;
  unsigned id, flags;
  bool operator==(const MenuEntry&) const = default;
};

// Every entry of a menu and its popups, depth first, without the texts.
void menu_shape(void* menu, int depth, std::vector<MenuEntry>& out) {
  for (int i = 0; i < get_menu_item_count(menu); ++i) {
    MenuItem item;
    if (!get_menu_item(menu, unsigned(i), MF_BYPOSITION, item)) std::abort();
    out.push_back({depth, item.id, item.flags});
    if (item.id == MENU_POPUP_ID) menu_shape(get_sub_menu(menu, i), depth + 1, out);
  }
}

// ---------------------------------------------------------------------------------------
// The verification report.

// Check results the report must write as well as any other: zero, halves at the rounding
// edges, values at and beyond the int range, the unset markers, the double range's ends,
// infinite and not-a-number values.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kOddValues[] = {
    0.0, -0.0, 0.5, -0.5, 0.49999999999999994, 12.345, 59.5, 3599.5, 359999.5,
    2147483646.5, 2147483647.0, 2147483647.5, 2147483648.0, 4294967296.0, -2147483648.0,
    -2147483648.5, -2147483649.0, kCheckMaxUnset, kCheckMinUnset, 999999999.0,
    9007199254740993.0, 1e19, -1e19, 1e300, -1e300, std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(), std::numeric_limits<double>::denorm_min(), kInf,
    -kInf, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
const int kOddInts[] = {0,   1,    -1,      2,       99,          100,         199,
                        200, 201,  999,     1000,    INT_MAX - 1, INT_MAX,     INT_MIN,
                        INT_MIN + 1, 65535, 1000000, 100000000};

// The bytes behind the template, read one at a time; 0 once they are used up.
struct Picks {
  const uint8_t* at;
  size_t left;
  uint8_t next() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  double value() { return kOddValues[next() % std::size(kOddValues)]; }
  double value_at(uint8_t pattern, size_t i) {
    return kOddValues[(pattern + i * 7) % std::size(kOddValues)];
  }
  int integer() { return kOddInts[next() % std::size(kOddInts)]; }
  // A float record: beyond the float range the value is infinite, as a float reads it.
  float single() {
    const double v = value();
    if (std::isnan(v) || std::fabs(v) <= double(std::numeric_limits<float>::max()))
      return float(v);
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  // A flag table: none set, all set, every other, the ends, or 2 (not a use) throughout.
  template <class Flags>
  void flags(Flags& f) {
    const uint8_t pattern = next() % 5;
    for (size_t i = 0; i < f.size(); ++i)
      f[i] = pattern == 1 ? 1
             : pattern == 2 ? uint8_t(i % 2)
             : pattern == 3 ? uint8_t(i == 0 || i + 1 == f.size())
             : pattern == 4 ? 2
                            : 0;
  }
};

// Every check result, the rapid speeds, the work offsets and a few node heights of the
// work (for the removed volume) from the picks.
void pick_check_results(Picks& p) {
  CheckResultsRecord& r = CheckResults;
  for (auto* a : {&r.max, &r.min, &r.cut_max, &r.cut_min})
    for (double& v : *a) v = p.value();
  for (double* v : {&r.max_feed, &r.max_cut_feed, &r.min_feed, &r.max_spindle, &r.g00_length,
                    &r.feed_length, &r.rapid_length, &r.cut_length, &r.g00_time, &r.feed_time,
                    &r.rapid_time, &r.cut_time})
    *v = p.value();
  r.tool_count = p.integer();
  const uint8_t tools = p.next();
  for (size_t i = 0; i < r.tools.size(); ++i)
    r.tools[i] = kOddInts[(tools + i) % std::size(kOddInts)];
  for (auto* a : {&r.tool_cut_length, &r.tool_length, &r.tool_time}) {
    const uint8_t pattern = p.next();
    for (size_t i = 0; i < a->size(); ++i) (*a)[i] = p.value_at(pattern, i);
  }
  p.flags(r.d_used);
  p.flags(r.h_used);
  p.flags(r.g_seen);
  p.flags(r.m_seen);
  p.flags(ToolTable.used_flags);
  r.line_count = p.integer();
  DefineSettings.rapid_feedrate = p.value();
  for (float& v : MachineDef.rapid_speed) v = p.single();
  for (size_t e = 0; e < 8; ++e)
    for (double& v : WorkOffsets.table[e]) v = p.value();
  WorkModelRecord& w = WorkModel;
  w.state = 2;
  for (int k = 0; k < 4; ++k) {
    const size_t node = size_t(p.next()) * 37 % size_t(w.node_count);
    w.heights[node] = p.single();
  }
}

size_t entries_in(const std::string& folder) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// ---------------------------------------------------------------------------------------
// The arbor file.

// Pocket 1 takes the default arbor of the "ATL" line, pockets 2 and 3 name the file
// themselves; pocket 3 sticks out 8 mm only, so its arbor reaches into a 10 mm work.
const char kArborToolTable[] =
    "ATL fuzz.atl\n"
    "I 1\n"
    "MAGAZINE 1 FLAT 6,20 \"FLAT D6\"\n  LENGTH 40\n"
    "MAGAZINE 2 BALL 8,20 \"BALL D8\"\n  LENGTH 25 ATL fuzz.atl\n"
    "MAGAZINE 3 FLAT 10,30 \"FLAT D10 SHORT\"\n  LENGTH 8 ATL=fuzz.atl\n"
    "MAGAZINE 9 FLAT 2 \"KEGAKI-9\"\n  LENGTH 30\n";

// The programs the arbor file is machined with: plunges below the stick-out, a rapid into
// the work, arcs and tool changes between the pockets.
const char* const kArborPrograms[] = {
    "%\nT3 M6\nG00 X10. Y10. Z5.\nG01 Z-9.5 F500\nX15.\nG02 X10. Y15. R5.\nG00 Z20.\n%\n",
    "%\nT2 M6\nG00 X-5. Y10. Z-8.\nG01 X25. F800\nY25.\nG03 X-5. Y25. R15.\n%\n",
    "%\nT1 M6\nG00 X10. Y10. Z-9.\nG01 X12. F300\nG00 Z50.\n%\n",
    ("%\nT1 M6\nG00 X0 Y0 Z2.\nG01 Z-3. F400\nG03 X20. Y0 R10.\nT2 M6\nG00 X5. Y5.\n"
     "G01 Z-9. F200\nT3 M6\nG01 X15. Y15. Z-9.9\nG91 G01 Z-50. F1000\n%\n"),
};

// ---------------------------------------------------------------------------------------
// The export.

// Node heights of an odd grid: levels a quarter apart (many equal, so the writers merge),
// and from byte 0xE0 on the edge values: the bottom exactly and one step off it either
// way, heights far apart, the float range's ends, the smallest float, 2^24 + 1, and (as a
// work file may hold them) infinite and not-a-number heights.
float odd_height(uint8_t b, float bottom) {
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  const float edges[] = {bottom,
                         std::nextafter(bottom, kFloatMax),
                         std::nextafter(bottom, -kFloatMax),
                         1e30f,
                         -1e30f,
                         kFloatMax,
                         -kFloatMax,
                         std::numeric_limits<float>::denorm_min(),
                         1e-30f,
                         16777217.0f,
                         -0.0f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  if (b < 0xE0) return float(b % 32) * 0.25f - 2.0f;
  return edges[size_t(b - 0xE0) % std::size(edges)];
}

struct Placement {
  double pitch, origin_x, origin_y;
};
const Placement kPlacements[] = {{1.0, 0.0, 0.0},        {0.5, -10.25, 3.5},
                                 {0.1, 100.0, -100.0},   {3.7, -1234.5, 987.25},
                                 {0.001, 0.0, 0.0},      {0.001, 5000.0, 5000.0},
                                 {25.0, -100000.0, 1e5}, {1e-6, 0.0, 0.0}};
const float kBottoms[] = {0.0f, -5.0f, 1.25f, -1e30f, 1e30f, std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};

using Triangle = std::array<std::array<float, 3>, 3>;

float record_float(const std::string& b, size_t at, bool big) {
  unsigned char w[4];
  std::memcpy(w, b.data() + at, 4);
  if (big) std::swap(w[0], w[3]), std::swap(w[1], w[2]);
  float f;
  std::memcpy(&f, w, 4);
  return f;
}

// The facets of a binary STL whose size and count agree (else it aborts).
std::vector<Triangle> binary_facets(const std::string& path, bool big) {
  std::string b;
  if (!read_whole_file(path, uint64_t(1) << 30, b) || b.size() < 84) std::abort();
  unsigned char c[4];
  std::memcpy(c, b.data() + 80, 4);
  if (big) std::swap(c[0], c[3]), std::swap(c[1], c[2]);
  uint32_t count;
  std::memcpy(&count, c, 4);
  if (b.size() != 84 + size_t(count) * 50) {
    std::fprintf(stderr, "fuzz_export: %s holds %zu bytes for %u facets\n", path.c_str(),
                 b.size(), count);
    std::abort();
  }
  std::vector<Triangle> facets(count);
  for (size_t f = 0; f < count; ++f)
    for (size_t v = 0; v < 3; ++v)
      for (size_t k = 0; k < 3; ++k)
        facets[f][v][k] = record_float(b, 84 + f * 50 + 12 + 12 * v + 4 * k, big);
  return facets;
}

// Every directed edge is met by as many edges the other way: the solid is closed (where
// the work is cut down to its bottom, top and bottom facets may lie on each other, so an
// edge may be met twice each way).
bool closed_solid(const std::vector<Triangle>& facets) {
  using Edge = std::array<float, 6>;
  std::map<Edge, int> edges;
  for (const Triangle& t : facets)
    for (size_t i = 0; i < 3; ++i) {
      const auto &a = t[i], &b = t[(i + 1) % 3];
      ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
    }
  for (const auto& [e, n] : edges) {
    const auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
    if (back == edges.end() || back->second != n) return false;
  }
  return true;
}

// Node coordinates as the writers make them are distinct along each side.
bool distinct_coordinates(const WorkModelRecord& w) {
  for (int j = 1; j < w.nx; ++j)
    if (!(float(w.origin_x + j * w.pitch) > float(w.origin_x + (j - 1) * w.pitch))) return false;
  for (int i = 1; i < w.ny; ++i)
    if (!(float(w.origin_y + i * w.pitch) > float(w.origin_y + (i - 1) * w.pitch))) return false;
  return true;
}

}  // namespace

int fuzz_colors(const uint8_t* data, size_t size) {
  begin_input();
  const std::string path = run_folder() + "fuzz.ctc";
  write_or_abort(path, data, size);
  write_or_abort("fuzz.ini", ini_text(defs_folder(), 0, 0));
  // At start-up as "-IC" names it, then dropped on the window with the drawing objects made.
  CommandLineRequest.color_file = path;
  CommandLineRequest.color_file_given = 1;
  if (read_definitions_from_ini("fuzz.ini")) {
    create_gdi_resources(nullptr);
    if (read_color_file_changed(path) > 0) apply_color_changes();
    paint_small_view();
    delete_gdi_resources();
  }
  end_input();
  return 0;
}

int fuzz_messages(const uint8_t* data, size_t size) {
  begin_input();
  write_or_abort("quarve.mes", data, size);
  void* menu = load_menu_template(main_menu_template());
  if (!menu) std::abort();
  std::vector<MenuEntry> before, after;
  menu_shape(menu, 0, before);
  load_message_file(menu);
  menu_shape(menu, 0, after);
  // Only texts change: every entry keeps its place, id, grey and check.
  if (after != before) {
    std::fprintf(stderr, "fuzz_messages: the message file changed menu 109 beyond its texts\n");
    std::abort();
  }
  destroy_menu(menu);
  end_input();
  return 0;
}

int fuzz_verify_report(const uint8_t* data, size_t size) {
  begin_input();
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  Picks picks{data + std::min(split + 1, size), size - std::min(split + 1, size)};
  const std::string here = run_folder();
  write_or_abort(here + "verify_form.def", data, split);
  write_or_abort(here + "part.nc", "%\nG00X0\n%\n");
  write_or_abort("fuzz.ini", ini_text(defs_folder(), 0, 0));
  const double box[6] = {0.0, 0.0, -10.0, 20.0, 20.0, 0.0};
  if (read_definitions_from_ini("fuzz.ini") && define_box_work(box, 0.5)) {
    const uint8_t mode = picks.next();
    OutputDataSettingsRecord& o = OutputDataSettings;
    o.verify_naming = mode & 1 ? 2 : 1;
    o.verify_append = (mode >> 1) & 1;
    o.verify_folder = here + "reports";
    o.verify_suffix = "txt";
    AppState.english_ui = (mode >> 2) & 1;
    ControllerDef.controller_type = (mode >> 3) & 1;
    NcSelection.path = here + "part.nc";
    const std::string report = verify_report_name();
    const std::string old = "the report before\n";
    if (o.verify_append) {
      std::error_code ec;
      fs::create_directories(o.verify_folder, ec);
      write_or_abort(report, old);
    }
    pick_check_results(picks);
    const std::string folder = folder_of(report);
    const size_t entries = entries_in(folder);
    if (!write_verify_report(nullptr, 1)) {
      std::fprintf(stderr, "fuzz_verify_report: the report was not written\n");
      std::abort();
    }
    std::string text;
    if (!read_whole_file(report, uint64_t(1) << 30, text)) std::abort();
    // One report more (none when it was appended to), no temporary file left behind.
    if (entries_in(folder) != entries + (o.verify_append ? 0 : 1) ||
        (o.verify_append && text.compare(0, old.size(), old) != 0)) {
      std::fprintf(stderr, "fuzz_verify_report: the report folder holds the wrong files\n");
      std::abort();
    }
  }
  end_input();
  return 0;
}

int fuzz_arbor(const uint8_t* data, size_t size) {
  begin_input();
  static const char* const kArborChecks[] = {"OUTPUT", "CUT", "YES", "STOP"};
  const int program = size > 0 ? data[0] % int(std::size(kArborPrograms)) : 0;
  const int variant = size > 0 ? (data[0] / 4) % 2 : 0;
  const char* const check = kArborChecks[size > 0 ? (data[0] / 8) % 4 : 2];
  const std::string here = run_folder();
  write_or_abort(here + "fuzz.atl", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  write_or_abort(here + "fuzz.ttl", kArborToolTable);
  write_or_abort(here + "fuzz.nc", kArborPrograms[program]);
  std::string ini = ini_text(defs_folder(), 0, variant, here);
  const std::string yes = "ARBOR CHECK=YES";
  ini.replace(ini.find(yes), yes.size(), std::string("ARBOR CHECK=") + check);
  write_or_abort("fuzz.ini", ini);
  if (read_definitions_from_ini("fuzz.ini")) {
    NcSelection.path = here + "fuzz.nc";
    NcSelection.reader_slot = -1;
    NcStatus.check_run = 0;
    machine_over_box_work("fuzz_arbor");
  }
  end_input();
  return 0;
}

int fuzz_export(const uint8_t* data, size_t size) {
  begin_input();
  if (size >= 4) {
    WorkModelRecord& w = WorkModel;
    const Placement& at = kPlacements[data[2] % std::size(kPlacements)];
    const float bottom = kBottoms[data[3] % std::size(kBottoms)];
    w.nx = 2 + data[0] % 40, w.ny = 2 + data[1] % 40;
    w.last_col = w.nx - 1, w.last_row = w.ny - 1, w.node_count = w.nx * w.ny;
    w.pitch = at.pitch, w.pitch_squared = at.pitch * at.pitch;
    w.origin_x = at.origin_x, w.origin_y = at.origin_y;
    w.max_x = w.origin_x + w.last_col * w.pitch, w.max_y = w.origin_y + w.last_row * w.pitch;
    w.bottom_z = w.low_z = bottom;
    if (alloc_work_grid(1)) {
      w.allocated = 1;
      w.state = 2;
      const uint8_t* body = data + 4;
      const size_t length = size - 4;
      bool finite = std::isfinite(bottom);
      w.top_z = bottom;
      for (size_t k = 0; k < size_t(w.node_count); ++k) {
        const float h = length ? odd_height(body[k % length], bottom) : bottom;
        w.heights[k] = h;
        finite = finite && std::isfinite(h);
        if (h > w.top_z) w.top_z = h;
      }
      const std::string here = run_folder();
      for (int type : {2, 3, 4, 5})
        if (write_stl_vrml(here + "work" + std::to_string(type) + ".out", type) != 1) {
          std::fprintf(stderr, "fuzz_export: output type %d was not written\n", type);
          std::abort();
        }
      if (write_vrml_elevation_grid(here + "work6.out") != 1) std::abort();
      // Both byte orders give the same facets; a grid of finite heights on distinct node
      // coordinates gives a closed solid.
      const std::vector<Triangle> little = binary_facets(here + "work3.out", false);
      if (binary_facets(here + "work4.out", true) != little) {
        std::fprintf(stderr, "fuzz_export: the byte orders differ\n");
        std::abort();
      }
      if (finite && distinct_coordinates(w) && !closed_solid(little)) {
        std::fprintf(stderr, "fuzz_export: the binary STL of a %d x %d grid is not closed\n",
                     w.nx, w.ny);
        std::abort();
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
  if (name == "fuzz_colors") return fuzz_colors;
  if (name == "fuzz_messages") return fuzz_messages;
  if (name == "fuzz_verify_report") return fuzz_verify_report;
  if (name == "fuzz_arbor") return fuzz_arbor;
  if (name == "fuzz_export") return fuzz_export;
  return nullptr;
}
