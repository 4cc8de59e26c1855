// A run and the mouse's picks: a watched node parks the run when it is cut (first cut only
// or every cut), and the NC search of a parked run leaves the run where it was, so that it
// ends as an unpaused one; a read plug-in's data are closed, reopened and advanced.
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_mouse.h"
#include "platform/clock.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/view.h"
#include "run/run_commands.h"
#include "run/turn_fixture.h"

namespace {

struct WatchSearchTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    clock_use_virtual(true, 100000);
  }
  void TearDown() override {
    clock_use_virtual(false);
    TurnTest::TearDown();
  }
  // The heights left by a run of text that never parks.
  std::vector<float> unpaused(const std::string& text) {
    program(text);
    run(kCmdResultMachining);
    EXPECT_EQ(RunState.resumable, 0);
    std::vector<float> h = heights();
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    return h;
  }
};

TEST_F(WatchSearchTest, AWatchedNodeParksTheRunWhenCut) {
  // Node (10, 5) is cut twice: to -1 by the X move, to -2 by the plunge.
  const std::string text =
      "%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG01 X15.\nG00 Z5.\nX10. Y5.\nG01 Z-2.\nG00 Z5.\nM30\n%\n";
  const std::vector<float> expected = unpaused(text);
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    program(text);
    WatchNode.node_index = 5 * kNx + 10;
    WatchNode.pick_height = 0.0f;
    MouseState.first_cut_only = kind == 1 ? 1 : 0;
    run(kCmdResultMachining);
    ASSERT_EQ(RunState.resumable, 1);
    EXPECT_EQ(NcSourceState.file_line, 5);  // parked after the block that cut it
    EXPECT_EQ(height(10, 5), -1.0f);
    std::vector<int> parked;
    while (RunState.resumable == 1 && parked.size() < 5) {
      parked.push_back(NcSourceState.file_line);
      ASSERT_EQ(press_go_key(), 1);
    }
    // The plunge cuts the node again, below its picked height: only every cut parks.
    EXPECT_EQ(parked, (kind == 1 ? std::vector<int>{5} : std::vector<int>{5, 8}));
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_TRUE(heights() == expected);
  }
  // Without a watch node (node_count + 1) the run does not park.
  make_turn_work();
  ToolPosition = {0.0, 0.0, 50.0};
  program(text);
  run(kCmdResultMachining);
  EXPECT_EQ(RunState.resumable, 0);
}

TEST_F(WatchSearchTest, NcSearchOfAParkedRunLeavesTheRunWhereItWas) {
  const std::vector<float> expected =
      unpaused("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG01 X15.\nM30\n%\n");
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    make_turn_work();
    ToolPosition = {0.0, 0.0, 50.0};
    program("%\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nM00\nG01 X15.\nM30\n%\n");
    NcSelection.loaded = 1;
    RunState.stop_position_mode = 1;
    run(kCmdResultMachining);
    ASSERT_EQ(RunState.resumable, 1);
    ASSERT_EQ(NcSourceState.file_line, 4);
    // A file removed meanwhile: the search shows "-"; the run's own stream goes on.
    if (removed) std::remove(NcSelection.path.c_str());
    CommandPanel.line_text.clear();
    NcSourceState.search_line = 3;
    show_searched_nc_line(AppWindows.main_window);
    EXPECT_EQ(CommandPanel.nc_strip_mode, removed ? 4 : 6);
    EXPECT_EQ(CommandPanel.line_text, removed ? "" : "G01 Z-1. F100");
    EXPECT_EQ(NcSourceState.file_line, 4);
    EXPECT_EQ(go_until_done(), 1);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_TRUE(heights() == expected);
  }
}

// A read plug-in of three cutting blocks, logging its entries.
struct LoggedReader {
  static inline std::vector<std::string> log;
  static inline int block = 0;
  static void open(const char*) {
    log.push_back("OPEN");
    block = 0;
  }
  static void close() { log.push_back("CLOSE"); }
  static void path(int32_t* line, int32_t* motion, double*, double end[3], double*,
                   int32_t* plane, double* feed, uint8_t*, int32_t* colour, int32_t* more) {
    log.push_back("PATH");
    static const double ends[4][3] = {{5, 5, 5}, {5, 5, -1}, {15, 5, -1}, {15, 5, 5}};
    *more = block < 4 ? 1 : 0;
    if (!*more) return;
    *line = block + 1;
    *motion = block == 0 || block == 3 ? 0 : 1;
    for (int a = 0; a < 3; ++a) end[a] = ends[block][a];
    *plane = kPlaneXY;
    *feed = 100.0;
    *colour = 0;
    ++block;
  }
  static void install() {
    ReadPluginTable.open[0] = &open;
    ReadPluginTable.path[0] = &path;
    ReadPluginTable.close[0] = &close;
    NcSelection.reader_slot = 0;
    NcSelection.path = "plugin-data.xyz";
    NcSelection.loaded = 1;
  }
};

TEST_F(WatchSearchTest, NcSearchOfAParkedPluginRunReopensAndAdvancesItsData) {
  LoggedReader::install();
  run(kCmdResultMachining);
  ASSERT_EQ(RunState.resumable, 0);
  const std::vector<float> expected = heights();
  make_turn_work();
  ToolPosition = {0.0, 0.0, 50.0};
  LoggedReader::install();
  RunState.stop_position_mode = 3;  // single block: parked before each block
  run(kCmdResultMachining);
  ASSERT_EQ(RunState.resumable, 1);
  go_until_done(2);
  ASSERT_EQ(RunState.resumable, 1);
  const int at = NcSourceState.file_line;
  const int block = LoggedReader::block;
  ASSERT_GT(at, 0);
  LoggedReader::log.clear();
  const int search = at == 1 ? 3 : 1;  // a line away from where the run stands
  NcSourceState.search_line = search;
  show_searched_nc_line(AppWindows.main_window);
  EXPECT_EQ(CommandPanel.nc_strip_mode, 6);
  std::vector<std::string> want = {"CLOSE", "OPEN"};
  for (int k = 0; k < search; ++k) want.push_back("PATH");
  want.insert(want.end(), {"CLOSE", "OPEN"});
  for (int k = 0; k < at; ++k) want.push_back("PATH");
  EXPECT_EQ(LoggedReader::log, want);
  EXPECT_EQ(LoggedReader::block, block);
  go_until_done();
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_TRUE(heights() == expected);
  ReadPluginTable = {};
}

}  // namespace
