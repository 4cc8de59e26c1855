// The NC selection's work set-up and the report command's tail, called as the menu
// commands call them: the question step, the fitting work from a checked program, the
// check alarms, and the report after the check.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run/work_setup.h"
#include "run_fixture.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "records/workfile.h"
#include "records/run.h"
#include "records/config_settings.h"
#include "records/app_command_line.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "engine/work_grid.h"
#include "view/command_panel.h"
#include "view/gdi_resources.h"
#include "view/projection.h"

namespace {

struct WorkSetupTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    DefineSettings.max_magazine = 20;
    ASSERT_EQ(alloc_tool_table(), 1);
    ToolTable.tools[1].defined = 1;
    ToolTable.tools[1].type = 2;
    ToolTable.tools[1].diameter = 6.0f;
    ControllerDef.eor_char = '%';
    AppState.english_ui = 1;
    OutputDataSettings.verify_suffix = "txt";
    DefineSettings.work_margin_x = 2.0f;
    DefineSettings.work_margin_y = 3.0f;
    DefineSettings.work_margin_z = 1.5f;
    ToolPosition = {1, 2, 30};  // the machine start of every check
  }

  // Sizes and allocates the fitting work as the selection does, at pitch 0.5.
  int define_fitting_work(const std::string& program) {
    select_nc("t.nc", program);
    if (!size_fitting_work_box(nullptr)) return -1;
    WorkModel.pitch = 0.5;  // the pitch choice of the work files
    return allocate_fitting_work(nullptr);
  }
};

TEST_F(WorkSetupTest, QuestionStep) {
  struct Row {
    const char* name;
    unsigned command;
    bool work;
    int answer;  // scripted box answer, 0 none
    int expected;
    std::vector<std::string> boxes;  // captions in order
  };
  const Row rows[] = {
      {"the selection keeps a present work", kCmdSelectNc, true, 0, 0, {}},
      {"the selection without a work, Yes", kCmdSelectNc, false, IDYES, 1,
       {"Is the most suitable work set?"}},
      {"the selection without a work, No", kCmdSelectNc, false, IDNO, 0,
       {"Is the most suitable work set?", "Please Load Work."}},
      {"select and define without a work: no question", kCmdSelectNcAndWork, false, 0, 1, {}},
      {"select and define with a work, No", kCmdSelectNcAndWork, true, IDNO, 0,
       {"Do you update the work?"}},
      {"select and define with a work, Yes", kCmdSelectNcAndWork, true, IDYES, 1,
       {"Do you update the work?"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    if (row.answer) SideEffects.scripted_box_answers.push_back(row.answer);
    CommandLineRequest.work_file = "w.dmf";
    NcSelection.path = "/nc/t.nc";
    WorkModel.state = row.work ? 2 : 0;
    EXPECT_EQ(decide_fitting_work(nullptr, row.command), row.expected);
    ASSERT_EQ(SideEffects.boxes.size(), row.boxes.size());
    for (size_t i = 0; i < row.boxes.size(); ++i) {
      EXPECT_EQ(SideEffects.boxes[i].caption, row.boxes[i]);
      EXPECT_EQ(SideEffects.boxes[i].text, "/nc/t.nc");
      EXPECT_TRUE(SideEffects.boxes[i].type & MB_TOPMOST);
    }
    if (row.command == kCmdSelectNcAndWork && row.work) {
      EXPECT_EQ(CommandLineRequest.work_file, "");  // whatever the answer
    }
    EXPECT_EQ(NcSelection.path, "/nc/t.nc");
  }
  WorkModel.state = 0;
}

TEST_F(WorkSetupTest, QuestionStepUnderTheCommandLine) {
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  // Batch with an NC file and an output type but no work file: defined without a question.
  AppState.batch_mode = 1;
  CommandLineRequest.nc_given = 1;
  CommandLineRequest.output_type = 1;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNc), 1);
  // A work on the command line defines nothing; a report request keeps the work.
  CommandLineRequest.work_given = 1;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNcAndWork), 0);
  CommandLineRequest.work_given = 0;
  CommandLineRequest.report_mode = 1;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNcAndWork), 0);
  // A pending run defines it; run mode 1 is consumed by that.
  CommandLineRequest.run_mode = kSelectFittingRequest;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNc), 1);
  EXPECT_EQ(CommandLineRequest.run_mode, kNoRunRequest);
  CommandLineRequest.run_mode = kSkipRunRequest;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNc), 1);
  EXPECT_EQ(CommandLineRequest.run_mode, kSkipRunRequest);
  EXPECT_TRUE(SideEffects.boxes.empty());
}

TEST_F(WorkSetupTest, SecondSelectionKeepsTheWorkButClearsItsLineNumbers) {
  make_work();
  ASSERT_NE(WorkModel.line_numbers, nullptr);
  WorkModel.line_numbers[5] = 12;
  WorkModel.heights[5] = 3.0f;
  WorkModel.state = 2;
  NcSelection.loaded = 1;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNc), 0);
  EXPECT_EQ(WorkModel.line_numbers[5], 12);
  NcSelection.loaded = 2;
  EXPECT_EQ(decide_fitting_work(nullptr, kCmdSelectNc), 0);
  EXPECT_EQ(WorkModel.line_numbers[5], 0);
  EXPECT_EQ(WorkModel.heights[5], 3.0f);
}

TEST_F(WorkSetupTest, FittingWorkFromTheCuttingExtents) {
  DefineSettings.sound = 1;
  // Cutting ends (10, 5, -2) and (40, 25, -2); margins 2, 3 and 1.5: X 8 to 42, Y 2 to
  // 28; nx = trunc(34 / 0.5 + 1.5) = 69, ny = trunc(26 / 0.5 + 1.5) = 53; bottom -2 - 10,
  // top -2 + 1.5.
  ASSERT_EQ(define_fitting_work("%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\n"
                                "G01 X40. Y25.\nG00 Z20.\nM30\n%\n"),
            1);
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.nx, 69);
  EXPECT_EQ(w.ny, 53);
  EXPECT_DOUBLE_EQ(w.origin_x, 8.0);
  EXPECT_DOUBLE_EQ(w.origin_y, 2.0);
  EXPECT_DOUBLE_EQ(w.max_x, 42.0);
  EXPECT_DOUBLE_EQ(w.max_y, 28.0);
  EXPECT_DOUBLE_EQ(w.bottom_z, -12.0);
  EXPECT_DOUBLE_EQ(w.top_z, -0.5);
  EXPECT_DOUBLE_EQ(WorkBox.xmin, 8.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmin, -12.0);
  EXPECT_DOUBLE_EQ(WorkBox.zmax, -0.5);
  EXPECT_EQ(w.state, 1);
  EXPECT_EQ(w.heights[w.node_count - 1], -0.5f);
  EXPECT_EQ(UndoSnapshot.nx, 69);  // the undo copy was taken
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{1, 2, 30}));
  EXPECT_EQ(CheckResults.mode, 0);
  EXPECT_GE(side_effect_event_index("sound:play:workset"), 0);
}

TEST_F(WorkSetupTest, FittingWorkFromAllMovesWhenNothingCuts) {
  // All ends X 5 to 20, Y 5 to 15, lowest Z 2: top 2 - 5 = -3, the box 10 deep, and the
  // grid's bottom 10 below that: -23; top -3 + 1.5.
  ASSERT_EQ(define_fitting_work("%\nG90 G00 X5. Y5. Z10.\nG00 X20. Y15. Z2.\nM30\n%\n"), 1);
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.nx, 39);  // X 3 to 22
  EXPECT_EQ(w.ny, 33);  // Y 2 to 18
  EXPECT_DOUBLE_EQ(w.origin_x, 3.0);
  EXPECT_DOUBLE_EQ(w.origin_y, 2.0);
  EXPECT_DOUBLE_EQ(w.bottom_z, -23.0);
  EXPECT_DOUBLE_EQ(w.top_z, -1.5);
  EXPECT_EQ(side_effect_event_index("sound:play:workset"), -1);  // SOUND off
}

TEST_F(WorkSetupTest, CheckAlarmsSetUpNothing) {
  EXPECT_EQ(define_fitting_work("G90 G01 X10. F100\nM30\n"), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Start Code(%) is not Fonud !");
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_EQ(WorkModel.heights, nullptr);

  // The NC file went away after its selection.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  NcSelection.path = dir->file("gone.nc");
  ASSERT_EQ(size_fitting_work_box(nullptr), 1);
  EXPECT_EQ(NcStatus.error_code, kAlarmNcFileMissing);
  EXPECT_EQ(allocate_fitting_work(nullptr), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "The NC data does not exist.");

  // With a command-line run pending the message goes to the log.
  request_logging_run();
  select_nc("t.nc", "G90\n");
  ASSERT_EQ(size_fitting_work_box(nullptr), 1);
  EXPECT_EQ(allocate_fitting_work(nullptr), 0);
  EXPECT_EQ(dir->read("quarve.log"), "2024/02/03 09:05:07：" + NcSelection.path +
                                          "(1) - Start Code(%) is Not Found !\n");
}

// A grid too large for the memory: "Memory over! Try again!", no work, and the view
// rectangle of the window filled with the background brush (the panel left as it was).
TEST_F(WorkSetupTest, MemoryOverFillsTheViewWithTheBackground) {
  AppState.batch_mode = 0;
  create_gdi_resources(nullptr);
  Surface* (*const saved)(void*) = ScreenSurfaceOf;
  ScreenSurfaceOf = get_window_surface;
  WindowSpec window_desc;
  window_desc.class_name = "SETUP";
  void* window = create_window(window_desc);
  ASSERT_NE(window, nullptr);
  Surface* screen = get_window_surface(window);
  ASSERT_NE(screen, nullptr);
  set_command_panel_layout();
  set_view_rect_from_client(screen->width, screen->height);
  ASSERT_GT(ViewSurface.view_rect.left, 0);
  const uint32_t red = make_pixel(200, 0, 0);
  ASSERT_NE(ViewPens.background.pixel, red);
  select_nc("t.nc", "%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\nM30\n%\n");
  ASSERT_EQ(size_fitting_work_box(window), 1);
  fill_rect(*screen, 0, 0, screen->width, screen->height, red);
  WorkModel.pitch = 0.5;
  set_work_grid_memory_ceiling(1024);
  EXPECT_EQ(allocate_fitting_work(window), 0);
  set_work_grid_memory_ceiling(0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
  EXPECT_EQ(SideEffects.boxes[0].caption, "Work Size");
  EXPECT_EQ(WorkModel.state, 0);
  const PanelRect& v = ViewSurface.view_rect;
  for (const auto& [x, y] : {std::pair{v.left, v.top}, std::pair{v.right - 1, v.bottom - 1},
                             std::pair{(v.left + v.right) / 2, (v.top + v.bottom) / 2}})
    EXPECT_EQ(get_pixel(*screen, x, y), ViewPens.background.pixel) << x << "," << y;
  EXPECT_EQ(get_pixel(*screen, v.left - 1, v.top), red);  // the panel
  EXPECT_EQ(ViewSurface.window_dc, nullptr);  // the context was given back
  destroy_window(window);
  ScreenSurfaceOf = saved;
  delete_gdi_resources();
}

// A fitting work whose shared grid is refused for its share name: the memory message with
// the refused name after it, in the box and on the log line of a command-line request.
TEST_F(WorkSetupTest, ARefusedShareNameIsSaidAfterTheMemoryMessage) {
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  DmfDataSettings.share_mode = 1;
  DmfDataSettings.share_name = "../../etc/x";
  CommandLineRequest.nc_given = 1;
  const std::string cause =
      "shared work grid SHARE NAME \"../../etc/x\" refused: only 1 to 35 of A-Z, a-z, 0-9, _ "
      "and - are accepted";
  EXPECT_EQ(define_fitting_work("%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\nM30\n%\n"), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Work Size");
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!\n" + cause);
  const std::string log = dir->read("quarve.log");
  EXPECT_EQ(log.substr(log.find("t.nc")),
            "t.nc - Memory over! Try again! (Work Size): " + cause + "\n");
  EXPECT_EQ(NcRequestOutcome.fitting_work_failed, 1);
  // Memory alone: the message as it was.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  DmfDataSettings.share_mode = 0;
  set_work_grid_memory_ceiling(1024);
  EXPECT_EQ(define_fitting_work("%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\nM30\n%\n"), 0);
  set_work_grid_memory_ceiling(0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
}

TEST_F(WorkSetupTest, ReportAfterTheCheck) {
  WorkOffsets.table[0] = {1, 0, 0};
  select_nc("t.nc", "%\nG90 G01 X10. F100\nM30\n%\n");
  ASSERT_EQ(report_with_check(nullptr, 0), 1);  // from X1 to X10
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{1, 2, 30}));
  EXPECT_EQ(WorkOffsets.total, WorkOffsets.total_at_reset);
  EXPECT_EQ(CheckResults.mode, 0);
  EXPECT_NE(dir->read("verify.txt").find("Length of Feed Path:      9\n"), std::string::npos);
  EXPECT_GE(side_effect_event_index("open:verify.txt"), 0);

  // An alarm: its message, no report.
  std::filesystem::remove(dir->file("verify.txt"));
  select_nc("t.nc", "G90\n");
  EXPECT_EQ(report_with_check(nullptr, 1), 0);
  EXPECT_EQ(SideEffects.boxes.back().caption, "Start Code(%) is not Fonud !");
  EXPECT_FALSE(std::filesystem::exists(dir->file("verify.txt")));
  EXPECT_EQ(CheckResults.mode, 0);
}

TEST_F(WorkSetupTest, NothingWhileARunIsParked) {
  select_nc("t.nc", "%\nG90 G01 X10. F100\nM30\n%\n");
  RunState.run_mode = kRunReal;
  RunState.resumable = 1;
  NcSourceState.file_line = 7;  // the parked run's interpreter
  EXPECT_EQ(report_with_check(nullptr, 1), 0);
  EXPECT_EQ(size_fitting_work_box(nullptr), 0);
  EXPECT_EQ(allocate_fitting_work(nullptr), 0);
  EXPECT_EQ(NcSourceState.file_line, 7);
  EXPECT_EQ(CheckResults.line_count, 0);
  EXPECT_FALSE(std::filesystem::exists(dir->file("verify.txt")));
}

}  // namespace
