// quarve-dump profile INI POCKET: reads the INI file and its definition files as start-up
// does, makes POCKET current as a tool change does (the displayed tool with pitch 0, then
// the cutting tool with the work pitch) and prints the current tool's shift and pen, every
// ToolProfile field, OptFeedRange, and the profile height every 0.1 mm along +X out to the
// outermost radius as h(<rho>)=<height>.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/tool_profile.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "dump_common.h"

namespace {

// Reads the global ToolProfile as it stands at the call, so both set_current_tool calls in
// dump_profile have to come first.
void print_profile() {
  const ToolProfileRecord& p = ToolProfile;
  const std::string r = "ToolProfile.";
  // Each row pairs a printed name with the value copied from the record, and the rows come out in
  // this order. A scalar field added to the record appears in the output only once it has a row
  // here.
  const struct {
    const char* name;
    double value;
  } scalars[] = {
      {"corner_radius", p.corner_radius},
      {"corner_radius_sq", p.corner_radius_sq},
      {"flat_radius", p.flat_radius},
      {"flat_radius_sq", p.flat_radius_sq},
      {"bottom_slope", p.bottom_slope},
      {"tip_radius", p.tip_radius},
      {"tip_radius_sq", p.tip_radius_sq},
      {"corner_center_radius", p.corner_center_radius},
      {"corner_center_height", p.corner_center_height},
      {"corner_outer_radius", p.corner_outer_radius},
      {"corner_outer_radius_sq", p.corner_outer_radius_sq},
      {"side_slope", p.side_slope},
      {"side_offset", p.side_offset},
      {"edge_radius", p.edge_radius},
      {"edge_radius_sq", p.edge_radius_sq},
      {"edge_reach_radius", p.edge_reach_radius},
      {"neck_radius", p.neck_radius},
      {"neck_radius_sq", p.neck_radius_sq},
      {"neck_slope", p.neck_slope},
      {"shank_radius", p.shank_radius},
      {"shank_radius_sq", p.shank_radius_sq},
      {"shank_slope", p.shank_slope},
      {"shank_start_height", p.shank_start_height},
      {"outer_radius", p.outer_radius},
      {"outer_radius_sq", p.outer_radius_sq},
      {"outer_section_height", p.outer_section_height},
      {"attachment_outer_radius", p.attachment_outer_radius},
      {"oval_half_height", p.oval_half_height},
      {"oval_half_width", p.oval_half_width},
      {"oval_half_width_sq", p.oval_half_width_sq},
      {"oval_contact_height", p.oval_contact_height},
      {"chip_radius_sq", p.chip_radius_sq},
      {"mill_radius_sq", p.mill_radius_sq},
      {"check_radius_edge", p.check_radius_edge},
      {"check_radius_edge_sq", p.check_radius_edge_sq},
      {"check_radius_neck", p.check_radius_neck},
      {"check_radius_neck_sq", p.check_radius_neck_sq},
      {"check_radius_shank", p.check_radius_shank},
      {"check_radius_shank_sq", p.check_radius_shank_sq},
      {"check_margin_edge", p.check_margin_edge},
      {"check_margin_neck", p.check_margin_neck},
      {"tool_clearance_margin", p.tool_clearance_margin},
  };
  for (const auto& s : scalars) print_number(r + s.name, s.value);
  // Array fields have no place in the scalar table and go through print_numbers under the same
  // prefix.
  print_numbers(r + "holder_radius", p.holder_radius);
  print_numbers(r + "holder_radius_sq", p.holder_radius_sq);
  print_numbers(r + "holder_bottom", p.holder_bottom);
  print_numbers(r + "attachment_radius", p.attachment_radius);
  print_numbers(r + "attachment_bottom", p.attachment_bottom);
  print_numbers(r + "attachment_half_width", p.attachment_half_width);
  print_int(r + "attachment_check", p.attachment_check);
}

// h(rho) every 0.1 mm along +X, rho printed with one decimal.
void print_heights() {
  const ToolProfileRecord& p = ToolProfile;
  double outermost = std::max({p.outer_radius, p.edge_radius, p.shank_radius});
  // The attachment widens the range only while its check is on; otherwise its radius has no
  // influence on how far the heights run.
  if (p.attachment_check) outermost = std::max(outermost, p.attachment_outer_radius);
  // Whole tenths are counted by cutting off the fraction: a radius of 12.34 gives 123 steps and a
  // last line at 12.3. The small addend keeps a radius that rounding left just under 6 at 60 steps
  // instead of 59. The clamp turns a negative result into the single line for 0.0 and ends the
  // list at 100000.0 at the latest.
  const long steps = std::clamp(long(outermost * 10.0 + 1e-9), 0L, 1000000L);
  for (long i = 0; i <= steps; ++i) {
    // Dividing the counter gives each radius afresh, so rounding errors do not add up as they
    // would by adding 0.1 again and again.
    const double rho = double(i) / 10.0;
    print_number("h(" + format_fixed(rho, 1) + ")", tool_underside_height(rho, 0.0));
  }
}

}  // namespace

int dump_profile(int argc, char** argv) {
  int pocket = -1;
  const char* end = argc == 2 ? argv[1] + std::strlen(argv[1]) : nullptr;
  // The whole argument must be a number: "12x" stops at the x, so read.ptr differs from end and
  // the usage text follows. "-3" does parse and is turned down by the range test below with code 1
  // instead of 2.
  const auto read = argc == 2 ? std::from_chars(argv[1], end, pocket) : std::from_chars_result{};
  if (argc != 2 || read.ec != std::errc() || read.ptr != end) {
    std::fprintf(stderr, "usage: quarve-dump profile INI POCKET\n");
    return 2;
  }
  if (!read_definitions_from_ini(argv[0])) return 1;
  // The upper bound is the size of the tool table, so this test has to wait until the definitions
  // are read.
  if (pocket < 0 || size_t(pocket) >= ToolTable.tools.size()) {
    std::fprintf(stderr, "quarve-dump: pocket %d is not in the tool table\n", pocket);
    return 1;
  }
  set_current_tool(pocket, 1, 0.0);
  // Everything printed comes after this second call, so it decides wherever both calls write the
  // same field.
  set_current_tool(pocket, 0, WorkModel.pitch);
  print_number("CurrentTool.shift", CurrentTool.shift);
  print_int("CurrentTool.pen", CurrentTool.pen);
  print_int("CurrentTool.pen_byte", CurrentTool.pen_byte);
  print_profile();
  print_number("OptFeedRange.lowest", OptFeedRange.lowest);
  print_number("OptFeedRange.highest", OptFeedRange.highest);
  print_heights();
  return 0;
}
