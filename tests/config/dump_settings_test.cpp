// quarve-dump settings on the probe fixture, compared with values derived by hand from
// the fixture's lines and the settings rules.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Record.field, Record.field[i], Record[i], Record.field[i][j]: a CamelCase record, a
// lower_snake_case field, decimal indices.
bool is_field_name(const std::string& name) {
  // The cursor i is shared by all the steps below, and a name is accepted only if they use it up
  // to n.
  size_t i = 0, n = name.size();
  // Moves the cursor over the characters that satisfy pred and returns how many there were. Zero
  // means that nothing matched and the cursor did not move.
  auto run = [&](auto pred) {
    size_t from = i;
    while (i < n && pred(static_cast<unsigned char>(name[i]))) ++i;
    return i - from;
  };
  // The predicates take an int because the character functions are undefined for negative values
  // other than EOF; callers cast to unsigned char first.
  auto upper = [](int c) { return std::isupper(c) != 0; };
  auto alpha = [](int c) { return std::isalpha(c) != 0; };
  auto lower = [](int c) { return std::islower(c) != 0; };
  auto snake = [](int c) { return std::islower(c) || std::isdigit(c) || c == '_'; };
  auto digit = [](int c) { return std::isdigit(c) != 0; };
  // Tests for an empty name before name[0] is looked at, and rejects a record name that does not
  // start with a capital.
  if (n == 0 || !upper(static_cast<unsigned char>(name[0]))) return false;
  // Only letters are taken, so a digit in the record name stops the run and is then refused by the
  // index loop.
  run(alpha);
  // The field is optional: in ColorTable[3] the letters end at '[' and control goes straight to
  // the indices.
  if (i < n && name[i] == '.') {
    ++i;
    // The first character must be a lower-case letter, although digits and underscores may follow.
    // This also refuses a name that ends in the point.
    if (i >= n || !lower(static_cast<unsigned char>(name[i]))) return false;
    run(snake);
  }
  while (i < n) {
    // The order of the tests matters, as each one moves the cursor for the next. For "[12]" it
    // takes '[', then two digits, checks that a character is left, and takes ']'. "[]" fails on
    // the zero digit count, "[12" on the end of the name, and any other trailing text on the
    // missing '['.
    if (name[i++] != '[' || run(digit) == 0 || i >= n || name[i++] != ']') return false;
  }
  return true;
}

// Splits the output into a map and gathers in bad each line that breaks the format, so the caller
// can show them all in one failure. The caller passes a valid string, to which text is appended.
std::map<std::string, std::string> parse_lines(const std::string& out, std::string* bad) {
  std::map<std::string, std::string> fields;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // Without an '=' eq is npos and the key becomes the whole line, which is harmless because the
    // next test refuses that line.
    std::string key = line.substr(0, eq);
    // A repeated name goes to bad and the first value stays in the map. Without the count test, a
    // field printed twice would go unnoticed.
    if (eq == std::string::npos || !is_field_name(key) || fields.count(key))
      *bad += line + "\n";
    else
      fields[key] = line.substr(eq + 1);
  }
  return fields;
}

TEST(DumpSettings, ProbeFixtureMatchesHandDerivedValues) {
  TempDir dir;
  std::filesystem::copy_file(QUARVE_FIXTURES "/settings/probe.ini", dir.file("probe.ini"),
                             std::filesystem::copy_options::overwrite_existing);
  // The folder is made before the tool file is written into it. The lookup of the TTL name needs
  // this file to exist, as the expected path points to it.
  std::filesystem::create_directory(dir.file("defs"));
  dir.write("defs/mill.ttl", "MAGAZINE 1 BALL 10\n");

  ProgramResult r = run_program(QUARVE_DUMP, {"settings", "probe.ini"}, dir.path);
  // The checks below need a complete dump, so a failed run ends the test here with the program's
  // stderr.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string bad;
  std::map<std::string, std::string> f = parse_lines(r.out, &bad);
  // Tested apart from the values, so a format error is reported even when every expected field is
  // right.
  EXPECT_EQ(bad, "") << "malformed or repeated lines";

  // Links in the temporary path are resolved so that it can equal the resolved path the program
  // prints. The final slash is part of the printed folder.
  std::string t = std::filesystem::canonical(dir.path).string() + "/";
  // The program folder is the one that holds the quarve-dump executable; a definition file found
  // nowhere is expected under it.
  std::string p = std::filesystem::path(QUARVE_DUMP).parent_path().string() + "/";
  // The values are std::string because some are built from t and p at run time. They are compared
  // as printed text, so a large number is expected in the form 1e+09.
  const std::pair<const char*, std::string> expected[] = {
      {"AppPaths.start_folder", t},
      {"AppPaths.ini_name", "probe.ini"},
      {"AppPaths.ini_path", t + "probe.ini"},
      {"AppPaths.program_folder", p},
      {"TableSettings.ttl_folder", "defs"},
      {"TableSettings.ctl_folder", t},
      // Mill.TTL is found as defs/mill.ttl; a name with a folder is made absolute; a name
      // found nowhere falls to the program folder.
      {"DefinitionFiles.ttl_path", t + "defs/mill.ttl"},
      {"DefinitionFiles.ctl_path", t + "sub/my.ctl"},
      {"DefinitionFiles.mtl_path", p + "tarvo.mtl"},
      {"DmfDataSettings.save_level", "2"},
      {"DmfDataSettings.keep_undo_copy", "0"},
      {"DmfDataSettings.keep_line_numbers", "0"},
      {"DmfDataSettings.stl_filter", "1"},
      {"DmfDataSettings.integer_values", "1"},
      {"WorkBox.xmin", "-10"},
      {"WorkBox.ymin", "0.5"},
      {"WorkBox.zmin", "-30"},
      {"WorkBox.xmax", "110"},
      {"WorkBox.ymax", "80.25"},
      {"WorkBox.zmax", "0"},
      {"DmfDataSettings.initial_size2_side[0]", "0"},
      {"DmfDataSettings.initial_size2_side[1]", "1"},
      {"DmfDataSettings.initial_size2_side[2]", "1"},
      {"DmfDataSettings.initial_size2_length[0]", "120"},
      {"DmfDataSettings.initial_size2_offsets[0][0]", "15"},
      {"DmfDataSettings.initial_size2_offsets[0][1]", "5"},
      {"DmfDataSettings.initial_size2_offsets[1][0]", "10"},
      {"DmfDataSettings.initial_size2_length[2]", "40"},
      {"DmfDataSettings.initial_size2_offsets[2][1]", "2"},
      {"DmfDataSettings.share_mode", "1"},
      {"DmfDataSettings.share_name", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"},
      {"DmfDataSettings.sync_display", "3"},
      {"OutputDataSettings.length_append", "1"},
      {"OutputDataSettings.length_naming", "2"},
      {"OutputDataSettings.machine_type", "2"},
      {"OptimizeSettings.cut_data", "4"},
      {"OptimizeSettings.opt_aircut", "2"},
      {"OptimizeSettings.v_approach", "0"},
      {"OptimizeSettings.escape_height", "2.5"},
      {"OptimizeSettings.peak_filter", "0"},
      {"CheckModes.rapid", "2"},
      {"CheckModes.arbor", "3"},
      {"CheckModes.edge_length", "1"},
      {"CheckModes.tip", "3"},
      {"CheckModes.spindle", "2"},
      {"CheckModes.any_pause", "1"},
      {"DefineSettings.spindle_speed_min", "100"},
      {"DefineSettings.spindle_speed_max", "20000"},
      {"DefineSettings.stop_key", "32"},
      {"DefineSettings.escape_key", "3"},
      {"DefineSettings.rapid_feedrate", "1e+09"},
      {"WorkModel.pitch", "1"},
      {"DefineSettings.work_pitch_auto", "1"},
      {"DefineSettings.work_node_limit", "40000"},
      {"DefineSettings.memory_limit_mb", "1536"},
      {"DefineSettings.move_pitch", "0.5"},
      {"DefineSettings.move_pitch_auto", "1"},
      {"DefineSettings.move_pitch_factor", "0.5"},
      {"DefineSettings.optimize_dots", "1"},
      {"DefineSettings.light_vector[1]", "-1"},
      {"ViewState.light_angles[0]", "270"},
      {"ViewState.light_angles[1]", "90"},
      {"ColorTable[3]", "(255,0,12)"},
      {"ColorTable[24]", "(255,255,255)"},
      {"ColorTable[0]", "(127,127,255)"},
      {"DefineSettings.difference_uses_pen", "1"},
      {"DefineSettings.difference_pen", "1"},
      {"DefineSettings.tool_top_color_mode", "0"},
      {"DefineSettings.cut_thread_slices", "3"},
      {"CutWorkerPool.cut_threads", "2"},
      {"CutWorkerPool.dilation_bands", "0"},
      {"CutWorkerPool.dilation_threads", "0"},
      {"DefineSettings.offset_value", "7.5"},
      {"DefineSettings.target_area_on", "1"},
      {"DefineSettings.target_area[2]", "3"},
      {"DefineSettings.target_area[3]", "0"},
      {"DefineSettings.display_guidance", "1"},
      {"DefineSettings.ime_version_new", "0"},
      {"DefineSettings.view_angle_a", "300.5"},
      {"DefineSettings.view_angle_a_ini", "300.5"},
      {"DefineSettings.max_magazine", "5"},
      {"DefineSettings.thin_x_edge", "1"},
      {"DefineSettings.thin_y_edge", "0"},
      {"ExecEditorSettings.program", "myedit --flag"},
      {"ExecEditorSettings.option", "%1 -x"},
      {"ExecEditorSettings.ttl_editor", "ttledit"},
      {"ExecEditorSettings.ctl_editor", "myedit --flag"},
      {"ExecEditorSettings.select_open", "1"},
      {"ExecEditorSettings.editor_kind", "0"},
      {"MouseSettings.move_switch", "1"},
      {"SaveSettings.x", "120"},
      {"SaveSettings.y", "-1"},
      {"SaveSettings.view_p", "1"},
      {"SyncSettings.sync_mode", "2"},
      {"SyncSettings.sync_total", "3"},
      {"SyncSettings.sync_no", "2"},
      {"SyncSettings.sync_timeout", "90"},
      {"SyncSettings.share_name", "ZEVAVIRURE"},
      {"CommandPanel.nc_strip_first", "(140,0,220,15)"},
      {"CommandPanel.measured_labels[10]", "(5,315,65,330)"},
  };
  for (const auto& [name, value] : expected) {
    auto it = f.find(name);
    // A name that was not printed is reported by itself and skipped, as dereferencing the end
    // iterator is undefined. The remaining names are still checked.
    if (it == f.end()) {
      ADD_FAILURE() << "missing " << name;
      continue;
    }
    EXPECT_EQ(it->second, value) << name;
  }
}

TEST(DumpSettings, UsageErrors) {
  TempDir dir;
  // No command, an unknown command and a command without its INI name all end with exit code 2.
  // The folder is empty, so no INI there can affect the result.
  EXPECT_EQ(run_program(QUARVE_DUMP, {}, dir.path).exit_code, 2);
  EXPECT_EQ(run_program(QUARVE_DUMP, {"nothing"}, dir.path).exit_code, 2);
  EXPECT_EQ(run_program(QUARVE_DUMP, {"settings"}, dir.path).exit_code, 2);
}

}  // namespace
