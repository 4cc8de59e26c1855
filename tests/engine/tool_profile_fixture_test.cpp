// The tool profile of pockets read from a tool-table fixture, the shift post-pass of the
// tool-table reader with the TOOL BASE POINTs that need the profile, and quarve-dump
// profile. Expected values follow from the fixture's lines by the profile rules.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "app/definition_loads.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "engine/engine_records.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using std::numbers::pi;
const char* const kFixture = QUARVE_FIXTURES "/engine/tools.ttl";

double tan_deg(double a) { return std::tan(a * pi / 180.0); }
double h(double rho) { return tool_underside_height(rho, 0.0); }

class ToolTableProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_records();
    AppState.batch_mode = 1;
    WorkModel.pitch = 1.0;
  }
  void TearDown() override {
    reset_engine_records();
    AppState = {};
    DefinitionFiles = {};
  }
  static void read_fixture(int tool_base_point) {
    DefineSettings.tool_base_point = tool_base_point;
    ASSERT_EQ(alloc_tool_table(), 1);
    DefinitionFiles.ttl_path = kFixture;
    ASSERT_EQ(load_tool_table(), 1);
  }
};

TEST_F(ToolTableProfileTest, ProfilesOfTheFixturePockets) {
  read_fixture(0);
  const ToolProfileRecord& p = ToolProfile;
  // The reader made the initial tool (I1, the ball) current.
  EXPECT_EQ(CurrentTool.number, 1);
  EXPECT_EQ(p.corner_center_height, 5.0);
  struct Case {
    int pocket;
    const char* name;
    std::function<void()> check;
    std::function<void()> setup = [] {};
  } cases[] = {
      {1, "ball", [&] {
         EXPECT_EQ(p.tip_radius, 0.0);
         EXPECT_EQ(p.corner_center_radius, 0.0);
         EXPECT_EQ(p.corner_center_height, 5.0);
         EXPECT_EQ(p.edge_radius, 5.0);
         EXPECT_DOUBLE_EQ(h(3), 1.0);
       }},
      {2, "flat", [&] {
         EXPECT_EQ(p.tip_radius, 5.0);
         for (double rho = 0; rho <= 5.0; rho += 0.5) EXPECT_EQ(h(rho), 0.0) << rho;
       }},
      {6, "general tool with bottom limit 4", [&] {
         EXPECT_EQ(p.flat_radius, 2.0);
         EXPECT_EQ(h(1.9), 0.0);
         EXPECT_NEAR(p.side_offset + p.side_slope * 5.0, 3.0 * tan_deg(20), 1e-6);
       }},
      {7, "45/45", [&] {
         EXPECT_EQ(p.bottom_slope, 1.0);
         EXPECT_EQ(p.side_slope, 1.0);
         EXPECT_EQ(p.edge_radius, 8.0);
       }},
      {5, "LENGTH3 with L3 = 0", [&] {
         EXPECT_EQ(p.neck_slope, DBL_MAX);
         EXPECT_EQ(p.neck_radius, 5.0);
         EXPECT_NEAR(h(5 + 1e-9), 30.0, 1e-6);  // the shank cone starts at (5, L1 + L2)
         EXPECT_NEAR(h(8), 30.0 + 3.0 / tan_deg(30), 1e-5);
       }},
      {8, "LENGTH2A raises the edge length", [&] {
         EXPECT_EQ(ToolTable.lengths[8].kind, 12);
         EXPECT_EQ(CurrentTool.tool.edge_length, 20.0f);
       }},
      {5, "ARBOR2 measures from the shank check radius", [&] {
         EXPECT_EQ(p.holder_radius[0], p.check_radius_shank);
         EXPECT_DOUBLE_EQ(p.check_radius_shank, std::sqrt(81.25));  // g(8) at pitch 1
       }},
      {9, "ARBOR CLEARANCE YES at pitch 1", [&] {
         EXPECT_EQ(float(2 * p.shank_radius), float(2 * std::sqrt(121.25)));
       }, [] { DefineSettings.arbor_clearance_mode = 1; }},
      {9, "ARBOR CLEARANCE 0.5", [&] { EXPECT_EQ(2 * p.shank_radius, 21.0); },
       [] {
         DefineSettings.arbor_clearance_mode = 2;
         DefineSettings.arbor_clearance = 0.5;
       }},
      {10, "oval", [&] {
         const double x1 = p.tip_radius, xc = p.corner_center_radius;
         ASSERT_GT(x1, 3.0);
         ASSERT_LT(x1, 5.0);
         const double slope = 3 * x1 / (64 * std::sqrt(1 - x1 * x1 / 64));
         EXPECT_NEAR((x1 - xc) / std::sqrt(4 - (x1 - xc) * (x1 - xc)), slope, 1e-6);
         EXPECT_NEAR(h(x1 - 1e-9), h(x1 + 1e-9), 1e-6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DefineSettings.arbor_clearance_mode = 0;
    c.setup();
    set_current_tool(c.pocket, 1, 0.0);
    set_current_tool(c.pocket, 0, WorkModel.pitch);
    c.check();
  }
}

TEST_F(ToolTableProfileTest, ShiftPostPassAddsProfileHeights) {
  // F-CENTER adds the corner-centre height; ARBOR-TOP the height of the outermost holder
  // section (the protrusion without an arbor).
  struct Case {
    int tool_base_point;
    std::map<int, float> shifts;
  } cases[] = {
      {2, {{1, 2 + 5.0f}, {2, 1.0f}, {3, 2.0f}, {4, 1 + 5.0f}}},
      {4, {{1, 2 + 50.0f}, {2, 1.0f}, {3, 40.0f}, {4, 1 + 120.0f}, {5, 100.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool_base_point);
    reset_engine_records();
    AppState.batch_mode = 1;
    WorkModel.pitch = 1.0;
    read_fixture(c.tool_base_point);
    for (auto [pocket, shift] : c.shifts) EXPECT_FLOAT_EQ(ToolTable.shifts[size_t(pocket)], shift) << pocket;
    // The general tool: hc = (x1 - flat radius) tan 20 + r cos 20.
    if (c.tool_base_point == 2) {
      const double x1 = 5 - std::cos(20 * pi / 180) / tan_deg(60);
      EXPECT_FLOAT_EQ(ToolTable.shifts[6], float((x1 - 2) * tan_deg(20) + std::cos(20 * pi / 180)));
    }
    // The initial tool is current with its adjusted shift.
    EXPECT_EQ(CurrentTool.number, 1);
    EXPECT_FLOAT_EQ(CurrentTool.shift, c.shifts.at(1));
  }
}

TEST(DumpProfile, BallPocketOfTheFixture) {
  TempDir dir;
  dir.write("probe.ini", std::string("[Table]\nTOOL_TABLE=") + kFixture +
                             "\n[Define]\nPITCH(WORK)=0.5\n");
  const ProgramResult r = run_program(QUARVE_DUMP, {"profile", "probe.ini", "1"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> fields;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    EXPECT_TRUE(fields.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << line;
  }
  EXPECT_EQ(fields["ToolProfile.tip_radius"], "0");
  EXPECT_EQ(fields["ToolProfile.corner_center_height"], "5");
  EXPECT_EQ(fields["ToolProfile.edge_radius"], "5");
  EXPECT_EQ(fields["ToolProfile.holder_radius[2]"], "0");
  EXPECT_EQ(fields["ToolProfile.outer_section_height"], "50");
  EXPECT_EQ(fields["CurrentTool.shift"], "2");
  EXPECT_EQ(fields["CurrentTool.pen"], "0");
  EXPECT_EQ(fields["CurrentTool.pen_byte"], "0");
  EXPECT_EQ(fields["OptFeedRange.lowest"], "50");
  EXPECT_EQ(fields["OptFeedRange.highest"], "10000");  // the machine's default feeds
  EXPECT_EQ(fields["h(0.0)"], "0");
  EXPECT_EQ(fields["h(3.0)"], "1");
  EXPECT_EQ(fields["h(4.0)"], "2");
  EXPECT_EQ(fields["h(5.0)"], "5");
  EXPECT_EQ(fields.count("h(5.1)"), 0u);  // out to the outermost radius only
  // The check radii follow the INI's work pitch 0.5: sqrt(5.5^2 + 0.0625).
  EXPECT_EQ(fields["ToolProfile.check_radius_edge"], "5.50568");

  // Not a pocket number (empty, beyond int, not whole): a usage error; a number that names
  // no pocket: exit 1.
  for (const char* bad : {"x", "", "99999999999", "1x"}) {
    const ProgramResult u = run_program(QUARVE_DUMP, {"profile", "probe.ini", bad}, dir.path);
    EXPECT_EQ(u.exit_code, 2) << '"' << bad << '"';
    EXPECT_NE(u.err.find("usage: quarve-dump profile"), std::string::npos) << u.err;
  }
  EXPECT_EQ(run_program(QUARVE_DUMP, {"profile", "probe.ini", "99999"}, dir.path).exit_code, 1);
}

}  // namespace
