// The environment report: the system text, the memory figures, the composition probe, the
// list of other windows and dialog 103 headless, against a fake system folder.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "app/environment_report.h"
#include "app/menu_commands.h"
#include "app/start_up_services.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/engine.h"
#include "records/reset.h"
#include "resources/resources.h"
#include "support/temp_dir.h"

using namespace dialog_script;

namespace {

// Checks the environment report from the raw system files up to the dialog's texts. Each test
// starts from cleared records and a temporary system folder holding known memory figures, which a
// test can replace through put() before it asks for them again. The functions under test leave
// their results in the shared application records, in the recorded side effects or in the dialog's
// items, and the tests read them there. Windows made by window() serve as the list to be counted,
// and the teardown points the system root back to the real machine.
struct EnvironmentTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    // The folder's path ends in a slash, which is dropped here; put() relies on that slash when it
    // appends a relative name.
    system_info_root(dir.path.substr(0, dir.path.size() - 1));
    put("proc/meminfo", "MemTotal: 1234567 kB\nMemAvailable: 1000 kB\nSwapTotal: 10 kB\n"
                        "SwapFree: 5 kB\n");
  }
  void TearDown() override {
    system_info_root("");
    // Only the version dialog test allocates a grid, but it is freed here so that a failed
    // assertion there cannot leave it to the next test.
    free_work_grid();
    side_effects_reset();
    reset_all_records();
  }
  void put(const std::string& rel, const std::string& text) const {
    const std::filesystem::path p = dir.path + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static void* window(const char* cls, const char* title, int kind) {
    WindowSpec w;
    w.class_name = cls;
    w.title = title;
    w.kind = kind;
    return create_window(w);
  }
};

// The text grows with what is known: the kernel alone, then name and version, then the pretty
// name, which wins even though name and version are still set.
TEST_F(EnvironmentTest, SystemTextForms) {
  SystemInfo s;
  s.kernel_release = "6.1.0";
  EXPECT_EQ(os_text(s), "Linux 6.1.0");
  s.name = "Fedora";
  s.version_id = "39";
  EXPECT_EQ(os_text(s), "Linux 6.1.0, Fedora 39");
  s.pretty_name = "Debian 12";
  EXPECT_EQ(os_text(s), "Linux 6.1.0, Debian 12");
  // 70 bytes of name: cut at 64 bytes, never inside a character.
  s.pretty_name = std::string(53, 'a') + "ü" + std::string(15, 'b');
  // "Linux 6.1.0, " takes 13 bytes, which leaves 64 - 13 = 51 for the letters. This cut falls
  // among single-byte letters; the next case puts a three-byte character across the limit, and it
  // is dropped whole.
  const std::string t = os_text(s);
  EXPECT_EQ(t, "Linux 6.1.0, " + std::string(51, 'a'));
  s.pretty_name = std::string(50, 'a') + "日本";
  EXPECT_EQ(os_text(s), "Linux 6.1.0, " + std::string(50, 'a'));  // 63 + 3 would pass 64
}

TEST_F(EnvironmentTest, StartUpFieldsOnThisMachine) {
  // An empty root replaces the fixture's folder with the real system files, so the result can be
  // compared with uname().
  system_info_root("");
  describe_windows_version();
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  // Only the beginning is compared, since the distribution's name after the release differs from
  // machine to machine.
  EXPECT_EQ(AppState.os_name.rfind(std::string("Linux ") + u.release, 0), 0u) << AppState.os_name;
  EXPECT_EQ(AppState.os_code, 75);
  EXPECT_EQ(AppState.os_build, 19045);
  EXPECT_EQ(AppState.os_detail, "     ");
  query_dwm_composition();
  EXPECT_EQ(AppState.composition_capable, 1);
  EXPECT_EQ(AppState.composition_enabled, 0);
}

TEST_F(EnvironmentTest, CompositionByCodeRanges) {
  struct Case {
    int code, capable;
  } cases[] = {{25, 0},  {39, 0},  {40, 1},  {99, 1},  {100, 0},
               {140, 1}, {175, 1}, {240, 1}, {299, 1}, {300, 0}};
  // The pairs 39/40, 99/100 and 299/300 sit on both sides of a range's edge. The enabled flag is
  // set to 1 before each call to prove that the query clears it, whether or not the code is
  // capable.
  for (const Case& c : cases) {
    AppState.os_code = c.code;
    AppState.composition_enabled = 1;
    query_dwm_composition();
    EXPECT_EQ(AppState.composition_capable, c.capable) << c.code;
    EXPECT_EQ(AppState.composition_enabled, 0) << c.code;
  }
}

TEST_F(EnvironmentTest, MemoryStatusInKilobytes) {
  put("proc/meminfo", "MemTotal: 2097152 kB\nMemFree: 7 kB\nBuffers: 1 kB\nCached: 2 kB\n"
                      "SwapTotal: 100 kB\nSwapFree: 40 kB\n");
  double v[6];
  // The results come in pairs of total and available: physical memory first, then memory and swap
  // together. Without MemAvailable the available figure is free + buffers + cached, 7 + 1 + 2 =
  // 10. The combined figures are 2097152 + 100 = 2097252 and 10 + 40 = 50.
  get_memory_status(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  EXPECT_EQ(v[0], 2097152.0);
  EXPECT_EQ(v[1], 10.0);  // no MemAvailable
  EXPECT_EQ(v[2], 2097252.0);
  EXPECT_EQ(v[3], 50.0);
  EXPECT_GT(v[4], v[5]);
  put("proc/meminfo", "MemTotal: 2147483648 kB\n");
  get_memory_status(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  // 2^31 kB does not fit a signed 32-bit integer, while a double holds it exactly.
  EXPECT_EQ(v[0], 2147483648.0);
}

TEST_F(EnvironmentTest, OtherWindowsListedAndWritten) {
  TempDir out;
  // The list is written under a bare file name, so the working folder is moved to a temporary one
  // for the length of the test.
  ScopedCwd cwd(out.path);
  void* main = window("QUARVE", "main", WINDOW_TOP_LEVEL);
  window("", "メニュー", WINDOW_DIALOG);
  void* hidden = window("Tool", "tools", WINDOW_TOP_LEVEL);
  WindowSpec child;
  child.kind = WINDOW_CHILD;
  child.owner = main;
  create_window(child);
  EXPECT_EQ(is_window_visible(hidden), 0);
  // The count of 2 is the menu dialog and the tool window. The window passed in and its child are
  // left out, while a window that is not visible still counts. With 0 as the second argument no
  // file is written.
  EXPECT_EQ(list_other_windows(main, 0), 2);
  EXPECT_FALSE(std::filesystem::exists(out.file("otherwin.txt")));
  EXPECT_EQ(list_other_windows(main, 1), 2);
  // Each line is the quoted title, a blank and the class name, so a window with an empty class
  // leaves a blank at the line's end.
  EXPECT_EQ(out.read("otherwin.txt"), "\"メニュー\" \n\"tools\" Tool\n");
  EXPECT_GE(side_effect_event_index("open:otherwin.txt"), 0);
  // Batch mode writes without opening; a folder in the way is reported, nothing opened.
  SideEffects.events.clear();
  AppState.batch_mode = 1;
  EXPECT_EQ(list_other_windows(main, 1), 2);
  EXPECT_LT(side_effect_event_index("open:otherwin.txt"), 0);
  AppState.batch_mode = 0;
  std::filesystem::remove(out.file("otherwin.txt"));
  // A folder with the file's name makes the write fail whatever rights the test runs with. The
  // count is still returned.
  std::filesystem::create_directory(out.file("otherwin.txt"));
  EXPECT_EQ(list_other_windows(main, 1), 2);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "書き込み保護されています");
  EXPECT_EQ(SideEffects.boxes[0].caption, "otherwin.txt");
  EXPECT_LT(side_effect_event_index("open:otherwin.txt"), 0);
}

TEST_F(EnvironmentTest, VersionDialogThroughItsCommand) {
  AppWindows.main_window = window("QUARVE", "main", WINDOW_TOP_LEVEL);
  AppWindows.command_menu = window("", "メニュー", WINDOW_DIALOG);
  AppState.os_name = "Linux 6.1.0, Debian 12";
  // The script has to be in place before the command is dispatched, because the dialog runs to its
  // end inside that call. The reads keep the item texts for last_dialog(), and ok() closes the
  // dialog.
  script_dialog(
      kDialogVersion,
      {read(kVersionProduct), read(kVersionRevision), read(kVersionWheel), read(kVersionSystem),
       read(kVersionPhysicalTotal), read(kVersionPhysicalFree), read(kVersionVirtualTotal),
       read(kVersionVirtualFree), read(kVersionWindowCount), read(kVersionWorkSize), ok()});
  dispatch_menu_command(AppWindows.main_window, kCmdVersion, 0);
  const DialogRecord& r = last_dialog(kDialogVersion);
  EXPECT_EQ(r.result, IDOK);
  EXPECT_EQ(r.read(kVersionProduct).text, "QUARVE2000 Professional");
  EXPECT_EQ(r.read(kVersionRevision).text, "Revision28C");
  EXPECT_EQ(r.read(kVersionWheel).text, "（No Wheel）");
  // This is the text stored in the application record above, not one built from the fake folder,
  // which holds no release files.
  EXPECT_EQ(r.read(kVersionSystem).text, "OS: Linux 6.1.0, Debian 12");
  EXPECT_EQ(r.read(kVersionPhysicalTotal).text, "1,234,567");
  EXPECT_EQ(r.read(kVersionPhysicalFree).text, "1,000");
  // Memory and swap are added: 1234567 + 10 = 1234577 in total, and 1000 + 5 = 1005 free.
  EXPECT_EQ(r.read(kVersionVirtualTotal).text, "1,234,577");
  EXPECT_EQ(r.read(kVersionVirtualFree).text, "1,005");
  EXPECT_EQ(r.read(kVersionWindowCount).text, "2");  // the command menu and the dialog itself
  EXPECT_EQ(r.read(kVersionWorkSize).text, "undefined ");
  EXPECT_EQ(r.title, "バージョン/環境情報");
  ASSERT_FALSE(SideEffects.timers.empty());
  // The last timer record must be a removal, so that no refresh timer outlives the dialog.
  EXPECT_TRUE(SideEffects.timers.back().kill);

  // The wheel texts, English, a work's size, a tool window; Cancel ends with its id.
  const int wheels[] = {1, 2};
  const char* wheel_texts[] = {"(Wheel Type/98)", "(Wheel Type/NT)"};
  // The extra window raises the count from 2 to 3 in both rounds.
  window("Tool", "tools", WINDOW_TOP_LEVEL);
  AppState.english_ui = 1;
  set_grid_geometry(2001, 2001, 0.05);
  ASSERT_EQ(alloc_work_grid(1), 1);
  WorkModel.allocated = 1;
  WorkModel.state = 1;
  for (int i = 0; i < 2; ++i) {
    AppState.wheel_mode = wheels[i];
    script_dialog(kDialogVersion, {read(kVersionWheel), read(kVersionWindowCount),
                                   read(kVersionWorkSize), cancel()});
    dispatch_menu_command(AppWindows.main_window, kCmdVersion, 0);
    const DialogRecord& e = last_dialog(kDialogVersion);
    EXPECT_EQ(e.result, IDCANCEL);
    EXPECT_EQ(e.read(kVersionWheel).text, wheel_texts[i]);
    EXPECT_EQ(e.read(kVersionWindowCount).text, "3");
    // The expected size is in units of 1024 bytes, grouped by hand. For example 1234567 becomes
    // "1234,567", which is 8 characters long, and the second comma goes in at 8 - 7 = 1 to give
    // "1,234,567". Six digits give 7 characters and need no second comma.
    std::string kb = std::to_string(work_grid_bytes() >> 10);
    ASSERT_GT(kb.size(), 3u);
    kb.insert(kb.size() - 3, ",");
    if (kb.size() > 7) kb.insert(kb.size() - 7, ",");
    EXPECT_EQ(e.read(kVersionWorkSize).text, kb);
    EXPECT_EQ(e.title, "Version/Environment");
  }
}

TEST_F(EnvironmentTest, VersionDialogTimerRefreshesTheFreeFigures) {
  AppWindows.main_window = window("QUARVE", "main", WINDOW_TOP_LEVEL);
  register_version_dialog_template();
  // The dialog is created directly instead of through the menu command, so it stays open while the
  // test changes the figures beneath it. The template must be registered first. The window count
  // of 1 below is the dialog itself.
  void* d = create_dialog(kDialogVersion, AppWindows.main_window, version_dialog_proc);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(get_dlg_item_text(d, kVersionPhysicalFree), "1,000");
  EXPECT_EQ(get_dlg_item_text(d, kVersionWindowCount), "1");
  // The total drops to 99 kB on purpose: the timer must leave both totals as they were at creation
  // and renew only the free figures and the window count. The new virtual free figure is 2000 + 7
  // = 2007.
  put("proc/meminfo", "MemTotal: 99 kB\nMemAvailable: 2000 kB\nSwapTotal: 10 kB\nSwapFree: 7 kB\n");
  window("Tool", "tools", WINDOW_TOP_LEVEL);
  // The timer message is sent by hand, so the test does not wait for a real interval.
  send_message(d, WM_TIMER, kVersionDialogTimer, 0);
  EXPECT_EQ(get_dlg_item_text(d, kVersionPhysicalTotal), "1,234,567");
  EXPECT_EQ(get_dlg_item_text(d, kVersionPhysicalFree), "2,000");
  EXPECT_EQ(get_dlg_item_text(d, kVersionVirtualTotal), "1,234,577");
  EXPECT_EQ(get_dlg_item_text(d, kVersionVirtualFree), "2,007");
  EXPECT_EQ(get_dlg_item_text(d, kVersionWindowCount), "2");
  destroy_window(d);
  // 2 TiB of memory: 64-bit figures, no wrap.
  put("proc/meminfo", "MemTotal: 2147483648 kB\nMemAvailable: 2147483648 kB\n");
  // A new dialog is needed here, because the totals are not renewed by the timer.
  d = create_dialog(kDialogVersion, AppWindows.main_window, version_dialog_proc);
  EXPECT_EQ(get_dlg_item_text(d, kVersionPhysicalTotal), "2,147,483,648");
  EXPECT_EQ(get_dlg_item_text(d, kVersionPhysicalFree), "2,147,483,648");
  destroy_window(d);
}

}  // namespace
