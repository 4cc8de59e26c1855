// quarve-dump moves INI NC [--run-mode N] [--work XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH]:
// the definitions from the INI file, the NC file through the built-in reader as the check
// run opens it, and every move the interpreter hands out, one line each, as the runs
// derive it (ToolPosition follows each path move). Moves without length are not printed;
// an interpreter error ends the list with its alarm. --run-mode sets RunState.run_mode
// (0 by default); --work defines an uncut work over the box at that pitch first.
// "alarm.txt" of radius compensation is closed at the end. A NURBS move prints
// "<line> G132 order=<k> points=<n> length=<total>", then "  P x y z w" per control point,
// "  K" and the knots, and "  S m u x y z" per sample cut (span, u, PathMove.end).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/tool_table.h"
#include "engine/work_grid.h"
#include "nc/comp_lookahead.h"
#include "nc/cutter_comp.h"
#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "nc/nurbs.h"
#include "nc/path_move.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/output_files.h"
#include "dump_common.h"
#include "probe_work.h"
#include "records/nc_codes.h"
#include "records/config_settings.h"

namespace {

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string coordinate(double v) {
  const std::string s = format_fixed(v, 4);
  return s == "-0.0000" ? "0.0000" : s;
}

void alarm(int code, int line) {
  put("ALARM " + std::to_string(code) + " " + std::to_string(line) + "\n");
}

bool is_arc(int motion) { return motion == kMotionClockwise || motion == kMotionCounterClockwise; }

void print_move() {
  int motion = NcModalState.motion;
  if (is_arc(motion) ? NcMove.arc_length == 0.0 : PathMove.start == PathMove.end) return;
  std::string line = std::to_string(NcSourceState.move_line) + " G" + std::to_string(motion);
  for (double v : PathMove.start) line += " " + coordinate(v);
  for (double v : PathMove.end) line += " " + coordinate(v);
  if (is_arc(motion))
    for (double v : PathMove.centre) line += " " + coordinate(v);
  put(line + " F" + format_g6(NcModalState.feed) + "\n");
}

// A NURBS move: the curve as read (control points, knots), then every sample as the runs
// cut it (span, parameter, PathMove.end); the tool ends at the last sample.
void print_nurbs_move() {
  const NurbsCurveRecord& c = NurbsCurve;
  put(std::to_string(NcSourceState.move_line) + " G132 order=" + std::to_string(c.order) +
      " points=" + std::to_string(c.point_count) +
      " length=" + format_g6(nurbs_total_length()) + "\n");
  for (int i = 0; i < c.point_count; ++i) {
    const size_t j = size_t(i);
    put("  P " + format_g6(c.points[0][j]) + " " + format_g6(c.points[1][j]) + " " +
        format_g6(c.points[2][j]) + " " + format_g6(c.points[3][j]) + "\n");
  }
  if (c.point_count > 0) {
    std::string knots = "  K";
    for (int i = 0; i < c.knot_count; ++i) knots += " " + format_g6(c.knots[size_t(i)]);
    put(knots + "\n");
  }
  begin_nurbs_path_moves();
  for_each_nurbs_sample(DefineSettings.move_pitch, false, [](const NurbsSample& sample) {
    make_nurbs_sample_path_move(sample.point);
    std::string line = "  S " + std::to_string(sample.span) + " " + format_fixed(sample.u, 6);
    for (double v : PathMove.end) line += " " + coordinate(v);
    put(line + "\n");
    return true;
  });
  ToolPosition = PathMove.end;
  NcModalState.motion = kMotionRapid;
}

// The caller's protocol around next_motion; returns when the program ends or fails.
void run_moves() {
  while (NcStatus.end_state < 2) {
    next_motion();
    int code = NcStatus.error_code;
    if (code > 0) {
      // The syntax check fails a line before it is parsed.
      alarm(code, (code == kAlarmBadCharacter || code == kAlarmDoubleDecimalPoint)
                      ? current_level_line()
                      : NcSourceState.move_line);
      return;
    }
    // Under "PRE READ" the look-ahead says after every call whether it yielded a move.
    int pending = ControllerDef.pre_read > 0 ? comp_lookahead_pending() : 0;
    if (!NcStatus.record_start || NcStatus.record_mark || pending) continue;
    if (NcBlockWords.g_code == 92 || NcBlockWords.g_code == 68) continue;
    int motion = NcModalState.motion;
    if (CoordTransformState.rotation_state == 2 &&
        (is_arc(motion) ? NcMove.arc_length == 0.0 : NcMove.moved == 0))
      continue;
    make_path_move();
    ToolPosition = PathMove.end;
    if (motion == kMotionNurbs) print_nurbs_move();
    else print_move();
  }
  if (!NcStatus.record_start) alarm(kAlarmNoStartCode, NcSourceState.file_line);
}

struct MovesArgs {
  std::string ini, nc;
  int run_mode = kRunIdle;
  bool work = false;
  double box[6] = {};
  double pitch = 0.0;
};

template <class T>
bool parse_whole(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  auto r = std::from_chars(text, end, value);
  return r.ec == std::errc() && r.ptr == end;
}

// INI and NC, with the options before, between or behind them.
bool parse_moves_args(int argc, char** argv, MovesArgs& a) {
  int positional = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--run-mode") == 0) {
      if (i + 1 >= argc || !parse_whole(argv[++i], a.run_mode)) return false;
    } else if (std::strcmp(argv[i], "--work") == 0) {
      if (i + 7 >= argc) return false;
      for (double& v : a.box)
        if (!parse_whole(argv[++i], v)) return false;
      if (!parse_whole(argv[++i], a.pitch)) return false;
      a.work = true;
    } else if (positional == 0) {
      a.ini = argv[i], ++positional;
    } else if (positional == 1) {
      a.nc = argv[i], ++positional;
    } else {
      return false;
    }
  }
  return positional == 2;
}

}  // namespace

int dump_moves(int argc, char** argv) {
  MovesArgs args;
  if (!parse_moves_args(argc, argv, args)) {
    std::fprintf(stderr,
                 "usage: quarve-dump moves INI NC [--run-mode N] "
                 "[--work XMIN YMIN ZMIN XMAX YMAX ZMAX PITCH]\n");
    return 2;
  }
  if (!read_definitions_from_ini(args.ini.c_str())) return 1;

  std::error_code ec;
  std::filesystem::path nc = std::filesystem::absolute(args.nc, ec);
  NcSelection.path = ec ? args.nc : nc.string();
  NcSelection.reader_slot = -1;
  NcStatus.check_run = 0;
  RunState.run_mode = args.run_mode;
  if (args.work && !define_box_work(args.box, args.pitch)) {
    std::fprintf(stderr, "quarve-dump moves: the work cannot be defined\n");
    return 1;
  }
  if (SubprogramIndex.enabled) preload_nc_file();
  reset_interpreter_state();
  NcSourceState.nc_file = open_file(NcSelection.path, "rb");
  if (!NcSourceState.nc_file) {
    alarm(kAlarmNcFileMissing, 0);
    return 1;
  }
  SubprogramStack.folder = folder_of(NcSelection.path);
  run_moves();
  close_radius_alarm_file();
  std::fclose(NcSourceState.nc_file);
  NcSourceState.nc_file = nullptr;
  free_preloaded_nc();
  free_nurbs_arrays();
  free_tool_table();
  free_work_grid();
  return 0;
}
