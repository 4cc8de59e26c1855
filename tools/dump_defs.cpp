// quarve-dump defs INI: reads the INI file and then the tool table, controller and machine
// definitions in start-up order, and prints what those readers fill. Offset tables and
// reference points print their non-zero entries only; pockets only when defined.
#include <cstdio>
#include <string>

#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/run.h"
#include "dump_common.h"

namespace {

// Goes through print_text as a string of length one. The count-and-character constructor keeps a
// zero character as one byte, where building from a C string would give an empty value.
void print_char(const std::string& name, char c) { print_text(name, std::string(1, c)); }

// The paths and states come first in the output, so a reader can see what each definition file's
// reader reported before looking at the values, which may be reset values.
void print_definition_files() {
  const DefinitionFilesRecord& d = DefinitionFiles;
  print_text("DefinitionFiles.ttl_path", d.ttl_path);
  print_text("DefinitionFiles.atl_path", d.atl_path);
  print_text("DefinitionFiles.ctl_path", d.ctl_path);
  print_text("DefinitionFiles.mtl_path", d.mtl_path);
  print_int("DefinitionFiles.ttl_state", d.ttl_state);
  print_int("DefinitionFiles.atl_state", d.atl_state);
  print_int("DefinitionFiles.ctl_state", d.ctl_state);
  print_int("DefinitionFiles.mtl_state", d.mtl_state);
}

// Copies the fields out as they are stored, without checks or conversion. Fixed arrays go through
// print_ints and print_numbers and print whole; the two lists with a count of their own,
// replace_rules and stop_patterns, print only their filled part.
void print_controller() {
  const ControllerDefRecord& c = ControllerDef;
  const std::string p = "ControllerDef.";
  print_text(p + "name", c.name);
  print_int(p + "name_length", c.name_length);
  print_ints(p + "name_colors", c.name_colors);
  print_int(p + "replace_count", c.replace_count);
  // The count is signed, so the index is too, and a zero or negative count prints nothing. With
  // replace_count 2 the lines are replace_rules[0].find, replace_rules[0].replacement, then the
  // same pair for [1].
  for (int i = 0; i < c.replace_count; ++i) {
    const ReplaceRule& r = c.replace_rules[size_t(i)];
    print_text(indexed(p + "replace_rules", size_t(i)) + ".find", r.find);
    print_text(indexed(p + "replace_rules", size_t(i)) + ".replacement", r.replacement);
  }
  print_number(p + "unit_value", c.unit_value);
  print_int(p + "unit_count", c.unit_count);
  print_int(p + "scale_divisor", c.scale_divisor);
  print_int(p + "angle_divisor", c.angle_divisor);
  print_int(p + "decimal_point_mode", c.decimal_point_mode);
  print_int(p + "controller_type", c.controller_type);
  print_int(p + "dialect_standard", c.dialect_standard);
  print_int(p + "dialect_osp", c.dialect_osp);
  print_int(p + "dialect_mazak", c.dialect_mazak);
  print_int(p + "dialect_siemens", c.dialect_siemens);
  print_int(p + "dialect_heidenhain", c.dialect_heidenhain);
  print_int(p + "pre_read", c.pre_read);
  print_int(p + "only_g40", c.only_g40);
  print_int(p + "initial_plane", c.initial_plane);
  print_int(p + "return_level", c.return_level);
  print_int(p + "check_f0", c.check_f0);
  print_number(p + "r_tolerance", c.r_tolerance);
  print_int(p + "code_check", c.code_check);
  print_text(p + "check_chars", c.check_chars);
  print_int(p + "check_char_count", c.check_char_count);
  print_ints(p + "check_radius_offset", c.check_radius_offset);
  print_int(p + "check_reverse_arc", c.check_reverse_arc);
  print_int(p + "check_over_offset", c.check_over_offset);
  print_number(p + "smooth_angle", c.smooth_angle);
  print_int(p + "feedrate_mode", c.feedrate_mode);
  print_int(p + "offset_memory_type", c.offset_memory_type);
  print_int(p + "g92_mode", c.g92_mode);
  print_int(p + "g49_mode", c.g49_mode);
  print_int(p + "g00_mode", c.g00_mode);
  print_int(p + "g00_path", c.g00_path);
  print_int(p + "stop_pattern_count", c.stop_pattern_count);
  // Bounded by the stored count and not by the array size, so entries past the count, which may be
  // left over or empty, do not show up as patterns.
  for (int i = 0; i < c.stop_pattern_count; ++i)
    print_text(indexed(p + "stop_patterns", size_t(i)), c.stop_patterns[size_t(i)]);
  print_int(p + "concave_arc_feed", c.concave_arc_feed);
  print_number(p + "g73_d", c.g73_d);
  print_number(p + "g83_d", c.g83_d);
  print_numbers(p + "cycle_clearances", c.cycle_clearances);
  print_int(p + "cycle_l0_ignore", c.cycle_l0_ignore);
  print_int(p + "cycle_k0_ignore", c.cycle_k0_ignore);
  print_number(p + "rotation_angle", c.rotation_angle);
  print_char(p + "eor_char", c.eor_char);
  print_int(p + "d_code_auto", c.d_code_auto);
  print_int(p + "h_code_auto", c.h_code_auto);
  print_int(p + "rigid_tap", c.rigid_tap);
}

// Gathers small settings from several global records, not just the axis mapping. Each line carries
// the name of the record it was read from, so the output can be traced back to it.
void print_axis_mapping_and_lists() {
  const AxisMappingRecord& m = AxisMapping;
  // Takes one element of each array per pass, so the lines for one axis stand together:
  // axis_letters[0], centre_letters[0], axis_codes[0], then the three for index 1.
  for (size_t i = 0; i < 3; ++i) {
    print_char(indexed("AxisMapping.axis_letters", i), m.axis_letters[i]);
    print_char(indexed("AxisMapping.centre_letters", i), m.centre_letters[i]);
    print_char(indexed("AxisMapping.axis_codes", i), m.axis_codes[i]);
  }
  print_ints("AxisMapping.axis_reversed", m.axis_reversed);
  print_ints("AxisMapping.plane_codes", m.plane_codes);
  print_int("AxisMapping.x_axis_index", m.x_axis_index);
  print_int("AxisMapping.y_axis_index", m.y_axis_index);
  print_int("AxisMapping.z_axis_index", m.z_axis_index);
  // This is the plane held in the modal state, a separate record from the
  // ControllerDef.initial_plane printed earlier; with both in the output the two can be compared.
  print_int("NcModalState.plane", NcModalState.plane);

  print_int("WaitMCodeList.count", WaitMCodeList.count);
  for (int i = 0; i < WaitMCodeList.count; ++i) {
    const WaitMCode& w = WaitMCodeList.entries[size_t(i)];
    print_int(indexed("WaitMCodeList.entries", size_t(i)) + ".m_code", w.m_code);
    print_text(indexed("WaitMCodeList.entries", size_t(i)) + ".file_name", w.file_name);
  }
  print_ints("BlockSkipSwitches.switch_on", BlockSkipSwitches.switch_on);
  print_int("BlockSkipSwitches.any_set", BlockSkipSwitches.any_set);
  print_ints("CoordTransformState.axis_scaling_enabled", CoordTransformState.axis_scaling_enabled);
  print_numbers("CoordTransformState.axis_factors", CoordTransformState.axis_factors);
  print_numbers("CoordTransformState.scaling_centre", CoordTransformState.scaling_centre);
  print_int("RunState.stop_position_mode", RunState.stop_position_mode);
  print_int("SubprogramIndex.enabled", SubprogramIndex.enabled);
  print_int("WorkOffsets.index", WorkOffsets.index);
  print_numbers("WorkOffsets.total", WorkOffsets.total);
}

template <class Table>
void print_nonzero(const std::string& name, const Table& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] != 0.0f) print_number(indexed(name, i), table[i]);
}

void print_memories() {
  const ToolOffsetMemoryRecord& m = ToolOffsetMemory;
  print_nonzero("ToolOffsetMemory.d_geometry", m.d_geometry);
  print_nonzero("ToolOffsetMemory.d_wear", m.d_wear);
  print_nonzero("ToolOffsetMemory.h_geometry", m.h_geometry);
  print_nonzero("ToolOffsetMemory.h_wear", m.h_wear);
  print_nonzero("ToolOffsetMemory.f_table", m.f_table);
  for (size_t n = 0; n < WorkOffsets.table.size(); ++n) {
    const auto& e = WorkOffsets.table[n];
    // One non-zero coordinate is enough to print the whole row, zeros included. A row 5 of 0, 0,
    // -50 gives table[5][0]=0, table[5][1]=0 and table[5][2]=-50, while a row of three zeros gives
    // no line.
    if (e[0] != 0.0 || e[1] != 0.0 || e[2] != 0.0)
      print_numbers(indexed("WorkOffsets.table", n), e);
  }
  for (size_t k = 0; k < 4; ++k) {
    // Chosen by the defined flag and not by the coordinates, so a point defined at 0, 0, 0 still
    // prints and is told apart from one that was never defined.
    if (!ReferencePoints.defined[k]) continue;
    print_int(indexed("ReferencePoints.defined", k), 1);
    print_numbers(indexed("ReferencePoints.points", k), ReferencePoints.points[k]);
  }
}

// The single values and per-axis arrays print directly; the attachments need a second lookup, from
// the list of numbers into the table of shapes.
void print_machine() {
  const MachineDefRecord& m = MachineDef;
  const std::string p = "MachineDef.";
  print_text(p + "name", m.name);
  print_int(p + "name_length", m.name_length);
  print_int(p + "atc_type", m.atc_type);
  print_int(p + "t_split_mode", m.t_split_mode);
  print_int(p + "t_tool_digits", m.t_tool_digits);
  print_int(p + "t_offset_digits", m.t_offset_digits);
  print_number(p + "tool_change_time", m.tool_change_time);
  print_numbers(p + "rapid_speed", m.rapid_speed);
  print_numbers(p + "rapid_acceleration", m.rapid_acceleration);
  print_numbers(p + "max_feedrate", m.max_feedrate);
  print_numbers(p + "acceleration", m.acceleration);
  print_int(p + "initial_attachment", m.initial_attachment);
  print_int(p + "attachment_count", m.attachment_count);
  for (int i = 0; i < m.attachment_count; ++i) {
    // The list holds attachment numbers, and the number, not the list position, selects the shape.
    // If attachment_numbers[0] is 3, the shape printed next is attachment_shapes[3]. Each listed
    // number must therefore be a valid index into attachment_shapes.
    int n = m.attachment_numbers[size_t(i)];
    print_int(indexed(p + "attachment_numbers", size_t(i)), n);
    const AttachmentShape& s = m.attachment_shapes[size_t(n)];
    std::string shape = indexed(p + "attachment_shapes", size_t(n));
    print_int(shape + ".kind", s.kind);
    print_int(shape + ".count", s.count);
    // Sizes and heights are parallel arrays sharing one count, printed as pairs so that each size
    // stands next to its height.
    for (int k = 0; k < s.count; ++k) {
      print_number(indexed(shape + ".sizes", size_t(k)), s.sizes[size_t(k)]);
      print_number(indexed(shape + ".heights", size_t(k)), s.heights[size_t(k)]);
    }
  }
}

// Serves both the default arbor and the arbor of each pocket, with the caller giving the full name
// prefix. An absent arbor prints only present=0, so its other fields are not mistaken for
// settings.
void print_arbor(const std::string& name, const ArborRecord& a) {
  print_int(name + ".present", a.present);
  if (!a.present) return;
  print_int(name + ".kind", a.kind);
  print_int(name + ".count", a.count);
  // Kind 2 stores one more diameter than lengths. With count 3 it prints diameters[0] to [3] but
  // lengths[0] to [2]; the other kinds print three of each.
  int diameters = a.count + (a.kind == 2 ? 1 : 0);
  for (int i = 0; i < diameters; ++i)
    print_number(indexed(name + ".diameters", size_t(i)), a.diameters[size_t(i)]);
  for (int i = 0; i < a.count; ++i) {
    print_number(indexed(name + ".lengths", size_t(i)), a.lengths[size_t(i)]);
    // The flags are printed for kind 2 alone, one for each length, so they share the index of the
    // length above them.
    if (a.kind == 2) print_int(indexed(name + ".taper_flags", size_t(i)), a.taper_flags[size_t(i)]);
  }
}

// Prints every dimension whatever the tool type, so a field that a type does not use appears with
// the value it happens to hold.
void print_tool(const std::string& name, const ToolRecord& t) {
  print_int(name + ".type", t.type);
  print_number(name + ".diameter", t.diameter);
  print_number(name + ".corner_radius", t.corner_radius);
  print_number(name + ".corner_offset", t.corner_offset);
  print_number(name + ".corner_height", t.corner_height);
  print_number(name + ".bottom_angle", t.bottom_angle);
  print_number(name + ".bottom_limit", t.bottom_limit);
  print_number(name + ".side_angle", t.side_angle);
  print_number(name + ".taper_limit", t.taper_limit);
  print_number(name + ".tip_width", t.tip_width);
  print_number(name + ".edge_length", t.edge_length);
  // The name is optional. Without one the line is left out, which differs from an empty name,
  // printed as a line with nothing after the equals sign.
  if (t.name) print_text(name + ".name", *t.name);
}

// The pocket number p indexes several parallel arrays of ToolTable, so the same p must be used for
// all of them. The caller passes only pockets whose tool is defined.
void print_pocket(size_t p) {
  const ToolTableRecord& t = ToolTable;
  print_tool(indexed("ToolTable.tools", p), t.tools[p]);
  const ToolLength& l = t.lengths[p];
  print_int(indexed("ToolTable.lengths", p) + ".kind", l.kind);
  // The kind is printed even when it is 0, but the values only when it is not; the limits below
  // follow the same rule.
  if (l.kind) print_numbers(indexed("ToolTable.lengths", p) + ".values", l.values);
  print_arbor(indexed("ToolTable.arbors", p), t.arbors[p]);
  const ToolFeedTable& f = t.feed_tables[p];
  std::string feed = indexed("ToolTable.feed_tables", p);
  for (size_t d = 0; d < 4; ++d) {
    if (!f.defined[d]) continue;
    print_int(indexed(feed + ".count", d), f.count[d]);
    // The bound is inclusive because a table has one more feed than thresholds. A count of 2
    // prints feeds [0] to [2] and thresholds [0] and [1]; a defined table with count 0 still
    // prints its single feed.
    for (int i = 0; i <= f.count[d]; ++i)
      print_number(indexed(indexed(feed + ".feeds", d), size_t(i)), f.feeds[d][size_t(i)]);
    for (int i = 0; i < f.count[d]; ++i)
      print_number(indexed(indexed(feed + ".thresholds", d), size_t(i)),
                   f.thresholds[d][size_t(i)]);
  }
  const ToolLimit& lim = t.limits[p];
  print_int(indexed("ToolTable.limits", p) + ".kind", lim.kind);
  if (lim.kind) print_numbers(indexed("ToolTable.limits", p) + ".values", lim.values);
  print_number(indexed("ToolTable.shifts", p), t.shifts[p]);
  print_int(indexed("ToolTable.pens", p), t.pens[p]);
}

void print_tool_table() {
  print_int("CurrentTool.number", CurrentTool.number);
  print_int("CurrentTool.selected_number", CurrentTool.selected_number);
  print_arbor("ToolTable.default_arbor", ToolTable.default_arbor);
  print_int("ToolTable.highest_pocket", ToolTable.highest_pocket);
  // Walks the whole table instead of stopping at highest_pocket, so the printed pockets do not
  // depend on that field being right.
  for (size_t p = 0; p < ToolTable.tools.size(); ++p)
    if (ToolTable.tools[p].defined) print_pocket(p);
}

}  // namespace

// Exit code 2 means a wrong number of arguments, 1 that the INI settings could not be read, and 0
// that everything was printed.
int dump_defs(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: quarve-dump defs INI\n");
    return 2;
  }
  // Must come before the printers, which take no data from here and read the global records this
  // call fills. On failure nothing is printed to standard output by this function.
  if (!read_definitions_from_ini(argv[0])) return 1;
  // The printers only read the records, so their order matters just for the order of the output
  // lines.
  print_definition_files();
  print_controller();
  print_axis_mapping_and_lists();
  print_memories();
  print_machine();
  print_tool_table();
  return 0;
}
