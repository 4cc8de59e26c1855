// The main window end to end, headless: NC data chosen through the dialog, the fitting work
// defined, F5 machining it; the selection's edge cases; the drops; the menu marks and the
// run greying; the geometry and timers 6 and 7; the NC selection and report commands with
// their questions answered, under the command line and under a parked run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/file_dialogs.h"
#include "app/menu_commands.h"
#include "app/menu_state.h"
#include "app/shell_services.h"
#include "app/window_geometry.h"
#include "app/window_utilities.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "config/tool_table.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "run/outbound.h"
#include "run/run_messages.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/run_commands.h"
#include "resources/resources.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "workfile/stl_fixture.h"
#include "app/work_commands.h"
#include "engine/outbound.h"
#include "platform/spawn.h"
#include <unistd.h>
#include "view/gdi_resources.h"
#include "records/view_draw.h"
#include <algorithm>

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
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = main_window_proc;
    window_desc.menu = load_menu_template(main_menu_template());
    window_desc.accept_files = 1;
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
  // kCmdSelectNcAndWork through the NC dialog, answered with the fixture's slot.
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

// The slot's extents by hand: the end points of its cutting moves run X -4.1 to 31.6,
// Y 6.3 to 18.7, all at Z -1.2 (the G00 moves are not cutting moves).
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
  EXPECT_NEAR(w.top_z, 0.3, 1e-9);  // the cutting moves end at Z-1.2, plus WORK MARGIN(Z)
  EXPECT_EQ(w.nx, 80);               // trunc(39.7 / 0.5 + 1.5)
  EXPECT_EQ(w.ny, 38);               // trunc(18.4 / 0.5 + 1.5)
  EXPECT_NEAR(w.max_x, 33.4, 1e-9);
  EXPECT_NEAR(w.max_y, 21.8, 1e-9);
  for (unsigned id : {kCmdVerifyReport, kCmdRealMachining, kCmdSkipMachining, kCmdResultMachining,
                      kCmdToolTipPath, kCmdCommandPointPath, kCmdFastSkipMachining,
                      kCmdFastResultMachining, kCmdOptimisedOutput})
    EXPECT_EQ(menu_item_greyed(id), 0) << id;
  EXPECT_NE(get_window_title(main).find("slot"), std::string::npos) << get_window_title(main);

  drain();
  const std::vector<uint32_t> before = view_pixels();
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  WindowMessage m;
  ASSERT_TRUE(peek_message(m, main, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(LOWORD(m.wparam), kCmdResultMachining);
  drain();
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);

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

  // The view after the run is a fresh full redraw with the run's path ("PATH(RESULT)") over
  // it, and differs from the picture before.
  drain();
  const std::vector<uint32_t> after = view_pixels();
  EXPECT_NE(after, before);
  ASSERT_EQ(DefineSettings.path_result, 1);
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(main);
  update_window(main);
  const std::vector<uint32_t> redrawn = view_pixels();
  ASSERT_EQ(redrawn.size(), after.size());
  int path_pixels = 0, other = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == redrawn[i]) continue;
    bool of_path = false;
    for (int pen = 6; pen <= 8; ++pen)
      of_path |= after[i] == static_cast<const Pen*>(GdiResources.path_pens[size_t(pen)])->pixel;
    (of_path ? path_pixels : other) += 1;
  }
  EXPECT_GT(path_pixels, 100);
  EXPECT_EQ(other, 0);
}

}  // namespace

namespace {

// The NC selection's cases: questions, line numbers, the missing file, a check alarm, the
// program without a cutting move, Cancel, a parked run.
TEST_F(MenuFlowTest, NcSelectionCases) {
  // No to kCmdSelectNc without a work: "Please Load Work.", the run items enabled, no work.
  SideEffects.scripted_box_answers.push_back(IDNO);
  select_slot(kCmdSelectNc);
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Is the most suitable work set?");
  EXPECT_EQ(SideEffects.boxes[1].caption, "Please Load Work.");
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_EQ(menu_item_greyed(kCmdResultMachining), 0);
  EXPECT_EQ(NcSelection.loaded, 1);

  // kCmdSelectNcAndWork defines the work; a second kCmdSelectNc keeps it, clears its line numbers,
  // asks nothing.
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

  // kCmdSelectNcAndWork with a work answered No keeps it and forgets the command line's work file.
  CommandLineRequest.work_file = "w.dmf";
  SideEffects.scripted_box_answers.push_back(IDNO);
  select_slot();
  EXPECT_EQ(CommandLineRequest.work_file, "");
  EXPECT_EQ(WorkModel.heights[WorkModel.node_count / 2], cut);

  // Cancel: the line counters are reset, a plug-in's tool in pocket 0 dropped (its holder
  // and length kind with it), nothing else happens.
  NcSourceState.program_line = 7;
  NcSourceState.search_line = 4;
  CurrentTool.from_plugin = 1;
  ToolTable.arbors[0].present = 1;
  ToolTable.lengths[0].kind = 2;
  const int loaded = NcSelection.loaded;
  SideEffects.scripted_file_names.push_back("");
  command(kCmdSelectNc);
  EXPECT_EQ(NcSourceState.program_line, 0);
  EXPECT_EQ(NcSourceState.search_line, 0);
  EXPECT_EQ(CurrentTool.from_plugin, 0);
  EXPECT_EQ(ToolTable.arbors[0].present, 0);
  EXPECT_EQ(ToolTable.lengths[0].kind, 0);
  EXPECT_EQ(NcSelection.loaded, loaded);

  // While a run holds the work the selection does nothing.
  RunState.run_mode = kRunResult;
  SideEffects.events.clear();
  select_slot(kCmdSelectNc);
  EXPECT_EQ(side_effect_event_index("file-dialog:open"), -1);
  RunState.run_mode = kRunIdle;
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
    EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  }

  // A bare name found in neither the NC folder nor the current one: the program folder's.
  ASSERT_EQ(make_dir(dir.file("prog")), 1);
  dir.write("prog/bare.nc", fixture("slot.nc"));
  AppPaths.program_folder = dir.file("prog/");
  for (const char* bare : {"bare.nc", "bare"}) {
    SCOPED_TRACE(bare);
    NcSelection.path = bare;
    command(kCmdSelectNc);
    EXPECT_EQ(NcSelection.path, dir.file("prog/bare.nc"));
    EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  }

  // A missing file: the box captioned with the path, error 101, the run request consumed.
  SideEffects.boxes.clear();
  NcSelection.path = "missing";
  CommandLineRequest.run_mode = kSkipRunRequest;
  command(kCmdSelectNc);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "The NC data does not exist.");
  EXPECT_EQ(SideEffects.boxes[0].caption, "missing");
  EXPECT_EQ(NcStatus.error_code, kAlarmNcFileMissing);
  EXPECT_EQ(CommandLineRequest.run_mode, kNoRunRequest);

  // In a logged request: the log line and the window destroyed, no box.
  SideEffects.boxes.clear();
  CommandLineRequest.run_mode = kLoggedRunRequest;
  command(kCmdSelectNc);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_NE(side_effect_event_index("main:destroyed"), -1);
  // One stamped line: the path as resolved, then the message appended to it.
  const std::string log = dir.read("quarve.log");
  const std::string tail = "\xEF\xBC\x9A" + NcSelection.path + " - The NC data does not exist.\n";
  ASSERT_GE(log.size(), tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  main = nullptr;
}

TEST_F(MenuFlowTest, CheckAlarmAndProgramsWithoutCuts) {
  // A program without its start-of-record line: the run-end message, no grid, the Work
  // items greyed again.
  dir.write("bad.nc", "G90 G01 X10. F100\nM30\n");
  SideEffects.scripted_file_names.push_back(dir.file("bad.nc"));
  command(kCmdSelectNcAndWork);
  EXPECT_GT(NcStatus.error_code, kNoAlarm);
  EXPECT_EQ(WorkModel.state, 0);
  EXPECT_FALSE(SideEffects.boxes.empty());
  EXPECT_EQ(menu_item_greyed(kCmdSaveWork), 1);
  EXPECT_NE(side_effect_event_index("menus:work-greyed"), -1);
  // The message is the run end's for 100 + the interpreter's code.
  const BoxRecord shown = SideEffects.boxes.back();
  SideEffects.boxes.clear();
  show_run_end_message(main, 0, NcSelection.path.c_str(), 100 + NcStatus.error_code);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, shown.caption);
  EXPECT_EQ(SideEffects.boxes[0].text, shown.text);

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
  command(kCmdVerifyReport, 1);
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(WorkOffsets.total, WorkOffsets.total_at_reset);
  EXPECT_TRUE(SideEffects.spawns.empty());
  EXPECT_EQ(CheckResults.mode, 0);

  // While a run holds the interpreter the report does nothing.
  RunState.run_mode = kRunResult;
  ToolPosition = {9, 9, 9};
  command(kCmdVerifyReport, 1);
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{9, 9, 9}));
  RunState.run_mode = kRunIdle;
}

}  // namespace

namespace {

std::vector<unsigned> commands_sent() {
  std::vector<unsigned> out;
  for (const std::string& e : SideEffects.events)
    if (e.rfind("command:", 0) == 0) out.push_back(unsigned(std::stoul(e.substr(8))));
  return out;
}

TEST_F(MenuFlowTest, DropsRouteByEnding) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool ctrl;
    std::vector<unsigned> expected;
  };
  const std::string nc = dir.file("slot.nc"), ttl = dir.file("atc.ttl"),
                    ctl = dir.file("run.ctl");
  const Case cases[] = {
      {"definitions before the NC data", {nc, ttl, ctl}, false,
       {kCmdController, kCmdToolTable, kCmdSelectNc}},
      {"the same in another order", {ctl, nc, ttl}, false,
       {kCmdController, kCmdToolTable, kCmdSelectNc}},
      {"endings in any case", {dir.file("X.TtL")}, false, {kCmdToolTable}},
      {"two work files: the first", {dir.file("a.dmf"), dir.file("b.DMF")}, false, {kCmdLoadWork}},
      {"a model with Ctrl and no work", {dir.file("a.dmf")}, true, {}},
      {"a work and NC data", {nc, dir.file("a.stl")}, false, {kCmdLoadWork, kCmdSelectNc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SideEffects.events.clear();
    SideEffects.boxes.clear();
    SideEffects.keys_down[VK_CONTROL] = c.ctrl ? 1 : 0;
    ASSERT_EQ(drop_files(main, c.files, 200, 200), 1);
    drain();
    std::vector<unsigned> sent = commands_sent();
    // The NC selection's own tail is not a drop route.
    sent.erase(std::remove(sent.begin(), sent.end(), kCmdEditor), sent.end());
    EXPECT_EQ(sent, c.expected);
    EXPECT_EQ(AppState.dropped_file, 0);
    EXPECT_EQ(AppState.work_dropped_with_nc, 0);
    if (std::string(c.name) == "a work and NC data") {
      // The dropped work stays: the selection asks nothing and defines nothing.
      for (const BoxRecord& b : SideEffects.boxes)
        EXPECT_NE(b.caption, "Is the most suitable work set?");
    }
    if (WorkModel.state > 0) {
      free_work_grid();
      WorkModel.state = 0;
    }
  }
  SideEffects.keys_down[VK_CONTROL] = 0;

  // While a run holds the work nothing but a colour file is taken.
  RunState.run_mode = kRunResult;
  SideEffects.events.clear();
  drop_files(main, {nc, ttl, dir.file("a.dmf")}, 200, 200);
  drain();
  EXPECT_TRUE(commands_sent().empty());
  RunState.run_mode = kRunIdle;
}

bool checked(unsigned id) {
  const unsigned s = get_menu_state(AppWindows.main_menu, id, MF_BYCOMMAND);
  return s != MENU_NOT_FOUND && (s & MF_CHECKED) != 0;
}
bool greyed(void* menu, unsigned item, unsigned by) {
  const unsigned s = get_menu_state(menu, item, by);
  return s != MENU_NOT_FOUND && (s & MF_GRAYED) != 0;
}

// The steps the program traces for the tests reach SideEffects.events only through the
// hook the test binary installs: without a hook a command, its menu refresh and its redraw
// leave nothing there, so nothing piles up on the live path.
TEST_F(MenuFlowTest, TracedStepsGoOnlyToTheInstalledHook) {
  const EventTraceHook installed = event_trace_hook();
  ASSERT_NE(installed, nullptr);
  struct Restore {
    EventTraceHook hook;
    ~Restore() { set_event_trace_hook(hook); }
  } restore{installed};
  DefineSettings.color_mode = 0;
  set_event_trace_hook(nullptr);
  command(kCmdColorByDirection);
  EXPECT_EQ(DefineSettings.color_mode, 1);
  for (const std::string& e : SideEffects.events)
    for (const char* traced : {"command:", "shade-groups:", "view:", "menus:"})
      EXPECT_NE(e.rfind(traced, 0), 0u) << e;

  set_event_trace_hook(installed);
  SideEffects.events.clear();
  command(kCmdColorByPen);
  const int at = side_effect_event_index("command:" + std::to_string(kCmdColorByPen));
  EXPECT_GE(at, 0);
  EXPECT_GT(side_effect_event_index("shade-groups:0", at), at);
}

TEST_F(MenuFlowTest, MenuChecksAndAnyPause) {
  struct Row {
    int rapid, arbor, edge, tip, spindle;
    std::vector<unsigned> marked;
    int any_pause;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0,
       {kCmdRapidCheckOff, kCmdArborCheckOff, kCmdEdgeCheckOff, kCmdTipCheckOff}, 0},
      {2, 0, 0, 0, 0,
       {kCmdRapidCheckPause, kCmdArborCheckOff, kCmdEdgeCheckOff, kCmdTipCheckOff}, 1},
      {1, 4, 0, 0, 0,
       {kCmdRapidCheckStop, kCmdArborCheckPause, kCmdEdgeCheckOff, kCmdTipCheckOff}, 1},
      {1, 3, 3, 0, 0,
       {kCmdRapidCheckStop, kCmdArborCheckStop, kCmdEdgeCheckPause, kCmdTipCheckOff}, 1},
      {1, 1, 1, 3, 0,
       {kCmdRapidCheckStop, kCmdArborCheckLength, kCmdEdgeCheckLength, kCmdTipCheckPause}, 1},
      {1, 2, 2, 2, 2,
       {kCmdRapidCheckStop, kCmdArborCheckCut, kCmdEdgeCheckStop, kCmdTipCheckStop}, 1},
      {1, 2, 2, 2, 1,
       {kCmdRapidCheckStop, kCmdArborCheckCut, kCmdEdgeCheckStop, kCmdTipCheckStop}, 0},
      // Out of range: arbor, edge and tip mark their last item, rapid keeps its marks.
      {7, 9, -1, 8, 0,
       {kCmdRapidCheckStop, kCmdArborCheckPause, kCmdEdgeCheckPause, kCmdTipCheckPause}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rapid * 10000 + r.arbor * 1000 + r.edge * 100 + r.tip * 10 + r.spindle);
    CheckModes.rapid = r.rapid;
    CheckModes.arbor = r.arbor;
    CheckModes.edge_length = r.edge;
    CheckModes.tip = r.tip;
    CheckModes.spindle = r.spindle;
    update_menu_checks(AppWindows.main_menu);
    for (unsigned id : {kCmdRapidCheckOff, kCmdRapidCheckStop, kCmdRapidCheckPause,
                        kCmdArborCheckOff, kCmdArborCheckLength, kCmdArborCheckCut,
                        kCmdArborCheckStop, kCmdArborCheckPause, kCmdEdgeCheckOff,
                        kCmdEdgeCheckLength, kCmdEdgeCheckStop, kCmdEdgeCheckPause,
                        kCmdTipCheckOff, kCmdTipCheckSize, kCmdTipCheckStop, kCmdTipCheckPause}) {
      const bool want = std::find(r.marked.begin(), r.marked.end(), id) != r.marked.end();
      EXPECT_EQ(checked(id), want) << id;
    }
    EXPECT_EQ(CheckModes.any_pause, r.any_pause);
  }

  // Stop modes and save levels outside their ranges mark nothing of any group.
  RunState.stop_position_mode = 2;
  DmfDataSettings.save_level = 3;
  update_menu_checks(AppWindows.main_menu);
  EXPECT_TRUE(checked(kCmdStopAtM01));
  EXPECT_TRUE(checked(kCmdSaveLevel3));
  for (auto [stop, level] : {std::pair{5, 4}, std::pair{-1, 0}}) {
    SCOPED_TRACE(stop);
    RunState.stop_position_mode = stop;
    DmfDataSettings.save_level = level;
    update_menu_checks(AppWindows.main_menu);
    for (unsigned id = kCmdBlockSkip; id <= kCmdDataLevel4; ++id) {
      if (id == kCmdDataLevel1) break;
      EXPECT_FALSE(checked(id)) << id;  // kCmdBlockSkip, the block skip item, sits below the group
    }
  }

  // Retention, colour mode, mesh display, difference display.
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 1;
  DefineSettings.mesh_mode = 1;
  DefineSettings.color_mode = 0;
  DefineSettings.difference_mode = 1;
  update_menu_checks(AppWindows.main_menu);
  EXPECT_TRUE(checked(kCmdDataLevel3));
  EXPECT_FALSE(checked(kCmdDataLevel1));
  EXPECT_TRUE(checked(kCmdColorByPen));
  EXPECT_FALSE(checked(kCmdColorByDirection));
  EXPECT_TRUE(greyed(AppWindows.main_menu, kCmdColorByPen, MF_BYCOMMAND));
  EXPECT_TRUE(greyed(AppWindows.main_menu, kCmdColorByDirection, MF_BYCOMMAND));
  EXPECT_TRUE(checked(kCmdDifferenceAlways));
  EXPECT_FALSE(checked(kCmdDifferenceTemporary));
  DefineSettings.mesh_mode = 0;
  update_menu_checks(AppWindows.main_menu);
  EXPECT_FALSE(greyed(AppWindows.main_menu, kCmdColorByPen, MF_BYCOMMAND));

  // The retention submenu greys once a work exists and stays grey.
  void* options = get_sub_menu(AppWindows.main_menu, kMenuBarOptions);
  EXPECT_FALSE(greyed(options, 5, MF_BYPOSITION));
  WorkModel.state = 1;
  update_menu_checks(AppWindows.main_menu);
  WorkModel.state = 0;
  update_menu_checks(AppWindows.main_menu);
  EXPECT_TRUE(greyed(options, 5, MF_BYPOSITION));
}

TEST_F(MenuFlowTest, SmallHandlers) {
  struct Row {
    unsigned id;
    int* field;
    int before, after;
    unsigned marked;  // 0 none to test
  };
  const Row rows[] = {
      {kCmdStopAtM00, &RunState.stop_position_mode, 0, 1, kCmdStopAtM00},
      {kCmdNonStop, &RunState.stop_position_mode, 3, 0, kCmdNonStop},
      {kCmdRapidCheckPause, &CheckModes.rapid, 0, 2, kCmdRapidCheckPause},
      {kCmdArborCheckPause, &CheckModes.arbor, 0, 4, kCmdArborCheckPause},
      {kCmdEdgeCheckLength, &CheckModes.edge_length, 0, 1, kCmdEdgeCheckLength},
      {kCmdTipCheckPause, &CheckModes.tip, 0, 3, kCmdTipCheckPause},
      {kCmdBoundaryBox, &DefineSettings.boundary_box, 1, 0, 0},
      {kCmdPathWhileMachining, &DefineSettings.path_start, 0, 1, kCmdPathWhileMachining},
      {kCmdPathWithResult, &DefineSettings.path_result, 0, 1, kCmdPathWithResult},
      {kCmdPathPoints, &DefineSettings.construction_point, 1, 0, 0},
      {kCmdMeshMode, &DefineSettings.mesh_mode, 0, 1, kCmdMeshMode},
      {kCmdOptimizeDrawing, &DefineSettings.optimize_drawing, 1, 0, 0},
      {kCmdDifferenceAlways, &DefineSettings.difference_mode, 0, 1, kCmdDifferenceAlways},
      {kCmdDifferenceTemporary, &DefineSettings.difference_mode, 1, 0, kCmdDifferenceTemporary},
      {kCmdSaveLevel2, &DmfDataSettings.save_level, 1, 2, kCmdSaveLevel2},
      {kCmdProgressBar, &DefineSettings.progress_bar, 1, 0, 0},
      {kCmdAxesDisplay, &DefineSettings.basic_axis, 0, 1, kCmdAxesDisplay},
      {kCmdHandProbe, &MouseState.mode, 11, 1, 0},
      {kCmdHandLightDirection, &MouseState.mode, 1, 14, 0},
      {kCmdHandNcSearch, &MouseState.popup_open, 1, 0, 0},
      {kCmdLengthOffsets, &OffsetDialogState.h_mode, 0, 1, 0},
      {kCmdRadiusOffsets, &OffsetDialogState.h_mode, 1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    *r.field = r.before;
    command(r.id);
    EXPECT_EQ(*r.field, r.after);
    if (r.marked) {
      EXPECT_TRUE(checked(r.marked));
    }
  }

  // The retention levels: the removed-volume item and the mouse tool.
  MouseState.mode = 1;
  command(kCmdDataLevel4);
  EXPECT_EQ(DmfDataSettings.keep_undo_copy, 0);
  EXPECT_EQ(DmfDataSettings.keep_line_numbers, 0);
  EXPECT_EQ(MouseState.mode, 11);
  EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), 1);
  command(kCmdDataLevel1);
  EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), 0);

  // The tool menu clears the strokes unless Ctrl is held; view rotation never does.
  StrokeBuffer.count = 5;
  command(kCmdHandViewRotation);
  EXPECT_EQ(StrokeBuffer.count, 5);
  SideEffects.keys_down[VK_CONTROL] = 1;
  command(kCmdHandSandpaper);
  EXPECT_EQ(StrokeBuffer.count, 5);
  SideEffects.keys_down[VK_CONTROL] = 0;
  command(kCmdHandSandpaper);
  EXPECT_EQ(StrokeBuffer.count, 0);
  EXPECT_EQ(MouseState.mode, 4);

  // Colour mode: only a change rebuilds the pen groups, from the right colours.
  ColorTable[1] = make_color(200, 0, 0);
  ColorTable[2] = make_color(0, 200, 0);
  ColorTable[3] = make_color(0, 0, 200);
  ColorTable[COLOR_UP_CUT] = make_color(200, 200, 0);
  ColorTable[COLOR_DOWN_CUT] = make_color(0, 200, 200);
  ColorTable[COLOR_VERTICAL_CUT] = make_color(200, 0, 200);
  auto group = [](int g) {
    std::vector<uint32_t> out;
    for (int k = 0; k < 50; ++k) out.push_back(ShadeBrushTable[size_t(g * 50 + k)].pixel);
    return out;
  };
  auto built_from = [](ColorRef c) {
    const ShadeBrushTableRecord kept = ShadeBrushTable;
    make_shade_brushes(0, c);
    std::vector<uint32_t> out;
    for (int k = 0; k < 50; ++k) out.push_back(ShadeBrushTable[size_t(k)].pixel);
    ShadeBrushTable = kept;
    return out;
  };
  DefineSettings.color_mode = 0;
  SideEffects.events.clear();
  command(kCmdColorByPen);
  EXPECT_EQ(side_effect_event_index("shade-groups:0"), -1);
  command(kCmdColorByDirection);
  EXPECT_EQ(DefineSettings.color_mode, 1);
  EXPECT_EQ(group(2), built_from(ColorTable[COLOR_UP_CUT]));
  EXPECT_EQ(group(3), built_from(ColorTable[COLOR_DOWN_CUT]));
  EXPECT_EQ(group(4), built_from(ColorTable[COLOR_VERTICAL_CUT]));
  command(kCmdColorByPen);
  EXPECT_EQ(group(2), built_from(ColorTable[1]));
  EXPECT_EQ(group(4), built_from(ColorTable[3]));

  // The dialog cells are drawn again raised on the window once their dialogs close.
  struct CellRow {
    unsigned id;
    int left, top;
    const char* text;
  } cell_rows[] = {
      {kCmdPitch, 65, 333, "\tPitch:0.500\t"}, {kCmdControlPoint, 5, 22, "\tControl Point"},
      {kCmdRadiusOffsets, 5, 82, "\tD-Code"},        {kCmdLengthOffsets, 70, 82, "\tH-Code"},
      {kCmdWorkCoordinates, 5, 97, "\tWorkpiece"},
  };
  WorkModel.pitch = 0.5;
  CanvasCellRecorder.on = 1;
  for (const CellRow& c : cell_rows) {
    SCOPED_TRACE(c.id);
    CanvasCellRecorder.cells.clear();
    command(c.id);
    ASSERT_FALSE(CanvasCellRecorder.cells.empty());
    const StatusCellRecord& last = CanvasCellRecorder.cells.back();
    EXPECT_EQ(last.rect.left, c.left);
    EXPECT_EQ(last.rect.top, c.top);
    EXPECT_EQ(last.text, c.text);
    EXPECT_EQ(last.border, CELL_RAISED);
  }
  CanvasCellRecorder = {};

  // Axes off: the view rectangle comes back from the back buffer, erasing what was drawn
  // on the window only.
  drain();
  Surface* screen = get_window_surface(main);
  ASSERT_NE(screen, nullptr);
  const PanelRect& v = ViewSurface.view_rect;
  const int x = (v.left + v.right) / 2, y = (v.top + v.bottom) / 2;
  set_pixel(ViewSurface.back_buffer, x, y, make_pixel(1, 2, 3));
  set_pixel(*screen, x, y, make_pixel(200, 100, 50));
  DefineSettings.basic_axis = 1;
  command(kCmdAxesDisplay);
  EXPECT_EQ(DefineSettings.basic_axis, 0);
  EXPECT_EQ(get_pixel(*screen, x, y), make_pixel(1, 2, 3));

  // Help (the menu and F1) opens the document as one argument, without a shell; a missing
  // help file is said so, with its path, in the interface's language.
  AppPaths.help_path = dir.file("HELP/index.htm");
  struct HelpCase {
    bool present, by_key;
    int english;
    const char* caption;  // "" the page is opened
  } help_cases[] = {
      {false, false, 1, "The help file does not exist."},
      {false, true, 0, "ヘルプファイルが存在しません"},
      {true, false, 1, ""},
      {true, true, 0, ""},
  };
  for (const HelpCase& c : help_cases) {
    SCOPED_TRACE(std::to_string(c.present) + std::to_string(c.by_key));
    if (c.present) {
      make_dir(dir.file("HELP"));
      dir.write("HELP/index.htm", "<html></html>");
    }
    AppState.english_ui = c.english;
    SideEffects.spawns.clear();
    SideEffects.boxes.clear();
    if (c.by_key) send_message(main, WM_KEYDOWN, VK_F1, 0);
    else command(kCmdHelp);
    if (*c.caption) {
      EXPECT_TRUE(SideEffects.spawns.empty());
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].caption, c.caption);
      EXPECT_EQ(SideEffects.boxes[0].text, AppPaths.help_path);
    } else {
      EXPECT_TRUE(SideEffects.boxes.empty());
      ASSERT_EQ(SideEffects.spawns.size(), 1u);
      EXPECT_EQ(SideEffects.spawns[0].program, "");
      EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{AppPaths.help_path});
    }
  }

  // An id nobody handles goes to the default procedure.
  SideEffects.events.clear();
  command(40000);
  EXPECT_EQ(send_message(main, WM_COMMAND, 40000, 0), 0);
}

}  // namespace

namespace {

// With a work: which handlers redraw the view and which play the work-set sound.
TEST_F(MenuFlowTest, SmallHandlersRedrawAndSoundWithAWork) {
  select_slot();
  ASSERT_GT(WorkModel.state, 0);
  drain();
  DefineSettings.sound = 1;
  struct Row {
    unsigned id;
    int* field;
    int before, after;
    bool redraw, sound;
  } rows[] = {
      {kCmdMeshMode, &DefineSettings.mesh_mode, 0, 1, true, false},
      {kCmdMeshMode, &DefineSettings.mesh_mode, 1, 0, true, false},
      {kCmdOptimizeDrawing, &DefineSettings.optimize_drawing, 1, 0, true, false},
      // No overlay shown.
      {kCmdDifferenceAlways, &DefineSettings.difference_mode, 0, 1, false, false},
      {kCmdDifferenceTemporary, &DefineSettings.difference_mode, 1, 0, false, false},
      // Already permanent.
      {kCmdDifferenceAlways, &DefineSettings.difference_mode, 1, 1, false, false},
      {kCmdBoundaryBox, &DefineSettings.boundary_box, 1, 0, false, false},
      {kCmdColorByPen, &DefineSettings.color_mode, 0, 0, false, false},  // no change
      {kCmdColorByDirection, &DefineSettings.color_mode, 0, 1, true, true},
      {kCmdColors, &DefineSettings.color_mode, 1, 1, true, true},  // the colour dialog's OK
      {kCmdDiscoloration, &DefineSettings.color_mode, 1, 1, true, true},  // discoloration OK
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    *r.field = r.before;
    SideEffects.events.clear();
    if (r.id == kCmdColors) script_dialog(kDialogColors, {dialog_script::ok()});
    if (r.id == kCmdDiscoloration) script_dialog(kDialogDiscoloration, {dialog_script::ok()});
    command(r.id);
    EXPECT_EQ(*r.field, r.after);
    EXPECT_EQ(count_events("invalidate") > 0, r.redraw);
    EXPECT_EQ(count_events("sound:play:workset") > 0, r.sound);
    drain();
  }
  // With a difference overlay shown the permanent display redraws.
  BasicModel.display_state = 1;
  DefineSettings.difference_mode = 0;
  SideEffects.events.clear();
  command(kCmdDifferenceAlways);
  EXPECT_GT(count_events("invalidate"), 0);
  BasicModel.display_state = 0;
}

// The positions a run greys: NC data 0 to 2, Work 0 to 3, 7 to 12 and the modifier items,
// Machining 19, the Setting files menu.
std::vector<std::pair<void*, unsigned>> run_positions() {
  void* bar = AppWindows.main_menu;
  std::vector<std::pair<void*, unsigned>> out;
  void* nc = get_sub_menu(bar, kMenuBarNcData);
  void* work = get_sub_menu(bar, kMenuBarWork);
  for (unsigned p = 0; p <= 2; ++p) out.push_back({nc, p});
  for (unsigned p = 0; p <= 3; ++p) out.push_back({work, p});
  for (unsigned p = 7; p <= 12 + unsigned(ModPluginTable.count); ++p) out.push_back({work, p});
  out.push_back({get_sub_menu(bar, kMenuBarMachining), 19});
  out.push_back({bar, unsigned(kMenuBarSettingFiles)});
  return out;
}

TEST_F(MenuFlowTest, AParkedRunGreysItsPositionsAndTheEndEnablesThem) {
  dir.write("stop.nc", "%\nT1 M06\nG00 X-4.1 Y6.3 Z5.\nG01 Z-1.2 F300\nM00\nX24.2 F600\n"
                       "G00 Z5.\nM30\n%\n");
  SideEffects.scripted_file_names.push_back(dir.file("stop.nc"));
  command(kCmdSelectNcAndWork);
  ASSERT_GT(WorkModel.state, 0);
  RunState.stop_position_mode = 1;
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  drain();
  ASSERT_EQ(RunState.resumable, 1);
  for (auto [menu, p] : run_positions()) EXPECT_TRUE(greyed(menu, p, MF_BYPOSITION)) << p;
  // Everything else stays as it was: the save and the work-origin definition.
  void* work = get_sub_menu(AppWindows.main_menu, kMenuBarWork);
  EXPECT_FALSE(greyed(work, 4, MF_BYPOSITION));
  EXPECT_FALSE(greyed(work, 6, MF_BYPOSITION));
  command(kCmdResultMachining);  // resumed to the end
  drain();
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  for (auto [menu, p] : run_positions()) EXPECT_FALSE(greyed(menu, p, MF_BYPOSITION)) << p;
}

// Exit or the window's close asked for as a run starts (before it has read a line): the run
// stops at its first poll and the window closes once it has returned. The run that never
// reached its start-of-record line says so in no box: the window is going away, and a box
// would hold the program until someone answered it.
TEST_F(MenuFlowTest, ExitOrCloseAsARunStartsEndsTheProgramWithoutABox) {
  for (const bool menu_exit : {true, false}) {
    SCOPED_TRACE(menu_exit ? "Exit" : "the window's close");
    if (!main || !is_window(main)) {
      WindowSpec window_desc;
      window_desc.class_name = "QUARVE";
      window_desc.proc = main_window_proc;
      window_desc.menu = load_menu_template(main_menu_template());
      main = create_window(window_desc);
      show_window(main, SW_SHOWNORMAL);
      drain();
    }
    select_slot();
    ASSERT_GT(WorkModel.state, 0);
    SideEffects.boxes.clear();
    WindowMessage ask;
    ask.window = main;
    ask.message = menu_exit ? WM_COMMAND : WM_CLOSE;
    ask.wparam = menu_exit ? MAKEWPARAM(kCmdExit, 0) : 0;
    post_input_message(ask);  // as the menu's choice or the frame's close
    command(kCmdResultMachining);
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(RunState.resumable, 0);
    for (const BoxRecord& b : SideEffects.boxes) ADD_FAILURE() << "box: " << b.caption;
    repost_deferred_messages();
    drain();
    EXPECT_EQ(is_window(main), 0);
    main = nullptr;
  }
}

TEST_F(MenuFlowTest, RunPositionsFollowThePluginItems) {
  void* bar = AppWindows.main_menu;
  void* machining = get_sub_menu(bar, kMenuBarMachining);
  void* work = get_sub_menu(bar, kMenuBarWork);
  EXPECT_EQ(get_menu_item_id(machining, 19), kCmdRadiusOffsets);
  for (int items = 0; items <= 2; ++items) {
    SCOPED_TRACE(items);
    if (items > 0) {
      insert_menu(machining, 6 + unsigned(items - 1), MF_BYPOSITION | MF_STRING,
                  kCmdSimulatorSlot0 + unsigned(items - 1), "sim");
      insert_menu(work, 13 + unsigned(items - 1), MF_BYPOSITION | MF_STRING,
                  kCmdModifierSlot0 + unsigned(items - 1), "mod");
      ModPluginTable.count = items;
    }
    const unsigned at19 = get_menu_item_id(machining, 19);
    const unsigned expected[] = {kCmdRadiusOffsets, kCmdControlPoint, 0};  // 2: the separator
    EXPECT_EQ(at19, expected[items]);
    disable_menus_for_run(main, bar);
    for (int n = 0; n < items; ++n)
      EXPECT_TRUE(greyed(bar, kCmdModifierSlot0 + unsigned(n), MF_BYCOMMAND)) << n;
    EXPECT_FALSE(greyed(work, 13 + unsigned(items), MF_BYPOSITION));  // thinning
    enable_menus_after_run(main, bar);
    for (auto [menu, p] : run_positions()) EXPECT_FALSE(greyed(menu, p, MF_BYPOSITION)) << p;
  }
}

TEST_F(MenuFlowTest, GeometryAndTimers) {
  // The view rectangle from the panel's fixed layout, its centre.
  move_window(main, 10, 20, 800, 600, 1);
  Rect c;
  get_client_rect(main, c);
  const PanelRect& v = ViewSurface.view_rect;
  EXPECT_EQ(v.left, 140);
  EXPECT_EQ(v.top, 15);
  EXPECT_EQ(v.right, c.right);
  EXPECT_EQ(v.bottom, c.bottom);
  EXPECT_EQ(ViewSurface.center_x, (140 + c.right) / 2);
  EXPECT_EQ(ViewSurface.center_y, (15 + c.bottom) / 2);
  EXPECT_DOUBLE_EQ(ViewSurface.center[0], ViewSurface.center_x + 0.5);

  // The companions dock in the bottom right corner, the tool window left of the menu.
  WindowSpec cs;
  cs.width = 120;
  cs.height = 90;
  AppWindows.command_menu = create_window(cs);
  cs.width = 200;
  cs.height = 150;
  AppWindows.tool_dialog = create_window(cs);
  AppWindows.command_menu_width = 120;
  AppWindows.command_menu_height = 90;
  AppWindows.tool_dialog_width = 200;
  AppWindows.tool_dialog_height = 150;
  AppWindows.frame_dx = 5;
  AppWindows.frame_dy = 7;
  SaveSettings.view_p = SaveSettings.view_t = 1;
  send_message(main, WM_MOVE, 0, 0);
  Rect m, p, t;
  get_window_rect(main, m);
  get_window_rect(AppWindows.command_menu, p);
  get_window_rect(AppWindows.tool_dialog, t);
  const int border = AppWindows.frame_border;
  EXPECT_GE(border, 0);
  EXPECT_EQ(p.left, m.right - 120 + 5 - border);
  EXPECT_EQ(p.top, m.bottom - 90 + 5 - border);
  EXPECT_EQ(t.left, m.right - 120 - 200 + 7 - border);
  EXPECT_EQ(t.top, m.bottom - 150 + 5 - border);
  EXPECT_TRUE(is_window_visible(AppWindows.command_menu));

  // A main window that reaches beyond the desktop leaves the companions inside it: at the
  // desktop's edge where the corner would be out of sight, docked as before elsewhere.
  Rect desk;
  get_desktop_rect(desk);
  move_window(main, desk.right - 300, desk.bottom - 200, 800, 600, 1);
  send_message(main, WM_MOVE, 0, 0);
  get_window_rect(AppWindows.command_menu, p);
  get_window_rect(AppWindows.tool_dialog, t);
  EXPECT_EQ(p.right, desk.right);
  EXPECT_EQ(p.bottom, desk.bottom);
  EXPECT_EQ(t.right, desk.right);
  EXPECT_EQ(t.bottom, desk.bottom);
  move_window(main, desk.left - 500, desk.top + 100, 800, 600, 1);
  send_message(main, WM_MOVE, 0, 0);
  get_window_rect(main, m);
  get_window_rect(AppWindows.command_menu, p);
  get_window_rect(AppWindows.tool_dialog, t);
  EXPECT_EQ(p.left, m.right - 120 + 5 - border);
  EXPECT_EQ(t.left, desk.left);
  EXPECT_EQ(t.top, m.bottom - 150 + 5 - border);
  move_window(main, 10, 20, 800, 600, 1);

  // Without a work a resize arms no repaint.
  SideEffects.timers.clear();
  move_window(main, 10, 20, 820, 600, 1);
  EXPECT_TRUE(SideEffects.timers.empty());

  // With one: timer 6 at 50 ms, one repaint after 350 ms of quiet.
  select_slot();
  ASSERT_GT(WorkModel.state, 0);
  drain();
  SideEffects.timers.clear();
  move_window(main, 10, 20, 840, 600, 1);
  clock_advance_virtual(100);
  move_window(main, 10, 20, 860, 600, 1);
  ASSERT_EQ(SideEffects.timers.size(), 1u);
  EXPECT_EQ(SideEffects.timers[0].id, kTimerResizeRepaint);
  EXPECT_EQ(SideEffects.timers[0].elapse_ms, 50u);
  EXPECT_EQ(ViewSurface.resize_pending, 1);
  const std::vector<std::string> titles = SideEffects.titles;
  clock_advance_virtual(300);
  drain();
  EXPECT_EQ(ViewSurface.resize_pending, 1);  // 300 ms after the last resize
  clock_advance_virtual(60);
  drain();
  EXPECT_EQ(ViewSurface.resize_pending, 0);
  EXPECT_EQ(MainTimers.timer6, 0u);
  clock_advance_virtual(1000);
  SideEffects.events.clear();
  drain();
  EXPECT_EQ(count_events("invalidate"), 0);  // once only

  // A restore without a change of size re-centres nothing and redraws the panel.
  ViewSurface.center_x += 3;
  const int centre = ViewSurface.center_x;
  SideEffects.timers.clear();
  show_window(main, SW_MINIMIZE);
  EXPECT_EQ(ViewSurface.minimised_size[0], ViewSurface.view_width);
  show_window(main, SW_RESTORE);
  EXPECT_EQ(ViewSurface.center_x, centre);
  EXPECT_EQ(ViewSurface.panel_redraw, 1);
  EXPECT_TRUE(SideEffects.timers.empty());
  drain();

  // Timer 7: from the first paint, 10 ms, once.
  CommandLineRequest.pending = 1;
  SideEffects.timers.clear();
  invalidate_window(main);
  update_window(main);
  EXPECT_EQ(CommandLineRequest.pending, 0);
  ASSERT_EQ(SideEffects.timers.size(), 1u);
  EXPECT_EQ(SideEffects.timers[0].elapse_ms, 10u);
  clock_advance_virtual(20);
  drain();
  clock_advance_virtual(20);
  drain();
  EXPECT_EQ(count_events("command-line-actions"), 1);

  // In batch mode from the size message, 100 ms; geometry is left alone.
  AppState.batch_mode = 1;
  CommandLineRequest.pending = 1;
  SideEffects.timers.clear();
  const PanelRect kept = ViewSurface.view_rect;
  move_window(main, 10, 20, 500, 400, 1);
  EXPECT_EQ(ViewSurface.view_rect.right, kept.right);
  ASSERT_EQ(SideEffects.timers.size(), 1u);
  EXPECT_EQ(SideEffects.timers[0].id, kTimerCommandLine);
  EXPECT_EQ(SideEffects.timers[0].elapse_ms, 100u);
  AppState.batch_mode = 0;
}

}  // namespace

namespace {

// Node counts past the int range fail like a failed allocation: the box, no work, the Work
// items grey again.
TEST_F(MenuFlowTest, NodeCountsPastTheIntRangeFailLikeMemory) {
  for (const char* far : {"X1200000000.", "X2000000. Y2000000."}) {
    SCOPED_TRACE(far);
    dir.write("far.nc", std::string("%\nG00 X0 Y0 Z5\nG01 Z-1 F100\nG01 ") + far + "\nM30\n%\n");
    SideEffects.boxes.clear();
    SideEffects.scripted_file_names.push_back(dir.file("far.nc"));
    command(kCmdSelectNcAndWork);
    EXPECT_EQ(WorkModel.state, 0);
    ASSERT_FALSE(SideEffects.boxes.empty());
    EXPECT_EQ(SideEffects.boxes.back().text, "Memory over! Try again!");
    EXPECT_EQ(SideEffects.boxes.back().caption, "Work Size");
    EXPECT_EQ(menu_item_greyed(kCmdSaveWork), 1);
  }
}

}  // namespace

// Commands kCmdSelectNc, kCmdSelectNcAndWork and kCmdVerifyReport sent to the main window, the
// message boxes answered by script: the check behind them, the fitting work it sets up, the report
// it writes, and nothing at all while a run is parked.
namespace {

// Cutting ends (10, 5, -2) and (40, 25, -2), from and back to Z20. With the margins 2, 3
// and 1.5 and the pitch 0.5 of the fixture's INI file: X 8 to 42, Y 2 to 28, nx =
// trunc(34 / 0.5 + 1.5) = 69, ny = trunc(26 / 0.5 + 1.5) = 53; the bottom 10 below the
// lowest cut, -12; the top 1.5 above the highest cutting end, -0.5.
constexpr const char* kBox =
    "%\nG90 G00 X0 Y0 Z20.\nG01 X10. Y5. Z-2. F100\nG01 X40. Y25.\nG00 Z20.\nM30\n%\n";
// A second program: a plunge into the work of kBox at (20, 10).
constexpr const char* kPlunge =
    "%\nG90 G00 X20. Y10. Z5.\nG01 Z-5. F100\nG00 Z20.\nM30\n%\n";

struct NcCommandsTest : MenuFlowTest {
  void SetUp() override {
    MenuFlowTest::SetUp();
    dir.write("box.nc", kBox);
    dir.write("plunge.nc", kPlunge);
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
  // kCmdSelectNc without a work answered No: "Please Load Work.", no work, the NC data kept.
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

  // A second program with kCmdSelectNc: heights and cells kept, the line numbers cleared, no box.
  SideEffects.boxes.clear();
  select(kCmdSelectNc, "plunge.nc");
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(NcSelection.path, dir.file("plunge.nc"));
  EXPECT_EQ(NcSelection.loaded, 2);
  EXPECT_EQ(numbered_nodes(), 0);
  EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
            heights);
  EXPECT_EQ(std::vector<uint8_t>(WorkModel.cells, WorkModel.cells + WorkModel.node_count), cells);

  // kCmdSelectNcAndWork answered No: the work and its line numbers kept, the command line's work
  // file gone.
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
  EXPECT_EQ(NcStatus.error_code, kAlarmNoStartCode);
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
  command(kCmdVerifyReport);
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
  command(kCmdVerifyReport, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("verify.txt")));
  EXPECT_EQ(side_effect_event_index("open:verify.txt"), -1);

  // The program removed after its selection: the check's code 101 as message 201, no
  // report.
  std::filesystem::remove(dir.file("verify.txt"));
  std::filesystem::remove(dir.file("box.nc"));
  SideEffects.boxes.clear();
  command(kCmdVerifyReport);
  EXPECT_EQ(NcStatus.error_code, kAlarmNcFileMissing);
  EXPECT_EQ(captions(), std::vector<std::string>{"The NC data does not exist."});
  EXPECT_FALSE(std::filesystem::exists(dir.file("verify.txt")));
  EXPECT_EQ(CheckResults.mode, 0);
}

TEST_F(NcCommandsTest, NothingChangesWhileARunIsParked) {
  select(kCmdSelectNcAndWork, "box.nc");
  ASSERT_EQ(WorkModel.state, 1);
  const double origin = WorkModel.origin_x;
  RunState.run_mode = kRunReal;
  RunState.resumable = 1;
  NcSourceState.file_line = 4;  // the parked run's interpreter
  CheckResults.line_count = 0;
  SideEffects.events.clear();
  for (unsigned id : {kCmdSelectNc, kCmdSelectNcAndWork, kCmdVerifyReport}) {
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
  RunState.run_mode = kRunIdle;
  RunState.resumable = 0;
}

}  // namespace

namespace {

// SELECT OPEN starts the editor on the selected NC data (linked through the stand-in); the
// run moves it line by line; CLOSE END closes it with the window. kCmdEditor does nothing with a
// read plug-in. Returns the stand-in's record.
std::string follow_the_run(MenuFlowTest& t, const std::string& name, int kind) {
  const std::string program = t.dir.file(name);
  EXPECT_EQ(::symlink(QUARVE_EDITOR_STANDIN, program.c_str()), 0);
  ExecEditorSettings.program = program;
  ExecEditorSettings.option = "%1";
  ExecEditorSettings.select_open = 1;
  ExecEditorSettings.close_end = 1;
  set_spawn_for_real(1);
  clock_use_virtual(false);
  t.select_slot();
  t.drain();
  clock_use_virtual(true, 200000);
  EXPECT_EQ(EditorLink.linked, 1);
  EXPECT_EQ(ExecEditorSettings.editor_kind, kind);
  t.command(kCmdResultMachining);
  t.drain();
  NcSelection.reader_slot = 0;
  t.command(kCmdEditor);  // a read plug-in reads the data: nothing
  destroy_window(t.main);
  t.main = nullptr;
  std::string rec;
  for (int i = 0; i < 500 && rec.find("close") == std::string::npos; ++i) {
    ::usleep(10000);
    read_whole_file(program + ".rec", 1 << 20, rec);
  }
  EXPECT_NE(rec.find("close\n"), std::string::npos);
  EXPECT_EQ(rec.find("front"), std::string::npos);  // kCmdEditor with a read plug-in
  EXPECT_EQ(EditorLink.linked, 0);
  return rec;
}

// kCmdEditor needs NC data that no read plug-in reads; SELECT OPEN starts the editor only
// outside batch mode (no process is started here: the starts are recorded).
TEST_F(MenuFlowTest, TheEditorCommandNeedsNcDataAndSelectOpenNoBatch) {
  ExecEditorSettings.program = dir.file("terapad");
  ASSERT_EQ(::symlink(QUARVE_EDITOR_STANDIN, ExecEditorSettings.program.c_str()), 0);
  ExecEditorSettings.option = "%1";
  command(kCmdEditor);
  EXPECT_TRUE(SideEffects.spawns.empty());
  ExecEditorSettings.select_open = 1;
  AppState.batch_mode = 1;
  select_slot(kCmdSelectNc);
  ASSERT_GT(NcSelection.loaded, 0);
  EXPECT_TRUE(SideEffects.spawns.empty());
  AppState.batch_mode = 0;
  command(kCmdEditor);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].args,
            (std::vector<std::string>{"/j=" + std::to_string(NcSourceState.file_line),
                                      NcSelection.path}));
  select_slot(kCmdSelectNc);
  EXPECT_EQ(SideEffects.spawns.size(), 2u);
}

// Kind 2: "line n" for each line read. The selection read the file once: its last line is
// the start line.
TEST_F(MenuFlowTest, TheLinkedEditorFollowsTheRun) {
  const std::string rec = follow_the_run(*this, "terapad", 2);
  std::string expected = "arg /j=9\narg " + dir.file("slot.nc") + "\nlink\n";
  for (int n = 1; n <= 9; ++n) expected += "line " + std::to_string(n) + "\n";
  EXPECT_EQ(rec.substr(0, expected.size()), expected);
}

// Kind 1: "top" for the first line, then "down" for each further one.
TEST_F(MenuFlowTest, TheLinkedMacroEditorFollowsTheRunTopThenDown) {
  const std::string rec = follow_the_run(*this, "hidemaru", 1);
  std::string expected = "arg /j9\narg " + dir.file("slot.nc") + "\nlink\ntop\n";
  for (int n = 2; n <= 9; ++n) expected += "down\n";
  EXPECT_EQ(rec.substr(0, expected.size()), expected);
  EXPECT_EQ(rec.find("line "), std::string::npos);
}

// "STL CHECK": after a plain load of a ".stl" file the facet outlines are pure red on the
// window, through the projected corners of the top; none without the setting, after a
// swing or after a reverse load.
TEST_F(MenuFlowTest, StlCheckOutlinesTheFacetsInRed) {
  dir.write("b.stl", stl_text(box_tris(0, 0, 0, 20, 10, 5)));
  DefineSettings.work_pitch_auto = 0;
  DefineSettings.work_pitch = 1.0;
  const uint32_t red = make_pixel(255, 0, 0);
  auto load = [&](unsigned id) {
    SideEffects.scripted_file_names.push_back(dir.file("b.stl"));
    if (id != kCmdLoadWork) SideEffects.scripted_dialog_results.push_back(1);  // 235, 159
    command(id);
    drain();
    EXPECT_TRUE(SideEffects.boxes.empty());
    const std::vector<uint32_t> p = view_pixels();
    return std::count(p.begin(), p.end(), red);
  };
  // The axis gizmo's own red is there without the outline.
  const auto plain = load(kCmdLoadWork);
  DmfDataSettings.stl_check = 1;
  EXPECT_GT(load(kCmdLoadWork), plain + 100);
  const Surface* s = get_window_surface(main);
  const PanelRect& v = ViewSurface.view_rect;
  int corners = 0;
  for (const auto& c : {std::array<double, 2>{0, 0}, {20, 0}, {0, 10}, {20, 10}}) {
    int16_t x = 0, y = 0;
    project_point(c[0] - WorkModel.origin_x, c[1] - WorkModel.origin_y, 5.0, &x, &y);
    if (x < v.left || x >= v.right || y < v.top || y >= v.bottom) continue;
    ++corners;
    EXPECT_EQ(get_pixel(*s, x, y), red) << c[0] << " " << c[1];
  }
  EXPECT_GE(corners, 3);
  RotarySettings.axis = 2;
  RotarySettings.angle = 0.0;
  EXPECT_EQ(load(kCmdLoadSwing), plain);
  EXPECT_TRUE(OpenDialogMode.rotary == 0 && WorkModel.state == 2);
  EXPECT_EQ(load(kCmdLoadReverse), plain);
}

}  // namespace
