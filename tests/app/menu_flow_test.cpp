// The main window end to end, headless: NC data chosen through the dialog, the fitting work
// defined, F5 machining it; the selection's edge cases; the drops; the menu marks and the
// run greying; the geometry and timers 6 and 7.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/file_dialogs.h"
#include "app/menu_commands.h"
#include "app/menu_state.h"
#include "app/shell_services.h"
#include "app/window_geometry.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "config/tool_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

namespace {

const std::string kCutFixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(kCutFixtures + name, 1 << 20, bytes);
  return bytes;
}

// A job of the run fixtures with a fixed pitch and work margins.
const char* kMargins = "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\nWORK MARGIN(Z)=1.5\n";

struct MenuFlowTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;

  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    std::string ini = fixture("base.ini");
    const size_t define = ini.find("[Define]\n");
    ini.insert(define + 9, kMargins);
    dir.write("quarve.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "slot.nc"}) dir.write(f, fixture(f));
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
    WindowSpec spec;
    spec.class_name = "QUARVE";
    spec.proc = main_window_proc;
    spec.menu = load_menu_template(main_menu_template());
    spec.accept_files = 1;
    spec.width = 900;
    spec.height = 700;
    main = create_window(spec);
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
  // 32772 through the NC dialog, answered with the fixture's slot.
  void select_slot(unsigned id = kCmdSelectNcAndWork) {
    SideEffects.scripted_file_names.push_back(dir.file("slot.nc"));
    command(id);
  }
  std::vector<uint32_t> view_pixels() {
    const Surface* s = get_window_surface(main);
    std::vector<uint32_t> out;
    const PanelRect& v = ViewSurface.view_rect;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x) out.push_back(s->pixels[size_t(y) * s->width + x]);
    return out;
  }
  int count_events(const std::string& text) {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e == text;
    return n;
  }
};

// The slot's extents by hand: cutting moves X -4.1 to 31.6, Y 6.3 to 18.7, Z -1.2 to 5
// (the retract at Z5 cuts nothing but is a G00; the G01 moves span Z -1.2 at Z5 start).
TEST_F(MenuFlowTest, SelectDefineAndMachineWithF5) {
  select_slot();
  EXPECT_EQ(SideEffects.boxes.size(), 0u) << SideEffects.boxes[0].caption;
  ASSERT_GT(WorkModel.state, 0);
  const WorkModelRecord& w = WorkModel;
  EXPECT_DOUBLE_EQ(w.pitch, 0.5);
  EXPECT_DOUBLE_EQ(w.origin_x, CheckResults.cut_min[0] - 2.0);
  EXPECT_DOUBLE_EQ(w.origin_y, CheckResults.cut_min[1] - 3.0);
  const int nx = int(std::trunc((CheckResults.cut_max[0] + 2.0 - w.origin_x) / 0.5 + 1.5));
  const int ny = int(std::trunc((CheckResults.cut_max[1] + 3.0 - w.origin_y) / 0.5 + 1.5));
  EXPECT_EQ(w.nx, nx);
  EXPECT_EQ(w.ny, ny);
  EXPECT_DOUBLE_EQ(w.max_x, w.origin_x + (nx - 1) * 0.5);
  EXPECT_DOUBLE_EQ(w.max_y, w.origin_y + (ny - 1) * 0.5);
  EXPECT_DOUBLE_EQ(w.bottom_z, CheckResults.cut_min[2] - 10.0);
  EXPECT_DOUBLE_EQ(w.top_z, CheckResults.cut_max[2] + 1.5);
  // By hand from slot.nc: the cutting moves run X -4.1 to 31.6, Y 6.3 to 18.7, Z -1.2.
  EXPECT_NEAR(w.origin_x, -6.1, 1e-9);
  EXPECT_NEAR(w.origin_y, 3.3, 1e-9);
  EXPECT_NEAR(w.bottom_z, -11.2, 1e-6);
  for (unsigned id : {32773u, 32774u, 32775u, 32776u, 32777u, 32778u, 32881u, 32882u, 32831u})
    EXPECT_EQ(menu_item_greyed(id), 0) << id;
  EXPECT_NE(get_window_title(main).find("slot"), std::string::npos) << get_window_title(main);

  drain();
  const std::vector<uint32_t> before = view_pixels();
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  WindowMessage m;
  ASSERT_TRUE(peek_message(m, main, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(LOWORD(m.wparam), 32776u);
  drain();
  EXPECT_EQ(RunState.run_mode, 0);
  EXPECT_EQ(RunState.end_reason, 0);

  // The grid equals what quarve-dump cut writes for the same program, box and pitch.
  auto num = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return std::string(b);
  };
  const std::vector<std::string> args = {
      "cut",         "quarve.ini",    "slot.nc",        num(w.origin_x), num(w.origin_y),
      num(w.bottom_z), num(w.max_x), num(w.max_y),      num(w.top_z),    "0.5",
      "grid.bin"};
  ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, 60);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string grid = dir.read("grid.bin");
  const size_t header = grid.find('\n') + 1;
  ASSERT_EQ(grid.size() - header, size_t(w.node_count) * 4);
  int differing = 0;
  for (int64_t i = 0; i < int64_t(w.node_count); ++i) {
    float h;
    std::memcpy(&h, grid.data() + header + size_t(i) * 4, 4);
    differing += h != w.heights[i];
  }
  EXPECT_EQ(differing, 0);

  // The view after the run equals a fresh full redraw and differs from the picture before.
  drain();
  const std::vector<uint32_t> after = view_pixels();
  EXPECT_NE(after, before);
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(main);
  update_window(main);
  EXPECT_EQ(view_pixels(), after);
}

}  // namespace

namespace {

// The NC selection's cases: questions, line numbers, the missing file, a check alarm, the
// program without a cutting move, Cancel, a parked run.
TEST_F(MenuFlowTest, NcSelectionCases) {
  // No to 32771 without a work: "Please Load Work.", the run items enabled, no work.
  SideEffects.scripted_box_answers.push_back(IDNO);
  select_slot(kCmdSelectNc);
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Is the most suitable work set?");
  EXPECT_EQ(SideEffects.boxes[1].caption, "Please Load Work.");
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_EQ(menu_item_greyed(32776), 0);
  EXPECT_EQ(NcSelection.loaded, 1);

  // 32772 defines the work; a second 32771 keeps it, clears its line numbers, asks nothing.
  select_slot();
  ASSERT_GT(WorkModel.state, 0);
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  drain();
  int64_t numbered = 0;
  for (int64_t i = 0; i < int64_t(WorkModel.node_count); ++i) numbered += WorkModel.line_numbers[i] != 0;
  EXPECT_GT(numbered, 0);
  const float cut = WorkModel.heights[WorkModel.node_count / 2];
  SideEffects.boxes.clear();
  select_slot(kCmdSelectNc);
  EXPECT_TRUE(SideEffects.boxes.empty());
  numbered = 0;
  for (int64_t i = 0; i < int64_t(WorkModel.node_count); ++i) numbered += WorkModel.line_numbers[i] != 0;
  EXPECT_EQ(numbered, 0);
  EXPECT_EQ(WorkModel.heights[WorkModel.node_count / 2], cut);
  EXPECT_EQ(NcSelection.loaded, 2);

  // 32772 with a work answered No keeps it and forgets the command line's work file.
  CommandLineRequest.work_file = "w.dmf";
  SideEffects.scripted_box_answers.push_back(IDNO);
  select_slot();
  EXPECT_EQ(CommandLineRequest.work_file, "");
  EXPECT_EQ(WorkModel.heights[WorkModel.node_count / 2], cut);

  // Cancel: the line counters are reset and nothing else happens.
  NcSourceState.program_line = 7;
  const int loaded = NcSelection.loaded;
  SideEffects.scripted_file_names.push_back("");
  command(kCmdSelectNc);
  EXPECT_EQ(NcSourceState.program_line, 0);
  EXPECT_EQ(NcSelection.loaded, loaded);

  // While a run holds the work the selection does nothing.
  RunState.run_mode = 3;
  SideEffects.events.clear();
  select_slot(kCmdSelectNc);
  EXPECT_EQ(side_effect_event_index("file-dialog:open"), -1);
  RunState.run_mode = 0;
}

TEST_F(MenuFlowTest, NamedNcFiles) {
  CommandLineRequest.nc_given = 1;
  CommandLineRequest.report_mode = 1;  // keeps the work question out
  for (const char* stored : {"part.NC", "part.nc"}) {
    SCOPED_TRACE(stored);
    std::remove(dir.file("part.NC").c_str());
    std::remove(dir.file("part.nc").c_str());
    dir.write(stored, fixture("slot.nc"));
    NcSelection.path = "part";
    command(kCmdSelectNc);
    EXPECT_EQ(NcSelection.path, dir.file(stored));
    EXPECT_EQ(NcStatus.error_code, 0);
  }

  // A missing file: the box captioned with the path, error 101, the run request consumed.
  SideEffects.boxes.clear();
  NcSelection.path = "missing";
  CommandLineRequest.run_mode = 3;
  command(kCmdSelectNc);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "The NC data does not exist.");
  EXPECT_EQ(SideEffects.boxes[0].caption, "missing");
  EXPECT_EQ(NcStatus.error_code, 101);
  EXPECT_EQ(CommandLineRequest.run_mode, -1);

  // In a logged request: the log line and the window destroyed, no box.
  SideEffects.boxes.clear();
  CommandLineRequest.run_mode = 5;
  command(kCmdSelectNc);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_NE(side_effect_event_index("main:destroyed"), -1);
  EXPECT_NE(dir.read("quarve.log").find(" - The NC data does not exist."), std::string::npos);
  main = nullptr;
}

TEST_F(MenuFlowTest, CheckAlarmAndProgramsWithoutCuts) {
  // A program without its start-of-record line: the run-end message, no grid, the Work
  // items greyed again.
  dir.write("bad.nc", "G90 G01 X10. F100\nM30\n");
  SideEffects.scripted_file_names.push_back(dir.file("bad.nc"));
  command(kCmdSelectNcAndWork);
  EXPECT_GT(NcStatus.error_code, 0);
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_FALSE(SideEffects.boxes.empty());
  EXPECT_EQ(menu_item_greyed(32786), 1);
  EXPECT_NE(side_effect_event_index("menus:work-greyed"), -1);

  // No cutting move: X and Y of all moves, top 5 below the lowest Z, bottom 10 under it.
  dir.write("rapid.nc", "%\nG00 X1 Y2 Z8\nG00 X11 Y7 Z3\nM30\n%\n");
  SideEffects.scripted_file_names.push_back(dir.file("rapid.nc"));
  command(kCmdSelectNcAndWork);
  ASSERT_GT(WorkModel.state, 0);
  EXPECT_DOUBLE_EQ(WorkModel.origin_x, CheckResults.min[0] - 2.0);
  EXPECT_DOUBLE_EQ(WorkModel.origin_y, CheckResults.min[1] - 3.0);
  EXPECT_DOUBLE_EQ(WorkModel.top_z, CheckResults.min[2] - 5.0 + 1.5);
  EXPECT_DOUBLE_EQ(WorkModel.bottom_z, CheckResults.min[2] - 5.0 - 10.0 - 10.0);
}

TEST_F(MenuFlowTest, ReportRestoresTheToolAndWritesUnopened) {
  select_slot();
  ASSERT_GT(WorkModel.state, 0);
  ToolPosition = {9, 9, 9};
  WorkOffsets.total = {1, 2, 3};
  SideEffects.events.clear();
  command(kCmdVerifyReportId, 1);
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(WorkOffsets.total, WorkOffsets.total_at_reset);
  EXPECT_TRUE(SideEffects.spawns.empty());
  EXPECT_EQ(CheckResults.mode, 0);
}

}  // namespace
