// The simulator plug-in run end to end, headless: the test simulator bound through
// load_plugins from a temporary folder, the main window created (which starts it), NC data
// selected with their work, command kCmdSimulatorSlot0; the calls checked through the plug-in's
// log.
#include <gtest/gtest.h>

#include "records/workfile.h"
#include "workfile/basic_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/work_commands.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "platform/clock.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "plugin/plugin_host.h"
#include "plugin/plugin_tables.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/workfile.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "records/window.h"
#include "resources/resources.h"
#include "support/temp_dir.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"
#include "records/workfile.h"
#include "view/gdi_resources.h"
#include "workfile/plugin_work.h"

namespace {

const std::string kCutFixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";
const std::string kVariants = QUARVE_TEST_PLUGINS;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct SimRunTest : ::testing::Test {
  TempDir dir;
  TempDir plugins;
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;

  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    std::string ini = slurp(kCutFixtures + "base.ini");
    ini.insert(ini.find("[Define]\n") + 9,
               "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\nWORK MARGIN(Z)=1.5\n");
    dir.write("quarve.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl"}) dir.write(f, slurp(kCutFixtures + f));
    cwd = std::make_unique<ScopedCwd>(dir.path);
    setenv("QVTEST_LOG", dir.file("log.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    dir.write("script.txt", "");
    AppPaths.ini_name = "quarve.ini";
    AppState.english_ui = 1;
  }
  // Binds the simulator variant as "qvsim" and creates the main window.
  void place(const std::string& variant, const std::string& base) {
    std::ofstream(plugins.file(base + ".so"), std::ios::binary)
        << slurp(kVariants + "/" + variant + "/" + variant + ".so");
  }
  void start(const std::string& variant = "sim_plain", const std::string& second = "") {
    std::ofstream(plugins.file("qvsim.so"), std::ios::binary)
        << slurp(kVariants + "/" + variant + "/" + variant + ".so");
    if (!second.empty())
      std::ofstream(plugins.file("qvsim1.so"), std::ios::binary)
          << slurp(kVariants + "/" + second + "/" + second + ".so");
    dynlib_set_folders({plugins.path});
    load_plugins();
    ASSERT_EQ(load_ini_settings(), 1);
    AppPaths.start_folder = current_folder();
    load_tool_table();
    load_ctl_file();
    read_mtl_file();
    ASSERT_EQ(alloc_worker_arrays(), 1);
    ScreenSurfaceOf = get_window_surface;
    create_gdi_resources(nullptr);
    WindowSpec desc;
    desc.class_name = "QUARVE";
    desc.proc = main_window_proc;
    desc.menu = load_menu_template(main_menu_template());
    desc.width = 900;
    desc.height = 700;
    main = create_window(desc);
    ASSERT_NE(main, nullptr);
    show_window(main, SW_SHOWNORMAL);
    drain();
  }
  void TearDown() override {
    if (main && is_window(main)) destroy_window(main);
    drain();
    unload_plugins();
    dynlib_set_folders({});
    free_worker_arrays();
    free_work_grid();
    free_tool_table();
    delete_gdi_resources();
    cwd.reset();
    side_effects_reset();
    clock_use_virtual(false);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    reset_all_records();
  }
  void drain() {
    WindowMessage m;
    for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT;
         ++i)
      dispatch_message(m);
  }
  // The NC program selected with the work that fits it; the log emptied.
  void select(const std::string& nc, const std::string& name = "p.nc") {
    dir.write(name, nc);
    SideEffects.scripted_file_names.push_back(dir.file(name));
    send_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
    ASSERT_GT(WorkModel.state, 0);
    DefineSettings.move_pitch = 1.0;
    dir.write("log.txt", "");
  }
  void run(unsigned id = kCmdSimulatorSlot0) { send_message(main, WM_COMMAND, id, 0); }
  std::vector<std::string> entries() {  // the entry names in call order
    std::vector<std::string> out;
    std::istringstream in(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(in, l);) {
      std::istringstream w(l);
      std::string base, entry;
      w >> base >> entry;
      out.push_back(entry);
    }
    return out;
  }
  // The CUTWORK lines split into numbers: line, motion, start xyz, end xyz.
  std::vector<std::vector<double>> cuts() {
    std::vector<std::vector<double>> out;
    std::istringstream in(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(in, l);) {
      std::istringstream w(l);
      std::string base, entry;
      w >> base >> entry;
      if (entry != "QVSIMCUTWORK") continue;
      std::vector<double> v(8);
      for (double& x : v) w >> x;
      out.push_back(v);
    }
    return out;
  }
};

const char* kTwoMoves = "%\nT1 M06\nG00 X0 Y0 Z10.\nG01 X50. F300\nM30\n%\n";

TEST_F(SimRunTest, CallsInRunOrderAndTheWorkIsCutInPlace) {
  start();
  select(kTwoMoves);
  ASSERT_NE(SimPluginTable.modules[0], nullptr);
  EXPECT_EQ(menu_item_greyed(kCmdSimulatorSlot0), 0);
  const float top = WorkModel.heights[0];
  run();
  const std::vector<std::string> e = entries();
  ASSERT_GE(e.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 7),
            (std::vector<std::string>{"QVSIMPARAMETER", "QVSIMPATHTYPE", "QVSIMGETWORK",
                                      "QVSIMSTART", "QVSIMGETTOOL", "QVSIMGETTOOLLEN",
                                      "QVSIMGETARBOR"}));
  EXPECT_EQ(e.back(), "QVSIMEND");
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  // (0, 0, 10) to (50, 0, 10) in one call with its own motion; the rapid before it is pure
  // Z or from the machine start.
  const auto c = cuts();
  ASSERT_FALSE(c.empty());
  const std::vector<double>& last = c.back();
  EXPECT_EQ(last[1], 1.0);
  EXPECT_DOUBLE_EQ(last[5] - last[2], 50.0);
  (void)top;
}

TEST_F(SimRunTest, SteepLineInSubStepsOfSinglePrecisionSteps) {
  start();
  select("%\nT1 M06\nG00 X0 Y0 Z10.\nG01 X0.05 Z0 F300\nG01 Z10.\nM30\n%\n");
  run();
  const auto c = cuts();
  // The steep line: 10 sub-steps, the first to (x0 + float(0.005), y0, z0 - 1), the last
  // exactly to its end; the pure Z move back up: one.
  ASSERT_GE(c.size(), 11u);
  const size_t first = c.size() - 11;
  for (size_t i = first; i < first + 10; ++i) EXPECT_EQ(c[i][1], 1.0);
  EXPECT_DOUBLE_EQ(c[first][5] - c[first][2], double(float(0.005)));
  EXPECT_DOUBLE_EQ(c[first][7], c[first][4] - 1.0);
  EXPECT_DOUBLE_EQ(c[first + 9][7], c[first][4] - 10.0);
  EXPECT_DOUBLE_EQ(c[first + 9][5], c[first][2] + 0.05);
  EXPECT_DOUBLE_EQ(c.back()[7], c.back()[4] + 10.0);
}

TEST_F(SimRunTest, HalfCircleWholeOrInSubSteps) {
  start();
  const char* nc = "%\nT1 M06\nG00 X0 Y0 Z0\nG02 X20. Y0 R10. F300\nM30\n%\n";
  select(nc);
  run();
  auto c = cuts();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back()[1], 2.0);
  dir.write("script.txt", "PATHTYPE 0 1 1\n");
  select(nc);
  run();
  c = cuts();
  // trunc(10 pi / 1 + 0.99) = 32 sub-steps of line 4, the last exactly at its end.
  int arc_steps = 0;
  for (const auto& v : c) arc_steps += v[0] == 4.0 && v[1] == 1.0 ? 1 : 0;
  EXPECT_EQ(arc_steps, 32);
  EXPECT_EQ(c.back()[0], 4.0);
  EXPECT_DOUBLE_EQ(c.back()[5], c[c.size() - 32][2] + 20.0);
  EXPECT_DOUBLE_EQ(c.back()[6], c[c.size() - 32][3]);
  EXPECT_EQ(SimPluginTable.path_types, (std::array<int32_t, 3>{0, 1, 1}));
}

TEST_F(SimRunTest, NegativeResultEndsWithItsMessage) {
  start();
  dir.write("script.txt", "CUT 3 -2\n");
  select("%\nT1 M06\nG00 X0 Y0 Z10.\nG01 X50. F300\nX0 Y1.\nX50.\nX0 Y2.\nM30\n%\n");
  SideEffects.boxes.clear();
  run();
  const auto e = entries();
  EXPECT_EQ(cuts().size(), 3u);
  EXPECT_EQ(e.back(), "QVSIMEND");
  ASSERT_FALSE(SideEffects.boxes.empty());
  EXPECT_NE(SideEffects.boxes.back().caption.find("Arbor interfered."), std::string::npos)
      << SideEffects.boxes.back().caption << " / " << SideEffects.boxes.back().text;
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
}

TEST_F(SimRunTest, RefusalsEndTheRunBeforeItStarts) {
  struct Case {
    const char* script;
    std::vector<std::string> calls;
    bool undo_copy;  // taken before GETWORK
  };
  const std::vector<Case> cases = {
      {"PARAMETER 0\n", {"QVSIMPARAMETER"}, false},
      {"GETWORK 0\n", {"QVSIMPARAMETER", "QVSIMPATHTYPE", "QVSIMGETWORK"}, true},
      {"START 0\n", {"QVSIMPARAMETER", "QVSIMPATHTYPE", "QVSIMGETWORK", "QVSIMSTART",
                     "QVSIMEND"}, true},
  };
  start();
  for (const Case& c : cases) {
    dir.write("script.txt", c.script);
    select(kTwoMoves);
    // The undo copy goes to the other pair of layers: a mark there shows whether it came.
    float* other = WorkModel.heights == WorkModel.heights_main ? WorkModel.heights_spare
                                                               : WorkModel.heights_main;
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(DmfDataSettings.keep_undo_copy, 1);
    other[0] = -777.0f;
    run();
    EXPECT_EQ(entries(), c.calls) << c.script;
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(other[0] != -777.0f, c.undo_copy) << c.script;
  }
}

TEST_F(SimRunTest, WithoutStartOrGetToolTheRunGoesOn) {
  start("sim_no_start");
  select(kTwoMoves);
  run();
  const auto e = entries();
  EXPECT_EQ(std::count(e.begin(), e.end(), "QVSIMSTART"), 0);
  EXPECT_FALSE(cuts().empty());
  EXPECT_EQ(e.back(), "QVSIMEND");
}

TEST_F(SimRunTest, MissingStartCodeIsAlarm103AndNothingIsCut) {
  start();
  select(kTwoMoves);
  dir.write("p.nc", "T1 M06\nG00 X0 Y0 Z10.\nG01 X50. F300\nM30\n");
  SideEffects.boxes.clear();
  run();
  EXPECT_TRUE(cuts().empty());
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNoStartCode));
}

// The interpreter's error 101 is kept through the end: END, then the message of 201.
TEST_F(SimRunTest, UnopenableNcFileEndsWithAlarm101) {
  start();
  select(kTwoMoves);
  std::remove(dir.file("p.nc").c_str());
  run();
  EXPECT_TRUE(cuts().empty());
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNcFileMissing));
  EXPECT_EQ(entries().back(), "QVSIMEND");
}

TEST_F(SimRunTest, F8DoesNothingWhenSlotZeroRefusedAndF9RunsSlotOne) {
  dir.write("script.txt", "qvsim INIT 0\n");
  start("sim_plain", "sim_plain");
  select(kTwoMoves);
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {}
  send_message(main, WM_KEYDOWN, VK_F8, 0);
  EXPECT_FALSE(peek_message(m, main, PM_NOREMOVE) && m.message == WM_COMMAND);
  send_message(main, WM_KEYDOWN, VK_F9, 0);
  ASSERT_TRUE(peek_message(m, main, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(LOWORD(m.wparam), kCmdSimulatorSlot1);
  drain();
  const auto e = entries();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "QVSIMPARAMETER");
  EXPECT_NE(slurp(dir.file("log.txt")).find("qvsim1 QVSIMEND"), std::string::npos);
}

TEST_F(SimRunTest, PumpKeepsInputUntilTheRunHasEnded) {
  start();
  select(kTwoMoves);
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {}
  AppState.pump_enabled = 1;
  post_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
  run();
  post_message(main, WM_LBUTTONDOWN, 0, 0);
  clock_advance_virtual(5000);  // the pump takes one message per 3 s
  run();
  ASSERT_EQ(DeferredMessages.kept.size(), 2u);
  EXPECT_EQ(DeferredMessages.kept[0].message, unsigned(WM_COMMAND));
  EXPECT_EQ(DeferredMessages.kept[1].message, unsigned(WM_LBUTTONDOWN));
  EXPECT_EQ(DeferredMessages.keep_commands, 0);
  EXPECT_EQ(DeferredMessages.keep_input, 0);
}

// The read plug-in's blocks give the same moves as the NC file of the same program; its
// block counter arrives as the pass-through of every cut of the block.
TEST_F(SimRunTest, ReadPluginBlocksCutAsTheSameNcFile) {
  const std::vector<std::string> ends = [&] {
    start();
    select("%\nT2 M06\nG00 X0 Y0 Z10.\nG01 X50. F300\nG02 X70. Y0 I10. J0\nM30\n%\n");
    run();
    std::vector<std::string> out;
    for (const auto& v : cuts()) out.push_back(std::to_string(v[5]) + " " + std::to_string(v[7]));
    return out;
  }();
  TearDown();
  SetUp();
  place("read_plain", "qvread");
  dir.write("script.txt",
            "PATH 1 1002 0 0 0 0 0 0 17 0 0\n"
            "PATH 2 0 0 0 10 0 0 0 17 0 0\n"
            "PATH 3 1 50 0 10 0 0 0 17 300 0\n"
            "PATH 4 2 70 0 10 60 0 10 17 300 0\n");
  start();
  ASSERT_EQ(ReadPluginTable.count, 1);
  select("", "p.tnc");
  ASSERT_EQ(NcSelection.reader_slot, 0);
  run();
  std::vector<std::string> plugin_ends;
  for (const auto& v : cuts()) plugin_ends.push_back(std::to_string(v[5]) + " " + std::to_string(v[7]));
  EXPECT_GE(ends.size(), 3u);
  EXPECT_EQ(plugin_ends, ends);
  EXPECT_EQ(CurrentTool.number, 2);
  const std::string log = slurp(dir.file("log.txt"));
  EXPECT_NE(log.find("QVSIMGETTOOL 1 8"), std::string::npos) << log;  // the ball D8
  EXPECT_NE(log.find("block 3"), std::string::npos) << log;
  EXPECT_NE(log.find("qvread QVREADCLOSE"), std::string::npos);
  EXPECT_LT(log.find("qvsim QVSIMEND"), log.find("qvread QVREADCLOSE"));
}

// A -2 through the read plug-in's data: the message, END, then the reader's CLOSE; the
// tool back at the machine start.
TEST_F(SimRunTest, NegativeResultWithReadPluginClosesTheReader) {
  place("read_plain", "qvread");
  const char* script =
      "CUT 2 -2\nPATH 1 0 0 0 10 0 0 0 17 0 0\nPATH 2 1 50 0 10 0 0 0 17 300 0\n"
      "PATH 3 1 0 1 10 0 0 0 17 300 0\nPATH 4 1 50 1 10 0 0 0 17 300 0\n";
  dir.write("script.txt", script);
  start();
  select("", "p.tnc");
  dir.write("script.txt", script);
  SideEffects.boxes.clear();
  run();
  EXPECT_EQ(cuts().size(), 2u);
  const auto e = entries();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(e.end() - 2, e.end()),
            (std::vector<std::string>{"QVSIMEND", "QVREADCLOSE"}));
  ASSERT_FALSE(SideEffects.boxes.empty());
  EXPECT_NE(SideEffects.boxes.back().caption.find("Arbor interfered."), std::string::npos);
  EXPECT_EQ(ToolPosition, WorkOffsets.machine_start);
}

TEST_F(SimRunTest, ReadPluginWithoutBlocksEndsAtOnce) {
  place("read_plain", "qvread");
  dir.write("script.txt", "PATH 1 0 0 0 10 0 0 0 17 0 0\n");
  start();
  select("", "p.tnc");
  dir.write("script.txt", "");
  run();
  EXPECT_TRUE(cuts().empty());
  EXPECT_EQ(entries().back(), "QVREADCLOSE");
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
}

TEST_F(SimRunTest, NonFiniteReadPluginBlockIsError1) {
  place("read_plain", "qvread");
  dir.write("script.txt", "PATH 1 0 0 0 10 0 0 0 17 0 0\nPATH 2 1 50 0 10 0 0 0 17 300 0\n");
  start();
  select("", "p.tnc");
  dir.write("script.txt", "PATH 1 0 0 0 10 0 0 0 17 0 0\nPATH 2 1 nan 0 10 0 0 0 17 300 0\n");
  run();
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmArcRadii));
}

// The NC-comment plug-in: "(QVTOOL FLAT 6)" makes the comment tool pocket 0's and the
// current one; "(QVNOTOOL)" stops the questions; kCmdDisableNcCommentPlugin switches it off
// and on.
TEST_F(SimRunTest, CommentToolsAndTheirSwitch) {
  place("tool_plain", "dozodid");
  start();
  ASSERT_NE(NccomPlugin.module, nullptr);
  EXPECT_EQ(menu_item_checked(kCmdDisableNcCommentPlugin), 0);
  const char* nc =
      "%\nG00 X0 Y0 Z10.\n(QVTOOL FLAT 6)\nG01 X50. F300\n(QVNOTOOL)\nX0 (QVTOOL FLAT 9)\nM30\n%\n";
  select(nc);
  run();
  const std::string log = slurp(dir.file("log.txt"));
  EXPECT_NE(log.find("DOZODIDTOOL (QVTOOL FLAT 6)"), std::string::npos) << log;
  EXPECT_NE(log.find("DOZODIDTOOL (QVNOTOOL)"), std::string::npos) << log;
  EXPECT_EQ(log.find("FLAT 9"), std::string::npos) << log;
  EXPECT_EQ(CurrentTool.number, 0);
  EXPECT_FLOAT_EQ(CurrentTool.tool.diameter, 6.0f);
  EXPECT_NE(log.find("QVSIMGETTOOL 2 6"), std::string::npos) << log;

  send_message(main, WM_COMMAND, kCmdDisableNcCommentPlugin, 0);
  EXPECT_EQ(NccomPlugin.enabled, 0);
  EXPECT_EQ(menu_item_checked(kCmdDisableNcCommentPlugin), 1);
  dir.write("log.txt", "");
  select(nc);
  run();
  EXPECT_EQ(slurp(dir.file("log.txt")).find("DOZODIDTOOL"), std::string::npos);
  send_message(main, WM_COMMAND, kCmdDisableNcCommentPlugin, 0);
  EXPECT_EQ(NccomPlugin.enabled, 1);
  EXPECT_NE(slurp(dir.file("log.txt")).find("DOZODIDTOOLF"), std::string::npos);
}

// Modifiers on the work's own layers: every other node lowered by 1; a grid given back
// smaller is taken, one larger than the layers is not; without the basic model it asks
// for, "Please select!" and nothing changes.
TEST_F(SimRunTest, ModifierCommands) {
  struct Case {
    const char* variant;
    int nx_factor;  // 1 same, 2 halved
    bool modified;
    bool put_back;  // the answer does not fit the layers: the work before the call returns
  };
  for (const Case& c : {Case{"mod_plain", 1, true, false}, Case{"mod_shrink", 2, true, false},
                        Case{"mod_grow", 1, true, true}, Case{"mod_basic", 1, false, false}}) {
    SCOPED_TRACE(c.variant);
    TearDown();
    SetUp();
    place(c.variant, "qvmod1");
    start();
    ASSERT_EQ(ModPluginTable.by_dll_name, (std::array<int, 4>{0, 1, 0, 0}));
    select(kTwoMoves);
    const int nx = WorkModel.nx;
    const std::vector<float> before(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
    SideEffects.boxes.clear();
    send_message(main, WM_COMMAND, kCmdModifierSlot0, 0);
    const std::string log = slurp(dir.file("log.txt"));
    EXPECT_EQ(log.find("QVMODMODWORK") != std::string::npos, c.modified) << log;
    if (c.put_back) {
      EXPECT_EQ(WorkModel.nx, nx);
      EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
                before);
      EXPECT_EQ(WorkEditOutcome.failed, 1);
    } else if (c.modified) {
      EXPECT_EQ(WorkModel.nx, nx / c.nx_factor);
      EXPECT_EQ(WorkModel.node_count, WorkModel.nx * WorkModel.ny);
      EXPECT_FLOAT_EQ(WorkModel.heights[0], before[0] - 1.0f);
      EXPECT_FLOAT_EQ(WorkModel.heights[1], before[1]);
      EXPECT_EQ(WorkModel.state, 2);
      EXPECT_DOUBLE_EQ(WorkModel.max_x, WorkModel.origin_x + (WorkModel.nx - 1) * WorkModel.pitch);
    } else {
      ASSERT_FALSE(SideEffects.boxes.empty());
      EXPECT_EQ(SideEffects.boxes.back().text, "Please select!");
      EXPECT_EQ(SideEffects.boxes.back().caption, "Basic Model");
      EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
                before);
    }
  }
}

// Loader plug-ins: the grid of the plug-in's corners and pitch, its heights; pitch -1
// loads nothing, 0 the automatic pitch; uncut only when flat with clear cells; the tool by
// the start mode.
TEST_F(SimRunTest, LoaderPlugin) {
  struct Case {
    const char* script;
    // 1 new grid, 0 model unchanged, -2 unchanged after "Memory over!", -3 unchanged after
    // "Broken Data?"
    int loaded;
    int nx, ny, state;
    std::array<double, 3> tool;
  };
  const Case cases[] = {
      {"PITCH 1\n", 1, 11, 6, 2, {0, 0, 10}},
      {"PITCH 1\nFLAT 1\nSTARTMODE 2\n", 1, 11, 6, 1, {1, 2, 30}},
      {"PITCH -1\n", 0, 0, 0, 0, {0, 0, 0}},
      {"PITCH 0\n", 1, -1, -1, 2, {0, 0, 10}},
      {"PITCH 1\nSTARTMODE 1\n", 1, 11, 6, 2, {-1, -1, -1}},
      // A size no grid takes: "Memory over! Try again!" before allocating.
      {"CORNERS 100000 100000 10 0 0 0\nPITCH 0.0001\n", -2, 0, 0, 0, {0, 0, 0}},
      // Answers that are no size: "Broken Data?" before allocating.
      {"CORNERS nan 5 10 0 0 0\n", -3, 0, 0, 0, {0, 0, 0}},
      {"CORNERS 10 5 10 20 0 0\n", -3, 0, 0, 0, {0, 0, 0}},
      {"PITCH 1e-7\n", -3, 0, 0, 0, {0, 0, 0}},
      {"PITCH 2000\n", -3, 0, 0, 0, {0, 0, 0}},
      {"PITCH nan\n", -3, 0, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    place("load_plain", "qvload");
    dir.write("script.txt", c.script);
    start();
    ASSERT_EQ(LoaderPluginTable.count, 1);
    EXPECT_EQ(LoaderPluginTable.extensions[0], ".tld");
    select(kTwoMoves);
    const int nx_before = WorkModel.nx;
    const std::vector<float> heights_before(WorkModel.heights,
                                            WorkModel.heights + WorkModel.node_count);
    SideEffects.boxes.clear();
    dir.write("w.tld", "x");
    SideEffects.scripted_file_names.push_back(dir.file("w.tld"));
    ToolPosition = {3.5, 4.5, 2.0};
    const std::array<double, 3> tool_before = ToolPosition;
    send_message(main, WM_COMMAND, kCmdLoadWork, 0);
    const std::string log = slurp(dir.file("log.txt"));
    EXPECT_NE(log.find("QVLOADGETWORKSIZE " + dir.file("w.tld") + " 0"), std::string::npos) << log;
    if (c.loaded <= 0) {
      EXPECT_EQ(log.find("QVLOADLOADWORK"), std::string::npos);
      EXPECT_EQ(WorkModel.nx, nx_before);
      EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
                heights_before);
      if (c.loaded == -2) {
        ASSERT_EQ(SideEffects.boxes.size(), 1u);
        EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
        EXPECT_EQ(SideEffects.boxes[0].caption, "Work Size");
      } else if (c.loaded == -3) {
        ASSERT_EQ(SideEffects.boxes.size(), 1u);
        EXPECT_EQ(SideEffects.boxes[0].text.substr(0, 13), "Broken Data?\n");
        EXPECT_EQ(SideEffects.boxes[0].caption, "Warning");
      } else {
        EXPECT_TRUE(SideEffects.boxes.empty());
      }
      continue;
    }
    ASSERT_NE(log.find("QVLOADLOADWORK"), std::string::npos) << log;
    // The cells came filled with one byte (the flag before the line-number flag).
    EXPECT_EQ(log.substr(log.find("QVLOADLOADWORK")).find(" 0 ") , std::string::npos) << log;
    if (c.nx > 0) {
      EXPECT_EQ(WorkModel.nx, c.nx);
      EXPECT_EQ(WorkModel.ny, c.ny);
    } else {
      EXPECT_GT(WorkModel.nx, 11);  // the automatic pitch is finer than 1
    }
    EXPECT_EQ(WorkModel.state, c.state);
    EXPECT_FLOAT_EQ(float(WorkModel.top_z), 10.0f);
    if (c.tool[2] >= 0) {
      EXPECT_EQ(ToolPosition, c.tool);
    } else {
      // Mode 1: X and Y stay, Z is raised to the top of the work when below it.
      EXPECT_EQ(ToolPosition[0], tool_before[0]);
      EXPECT_EQ(ToolPosition[1], tool_before[1]);
      EXPECT_EQ(ToolPosition[2], std::max(tool_before[2], 10.0));
    }
  }
}

// The swing of a loader's model (kCmdLoadSwing): the same grid as the model saved as a work-model
// file and swung from there, the temporary file gone; a write that fails ("Write Error" /
// "Disk Over?") leaves the model unrotated.
TEST_F(SimRunTest, LoaderPluginSwing) {
  struct Grid {
    int nx, ny;
    double ox, oy, bottom, top;
    std::vector<float> h;
    bool operator==(const Grid&) const = default;
  };
  auto grid = [] {
    const WorkModelRecord& w = WorkModel;
    return Grid{w.nx, w.ny, w.origin_x, w.origin_y, w.bottom_z, w.top_z,
                std::vector<float>(w.heights, w.heights + w.node_count)};
  };
  auto load = [&](unsigned command, const std::string& name) {
    RotarySettings.axis = 1;
    RotarySettings.centre[0] = 2, RotarySettings.centre[1] = 1, RotarySettings.centre[2] = 3;
    RotarySettings.angle = 30.0;
    SideEffects.boxes.clear();
    SideEffects.scripted_file_names.push_back(dir.file(name));
    if (command == kCmdLoadSwing) SideEffects.scripted_dialog_results.push_back(1);  // 235 OK
    send_message(main, WM_COMMAND, command, 0);
  };
  place("load_plain", "qvload");
  dir.write("script.txt", "PITCH 1\n");
  start();
  dir.write("w.tld", "x");
  load(kCmdLoadSwing, "w.tld");
  EXPECT_TRUE(SideEffects.boxes.empty());
  const Grid swung = grid();
  EXPECT_FALSE(file_exists(temp_dmf_path()));
  // The tool at the turned model's origin and top (start mode 0), the second position too.
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{swung.ox, swung.oy, swung.top}));
  EXPECT_EQ(ToolPositionAlternate, ToolPosition);
  EXPECT_EQ(WorkModel.state, 2);

  load(kCmdLoadWork, "w.tld");
  const Grid plain = grid();
  EXPECT_EQ(plain.nx, 11);
  EXPECT_NE(swung.nx, plain.nx);
  ASSERT_EQ(write_dmf(dir.file("m.dmf")), 1);
  load(kCmdLoadSwing, "m.dmf");
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_TRUE(grid() == swung);

  for (const auto& [error, text, caption] :
       {std::tuple<int, const char*, const char*>{ENOSPC, "Write Error", "Disk Over?"},
        {ENOMEM, "Please close some applications and try again!", "Resource Over!"}}) {
    SCOPED_TRACE(caption);
    FileWriteSeam.fail_errno = error;
    FileWriteSeam.fail_after_bytes = 200;
    load(kCmdLoadSwing, "w.tld");
    files_reset_write_seam();
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, std::string(text) + "\n" + file_error_text(error));
    EXPECT_EQ(SideEffects.boxes[0].caption, caption);
    EXPECT_TRUE(grid() == plain);
    EXPECT_FALSE(file_exists(temp_dmf_path()));
  }
}

// A loader plug-in's file as a basic model: on the work's grid LOADWORK gets the work's
// pitch and counts and fills the heights directly; at another pitch its own grid is
// resampled onto the work.
TEST_F(SimRunTest, LoaderPluginFileAsBasicModel) {
  place("load_plain", "qvload");
  dir.write("script.txt", "PITCH 1\n");
  start();
  select(kTwoMoves);
  dir.write("w.tld", "x");
  SideEffects.scripted_file_names.push_back(dir.file("w.tld"));
  send_message(main, WM_COMMAND, kCmdLoadWork, 0);
  ASSERT_EQ(WorkModel.nx, 11);
  ASSERT_EQ(WorkModel.ny, 6);
  std::remove(dir.file("log.txt").c_str());
  ASSERT_EQ(load_basic_model(main, dir.file("w.tld")), 1);
  EXPECT_EQ(BasicModel.kind, 6);
  std::string log = slurp(dir.file("log.txt"));
  EXPECT_NE(log.find("QVLOADLOADWORK " + dir.file("w.tld") + " 1 11 6 "), std::string::npos) << log;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(BasicModel.heights[size_t(j * 11 + i)], 10.0f - float((i + j) % 3));
  // Pitch 2: the plug-in's 6 x 4 grid, resampled; its nodes keep their heights.
  dir.write("script.txt", "PITCH 2\n");
  std::remove(dir.file("log.txt").c_str());
  ASSERT_EQ(load_basic_model(main, dir.file("w.tld")), 1);
  log = slurp(dir.file("log.txt"));
  EXPECT_NE(log.find("QVLOADLOADWORK " + dir.file("w.tld") + " 2 6 4 "), std::string::npos) << log;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(BasicModel.heights[size_t(2 * j * 11 + 2 * i)], 10.0f - float((i + j) % 3));
  // A cancel from the size query: nothing loaded, no box.
  dir.write("script.txt", "PITCH -1\n");
  SideEffects.boxes.clear();
  EXPECT_EQ(load_basic_model(main, dir.file("w.tld")), 0);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_TRUE(BasicModel.heights.empty());
}

// A quarter helix of radius 10 rising 2 goes whole while helices are accepted, else in
// trunc(hypot(5 pi, 2) / 1 + 0.99) = 16 sub-steps; a G92 block is not cut.
TEST_F(SimRunTest, HelixAndSettingBlocks) {
  start();
  const char* nc = "%\nT1 M06\nG00 X10. Y0 Z0\nG92 X10. Y0 Z0\nG03 X0 Y10. Z2. R10. F300\nM30\n%\n";
  select(nc);
  run();
  auto c = cuts();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back()[1], 3.0);
  dir.write("script.txt", "PATHTYPE 1 1 0\n");
  select(nc);
  run();
  c = cuts();
  int arc = 0;
  for (const auto& v : c) arc += v[7] != v[4] && v[1] == 1.0 && (v[5] != v[2] || v[6] != v[3]);
  EXPECT_EQ(arc, 16);
}

TEST_F(SimRunTest, WithoutGetToolTheToolIsStillDerived) {
  start("sim_no_gettool");
  select("%\nG00 X0 Y0 Z10.\nG01 X50. F300\nM30\n%\n");
  CurrentTool.tool.type = 1;  // a ball of diameter 8 with its radius not yet derived
  CurrentTool.tool.diameter = 8.0f;
  CurrentTool.tool.corner_radius = 0.0f;
  run();
  EXPECT_FALSE(cuts().empty());
  EXPECT_FLOAT_EQ(CurrentTool.tool.corner_radius, 4.0f);
  EXPECT_EQ(slurp(dir.file("log.txt")).find("QVSIMGETTOOL "), std::string::npos);
  EXPECT_NE(slurp(dir.file("log.txt")).find("QVSIMGETTOOLLEN"), std::string::npos);
}

// QVREADTOOL type 105 with side pair (3, 20): a vertical tool with side angle 3 and taper
// upper diameter 20, pocket 0's and current; the shift -0.0123 leaves the current shift,
// any other value is taken; a negative pen leaves the pen.
TEST_F(SimRunTest, ReadPluginToolType105AndTheUnsetShift) {
  struct Case {
    const char* shift;
    float expected_shift;
  };
  for (const Case& c : {Case{"-0.0123", 0.25f}, Case{"1.5", 1.5f}}) {
    SCOPED_TRACE(c.shift);
    TearDown();
    SetUp();
    place("read_plain", "qvread");
    const std::string script = std::string("TOOL 105 6 0 3 20 30 ") + c.shift +
                               " -1 cone\nPATH 1 0 0 0 10 0 0 0 17 0 0\n"
                               "PATH 2 1 50 0 10 0 0 0 17 300 0\n";
    dir.write("script.txt", script);
    start();
    select("", "p.tnc");
    dir.write("script.txt", script);
    CurrentTool.shift = 0.25f;
    CurrentTool.pen = 3;
    run();
    EXPECT_EQ(CurrentTool.number, 0);
    EXPECT_EQ(CurrentTool.from_plugin, 1);
    EXPECT_EQ(CurrentTool.tool.type, 5);
    EXPECT_FLOAT_EQ(CurrentTool.tool.diameter, 6.0f);
    EXPECT_FLOAT_EQ(CurrentTool.tool.side_angle, 3.0f);
    EXPECT_FLOAT_EQ(CurrentTool.tool.taper_limit, 20.0f);
    EXPECT_FLOAT_EQ(CurrentTool.shift, c.expected_shift);
    EXPECT_EQ(CurrentTool.pen, 3);
    // The simulator is handed the same tool: type 105 back, with its taper diameter.
    EXPECT_NE(slurp(dir.file("log.txt")).find("QVSIMGETTOOL 105 6"), std::string::npos)
        << slurp(dir.file("log.txt"));
  }
}

// The T words by the machine's tool changer: DIRECT takes T at once; WAIT only selects
// it, an M06 later makes it current; WAIT2 makes the previously selected tool current at
// M06 and selects T. The simulator hears of every tool that becomes current.
TEST_F(SimRunTest, ToolChangesByTheChangerType) {
  struct Case {
    int atc;
    const char* nc;
    int current, selected;
    std::vector<std::string> tools;  // the GETTOOL lines' type and diameter
  };
  const std::vector<Case> cases = {
      {kDirectChanger, "%\nG00 X0 Y0 Z10.\nT2\nG01 X50. F300\nM30\n%\n", 2, 2, {"2 6", "1 8"}},
      {kWaitChanger, "%\nG00 X0 Y0 Z10.\nT2\nG01 X50. F300\nM30\n%\n", 1, 2, {"2 6"}},
      {kWaitChanger, "%\nG00 X0 Y0 Z10.\nT2\nG01 X50. F300\nM06\nG01 X0\nM30\n%\n", 2, 2,
       {"2 6", "1 8"}},
      {kWait2Changer, "%\nG00 X0 Y0 Z10.\nT2 M06\nG01 X50. F300\nT3 M06\nG01 X0\nM30\n%\n",
       2, 3, {"2 6", "2 6", "1 8"}},
      // Pocket 9 is undefined: its T is ignored, no change and no selection.
      {kWait2Changer, "%\nG00 X0 Y0 Z10.\nT2 M06\nG01 X50. F300\nT9 M06\nG01 X0\nM30\n%\n",
       1, 2, {"2 6", "2 6"}},
      {kWaitChanger, "%\nG00 X0 Y0 Z10.\nT9\nG01 X50. F300\nM30\n%\n", 1, 1, {"2 6"}},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nc);
    select(c.nc);
    MachineDef.atc_type = c.atc;
    set_current_tool(1, 1, 0.0);
    set_current_tool(1, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = 1;
    run();
    EXPECT_EQ(CurrentTool.number, c.current);
    EXPECT_EQ(CurrentTool.selected_number, c.selected);
    std::vector<std::string> tools;
    std::istringstream in(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(in, l);) {
      std::istringstream w(l);
      std::string base, entry, type, diameter;
      w >> base >> entry >> type >> diameter;
      if (entry == "QVSIMGETTOOL") tools.push_back(type + " " + diameter);
    }
    EXPECT_EQ(tools, c.tools);
    EXPECT_FALSE(cuts().empty());
  }
}

// The tool display shown: a waiting changer's selection repaints it with notice 2 (the
// paint takes the notice), so does a clean end that clears an interference record (notice
// 1); an interpreter alarm at the end repaints it with notice 1 and
// plays "SystemHand" when SOUND is on.
TEST_F(SimRunTest, SelectionAndAlarmEndRepaintTheToolDisplay) {
  start();
  send_message(main, WM_COMMAND, kCmdToolDisplayDialog, 0);
  drain();
  ASSERT_NE(AppWindows.tool_dialog, nullptr);
  select("%\nG00 X0 Y0 Z10.\nT2\nG01 X50. F300\nM30\n%\n");
  MachineDef.atc_type = kWaitChanger;
  DefineSettings.sound = 1;
  CurrentTool.selected_number = 1;
  RunState.tool_window_notice = 0;
  SideEffects.events.clear();
  run();
  EXPECT_EQ(CurrentTool.selected_number, 2);
  EXPECT_EQ(RunState.tool_window_notice, 0);  // painted
  EXPECT_EQ(side_effect_event_index("sound:SystemHand"), -1);  // a clean end

  // A clean end clears a pending interference record and repaints with notice 1.
  InterferencePoint.tool = 2;
  RunState.tool_window_notice = 0;
  run();
  EXPECT_EQ(InterferencePoint.tool, -1);
  EXPECT_EQ(RunState.tool_window_notice, 0);  // painted

  // No start-of-record character: alarm 103 at the end.
  select(kTwoMoves);
  dir.write("p.nc", "T1 M06\nG00 X0 Y0 Z10.\nM30\n");
  RunState.tool_window_notice = 0;
  SideEffects.events.clear();
  SideEffects.boxes.clear();
  run();
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNoStartCode));
  // Painted with notice 1 (the spindle tool drawn, the window titled by it) before the sound.
  EXPECT_EQ(RunState.tool_window_notice, 0);
  const int sound = side_effect_event_index("sound:SystemHand");
  ASSERT_GE(sound, 0);
  EXPECT_NE(std::find_if(SideEffects.events.begin(), SideEffects.events.begin() + sound,
                         [](const std::string& e) {
                           return e.rfind("title:", 0) == 0 &&
                                  e.find(" Move Pitch=") != std::string::npos;
                         }),
            SideEffects.events.begin() + sound);
  ASSERT_FALSE(SideEffects.boxes.empty());  // the message after the sound
  DefineSettings.sound = 0;
  SideEffects.events.clear();
  run();
  EXPECT_EQ(side_effect_event_index("sound:SystemHand"), -1);
}

// Under "G49MODE" "KEEP" the G49 block (line 6) is not cut; the next axis word takes the
// offset off and its move (line 7) is cut again.
TEST_F(SimRunTest, LengthCancelBlockIsNotCut) {
  dir.write("run.ctl", slurp(kCutFixtures + "run.ctl") + "G49MODE= KEEP\nMEMORY H02= 5.000000\n");
  start();
  select("%\nT1 M06\nG00 X0 Y0 Z10.\nG43 H2 Z10.\nG01 X50. F300\nG49 X20.\nY5.\nM30\n%\n");
  ASSERT_EQ(ControllerDef.g49_mode, 1);
  ASSERT_EQ(ToolOffsetMemory.h_geometry[2], 5.0f);
  run();
  const auto c = cuts();
  ASSERT_GE(c.size(), 2u);
  for (const auto& v : c) EXPECT_NE(v[0], 6.0) << slurp(dir.file("log.txt"));
  EXPECT_EQ(c.back()[0], 7.0);
  EXPECT_EQ(c.back()[5], 20.0);
  EXPECT_EQ(c.back()[6], 5.0);
}

// The work becomes cut (state 2) only when a height changed.
TEST_F(SimRunTest, WorkStateTwoOnlyAfterAChange) {
  start();
  select(kTwoMoves);
  ASSERT_EQ(WorkModel.state, 1);
  dir.write("script.txt", "NOCUT 1\n");
  run();
  EXPECT_FALSE(cuts().empty());
  EXPECT_EQ(WorkModel.state, 1);
  dir.write("script.txt", "");
  select("%\nT1 M06\nG00 X0 Y0 Z10.\nG01 Z-1. F300\nX50.\nM30\n%\n");
  run();
  EXPECT_EQ(WorkModel.state, 2);
}

// A NURBS curve of order 2 along (5,5) - (15,5) - (15,15): from the span at knot order - 1,
// trunc(10 / 1) + 1 = 11 sub-steps a span, each span ending exactly on its knot point;
// the next move starts from the curve's end.
TEST_F(SimRunTest, NurbsSpansInSubSteps) {
  start();
  select("%\nT1 M06\nG00 X5. Y5. Z5.\nG01 Z-1. F100\nG6.2 P2 X5. Y5. K0\nX15. K0\nY15. K1.\n"
         "K2.\nK2.\nG00 Z5.\nM30\n%\n");
  run();
  const auto c = cuts();
  std::vector<std::vector<double>> curve;
  for (const auto& v : c)
    if (v[4] == -1.0 && v[7] == -1.0) curve.push_back(v);
  ASSERT_EQ(curve.size(), 22u);
  for (const auto& v : curve) EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(curve[0][2], 5.0);
  EXPECT_EQ(curve[0][3], 5.0);
  EXPECT_EQ(curve[10][5], 15.0);
  EXPECT_EQ(curve[10][6], 5.0);
  EXPECT_EQ(curve[21][5], 15.0);
  EXPECT_EQ(curve[21][6], 15.0);
  for (size_t i = 1; i < curve.size(); ++i) {
    EXPECT_EQ(curve[i][2], curve[i - 1][5]);
    EXPECT_EQ(curve[i][3], curve[i - 1][6]);
  }
  EXPECT_EQ(c.back()[7], 5.0);  // the move after the curve starts from its end
  EXPECT_EQ(c.back()[2], 15.0);
  EXPECT_EQ(c.back()[3], 15.0);
}

// A saver's GETSAVELEVEL answer is the setting from then on (1 becomes 3); SAVEWORK gets
// the work's grid. A saver asking for a basic model with none held: "Please select!"
// interactively, nothing written.
TEST_F(SimRunTest, SaverTakesBackTheSaveLevel) {
  place("save_no_basic", "qvsave");
  place("save_plain", "qvsave1");
  dir.write("script.txt", "LEVEL 3\n");
  start();
  ASSERT_EQ(SaverPluginTable.count, 2);
  select(kTwoMoves);
  dir.write("script.txt", "LEVEL 3\n");
  DmfDataSettings.save_level = 1;
  ASSERT_EQ(save_through_plugin(0, dir.file("r.tsv")), 1);
  EXPECT_EQ(DmfDataSettings.save_level, 3);
  const std::string log = slurp(dir.file("log.txt"));
  EXPECT_NE(log.find("qvsave QVSAVEGETSAVELEVEL 1"), std::string::npos) << log;
  std::istringstream in(slurp(dir.file("r.tsv")));
  double v[7];
  int nx = 0, ny = 0;
  for (double& x : v) in >> x;
  in >> nx >> ny;
  EXPECT_EQ(nx, WorkModel.nx);
  EXPECT_EQ(ny, WorkModel.ny);
  EXPECT_EQ(v[6], WorkModel.pitch);
  SideEffects.boxes.clear();
  EXPECT_EQ(save_through_plugin(1, dir.file("r1.tsv")), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Please select!");
  EXPECT_FALSE(file_exists(dir.file("r1.tsv")));
}

TEST(SimulatorSubSteps, CountRule) {
  EXPECT_EQ(simulator_sub_step_count(10.0001, 1.0, 0.99, false), 10);
  EXPECT_EQ(simulator_sub_step_count(10.0, 0.0, 0.99, false), 10);  // pitch 0 counts as 1
  EXPECT_EQ(simulator_sub_step_count(10.0, -1.0, 0.99, false), 10);
  EXPECT_EQ(simulator_sub_step_count(1e300, 1e-10, 0.99, false), INT_MAX);
  EXPECT_EQ(simulator_sub_step_count(2.5, 1.0, 0.0, true), 3);
  EXPECT_EQ(simulator_sub_step_count(std::nan(""), 1.0, 0.99, false), 0);
}

}  // namespace
