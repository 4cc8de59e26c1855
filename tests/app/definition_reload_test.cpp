// The reload of definition files edited on disk, on the headless main window: the box, the
// sound, the title, the next run with the new table; the controller, machine and arbor
// files; nothing during a run or a pause; a deleted file; the cases that check nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "resources/resources.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

namespace {

// Runs the program's own main window procedure headless and checks when a definition file changed
// on disk is read again. SetUp writes a set of files, loads them and creates the window. A test
// then rewrites or removes a file and sends WM_ACTIVATE, which is where the check happens. The
// outcome is read from the recorded boxes and events and from the loaded records, so clear() has
// to come before a step whose boxes are counted alone.
const std::string kCutFixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(kCutFixtures + name, 1 << 20, bytes);
  return bytes;
}

// One pocket whose diameter is ball, which the tests read back as tools[1].diameter. table(10) and
// table(12) have the same length, table(6) is one byte shorter, so a test can choose whether the
// size changes with the content.
std::string table(int ball) {
  return "I 1\nATL arbor.atl\nMAGAZINE 1 BALL " + std::to_string(ball) +
         ",20 \"BALL\"\n  LENGTH 40\n";
}

// Sets a file's last-write time to t seconds after the epoch (file times tick coarsely:
// a test sets them, it never waits).
void set_time(const std::string& path, int64_t t) {
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct DefinitionReloadTest : ::testing::Test {
  TempDir dir;
  // Held by pointer because the folder is entered only after the files are written, and has to be
  // left in TearDown before dir goes.
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;

  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    std::string ini = fixture("base.ini");
    const size_t define = ini.find("[Define]\n");
    // 9 is the length of "[Define]" and its newline, so the margins become the first entries of
    // that section.
    ini.insert(define + 9, "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\nWORK MARGIN(Z)=1.5\n");
    dir.write("quarve.ini", ini);
    for (const char* f : {"run.ctl", "run.mtl", "slot.nc"}) dir.write(f, fixture(f));
    dir.write("atc.ttl", table(10));
    dir.write("arbor.atl", "ARBOR 30,50\n");
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "arbor.atl"})
      set_time(dir.file(f), 1000000);
    cwd = std::make_unique<ScopedCwd>(dir.path);
    AppPaths.ini_name = "quarve.ini";
    AppState.os_code = 75;
    AppState.os_build = 19045;
    ASSERT_EQ(load_ini_settings(), 1);
    load_tool_table();
    load_ctl_file();
    read_mtl_file();
    ASSERT_EQ(DefinitionFiles.atl_state, 1);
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
    DefineSettings.sound = 1;
    clear();
  }
  // googletest calls this even when an ASSERT in SetUp has returned early, so main may still be
  // null. The window goes first, and its last messages are dispatched while the worker arrays, the
  // grid and the drawing resources still exist.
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
  // Stops at an empty queue, at WM_QUIT (removed but not dispatched) or after 100000 messages, so
  // endless posting cannot hang a test.
  void drain() {
    WindowMessage m;
    for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT;
         ++i)
      dispatch_message(m);
  }
  static void clear() {
    SideEffects.events.clear();
    SideEffects.boxes.clear();
  }
  void activate(uintptr_t how = WA_ACTIVE) { send_message(main, WM_ACTIVATE, how, 0); }
  static std::vector<std::string> box_texts() {
    std::vector<std::string> out;
    for (const BoxRecord& b : SideEffects.boxes) out.push_back(b.text);
    return out;
  }
  static int count(const std::string& event) {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e == event;
    return n;
  }
  // rfind with position 0 matches only at the start, so this counts events by their opening, such
  // as "title:" whatever title follows.
  static int prefixed(const std::string& prefix) {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  // The queued name answers the file selection, so it must be pushed before the command is sent.
  void select_and_run() {
    SideEffects.scripted_file_names.push_back(dir.file("slot.nc"));
    send_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
    ASSERT_GT(WorkModel.state, 0);
    send_message(main, WM_COMMAND, kCmdResultMachining, 0);
    drain();
    ASSERT_EQ(RunState.run_mode, kRunIdle);
  }
};

TEST_F(DefinitionReloadTest, AnEditedToolTableIsReadOnceAndTheNextRunUsesIt) {
  select_and_run();
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 10.0f);
  dir.write("atc.ttl", table(6));
  set_time(dir.file("atc.ttl"), 1000001);
  clear();
  activate();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"工具設定ファイルが更新されているので読み込みます。"});
  EXPECT_EQ(SideEffects.boxes[0].caption, "QUARVE2000");
  EXPECT_EQ(count("sound:play:toolchg"), 1);
  EXPECT_GE(prefixed("title:"), 1);
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 6.0f);
  // The next activation: nothing changed since.
  clear();
  activate();
  EXPECT_TRUE(SideEffects.boxes.empty());

  // Run 2 on a fresh fitting work cuts as quarve-dump cut does with the new table.
  select_and_run();
  const WorkModelRecord& w = WorkModel;
  // 17 significant digits bring a double back exactly, so the other program gets the same box and
  // pitch: 0.1 goes out as 0.10000000000000001.
  auto num = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return std::string(b);
  };
  const ProgramResult r = run_program(
      QUARVE_DUMP,
      {"cut", "quarve.ini", "slot.nc", num(w.origin_x), num(w.origin_y), num(w.bottom_z),
       num(w.max_x), num(w.max_y), num(w.top_z), num(w.pitch), "grid.bin"},
      dir.path, 60);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string grid = dir.read("grid.bin");
  // The dump is one text line and then 4 bytes a node, so the heights start after the first
  // newline. The sizes are compared first because memcmp would otherwise read past a short dump.
  const size_t header = grid.find('\n') + 1;
  ASSERT_EQ(grid.size() - header, size_t(w.node_count) * 4);
  EXPECT_EQ(std::memcmp(grid.data() + header, w.heights, size_t(w.node_count) * 4), 0);
}

TEST_F(DefinitionReloadTest, EnglishBoxesForTheOtherFiles) {
  AppState.english_ui = 1;
  struct Case {
    const char* file;
    const char* bytes;
    const char* box;
    const char* sound;
  } cases[] = {
      {"run.ctl", "NAME(MAX20)= CHANGED\nUNIT= 1/1000\nEOR= %\n",
       "Because the CTL-file has been update, it reads.", "sound:play:workset"},
      {"run.mtl", "NAME= CHANGED MACHINE\nATC TYPE= DIRECT\n",
       "Because the MTL-file has been update, it reads.", "sound:play:workset"},
      {"arbor.atl", "ARBOR 32,50\n", "Because the ATL-file has been update, it reads.",
       "sound:play:toolchg"},
  };
  // Raised before each use: the three edits get 1000011 to 1000013 and the second arbor edit below
  // 1000014, each later than the stamps before it.
  int64_t t = 1000010;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.write(c.file, c.bytes);
    set_time(dir.file(c.file), ++t);
    clear();
    activate();
    EXPECT_EQ(box_texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(count(c.sound), 1);
    if (std::string(c.file) == "run.ctl") {
      EXPECT_EQ(ControllerDef.name, "CHANGED");
      EXPECT_GE(count("invalidate"), 1);
    }
    if (std::string(c.file) == "run.mtl") {
      EXPECT_EQ(MachineDef.name, "CHANGED MACHINE");
      EXPECT_GE(prefixed("title:"), 1);
    }
  }
  // An arbor edit reads the whole table again: a pocket changed beside it with the tool
  // table's stamp kept (same size, old time) is taken too.
  std::string ttl = table(12);
  dir.write("atc.ttl", ttl);
  // Back to the 1000000 of SetUp; with table(12) as long as table(10) the table shows no change by
  // size or time, so the one box names the arbor file alone.
  set_time(dir.file("atc.ttl"), 1000000);
  dir.write("arbor.atl", "ARBOR 34,50\n");
  set_time(dir.file("arbor.atl"), ++t);
  clear();
  activate();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Because the ATL-file has been update, it reads."});
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 12.0f);
  EXPECT_FLOAT_EQ(ToolTable.default_arbor.diameters[0], 34.0f);
}

TEST_F(DefinitionReloadTest, AnEditDuringAPauseWaitsForTheRunsEnd) {
  dir.write("stop.nc", "%\nT1 M06\nG00 X-4.1 Y6.3 Z5.\nG01 Z-1.2 F300\nM00\nX24.2 F600\n"
                       "G00 Z5.\nM30\n%\n");
  SideEffects.scripted_file_names.push_back(dir.file("stop.nc"));
  send_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
  ASSERT_GT(WorkModel.state, 0);
  RunState.stop_position_mode = 1;
  send_message(main, WM_COMMAND, kCmdResultMachining, 0);
  drain();
  ASSERT_EQ(RunState.resumable, 1);
  dir.write("atc.ttl", table(6));
  set_time(dir.file("atc.ttl"), 1000002);
  clear();
  activate();
  // A change of window position is tried as well as an activation; a read here would give the rest
  // of the paused run a diameter of 6 instead of 10.
  send_message(main, WM_WINDOWPOSCHANGED, 0, 0);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 10.0f);
  send_message(main, WM_COMMAND, kCmdResultMachining, 0);  // resumed to the end
  drain();
  ASSERT_EQ(RunState.run_mode, kRunIdle);
  ASSERT_EQ(RunState.resumable, 0);
  // The first check after the run (the end's repaint or this activation) reads it, once.
  activate();
  activate();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"工具設定ファイルが更新されているので読み込みます。"});
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 6.0f);
}

// The state of the table goes 1, -1, 0: the first check takes the missing file as a change and its
// read fails (-1), the second reports the path and sets 0, and at 0 the third stays silent.
TEST_F(DefinitionReloadTest, ADeletedTableIsReadThenReportedOnce) {
  AppState.english_ui = 1;
  ASSERT_EQ(remove_file(dir.file("atc.ttl")), 1);
  activate();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Because the TTL-file has been update, it reads."});
  EXPECT_EQ(DefinitionFiles.ttl_state, -1);
  clear();
  activate();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"The TTL-file is not found.\n" + dir.file("atc.ttl")});
  EXPECT_EQ(DefinitionFiles.ttl_state, 0);
  clear();
  activate();
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// A definition file missing when it was read (as at a start in a folder without it): the
// first check's box names the path looked at under its message, in either language, as
// the log line of unattended work does.
TEST_F(DefinitionReloadTest, AMissingFilesBoxNamesThePathLookedAt) {
  struct Case {
    const char* file;
    int (*read)();
    const std::string* path;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"atc.ttl", load_tool_table, &DefinitionFiles.ttl_path, "The TTL-file is not found.",
       "工具設定ファイルが見つかりません。"},
      {"run.ctl", load_ctl_file, &DefinitionFiles.ctl_path, "The CTL-file is not found.",
       "コントローラー定義ファイルが見つかりません。"},
      {"run.mtl", read_mtl_file, &DefinitionFiles.mtl_path, "The MTL-file is not found.",
       "機械定義ファイルが見つかりません。"},
  };
  for (const Case& c : cases) {
    const std::string bytes = dir.read(c.file);
    ASSERT_EQ(*c.path, dir.file(c.file));
    for (int english : {0, 1}) {
      SCOPED_TRACE(std::string(c.file) + (english ? " en" : " ja"));
      AppState.english_ui = english;
      ASSERT_EQ(remove_file(dir.file(c.file)), 1);
      // Reading directly sets the missing state without a check, so the first box is the "not
      // found" one and not the update box that comes when an activation discovers the deletion.
      EXPECT_EQ(c.read(), -1);
      clear();
      activate();
      const std::string message = english ? c.english : c.japanese;
      EXPECT_EQ(box_texts(), std::vector<std::string>{message + "\n" + dir.file(c.file)});
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].caption, "QUARVE2000");
      dir.write(c.file, bytes);  // back for the next language and file
      // Reading the restored file records it as current; otherwise the next round's check could
      // add a box for this file and the exact list would not match.
      EXPECT_EQ(c.read(), 1);
    }
  }
}

TEST_F(DefinitionReloadTest, NothingIsCheckedOutsideTheStartFolderUnderTheGuardOrWhenInactive) {
  // The edit stays pending through all three blocked activations; the last one still finds it,
  // which shows that a blocked check does not record the new stamp.
  dir.write("atc.ttl", table(6));
  set_time(dir.file("atc.ttl"), 1000003);
  {
    TempDir other;
    ScopedCwd elsewhere(other.path);
    activate();
  }
  // At 2 the check is held off; at 1 it is open, so the next activation is blocked by WA_INACTIVE
  // alone.
  DefinitionFiles.reload_guard = 2;
  activate();
  DefinitionFiles.reload_guard = 1;
  activate(WA_INACTIVE);
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_FLOAT_EQ(ToolTable.tools[1].diameter, 10.0f);
  activate();  // back in the start folder: read now
  EXPECT_EQ(SideEffects.boxes.size(), 1u);

  // The program's own write-back of the controller's memory lines records the new stamp.
  dir.write("run.ctl", fixture("run.ctl") + "MEMORY= YES\n");
  set_time(dir.file("run.ctl"), 1000004);
  // Takes the edit made just above as read, so that a box after the write-back could come only
  // from the write-back itself.
  load_ctl_file();
  clear();
  // Rewriting the file changes its time; without the new stamp in the record the program would
  // announce its own write as an edit.
  ASSERT_EQ(write_tool_offset_memory(0), 1);
  activate();
  EXPECT_TRUE(SideEffects.boxes.empty());
}

}  // namespace
