// quarve-dump moves INI NC: the definitions from the INI file, the NC file through the
// built-in reader as the check run opens it, and every move the interpreter hands out,
// one line each, as the runs derive it (ToolPosition follows each path move). Moves
// without length are not printed; an interpreter error ends the list with its alarm.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/definitions.h"
#include "config/settings.h"
#include "dump_common.h"
#include "nc/modal_state.h"
#include "nc/nc_state.h"
#include "nc/next_motion.h"
#include "nc/path_move.h"
#include "nc/subprograms.h"
#include "run/run_state.h"

namespace {

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string coordinate(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, r.ptr);
  return s == "-0.0000" ? "0.0000" : s;
}

std::string feed(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

void alarm(int code, int line) {
  put("ALARM " + std::to_string(code) + " " + std::to_string(line) + "\n");
}

bool is_arc(int motion) { return motion == 2 || motion == 3; }

void print_move() {
  int motion = NcModalState.motion;
  if (is_arc(motion) ? NcMove.arc_length == 0.0 : PathMove.start == PathMove.end) return;
  std::string line = std::to_string(NcSourceState.move_line) + " G" + std::to_string(motion);
  for (double v : PathMove.start) line += " " + coordinate(v);
  for (double v : PathMove.end) line += " " + coordinate(v);
  if (is_arc(motion))
    for (double v : PathMove.centre) line += " " + coordinate(v);
  put(line + " F" + feed(NcModalState.feed) + "\n");
}

// The caller's protocol around next_motion; returns when the program ends or fails.
void run_moves() {
  while (NcStatus.end_state < 2) {
    next_motion();
    int code = NcStatus.error_code;
    if (code > 0) {
      // The syntax check fails a line before it is parsed.
      alarm(code, (code == 4 || code == 5) ? current_level_line() : NcSourceState.move_line);
      return;
    }
    if (!NcStatus.record_start || NcStatus.record_mark) continue;
    if (NcBlockWords.g_code == 92 || NcBlockWords.g_code == 68) continue;
    int motion = NcModalState.motion;
    if (CoordTransformState.rotation_state == 2 &&
        (is_arc(motion) ? NcMove.arc_length == 0.0 : NcMove.moved == 0))
      continue;
    make_path_move();
    ToolPosition = PathMove.end;
    print_move();
  }
  if (!NcStatus.record_start) alarm(3, NcSourceState.file_line);
}

}  // namespace

int dump_moves(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarve-dump moves INI NC\n");
    return 2;
  }
  if (!read_definitions_from_ini(argv[0])) return 1;

  std::error_code ec;
  std::filesystem::path nc = std::filesystem::absolute(argv[1], ec);
  NcSelection.path = ec ? std::string(argv[1]) : nc.string();
  NcSelection.reader_slot = -1;
  NcStatus.check_run = 0;
  RunState.run_mode = 0;
  if (SubprogramIndex.enabled) preload_nc_file();
  reset_interpreter_state();
  NcSourceState.nc_file = open_file(NcSelection.path, "rb");
  if (!NcSourceState.nc_file) {
    alarm(101, 0);
    return 1;
  }
  SubprogramStack.folder = folder_of(NcSelection.path);
  run_moves();
  std::fclose(NcSourceState.nc_file);
  NcSourceState.nc_file = nullptr;
  free_preloaded_nc();
  free_tool_table();
  return 0;
}
