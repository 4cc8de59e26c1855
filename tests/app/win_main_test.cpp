// The program entry in process without a display: the order of start-up and shut-down,
// the exit code, batch mode, and the shared blocks of the synchronisation modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/start_up.h"
#include "app/start_up_services.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "platform/clock.h"
#include "platform/shared_memory.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/window.h"
#include "support/temp_dir.h"

namespace {

struct WinMainTest : ::testing::Test {
  TempDir dir;
  std::string share = "QvWinMain" + std::to_string(getpid());
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 5000);
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
    CommandLineRequest = CommandLineRequestRecord{};
    AppPaths = AppPathsRecord{};
    SyncSettings = SyncSettingsRecord{};
    SaveSettings = SaveSettingsRecord{};
  }
  void TearDown() override {
    shared_memory_unlink("/" + share);
    side_effects_reset();
    clock_use_virtual(false);
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
  }
  // A display backend that shows nothing: the program stays open for a user until the
  // window layer's idle close, as it does on a display.
  bool display = true;
  int run(const std::string& ini_text) {
    dir.write("quarve.ini", ini_text);
    ScopedCwd cwd(dir.path);
    static WindowBackend shown;
    shown.name = "display";
    if (display) set_window_backend(&shown);
    const int code = win_main("quarve.ini", SW_SHOWDEFAULT);
    set_window_backend(nullptr);
    return code;
  }
  int index(const std::string& event) { return side_effect_event_index(event); }
  // The boxes without the notices of the definition files missing from the test folder
  // (captioned "QUARVE2000", shown once at the first check after start-up).
  static std::vector<BoxRecord> boxes() {
    std::vector<BoxRecord> out;
    for (const BoxRecord& b : SideEffects.boxes)
      if (b.caption != "QUARVE2000") out.push_back(b);
    return out;
  }
};

TEST_F(WinMainTest, StartsAndShutsDownInOrder) {
  EXPECT_EQ(run("[Define]\n"), 0);
  const std::vector<std::string> order{
      "start:version",  "start:load-plugins", "start:wheel",       "start:command-line",
      "start:processors", "start:settings",   "start:sounds",      "start:gdi",
      "start:composition", "start:workers",   "start:stroke-buffer", "start:shared-memory",
      "start:window",   "main:created",       "start:loop",        "idle-close",
      "save-display-settings", "main:destroyed", "start:shut-down", "start:unload-plugins"};
  int last = -1;
  for (const std::string& e : order) {
    const int i = index(e);
    EXPECT_GT(i, last) << e;
    last = i;
  }
  EXPECT_EQ(AppState.build_bits, int(sizeof(void*) * 8));
  EXPECT_EQ(AppState.os_code, 75);
  EXPECT_EQ(AppState.wheel_mode, 0);  // no driver, and the backend reports no wheel
  EXPECT_EQ(AppState.pump_enabled, 1);
  EXPECT_GE(index("popup-built"), 0);
  EXPECT_EQ(AppWindows.class_name, "QUARVE");
  EXPECT_EQ(DefinitionFiles.reload_guard, 1);
  EXPECT_GE(index("show:10"), 0);
  EXPECT_TRUE(StrokeBuffer.markers.empty());
}

// Without a display and with nothing asked for on the command line nobody could use the
// program: it ends at once with exit code 1 and saves no display settings.
TEST_F(WinMainTest, WithoutADisplayNothingPendingEndsAtOnceWithOne) {
  display = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("[Define]\n"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing to do"), std::string::npos);
  EXPECT_EQ(index("idle-close"), -1);
  EXPECT_EQ(index("save-display-settings"), -1);
  EXPECT_GT(index("main:destroyed"), index("main:created"));
  EXPECT_GT(index("start:shut-down"), index("main:destroyed"));
}

TEST_F(WinMainTest, ExitCodeIsMinusOneOnlyWhenARunAskedForIt) {
  AppState.exit_code = -1;
  EXPECT_EQ(run(""), -1);
  AppState = AppStateRecord{};
  side_effects_reset();
  EXPECT_EQ(run(""), 0);
}

TEST_F(WinMainTest, BatchModeIsMinimisedWithoutPopupCompanionsPumpOrSavedDisplay) {
  AppState.batch_mode = 1;
  EXPECT_EQ(run(""), 0);
  EXPECT_GE(index("show:" + std::to_string(SW_MINIMIZE)), 0);
  EXPECT_EQ(index("popup-built"), -1);
  EXPECT_EQ(AppWindows.command_menu, nullptr);
  EXPECT_EQ(AppWindows.tool_dialog, nullptr);
  EXPECT_EQ(AppState.pump_enabled, 0);
  EXPECT_EQ(index("save-display-settings"), -1);
  EXPECT_GE(index("main:destroyed"), 0);
}

// The main window as created: no caption text; with [Save] "DISPLAY" 0 and no rectangle on
// the command line at the system's default place; with "DISPLAY" 1 at "X", "Y", "WIDE" by
// "HEIGHT", or at the rectangle given. Shown by "SHOW" only when the settings placed it,
// else by the program's show command.
TEST_F(WinMainTest, PlacementFollowsDisplayOrTheCommandLineRectangle) {
  static Rect created_frame;
  static std::string created_title;
  static int created = 0;
  static WindowBackend watching;
  watching.name = "display";
  watching.window_created = [](void* window) {
    if (created++) return;  // the main window comes first
    get_window_rect(window, created_frame);
    created_title = get_window_title(window);
  };
  WindowSpec default_spec;
  default_spec.class_name = "DEFAULT";
  void* plain = create_window(default_spec);
  Rect fallback;
  get_window_rect(plain, fallback);
  destroy_window(plain);
  const std::string rect = "X=300\nY=200\nWIDE=640\nHEIGHT=480\nSHOW=3\n";
  struct Row {
    const char* name;
    std::string ini;
    bool rectangle;  // given on the command line as (310,210,600,400)
    Rect frame;      // left, top, right, bottom; the default when empty
    int show;
  } rows[] = {
      {"DISPLAY 0", "[Save]\nDISPLAY=0\n" + rect, false, {}, SW_SHOWDEFAULT},
      {"DISPLAY 1", "[Save]\nDISPLAY=1\n" + rect, false, {300, 200, 940, 680}, 3},
      {"DISPLAY 1 without a size", "[Save]\nDISPLAY=1\nX=300\nY=200\n", false, {},
       SW_SHOWDEFAULT},
      {"DISPLAY 0 and a rectangle", "[Save]\nDISPLAY=0\n" + rect, true,
       {310, 210, 910, 610}, SW_SHOWDEFAULT},
      {"DISPLAY 1 and a rectangle", "[Save]\nDISPLAY=1\n" + rect, true,
       {310, 210, 910, 610}, SW_SHOWDEFAULT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    created = 0;
    created_title = "?";
    if (r.rectangle) {
      CommandLineRequest.placement_given = 1;
      SaveSettings.x = 310, SaveSettings.y = 210, SaveSettings.wide = 600,
      SaveSettings.height = 400;
    }
    dir.write("quarve.ini", r.ini);
    {
      ScopedCwd cwd(dir.path);
      set_window_backend(&watching);
      EXPECT_EQ(win_main("quarve.ini", SW_SHOWDEFAULT), 0);
      set_window_backend(nullptr);
    }
    ASSERT_GT(created, 0);
    EXPECT_EQ(created_title, "");
    const Rect want = r.frame.right > 0 ? r.frame : fallback;
    EXPECT_EQ(created_frame.left, want.left);
    EXPECT_EQ(created_frame.top, want.top);
    EXPECT_EQ(created_frame.right, want.right);
    EXPECT_EQ(created_frame.bottom, want.bottom);
    EXPECT_GE(index("show:" + std::to_string(r.show)), 0);
  }
}

TEST_F(WinMainTest, SyncClearsTheBlockAndMapfileKeepsIt) {
  struct Case {
    const char* mode;
    uint64_t size;
    bool cleared;
  } cases[] = {{"SYNC", 9, true}, {"MAPFILE", 120, false}};
  for (const Case& c : cases) {
    shared_memory_unlink("/" + share);
    {
      SharedMemory m;
      ASSERT_EQ(shared_memory_open("/" + share, c.size, m), 1);
      std::memset(m.view, 0x5A, size_t(c.size));
    }
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    EXPECT_EQ(run(std::string("[Sync]\nSYNC MODE=") + c.mode + "\nSHARE NAME=" + share + "\n"), 0);
    EXPECT_TRUE(boxes().empty()) << c.mode;
    EXPECT_EQ(SyncMapping.sync_block, nullptr);  // unmapped at shut-down
    SharedMemory m;
    ASSERT_EQ(shared_memory_open("/" + share, c.size, m), 1);
    const auto* bytes = static_cast<const uint8_t*>(m.view);
    for (uint64_t i = 0; i < c.size; ++i)
      ASSERT_EQ(bytes[i], c.cleared ? 0 : 0x5A) << c.mode << " byte " << i;
  }
}

TEST_F(WinMainTest, ARefusedShareNameGivesABoxAndModeNo) {
  for (const char* name : {"bad name!", "Qv/slash"}) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    EXPECT_EQ(run(std::string("[Sync]\nSYNC MODE=SYNC\nSHARE NAME=") + name + "\n"), 0);
    ASSERT_EQ(boxes().size(), 1u) << name;
    EXPECT_EQ(boxes()[0].caption, "SHARE NAME");
    EXPECT_NE(boxes()[0].text.find(name), std::string::npos);
    EXPECT_EQ(SyncSettings.sync_mode, 0);
  }
  // A block that cannot be created is refused the same way.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  shared_memory_inject_failure(share);
  EXPECT_EQ(run("[Sync]\nSYNC MODE=MAPFILE\nSHARE NAME=" + share + "\n"), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "SHARE NAME");
  EXPECT_EQ(SyncSettings.sync_mode, 0);
  shared_memory_inject_failure("");
}

}  // namespace

namespace {

TEST(CommandText, ArgumentsWithBlanksAreQuotedAndSplitBack) {
  const char* args[] = {"quarve", "-X3", "my job.ini", "", "/nc/加工 1.nc", "plain", "-O a b"};
  char* argv[7];
  for (int i = 0; i < 7; ++i) argv[i] = const_cast<char*>(args[i]);
  const std::string text = join_command_line(7, argv);
  // An option is never quoted, so its value may follow after a blank; empty ones go.
  EXPECT_EQ(text, "-X3 \"my job.ini\" \"/nc/加工 1.nc\" plain -O a b");
  EXPECT_EQ(split_command_line(text),
            (std::vector<std::string>{"-X3", "my job.ini", "/nc/加工 1.nc", "plain", "-O", "a", "b"}));
  EXPECT_EQ(join_command_line(1, argv), "");
}

}  // namespace
