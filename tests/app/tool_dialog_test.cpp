// The tool display dialog (214) headless: its layout, the turns by pot clicks, the wheel,
// "1-st" and the held turn cells on the virtual clock, the spindle change and its guards,
// the buttons, the strip it paints and the close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_state.h"
#include "app/start_up_services.h"
#include "app/tool_dialog.h"
#include "app/window_geometry.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "resources/resources.h"
#include "view/tool_display.h"
#include "view/view_fixture.h"

namespace {

// Builds a tool table text with pockets 1 to 20, each holding a ball tool, but leaves out pocket
// 7. That gap gives the tests an undefined pocket in the middle of a full magazine, which the
// spindle change must refuse.
std::string twenty_pockets() {
  std::string t = "I1\n";
  for (int p = 1; p <= 20; ++p)
    if (p != 7) t += "MAGAZINE " + std::to_string(p) + " BALL 10,20\n LENGTH 50\n";
  return t;
}

// Gives each test an open dialog over a loaded 20-pocket table, with a main window as its owner.
// The dialog works on global records, so a test sets them directly and reads the outcome from the
// same records, and TearDown puts back what the tests changed. A test that destroys the dialog has
// to create another before it sends more messages.
class ToolDialogTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    // On the virtual clock the waits of a turn can be measured exactly, so the tests compare
    // elapsed milliseconds for equality.
    clock_use_virtual(true, 1000);
    DefineSettings.sound = 1;
    dir.write("tools.ttl", twenty_pockets());
    // The path has to be set before load_tool_table, which takes no argument and finds the table
    // through this record.
    DefinitionFiles.ttl_path = dir.path + "/tools.ttl";
    ASSERT_EQ(alloc_tool_table(), 1);
    ASSERT_EQ(load_tool_table(), 1);
    WindowSpec main_desc;
    main_desc.class_name = "QUARVE";
    AppWindows.main_window = create_window(main_desc);
    AppWindows.main_menu = load_menu_template(main_menu_template());
    // Set to 1 so that the close test can see it fall to 0.
    SaveSettings.view_t = 1;
    dialog = create_tool_display_window(AppWindows.main_window);
    ASSERT_NE(dialog, nullptr);
    AppWindows.tool_dialog = dialog;
  }
  void TearDown() override {
    clock_use_virtual(false);
    side_effects_reset();
    ToolWindowLayout = {};
    ToolDialogState = {};
    RunState = {};
    AppWindows = {};
    ViewTest::TearDown();
  }
  // Sends a press and a release at the same client point. On a turn cell the press makes one step
  // and the release ends the hold before any repeat falls due, so one click moves one pocket.
  void click(int x, int y) {
    send_message(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    send_message(dialog, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static int centre_x(const PanelRect& r) { return (r.left + r.right) / 2; }
  static int centre_y(const PanelRect& r) { return (r.top + r.bottom) / 2; }
  void click(const PanelRect& r) { click(centre_x(r), centre_y(r)); }
  // Counts the recorded sounds that match in both name and mode. The mode matters because
  // "toolchg" is played with SoundMode::wait for a spindle change but with SoundMode::once when
  // another table is read.
  int sounds_named(const std::string& name, int mode) {
    int n = 0;
    for (const auto& s : SideEffects.sounds)
      if (s.name == name && s.mode == mode) ++n;
    return n;
  }
  void* dialog = nullptr;
};

// The pots form a loop lying on its side: 0 to 4 run from right to left along the top, 5 sits at
// the left end at mid height, and 6 to 10 run back to the right along the bottom. Neighbours in a
// row are 61 pixels apart: pot 4 starts at 596 - 4 * 61 = 352, and pot 5 at 352 - 61 = 291. The
// turn tests rely on this numbering.
TEST_F(ToolDialogTest, LayoutOfTheClient) {
  Rect c;
  get_client_rect(dialog, c);
  EXPECT_EQ(c.width(), 660);
  EXPECT_EQ(c.height(), 200);
  const ToolWindowLayoutRecord& l = ToolWindowLayout;
  auto eq = [](const PanelRect& r, int a, int b, int cc, int d) {
    return r.left == a && r.top == b && r.right == cc && r.bottom == d;
  };
  EXPECT_TRUE(eq(l.silhouette, 5, 5, 128, 195));
  EXPECT_TRUE(eq(l.pots[0], 596, 5, 655, 84));
  EXPECT_TRUE(eq(l.pots[4], 352, 5, 411, 84));
  EXPECT_TRUE(eq(l.pots[5], 291, 61, 350, 140));
  EXPECT_TRUE(eq(l.pots[6], 352, 116, 411, 195));
  EXPECT_TRUE(eq(l.pots[10], 596, 116, 655, 195));
  EXPECT_TRUE(eq(l.turn_forward, 417, 87, 468, 114));
  EXPECT_TRUE(eq(l.turn_back, 356, 87, 407, 114));
  EXPECT_EQ(get_window_title(dialog).empty(), false);
}

// The three buttons lie inside the 660 x 200 client, in their order, 5 pixels above its
// bottom, whatever size the display's dialog font gives a dialog unit.
TEST_F(ToolDialogTest, ButtonsInsideTheClientForAnyDialogFont) {
  // These are static because the window layer is given their addresses and uses them until
  // set_window_backend(nullptr).
  static WindowBackend small_font, large_font;
  small_font.dialog_base_units = [](int& x, int& y) { x = 5, y = 11; };
  large_font.dialog_base_units = [](int& x, int& y) { x = 8, y = 18; };
  // The fixture's dialog was laid out before these backends were set, so it is destroyed here and
  // made anew at the end under the default backend.
  destroy_window(dialog);
  for (const WindowBackend* b : {&small_font, &large_font}) {
    set_window_backend(b);
    void* d = create_tool_display_window(AppWindows.main_window);
    ASSERT_NE(d, nullptr);
    Rect client;
    get_client_rect(d, client);
    // Holds the right edge of the previous button, starting from the client's left edge. Requiring
    // each button to begin at or after it checks the order and rules out overlap in one
    // comparison.
    int left = 0;
    for (int id : {kToolFirstButton, kToolEditorButton, kToolChangeButton}) {
      ControlState s;
      ASSERT_TRUE(get_control_state(get_dlg_item(d, id), s));
      EXPECT_GE(s.rect.left, left) << id;
      EXPECT_LE(s.rect.right, client.right) << id;
      EXPECT_EQ(s.rect.bottom, client.bottom - 5) << id;
      EXPECT_GT(s.rect.height(), 0) << id;
      left = s.rect.right;
    }
    destroy_window(d);
  }
  set_window_backend(nullptr);
  dialog = create_tool_display_window(AppWindows.main_window);
  AppWindows.tool_dialog = dialog;
}

// Docked beside the main window the companions keep the clients they were made with, whether
// the display reports a frame around them or none, and whatever the main window's frame
// (its menu bar included) is.
TEST_F(ToolDialogTest, DockingKeepsTheCompanionClients) {
  static WindowBackend flat, barred;
  flat.frame_size = [](int& dx, int& dy) { dx = dy = 0; };
  barred.frame_size = [](int& dx, int& dy) {
    dx = 0;
    dy = 76;
  };
  struct Case {
    const char* name;
    const WindowBackend* backend;
    int extra_w, extra_h;  // the frame reported around each companion's client
  } cases[] = {
      {"no frame, companions without decorations", &flat, 0, 0},
      {"menu bar frame, companions without decorations", &barred, 0, 0},
      {"menu bar frame, decorated companions", &barred, 6, 28},
  };
  destroy_window(dialog);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_window_backend(c.backend);
    void* tools = create_tool_display_window(AppWindows.main_window);
    void* menu = create_command_menu_window(AppWindows.main_window);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(menu, nullptr);
    // The menu's client size is noted before any docking, since it has no fixed expected value
    // here, unlike the 660 x 200 of the tool dialog.
    Rect made;
    get_client_rect(menu, made);
    for (void* w : {tools, menu}) {
      Rect client, frame;
      get_client_rect(w, client);
      get_window_rect(w, frame);
      // Plays the part of a display that reports its frame after the window was created. With the
      // extra 6 and 28 the tool dialog's 660 x 200 client is reported inside a 666 x 228 frame,
      // while the client size passed along stays the same.
      window_geometry_changed(w,
                              Rect{frame.left, frame.top, frame.left + client.width() + c.extra_w,
                                   frame.top + client.height() + c.extra_h},
                              client.width(), client.height(), 0);
    }
    AppWindows.tool_dialog = tools;
    AppWindows.command_menu = menu;
    // The recorded sizes come from the window rectangle, not the client. Docking must not take
    // such an outer size for a client size, or a decorated companion would grow by its frame.
    for (void* w : {tools, menu}) {
      Rect r;
      get_window_rect(w, r);
      (w == tools ? AppWindows.tool_dialog_width : AppWindows.command_menu_width) = r.width();
      (w == tools ? AppWindows.tool_dialog_height : AppWindows.command_menu_height) = r.height();
    }
    SaveSettings.view_p = SaveSettings.view_t = 1;
    move_window(AppWindows.main_window, 20, 30, 1000, 700, 1);
    on_main_move(AppWindows.main_window);
    Rect client;
    get_client_rect(tools, client);
    EXPECT_EQ(client.width(), 660);
    EXPECT_EQ(client.height(), 200);
    get_client_rect(menu, client);
    EXPECT_EQ(client.width(), made.width());
    EXPECT_EQ(client.height(), made.height());
    destroy_window(tools);
    destroy_window(menu);
    // The handles are cleared with their windows, so that the next case does not start with
    // handles of destroyed ones.
    AppWindows.tool_dialog = AppWindows.command_menu = nullptr;
    set_window_backend(nullptr);
  }
}

// Pocket numbers wrap within 1 to 20, so one back from 1 is 20 and one on from 20 is 1. Pot i
// moves the selection by i - 5: pot 0 goes from 10 to 5, pot 10 from 5 to 10, and pot 6 from 10 to
// 11. The undefined pocket 7 still counts as a step on the way.
TEST_F(ToolDialogTest, TurnsByCellsPotsAndWheel) {
  const ToolWindowLayoutRecord& l = ToolWindowLayout;
  CurrentTool.selected_number = 1;
  click(l.turn_back);
  EXPECT_EQ(CurrentTool.selected_number, 20);
  EXPECT_EQ(NcModalState.tool, 20);
  click(l.turn_forward);
  EXPECT_EQ(CurrentTool.selected_number, 1);
  // Pot 0: five back with 100 ms after each; pot 10: five on.
  CurrentTool.selected_number = 10;
  int64_t t0 = clock_ms();
  click(l.pots[0]);
  EXPECT_EQ(CurrentTool.selected_number, 5);
  EXPECT_EQ(clock_ms() - t0, 500);
  click(l.pots[10]);
  EXPECT_EQ(CurrentTool.selected_number, 10);
  click(l.pots[6]);
  EXPECT_EQ(CurrentTool.selected_number, 11);
  struct Wheel {
    int delta, moved;
  };
  // A full wheel notch is 120, so 360 gives three steps and 240 two. A smaller delta still makes
  // one whole step: 100 goes one on and -60 one back. Zero counts as one back, so 10 becomes 9.
  for (Wheel w : {Wheel{360, 3}, Wheel{240, 2}, Wheel{100, 1}, Wheel{-60, -1}, Wheel{0, -1}}) {
    CurrentTool.selected_number = 10;
    send_message(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(w.delta)), 0);
    EXPECT_EQ(CurrentTool.selected_number, 10 + w.moved) << w.delta;
  }
  // Silhouette clicks cycle the modes.
  for (int want : {1, 2, 0}) {
    click(l.silhouette);
    EXPECT_EQ(ToolWindowLayout.mode, want);
  }
}

// From 15 the way on to 1 takes 6 steps and the way back 14, so it turns forward through 20. From
// 8 the way back takes 7 steps and the way on 13, so it turns backward. Each step takes 50 ms,
// half the wait of a pot click, and the elapsed time shows which way was taken.
TEST_F(ToolDialogTest, FirstButtonTurnsTheShorterWay) {
  CurrentTool.selected_number = 15;
  // No pocket has this number, so the 1 expected later can only have been written by the turn.
  NcModalState.tool = 99;
  int64_t t0 = clock_ms();
  send_message(dialog, WM_COMMAND, MAKEWPARAM(kToolFirstButton, BN_CLICKED), 0);
  EXPECT_EQ(CurrentTool.selected_number, 1);
  EXPECT_EQ(NcModalState.tool, 1);
  EXPECT_EQ(clock_ms() - t0, 6 * 50);  // 16, 17, 18, 19, 20, 1
  CurrentTool.selected_number = 8;
  t0 = clock_ms();
  send_message(dialog, WM_COMMAND, MAKEWPARAM(kToolFirstButton, BN_CLICKED), 0);
  EXPECT_EQ(CurrentTool.selected_number, 1);
  EXPECT_EQ(clock_ms() - t0, 7 * 50);
}

// Holding the cell steps at once on the press, again after 100 ms and then every 50 ms. The first
// pass ends the hold by a release, the second by moving off the cell with the button still down.
TEST_F(ToolDialogTest, HeldTurnCellRepeatsUntilReleaseOrLeaving) {
  const ToolWindowLayoutRecord& l = ToolWindowLayout;
  for (int leave = 0; leave <= 1; ++leave) {
    CurrentTool.selected_number = 1;
    const int64_t start = clock_ms();
    send_message(dialog, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(centre_x(l.turn_forward), centre_y(l.turn_forward)));
    // Starts with 0 for the step made by the press itself, which took the selection from 1 to 2
    // before the loop begins.
    std::vector<int64_t> steps{0};
    int last = CurrentTool.selected_number;
    WindowMessage m;
    // 21 ticks of 10 ms end at 210 ms, after the repeat at 200 and before one at 250 could come.
    // The selection is then 5.
    for (int k = 0; k < 21; ++k) {
      // Repeats arrive through the message queue, so time has to move first and the queue be
      // emptied after it. Ticks of 10 ms let each step be seen at its own time.
      clock_advance_virtual(10);
      while (peek_message(m, nullptr, PM_REMOVE)) dispatch_message(m);
      if (CurrentTool.selected_number != last) {
        steps.push_back(clock_ms() - start);
        last = CurrentTool.selected_number;
      }
    }
    EXPECT_EQ(steps, (std::vector<int64_t>{0, 100, 150, 200})) << leave;
    if (leave) send_message(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 150));
    else send_message(dialog, WM_LBUTTONUP, 0, MAKELPARAM(centre_x(l.turn_forward), 100));
    EXPECT_EQ(ToolDialogState.turn, 0);
    // Another 500 ms would bring ten more repeats if the hold were still active.
    for (int k = 0; k < 10; ++k) {
      clock_advance_virtual(50);
      while (peek_message(m, nullptr, PM_REMOVE)) dispatch_message(m);
    }
    EXPECT_EQ(CurrentTool.selected_number, 5) << leave;
  }
}

TEST_F(ToolDialogTest, SpindleChangeInTheMiddlePotAndItsGuards) {
  const PanelRect mid = ToolWindowLayout.pots[5];
  CurrentTool.selected_number = 4;
  WorkModel.state = 1;
  SideEffects.events.clear();
  click(mid);
  EXPECT_EQ(CurrentTool.number, 4);
  EXPECT_EQ(sounds_named("toolchg", int(SoundMode::wait)), 1);
  EXPECT_NE(std::find(SideEffects.events.begin(), SideEffects.events.end(), "view:redraw_tool"),
            SideEffects.events.end());
  // The profile left by the click is kept, then built again by a direct call for the same pocket
  // and pitch. Equal bytes show that the dialog sets the tool just as set_current_tool does.
  const ToolProfileRecord after = ToolProfile;
  set_current_tool(4, 0, WorkModel.pitch);
  EXPECT_EQ(std::memcmp(&after, &ToolProfile, sizeof after), 0);
  // Again, or on an undefined pocket, a plug-in tool, a paused run or a run: nothing.
  SideEffects.sounds.clear();
  // Pocket 4 is still selected and is now in the spindle as well, so this click has nothing to
  // change.
  click(mid);
  struct Guard {
    int pocket, plugin, resumable, run_mode;
  };
  // Each row breaks one condition. Pocket 5 is defined and differs from the spindle's 4, so in its
  // rows the refusal can only come from the flag or run mode set there.
  for (Guard g : {Guard{7, 0, 0, kRunIdle}, Guard{5, 1, 0, kRunIdle}, Guard{5, 0, 1, kRunIdle},
                  Guard{5, 0, 0, kRunReal}}) {
    CurrentTool.selected_number = g.pocket;
    CurrentTool.from_plugin = g.plugin;
    RunState.resumable = g.resumable;
    RunState.run_mode = g.run_mode;
    click(mid);
    EXPECT_EQ(CurrentTool.number, 4) << g.pocket;
    CurrentTool.from_plugin = 0;
    RunState = {};
  }
  // Sounds have been collected since before the repeated click, so this covers that click and all
  // the guard rows.
  EXPECT_TRUE(SideEffects.sounds.empty());
}

TEST_F(ToolDialogTest, StripOfPotsAndAPaintInARun) {
  Surface* s = get_window_surface(dialog);
  ASSERT_NE(s, nullptr);
  const ToolWindowLayoutRecord& l = ToolWindowLayout;
  // Samples 2 pixels inside the pot's top left corner, where the background colour shows: grey for
  // the pot of the spindle tool, else black.
  auto corner = [&](int i) { return get_pixel(*s, l.pots[size_t(i)].left + 2, l.pots[size_t(i)].top + 2); };
  // White below the top 12 rows marks a pot that shows its tool. The pot of the tool in the
  // spindle has none, as its tool is not in the magazine.
  auto has_white = [&](int i) {
    const PanelRect& r = l.pots[size_t(i)];
    for (int y = r.top + 12; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (get_pixel(*s, x, y) == rgb(255, 255, 255)) return true;
    return false;
  };
  // Pot i shows the selected pocket plus i - 5, wrapped. With 1 selected, pot 4 shows pocket 20;
  // with 3 selected further down, pocket 1 has moved to pot 3 and takes the grey with it.
  CurrentTool.number = CurrentTool.selected_number = 1;
  paint_tool_window(3);
  EXPECT_EQ(corner(5), rgb(128, 128, 128));  // the spindle tool's pot
  EXPECT_FALSE(has_white(5));
  EXPECT_TRUE(has_white(4));     // pocket 20
  EXPECT_EQ(corner(2), rgb(0, 0, 0));  // pocket 7 is not defined
  CurrentTool.selected_number = 3;
  paint_tool_window(2);
  EXPECT_TRUE(has_white(5));
  EXPECT_EQ(corner(3), rgb(128, 128, 128));  // pocket 1, in the spindle
  // A paint during a run leaves the run's tool exactly as it was.
  RunState.run_mode = kRunReal;
  set_current_tool(1, 0, 0.5);
  // Changed by hand after the tool was set, so the profile differs from what was built. A paint
  // that built the profile again without restoring it could then be noticed by the byte
  // comparison.
  ToolProfile.tool_clearance_margin = 0.25;
  const ToolProfileRecord profile = ToolProfile;
  const ToolRecord tool = CurrentTool.tool;
  paint_tool_window(3);
  EXPECT_EQ(std::memcmp(&profile, &ToolProfile, sizeof profile), 0);
  EXPECT_EQ(tool.defined, CurrentTool.tool.defined);
  EXPECT_EQ(tool.type, CurrentTool.tool.type);
  // Compares the run of members from diameter to edge_length, with 4 bytes added to take in
  // edge_length itself. What is covered depends on the member order of ToolRecord, so moving
  // members there changes this check.
  EXPECT_EQ(std::memcmp(&tool.diameter, &CurrentTool.tool.diameter,
                        offsetof(ToolRecord, edge_length) - offsetof(ToolRecord, diameter) + 4), 0);
  // A plug-in's tool: every pot grey.
  RunState = {};
  // With a plug-in's tool the pocket numbers no longer decide the colour, and all eleven pots turn
  // grey.
  CurrentTool.from_plugin = 1;
  paint_tool_window(2);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(corner(i), rgb(128, 128, 128)) << i;
  CurrentTool.from_plugin = 0;
}

TEST_F(ToolDialogTest, EditorOpensTheArborFileThenTheTableAndChangeReadsAnother) {
  ExecEditorSettings.ttl_editor = "/bin/true";
  DefinitionFiles.atl_path = dir.path + "arbor.atl";
  DefinitionFiles.atl_state = 1;
  SideEffects.spawns.clear();
  send_message(dialog, WM_COMMAND, MAKEWPARAM(kToolEditorButton, BN_CLICKED), 0);
  // Both files are opened by one click, and the order of the two spawns is part of the check.
  ASSERT_EQ(SideEffects.spawns.size(), 2u);
  EXPECT_EQ(SideEffects.spawns[0].program, "/bin/true");
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{DefinitionFiles.atl_path});
  EXPECT_EQ(SideEffects.spawns[1].args, std::vector<std::string>{DefinitionFiles.ttl_path});
  // "Change": another table is read, the title and the dialog follow, "toolchg" plays.
  dir.write("other.ttl", "I1\nMAGAZINE 1 FLAT 6,20 \"OTHER\"\n LENGTH 40\n");
  // Stands in for the user's choice in the file dialog, which takes its answer from this list.
  SideEffects.scripted_file_names = {dir.path + "other.ttl"};
  SideEffects.sounds.clear();
  send_message(dialog, WM_COMMAND, MAKEWPARAM(kToolChangeButton, BN_CLICKED), 0);
  EXPECT_EQ(DefinitionFiles.ttl_path, dir.path + "other.ttl");
  EXPECT_EQ(ToolTable.tools[1].diameter, 6.0f);
  // The title begins with the quoted name of pocket 1, the only tool in the new table.
  EXPECT_EQ(get_window_title(dialog).substr(0, 5), "OTHER");
  EXPECT_EQ(sounds_named("toolchg", int(SoundMode::once)), 1);
  // Not under a paused run.
  RunState.resumable = 1;
  // An opened dialog would take this name from the list, so a list still holding one entry proves
  // the refusal came before the dialog.
  SideEffects.scripted_file_names = {DefinitionFiles.ttl_path};
  send_message(dialog, WM_COMMAND, MAKEWPARAM(kToolChangeButton, BN_CLICKED), 0);
  EXPECT_EQ(SideEffects.scripted_file_names.size(), 1u);  // no dialog opened
}

// A pending notice is cleared by either route, a paint through the message system or a direct
// repaint_tool_window call. Closing then has to bring the saved setting, the menu check and the
// window handle into line together.
TEST_F(ToolDialogTest, NoticesAndClose) {
  RunState.tool_window_notice = 2;
  // update_window paints only when part of the window is invalid, so the window is invalidated
  // first.
  invalidate_window(dialog);
  update_window(dialog);
  EXPECT_EQ(RunState.tool_window_notice, 0);
  RunState.tool_window_notice = 1;
  repaint_tool_window();
  EXPECT_EQ(RunState.tool_window_notice, 0);
  send_message(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(SaveSettings.view_t, 0);
  EXPECT_EQ(menu_item_checked(kCmdToolDisplayDialog), 0);
  EXPECT_EQ(AppWindows.tool_dialog, nullptr);
  // The fixture's own copy of the handle is not cleared by the close, which lets it be used here
  // to ask whether the window still exists.
  EXPECT_FALSE(is_window(dialog));
}

}  // namespace
