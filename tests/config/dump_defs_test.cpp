// quarve-dump defs on the bundled example job (in a private copy): the definition files
// named by examples/quarve.ini are found and read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Runs quarve-dump defs as a separate program inside a temporary folder and checks its exit code
// and printed name=value lines. parse_lines turns the output into a map, which the example test
// searches for each expected name, comparing values as text.
std::map<std::string, std::string> parse_lines(const std::string& out) {
  std::map<std::string, std::string> fields;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // Lines without '=' are skipped, a repeated name keeps its last value, and only the first '='
    // splits, so a value may contain another.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

TEST(DumpDefs, ExampleJob) {
  TempDir dir;
  // The recursive copy brings subfolders along, and the program then runs in the copy, so the
  // source tree is not its working folder.
  std::filesystem::copy(QUARVE_SOURCE_DIR "/examples", dir.path,
                        std::filesystem::copy_options::recursive);
  ProgramResult r = run_program(QUARVE_DUMP, {"defs", "quarve.ini"}, dir.path);
  // Stops here on failure and shows the program's stderr, instead of reporting every expected name
  // as missing.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> f = parse_lines(r.out);
  const std::pair<const char*, const char*> expected[] = {
      {"DefinitionFiles.ttl_state", "1"},
      {"DefinitionFiles.ctl_state", "1"},
      {"DefinitionFiles.mtl_state", "1"},
      {"DefinitionFiles.atl_state", "0"},
      {"ControllerDef.unit_count", "1000"},
      {"ControllerDef.name", "DIDOV-M"},
      {"ControllerDef.decimal_point_mode", "3"},
      {"ControllerDef.eor_char", "%"},
      {"ControllerDef.check_radius_offset[1]", "1"},
      {"BlockSkipSwitches.switch_on[1]", "1"},
      {"WaitMCodeList.count", "0"},
      {"ToolOffsetMemory.d_geometry[1]", "5"},
      {"ToolOffsetMemory.h_geometry[1]", "150"},
      {"ReferencePoints.points[0][2]", "400"},
      {"MachineDef.name", "TARVO V-56"},
      {"MachineDef.max_feedrate[0]", "10000"},
      {"MachineDef.max_feedrate[2]", "8000"},
      {"MachineDef.initial_attachment", "1"},
      {"MachineDef.attachment_count", "1"},
      {"MachineDef.attachment_shapes[1].kind", "1"},
      {"MachineDef.attachment_shapes[1].count", "2"},
      {"MachineDef.attachment_shapes[1].sizes[0]", "120"},
      {"MachineDef.attachment_shapes[1].heights[0]", "60"},
      {"MachineDef.attachment_shapes[1].sizes[1]", "200"},
      {"MachineDef.attachment_shapes[1].heights[1]", "150"},
      {"CurrentTool.number", "1"},
      {"ToolTable.tools[1].type", "1"},
      {"ToolTable.tools[1].corner_radius", "5"},
      {"ToolTable.tools[1].name", "BALL D10"},
      {"ToolTable.limits[1].values[0]", "62.8319"},  // 80 % of pi 10^2 / 4
      {"ToolTable.feed_tables[1].count[1]", "2"},
      {"ToolTable.arbors[1].diameters[1]", "63"},
      {"ToolTable.tools[4].type", "4"},
      {"ToolTable.tools[5].type", "9"},
      {"ToolTable.arbors[5].kind", "2"},
      {"ToolTable.tools[6].taper_limit", "13.1445"},
      {"ToolTable.shifts[6]", "0.5"},
      {"ToolTable.pens[7]", "7"},
  };
  for (const auto& [name, value] : expected) {
    // Uses find because operator[] would insert an empty entry for a missing name. A missing name
    // is reported and the loop goes on, so one run lists all differences.
    auto it = f.find(name);
    if (it == f.end()) {
      ADD_FAILURE() << "missing " << name;
      continue;
    }
    EXPECT_EQ(it->second, value) << name;
  }
  EXPECT_EQ(f.count("ToolTable.tools[8].type"), 0u);  // undefined pockets are not printed
}

TEST(DumpDefs, Usage) {
  TempDir dir;
  // The command without an INI name is a usage error, reported by exit code 2.
  EXPECT_EQ(run_program(QUARVE_DUMP, {"defs"}, dir.path).exit_code, 2);
}

}  // namespace
