// Moves of about 10^5 sub-steps, each run twice: once cutting every sub-step on its own
// (RunControl.pass_over_sub_steps 0), once passing over the sub-steps that can change
// nothing (air steps of lines, arcs and helices beyond the work, the settled stretch of a
// plunge cut as one, also where every cut alarms at rapid feed with the check pausing).
// Both must leave the same heights, cell bytes, line numbers, end, parks, interference
// point, sounds and report files, in every classic run and the fast run. Moves of INT_MAX
// sub-steps, which only the passing over can run, end at once with their sub-steps counted.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_workers.h"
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
  int64_t positions = 0;  // computed to find the sub-steps to pass over
  std::array<double, 3> tool{};
  InterferencePointRecord interference{};
  std::map<std::string, std::string> files;  // every file the run left, but the program
  std::vector<std::string> sounds;
};

struct Checks {
  int rapid, arbor, edge, tip, pause;
  int detailed = 0;  // "interference2.txt" there: one interference line per sub-step
};

struct Case {
  const char* what;
  int pocket;
  Checks checks;
  double move_pitch;
  std::array<double, 3> start;
  float surface;  // the height of every node before the run
  const char* program;
  // The classic runs pass over most sub-steps: the air steps of a line or arc (every
  // classic run), the settled stretch of a plunge or of a move nearly along the tool axis
  // going down (not the real run, which shows every cut).
  // kSettled: a stretch of a move nearly along the tool axis, passed over in the result
  // runs (the skip run takes only stretches of 16384 sub-steps or more).
  enum { kNone, kAir, kPlunge, kSettled } passes;
  bool sound = false;  // "SOUND" on: the sounds of the real and the skip run compared too
  // One node raised to `spike` (the work's top with it) at column spike_col, row spike_row.
  int spike_col = -1, spike_row = 0;
  float spike = 0.0f;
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
    add_tool(6, 2, 6.0);  // flat D6
  }

  // slices above 1: the classic result run cuts the sub-steps in stretches over that many
  // bands (every cut a stretch can take, in a test layout).
  static Outcome run_case(const Case& c, uintptr_t command, int pass_over, int slices = 0) {
    free_worker_arrays();
    DefineSettings.cut_thread_slices = slices;
    CutWorkerPool.cut_threads = std::max(slices - 1, 0);
    CutWorkerPool.layout_seed = slices > 1 ? 7u : 0u;
    EXPECT_EQ(alloc_worker_arrays(), 1);
    make_turn_work();
    for (int i = 0; i < kNx * kNy; ++i) WorkModel.heights[i] = c.surface;
    if (c.spike_col >= 0) {
      WorkModel.heights[c.spike_row * kNx + c.spike_col] = c.spike;
      WorkModel.top_z = std::max(WorkModel.top_z, double(c.spike));
    }
    CheckModes.rapid = c.checks.rapid;
    CheckModes.arbor = c.checks.arbor;
    CheckModes.edge_length = c.checks.edge;
    CheckModes.tip = c.checks.tip;
    CheckModes.any_pause = c.checks.pause;
    DefineSettings.move_pitch = c.move_pitch;
    DefineSettings.sound = c.sound ? 1 : 0;
    SideEffects.sounds.clear();
    set_current_tool(c.pocket, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = c.pocket;
    ToolPosition = c.start;
    // The detailed interference report is written when the file is there.
    if (c.checks.detailed) write_file("interference2.txt", "kept by the user\n");
    InterferencePoint = {};
    RunControl.pass_over_sub_steps = pass_over;
    if (command == kCmdFastResultMachining)
      run_fast_machining(AppWindows.main_window, command);
    else
      run(command);
    Outcome o;
    o.parks = go_until_done();
    RunControl.pass_over_sub_steps = 1;
    free_worker_arrays();
    CutWorkerPool.layout_seed = 0;
    const size_t n = size_t(WorkModel.node_count);
    o.heights.assign(WorkModel.heights, WorkModel.heights + n);
    o.cells.assign(WorkModel.cells, WorkModel.cells + n);
    o.lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
    o.end_reason = RunState.end_reason;
    o.step_state = RunState.step_state;
    o.state = WorkModel.state;
    o.sub_steps = RunControl.sub_steps;
    o.passed = RunControl.passed_sub_steps;
    o.positions = RunControl.pass_over_positions;
    o.tool = ToolPosition;
    o.interference = InterferencePoint;
    o.sounds = sounds();
    DefineSettings.sound = 0;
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
  EXPECT_EQ(passed.sounds, full.sounds);
  const InterferencePointRecord &a = passed.interference, &b = full.interference;
  EXPECT_EQ(a.tool, b.tool);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.nearest_distance, b.nearest_distance);
  EXPECT_EQ(a.nearest_depth, b.nearest_depth);
  EXPECT_EQ(a.farthest_distance, b.farthest_distance);
  EXPECT_EQ(a.farthest_depth, b.farthest_depth);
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

// Plain checks: rapid feed, holder and shank, edge length checked (stopping).
constexpr Checks kStops{1, 3, 2, 0, 0};
// Rapid feed and holder, the edge length not checked.
constexpr Checks kNoEdge{1, 3, 0, 0, 0};
// Rapid feed only.
constexpr Checks kRapidOnly{1, 0, 0, 0, 0};
// Every check pausing ("INTERFERENCE" STOP and the others at STOP).
constexpr Checks kPauses{2, 4, 3, 3, 1};

// The runs each move is cut in.
constexpr struct {
  const char* name;
  uintptr_t command;
  int slices = 0;
} kRuns[] = {{"result", kCmdResultMachining},
             {"result in stretches", kCmdResultMachining, 2},
             {"real", kCmdRealMachining},
             {"skip", kCmdSkipMachining},
             {"fast", kCmdFastResultMachining}};

TEST_F(LongMoveTest, PassingOverSubStepsLeavesWhatCuttingEachOneLeaves) {
  const Case cases[] = {
      // 99990 sub-steps of 0.5 down from inside the work to far below its bottom.
      {"flat plunge below the bottom", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nG00 Z5.\nM30\n%\n", Case::kPlunge},
      // At a depth where single precision steps by 64: a sub-step of 16 cuts one time in
      // four; the drop of 16 and the ball's 3 at its edge stay within the edge length.
      {"ball plunge at single-precision depth", 2, kStops, 16.0, {20.3, 15.4, -999999950.0},
       -1.0e9f, "%\nG01 Z-1001599950. F100\nM30\n%\n", Case::kPlunge},
      // 18 and 3 reach past the edge length of 20: every sub-step is cut, and one of
      // them, rounded, finds a node above the edge's end.
      {"ball plunge whose drop overruns the edge", 2, kStops, 18.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG01 Z-1001799950. F100\nM30\n%\n", Case::kNone},
      {"holder cut round the plunge", 3, {1, 2, 2, 0, 0}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", Case::kPlunge},
      // The radius mill's kernel walks its half-rows by the running height, which its
      // underside (the ring below the disc) drops under by more than a sub-step: at depth
      // the nodes there are cut every other sub-step, so its plunge is cut one by one.
      {"radius mill plunge", 8, {1, 0, 0, 0, 0}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", Case::kNone},
      {"radius mill plunge, odd sub-step count", 8, {1, 0, 0, 0, 0}, 0.5, {20.3, 15.2, 5.0},
       0.0f, "%\nG01 Z-49990.5 F100\nM30\n%\n", Case::kNone},
      {"scribing tool plunge", 9, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nM30\n%\n", Case::kPlunge},
      // Measured gaps and recorded limits are the sub-steps' own: every one is cut. Where
      // single precision steps by 64, the gap under the tip is a matter of rounding.
      {"deep plunge with the edge length measured", 1, {1, 3, 1, 0, 0}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG01 Z-1001599950. F100\nM30\n%\n", Case::kNone},
      {"plunge with its limit recorded", 4, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-999. F100\nM30\n%\n", Case::kNone},
      // Out past the grid's edge: a limit record at every cut inside, air steps beyond.
      {"feed out past the edge, limits recorded", 4, kStops, 1.0, {5.0, 15.0, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG01 X99990.\nG00 Z5.\nM30\n%\n", Case::kAir},
      // A rapid through the work, parking at its end: a detailed interference line at every
      // sub-step that cuts.
      {"rapid out past the edge, interference lines", 1, {2, 3, 2, 0, 1, 1}, 1.0,
       {5.0, 15.0, -1.0}, 0.0f, "%\nG00 X99990.\nG00 Z5.\nM30\n%\n", Case::kAir},
      // A rapid plunge into the work with the check pausing: every cut alarms and the run
      // parks after the move, the interference recorded once for the block.
      {"rapid plunge, interference pausing", 1, kPauses, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG00 Z-9990.\nG00 Z5.\nG00 X30.\nM30\n%\n", Case::kPlunge},
      {"feed at rapid rate, interference pausing", 2, kPauses, 0.5, {20.3, 15.4, 5.0}, 0.0f,
       "%\nG01 Z-9990. F1000000000.\nG00 Z5.\nM30\n%\n", Case::kPlunge},
      // With the detailed report every cut writes its line.
      {"rapid plunge, interference lines", 1, {2, 3, 2, 0, 1, 1}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG00 Z-4990.\nG00 Z5.\nM30\n%\n", Case::kNone},
      // Single precision steps by 64 here: a sub-step of 16 lowers the nodes one time in
      // four, so the plunge's last cut that records its interference position may lie a few
      // sub-steps before its end (the edge length measured plays no part at rapid feed).
      {"rapid ball plunge at single-precision depth, ends 0", 2, {2, 3, 1, 0, 1}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000319950.\nM30\n%\n", Case::kPlunge},
      {"rapid ball plunge at single-precision depth, ends 16", 2, {2, 3, 1, 0, 1}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000319966.\nM30\n%\n", Case::kPlunge},
      {"rapid ball plunge at single-precision depth, ends 32", 2, {2, 3, 1, 0, 1}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000319982.\nM30\n%\n", Case::kPlunge},
      {"rapid ball plunge at single-precision depth, ends 48", 2, {2, 3, 1, 0, 1}, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000319998.\nM30\n%\n", Case::kPlunge},
      {"rapid radius mill plunge, interference pausing", 8, kPauses, 0.5, {20.3, 15.2, 5.0},
       0.0f, "%\nG00 Z-4990.\nM30\n%\n", Case::kNone},
      // Arcs of radius 10^4: about 1.3 10^5 sub-steps, a few of them over the work.
      {"full circle grazing the work", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J10000.\nG00 Z5.\nM30\n%\n", Case::kAir},
      {"circle beside the work", 1, kStops, 0.5, {-30.0, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG03 X-30. Y15.2 I-10000. J0.\nG00 Z5.\nM30\n%\n", Case::kAir},
      {"helix down through the work", 2, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG03 X20.3 Y15.2 Z-9. I10000. J0.\nG00 Z5.\nM30\n%\n", Case::kAir},
      {"spiral out of the work", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG02 X40.3 Y15.2 I0. J10000.\nG00 Z5.\nM30\n%\n", Case::kAir},
      {"circle in the XZ plane, above the work", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG18 G02 X20.3 Z-1. I0. K10000.\nG17 G00 Z5.\nM30\n%\n", Case::kAir},
      {"circle under a rotation", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG68 X20. Y15. R30.\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J10000.\nG69\n"
       "G00 Z5.\nM30\n%\n", Case::kAir},
      {"radius mill circle", 8, {1, 0, 0, 0, 0}, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J10000.\nG00 Z5.\nM30\n%\n", Case::kAir},
      {"scribing circle", 9, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J10000.\nG00 Z5.\nM30\n%\n", Case::kAir},
      // The scribing kernel keeps the results of the cut before the tool change: every
      // sub-step of the scribing line after it counts as a cut.
      {"scribing line after a cut", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-1. F100\nX25.\nT9 M06\nG01 X99990.\nM30\n%\n",
       Case::kAir, true},
      // One node 3000 above the rest (at 35, 25): only the moves near it reach the work
      // above its surface; the rest of each move down from its top, or back up, is air.
      {"rapids down from a tall node's top and back", 1, kStops, 0.05, {20.3, 15.2, 3000.0},
       0.0f, "%\nG00 Z5.\nG01 Z-1. F100\nX25.\nG00 Z3000.\nM30\n%\n", Case::kAir, false,
       35, 25, 3000.0f},
      {"line through a tall node", 1, kRapidOnly, 0.001, {5.3, 25.2, 2000.0}, 0.0f,
       "%\nG01 X40.3 F100\nM30\n%\n", Case::kAir, false, 35, 25, 3000.0f},
      {"circle round a tall node", 1, kRapidOnly, 0.001, {20.3, 25.2, 2000.0}, 0.0f,
       "%\nG02 X20.3 Y25.2 I14.7 J0. F100\nM30\n%\n", Case::kAir, false, 35, 25, 3000.0f},
      {"rapid into a tall node, interference pausing", 1, kPauses, 0.001, {5.3, 25.2, 2000.0},
       0.0f, "%\nG00 X40.3\nG00 Z3000.\nM30\n%\n", Case::kAir, false, 35, 25, 3000.0f},
      // The holder (D16 from 40 above the tip) reaches over the tall node 6.8 beside the
      // line, the tool itself does not.
      {"line past a tall node under the holder", 3, {1, 2, 0, 0, 0}, 0.0005,
       {5.3, 18.2, 2955.0}, 0.0f, "%\nG01 X40.3 F100\nM30\n%\n", Case::kAir, false, 35, 25,
       3000.0f},
      // A helix about the tall node cuts it at every sub-step.
      {"helix down onto a tall node", 1, kRapidOnly, 0.01, {34.3, 25.0, 2500.0}, 0.0f,
       "%\nG03 X34.3 Y25. Z1500. I.7 J0. F100\nM30\n%\n", Case::kSettled, false, 35, 25,
       3000.0f},
      {"ball helix down onto a tall node", 2, kRapidOnly, 0.01, {34.3, 25.0, 2500.0}, 0.0f,
       "%\nG03 X34.3 Y25. Z1500. I.7 J0. F100\nM30\n%\n", Case::kSettled, false, 35, 25,
       3000.0f},
      // Lines and helices nearly along the tool axis, down through the work to far below
      // its bottom: nodes come in under the tool's edge now and then, and between those
      // sub-steps the cut at the end of a stretch stands for each of them. With the edge
      // length checked the first node that comes in deep down stops the run.
      {"nearly vertical line down, edge stopping", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. X20.8 F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical line down", 1, kNoEdge, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. X20.8 F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical ball line down", 2, kNoEdge, 0.5, {20.3, 15.4, 5.0}, 0.0f,
       "%\nG01 Z-49990. X21.3 Y15.1 F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical helix down, edge stopping", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG02 X20.3 Y16.2 R.5 Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical helix down", 1, kNoEdge, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG02 X20.3 Y16.2 R.5 Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical ball helix down", 2, kNoEdge, 0.5, {20.3, 15.4, 5.0}, 0.0f,
       "%\nG03 X20.3 Y15.4 I.8 J0. Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical line down, holder checked", 3, {1, 2, 2, 0, 0}, 0.5, {20.3, 15.2, 5.0},
       0.0f, "%\nG01 Z-49990. X20.8 F100\nM30\n%\n", Case::kNone},
      // At a depth where single precision steps by 64 the last cuts of a stretch decide the
      // cut-direction bits.
      {"nearly vertical ball line at single-precision depth", 2, kNoEdge, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG01 Z-1001599950. X20.9 F100\nM30\n%\n",
       Case::kSettled},
      {"nearly vertical helix at single-precision depth", 1, kNoEdge, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f,
       "%\nG02 X20.3 Y16.4 R.5 Z-1001599950. F100\nM30\n%\n", Case::kSettled},
      // Helices from a node, spirals and a full turn: the tips pass at a node's distance
      // from the edge, or keep a tip coordinate at a node's distance from the rectangle's
      // edge, for long runs of sub-steps, which the halving of a stretch's parts decides.
      {"nearly vertical helix from a node", 6, kNoEdge, 0.5, {20.0, 15.0, 5.0}, 0.0f,
       "%\nG02 X20. Y16. R.5 Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical spiral down", 1, kNoEdge, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG02 X20.3 Y16.4 I0. J.5 Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical ball spiral down", 2, kNoEdge, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG02 X20.3 Y16.4 I0. J.5 Z-49990. F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical full turn of radius 2 from a node", 6, kNoEdge, 0.5, {20.0, 15.0, 5.0},
       0.0f, "%\nG02 X20. Y15. I0. J2. Z-49990. F100\nM30\n%\n", Case::kSettled},
      // A ball D4 round a node at its radius: the node lies on the edge of every tip within
      // rounding, which comes in and goes out at random, so every sub-step is its own.
      {"nearly vertical ball turn round a node at its radius", 7, kNoEdge, 0.5,
       {20.0, 15.0, 5.0}, 0.0f, "%\nG02 X20. Y15. I0. J2. Z-49990. F100\nM30\n%\n", Case::kNone},
      {"nearly vertical ball helix at single-precision depth", 2, kNoEdge, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f,
       "%\nG03 X20.3 Y15.4 I.8 J0. Z-1001599950. F100\nM30\n%\n", Case::kSettled},
      // From a node, along a diagonal: the node stays on the move's line, where the side a
      // cut gives its cell (up- or down-cut) is a matter of the positions' rounding.
      {"nearly vertical diagonal line from a node", 1, kNoEdge, 0.5, {20.0, 15.0, 5.0}, 0.0f,
       "%\nG01 Z-49990. X20.5 Y15.5 F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical diagonal line from a node at single-precision depth", 1, kNoEdge, 16.0,
       {20.0, 15.0, -999999950.0}, -1.0e9f, "%\nG01 Z-1001599950. X20.5 Y15.5 F100\nM30\n%\n",
       Case::kSettled},
      {"nearly vertical ball diagonal line from a node", 2, kNoEdge, 0.5, {20.0, 15.0, 5.0},
       0.0f, "%\nG01 Z-49990. X20.5 Y15.5 F100\nM30\n%\n", Case::kSettled},
      {"nearly vertical ball diagonal line from a node at single-precision depth", 2, kNoEdge,
       16.0, {20.0, 15.0, -999999950.0}, -1.0e9f,
       "%\nG01 Z-1001599950. X20.5 Y15.5 F100\nM30\n%\n", Case::kSettled},
      // Under a rotation, and with the coordinates shifted by G92 (a work offset).
      {"nearly vertical line under a rotation", 1, kNoEdge, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG68 X20. Y15. R30.\nG01 Z-49990. X20.8 F100\nG69\nM30\n%\n", Case::kSettled},
      {"nearly vertical helix under G92", 2, kNoEdge, 0.5, {20.3, 15.4, 5.0}, 0.0f,
       "%\nG92 X0. Y0. Z0.\nG02 X0. Y1. R.5 Z-49995. F100\nM30\n%\n", Case::kSettled},
      // Up again, from far below: none of the sub-steps between nodes coming in cuts.
      {"nearly vertical line down and up", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nG01 Z5. X21.3\nM30\n%\n", Case::kPlunge},
      {"nearly vertical helix up", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG01 Z-49990. F100\nG02 X20.3 Y16.2 R.5 Z5.\nM30\n%\n", Case::kPlunge},
      // Up from deep inside the work, the sounds of the real and the skip run compared.
      {"nearly vertical line up from below, sounds", 1, kNoEdge, 0.5, {20.3, 15.2, -49990.0},
       0.0f, "%\nG01 Z5. X20.8 F100\nG00 X30.\nM30\n%\n", Case::kAir, true},
      // Every cut into material alarms at rapid feed, the check pausing: the run goes on to
      // the move's end and keeps the interference point of the last cut that lowers a node,
      // which a stretch's one cut records alike where it lowers the nodes as the walk's
      // cut there does. Where single precision steps by 64 a flat part's stretch ends where
      // the tip's height falls, a ball's where the height over every node it lowers falls.
      {"nearly vertical rapid, interference pausing", 1, kPauses, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG00 Z-4990. X20.8\nM30\n%\n", Case::kSettled},
      {"nearly vertical rapid from a node, interference pausing", 6, kPauses, 0.5,
       {20.0, 15.0, 5.0}, 0.0f, "%\nG00 Z-4990. X20.5 Y15.5\nG00 Z5.\nM30\n%\n",
       Case::kSettled},
      {"nearly vertical ball rapid, interference pausing", 2, kPauses, 0.5, {20.3, 15.4, 5.0},
       0.0f, "%\nG00 Z-4990. X21.3 Y15.1\nM30\n%\n", Case::kSettled},
      {"nearly vertical rapid at single-precision depth, interference pausing", 1, kPauses, 16.0,
       {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000159950. X20.9\nM30\n%\n",
       Case::kSettled},
      {"nearly vertical ball rapid at single-precision depth, interference pausing", 2, kPauses,
       16.0, {20.3, 15.4, -999999950.0}, -1.0e9f, "%\nG00 Z-1000159950. X20.9\nM30\n%\n",
       Case::kSettled},
      // Where single precision steps by 128 sub-steps, the cut after a stretch records.
      {"nearly vertical ball rapid far below single precision, interference pausing", 2,
       kPauses, 0.5, {20.3, 15.4, -999999950.0}, -1.0e9f,
       "%\nG00 Z-1000049950. X20.9\nM30\n%\n", Case::kSettled},
      {"nearly vertical rapid far below single precision, interference pausing", 6, kPauses, 0.5,
       {20.0, 15.0, -999999950.0}, -1.0e9f, "%\nG00 Z-1000049950. X20.5 Y15.5\nM30\n%\n",
       Case::kSettled},
      {"nearly vertical feed at rapid rate, interference pausing", 1, kPauses, 0.5,
       {20.3, 15.2, 5.0}, 0.0f, "%\nG01 Z-4990. X20.8 F1000000000.\nM30\n%\n", Case::kSettled},
      {"nearly vertical helix at rapid rate, interference pausing", 6, kPauses, 0.5,
       {20.3, 15.2, 5.0}, 0.0f, "%\nG02 X20.3 Y16.2 R.5 Z-4990. F1000000000.\nM30\n%\n",
       Case::kSettled},
      // With the detailed report every cut writes its line: each sub-step is its own.
      {"nearly vertical rapid, interference lines", 1, {2, 3, 2, 0, 1, 1}, 0.5, {20.3, 15.2, 5.0},
       0.0f, "%\nG00 Z-4990. X20.8\nM30\n%\n", Case::kNone},
      // The stopping check ends the run at the first cut into material.
      {"nearly vertical rapid, interference stopping", 1, kStops, 0.5, {20.3, 15.2, 5.0}, 0.0f,
       "%\nG00 Z-4990. X20.8\nM30\n%\n", Case::kNone},
  };
  for (const Case& c : cases) {
    for (const auto& r : kRuns) {
      // The real run shows every cut: only air steps are passed over there.
      if (r.command == kCmdRealMachining && c.passes != Case::kAir) continue;
      SCOPED_TRACE(std::string(c.what) + ", " + r.name);
      program(c.program);
      const Outcome full = run_case(c, r.command, 0, r.slices);
      const Outcome passed = run_case(c, r.command, 1, r.slices);
      EXPECT_EQ(full.passed, 0);
      // The fast run cuts a plunge in one sub-step and a level move whole.
      if (r.command != kCmdFastResultMachining) {
        const bool passes =
            c.passes == Case::kAir || (c.passes == Case::kPlunge && r.command != kCmdRealMachining) ||
            (c.passes == Case::kSettled && r.command == kCmdResultMachining);
        if (c.passes != Case::kSettled || r.command != kCmdSkipMachining) {
          EXPECT_EQ(passed.passed > 1000, passes) << passed.passed;
        }
      }
      expect_same(passed, full);
    }
  }
}

TEST_F(LongMoveTest, MovesOfIntMaxSubStepsEndWithTheirSubStepsCounted) {
  const struct {
    Case c;
    int64_t least_sub_steps;  // counted, cut or passed over
    int parks;
  } cases[] = {
      // A full circle of radius 10^9 from a point of the work: INT_MAX sub-steps of some 3,
      // a few dozen of them over the work.
      {{"circle of radius 10^9 grazing the work", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J1000000000.\nG00 Z5.\nM30\n%\n", Case::kAir},
       INT_MAX, 0},
      // At 10^20 the centre and the radius place a sub-step only to some 16000 (a unit in
      // their last place): the few sub-steps that round into the work are cut.
      {{"circle of radius 10^20 grazing the work", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG02 X20.3 Y15.2 I0. J100000000000000000000.\nG00 Z5.\nM30\n%\n",
        Case::kAir},
       INT_MAX, 0},
      {{"helix of radius 10^9 down through the work", 2, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG03 X20.3 Y15.2 Z-9. I1000000000. J0.\nG00 Z5.\nM30\n%\n",
        Case::kAir},
       INT_MAX, 0},
      {{"circle of radius 10^9 in the YZ plane", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG19 G02 Y15.2 Z-1. J0. K1000000000.\nG17 G00 Z5.\nM30\n%\n",
        Case::kAir},
       INT_MAX, 0},
      // A 10 mm chord by its radius of 10^9: a short arc, or the whole circle where the
      // centre is not found in double precision; both end at once.
      {{"arc of radius 10^9 by R", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG02 X30.3 Y15.2 R1000000000.\nG00 Z5.\nM30\n%\n", Case::kAir},
       10, 0},
      // Sub-steps of 4.7 10^10 after a plunge: the first sweeps from inside the work to far
      // beyond it (its node rows, and the rows of a stretch, held to the index range).
      {{"line of 10^20 after a plunge", 1, kStops, 1.0, {20.3, 15.2, 5.0}, 0.0f,
        "%\nG01 Z-1. F100\nG01 Y100000000000000000000.\nG00 Z5.\nM30\n%\n", Case::kAir},
       INT_MAX, 0},
      // A flat D6 from X10 Y10 Z5 nearly along the tool axis to Z -2 10^9 (the edge length
      // not checked: the helix's edge would meet the work's surface some 2 10^8 down).
      {{"nearly vertical line of 2 10^9", 6, {1, 3, 0, 0, 0}, 0.5, {10.0, 10.0, 5.0}, 0.0f,
        "%\nG01 Z-2000000000. X10.001 F1000\nM30\n%\n", Case::kPlunge},
       INT_MAX, 0},
      {{"nearly vertical helix of 2 10^9", 6, {1, 3, 0, 0, 0}, 0.5, {10.0, 10.0, 5.0}, 0.0f,
        "%\nG02 X10. Y11. R.5 Z-2000000000. F1000\nM30\n%\n", Case::kPlunge},
       INT_MAX, 0},
      {{"nearly vertical diagonal line of 2 10^9", 6, {1, 3, 0, 0, 0}, 0.5, {10.0, 10.0, 5.0},
        0.0f, "%\nG01 Z-2000000000. X10.001 Y10.001 F1000\nM30\n%\n", Case::kPlunge},
       INT_MAX, 0},
      {{"nearly vertical ball diagonal line of 2 10^9", 2, {1, 3, 0, 0, 0}, 0.5,
        {10.0, 10.0, 5.0}, 0.0f, "%\nG01 Z-2000000000. X10.001 Y10.001 F1000\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 0},
      // From X20 Y15 the X and Y steps round apart: the side of the node on the move's
      // line is a matter of rounding.
      {{"nearly vertical ball diagonal line of 2 10^9 from a node", 2, {1, 3, 0, 0, 0}, 0.5,
        {20.0, 15.0, 5.0}, 0.0f, "%\nG01 Z-2000000000. X20.001 Y15.001 F1000\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 0},
      {{"nearly vertical diagonal line of 2 10^9 from a node", 6, {1, 3, 0, 0, 0}, 0.5,
        {20.0, 15.0, 5.0}, 0.0f, "%\nG01 Z-2000000000. X20.001 Y15.001 F1000\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 0},
      {{"nearly vertical line of 2 10^9 under a rotation", 6, {1, 3, 0, 0, 0}, 0.5,
        {10.0, 10.0, 5.0}, 0.0f,
        "%\nG68 X10. Y10. R30.\nG01 Z-2000000000. X10.001 F1000\nG69\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 0},
      // 10^8 sub-steps down from the top of one node at 99999 (the highest a work file may
      // hold), far from it.
      {{"rapid down from a tall node's top", 1, kStops, 0.001, {20.3, 15.2, 99999.0}, 0.0f,
        "%\nG00 Z5.\nG01 Z-1. F100\nM30\n%\n", Case::kAir, false, 35, 25, 99999.0f},
       99994000, 0},
      // Every cut into the work alarms at rapid feed, the check pausing; the run parks after
      // the move. Nodes come in under the tool's edge now and then.
      {{"nearly vertical rapid of 2 10^9, interference pausing", 6, kPauses, 0.5,
        {10.0, 10.0, 5.0}, 0.0f, "%\nG00 Z-2000000000. X10.001\nG00 Z5.\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 1},
      {{"nearly vertical ball rapid of 2 10^9, interference pausing", 2, kPauses, 0.5,
        {10.0, 10.0, 5.0}, 0.0f, "%\nG00 Z-2000000000. X10.001\nG00 Z5.\nM30\n%\n",
        Case::kPlunge},
       INT_MAX, 1},
      {{"nearly vertical helix of 2 10^9 at rapid rate, interference pausing", 6, kPauses, 0.5,
        {10.0, 10.0, 5.0}, 0.0f,
        "%\nG02 X10. Y11. R.5 Z-2000000000. F1000000000.\nG00 Z5.\nM30\n%\n", Case::kPlunge},
       INT_MAX, 1},
      // Single precision steps by 64 at this depth: every 64th sub-step cuts, each of them
      // alarming, and the run parks after the move.
      {{"rapid plunge of 7.8 10^8, interference pausing", 1, kPauses, 1.0, {20.3, 15.2, 5.0},
        0.0f, "%\nG00 Z-777777777.\nG00 Z5.\nM30\n%\n", Case::kPlunge},
       777777782, 1},
  };
  for (const auto& k : cases) {
    for (const auto& r : kRuns) {
      if (r.command == kCmdRealMachining && k.c.passes != Case::kAir) continue;
      SCOPED_TRACE(std::string(k.c.what) + ", " + r.name);
      program(k.c.program);
      const Outcome o = run_case(k.c, r.command, 1, r.slices);
      EXPECT_EQ(o.end_reason, 0);
      EXPECT_EQ(o.parks, k.parks);
      // The fast run cuts a level arc or a plunge whole.
      if (r.command != kCmdFastResultMachining) {
        EXPECT_GE(o.sub_steps, k.least_sub_steps);
      }
      EXPECT_LT(o.sub_steps - o.passed, 100000) << o.sub_steps << " counted, " << o.passed
                                                << " passed over";
    }
  }
}

// A helix nearly along the tool axis costs about the same however far it falls beyond
// the work: the positions of sub-steps that finding its stretches computes, and the
// sub-steps the result runs cut, stay under the same bounds for a fall of 2 10^6 (4 10^6
// sub-steps) and of 2 10^9 (2^31). Half turns from a node and off the nodes, full turns,
// spirals, flat and ball.
TEST_F(LongMoveTest, AHelixCostsAboutTheSameHoweverFarItFalls) {
  const struct {
    const char* what;
    int pocket;
    std::array<double, 3> start;
    const char* move;
  } helices[] = {
      {"half turn of radius .5 from a node", 6, {10.0, 10.0, 5.0}, "G02 X10. Y11. R.5"},
      {"half turn of radius .5 off the nodes", 6, {20.3, 15.2, 5.0}, "G02 X20.3 Y16.2 R.5"},
      {"ball full turn", 2, {20.3, 15.4, 5.0}, "G03 X20.3 Y15.4 I.8 J0."},
      {"spiral", 1, {20.3, 15.2, 5.0}, "G02 X20.3 Y16.4 I0. J.5"},
      {"ball spiral", 2, {20.3, 15.2, 5.0}, "G02 X20.3 Y16.4 I0. J.5"},
      {"full turn of radius 2 from a node", 6, {20.0, 15.0, 5.0}, "G02 X20. Y15. I0. J2."},
  };
  for (const auto& h : helices) {
    for (const char* fall : {"2000000.", "2000000000."}) {
      for (const auto& r : kRuns) {
        if (r.command == kCmdRealMachining) continue;
        SCOPED_TRACE(std::string(h.what) + " falling " + fall + ", " + r.name);
        const Case c{h.what, h.pocket, kNoEdge, 0.5, h.start, 0.0f, "", Case::kSettled};
        program(std::string("%\n") + h.move + " Z-" + fall + " F100\nM30\n%\n");
        const Outcome o = run_case(c, r.command, 1, r.slices);
        EXPECT_EQ(o.end_reason, 0);
        EXPECT_GE(o.sub_steps, 4000000);
        EXPECT_LT(o.positions, 1 << 19);
        // The skip run shows the tool at every sub-step of a stretch shorter than 2^14.
        if (r.command != kCmdSkipMachining) {
          EXPECT_LT(o.sub_steps - o.passed, 100000) << o.sub_steps << " counted, " << o.passed
                                                    << " passed over";
        }
      }
    }
  }
}

}  // namespace
