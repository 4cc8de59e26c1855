// The main window's procedure, title, pump and utilities, and the menu resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/command_ids.h"
#include "records/view_draw.h"
#include "view/command_panel.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/message_pump.h"
#include "app/shell_services.h"
#include "app/window_utilities.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/settings.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "config/definition_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/window.h"
#include "resources/resources.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_codes.h"
#include "support/temp_dir.h"
#include "records/view.h"
#include "run/output_files.h"

namespace {

// Checks the main window's procedure, its title, the message pump, some small utilities and the
// menu resources by their effects on global records, the message queue and the SideEffects event
// log. MainWindowTest creates a window with the real main_window_proc on a virtual clock. PumpTest
// builds on it with a second window that notes what reaches it, which tells a dispatched message
// from one that was merely removed. TitleTest works on records alone, without a window. Because
// the records are shared, the fixtures put them into a known state before a test acts on them.
std::string current_folder_for_test() { return current_folder(); }

struct MainWindowTest : ::testing::Test {
  void* main = nullptr;
  // Creating and showing the window already sends messages to main_window_proc, which reads these
  // records, so make_main comes after they are filled. The event log is cleared last, so that a
  // test counts only the events it causes itself.
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    AppState = AppStateRecord{};
    AppState.os_code = 75;
    // This build together with ime_version_new = 1 is a combination in which the pump dispatches
    // messages; PumpTest lowers one or the other to see the opposite.
    AppState.os_build = 19045;
    AppWindows = AppWindowsRecord{};
    DefinitionFiles = DefinitionFilesRecord{};
    DeferredMessages = DeferredMessagesRecord{};
    PumpState = PumpStateRecord{};
    DefineSettings.ime_version_new = 1;
    AppPaths.start_folder = "/nowhere/";  // the reload does nothing but record itself
    set_command_panel_layout();
    make_main();
    SideEffects.events.clear();
  }
  // Kept apart from SetUp because a test that destroys the window can call it again. A failing
  // ASSERT_NE leaves only this helper, not the test that called it.
  void make_main() {
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = main_window_proc;
    window_desc.menu = load_menu_template(main_menu_template());
    window_desc.accept_files = 1;
    main = create_window(window_desc);
    ASSERT_NE(main, nullptr);
    show_window(main, SW_SHOWNORMAL);
    drain();
  }
  void TearDown() override {
    side_effects_reset();
    clock_use_virtual(false);
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
    DefinitionFiles = DefinitionFilesRecord{};
  }
  // Dispatches what is queued, so the window procedures really run, until the queue is empty or
  // WM_QUIT turns up.
  void drain() {
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT) dispatch_message(m);
  }
  // Counts the reloads logged since the events were last cleared; each comparison adds 0 or 1.
  int reloads() {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e == "reload-definitions";
    return n;
  }
};

TEST_F(MainWindowTest, ActivationAndMovesReloadOnlyUnderTheGuard) {
  // A reload needs guard 1 and no dropped file. An activation also needs a wparam other than
  // WA_INACTIVE, whereas a move reloads with wparam 0. Guard 2 stops both messages.
  struct Case {
    unsigned message;
    uintptr_t wparam;
    int guard, dropped, expected;
  } cases[] = {{WM_ACTIVATE, WA_ACTIVE, 1, 0, 1},      {WM_ACTIVATE, WA_CLICKACTIVE, 1, 0, 1},
               {WM_ACTIVATE, WA_INACTIVE, 1, 0, 0},    {WM_ACTIVATE, WA_ACTIVE, 2, 0, 0},
               {WM_ACTIVATE, WA_ACTIVE, 1, 1, 0},      {WM_WINDOWPOSCHANGED, 0, 1, 0, 1},
               {WM_WINDOWPOSCHANGED, 0, 2, 0, 0},      {WM_WINDOWPOSCHANGED, 0, 1, 1, 0}};
  for (const Case& c : cases) {
    SideEffects.events.clear();
    DefinitionFiles.reload_guard = c.guard;
    AppState.dropped_file = c.dropped;
    // The procedure answers 0 whether or not it reloads, so the event log is what tells the cases
    // apart.
    EXPECT_EQ(send_message(main, c.message, c.wparam, 0), 0);
    EXPECT_EQ(reloads(), c.expected) << c.message << " " << c.wparam << " " << c.guard;
  }
}

// A changed controller file is read again once when the window moves; while a reload runs
// an activation does not start another.
TEST_F(MainWindowTest, AMoveReloadsAChangedDefinitionFileOnce) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  // The folder is read after ScopedCwd has changed to the temporary one, so here the reload finds
  // real files, unlike with the "/nowhere/" of SetUp.
  AppPaths.start_folder = current_folder_for_test();
  dir.write("job.ctl", "NAME(MAX20)=FIRST\n");
  DefinitionFiles.ctl_path = dir.file("job.ctl");
  DefinitionFiles.reload_guard = 1;
  // The first read notes the file's write time in ctl_time. Moving that back by 1000000000 ns, one
  // second, makes the file look changed without a second write, whose time might not differ on a
  // coarse file system.
  read_ctl_file();
  DefinitionFiles.ctl_time -= 1000000000;  // seen a second earlier than it was written
  send_message(main, WM_WINDOWPOSCHANGED, 0, 0);
  EXPECT_EQ(reloads(), 1);
  // The guard is back at 1 after the reload; if it stayed at 2, later moves and activations would
  // no longer reload.
  EXPECT_EQ(DefinitionFiles.reload_guard, 1);
  const int64_t seen = DefinitionFiles.ctl_time;
  EXPECT_EQ(seen, file_write_time_ns(dir.file("job.ctl")));
  // Unchanged now: the next move reads nothing again (the time stays).
  send_message(main, WM_WINDOWPOSCHANGED, 0, 0);
  EXPECT_EQ(DefinitionFiles.ctl_time, seen);
  // While the reload runs (guard 2) an activation does not reload.
  DefinitionFiles.reload_guard = 2;
  SideEffects.events.clear();
  send_message(main, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(reloads(), 0);
}

TEST_F(MainWindowTest, SizeSetsTheViewRectangleAndCentreAndPaintDrawsTheView) {
  // The view starts at x 140 and y 15, beside the panel and below the NC strip, and runs to the
  // client's edges. Its centre is (140 + 800) / 2 = 470 and (15 + 600) / 2 = 307.5, cut to 307.
  move_window(main, 0, 0, 816, 639, 1);  // client 800 x 600
  EXPECT_EQ(ViewSurface.view_rect.left, 140);
  EXPECT_EQ(ViewSurface.view_rect.top, 15);
  EXPECT_EQ(ViewSurface.view_rect.right, 800);
  EXPECT_EQ(ViewSurface.view_rect.bottom, 600);
  EXPECT_EQ(ViewSurface.center_x, 470);
  EXPECT_EQ(ViewSurface.center_y, 307);
  // Without a work the paint fills the view rectangle with the background.
  ViewPens.background.pixel = 0xFFFF0000u;
  Surface* s = get_window_surface(main);
  // The surface is first filled with another colour, so a pixel the paint missed would show.
  fill_rect(*s, 0, 0, 800, 600, 0xFF00FF00u);
  invalidate_window(main);
  drain();
  // Right and bottom are exclusive, so (140, 15) and (799, 599) are the first and last pixels of
  // the view. The next two checks look one pixel outside it, to the left and above.
  EXPECT_EQ(get_pixel(*s, 140, 15), 0xFFFF0000u);
  EXPECT_EQ(get_pixel(*s, 799, 599), 0xFFFF0000u);
  EXPECT_EQ(get_pixel(*s, 139, 300), kCellShadow);  // the panel's raised border, not the view
  EXPECT_EQ(get_pixel(*s, 300, 14), kCellHighlight);  // the NC strip's sunken edge
  // Minimised: the view rectangle follows the 0 x 0 client, the centre stays.
  show_window(main, SW_MINIMIZE);
  EXPECT_EQ(ViewSurface.center_x, 470);
}

TEST_F(MainWindowTest, WheelDriverMessageBecomesAWheelMessage) {
  AppState.wheel_mode = 1;
  AppState.wheel_message = register_window_message("MSWHEEL_ROLLMSG");
  SideEffects.keys_down[VK_CONTROL] = 1;
  // The plug-in start and the command-menu window's placement have taken the focus before.
  const int focus_before = SideEffects.focus_requests;
  // The driver's message carries the bare delta in wparam. WM_MOUSEWHEEL has it in the high word
  // and the key flags in the low word, so the Control key held above has to come out as
  // MK_CONTROL.
  EXPECT_EQ(send_message(main, AppState.wheel_message, uintptr_t(-120), MAKELPARAM(30, 40)), 0);
  WindowMessage m;
  // The converted message is posted, not handled on the spot, so it is found in the queue.
  ASSERT_EQ(peek_message(m, nullptr, PM_REMOVE), 1);
  EXPECT_EQ(m.message, WM_MOUSEWHEEL);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wparam), -120);
  EXPECT_EQ(LOWORD(m.wparam), MK_CONTROL);
  EXPECT_EQ(GET_X_LPARAM(m.lparam), 30);
  EXPECT_EQ(SideEffects.focus_requests, focus_before + 1);
  // Without the driver the same id is nobody's.
  AppState.wheel_mode = 2;
  send_message(main, AppState.wheel_message, 120, 0);
  EXPECT_EQ(peek_message(m, nullptr, PM_REMOVE), 0);
}

TEST_F(MainWindowTest, MenuSelectStopsTheSpinAndCloseShutsDown) {
  // spin names the id of the running spin timer, so the two 2s belong together. When kill_timer
  // returns 0 below, the menu message has already ended that timer.
  MainTimers.spin = 2;
  set_timer(main, 2, 50);
  MouseState.cursor_override = 1;
  send_message(main, WM_MENUSELECT, 0, 0);
  EXPECT_EQ(kill_timer(main, 2), 0);  // already gone
  EXPECT_EQ(MouseState.cursor_override, 0);
  // The exit command destroys the window and posts the quit; on a display it saves the
  // display settings.
  static WindowBackend shown;
  // The backend is in place only while the exit command runs, because the display settings are
  // saved on a display alone. It is taken out again before the checks.
  shown.name = "display";
  set_window_backend(&shown);
  send_message(main, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
  set_window_backend(nullptr);
  EXPECT_EQ(is_window(main), 0);
  WindowMessage m;
  // get_message returns 0 for WM_QUIT, and its wparam is the exit code.
  EXPECT_EQ(get_message(m), 0);
  EXPECT_EQ(m.wparam, 0u);
  EXPECT_GE(side_effect_event_index("save-display-settings"), 0);
}

TEST_F(MainWindowTest, TheLoopsAcceleratorsSend104) {
  int got = 0;
  // Slash and question mark come from the same key, VK_OEM_2, without and with Shift, and the
  // accelerator table has an entry for each. They differ here in the character only; the Alt bit
  // in lparam is what the entries' FALT asks for.
  for (uint32_t ch : {uint32_t('/'), uint32_t('?')}) {
    WindowMessage k;
    k.window = main;
    k.message = WM_SYSKEYDOWN;
    k.wparam = VK_OEM_2;
    k.character = ch;
    k.lparam = KF_ALTDOWN_BIT;
    post_input_message(k);
    WindowMessage m;
    // As in a usual message loop, the accelerator gets the message first and translate_message
    // sees only what it refused. Otherwise an accelerator key would also produce a character.
    while (peek_message(m, nullptr, PM_REMOVE))
      if (translate_accelerator(m.window, main_accelerators(), m)) ++got;
      else translate_message(m);
  }
  EXPECT_EQ(got, 2);
}

// ---------------------------------------------------------------------------------------

struct TitleTest : ::testing::Test {
  // The neutral state: nothing loaded, no work, no pause and no alarm, so a title holds just the
  // machine name, the "not selected" text, the three definition file names and the check letters.
  // A test then switches on one part after another.
  void SetUp() override {
    MachineDef.name = "MC-1";
    NcSelection = NcSelectionRecord{};
    CommandLineRequest.work_file.clear();
    DefinitionFiles.ttl_path = "/job/atc.ttl";
    DefinitionFiles.ctl_path = "/job/didov.ctl";
    DefinitionFiles.mtl_path = "/job/tarvo.mtl";
    WorkModel.state = 0;
    DefineSettings.color_mode = 1;
    GridView.mesh_step = 1;
    RunState = RunStateRecord{};
    CheckModes = CheckModesRecord{};
    CutterCompState.radius_interference = 0;
    InterferenceLog.report_state = 0;
    SyncSettings.sync_mode = 0;
    WaitMCodeList.entries[0].m_code = 100;
    AppState.english_ui = 1;
  }
  // SetUp is run again to undo what the test changed, then the values that SetUp itself gives are
  // taken back, so later tests do not inherit them.
  void TearDown() override {
    SetUp();
    MachineDef.name.clear();
    AppState.english_ui = 0;
    DefinitionFiles = DefinitionFilesRecord{};
  }
  // compose_window_title reports through its argument that the present title should stay. Turning
  // that into a marker text lets a test compare one string in either case.
  std::string title() {
    int unchanged = 0;
    std::string t = compose_window_title(unchanged);
    return unchanged ? "<unchanged>" : t;
  }
};

TEST_F(TitleTest, ComposedInBothLanguages) {
  EXPECT_EQ(title(), "MC-1 - Not Selected(atc,didov,tarvo)Check-NNNN");
  AppState.english_ui = 0;
  EXPECT_EQ(title(), "MC-1 - NCデータ未選択(atc,didov,tarvo) 干渉チェック-NNNN");
  AppState.english_ui = 1;
  NcSelection.loaded = 1;
  NcSelection.path = "/nc/part.nc";
  CommandLineRequest.work_file = "/w/block.dmf";
  // A state other than 0 adds the colour part, where color_mode 0 reads "Pen Color" and 1 reads
  // "Cut Color".
  WorkModel.state = 2;
  DefineSettings.color_mode = 0;
  EXPECT_EQ(title(), "MC-1 - part.nc/block.dmf(atc,didov,tarvo) Pen ColorCheck-NNNN");
  DefineSettings.color_mode = 1;
  // The title shows the step less one, so 3 reads "Skip:2"; a step of 1 adds nothing, as the title
  // before shows.
  GridView.mesh_step = 3;
  EXPECT_EQ(title(), "MC-1 - part.nc/block.dmf(atc,didov,tarvo) Cut Color/Skip:2Check-NNNN");
  AppState.english_ui = 0;
  EXPECT_EQ(title(), "MC-1 - part.nc/block.dmf(atc,didov,tarvo) 方向色/粗さ:2 干渉チェック-NNNN");
}

TEST_F(TitleTest, PausedRunsAlarmsWaitsAndCheckLetters) {
  WorkModel.state = 1;
  RunState.resumable = 1;
  const std::string base = "MC-1 - Not Selected(atc,didov,tarvo) Cut Color";
  // The notice belongs to the blink: with pause_blink 0 a paused run has the same title as one
  // that is not paused.
  RunState.pause_blink = 0;
  EXPECT_EQ(title(), base + "Check-NNNN");
  RunState.pause_blink = 1;
  EXPECT_EQ(title(), base + " --- STOP! (G or ESC)Check-NNNN");
  // The flags are added without clearing the earlier ones, which shows their rank: an offset alarm
  // hides an interference, and an interference hides the plain stop.
  InterferenceLog.report_state = 1;
  EXPECT_EQ(title(), base + " --- INTERFERENCE! (G or ESC)Check-NNNN");
  CutterCompState.radius_interference = 1;
  EXPECT_EQ(title(), base + " --- OFFSET ALARM! (G or ESC)Check-NNNN");
  AppState.english_ui = 0;
  CutterCompState.radius_interference = 0;
  EXPECT_EQ(title(), "MC-1 - NCデータ未選択(atc,didov,tarvo) 方向色 --- 干渉! (G or ESC) 干渉チェック-NNNN");
  InterferenceLog.report_state = 0;
  EXPECT_NE(title().find(" --- 停止中! (G or ESC)"), std::string::npos);
  AppState.english_ui = 1;
  // A wait for the wait file of M100 blinks " - M100" on alternate ticks.
  RunState.external_wait = 1;
  // The number comes from entries[wait_index].m_code, which SetUp makes 100. During the wait the
  // file names and the colour part are left out, so the off tick leaves just the machine name and
  // the check letters.
  RunState.wait_index = 0;
  EXPECT_EQ(title(), "MC-1 - M100Check-NNNN");
  RunState.pause_blink = 0;
  EXPECT_EQ(title(), "MC-1Check-NNNN");
  // In "SYNC" or "MAPFILE" a wait leaves the title as it is.
  for (int mode : {1, 2}) {
    SyncSettings.sync_mode = uint8_t(mode);
    EXPECT_EQ(title(), "<unchanged>");
  }
  SyncSettings.sync_mode = 0;
  RunState = RunStateRecord{};
  // Letters for 0 to 3 and an out-of-range 9.
  struct Letters {
    int v;
    const char* expected;
  } letters[] = {{0, "NNNN"}, {1, "YOOO"}, {2, "SCYY"}, {3, "SYSS"}, {9, "SSSS"}};
  for (const Letters& l : letters) {
    CheckModes.rapid = CheckModes.arbor = CheckModes.edge_length = CheckModes.tip = l.v;
    const std::string t = title();
    EXPECT_EQ(t.substr(t.size() - 4), l.expected) << l.v;
  }
}

TEST_F(TitleTest, LongFileTitlesAreCutAtWholeCharacters) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "あ";  // 300 bytes
  // Each character takes 3 bytes, so 126 bytes are 42 of them. The extension falls away with the
  // rest of the 300 bytes, though the 1 asks for it.
  EXPECT_EQ(file_title_of("/nc/" + name + ".nc", 1).size(), 126u);  // 42 whole characters
  EXPECT_EQ(file_title_of("/nc/" + name + ".nc", 1), name.substr(0, 126));
  NcSelection.loaded = 1;
  NcSelection.path = "/nc/" + name;
  // The machine name and " - " take 1003 bytes, which leaves 20 up to the limit of 1023. That
  // holds six 3-byte characters, 18 bytes, but not a seventh, so a cut by bytes alone could split
  // one.
  MachineDef.name = std::string(1000, 'M');
  const std::string t = title();
  EXPECT_LE(t.size(), 1023u);
  EXPECT_EQ(cut_utf8(t, 1023), t);
  // The text is 5 bytes long. Cutting at 4 would leave two bytes of the last character, so the cut
  // moves back to its start at 2.
  EXPECT_EQ(cut_utf8("ab\xE3\x81\x82", 4), "ab");
  EXPECT_EQ(cut_utf8("ab", 4), "ab");
}

TEST(WindowUtilities, MouseInRectFileTitleFolderAndFrame) {
  // Left and top belong to the rectangle, right and bottom do not. The first one, from (10, 20) to
  // (11, 21), therefore holds just the pixel under the cursor.
  PickState.cursor = {10, 20};
  EXPECT_EQ(mouse_in_rect(10, 20, 11, 21), 1);
  EXPECT_EQ(mouse_in_rect(0, 0, 10, 30), 0);   // on the right edge
  EXPECT_EQ(mouse_in_rect(0, 0, 30, 20), 0);   // on the bottom edge
  EXPECT_EQ(mouse_in_rect(11, 0, 30, 30), 0);
  PickState = PickStateRecord{};
  // Only the last dot starts the extension, so "v2" stays in the title; the second argument keeps
  // the extension.
  EXPECT_EQ(file_title_of("/a/b/part.v2.nc", 0), "part.v2");
  EXPECT_EQ(file_title_of("/a/b/part.v2.nc", 1), "part.v2.nc");
  EXPECT_EQ(file_title_of("noext", 0), "noext");
  // The trailing slash is kept, so a file name can be appended directly; a name without a folder
  // gives an empty text.
  EXPECT_EQ(folder_of("/a/b/part.nc"), "/a/b/");
  EXPECT_EQ(folder_of("part.nc"), "");
  // In the rows 75, 175 and 299 the result is 2 and 7 whatever the border. For 65 and 165 x is 3
  // less the border, for 100 and 59 it is 4 less the border, and y is three times x: 65 with
  // border 8 gives 3 - 8 = -5 and -15.
  struct Frame {
    int os, border, x, y;
  } frames[] = {{75, 8, 2, 7},   {175, 3, 2, 7},  {299, 1, 2, 7},  {65, 8, -5, -15},
                {165, 5, -2, -6}, {260, 4, 0, 0}, {69, 2, 0, 0},   {24, 4, 0, 0},
                {100, 8, -4, -12}, {59, 3, 1, 3}};
  for (const Frame& f : frames) {
    // Starting from 99 shows that both values are written even where the adjustment is 0.
    int x = 99, y = 99;
    frame_adjust_for_os(f.os, f.border, x, y);
    EXPECT_EQ(x, f.x) << f.os << " " << f.border;
    EXPECT_EQ(y, f.y) << f.os << " " << f.border;
  }
}

// ---------------------------------------------------------------------------------------

struct PumpTest : MainWindowTest {
  std::vector<unsigned> seen;
  // A window procedure is a plain function without an object, so it reaches the running test
  // through this pointer.
  static PumpTest* self;
  static intptr_t proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
    self->seen.push_back(m);
    return def_window_proc(w, m, wp, lp);
  }
  void* other = nullptr;
  void SetUp() override {
    MainWindowTest::SetUp();
    // Must be set before create_window, since creating a window already sends messages to proc,
    // which uses self.
    self = this;
    WindowSpec window_desc;
    window_desc.proc = proc;
    window_desc.owner = main;
    other = create_window(window_desc);
    AppState.pump_enabled = 1;
    // The pump's last turn is set to now, so a test starts inside the 3 second pause and has to
    // advance the clock before the pump acts.
    PumpState.last_tick = clock_ms();
    seen.clear();
  }
};
PumpTest* PumpTest::self = nullptr;

TEST_F(PumpTest, OneMessageEveryThreeSecondsNeverATimer) {
  post_message(other, WM_USER + 1, 0, 0);
  post_message(other, WM_USER + 2, 0, 0);
  EXPECT_EQ(pump_messages(), 0);  // within 3 s of the last turn
  clock_advance_virtual(3001);
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(pump_messages(), 0);  // twice in 3 s: nothing the second time
  EXPECT_EQ(seen, std::vector<unsigned>{WM_USER + 1});
  // A timer message the pump takes is dropped (and its tick is lost).
  drain();
  seen.clear();
  set_timer(other, 9, 10);
  clock_advance_virtual(3001);
  // The result is 1 because a message was taken, even though none reached the window; seen is what
  // tells the difference.
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_TRUE(seen.empty());
  // A negative difference (a wrapped counter) counts as passed.
  post_message(other, WM_USER + 3, 0, 0);
  // Without this the timer, long due, could offer the pump another tick in place of the posted
  // message.
  kill_timer(other, 9);
  PumpState.last_tick = clock_ms() + 50000;
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(seen, std::vector<unsigned>{WM_USER + 3});
  // Switched off, it never takes its turn.
  AppState.pump_enabled = 0;
  clock_advance_virtual(100000);
  EXPECT_EQ(pump_messages(), 0);
}

TEST_F(PumpTest, OldSystemsAndTheOldImeOnlyKeepTheQueueMoving) {
  // Both conditions are needed for dispatching: a build of at least 19041 and the new IME. The
  // first two rows each miss one of them.
  struct Case {
    int build, ime_new;
    bool dispatched;
  } cases[] = {{19040, 1, false}, {19045, 0, false}, {19041, 1, true}};
  for (const Case& c : cases) {
    seen.clear();
    AppState.os_build = c.build;
    DefineSettings.ime_version_new = c.ime_new;
    post_message(other, WM_USER + 4, 0, 0);
    // The pump's turn in the row before starts a new pause, so the clock has to move on for each
    // row.
    clock_advance_virtual(3001);
    EXPECT_EQ(pump_messages(), 1);
    EXPECT_EQ(seen.size(), c.dispatched ? 1u : 0u) << c.build;
    WindowMessage m;
    EXPECT_EQ(peek_message(m, nullptr, PM_REMOVE), 0);  // removed either way
  }
}

TEST_F(PumpTest, CloseAndDropsWaitForTheLoop) {
  post_message(main, WM_CLOSE, 0, 0);
  clock_advance_virtual(3001);
  // The pump reports a message taken, but the close is put aside in DeferredMessages instead of
  // being dispatched.
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(is_window(main), 1);  // not destroyed under the work that pumps
  drop_files(main, {"/tmp/a b.nc"}, 1, 1);
  clock_advance_virtual(3001);
  EXPECT_EQ(pump_messages(), 1);
  // Deferred messages keep their order of arrival, so the close is at 0 and the drop at 1. The
  // drop's wparam is a handle to the file list, which must stay valid until the window gets the
  // message.
  ASSERT_EQ(DeferredMessages.kept.size(), 2u);
  EXPECT_EQ(drag_query_file(DeferredMessages.kept[1].wparam, 0), "/tmp/a b.nc");
  // The loop posts them again once the work has returned.
  EXPECT_EQ(repost_deferred_messages(), 2);
  WindowMessage m;
  ASSERT_EQ(peek_message(m, nullptr, PM_REMOVE), 1);
  EXPECT_EQ(m.message, WM_CLOSE);
  ASSERT_EQ(peek_message(m, nullptr, PM_REMOVE), 1);
  EXPECT_EQ(m.message, WM_DROPFILES);
  // Handling the drop releases its file list, so the count for the same handle is 0 afterwards.
  dispatch_message(m);
  EXPECT_EQ(drag_query_file_count(m.wparam), 0);  // finished by the window
}

// Exit chosen while long work pumps is a request to close, as the frame's close is: the
// pump neither carries it out under the work (which still draws on the window) nor drops it
// with the messages it only keeps moving (an old IME); the loop closes the window once the
// work has returned.
TEST_F(PumpTest, ExitWaitsForTheLoopAsTheCloseDoes) {
  for (const int ime_new : {1, 0}) {
    SCOPED_TRACE(ime_new ? "new IME" : "old IME");
    DefineSettings.ime_version_new = ime_new;
    DeferredMessages = DeferredMessagesRecord{};
    // The first round ends with the window destroyed, so the second needs a new one.
    if (!is_window(main)) make_main();
    // Puts the pump's last turn at now, so both rounds start with the same 3 second wait.
    PumpState.last_tick = clock_ms();
    WindowMessage exit;
    exit.window = main;
    exit.message = WM_COMMAND;
    exit.wparam = MAKEWPARAM(kCmdExit, 0);
    post_input_message(exit);  // as the menu's choice
    clock_advance_virtual(3001);
    EXPECT_EQ(pump_messages(), 1);
    ASSERT_EQ(is_window(main), 1);  // not destroyed under the work that pumps
    // Exactly one message was put aside. It is queued again as the same command, and drain, in the
    // place of the loop, lets the window carry it out.
    EXPECT_EQ(repost_deferred_messages(), 1);
    drain();
    EXPECT_EQ(is_window(main), 0);  // the loop carried it out
  }
}

// ---------------------------------------------------------------------------------------

TEST(MenuResources, MainMenuPositionsAndGreyItems) {
  side_effects_reset();
  void* bar = load_menu_template(main_menu_template());
  const std::vector<std::string> popups{"NCデータ(&N)", "被切削材(&W)", "加工(&R)",
                                        "設定ファイル(&T)", "表示制御(&P)", "オプション(&O)",
                                        "出力(&A)", "ヘルプ(&H)"};
  ASSERT_EQ(get_menu_item_count(bar), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(get_menu_item_text(bar, unsigned(i), MF_BYPOSITION), popups[size_t(i)]);
  // An id of 0 marks a separator. An item that opens a submenu has no command id, so it answers
  // MENU_POPUP_ID instead.
  struct Pos {
    int popup, position;
    unsigned id;
  } positions[] = {{0, 0, kCmdSelectNc},
                   {0, 1, kCmdSelectNcAndWork},
                   {0, 2, kCmdVerifyReport},
                   {1, 0, kCmdLoadWork},
                   {1, 1, kCmdLoadSwing},
                   {1, 2, kCmdLoadReverse},
                   {1, 3, kCmdDefineWorkTwoPoints},
                   {1, 7, 0},
                   {1, 8, kCmdMergeModel},
                   {1, 9, kCmdRotateWork},
                   {1, 10, kCmdMoveWork},
                   {1, 11, kCmdOffsetWork},
                   {1, 12, kCmdXyzCutWork},
                   {1, 13, kCmdThinWork},
                   {2, 4, kCmdFastSkipMachining},
                   {2, 5, kCmdFastResultMachining},
                   {2, 6, 0},
                   {2, 18, kCmdControlPoint},
                   {2, 19, kCmdRadiusOffsets},
                   {5, 5, MENU_POPUP_ID},
                   {6, 0, kCmdPaintPathOutput},
                   {7, 0, kCmdHelp}};
  for (const Pos& p : positions)
    EXPECT_EQ(get_menu_item_id(get_sub_menu(bar, p.popup), p.position), p.id)
        << p.popup << ":" << p.position;
  EXPECT_EQ(get_menu_item_text(get_sub_menu(get_sub_menu(bar, 5), 5), 0, MF_BYPOSITION),
            "&1：「C」ｷｰ(ﾊﾞｯｸｱｯﾌﾟ)有効,NC検索可能");
  // These commands are grey in the template itself, before anything is loaded. The enabled
  // kCmdSelectNc below shows that the flag is not simply set on everything.
  for (unsigned id : {kCmdVerifyReport, kCmdEditor, kCmdRealMachining, kCmdSkipMachining,
                      kCmdResultMachining, kCmdToolTipPath, kCmdCommandPointPath,
                      kCmdFastSkipMachining, kCmdFastResultMachining, kCmdOptimisedOutput})
    EXPECT_EQ(get_menu_state(bar, id, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << id;
  EXPECT_EQ(get_menu_state(bar, kCmdSelectNc, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // Every command id appears once.
  std::vector<unsigned> ids;
  for (const MenuTemplateItem& t : main_menu_template())
    if (!(t.flags & (MF_POPUP | MF_SEPARATOR))) ids.push_back(t.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  side_effects_reset();
}

TEST(MenuResources, ToolPopupAcceleratorsStringAndIcon) {
  side_effects_reset();
  void* popup = load_popup_menu_template(tool_popup_template());
  // Eleven commands with a separator between each two make 11 + 10 = 21 entries. Command i is
  // therefore at position 2 * i, its separator at 2 * i + 1, and the last command has none after
  // it.
  ASSERT_EQ(get_menu_item_count(popup), 21);
  const unsigned ids[] = {257, 250, 248, 251, 252, 261, 254, 249, 255, 256, 253};
  const int bitmaps[] = {228, 154, 264, 155, 150, 260, 149, 270, 151, 152, 153};
  for (int i = 0; i < 11; ++i) {
    MenuItem it;
    ASSERT_EQ(get_menu_item(popup, unsigned(2 * i), MF_BYPOSITION, it), 1);
    EXPECT_EQ(it.id, ids[i]);
    EXPECT_EQ(it.bitmap, bitmaps[i]);
    // Only the sixth command carries the break flag, which starts a second column with a dividing
    // line.
    EXPECT_EQ((it.flags & MF_MENUBARBREAK) != 0, i == 5);
    if (i < 10) {
      EXPECT_EQ(get_menu_item_id(popup, 2 * i + 1), 0u);
    }
  }
  ASSERT_EQ(main_accelerators().size(), 2u);
  for (const Accelerator& a : main_accelerators()) {
    EXPECT_EQ(a.command, kCmdVersion);
    // With FALT alone and no virtual-key flag, an entry is matched by its character, which is why
    // TheLoopsAcceleratorsSend104 fills in the character of the key message.
    EXPECT_EQ(a.flags, FALT);
  }
  EXPECT_EQ(load_string_resource(109), "QUARVE");
  EXPECT_EQ(load_string_resource(110), "");
  EXPECT_EQ(main_icon().width, 32);
  side_effects_reset();
}

}  // namespace
