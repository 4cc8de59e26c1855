// Moves of about 10^5 sub-steps, each run twice: once cutting every sub-step on its own
// (RunControl.pass_over_sub_steps 0), once passing over the sub-steps that can change
// nothing (air steps beyond the work, the settled stretch of a plunge, cut as one). Both
// must leave the same heights, cell bytes, line numbers, end, parks and report files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "support/run_driver.h"
#include "turn_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  std::vector<int32_t> lines;
  int parks = 0, end_reason = 0, step_state = 0, state = 0;
  int64_t sub_steps = 0, passed = 0;
  std::array<double, 3> tool{};
  std::map<std::string, std::string> files;  // every file the run left, but the program
};

struct Checks {
  int rapid, arbor, edge, tip, pause;
};

struct Case {
  const char* what;
  int pocket;
  Checks checks;
  double move_pitch;
  std::array<double, 3> start;
  float surface;  // the height of every node before the run
  const char* program;
  bool passes;  // the classic runs pass over most sub-steps
};

struct LongMoveTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    // A flat D4 in a two-step holder: D16 from 40 above the tip, D10 from 50. The reach
    // of the cut shrinks once the narrower step is below the top too.
    add_tool(3, 2, 4.0);
    ArborRecord& holder = ToolTable.arbors[3];
    holder.present = 1;
    holder.count = 2;
    holder.diameters = {16.0f, 10.0f};
    holder.lengths = {10.0f, 20.0f};
    // A flat D4 whose removal limit is recorded ("LIMIT" with P) at every cut.
    add_tool(4, 2, 4.0);
    ToolTable.limits[4].kind = 11;
    ToolTable.limits[4].values = {0.01f, 0.01f, 0.01f, 0.01f};
    // A radius mill: a ring of 1.5 round a disc of 1 at 0.5 up.
    add_tool(8, kRadiusMillTool, 6.0);
    ToolTable.tools[8].corner_radius = 1.5f;
    ToolTable.tools[8].corner_offset = 1.0f;
    ToolTable.tools[8].corner_height = 0.5f;
    add_tool(9, kScribingTool, 2.0);
  }

  static Outcome run_case(const Case& c, uintptr_t command, int pass_over) {
    make_turn_work();
    for (int i = 0; i < kNx * kNy; ++i) WorkModel.heights[i] = c.surface;
    CheckModes.rapid = c.checks.rapid;
    CheckModes.arbor = c.checks.arbor;
    CheckModes.edge_length = c.checks.edge;
    CheckModes.tip = c.checks.tip;
    CheckModes.any_pause = c.checks.pause;
    DefineSettings.move_pitch = c.move_pitch;
    set_current_tool(c.pocket, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = c.pocket;
    ToolPosition = c.start;
    // The detailed interference report is written when the file is there.
    if (c.checks.pause) write_file("interference2.txt", "kept by the user\n");
    RunControl.pass_over_sub_steps = pass_over;
    if (command == kCmdFastResultMachining)
      run_fast_machining(AppWindows.main_window, command);
    else
      run(command);
    Outcome o;
    o.parks = go_until_done();
    RunControl.pass_over_sub_steps = 1;
    const size_t n = size_t(WorkModel.node_count);
    o.heights.assign(WorkModel.heights, WorkModel.heights + n);
    o.cells.assign(WorkModel.cells, WorkModel.cells + n);
    o.lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
    o.end_reason = RunState.end_reason;
    o.step_state = RunState.step_state;
    o.state = WorkModel.state;
    o.sub_steps = RunControl.sub_steps;
    o.passed = RunControl.passed_sub_steps;
    o.tool = ToolPosition;
    for (const auto& e : fs::directory_iterator(fs::current_path())) {
      const std::string name = e.path().filename().string();
      if (name == "part.nc") continue;
      o.files[name] = read_file(name);
      fs::remove(e.path());
    }
    return o;
  }

  static void write_file(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static std::string read_file(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return "<unreadable>";
    std::string s = read_all(f);
    std::fclose(f);
    return s;
  }
};

void expect_same(const Outcome& passed, const Outcome& full) {
  EXPECT_EQ(passed.parks, full.parks);
  EXPECT_EQ(passed.end_reason, full.end_reason);
  EXPECT_EQ(passed.step_state, full.step_state);
  EXPECT_EQ(passed.state, full.state);
  EXPECT_EQ(passed.sub_steps, full.sub_steps);
  EXPECT_EQ(passed.tool, full.tool);
  EXPECT_TRUE(passed.heights == full.heights);
  EXPECT_TRUE(passed.cells == full.cells);
  EXPECT_TRUE(passed.lines == full.lines);
  for (size_t i = 0, shown = 0; i < full.heights.size() && shown < 4; ++i) {
    if (passed.heights[i] == full.heights[i] && passed.cells[i] == full.cells[i] &&
        passed.lines[i] == full.lines[i])
      continue;
    ADD_FAILURE() << "node " << i % TurnTest::kNx << "," << i / TurnTest::kNx << ": passed over "
                  << passed.heights[i] << " cell " << int(passed.cells[i]) << " line "
                  << passed.lines[i] << ", every sub-step " << full.heights[i] << " cell "
                  << int(full.cells[i]) << " line " << full.lines[i];
    ++shown;
  }
  EXPECT_EQ(passed.files.size(), full.files.size());
  for (const auto& [name, bytes] : full.files) {
    const auto it = passed.files.find(name);
    ASSERT_NE(it, passed.files.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << ": " << it->second.size() << " bytes against "
                                     << bytes.size();
  }
}

TEST_F(LongMoveTest, PassingOverSubStepsLeavesWhatCuttingEachOneLeaves) {
  // Plain checks: rapid feed, holder and shank, edge length checked (stopping).
  const Checks kStops{1, 3, 2, 0, 0};
  const Case cases[] = {
      // 99990 sub-steps of 0.5 down from inside the work to far below its bottom.
      {"flat plunge below the bottom", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nG00 Z5.\nM30\n%\n", true},
      // At a depth where single precision steps by 64: a sub-step of 16 cuts one time in
      // four; the drop of 16 and the ball's 3 at its edge stay within the edge length.
      {"ball plunge at single-precision depth", 2, kStops, 16.0, {20.3, 15.4, -999999950.0},
       -1.0e9f, "%\nG01 Z-1001599950. F100\nM30\n%\n", true},
      // 18 and 3 reach past the edge length of 20: every sub-step is cut, and one of
      // them, rounded, finds a node above the edge's end.
      {"ball plunge whose drop overruns the edge", 2, kStops, 18.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG01 Z-1001799950. F100\nM30\n%\n", false},
      {"holder cut round the plunge", 3, {1, 2, 2, 0, 0}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", true},
      {"radius mill plunge", 8, {1, 0, 0, 0, 0}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", true},
      {"scribing tool plunge", 9, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", true},
      // Measured gaps and recorded limits are the sub-steps' own: every one is cut. Where
      // single precision steps by 64, the gap under the tip is a matter of rounding.
      {"deep plunge with the edge length measured", 1, {1, 3, 1, 0, 0}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG01 Z-1001599950. F100\nM30\n%\n", false},
      {"plunge with its limit recorded", 4, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-999. F100\nM30\n%\n", false},
      // Out past the grid's edge: a limit record at every cut inside, air steps beyond.
      {"feed out past the edge, limits recorded", 4, kStops, 1.0, {5.0, 15.0, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG01 X99990.\nG00 Z5.\nM30\n%\n", true},
      // A rapid through the work, parking at its end: a detailed interference line at every
      // sub-step that cuts.
      {"rapid out past the edge, interference lines", 1, {2, 3, 2, 0, 1}, 1.0,
       {5.0, 15.0, -1.0}, 0.0f, "%\nG00 X99990.\nG00 Z5.\nM30\n%\n", true},
  };
  const struct {
    const char* name;
    uintptr_t command;
  } runs[] = {{"result", kCmdResultMachining},
              {"skip", kCmdSkipMachining},
              {"fast", kCmdFastResultMachining}};
  for (const Case& c : cases) {
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(c.what) + ", " + r.name);
      program(c.program);
      const Outcome full = run_case(c, r.command, 0);
      const Outcome passed = run_case(c, r.command, 1);
      EXPECT_EQ(full.passed, 0);
      // The fast run cuts a plunge in one sub-step and a level move whole.
      if (r.command != kCmdFastResultMachining) {
        EXPECT_EQ(passed.passed > 1000, c.passes) << passed.passed;
      }
      expect_same(passed, full);
    }
  }
}

}  // namespace
