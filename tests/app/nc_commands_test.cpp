// Commands 32771, 32772 and 32773 sent to the headless main window, the message boxes
// answered by script: the check behind them, the fitting work it sets up, the report it
// writes, and nothing at all while a run is parked.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/menu_state.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "config/tool_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "run/run_commands.h"
#include "resources/resources.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

namespace {

const std::string kCutFixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(kCutFixtures + name, 1 << 20, bytes);
  return bytes;
}

// Cutting ends (10, 5, -2) and (40, 25, -2), from and back to Z20. With the margins 2, 3
// and 1.5 and the pitch 0.5 of the fixture's INI file: X 8 to 42, Y 2 to 28, nx =
// trunc(34 / 0.5 + 1.5) = 69, ny = trunc(26 / 0.5 + 1.5) = 53; the bottom 10 below the
// lowest cut, -12; the top 1.5 above the highest cutting end, -0.5.
constexpr const char* kBox =
    "%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\nG01 X40. Y25.\nG00 Z20.\nM30\n%\n";
// A second program: a plunge into the work of kBox at (20, 10).
constexpr const char* kPlunge =
    "%\nG90 G00 X20. Y10. Z5.\nG01 Z-5. F100\nG00 Z20.\nM30\n%\n";

struct NcCommandsTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;

  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    std::string ini = fixture("base.ini");
    ini.insert(ini.find("[Define]\n") + 9,
               "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\nWORK MARGIN(Z)=1.5\n");
    dir.write("quarve.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl"}) dir.write(f, fixture(f));
    dir.write("box.nc", kBox);
    dir.write("plunge.nc", kPlunge);
    cwd = std::make_unique<ScopedCwd>(dir.path);
    AppPaths.ini_name = "quarve.ini";
    AppState.os_code = 75;
    AppState.os_build = 19045;
    AppState.english_ui = 1;
    ASSERT_EQ(load_ini_settings(), 1);
    AppPaths.start_folder = current_folder();
    load_tool_table();
    load_ctl_file();
    read_mtl_file();
    ASSERT_EQ(alloc_worker_arrays(), 1);
    ScreenSurfaceOf = get_window_surface;
    create_gdi_resources(nullptr);
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = main_window_proc;
    window_desc.menu = load_menu_template(main_menu_template());
    window_desc.width = 900;
    window_desc.height = 700;
    main = create_window(window_desc);
    ASSERT_NE(main, nullptr);
    show_window(main, SW_SHOWNORMAL);
    drain();
    SideEffects.events.clear();
    SideEffects.boxes.clear();
  }
  void TearDown() override {
    if (main && is_window(main)) destroy_window(main);
    drain();
    free_worker_arrays();
    free_work_grid();
    free_tool_table();
    delete_gdi_resources();
    cwd.reset();
    side_effects_reset();
    clock_use_virtual(false);
    reset_all_records();
  }
  void drain() {
    WindowMessage m;
    for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT;
         ++i)
      dispatch_message(m);
  }
  void command(unsigned id, intptr_t argument = 0) {
    send_message(main, WM_COMMAND, id, argument);
  }
  // The command through the NC dialog, answered with a file of the folder.
  void select(unsigned id, const std::string& name) {
    SideEffects.scripted_file_names.push_back(dir.file(name));
    command(id);
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& b : SideEffects.boxes) out.push_back(b.caption);
    return out;
  }
  static int64_t numbered_nodes() {
    int64_t n = 0;
    for (int64_t i = 0; i < int64_t(WorkModel.node_count); ++i) n += WorkModel.line_numbers[i] != 0;
    return n;
  }
  static size_t node(double x, double y) {
    const WorkModelRecord& w = WorkModel;
    return size_t((y - w.origin_y) / w.pitch + 0.5) * size_t(w.nx) +
           size_t((x - w.origin_x) / w.pitch + 0.5);
  }
};

TEST_F(NcCommandsTest, FittingWorkOfTheHandWorkedBoxWithTheWorksetSound) {
  DefineSettings.sound = 1;
  select(kCmdSelectNcAndWork, "box.nc");
  EXPECT_TRUE(SideEffects.boxes.empty()) << captions()[0];
  const WorkModelRecord& w = WorkModel;
  ASSERT_EQ(w.state, 1);
  EXPECT_EQ(w.nx, 69);
  EXPECT_EQ(w.ny, 53);
  EXPECT_DOUBLE_EQ(w.pitch, 0.5);
  EXPECT_DOUBLE_EQ(w.origin_x, 8.0);
  EXPECT_DOUBLE_EQ(w.origin_y, 2.0);
  EXPECT_DOUBLE_EQ(w.max_x, 42.0);
  EXPECT_DOUBLE_EQ(w.max_y, 28.0);
  EXPECT_DOUBLE_EQ(w.bottom_z, -12.0);
  EXPECT_DOUBLE_EQ(w.top_z, -0.5);
  EXPECT_EQ(w.heights[w.node_count - 1], -0.5f);
  EXPECT_EQ(CheckResults.mode, 0);
  EXPECT_EQ(CheckResults.line_count, 7);
  EXPECT_EQ(NcSelection.loaded, 1);
  EXPECT_EQ(side_effect_event_index("sound:play:workset") >= 0, true);
}

TEST_F(NcCommandsTest, SelectionsKeepOrReplaceTheWorkAsAnswered) {
  // 32771 without a work answered No: "Please Load Work.", no work, the NC data kept.
  SideEffects.scripted_box_answers.push_back(IDNO);
  select(kCmdSelectNc, "box.nc");
  EXPECT_EQ(captions(), (std::vector<std::string>{"Is the most suitable work set?",
                                                  "Please Load Work."}));
  EXPECT_EQ(SideEffects.boxes[1].text, dir.file("box.nc"));
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_EQ(NcSelection.path, dir.file("box.nc"));
  EXPECT_EQ(NcSelection.loaded, 1);
  EXPECT_EQ(menu_item_greyed(kCmdRealMachining), 0);

  // Answered Yes it sets the work; F5 cuts it and numbers the nodes it cut.
  SideEffects.boxes.clear();
  SideEffects.scripted_box_answers.push_back(IDYES);
  select(kCmdSelectNc, "box.nc");
  ASSERT_EQ(WorkModel.state, 1);
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  drain();
  ASSERT_EQ(WorkModel.state, 2);
  ASSERT_GT(numbered_nodes(), 0);
  const std::vector<float> heights(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  const std::vector<uint8_t> cells(WorkModel.cells, WorkModel.cells + WorkModel.node_count);

  // A second program with 32771: heights and cells kept, the line numbers cleared, no box.
  SideEffects.boxes.clear();
  select(kCmdSelectNc, "plunge.nc");
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(NcSelection.path, dir.file("plunge.nc"));
  EXPECT_EQ(NcSelection.loaded, 2);
  EXPECT_EQ(numbered_nodes(), 0);
  EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
            heights);
  EXPECT_EQ(std::vector<uint8_t>(WorkModel.cells, WorkModel.cells + WorkModel.node_count), cells);

  // 32772 answered No: the work and its line numbers kept, the command line's work file gone.
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  drain();
  ASSERT_EQ(WorkModel.heights[node(20, 10)], -5.0f);
  const int64_t numbered = numbered_nodes();
  ASSERT_GT(numbered, 0);
  CommandLineRequest.work_file = "w.dmf";
  SideEffects.scripted_box_answers.push_back(IDNO);
  select(kCmdSelectNcAndWork, "box.nc");
  EXPECT_EQ(captions().back(), "Do you update the work?");
  EXPECT_EQ(CommandLineRequest.work_file, "");
  EXPECT_EQ(WorkModel.heights[node(20, 10)], -5.0f);
  EXPECT_EQ(numbered_nodes(), numbered);

  // Answered Yes: a fresh block of the box.
  SideEffects.scripted_box_answers.push_back(IDYES);
  select(kCmdSelectNcAndWork, "box.nc");
  EXPECT_EQ(WorkModel.state, 1);
  EXPECT_EQ(WorkModel.heights[node(20, 10)], -0.5f);
  EXPECT_EQ(numbered_nodes(), 0);
}

TEST_F(NcCommandsTest, BatchSelectionWithAnOutputTypeSetsTheWorkWithoutAQuestion) {
  AppState.batch_mode = 1;
  CommandLineRequest.nc_given = 1;
  CommandLineRequest.output_type = 1;
  NcSelection.path = dir.file("box.nc");
  command(kCmdSelectNc);
  EXPECT_TRUE(SideEffects.boxes.empty()) << captions()[0];
  EXPECT_EQ(WorkModel.state, 1);
  EXPECT_EQ(WorkModel.nx, 69);
  EXPECT_EQ(WorkModel.ny, 53);
}

TEST_F(NcCommandsTest, AProgramWithoutItsStartCodeSetsUpNoWork) {
  dir.write("bad.nc", "G90 G01 X10. F100\nM30\n");
  select(kCmdSelectNcAndWork, "bad.nc");
  EXPECT_EQ(NcStatus.error_code, 3);
  EXPECT_EQ(captions(), std::vector<std::string>{"Start Code(%) is not Fonud !"});
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_EQ(WorkModel.heights, nullptr);
  EXPECT_EQ(CheckResults.mode, 0);
}

TEST_F(NcCommandsTest, ReportPutsTheToolBackAndWritesTheReport) {
  select(kCmdSelectNcAndWork, "box.nc");
  ASSERT_EQ(WorkModel.state, 1);
  ToolPosition = {9, 9, 9};
  WorkOffsets.total = {1, 2, 3};
  CheckResults.line_count = 0;
  SideEffects.events.clear();
  command(kCmdVerifyReportId);
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(WorkOffsets.total, WorkOffsets.total_at_reset);
  EXPECT_EQ(CheckResults.mode, 0);
  EXPECT_EQ(CheckResults.line_count, 7);  // the check ran
  // The fixed report in the current folder, opened through the shell: the feed path
  // sqrt(10^2 + 5^2 + 22^2) + sqrt(30^2 + 20^2) = 60.73, rounded.
  const std::string report = dir.read("verify.txt");
  EXPECT_NE(report.find("Length of Feed Path:     61\n"), std::string::npos) << report;
  EXPECT_GE(side_effect_event_index("open:verify.txt"), 0);

  // A non-zero argument writes it without opening it.
  std::filesystem::remove(dir.file("verify.txt"));
  SideEffects.events.clear();
  command(kCmdVerifyReportId, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("verify.txt")));
  EXPECT_EQ(side_effect_event_index("open:verify.txt"), -1);

  // The program removed after its selection: the check's code 101 as message 201, no
  // report.
  std::filesystem::remove(dir.file("verify.txt"));
  std::filesystem::remove(dir.file("box.nc"));
  SideEffects.boxes.clear();
  command(kCmdVerifyReportId);
  EXPECT_EQ(NcStatus.error_code, 101);
  EXPECT_EQ(captions(), std::vector<std::string>{"The NC data does not exist."});
  EXPECT_FALSE(std::filesystem::exists(dir.file("verify.txt")));
  EXPECT_EQ(CheckResults.mode, 0);
}

TEST_F(NcCommandsTest, NothingChangesWhileARunIsParked) {
  select(kCmdSelectNcAndWork, "box.nc");
  ASSERT_EQ(WorkModel.state, 1);
  const double origin = WorkModel.origin_x;
  RunState.run_mode = 1;
  RunState.resumable = 1;
  NcSourceState.file_line = 4;  // the parked run's interpreter
  CheckResults.line_count = 0;
  SideEffects.events.clear();
  for (unsigned id : {kCmdSelectNc, kCmdSelectNcAndWork, kCmdVerifyReportId}) {
    SCOPED_TRACE(id);
    SideEffects.scripted_file_names.push_back(dir.file("plunge.nc"));
    SideEffects.scripted_box_answers.push_back(IDYES);
    command(id);
    EXPECT_EQ(side_effect_event_index("file-dialog:open"), -1);
    EXPECT_TRUE(SideEffects.boxes.empty());
    EXPECT_EQ(NcSelection.path, dir.file("box.nc"));
    EXPECT_EQ(NcSourceState.file_line, 4);
    EXPECT_EQ(CheckResults.line_count, 0);
    EXPECT_EQ(WorkModel.state, 1);
    EXPECT_EQ(WorkModel.origin_x, origin);
    EXPECT_FALSE(std::filesystem::exists(dir.file("verify.txt")));
    SideEffects.scripted_file_names.clear();
    SideEffects.scripted_box_answers.clear();
  }
  RunState.run_mode = 0;
  RunState.resumable = 0;
}

}  // namespace
