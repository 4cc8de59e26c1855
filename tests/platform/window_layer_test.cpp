// The window layer without a display: queue order, sends, paint and timer synthesis, the
// idle close, accelerators, menus, modal loops, dialogs and drops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/command_ids.h"

namespace {

struct Seen {
  void* window;
  unsigned message;
  uintptr_t wparam;
  intptr_t lparam;
};
std::vector<Seen> g_seen;
int g_nested_depth = 0;

intptr_t recording_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  g_seen.push_back({w, m, wp, lp});
  if (m == WM_USER + 1 && g_nested_depth < 3) {
    ++g_nested_depth;
    return 10 + send_message(w, WM_USER + 1, wp, lp);
  }
  if (m == WM_USER + 1) return 0;
  if (m == WM_DESTROY) post_quit_message(7);
  return def_window_proc(w, m, wp, lp);
}

std::vector<unsigned> messages_seen() {
  std::vector<unsigned> out;
  for (const Seen& s : g_seen) out.push_back(s.message);
  return out;
}

struct WindowLayerTest : ::testing::Test {
  void* main = nullptr;
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 1000);
    g_seen.clear();
    g_nested_depth = 0;
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = recording_proc;
    window_desc.accept_files = 1;
    main = create_window(window_desc);
    show_window(main, SW_SHOWNORMAL);
    validate_window(main);
    g_seen.clear();
  }
  void TearDown() override {
    side_effects_reset();
    clock_use_virtual(false);
  }
  // Takes messages without waiting and dispatches them; returns what was taken.
  std::vector<unsigned> drain() {
    std::vector<unsigned> taken;
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE)) {
      taken.push_back(m.message);
      if (m.message == WM_QUIT) break;
      translate_message(m);
      dispatch_message(m);
    }
    return taken;
  }
};

TEST_F(WindowLayerTest, PostedInFifoOrderThenQuitPaintAndTimer) {
  set_timer(main, 3, 10);
  clock_advance_virtual(50);
  invalidate_window(main);
  invalidate_window(main);  // two invalidations, one paint
  post_quit_message(4);
  post_message(main, WM_USER + 5, 1, 0);
  post_message(main, WM_USER + 6, 2, 0);
  WindowMessage key;
  key.window = main;
  key.message = WM_KEYDOWN;
  key.wparam = 'A';
  post_input_message(key);
  post_message(main, WM_USER + 7, 3, 0);
  WindowMessage m;
  std::vector<unsigned> order;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(get_message(m), 1);
    order.push_back(m.message);
  }
  EXPECT_EQ(order, (std::vector<unsigned>{WM_USER + 5, WM_USER + 6, WM_KEYDOWN, WM_USER + 7}));
  EXPECT_EQ(get_message(m), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wparam, 4u);
  ASSERT_EQ(get_message(m), 1);
  EXPECT_EQ(m.message, WM_PAINT);
  dispatch_message(m);  // the default procedure validates
  ASSERT_EQ(get_message(m), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wparam, 3u);
  EXPECT_EQ(peek_message(m, nullptr, PM_REMOVE), 0);
}

TEST_F(WindowLayerTest, SendIsADirectNestedCall) {
  EXPECT_EQ(send_message(main, WM_USER + 1, 0, 0), 30);
  EXPECT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(send_message(nullptr, WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(post_message(reinterpret_cast<void*>(0x10), WM_USER, 0, 0), 0);
}

TEST_F(WindowLayerTest, PaintOnlyOnAnEmptyQueue) {
  invalidate_window(main);
  post_message(main, WM_USER, 0, 0);
  EXPECT_EQ(drain(), (std::vector<unsigned>{WM_USER, WM_PAINT}));
  // A minimised window has a 0 x 0 client and is not painted.
  show_window(main, SW_MINIMIZE);
  Rect r;
  get_client_rect(main, r);
  EXPECT_EQ(r.width(), 0);
  EXPECT_EQ(r.height(), 0);
  invalidate_window(main);
  EXPECT_TRUE(drain().empty());
  show_window(main, SW_RESTORE);
  get_client_rect(main, r);
  EXPECT_EQ(r.width(), 1024);
  EXPECT_EQ(r.height(), 768);
}

TEST_F(WindowLayerTest, TimersFloorLatenessRearmAndKill) {
  // A 10 ms timer serviced after a second gives one WM_TIMER.
  set_timer(main, 1, 10);
  clock_advance_virtual(1000);
  EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER});
  EXPECT_EQ(kill_timer(main, 1), 1);
  // Periods 0 and 1 act as 10.
  for (unsigned period : {0u, 1u}) {
    set_timer(main, 2, period);
    clock_advance_virtual(9);
    EXPECT_TRUE(drain().empty()) << period;
    clock_advance_virtual(1);
    EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER}) << period;
    EXPECT_EQ(kill_timer(main, 2), 1);
  }
  // Re-arming replaces the period and the due time.
  set_timer(main, 1, 500);
  clock_advance_virtual(100);
  EXPECT_TRUE(drain().empty());
  clock_advance_virtual(400);
  EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER});
  EXPECT_EQ(kill_timer(main, 1), 1);
  EXPECT_EQ(kill_timer(main, 1), 0);
  EXPECT_EQ(kill_timer(main, 99), 0);
}

// A timer with its own procedure: its dispatch calls that procedure with the timer's window
// and id, never the window's procedure; a thread timer (no window) fires the same way.
TEST_F(WindowLayerTest, ATimerProcedureTakesTheDispatch) {
  static std::vector<Seen> fired;
  fired.clear();
  const TimerProc proc = [](void* w, unsigned m, uintptr_t id, int64_t) {
    fired.push_back({w, m, id, 0});
  };
  set_timer(main, 4, 50, proc);
  const uintptr_t thread_timer = set_timer(nullptr, 0, 70, proc);
  ASSERT_NE(thread_timer, 0u);
  clock_advance_virtual(50);
  EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER});
  clock_advance_virtual(20);
  EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER});
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].window, main);
  EXPECT_EQ(fired[0].message, unsigned(WM_TIMER));
  EXPECT_EQ(fired[0].wparam, 4u);
  EXPECT_EQ(fired[1].window, nullptr);
  EXPECT_EQ(fired[1].wparam, thread_timer);
  EXPECT_TRUE(g_seen.empty());
  // Set again without a procedure, the window's procedure has it.
  set_timer(main, 4, 50);
  kill_timer(nullptr, thread_timer);
  clock_advance_virtual(50);
  EXPECT_EQ(drain(), std::vector<unsigned>{WM_TIMER});
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(messages_seen(), std::vector<unsigned>{WM_TIMER});
}

TEST_F(WindowLayerTest, AWaitJumpsToTheNextTimerAndIdleCloses) {
  set_timer(main, 1, 250);
  const int64_t t0 = clock_ms();
  WindowMessage m;
  ASSERT_EQ(get_message(m), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(clock_ms() - t0, 250);
  kill_timer(main, 1);
  // Nothing queued, no timer, no modal loop: WM_CLOSE to the main window, whose default
  // handling destroys it; WM_DESTROY posts the quit.
  ASSERT_EQ(get_message(m), 1);
  EXPECT_EQ(m.message, WM_CLOSE);
  EXPECT_EQ(m.window, main);
  dispatch_message(m);
  EXPECT_EQ(is_window(main), 0);
  EXPECT_EQ(get_message(m), 0);
  EXPECT_EQ(m.wparam, 7u);
}

TEST_F(WindowLayerTest, PositionChangeSendsMoveThenSize) {
  move_window(main, 10, 20, 816, 639, 1);
  const auto seen = messages_seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], WM_WINDOWPOSCHANGED);
  EXPECT_EQ(seen[1], WM_MOVE);
  EXPECT_EQ(seen[2], WM_SIZE);
  EXPECT_EQ(g_seen[2].wparam, SIZE_RESTORED);
  EXPECT_EQ(LOWORD(uintptr_t(g_seen[2].lparam)), 800);
  EXPECT_EQ(HIWORD(uintptr_t(g_seen[2].lparam)), 600);
  EXPECT_EQ(get_window_surface(main)->width, 800);
}

TEST_F(WindowLayerTest, KeyTableDownAndPressedSinceTheLastQuery) {
  WindowMessage m;
  m.window = main;
  m.message = WM_KEYDOWN;
  m.wparam = VK_F5;
  post_input_message(m);
  EXPECT_EQ(uint16_t(get_async_key_state(VK_F5)), 0x8001u);
  EXPECT_EQ(uint16_t(get_async_key_state(VK_F5)), 0x8000u);
  m.message = WM_KEYUP;
  post_input_message(m);
  EXPECT_EQ(get_async_key_state(VK_F5), 0);
  // A tap between two queries still shows in bit 0; mouse buttons alike.
  m.message = WM_LBUTTONDOWN;
  m.wparam = MK_LBUTTON;
  post_input_message(m);
  m.message = WM_LBUTTONUP;
  post_input_message(m);
  EXPECT_EQ(get_async_key_state(VK_LBUTTON), 1);
  EXPECT_EQ(get_async_key_state(VK_LBUTTON), 0);
  // The run's pause read counts such a tap once; "down now" does not; a forgotten press is
  // gone without a read.
  m.wparam = VK_CONTROL;
  for (int forget : {0, 1}) {
    SCOPED_TRACE(forget);
    m.message = WM_KEYDOWN;
    post_input_message(m);
    m.message = WM_KEYUP;
    post_input_message(m);
    if (forget) forget_key_press(VK_CONTROL);
    EXPECT_EQ(key_down_or_tapped(VK_CONTROL), forget ? 0 : 1);
    EXPECT_EQ(key_down_or_tapped(VK_CONTROL), 0);
  }
  m.message = WM_KEYDOWN;
  post_input_message(m);
  m.message = WM_KEYUP;
  post_input_message(m);
  EXPECT_EQ(key_is_down(VK_CONTROL), 0);
}

// A request to close a window waits as a key press does, for work that takes no messages:
// the user's close of the frame and the choice of the menu's close command count until
// their message is taken; the program's own WM_CLOSE or Exit, another item and another
// window's close do not.
TEST_F(WindowLayerTest, ACloseRequestCountsUntilItsMessageIsTaken) {
  set_menu(main, load_menu_template({{0, MF_POPUP, 0, "&File"},
                                     {1, MF_STRING, 105, "E&xit"},
                                     {1, MF_STRING, 100, "&Open"}}));
  set_close_command(105);
  WindowSpec other_desc;
  other_desc.class_name = "OTHER";
  other_desc.proc = recording_proc;
  void* other = create_window(other_desc);
  struct Case {
    const char* what;
    std::function<void()> ask;
    int counts;
  } cases[] = {
      {"frame close", [&] { window_close_requested(main); }, 1},
      {"close command chosen", [&] { choose_menu_item(main, 105); }, 1},
      {"another item chosen", [&] { choose_menu_item(main, 100); }, 0},
      {"the program's WM_CLOSE", [&] { post_message(main, WM_CLOSE, 0, 0); }, 0},
      {"the program's Exit", [&] { post_message(main, WM_COMMAND, 105, 0); }, 0},
      {"another window's close", [&] { window_close_requested(other); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.ask();
    EXPECT_EQ(close_requested(main), c.counts);
    WindowMessage m;
    ASSERT_EQ(peek_message(m, nullptr, PM_NOREMOVE), 1);
    EXPECT_EQ(close_requested(main), c.counts);  // a look leaves it waiting
    ASSERT_EQ(peek_message(m, nullptr, PM_REMOVE), 1);
    EXPECT_EQ(close_requested(main), 0);
  }
  // Two requests wait until both are taken, also by a box's loop that drops them as input
  // to its disabled owner: nothing stale is left for a later run.
  window_close_requested(main);
  choose_menu_item(main, 105);
  EXPECT_EQ(close_requested(main), 1);
  SideEffects.box_open_ms = 10;
  EXPECT_EQ(message_box("text", "caption", MB_OK), IDOK);
  EXPECT_EQ(close_requested(main), 0);
  EXPECT_EQ(is_window(main), 1);
}

TEST_F(WindowLayerTest, AcceleratorsTakeAltSlashAndAltQuestionMark) {
  const std::vector<Accelerator> table{{FALT, '?', kCmdVersion}, {FALT, '/', kCmdVersion}};
  struct Case {
    unsigned message;
    uint32_t character;
    bool alt;
    bool gives_version;
  } cases[] = {{WM_SYSKEYDOWN, '/', true, true},
               {WM_SYSKEYDOWN, '?', true, true},
               {WM_KEYDOWN, '/', false, false},
               {WM_KEYDOWN, '?', false, false},
               {WM_SYSKEYDOWN, 'd', true, false}};
  for (const Case& c : cases) {
    g_seen.clear();
    WindowMessage k;
    k.window = main;
    k.message = c.message;
    k.wparam = VK_OEM_2;
    k.character = c.character;
    if (c.alt) k.lparam = KF_ALTDOWN_BIT;
    post_input_message(k);
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE)) {
      if (translate_accelerator(m.window, table, m)) continue;
      translate_message(m);
      dispatch_message(m);
    }
    bool got = false;
    for (const Seen& s : g_seen)
      if (s.message == WM_COMMAND && LOWORD(s.wparam) == kCmdVersion) got = true;
    EXPECT_EQ(got, c.gives_version) << c.character;
  }
}

TEST_F(WindowLayerTest, MenusByIdAndPositionAndChoices) {
  const std::vector<MenuTemplateItem> items{
      {0, MF_POPUP, 0, "&File"},    {1, MF_STRING, 100, "&Open"}, {1, MF_SEPARATOR, 0, ""},
      {1, MF_POPUP, 0, "&More"},    {2, MF_GRAYED, 101, "Grey"},  {2, MF_MENUBREAK, 102, "B"},
      {0, MF_POPUP, 0, "&Tools"},   {1, MF_BITMAP, 103, "", 228}};
  void* bar = load_menu_template(items);
  set_menu(main, bar);
  ASSERT_EQ(get_menu_item_count(bar), 2);
  void* file = get_sub_menu(bar, 0);
  EXPECT_EQ(get_menu_item_id(file, 0), 100u);
  EXPECT_EQ(get_menu_item_id(file, 1), 0u);
  EXPECT_EQ(get_menu_item_id(file, 2), MENU_POPUP_ID);
  EXPECT_EQ(get_menu_item_id(file, 3), MENU_NOT_FOUND);
  EXPECT_EQ(get_menu_state(bar, 102, MF_BYCOMMAND) & MF_MENUBREAK, MF_MENUBREAK);
  MenuItem bmp;
  ASSERT_EQ(get_menu_item(bar, 103, MF_BYCOMMAND, bmp), 1);
  EXPECT_EQ(bmp.bitmap, 228);
  // Insert by position, replace a text, grey by position.
  insert_menu(file, 0, MF_BYPOSITION | MF_STRING, 99, "First");
  EXPECT_EQ(get_menu_item_id(file, 0), 99u);
  EXPECT_EQ(set_menu_item_text(bar, 100, MF_BYCOMMAND, "Open file"), 1);
  EXPECT_EQ(get_menu_item_text(file, 1, MF_BYPOSITION), "Open file");
  EXPECT_EQ(enable_menu_item_by(file, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  // A greyed item sends nothing; an enabled one queues WM_COMMAND as input.
  EXPECT_EQ(choose_menu_item(main, 99), 0);
  EXPECT_EQ(choose_menu_item(main, 101), 0);
  EXPECT_EQ(choose_menu_item(main, 555), 0);
  EXPECT_EQ(choose_menu_item(main, 100), 1);
  menu_opened(main, file, 0);
  drain();
  const auto seen = messages_seen();
  EXPECT_EQ(seen, (std::vector<unsigned>{WM_COMMAND, WM_INITMENUPOPUP, WM_MENUSELECT}));
  EXPECT_EQ(LOWORD(g_seen[0].wparam), 100);
}

TEST_F(WindowLayerTest, ABoxLoopRunsTimersAndDropsInput) {
  set_timer(main, 1, 10);
  WindowMessage k;
  k.window = main;
  k.message = WM_KEYDOWN;
  k.wparam = 'G';
  post_input_message(k);
  post_message(main, WM_USER + 9, 0, 0);
  SideEffects.box_open_ms = 35;
  EXPECT_EQ(message_box("text", "caption", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  const auto seen = messages_seen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_KEYDOWN), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_USER + 9), 1);
  EXPECT_GE(std::count(seen.begin(), seen.end(), WM_TIMER), 1);
  EXPECT_EQ(is_window_enabled(main), 1);
}

constexpr int kEdit = 1001, kCheck = 1002;
intptr_t test_dialog_proc(void* d, unsigned m, uintptr_t wp, intptr_t) {
  if (m == WM_INITDIALOG) {
    set_dlg_item_text(d, kEdit, "12.5");
    return 1;
  }
  if (m == WM_COMMAND && LOWORD(wp) == IDOK) {
    end_dialog(d, 40 + is_dlg_button_checked(d, kCheck) +
                      (get_dlg_item_text(d, kEdit) == "7" ? 100 : 0));
    return 1;
  }
  if (m == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

TEST_F(WindowLayerTest, ADialogOfATemplateInitialisesAndEnds) {
  DialogTemplate t;
  t.id = 9001;
  t.caption = "Test";
  t.cx = 200;
  t.cy = 100;
  t.controls = {{CONTROL_EDIT, kEdit, "", 10, 10, 50, 12, 0},
                {CONTROL_CHECKBOX, kCheck, "check", 10, 30, 50, 12, 0},
                {CONTROL_DEFBUTTON, IDOK, "OK", 10, 60, 40, 14, 0}};
  register_dialog_template(t);
  std::string seen_text;
  SideEffects.dialog_idle = [&](void* d) {
    seen_text = get_dlg_item_text(d, kEdit);
    edit_dlg_item(d, kEdit, "7");
    click_dlg_item(d, kCheck);
    click_dlg_item(d, IDOK);
  };
  EXPECT_EQ(dialog_box(9001, main, test_dialog_proc), 141);
  EXPECT_EQ(seen_text, "12.5");
  // Control rectangles are in dialog units scaled to pixels.
  Rect r{10, 10, 60, 22};
  map_dialog_rect(r);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.bottom, 35);
  // Without an idle hook the dialog ends with the scripted result.
  SideEffects.dialog_idle = nullptr;
  SideEffects.scripted_dialog_results = {2};
  EXPECT_EQ(dialog_box(9001, main, test_dialog_proc), 2);
}

// A dialog opens over its owner, centred on it, and never beyond the desktop's edges; a
// dialog without an owner opens in the middle of the desktop.
TEST_F(WindowLayerTest, ADialogOpensCentredOnItsOwnerInsideTheDesktop) {
  DialogTemplate t;
  t.id = 9002;
  t.caption = "Centred";
  t.x = t.y = 20;  // not a position: the owner decides
  t.cx = 200;
  t.cy = 100;
  register_dialog_template(t);
  Rect desk;
  get_desktop_rect(desk);
  // Where it lands: centred on the owner (or the desktop), or against the desktop's
  // top-left or bottom-right corner.
  enum Expect { kCentred, kTopLeft, kBottomRight };
  struct Case {
    const char* name;
    int x, y, w, h;  // the owner's frame; w 0 for no owner
    Expect expect;
  };
  const Case cases[] = {
      {"middle", 300, 200, 800, 600, kCentred},
      {"off the left and top", -700, -500, 800, 600, kTopLeft},
      {"off the right and bottom", desk.right - 100, desk.bottom - 50, 800, 600, kBottomRight},
      {"no owner", 0, 0, 0, 0, kCentred},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* owner = nullptr;
    if (c.w > 0) {
      owner = main;
      move_window(main, c.x, c.y, c.w, c.h, 0);
    }
    void* d = create_dialog(9002, owner, test_dialog_proc);
    ASSERT_NE(d, nullptr);
    Rect r, o = desk;
    get_window_rect(d, r);
    if (owner) get_window_rect(owner, o);
    switch (c.expect) {
      case kCentred:
        EXPECT_LE(std::abs((r.left + r.right) - (o.left + o.right)), 1);
        EXPECT_LE(std::abs((r.top + r.bottom) - (o.top + o.bottom)), 1);
        break;
      case kTopLeft:
        EXPECT_EQ(r.left, desk.left);
        EXPECT_EQ(r.top, desk.top);
        break;
      case kBottomRight:
        EXPECT_EQ(r.right, desk.right);
        EXPECT_EQ(r.bottom, desk.bottom);
        break;
    }
    destroy_window(d);
  }
}

// A dialog that logs what its procedure receives.
std::vector<std::string> g_log;
intptr_t logging_dialog_proc(void* d, unsigned m, uintptr_t wp, intptr_t lp) {
  switch (m) {
    case WM_INITDIALOG:
      tab_insert_item(d, 30, 0, "one");
      tab_insert_item(d, 30, 1, "two");
      return 1;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lp);
      std::string line = "notify " + std::to_string(h->idFrom) + " " + std::to_string(h->code);
      if (h->code == UDN_DELTAPOS)
        line += " " + std::to_string(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta);
      else
        line += " sel " + std::to_string(tab_get_selection(d, 30));
      g_log.push_back(line);
      return 1;
    }
    case WM_COMMAND:
      g_log.push_back("command " + std::to_string(LOWORD(wp)) + " " +
                      std::to_string(HIWORD(wp)));
      if (LOWORD(wp) == IDOK) end_dialog(d, 5);
      if (LOWORD(wp) == IDCANCEL) end_dialog(d, 6);
      if (LOWORD(wp) == 40) {
        // A nested dialog runs its own step list inside this handler.
        g_log.push_back("nested " + std::to_string(dialog_box(9003, d, logging_dialog_proc)));
      }
      return 1;
    case WM_LBUTTONDOWN:
      g_log.push_back("press " + std::to_string(GET_X_LPARAM(lp)));
      return 1;
    case WM_PAINT: g_log.push_back("paint"); return 0;
    default: return 0;
  }
}

TEST_F(WindowLayerTest, ScriptedStepsReachTheProcedureOneByOne) {
  using namespace dialog_script;
  DialogTemplate t;
  t.id = 9002;
  t.cx = 200;
  t.cy = 100;
  t.controls = {{CONTROL_EDIT, 10, "", 10, 10, 50, 12, 0, DC_GROUP},
                {CONTROL_RADIO, 21, "a", 10, 30, 50, 12, 0, DC_GROUP},
                {CONTROL_RADIO, 22, "b", 10, 42, 50, 12, 0, 0},
                {CONTROL_RADIO, 23, "c", 10, 54, 50, 12, 0, DC_GROUP},
                {CONTROL_TAB, 30, "", 70, 10, 100, 14, 0, DC_GROUP},
                {CONTROL_UPDOWN, 31, "", 70, 30, 10, 14, 0, 0},
                {CONTROL_BUTTON, 40, "nested", 70, 50, 40, 14, 0, 0},
                {CONTROL_EDIT, 41, "", 70, 70, 40, 12, 0, DC_DISABLED},
                {CONTROL_STATIC, 42, "", 70, 90, 40, 12, 0, DC_HIDDEN, 0x0000FF}};
  register_dialog_template(t);
  t.id = 9003;
  register_dialog_template(t);
  g_log.clear();
  script_dialog(9002, {type(10, "abcdefghij"), click(21), click(23), click(22), tab(30, 1),
                       tab(30, 1), spin(31, 1), spin(31, -1), mouse(WM_LBUTTONDOWN, 7, 8),
                       paint(), click(40), read(21), ok()});
  script_dialog(9003, {read(10)});  // nothing left: IDCANCEL through the procedure
  EXPECT_EQ(dialog_box(9002, main, logging_dialog_proc), 5);
  const std::vector<std::string> expected = {
      "paint",  // shown after WM_INITDIALOG
      "command 10 768", "command 10 512", "command 21 0", "command 23 0", "command 22 0",
      "notify 30 -552 sel 0", "notify 30 -551 sel 1", "notify 31 -722 1", "notify 31 -722 -1",
      "press 7", "paint", "command 40 0", "paint", "command 2 0", "nested 6", "command 1 0"};
  EXPECT_EQ(g_log, expected);
  const DialogRecord& r = last_dialog(9002);
  EXPECT_EQ(r.read(21).checked, 0);  // 22 took the mark of its group
  EXPECT_EQ(r.control(22).checked, 1);
  EXPECT_EQ(r.control(23).checked, 1);  // a group of its own
  EXPECT_EQ(r.control(30).selection, 1);
  EXPECT_EQ(r.control(41).enabled, 0);
  EXPECT_EQ(r.control(42).visible, 0);
  EXPECT_EQ(last_dialog(9003).result, 6);
  EXPECT_TRUE(SideEffects.dialog_step_failures.empty());

  // Steps on a disabled or hidden control fail and cancel the dialog; reads are bounded.
  for (const DialogStep& bad : {type(41, "1"), click(42), tab(99, 0)}) {
    g_log.clear();
    SideEffects.dialog_step_failures.clear();
    script_dialog(9002, {bad, ok()});
    EXPECT_EQ(dialog_box(9002, main, logging_dialog_proc), IDCANCEL);
    EXPECT_EQ(SideEffects.dialog_step_failures.size(), 1u);
  }
  SideEffects.dialog_step_failures.clear();
  void* d = create_dialog(9002, main, nullptr);
  set_dlg_item_text(d, 10, "abcdefghij");
  EXPECT_EQ(get_dlg_item_text(d, 10, 4), "abcd");
  EXPECT_EQ(set_window_topmost(d, 1), 1);
  EXPECT_EQ(is_window_topmost(d), 1);
  ControlState s;
  get_control_state(get_dlg_item(d, 42), s);
  EXPECT_EQ(s.fill, 0x0000FF);
  destroy_window(d);
  // No list and no scripted result: Cancel.
  g_log.clear();
  EXPECT_EQ(dialog_box(9002, main, logging_dialog_proc), 6);
}

TEST_F(WindowLayerTest, DroppedPathsAreDataAsDropped) {
  const std::vector<std::string> paths{"/tmp/加工 データ/part one.nc", "/tmp/a;b $(x).dmf"};
  ASSERT_EQ(drop_files(main, paths, 5, 6), 1);
  WindowMessage m;
  ASSERT_EQ(peek_message(m, nullptr, PM_REMOVE), 1);
  EXPECT_EQ(m.message, WM_DROPFILES);
  ASSERT_EQ(drag_query_file_count(m.wparam), 2);
  EXPECT_EQ(drag_query_file(m.wparam, 0), paths[0]);
  EXPECT_EQ(drag_query_file(m.wparam, 1), paths[1]);
  EXPECT_EQ(drag_query_file(m.wparam, 2), "");
  int x = 0, y = 0;
  EXPECT_EQ(drag_query_point(m.wparam, x, y), 1);
  EXPECT_EQ(x, 5);
  drag_finish(m.wparam);
  EXPECT_EQ(drag_query_file_count(m.wparam), 0);
  drag_accept_files(main, 0);
  EXPECT_EQ(drop_files(main, paths, 5, 6), 0);
}

}  // namespace

namespace {

// A window moved with its own window rectangle keeps its client, whatever frame the display
// gives the main window (a menu bar included) and whether the toolkit reports a frame around
// this window or none (no window manager).
TEST_F(WindowLayerTest, AMoveWithItsOwnRectangleKeepsTheClient) {
  static WindowBackend flat, barred;
  flat.frame_size = [](int& dx, int& dy) { dx = dy = 0; };
  barred.frame_size = [](int& dx, int& dy) {
    dx = 0;
    dy = 76;
  };
  struct Case {
    const char* name;
    const WindowBackend* backend;
    int kind;
    int extra_w, extra_h;  // the frame the toolkit reports around the client
  } cases[] = {
      {"no frame, dialog without decorations", &flat, WINDOW_DIALOG, 0, 0},
      {"no frame, decorated dialog", &flat, WINDOW_DIALOG, 8, 30},
      {"menu bar frame, dialog without decorations", &barred, WINDOW_DIALOG, 0, 0},
      {"menu bar frame, decorated dialog", &barred, WINDOW_DIALOG, 8, 30},
      {"menu bar frame, top-level window without decorations", &barred, WINDOW_TOP_LEVEL, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_window_backend(c.backend);
    WindowSpec desc;
    desc.kind = c.kind;
    desc.owner = main;
    int dx = 0, dy = 0;
    get_frame_size(dx, dy);
    desc.width = 660 + dx;
    desc.height = 200 + dy;
    void* w = create_window(desc);
    ASSERT_NE(w, nullptr);
    Rect client;
    get_client_rect(w, client);
    EXPECT_EQ(client.width(), 660);
    EXPECT_EQ(client.height(), 200);
    window_geometry_changed(w, Rect{100, 50, 100 + 660 + c.extra_w, 50 + 200 + c.extra_h}, 660,
                            200, 0);
    for (int move = 0; move < 2; ++move) {
      Rect r;
      get_window_rect(w, r);
      move_window(w, 300 + move, 400, r.width(), r.height(), 0);
      get_client_rect(w, client);
      EXPECT_EQ(client.width(), 660);
      EXPECT_EQ(client.height(), 200);
    }
    // The client's origin sits inside the window's own frame.
    int x = 0, y = 0;
    client_to_screen(w, x, y);
    EXPECT_EQ(x, 301 + c.extra_w / 2);
    EXPECT_EQ(y, 400 + c.extra_h - c.extra_w / 2);
    // Minimised and restored: the same client again.
    show_window(w, SW_MINIMIZE);
    show_window(w, SW_RESTORE);
    get_client_rect(w, client);
    EXPECT_EQ(client.width(), 660);
    EXPECT_EQ(client.height(), 200);
    destroy_window(w);
    set_window_backend(nullptr);
  }
}

}  // namespace

namespace {

std::vector<Rect> g_scheduled, g_presented;

// What is drawn on a window's surface outside a paint is shown at the next look at the
// toolkit's events (a key poll, a wait), once; a paint shows its rectangle and whatever
// was drawn besides it; a hidden window shows nothing.
TEST_F(WindowLayerTest, DrawingOnASurfaceIsShownAtTheNextLookAtEvents) {
  static WindowBackend shows;
  shows.schedule_present = [](void*, const Rect& r) { g_scheduled.push_back(r); };
  shows.present = [](void*, const Rect& r) { g_presented.push_back(r); };
  shows.poll_events = [] {};
  shows.wait_events = [](int) { return 0; };
  g_scheduled.clear();
  g_presented.clear();
  set_window_backend(&shows);
  auto same = [](const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };

  Surface* s = get_window_surface(main);
  ASSERT_NE(s, nullptr);
  ASSERT_GT(s->width, 60);
  fill_rect(*s, 10, 20, 30, 25, 0xFFFF0000u);
  set_pixel(*s, 40, 8, 0xFFFF0000u);
  EXPECT_TRUE(g_scheduled.empty());
  get_async_key_state(VK_ESCAPE);
  ASSERT_EQ(g_scheduled.size(), 1u);
  EXPECT_TRUE(same(g_scheduled[0], Rect{10, 8, 41, 25}));
  clock_advance_virtual(20);
  get_async_key_state(VK_ESCAPE);
  EXPECT_EQ(g_scheduled.size(), 1u);  // nothing new drawn

  fill_rect(*s, 0, 0, 5, 5, 0xFF00FF00u);
  WindowMessage m;
  peek_message(m, nullptr, PM_NOREMOVE);
  ASSERT_EQ(g_scheduled.size(), 2u);
  EXPECT_TRUE(same(g_scheduled[1], Rect{0, 0, 5, 5}));

  const Rect corner{0, 0, 10, 10};
  invalidate_rect(main, &corner);
  PaintInfo paint;
  Surface* ps = begin_paint(main, paint);
  fill_rect(*ps, 50, 50, 60, 60, 0xFF0000FFu);
  end_paint(main, paint);
  ASSERT_EQ(g_presented.size(), 1u);
  EXPECT_TRUE(same(g_presented[0], Rect{0, 0, 60, 60}));
  clock_advance_virtual(20);
  get_async_key_state(VK_ESCAPE);
  EXPECT_EQ(g_scheduled.size(), 2u);  // the paint showed it already

  show_window(main, SW_HIDE);
  fill_rect(*s, 0, 0, 5, 5, 0xFF00FF00u);
  clock_advance_virtual(20);
  get_async_key_state(VK_ESCAPE);
  EXPECT_EQ(g_scheduled.size(), 2u);
  set_window_backend(nullptr);
}

}  // namespace
