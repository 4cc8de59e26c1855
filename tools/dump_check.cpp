// quarve-dump check INI NC: the definitions from the INI file, the NC file selected as for
// `moves`, and the whole-program check run once (CheckResults.mode 1 around it). Prints
// every CheckResults field (the slot arrays below tool_count; of the code tables and
// ToolTable.used_flags only the entries that are 1), then NcStatus.error_code.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "config/settings.h"
#include "config/tool_table.h"
#include "dump_common.h"
#include "engine/work_grid.h"
#include "nc/check_run.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "nc/subprograms.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "records/config_tools.h"

namespace {

// The index printed in brackets is the slot of the flag. Entries with any value other than 1 are
// left out, so a missing line means the flag was not 1.
template <class Flags>
void print_set_flags(const std::string& name, const Flags& flags) {
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == 1) print_int(indexed(name, i), 1);
}

// Stops at count or at the end of the array, whichever comes first, so a count larger than the
// array reads nothing past it. A count of 0 or less prints nothing.
template <class Array, class Print>
void print_slots(const std::string& name, const Array& values, int count, Print print) {
  for (int i = 0; i < count && size_t(i) < values.size(); ++i) print(indexed(name, size_t(i)), values[size_t(i)]);
}

// Prints in a fixed order, so two dumps can be compared line by line. The mode line shows 0,
// because dump_check puts the mode back before it calls this.
void print_results() {
  const CheckResultsRecord& r = CheckResults;
  const std::string p = "CheckResults.";
  print_int(p + "mode", r.mode);
  print_numbers(p + "max", r.max);
  print_numbers(p + "min", r.min);
  print_numbers(p + "cut_max", r.cut_max);
  print_numbers(p + "cut_min", r.cut_min);
  print_number(p + "max_feed", r.max_feed);
  print_number(p + "max_cut_feed", r.max_cut_feed);
  print_number(p + "min_feed", r.min_feed);
  print_number(p + "max_spindle", r.max_spindle);
  print_number(p + "g00_length", r.g00_length);
  print_number(p + "feed_length", r.feed_length);
  print_number(p + "rapid_length", r.rapid_length);
  print_number(p + "cut_length", r.cut_length);
  print_number(p + "g00_time", r.g00_time);
  print_number(p + "feed_time", r.feed_time);
  print_number(p + "rapid_time", r.rapid_time);
  print_number(p + "cut_time", r.cut_time);
  print_int(p + "tool_count", r.tool_count);
  // Shared by the three slot arrays that hold lengths and times; the tool numbers use an integer
  // printer instead.
  auto number = [](const std::string& n, double v) { print_number(n, v); };
  print_slots(p + "tools", r.tools, r.tool_count,
              [](const std::string& n, long long v) { print_int(n, v); });
  print_slots(p + "tool_cut_length", r.tool_cut_length, r.tool_count, number);
  print_slots(p + "tool_length", r.tool_length, r.tool_count, number);
  print_slots(p + "tool_time", r.tool_time, r.tool_count, number);
  print_set_flags(p + "d_used", r.d_used);
  print_set_flags(p + "h_used", r.h_used);
  print_set_flags(p + "g_seen", r.g_seen);
  print_set_flags(p + "m_seen", r.m_seen);
  print_int(p + "line_count", r.line_count);
  print_set_flags("ToolTable.used_flags", ToolTable.used_flags);
  print_int("NcStatus.error_code", NcStatus.error_code);
}

}  // namespace

// argv holds just the two file arguments, INI first. The result is 1 for wrong usage or a failed
// INI load, and 0 once the check has run, whatever it found: an NC error shows only in the printed
// NcStatus.error_code.
int dump_check(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarve-dump check INI NC\n");
    return 1;
  }
  if (!read_definitions_from_ini(argv[0])) return 1;
  std::error_code ec;
  // The overload with an error code does not throw. If the absolute path cannot be formed, the
  // next line keeps the argument as typed.
  std::filesystem::path nc = std::filesystem::absolute(argv[1], ec);
  NcSelection.path = ec ? std::string(argv[1]) : nc.string();
  NcSelection.reader_slot = -1;
  NcStatus.check_run = 0;
  RunState.run_mode = kRunIdle;
  // Has to follow the selection of the path and come before the check, and is done only when the
  // subprogram index is enabled.
  if (SubprogramIndex.enabled) preload_nc_file();
  CheckResults.mode = 1;
  check_nc_program(nullptr);
  CheckResults.mode = 0;
  // Printing comes before the releases below, since it also reads ToolTable.used_flags.
  print_results();
  free_preloaded_nc();
  free_tool_table();
  free_work_grid();
  return 0;
}
