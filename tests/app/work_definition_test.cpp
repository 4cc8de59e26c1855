// The two work definitions headless, their dialogs scripted: the grid from the corners or
// from the "INITIAL SIZE2" sizes, the refusals and what they leave, the failed allocation,
// the uncut work and its undo copy, the tool placement with its INI record, and the
// redraws each command does or leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/definition_loads.h"
#include "app/shell_services.h"
#include "app/work_definition.h"
#include "engine/engine_records.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "support/temp_dir.h"

namespace {

// Runs the two definition commands against the program's global records. A test fills WorkBox or
// the INI sizes plus the pitch, queues a dialog result in SideEffects, calls the command, then
// compares WorkModel, the message boxes and the event log with what it expects. The records
// outlive a test, so they are reset around it, and in some tests between table rows too. An event
// index of -1 means the event was not logged, which is how a missing redraw or sound is proved.
const std::string kFixtureIni = std::string(QUARVE_FIXTURES) + "/workfile/define_work.ini";

// Returned raw, so the INI comparisons below are byte for byte and a changed line end or space
// would show.
std::string file_bytes(const std::string& path) {
  std::string b;
  read_whole_file(path, UINT64_MAX, b);
  return b;
}

// The stderr switch is cleared after side_effects_reset(), so it holds whatever that call leaves.
// A test that calls this again loses the english_ui and sound values of SetUp and must set them
// itself where it depends on them.
void reset() {
  reset_engine_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
}

// SetUp picks the English texts and turns the sound on, because expect_uncut_work_at_top() looks
// for the sound event. cwd is declared after dir since it is built from dir.path; members are
// destroyed in reverse order, so cwd also goes before the directory object does.
struct WorkDefinitionTest : ::testing::Test {
  void SetUp() override {
    reset();
    AppState.english_ui = 1;
    DefineSettings.sound = 1;
  }
  void TearDown() override { reset(); }

  // The fixture INI as the program's INI file, read as at start-up.
  void read_fixture_ini() {
    // Works on a copy in the temporary directory, so the commands that write the INI never touch
    // the fixture.
    dir.write("quarve.ini", file_bytes(kFixtureIni));
    AppPaths.ini_name = "quarve.ini";
    ASSERT_EQ(load_ini_settings(), 1);
    // The last 10 characters are exactly the length of "quarve.ini". An ASSERT here leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(AppPaths.ini_path.substr(AppPaths.ini_path.size() - 10), "quarve.ini");
  }

  // Command kCmdDefineWorkTwoPoints with OK and the corners and the fixed pitch given.
  void two_points(WorkBoxRecord b, double pitch) {
    // The scripted dialog delivers just its result and types nothing, so the corners and the pitch
    // must already be in the records when the command runs.
    WorkBox = b;
    DefineSettings.work_pitch = pitch;
    // One result is queued for the one dialog the command opens; 1 stands for OK and 0 for Cancel.
    SideEffects.scripted_dialog_results.push_back(1);
    define_work_two_points(nullptr);
  }

  TempDir dir;
  ScopedCwd cwd{dir.path};
};

// Joins each box as "caption|text" in the order shown, so one comparison checks number, order and
// wording.
std::vector<std::string> captions() {
  std::vector<std::string> c;
  for (const BoxRecord& b : SideEffects.boxes) c.push_back(b.caption + "|" + b.text);
  return c;
}

// The old model that every refusal leaves in place.
void make_old_model() {
  // Four by three nodes at pitch 1. The refusal tests look for nx 4 and pitch 1.0 afterwards,
  // values that the refused definitions would not both give.
  set_grid_geometry(4, 3, 1.0, 10, 20);
  ASSERT_EQ(alloc_work_grid(1), 1);
  WorkModel.allocated = 1;
  // State 2 differs from the 1 of a new unshared work and the 0 after a failed allocation, so an
  // untouched model can be told from both.
  WorkModel.state = 2;
  for (int i = 0; i < WorkModel.node_count; ++i) WorkModel.heights[i] = float(i);
}

// Shared by the tests of both commands. It expects sound to be on and the work to be unshared,
// since a shared one ends in state 2 rather than 1.
void expect_uncut_work_at_top() {
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.state, 1);
  ASSERT_NE(w.heights, nullptr);
  for (int i = 0; i < w.node_count; ++i) {
    // Heights are single precision, so top_z is narrowed before the exact comparison. ASSERT stops
    // at the first wrong node instead of reporting each one.
    ASSERT_EQ(w.heights[i], float(w.top_z)) << i;
    ASSERT_EQ(w.cells[i], 0) << i;
    // The line number array is optional; it is checked only when the grid has one.
    if (w.line_numbers) {
      ASSERT_EQ(w.line_numbers[i], 0) << i;
    }
  }
  ASSERT_NE(w.heights_spare, nullptr);  // the undo copy equals the work
  EXPECT_EQ(std::vector<float>(w.heights_spare, w.heights_spare + w.node_count),
            std::vector<float>(w.heights, w.heights + w.node_count));
  EXPECT_EQ(UndoSnapshot.nx, w.nx);
  EXPECT_TRUE(CommandLineRequest.work_file.empty());
  EXPECT_EQ(ToolPositionAlternate, ToolPosition);
  EXPECT_GE(side_effect_event_index("sound:play:workset"), 0);
  EXPECT_EQ(ViewState.redraw_all, 1);
}

TEST_F(WorkDefinitionTest, TwoPointsGridSnapsToThePitch) {
  // Filled beforehand so that the empty name checked later proves the definition cleared it.
  CommandLineRequest.work_file = "old.dmf";
  WorkOffsets.index = 3;
  WorkFileNames.work_title = "shot";  // the last image saved
  two_points({0, 0, -10, 100, 50, 5}, 3.0);
  EXPECT_EQ(WorkFileNames.work_title, "shot");  // still the image save's proposal
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.nx, 34);  // trunc(100 / 3 + 1.5)
  // 50 / 3 + 1.5 is 18.17, cut to 18 nodes.
  EXPECT_EQ(w.ny, 18);
  EXPECT_EQ(w.node_count, 34 * 18);
  EXPECT_EQ(w.last_col, 33);
  // The far corner is moved onto the grid: 33 steps of 3 end at 99, short of the 100 asked for. In
  // Y, 17 steps end at 51, beyond the 50. The dialog's own record is corrected along with the
  // model.
  EXPECT_DOUBLE_EQ(WorkBox.xmax, 99.0);
  EXPECT_DOUBLE_EQ(w.max_x, 99.0);
  EXPECT_DOUBLE_EQ(w.max_y, 51.0);
  EXPECT_EQ(w.pitch, 3.0);
  EXPECT_EQ(w.pitch_squared, 9.0);
  EXPECT_EQ(w.top_z, 5.0);
  EXPECT_EQ(w.bottom_z, -10.0);
  expect_uncut_work_at_top();
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{0, 0, 5}));  // BOX-TOP
  EXPECT_NE(WorkOffsets.index, 3);  // the initial work offset is selected again
  EXPECT_GE(side_effect_event_index("view:work-cell"), 0);
  EXPECT_TRUE(SideEffects.boxes.empty());

  // Thinner than the pitch: still 2 nodes; in share mode the work is state 2.
  reset();
  DefineSettings.sound = 1;
  DmfDataSettings.share_mode = 1;
  // The process id keeps test runs going on at the same time from meeting in one shared grid.
  DmfDataSettings.share_name = "QVDEF" + std::to_string(::getpid());
  // X gives 1 / 3 + 1.5 = 1.83, cut to 1 and raised to the minimum of 2 nodes. One step of 3 from
  // X 5 then ends at 8.
  two_points({5, 5, 0, 6, 5.5, 1}, 3.0);
  EXPECT_EQ(WorkModel.nx, 2);
  EXPECT_EQ(WorkModel.ny, 2);
  EXPECT_DOUBLE_EQ(WorkModel.max_x, 8.0);
  EXPECT_EQ(WorkModel.state, 2);
  // Released while share_mode and share_name still hold the values the grid was made with;
  // TearDown resets the records afterwards.
  free_work_grid();
}

TEST_F(WorkDefinitionTest, RefusalsChangeNothingAndRedrawTheWorkCell) {
  // Any ordering comparison with NaN is false, so the NaN rows pass only if the command asks for
  // "min below max" and "pitch above 0" rather than testing for the opposite.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string x_reversed = "QUARVE2000|The maximum and the minimum of X value are reversed.";
  const std::string pitch_box = "Warning|The pitch is 0.0 or less.";
  // The dialog member is the scripted result. The boxes member lists what must appear, with just
  // the first failing axis reported when several are reversed.
  struct Row {
    const char* name;
    WorkBoxRecord box;
    double pitch;
    int dialog;
    std::vector<std::string> boxes;
  };
  const std::vector<Row> rows = {
      {"X reversed", {10, 0, 0, 5, 10, 10}, 1, 1, {x_reversed}},
      {"X equal", {10, 0, 0, 10, 10, 10}, 1, 1, {x_reversed}},
      {"X and Y reversed: X only", {10, 10, 0, 5, 5, 10}, 1, 1, {x_reversed}},
      {"Y reversed",
       {0, 10, 0, 5, 5, 10},
       1,
       1,
       {"QUARVE2000|The maximum and the minimum of Y value are reversed."}},
      {"Z equal",
       {0, 0, 3, 5, 5, 3},
       1,
       1,
       {"QUARVE2000|The maximum and the minimum of Z value are reversed."}},
      {"X NaN", {nan, 0, 0, 5, 5, 5}, 1, 1, {x_reversed}},
      {"pitch 0", {0, 0, 0, 5, 5, 5}, 0.0, 1, {pitch_box}},
      {"pitch -1", {0, 0, 0, 5, 5, 5}, -1.0, 1, {pitch_box}},
      {"pitch NaN", {0, 0, 0, 5, 5, 5}, nan, 1, {pitch_box}},
      {"Cancel", {0, 0, 0, 5, 5, 5}, 1, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    AppState.english_ui = 1;
    make_old_model();
    // Keeping the pointer shows more than equal sizes would: the old grid was neither freed nor
    // allocated anew.
    float* heights = WorkModel.heights;
    WorkBox = r.box;
    DefineSettings.work_pitch = r.pitch;
    SideEffects.scripted_dialog_results.push_back(r.dialog);
    define_work_two_points(nullptr);
    EXPECT_EQ(captions(), r.boxes);
    EXPECT_EQ(WorkModel.nx, 4);
    EXPECT_EQ(WorkModel.heights, heights);
    EXPECT_EQ(WorkModel.state, 2);
    EXPECT_EQ(WorkModel.pitch, 1.0);
    EXPECT_EQ(side_effect_event_index("menus:work-enabled"), -1);
    // Holds for the Cancel row as well, so the Work cell is redrawn on each way out in this table.
    EXPECT_GE(side_effect_event_index("view:work-cell"), 0);
    EXPECT_GE(side_effect_event_index("dialog:" + std::to_string(kDialogDefineTwoPoints)), 0);
  }
  // The Japanese texts.
  reset();
  // reset() has dropped the english_ui setting, which brings up the Japanese wording. No reset
  // stands between the two calls, so their boxes add up in one list.
  two_points({10, 0, 0, 5, 10, 10}, 1);
  two_points({0, 0, 0, 5, 5, 5}, 0);
  EXPECT_EQ(captions(), (std::vector<std::string>{"QUARVE2000|X値の最大最小が逆転しています",
                                                  "警告|ピッチが0.0以下になっています。"}));
  // In batch mode the Work cell is left alone.
  reset();
  AppState.batch_mode = 1;
  SideEffects.scripted_dialog_results.push_back(0);
  define_work_two_points(nullptr);
  EXPECT_EQ(side_effect_event_index("view:work-cell"), -1);
}

// Unlike a refusal, a failed allocation costs the old model: it ends with state 0 and no heights,
// and the view is cleared.
TEST_F(WorkDefinitionTest, FailedGridLeavesNoModel) {
  struct Row {
    const char* name;
    WorkBoxRecord box;
    // 0 means that the row sets no ceiling and fails on its counts alone.
    uint64_t ceiling;
  };
  // At pitch 0.5 the first box needs 2001 by 2001 nodes, about 4 million. In the second, 1e300 /
  // 0.5 has no int value, so it must be caught before the conversion. In the third, each side has
  // 200001 nodes and fits an int, but the product of about 4e10 does not.
  const Row rows[] = {
      {"memory ceiling", {0, 0, 0, 1000, 1000, 5}, 4096},
      {"count beyond an int", {0, 0, 0, 1e300, 10, 5}, 0},
      {"node count beyond an int", {0, 0, 0, 1e5, 1e5, 5}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    make_old_model();
    if (r.ceiling) set_work_grid_memory_ceiling(r.ceiling);
    two_points(r.box, 0.5);
    EXPECT_EQ(captions(), std::vector<std::string>{"Work Size|Memory over! Try again!"});
    EXPECT_EQ(WorkModel.state, 0);
    EXPECT_EQ(WorkModel.heights, nullptr);
    EXPECT_GE(side_effect_event_index("view:clear"), 0);
    EXPECT_GE(side_effect_event_index("view:work-cell"), 0);
    EXPECT_EQ(side_effect_event_index("sound:play:workset"), -1);
  }
  // A shared grid refused for its share name: the refusal under the message.
  reset();
  make_old_model();
  DmfDataSettings.share_mode = 1;
  // Dots and slashes are outside the accepted characters, so the grid is refused for its name and
  // not for its size.
  DmfDataSettings.share_name = "../../etc/x";
  two_points({0, 0, 0, 10, 10, 5}, 0.5);
  EXPECT_EQ(captions(), std::vector<std::string>{
                            "Work Size|Memory over! Try again!\nshared work grid SHARE NAME "
                            "\"../../etc/x\" refused: only 1 to 35 of A-Z, a-z, 0-9, _ and - "
                            "are accepted"});
  EXPECT_EQ(WorkModel.state, 0);
  // The origin-based definition also redraws the Work cell after the failure.
  reset();
  set_work_grid_memory_ceiling(4096);
  DmfDataSettings.initial_size2_length = {1000, 1000, 10};
  DefineSettings.work_pitch = 0.5;
  SideEffects.scripted_dialog_results.push_back(IDOK);
  define_work_from_origin(nullptr);
  EXPECT_EQ(captions(), std::vector<std::string>{"Work Size|Memory over! Try again!"});
  // This command leaves the Work cell alone when it succeeds, so the redraw here belongs to the
  // failure path.
  EXPECT_GE(side_effect_event_index("view:work-cell"), 0);
}

// Runs the four placements through both commands, eight runs in all, and compares the whole INI
// file each time, so a change to any other line would fail.
TEST_F(WorkDefinitionTest, ToolPlacementWritesOnlyItsIniKey) {
  read_fixture_ini();
  const std::string original = file_bytes(kFixtureIni);
  struct Row {
    const char* name;
    int mode;
    std::array<double, 3> tool_before;
    std::array<double, 3> tool_after;
    const char* word;
  };
  // The box: X 0 to 10, Y 0 to 6, top 5 (the origin-based box is moved to the same).
  const Row rows[] = {
      {"BOX-TOP", 0, {7, 7, 50}, {0, 0, 5}, "BOX-TOP"},
      {"CURRENT below the top: Z only", 1, {7, 8, -2}, {7, 8, 5}, "CURRENT"},
      {"CURRENT above the top stays", 1, {7, 8, 40}, {7, 8, 40}, "CURRENT"},
      {"SPECIFY", 2, {7, 7, 7}, {1, 2, 100}, "SPECIFY"},
  };
  for (int command = 0; command < 2; ++command) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (command ? " (origin)" : " (two points)"));
      // Restored for each run, because the previous one left its own word in the file and the
      // expected text is built from the original.
      dir.write("quarve.ini", original);
      DefineSettings.new_control_point = r.mode;
      ToolPosition = r.tool_before;
      if (command == 0) {
        two_points({0, 0, -5, 10, 6, 5}, 1.0);
      } else {
        // Sides -1, -1, 1 start X and Y at 0 and hang Z below its zero. With length 10 and the
        // offset of 5 set below, Z runs from -5 to 5, the box of the two points branch.
        DmfDataSettings.initial_size2_side = {-1, -1, 1};
        DmfDataSettings.initial_size2_length = {10, 6, 10};
        DmfDataSettings.initial_size2_offsets = {};
        WorkOffsets.table[0] = {0, 0, 5};
        SideEffects.scripted_dialog_results.push_back(1);
        define_work_from_origin(nullptr);
      }
      EXPECT_DOUBLE_EQ(WorkModel.top_z, 5.0);
      EXPECT_EQ(ToolPosition, r.tool_after);
      EXPECT_EQ(ToolPositionAlternate, r.tool_after);
      std::string expected = original;
      const std::string key = "NEW CONTROL POINT=CURRENT";
      // For CURRENT the text is replaced by itself, so the file must come out unchanged. If the
      // fixture lacked this key, replace() would throw.
      expected.replace(expected.find(key), key.size(), std::string("NEW CONTROL POINT=") + r.word);
      EXPECT_EQ(file_bytes(AppPaths.ini_path), expected);
      WorkOffsets.table[0] = {};
    }
  }
}

TEST_F(WorkDefinitionTest, OriginBasedBoxFromTheIniSizes) {
  read_fixture_ini();
  EXPECT_EQ(DefineSettings.sound, 1);
  // (LEFT,100,3,4, FRONT,200,0,0, BOTTOM,30,5,2) at pitch 1, no offsets.
  WorkOffsets.index = 3;
  SideEffects.scripted_dialog_results.push_back(1);
  define_work_from_origin(nullptr);
  const WorkModelRecord& w = WorkModel;
  EXPECT_DOUBLE_EQ(w.origin_x, -3.0);
  // The margins widen the box: 3 + 100 + 4 is 107, and 107 / 1 + 1.5 gives 108 nodes.
  EXPECT_EQ(w.nx, 108);
  EXPECT_DOUBLE_EQ(w.max_x, 104.0);
  EXPECT_DOUBLE_EQ(w.origin_y, 0.0);
  EXPECT_EQ(w.ny, 201);
  EXPECT_DOUBLE_EQ(w.bottom_z, -5.0);
  // The top is counted up from the lowered bottom: -5 + 30 + 2 = 27.
  EXPECT_DOUBLE_EQ(w.top_z, 27.0);
  EXPECT_DOUBLE_EQ(WorkBox.xmin, -3.0);
  EXPECT_DOUBLE_EQ(WorkBox.xmax, 104.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmin, -5.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmax, 27.0);
  expect_uncut_work_at_top();
  EXPECT_EQ(WorkOffsets.index, 3);  // not selected again
  EXPECT_EQ(side_effect_event_index("view:work-cell"), -1);
  EXPECT_GE(side_effect_event_index("dialog:" + std::to_string(kDialogDefineFromOrigin)), 0);

  struct Row {
    const char* name;
    int side;
    double external, selected;
    int index;
    double expected_origin;
  };
  // With a length of 100, CENTER starts at -50 and RIGHT at -100, ending at 0. The offsets add up
  // to 20 + 7 = 27. With index 0 the selected entry is the external one itself and counts once,
  // giving 20 and not 40.
  const Row rows[] = {
      {"CENTER", 0, 0, 0, 3, -50},
      {"RIGHT", 1, 0, 0, 3, -100},
      {"external offset added", -1, 20, 0, 3, 20},
      {"selected entry added", -1, 20, 7, 3, 27},
      {"index 0: the entry is the external one only", -1, 20, 7, 0, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DmfDataSettings.initial_size2_side = {r.side, -1, -1};
    DmfDataSettings.initial_size2_length = {100, 10, 30};
    DmfDataSettings.initial_size2_offsets = {};
    WorkOffsets.table[0] = {r.external, 0, 0};
    WorkOffsets.table[3] = {r.selected, 0, 0};
    WorkOffsets.index = r.index;
    SideEffects.scripted_dialog_results.push_back(1);
    define_work_from_origin(nullptr);
    EXPECT_DOUBLE_EQ(WorkModel.origin_x, r.expected_origin);
    EXPECT_DOUBLE_EQ(WorkModel.max_x, r.expected_origin + 100);
    EXPECT_DOUBLE_EQ(WorkModel.bottom_z, 0.0);
    EXPECT_DOUBLE_EQ(WorkModel.top_z, 30.0);
    EXPECT_EQ(WorkOffsets.index, r.index);
  }

  // Cancel and the pitch warning end the command with nothing changed.
  float* heights = WorkModel.heights;
  const int nx = WorkModel.nx;
  // Empties the event log and the boxes of the runs above; otherwise their entries would spoil the
  // -1 checks below. The assignment also restores the default of boxes_to_stderr, hence the next
  // line.
  SideEffects = {};
  SideEffects.boxes_to_stderr = false;
  // The first call takes the 0 and is cancelled. The second takes the 1 and gets as far as the
  // pitch check.
  SideEffects.scripted_dialog_results = {0, 1};
  define_work_from_origin(nullptr);
  DefineSettings.work_pitch = 0.0;
  define_work_from_origin(nullptr);
  EXPECT_EQ(captions(), std::vector<std::string>{"Warning|The pitch is 0.0 or less."});
  EXPECT_EQ(WorkModel.heights, heights);
  EXPECT_EQ(WorkModel.nx, nx);
  EXPECT_EQ(side_effect_event_index("view:work-cell"), -1);
  EXPECT_EQ(side_effect_event_index("menus:work-enabled"), -1);
}

// Both dialogs are cancelled, so this shows only that each menu command reaches its own dialog.
TEST_F(WorkDefinitionTest, MainWindowRoutesBothCommands) {
  reset();
  SideEffects.scripted_dialog_results = {0, 0};
  WorkBox = {0, 0, 0, 5, 5, 5};
  DefineSettings.work_pitch = 1;
  EXPECT_EQ(main_window_proc(nullptr, WM_COMMAND, kCmdDefineWorkTwoPoints, 0), 0);
  EXPECT_EQ(main_window_proc(nullptr, WM_COMMAND, kCmdDefineWorkFromOrigin, 0), 0);
  EXPECT_GE(side_effect_event_index("dialog:" + std::to_string(kDialogDefineTwoPoints)), 0);
  EXPECT_GE(side_effect_event_index("dialog:" + std::to_string(kDialogDefineFromOrigin)), 0);
}

}  // namespace
