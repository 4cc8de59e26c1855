// Command kCmdOffsetWork: the command-line kinds, the interactive dialog, the cases that do
// nothing, which edit each kind reaches, the sounds, and the same grid as quarve-dump's offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "app/work_edit_commands.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "records/app.h"
#include "records/view_progress.h"
#include "resources/resources.h"
#include "platform/window.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct WorkOffsetCommandTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
  }
  void TearDown() override {
    free_work_grid();
    side_effects_reset();
    reset_all_records();
  }
  // An nx by ny work of the given heights at pitch p, cut (state 2) or not.
  static void make_work(int nx, int ny, double p, const std::vector<float>& heights, int state) {
    set_grid_geometry(nx, ny, p);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    float top = -999999.9f;
    for (size_t i = 0; i < heights.size(); ++i) {
      WorkModel.heights[i] = heights[i];
      top = std::max(top, heights[i]);
    }
    WorkModel.top_z = top;
    WorkModel.bottom_z = WorkModel.low_z = -10.0;
    fill_cell_bytes();
    WorkModel.state = state;
  }
  static std::vector<float> heights() {
    return {WorkModel.heights, WorkModel.heights + WorkModel.node_count};
  }
  static std::vector<std::string> edits() {
    std::vector<std::string> out;
    for (const std::string& e : SideEffects.events)
      if (e.rfind("work-edit:", 0) == 0 || e.rfind("dialog:", 0) == 0) out.push_back(e);
    return out;
  }
};

// A 5 x 5 grid of pitch 1 with a spike of 5 in the middle on a floor of 0.
std::vector<float> spike() {
  std::vector<float> h(25, 0.0f);
  h[12] = 5.0f;
  return h;
}

TEST_F(WorkOffsetCommandTest, CommandLineKindsReachTheirEdits) {
  // The spike is not painted: the paint kinds take the undo copy but change nothing.
  enum Change { kNothing, kNoneAfterUndoCopy, kRaised, kOffset };
  struct Case {
    intptr_t kind;
    int state;
    Change change;
    int direction, only_paint, obscure;
  };
  const Case cases[] = {
      {1, 2, kOffset, 1, 0, 0},
      {2, 2, kNoneAfterUndoCopy, 1, 1, 0},
      {3, 2, kNoneAfterUndoCopy, 1, 1, 1},
      {11, 2, kRaised, 2, 0, 1},  // obscure kept from before; a cut work is raised
      {12, 2, kNoneAfterUndoCopy, 2, 1, 1},
      {21, 2, kOffset, 3, 0, 0},
      {23, 2, kNoneAfterUndoCopy, 3, 1, 1},
      {1, 1, kRaised, 1, 0, 0},  // an uncut work is raised
      {2, 1, kNoneAfterUndoCopy, 1, 1, 0},
      {21, 1, kNothing, 3, 0, 0},  // horizontal on an uncut work: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    make_work(5, 5, 1.0, spike(), c.state);
    WorkEditSettings.offset_obscure_boundary = 1;
    DefineSettings.offset_value = 2.0f;
    dispatch_menu_command(nullptr, kCmdOffsetWork, c.kind);
    EXPECT_EQ(WorkEditSettings.offset_direction, c.direction);
    EXPECT_EQ(WorkEditSettings.offset_only_paint, c.only_paint);
    EXPECT_EQ(WorkEditSettings.offset_obscure_boundary, c.obscure);
    EXPECT_EQ(WorkEditOutcome.failed, 0);
    std::vector<float> raised = spike();
    for (float& v : raised) v += 2.0f;
    switch (c.change) {
      case kNothing:
        EXPECT_EQ(heights(), spike());
        EXPECT_TRUE(SideEffects.cursors.empty());
        break;
      case kNoneAfterUndoCopy:
        EXPECT_EQ(heights(), spike());
        EXPECT_EQ(SideEffects.cursors.size(), 1u);  // the wait cursor
        break;
      case kRaised: EXPECT_EQ(heights(), raised); break;
      case kOffset:
        EXPECT_NE(heights(), spike());
        EXPECT_NE(heights(), raised);
        break;
    }
    free_work_grid();
  }
}

TEST_F(WorkOffsetCommandTest, ZeroValueAndCancelDoNothingAndTheDialogSetsTheRest) {
  make_work(5, 5, 1.0, spike(), 2);
  DefineSettings.offset_value = 0.0f;
  dispatch_menu_command(nullptr, kCmdOffsetWork, 1);
  EXPECT_EQ(heights(), spike());
  EXPECT_TRUE(SideEffects.cursors.empty());

  DefineSettings.offset_value = 2.0f;
  SideEffects.scripted_dialog_results.push_back(0);  // Cancel
  dispatch_menu_command(nullptr, kCmdOffsetWork, 0);
  EXPECT_EQ(edits(), std::vector<std::string>{"dialog:" + std::to_string(kDialogOffset)});
  EXPECT_EQ(heights(), spike());

  // OK with the ball kind as the dialog left it: the ball of radius 2 over the spike.
  SideEffects.events.clear();
  WorkEditSettings.offset_direction = 1;
  DefineSettings.sound = 1;
  SideEffects.scripted_dialog_results.push_back(1);  // OK
  dispatch_menu_command(nullptr, kCmdOffsetWork, 0);
  EXPECT_FLOAT_EQ(WorkModel.heights[12], 7.0f);
  EXPECT_NEAR(WorkModel.heights[13], 6.7320508f, 1e-6f);
  EXPECT_FLOAT_EQ(WorkModel.top_z, 7.0);
  // A cut work grows: "welding" looped through the redraw, stopped, then "weldoku".
  std::vector<std::string> sounds;
  for (const std::string& ev : SideEffects.events)
    if (ev.rfind("sound:", 0) == 0 || ev == "invalidate") sounds.push_back(ev);
  ASSERT_GE(sounds.size(), 4u);
  EXPECT_EQ(sounds[0], "sound:play:welding");
  EXPECT_EQ(sounds[1], "invalidate");
  EXPECT_EQ(sounds[2], "sound:stop");
  EXPECT_EQ(sounds[3], "sound:play:weldoku");
}

// The ball offset of the paint outside batch mode: the progress window titled for the
// offset, one step per node, and Esc stopping the sweep with the nodes done kept.
TEST_F(WorkOffsetCommandTest, BallOffsetShowsProgressAndEscKeepsTheNodesDone) {
  for (const int english : {0, 1}) {
    SCOPED_TRACE(english);
    SetUp();
    register_dialog_template(progress_dialog_template());
    AppState.english_ui = english;
    make_work(7, 5, 1.0, std::vector<float>(35, 10.0f), 2);
    WorkModel.cells[8] = 1;   // (1, 1)
    WorkModel.cells[26] = 1;  // (5, 3)
    DefineSettings.progress_bar = 1;
    DefineSettings.offset_value = 1.0f;
    SideEffects.key_tap_at_read[27] = 20;  // Esc at node 19, between the two
    dispatch_menu_command(nullptr, kCmdOffsetWork, 2);
    EXPECT_FLOAT_EQ(WorkModel.heights[8], 11.0f);
    EXPECT_FLOAT_EQ(WorkModel.heights[26], 10.0f);
    EXPECT_EQ(ProgressState.total, 35u);
    EXPECT_EQ(ProgressState.counter.load(), 20u);
    const std::string title = english ? "title:Offset" : "title:オフセット中";
    EXPECT_NE(std::find(SideEffects.events.begin(), SideEffects.events.end(), title),
              SideEffects.events.end());
    EXPECT_EQ(WorkEditOutcome.failed, 0);
    free_work_grid();
  }
}

struct Grid {
  int nx = 0, ny = 0;
  double pitch = 0.0;
  std::vector<float> heights;
};

bool read_grid(const std::string& bytes, Grid& g) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  std::istringstream header(bytes.substr(0, nl));
  if (!(header >> g.nx >> g.ny >> g.pitch)) return false;
  const size_t count = size_t(g.nx) * size_t(g.ny);
  if (bytes.size() != nl + 1 + 4 * count) return false;
  g.heights.resize(count);
  std::memcpy(g.heights.data(), bytes.data() + nl + 1, 4 * count);  // little-endian host
  return true;
}

TEST_F(WorkOffsetCommandTest, NormalKindGivesQuarveDumpsOffsetGrid) {
  TempDir dir;
  const std::string fixtures = std::string(QUARVE_FIXTURES) + "/run/offset/";
  for (const char* f : {"offset.ini", "offset.ttl", "run.ctl", "run.mtl", "slot.nc"}) {
    std::string bytes;
    ASSERT_TRUE(read_whole_file(fixtures + f, 1 << 20, bytes));
    dir.write(f, bytes);
  }
  auto dump = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"cut", "offset.ini", "slot.nc", "0", "0", "-10",
                                     "10",  "10",         "0",       "0.1", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, 60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Grid g;
    EXPECT_TRUE(read_grid(dir.read(out), g));
    return g;
  };
  const Grid cut = dump("cut.grid", {});
  const Grid expected = dump("offset.grid", {"--offset", "1", "1"});
  ASSERT_EQ(cut.heights.size(), expected.heights.size());
  make_work(cut.nx, cut.ny, cut.pitch, cut.heights, 2);
  DefineSettings.offset_value = 1.0f;
  dispatch_menu_command(nullptr, kCmdOffsetWork, 1);
  EXPECT_EQ(heights(), expected.heights);
  EXPECT_FLOAT_EQ(WorkModel.top_z, 1.0);
}

}  // namespace
