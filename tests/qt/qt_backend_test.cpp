// The Qt backend on the offscreen platform: what the user does arrives as our messages, in
// our vocabulary, and only from our own dispatch; what we paint is what the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScreen>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/environment_report.h"
#include "app/start_up_services.h"
#include "platform/canvas.h"
#include "platform/pictures.h"
#include "platform/print.h"
#include "resources/resources.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt_backend.h"
#include "platform/qt/qt_widgets.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "support/temp_dir.h"

namespace {

std::vector<WindowMessage> g_seen;  // what the test window's procedure received
uint32_t g_fill = 0xFFFF0000u;      // what it paints

intptr_t test_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  WindowMessage m;
  m.window = w;
  m.message = msg;
  m.wparam = wp;
  m.lparam = lp;
  g_seen.push_back(m);
  if (msg == WM_PAINT) {
    PaintInfo p;
    if (Surface* s = begin_paint(w, p)) fill_rect(*s, 0, 0, s->width, s->height, g_fill);
    end_paint(w, p);
    return 0;
  }
  if (msg == WM_CLOSE) return 0;  // kept: the tests look at the window afterwards
  return def_window_proc(w, msg, wp, lp);
}

// Takes and dispatches every message there is, as the main loop does.
void drain() {
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

std::vector<WindowMessage> seen(unsigned message) {
  std::vector<WindowMessage> out;
  for (const WindowMessage& m : g_seen)
    if (m.message == message) out.push_back(m);
  return out;
}

class QtBackend : public testing::Test {
 protected:
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    g_seen.clear();
    g_fill = 0xFFFF0000u;
    menu = load_menu_template({
        {0, MF_POPUP, 0, "&File"},
        {1, 0, 100, "&Open"},
        {1, MF_GRAYED, 101, "&Save"},
        {1, MF_SEPARATOR, 0, ""},
        {1, MF_POPUP, 0, "&Recent"},
        {2, 0, 110, "one"},
        {0, MF_POPUP, 0, "&View"},
        {1, MF_CHECKED, 200, "&Grid"},
    });
    WindowSpec window_desc;
    window_desc.class_name = "TEST";
    window_desc.proc = test_proc;
    window_desc.x = 10;
    window_desc.y = 10;
    window_desc.width = 640;
    window_desc.height = 480;
    window_desc.menu = menu;
    window_desc.accept_files = 1;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    show_window(window, SW_SHOW);
    top = static_cast<TopWindow*>(native_of(window)->top.data());
    view = native_of(window)->view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    view->setFocus();
    drain();
    g_seen.clear();
  }
  void TearDown() override { side_effects_reset(); }

  // The Qt action of a command id in the window's menu bar, or null.
  QAction* action(unsigned id) {
    const QList<QAction*> bar = top->menuBar()->actions();
    std::vector<QAction*> todo(bar.begin(), bar.end());
    while (!todo.empty()) {
      QAction* a = todo.back();
      todo.pop_back();
      if (a->menu())
        for (QAction* s : a->menu()->actions()) todo.push_back(s);
      else if (!a->isSeparator() && a->data().toUInt() == id)
        return a;
    }
    return nullptr;
  }

  void* menu = nullptr;
  void* window = nullptr;
  TopWindow* top = nullptr;
  SurfaceView* view = nullptr;
};

// A timer whose work takes longer than its period (a view spin whose paints are slow on a
// loaded machine) is due again whenever the loop looks for a message: the toolkit's input is
// read all the same, so the window's close, a key or a menu's Exit is never kept out by it.
void slow_tick(void*, unsigned, uintptr_t, int64_t) { clock_advance_virtual(25); }

TEST_F(QtBackend, InputIsReadWhileATimerIsAlwaysDue) {
  clock_use_virtual(true, clock_ms());
  ASSERT_NE(set_timer(window, 7, 10, slow_tick), 0u);
  clock_advance_virtual(10);  // due at the loop's first look
  QCoreApplication::postEvent(top, new QCloseEvent);  // as the window manager's close
  QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                  QStringLiteral("a")));
  int timers = 0;
  bool closed = false, key = false;
  for (int i = 0; i < 200 && !(closed && key); ++i) {
    WindowMessage m;
    ASSERT_EQ(get_message(m), 1);
    timers += m.message == WM_TIMER;
    closed = closed || m.message == WM_CLOSE;
    key = key || (m.message == WM_KEYDOWN && m.wparam == 'A');
    dispatch_message(m);
  }
  kill_timer(window, 7);
  clock_use_virtual(false);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(key);
  EXPECT_LT(timers, 10);  // read within a few ticks, not after the loop gave up
}

TEST_F(QtBackend, KeysArriveWithTheirVirtualKeyCodes) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int vk;
  } cases[] = {
      {Qt::Key_F5, Qt::NoModifier, 0x74},        {Qt::Key_A, Qt::NoModifier, 0x41},
      {Qt::Key_5, Qt::KeypadModifier, 0x65},     {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
      {Qt::Key_0, Qt::KeypadModifier, 0x60},     {Qt::Key_9, Qt::KeypadModifier, 0x69},
      {Qt::Key_5, Qt::NoModifier, '5'},          {Qt::Key_Plus, Qt::NoModifier, VK_OEM_PLUS},
      {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS}, {Qt::Key_At, Qt::NoModifier, VK_OEM_3},
      {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE}, {Qt::Key_Pause, Qt::ControlModifier, VK_CANCEL},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    QTest::keyClick(view, c.key, c.modifiers);
    drain();
    bool down = false, up = false;
    for (const WindowMessage& m : g_seen) {
      down = down || (m.message == WM_KEYDOWN && int(m.wparam) == c.vk);
      up = up || (m.message == WM_KEYUP && int(m.wparam) == c.vk && (m.lparam & KF_UP_BIT));
    }
    EXPECT_TRUE(down && up) << "Qt key 0x" << std::hex << c.key << " to VK 0x" << c.vk;
    EXPECT_FALSE(get_async_key_state(c.vk) & 0x8000);
  }
  // The character comes with the key: "a" is WM_CHAR 'a' right after the key.
  g_seen.clear();
  QTest::keyClick(view, Qt::Key_A);
  drain();
  ASSERT_EQ(seen(WM_CHAR).size(), 1u);
  EXPECT_EQ(seen(WM_CHAR)[0].wparam, uintptr_t('a'));
}

TEST_F(QtBackend, AltKeysAreSystemKeysAndReachTheAccelerators) {
  // Alt+D is not the D key.
  QTest::keyClick(view, Qt::Key_D, Qt::AltModifier);
  drain();
  EXPECT_TRUE(seen(WM_KEYDOWN).empty());
  bool sys_d = false;
  for (const WindowMessage& m : seen(WM_SYSKEYDOWN))
    sys_d = sys_d || (m.wparam == 'D' && (m.lparam & KF_ALTDOWN_BIT));
  EXPECT_TRUE(sys_d);

  // Alt+"?" and Alt+"/" become kCmdVersion through the accelerator table; "/" alone not.
  const std::vector<Accelerator> table{{FALT, '?', kCmdVersion}, {FALT, '/', kCmdVersion}};
  auto commands_of = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    g_seen.clear();
    QTest::keyClick(view, key, modifiers);
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE)) {
      translate_message(m);
      if (!translate_accelerator(window, table, m)) dispatch_message(m);
    }
    int n = 0;
    for (const WindowMessage& c : seen(WM_COMMAND)) n += LOWORD(c.wparam) == kCmdVersion ? 1 : 0;
    return n;
  };
  EXPECT_EQ(commands_of(Qt::Key_Question, Qt::AltModifier | Qt::ShiftModifier), 1);
  EXPECT_EQ(commands_of(Qt::Key_Slash, Qt::AltModifier), 1);
  EXPECT_EQ(commands_of(Qt::Key_Slash, Qt::NoModifier), 0);
}

TEST_F(QtBackend, HeldKeyRepeatsWithoutFalseReleases) {
  // X11 reports a held key as auto-repeat release and press pairs.
  auto send = [&](QEvent::Type type, bool repeat) {
    QKeyEvent e(type, Qt::Key_W, Qt::NoModifier, "w", repeat);
    QApplication::sendEvent(view, &e);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
  }
  EXPECT_TRUE(get_async_key_state('W') & 0x8000);
  send(QEvent::KeyRelease, false);
  drain();
  const auto downs = seen(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 4u);
  EXPECT_FALSE(downs[0].lparam & KF_REPEAT_BIT);
  for (size_t i = 1; i < downs.size(); ++i) EXPECT_TRUE(downs[i].lparam & KF_REPEAT_BIT);
  EXPECT_EQ(seen(WM_KEYUP).size(), 1u);
  EXPECT_FALSE(get_async_key_state('W') & 0x8000);
}

TEST_F(QtBackend, ButtonsAndMovesCarryClientCoordinatesAndFlags) {
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  QTest::mouseClick(view, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 7));
  drain();
  const auto ldown = seen(WM_LBUTTONDOWN), lup = seen(WM_LBUTTONUP);
  ASSERT_EQ(ldown.size(), 1u);
  ASSERT_EQ(lup.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(ldown[0].lparam), 30);
  EXPECT_EQ(GET_Y_LPARAM(ldown[0].lparam), 40);
  EXPECT_EQ(ldown[0].wparam, uintptr_t(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(lup[0].lparam), 30);
  EXPECT_EQ(lup[0].wparam, 0u);
  const auto rdown = seen(WM_RBUTTONDOWN);
  ASSERT_EQ(rdown.size(), 1u);
  EXPECT_EQ(rdown[0].wparam, uintptr_t(MK_RBUTTON | MK_SHIFT));
  EXPECT_EQ(GET_Y_LPARAM(rdown[0].lparam), 7);

  QMouseEvent move(QEvent::MouseMove, QPointF(12, 34), view->mapToGlobal(QPointF(12, 34)),
                   Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(view, &move);
  drain();
  ASSERT_FALSE(seen(WM_MOUSEMOVE).empty());
  const WindowMessage m = seen(WM_MOUSEMOVE).back();
  EXPECT_EQ(m.wparam, uintptr_t(MK_LBUTTON | MK_CONTROL));
  EXPECT_EQ(GET_X_LPARAM(m.lparam), 12);
  EXPECT_EQ(GET_Y_LPARAM(m.lparam), 34);
}

TEST_F(QtBackend, CursorPositionIsInClientCoordinates) {
  QCursor::setPos(view->mapToGlobal(QPoint(50, 60)));
  int x = 0, y = 0;
  ASSERT_EQ(get_cursor_pos(window, x, y), 1);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
}

TEST_F(QtBackend, ActivationComesAsWmActivateAndForeground) {
  WindowSpec window_desc;
  window_desc.proc = test_proc;
  window_desc.width = 200;
  window_desc.height = 100;
  void* other = create_window(window_desc);
  show_window(other, SW_SHOW);
  QWidget* other_top = native_of(other)->top;
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  drain();
  g_seen.clear();
  other_top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other_top));
  drain();
  EXPECT_EQ(get_foreground_window(), other);
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  drain();
  EXPECT_EQ(is_foreground_window(window), 1);
  std::vector<uintptr_t> states;
  for (const WindowMessage& m : seen(WM_ACTIVATE))
    if (m.window == window) states.push_back(m.wparam);
  EXPECT_EQ(states, (std::vector<uintptr_t>{WA_INACTIVE, WA_ACTIVE}));
  destroy_window(other);
}

TEST_F(QtBackend, WheelGivesWholeNotchesWithCtrl) {
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent e(QPointF(10, 20), view->mapToGlobal(QPointF(10, 20)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
  };
  wheel(120, Qt::ControlModifier);
  wheel(60, Qt::NoModifier);  // half a notch: nothing yet
  wheel(60, Qt::NoModifier);
  wheel(-240, Qt::NoModifier);
  drain();
  const auto w = seen(WM_MOUSEWHEEL);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[0].wparam), 120);
  EXPECT_EQ(LOWORD(w[0].wparam), MK_CONTROL);
  EXPECT_EQ(GET_X_LPARAM(w[0].lparam), 10);
  EXPECT_EQ(GET_Y_LPARAM(w[0].lparam), 20);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[1].wparam), 120);
  EXPECT_EQ(LOWORD(w[1].wparam), 0);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[2].wparam), -240);
}

TEST_F(QtBackend, PaintedSurfaceIsWhatTheWindowShows) {
  invalidate_window(window);
  drain();
  ASSERT_FALSE(seen(WM_PAINT).empty());
  const QImage shot = view->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(view->width() - 1, view->height() - 1), 0xFFFF0000u);
  // Shown again without a new paint: still red, and nothing asked for another paint.
  g_seen.clear();
  view->update();
  QTest::qWait(20);
  drain();
  EXPECT_TRUE(seen(WM_PAINT).empty());
}

TEST_F(QtBackend, BoxRunsOurLoopUntilClosedByATimer) {
  ASSERT_EQ(set_timer(window, 1, 10), 1u);
  int key_sent = 0;
  QTimer::singleShot(300, [&] {
    // The owner takes no input while the box is open.
    QTest::keyClick(view, Qt::Key_G);
    key_sent = 1;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible())
        box->buttons()->button(QDialogButtonBox::Ok)->click();
  });
  const int answer = message_box_owned(window, "text", "caption", MB_OKCANCEL | MB_DEFBUTTON2);
  kill_timer(window, 1);
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(key_sent, 1);
  EXPECT_FALSE(seen(WM_TIMER).empty());
  drain();
  EXPECT_TRUE(seen(WM_KEYDOWN).empty());
  EXPECT_TRUE(is_window_enabled(window));
}

// The caption of a box is often the alarm or question itself: it shows whole as a heading
// inside the box, and the box is as wide as it (also for the title of a window manager),
// with the text below it; a caption wider than the screen wraps inside it.
TEST_F(QtBackend, BoxShowsItsWholeCaptionAsAHeading) {
  const std::string path = "/home/user/jobs/nc/part-0001.nc";
  struct Case {
    const char* name;
    std::string caption, text;
    unsigned type;
  } cases[] = {
      {"alarm longer than its text", "The tool was dameged. (G00 interference)", path,
       MB_OK | MB_TOPMOST},
      {"Japanese alarm", "工具が破損しました(G00干渉)", path, MB_OK | MB_ICONHAND},
      {"question", "現在表示が間引かれています", "精度を上げても良いですか？",
       MB_YESNO | MB_ICONQUESTION},
      {"text longer than its caption", "Warning", std::string(150, 'x'), MB_OKCANCEL},
      {"caption wider than the screen",
       std::string(40, 'W') + " " + std::string(40, 'W') + " " + std::string(40, 'W'), "x",
       MB_OK},
      {"no text", "Write Error", "", MB_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString caption = QString::fromStdString(c.caption);
    bool seen_box = false;
    QTimer::singleShot(100, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<MessageBoxWindow*>(w);
        if (!box || !box->isVisible()) continue;
        seen_box = true;
        const QRect screen = box->screen()->availableGeometry();
        QLabel* heading = box->heading();
        EXPECT_EQ(box->windowTitle(), caption);
        EXPECT_EQ(heading->text(), caption);
        EXPECT_LE(box->width(), screen.width());
        // The heading lies inside the box and has the room its text needs.
        EXPECT_TRUE(box->rect().contains(QRect(heading->mapTo(box, QPoint(0, 0)), heading->size())));
        const int caption_width = heading->fontMetrics().horizontalAdvance(caption);
        if (caption_width + 100 < screen.width()) {
          EXPECT_FALSE(heading->wordWrap());
          EXPECT_GE(heading->width(), caption_width);
          EXPECT_GE(box->width(), std::min(box_title_width(caption), screen.width() - 80));
        } else {
          EXPECT_TRUE(heading->wordWrap());
          EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
        }
        QLabel* body = box->body();
        EXPECT_EQ(body->text(), QString::fromStdString(c.text));
        if (!c.text.empty()) {
          EXPECT_TRUE(box->rect().contains(QRect(body->mapTo(box, QPoint(0, 0)), body->size())));
          if (!body->wordWrap()) {
            EXPECT_GE(body->width(), body->fontMetrics().horizontalAdvance(body->text()));
          }
        }
        for (QAbstractButton* b : box->buttons()->buttons())
          EXPECT_TRUE(box->rect().contains(QRect(b->mapTo(box, QPoint(0, 0)), b->size())));
        box->buttons()->buttons().front()->click();
      }
    });
    message_box_owned(window, c.text, c.caption, c.type);
    EXPECT_TRUE(seen_box);
  }
}

// Esc answers Cancel where the box has it, OK in a box of OK alone, and nothing in a box
// without either, which stays open until a button is chosen.
TEST_F(QtBackend, EscapeAnswersCancelOrOkOnly) {
  struct Case {
    unsigned type;
    int answer;  // 0: Esc leaves the box open, then its first button is clicked
  } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL},
               {MB_YESNO, 0}, {MB_ABORTRETRYIGNORE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    bool open_after_escape = false;
    QTimer::singleShot(100, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
          QTest::keyClick(box, Qt::Key_Escape);
          open_after_escape = box->isVisible();
          if (open_after_escape) box->buttons()->buttons().front()->click();
        }
    });
    const int answer = message_box_owned(window, "text", "caption", c.type);
    EXPECT_EQ(open_after_escape, c.answer == 0);
    if (c.answer != 0) {
      EXPECT_EQ(answer, c.answer);
    }
  }
}

TEST_F(QtBackend, CloseIsRefusedAndBecomesWmClose) {
  EXPECT_FALSE(top->close());
  EXPECT_TRUE(top->isVisible());
  drain();
  EXPECT_EQ(seen(WM_CLOSE).size(), 1u);
  EXPECT_TRUE(is_window(window));
}

TEST_F(QtBackend, ResizeGivesWindowPosChangedSizeAndPaint) {
  top->resize(500, 300 + top->menuBar()->height());
  drain();
  ASSERT_FALSE(seen(WM_WINDOWPOSCHANGED).empty());
  const auto sizes = seen(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(LOWORD(uintptr_t(sizes.back().lparam)), unsigned(view->width()));
  EXPECT_EQ(HIWORD(uintptr_t(sizes.back().lparam)), unsigned(view->height()));
  Rect client;
  get_client_rect(window, client);
  EXPECT_EQ(client.width(), view->width());
  EXPECT_FALSE(seen(WM_PAINT).empty());
  EXPECT_EQ(view->grab().toImage().pixel(view->width() - 1, 0), 0xFFFF0000u);
}

TEST_F(QtBackend, MenuBarShowsTheModel) {
  const QList<QAction*> bar = top->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[0]->text(), "&File");
  EXPECT_EQ(bar[1]->text(), "&View");
  ASSERT_NE(action(110), nullptr);  // in a nested popup
  ASSERT_NE(action(101), nullptr);
  EXPECT_FALSE(action(101)->isEnabled());
  EXPECT_TRUE(action(200)->isChecked());

  // A choice is WM_COMMAND from our dispatch; a greyed item sends nothing.
  action(100)->trigger();
  action(101)->trigger();
  EXPECT_TRUE(seen(WM_COMMAND).empty());
  drain();
  ASSERT_EQ(seen(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(seen(WM_COMMAND)[0].wparam), 100);

  // Changes of the model show at the next look at events.
  enable_menu_item(menu, 101, 1);
  check_menu_item(menu, 200, 0);
  set_menu_item_text(menu, 100, MF_BYCOMMAND, "&Open...");
  drain();
  EXPECT_TRUE(action(101)->isEnabled());
  EXPECT_FALSE(action(200)->isChecked());
  EXPECT_EQ(action(100)->text(), "&Open...");

  // Opening a popup tells the window.
  g_seen.clear();
  bar[1]->menu()->popup(QPoint(0, 0));
  drain();
  EXPECT_EQ(seen(WM_MENUSELECT).size(), 1u);
  bar[1]->menu()->hide();
}

TEST_F(QtBackend, MainMenuShowsItsEightPopupsAndGreyedItems) {
  void* main_menu = load_menu_template(main_menu_template());
  ASSERT_EQ(set_menu(window, main_menu), 1);
  drain();
  QStringList titles;
  for (QAction* a : top->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"NCデータ(&N)", "被切削材(&W)", "加工(&R)", "設定ファイル(&T)",
                                 "表示制御(&P)", "オプション(&O)", "出力(&A)", "ヘルプ(&H)"}));
  // The NC-data items start greyed: kCmdRealMachining sends nothing; kCmdResultMachining once NC
  // data is there.
  ASSERT_NE(action(kCmdRealMachining), nullptr);
  ASSERT_NE(action(kCmdResultMachining), nullptr);
  EXPECT_FALSE(action(kCmdRealMachining)->isEnabled());
  enable_menu_item(main_menu, kCmdResultMachining, 1);
  drain();
  action(kCmdRealMachining)->trigger();
  action(kCmdResultMachining)->trigger();
  drain();
  ASSERT_EQ(seen(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(seen(WM_COMMAND)[0].wparam), kCmdResultMachining);
  EXPECT_EQ(HIWORD(seen(WM_COMMAND)[0].wparam), 0);
}

// The message file retitles the shown actions at once, in UTF-8, grey states kept.
TEST_F(QtBackend, MessageFileRetitlesTheMenuBarAndItsActions) {
  void* main_menu = load_menu_template(main_menu_template());
  ASSERT_EQ(set_menu(window, main_menu), 1);
  drain();
  TempDir dir;
  dir.write("quarve.mes", "[NC Data(&N)]\n Select(&S)\n Select and Define(&W)\n Report(&V)\n"
                          " Editor(&E)\n Exit(&X)\n[Wörk(&W)]\n");
  {
    ScopedCwd cwd(dir.path);
    load_message_file(main_menu);
  }
  drain();
  EXPECT_EQ(top->menuBar()->actions()[0]->text(), "NC Data(&N)");
  EXPECT_EQ(action(kCmdSelectNc)->text(), "Select(&S)");
  EXPECT_EQ(action(kCmdVerifyReport)->text(), "Report(&V)");
  EXPECT_FALSE(action(kCmdVerifyReport)->isEnabled());
  EXPECT_EQ(action(kCmdEditor)->text(), "Editor(&E)");
  EXPECT_EQ(action(kCmdLoadWork)->text(), QString::fromUtf8("DMF,STL,,,読み込み(&L)"));  // no line left
  EXPECT_EQ(top->menuBar()->actions()[1]->text(), QString::fromUtf8("Wörk(&W)"));
  AppState = AppStateRecord{};
}

TEST_F(QtBackend, PopupMenuChoiceComesAsWmCommand) {
  void* popup = create_popup_menu();
  append_menu(popup, MF_BITMAP, kCmdHandViewRotation, "", 228);
  append_menu(popup, MF_SEPARATOR, 0, "");
  append_menu(popup, MF_BITMAP | MF_MENUBARBREAK, kCmdHandLightDirection, "", 260);
  ASSERT_EQ(track_popup_menu(popup, 15, 25, window), 1);
  QMenu* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown = m;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pos(), view->mapToGlobal(QPoint(15, 25)));
  QAction* chosen = nullptr;
  for (QAction* a : shown->actions())
    if (a->data().toUInt() == kCmdHandLightDirection) chosen = a;
  ASSERT_NE(chosen, nullptr);
  chosen->trigger();
  shown->hide();
  drain();
  ASSERT_EQ(seen(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(seen(WM_COMMAND)[0].wparam), kCmdHandLightDirection);
  destroy_menu(popup);
}

// The same pixels as the picture (transparent ones as transparent).
bool shows_picture(const QImage& shown, const Surface& picture) {
  const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
  if (image.width() != picture.width || image.height() != picture.height) return false;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t want = get_pixel(picture, x, y), got = image.pixel(x, y);
      if ((want >> 24) == 0 ? qAlpha(got) != 0 : got != want) return false;
    }
  return true;
}

TEST_F(QtBackend, ToolMenuShowsEachToolsPictureWithItsName) {
  register_program_pictures();
  void* popup = load_popup_menu_template(tool_popup_template());
  ASSERT_EQ(track_popup_menu(popup, 15, 25, window), 1);
  QMenu* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown = m;
  ASSERT_NE(shown, nullptr);
  // At the pictures' own size, not the style's small icons.
  EXPECT_EQ(shown->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, shown), 32);
  EXPECT_TRUE(shown->toolTipsVisible());
  int items = 0;
  for (QAction* a : shown->actions()) {
    if (a->isSeparator()) continue;
    const unsigned id = a->data().toUInt();
    const MenuTemplateItem* t = nullptr;
    for (const MenuTemplateItem& i : tool_popup_template())
      if (i.id == id && (i.flags & MF_BITMAP)) t = &i;
    ASSERT_NE(t, nullptr) << id;
    ++items;
    EXPECT_EQ(a->text(), QString::fromUtf8(t->text)) << id;
    EXPECT_EQ(a->toolTip(), QString::fromUtf8(t->text)) << id;
    ASSERT_FALSE(a->icon().isNull()) << id;
    EXPECT_TRUE(shows_picture(a->icon().pixmap(32, 32).toImage(), *find_bitmap_picture(t->bitmap)))
        << id;
    EXPECT_GE(shown->actionGeometry(a).height(), 32) << id;
  }
  EXPECT_EQ(items, 11);
  // What the menu draws holds the pictures: the probe's red ball is there.
  const QImage drawn = shown->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const Surface& probe = *find_bitmap_picture(154);
  const uint32_t red = get_pixel(probe, 16, 27);
  bool seen_red = false;
  for (int y = 0; y < drawn.height() && !seen_red; ++y)
    for (int x = 0; x < drawn.width() && !seen_red; ++x) seen_red = drawn.pixel(x, y) == red;
  EXPECT_TRUE(seen_red);
  shown->hide();
  destroy_menu(popup);
}

TEST_F(QtBackend, ProgramCursorsShowTheirPicturesAtTheirHotSpots) {
  register_program_pictures();
  struct Case {
    int id;
    bool picture;
    Qt::CursorShape shape;
  } cases[] = {{249, true, Qt::BitmapCursor},  {242, true, Qt::BitmapCursor},
               {251, true, Qt::BitmapCursor},  {IDC_WAIT, false, Qt::WaitCursor},
               {IDC_ARROW, false, Qt::ArrowCursor}, {999, false, Qt::CrossCursor}};
  for (const Case& c : cases) {
    set_window_cursor(load_cursor(c.id));
    const QCursor shown = view->cursor();
    EXPECT_EQ(shown.shape(), c.shape) << c.id;
    if (!c.picture) continue;
    const CursorPicture* p = find_cursor_picture(c.id);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shows_picture(shown.pixmap().toImage(), p->picture)) << c.id;
    EXPECT_EQ(shown.hotSpot(), QPoint(p->hot_x, p->hot_y)) << c.id;
  }
  set_window_cursor(nullptr);
}

TEST_F(QtBackend, VersionDialogShowsIcon209AndItsWholeSystemLine) {
  register_program_pictures();
  register_version_dialog_template();
  const std::string saved = AppState.os_name;
  // As long as the system text gets: 64 bytes.
  AppState.os_name = "Linux 6.12.48-1-cloud-amd64-preempt, Debian GNU/Linux 13 (trixie)";
  AppState.os_name.resize(64);
  void* d = create_dialog(kDialogVersion, window, version_dialog_proc);
  ASSERT_NE(d, nullptr);
  drain();
  auto control = [&](int id) {
    NativeWindow* n = native_of(get_dlg_item(d, id));
    return n ? qobject_cast<QLabel*>(n->control.data()) : nullptr;
  };
  QLabel* icon = control(kVersionIcon);
  ASSERT_NE(icon, nullptr);
  ASSERT_FALSE(icon->pixmap().isNull());
  EXPECT_TRUE(shows_picture(icon->pixmap().toImage(), main_icon()));
  EXPECT_GE(icon->width(), 32);
  EXPECT_GE(icon->height(), 32);
  QLabel* os = control(kVersionSystem);
  ASSERT_NE(os, nullptr);
  EXPECT_EQ(os->text(), QString::fromStdString("OS: " + AppState.os_name));
  // The whole text inside the label as it lays it out.
  const QFontMetrics metrics(os->font());
  const int flags = os->wordWrap() ? int(Qt::TextWordWrap) : 0;
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, os->contentsRect().width(), 10000), flags, os->text());
  EXPECT_LE(needed.width(), os->contentsRect().width());
  EXPECT_LE(needed.height(), os->contentsRect().height());
  destroy_window(d);
  AppState.os_name = saved;
}

TEST_F(QtBackend, GetMessageWaitsForTheNextTimer) {
  ASSERT_EQ(set_timer(window, 7, 30), 7u);
  WindowMessage m;
  do {
    ASSERT_EQ(get_message(m), 1);
  } while (m.message == WM_PAINT && (dispatch_message(m), true));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wparam, 7u);
  kill_timer(window, 7);
}

TEST_F(QtBackend, KeyStateIsPolledFromPendingEvents) {
  // A key the toolkit has not handed over yet is seen by the poll, not dispatched by it.
  QKeyEvent* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::postEvent(view, press);
  QTest::qWait(15);  // the poll looks at most every 10 ms
  EXPECT_TRUE(get_async_key_state(VK_ESCAPE) & 0x8001);
  EXPECT_TRUE(g_seen.empty());
  drain();
  EXPECT_EQ(seen(WM_KEYDOWN).size(), 1u);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
}

TEST_F(QtBackend, DroppedPathsArriveUnchanged) {
  const std::string path = "/tmp/dir with blanks/ファイル 1.nc";
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const QPoint at = view->mapTo(top, QPoint(20, 30));
  // Qt hands a drop to the widget that took the drag's entry.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(top, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(top, &drop);
  drain();
  const auto drops = seen(WM_DROPFILES);
  ASSERT_EQ(drops.size(), 1u);
  const uintptr_t handle = drops[0].wparam;
  EXPECT_EQ(drag_query_file_count(handle), 1);
  EXPECT_EQ(drag_query_file(handle, 0), path);
  int x = 0, y = 0;
  EXPECT_EQ(drag_query_point(handle, x, y), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  drag_finish(handle);
}

// A modal dialog from a template: its controls are widgets, the user's changes reach the
// layer and its procedure, and the dialog's loop runs until the procedure ends it.
intptr_t test_dialog_proc(void* d, unsigned msg, uintptr_t wp, intptr_t) {
  if (msg == WM_INITDIALOG) {
    set_dlg_item_text(d, 100, "start");
    return 1;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    end_dialog(d, get_dlg_item_text(d, 100) == "start!" ? 42 : 7);
    return 1;
  }
  return 0;
}

// Template 900 of test_dialog_proc: an edit (100) and the default OK button.
void register_test_dialog() {
  DialogTemplate t;
  t.id = 900;
  t.caption = "Test";
  t.cx = 200;
  t.cy = 80;
  t.controls = {{CONTROL_EDIT, 100, "", 10, 10, 120, 14, 0},
                {CONTROL_DEFBUTTON, IDOK, "OK", 10, 40, 50, 14, 0}};
  register_dialog_template(t);
}

TEST_F(QtBackend, TemplateDialogTakesInputWhileItsOwnerTakesNone) {
  register_test_dialog();
  // The user types into the edit, then clicks OK or presses Enter in the edit.
  for (const bool enter : {false, true}) {
    QString shown;
    QTimer::singleShot(200, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<DialogWindow*>(w);
        if (!d || !d->isVisible()) continue;
        auto* edit = d->findChild<QLineEdit*>();
        shown = edit->text();
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, "!");
        if (enter) QTest::keyClick(edit, Qt::Key_Return);
        else d->findChild<QPushButton*>()->click();
      }
    });
    EXPECT_EQ(dialog_box(900, window, test_dialog_proc), 42) << (enter ? "Enter" : "click");
    EXPECT_EQ(shown, "start");
  }
  EXPECT_TRUE(seen(WM_KEYDOWN).empty());
}

TEST_F(QtBackend, FileAndColourDialogsRunInOurLoop) {
  ASSERT_EQ(set_timer(window, 3, 10), 3u);
  auto later = [](auto act) {
    QTimer::singleShot(200, [act] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) act(w);
    });
  };
  // Offered in the folder and under the name asked for; the user takes them.
  later([](QWidget* w) {
    if (auto* d = qobject_cast<QFileDialog*>(w)) static_cast<QDialog*>(d)->accept();
  });
  FileDialogRequest request;
  request.save = 1;
  request.initial_folder = QDir::tempPath().toStdString();
  request.initial_name = "quarve qt dialog.nc";
  request.filters = {"NC data", "*.nc;*.txt", "All", "*.*"};
  ASSERT_EQ(file_dialog(window, request), 1);
  EXPECT_EQ(request.chosen, QDir::tempPath().toStdString() + "/quarve qt dialog.nc");
  EXPECT_EQ(request.filter_index, 1);

  later([](QWidget* w) {
    if (auto* d = qobject_cast<QFileDialog*>(w)) static_cast<QDialog*>(d)->reject();
  });
  FileDialogRequest cancelled;
  EXPECT_EQ(file_dialog(window, cancelled), 0);

  later([](QWidget* w) {
    if (auto* d = qobject_cast<QColorDialog*>(w)) {
      d->setCurrentColor(QColor(0x12, 0x34, 0x56));
      d->accept();
    }
  });
  uint32_t colorref = 0xFFFFFF;
  uint32_t custom[16] = {};
  ASSERT_EQ(choose_color(window, colorref, custom), 1);
  EXPECT_EQ(colorref, 0x563412u);
  kill_timer(window, 3);
  EXPECT_FALSE(seen(WM_TIMER).empty());
}

// The print dialog too: opened with the choices kept, the owner disabled and the timers going
// on while it is open; OK hands back what was chosen, Cancel nothing.
TEST_F(QtBackend, PrintDialogRunsInOurLoop) {
  TempDir dir;
  ASSERT_EQ(set_timer(window, 3, 10), 3u);
  PrintSettings s;
  s.to_pdf = 1;
  s.pdf_path = dir.file("QUARVE2000.pdf");
  s.landscape = 1;
  s.copies = 2;
  int copies_shown = 0, owner_enabled = -1, shown = 0;
  auto later = [&](bool accept) {
    QTimer::singleShot(200, [&, accept] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) {
          ++shown;
          copies_shown = d->printer()->copyCount();
          owner_enabled = is_window_enabled(window);
          if (accept) d->accept();
          else d->reject();
        }
    });
  };
  later(true);
  ASSERT_EQ(print_dialog(window, s), 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(copies_shown, 2);
  EXPECT_EQ(owner_enabled, 0);
  EXPECT_EQ(is_window_enabled(window), 1);
  EXPECT_EQ(s.to_pdf, 1);
  EXPECT_EQ(s.pdf_path, dir.file("QUARVE2000.pdf"));
  EXPECT_EQ(s.landscape, 1);
  EXPECT_EQ(s.copies, 2);
  EXPECT_GT(s.dpi_x, 0);
  EXPECT_FALSE(seen(WM_TIMER).empty());

  later(false);
  PrintSettings before = s;
  EXPECT_EQ(print_dialog(window, s), 0);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(s.copies, before.copies);
  kill_timer(window, 3);
}

// The dialog shows what the request asks: title, filters with the remembered one selected,
// the Accept label.
TEST_F(QtBackend, FileDialogCarriesTitleFiltersAndAcceptLabel) {
  QString title, accept, selected;
  QStringList filters, shown_filters;
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        title = d->windowTitle();
        accept = d->labelText(QFileDialog::Accept);
        filters = d->nameFilters();
        selected = d->selectedNameFilter();
        if (auto* types = d->findChild<QComboBox*>("fileTypeCombo"))
          for (int i = 0; i < types->count(); ++i) shown_filters << types->itemText(i);
        static_cast<QDialog*>(d)->reject();
      }
  });
  FileDialogRequest request;
  request.title = "DMF";
  request.initial_folder = QDir::tempPath().toStdString();
  request.filters = {"DMF(*.DMF)", "*.DMF", "STL Format(*.STL)", "*.STL",
                     "MODEL(*.DMF;*.STL)", "*.DMF;*.STL"};
  request.filter_index = 3;
  request.accept_label = "&Merge";
  EXPECT_EQ(file_dialog(window, request), 0);
  EXPECT_EQ(title, "DMF");
  EXPECT_EQ(accept, "&Merge");
  ASSERT_EQ(filters.size(), 3);
  EXPECT_TRUE(filters[0].startsWith("DMF(*.DMF)"));
  EXPECT_TRUE(selected.startsWith("MODEL(*.DMF;*.STL)"));
  // A person reads the program's descriptions, not the patterns that match either case.
  EXPECT_EQ(shown_filters.join(" | ").toStdString(),
            "DMF(*.DMF) | STL Format(*.STL) | MODEL(*.DMF;*.STL)");
  EXPECT_EQ(request.filter_index, 3);  // Cancel leaves the index as it was
}

// In Japanese the file dialog shows Qt's own texts in Japanese, and its columns are as wide
// as their texts; in English again Qt's English. The boxes have a dialog's frame.
TEST_F(QtBackend, JapaneseFileDialogAndDialogFramedBoxes) {
  TempDir dir;
  dir.write("a file with a long name.nc", std::string(613, 'G'));
  for (int english : {0, 1}) {
    set_toolkit_language(english);
    QStringList labels;
    QString cancel;
    int rows = 0;
    std::vector<std::pair<int, int>> cut;  // (row, column) whose text does not fit
    QTimer::singleShot(600, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
          for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
          if (auto* b = d->findChild<QDialogButtonBox*>())
            if (QPushButton* c = b->button(QDialogButtonBox::Cancel)) cancel = c->text();
          if (auto* view = d->findChild<QTreeView*>("treeView")) {
            const QAbstractItemModel* model = view->model();
            // The folder is read in the background: wait for its file.
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) > 0; }, 10000));
            const QModelIndex root = view->rootIndex();
            rows = model->rowCount(root);
            // A column is cut when a text of it, with the cell's margins, needs more room.
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            for (int row = 0; row < rows; ++row)
              for (int column = 1; column < model->columnCount(root); ++column) {
                const QModelIndex index = model->index(row, column, root);
                if (view->itemDelegate()->sizeHint(option, index).width() >
                    view->columnWidth(column))
                  cut.push_back({row, column});
              }
          }
          static_cast<QDialog*>(d)->reject();
        }
    });
    FileDialogRequest request;
    request.initial_folder = dir.path;
    EXPECT_EQ(file_dialog(window, request), 0);
    const QString joined = labels.join("|");
    if (english) {
      EXPECT_TRUE(joined.contains("Look in:")) << joined.toStdString();
      EXPECT_EQ(cancel, "Cancel");
    } else {
      EXPECT_FALSE(joined.contains("Look in:")) << joined.toStdString();
      EXPECT_FALSE(joined.contains("File name:")) << joined.toStdString();
      EXPECT_EQ(cancel, QString::fromUtf8("キャンセル"));
    }
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(cut.empty()) << "english " << english << ": row " << cut.front().first
                             << " column " << cut.front().second;
  }
  for (unsigned type : {unsigned(MB_OK), unsigned(MB_YESNO)}) {
    MessageBoxWindow box(nullptr, "caption", "text", type);
    const Qt::WindowFlags f = box.windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(f.testFlag(Qt::WindowCloseButtonHint), type == unsigned(MB_OK));
  }
}

// A box and each common dialog, opened for the window, for a control of a dialog of it or
// for no window at all, is a child of a window of ours and so transient for it: a window
// manager iconifies it only together with the window it keeps from input. Its frame, as a
// template dialog's, has the close button and neither a minimise nor a maximise button; a
// box and a file dialog are dialogs, a template dialog and the colour and print dialogs (of
// fixed layout) utility windows, which no window manager offers to show full screen.
TEST_F(QtBackend, BoxesAndDialogsAreTransientDialogsOfTheirOwner) {
  const auto expect_dialog_frame = [](Qt::WindowFlags flags, Qt::WindowType type) {
    EXPECT_EQ(flags & Qt::WindowType_Mask, type);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  };
  register_test_dialog();
  void* dialog = create_dialog(900, window, test_dialog_proc);  // not shown
  ASSERT_NE(dialog, nullptr);
  QWidget* dialog_top = native_of(dialog)->top.data();
  {
    SCOPED_TRACE("the template dialog");
    expect_dialog_frame(dialog_top->windowFlags(), Qt::Tool);
  }
  void* owner_now = nullptr;
  const std::vector<std::function<void()>> openers{
      [&] { message_box_owned(owner_now, "text", "caption", MB_OKCANCEL); },
      [&] {
        FileDialogRequest request;
        file_dialog(owner_now, request);
      },
      [&] {
        uint32_t colorref = 0, custom[16] = {};
        choose_color(owner_now, colorref, custom);
      },
      [&] {
        PrintSettings s;
        print_dialog(owner_now, s);
      }};
  const Qt::WindowType types[] = {Qt::Dialog, Qt::Dialog, Qt::Tool, Qt::Tool};
  struct Owner {
    const char* name;
    void* owner;
    QWidget* parent;
  } owners[] = {{"the window", window, top},
                {"a control of its dialog", get_dlg_item(dialog, 100), dialog_top},
                {"none (the active window)", nullptr, top}};
  for (const Owner& o : owners) {
    for (size_t k = 0; k < openers.size(); ++k) {
      SCOPED_TRACE(std::string(o.name) + ", kind " + std::to_string(k));
      owner_now = o.owner;
      QWidget* parent = nullptr;
      QWindow* transient = nullptr;
      Qt::WindowFlags flags;
      QTimer finder;
      finder.setInterval(20);
      QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != dialog_top) {
            parent = d->parentWidget();
            transient = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
            flags = d->windowFlags();
            d->reject();
          }
      });
      finder.start();
      openers[k]();
      finder.stop();
      EXPECT_EQ(parent, o.parent);
      ASSERT_NE(o.parent, nullptr);
      EXPECT_EQ(transient, o.parent->windowHandle());
      expect_dialog_frame(flags, types[k]);
    }
  }
  destroy_window(dialog);
}

// A window manager may iconify a box or a modal dialog on its own, leaving the window it
// keeps from input blocked: such a one is shown again. Iconified together with that window
// (the whole program iconified), it stays iconified with it.
TEST_F(QtBackend, ABoxIconifiedAwayFromItsOwnerIsShownAgain) {
  register_test_dialog();
  const std::vector<std::pair<const char*, std::function<void()>>> openers{
      {"box", [&] { message_box_owned(window, "text", "caption", MB_OK); }},
      {"file dialog",
       [&] {
         FileDialogRequest request;
         file_dialog(window, request);
       }},
      {"template dialog", [&] { dialog_box(900, window, test_dialog_proc); }}};
  for (const auto& [kind, open] : openers) {
    for (const bool with_owner : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (with_owner ? ", with its owner" : ", alone"));
      QPointer<QDialog> shown;
      int minimized_after = -1;
      QTimer finder;
      finder.setInterval(20);
      QObject::connect(&finder, &QTimer::timeout, [&] {
        if (!shown) {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) shown = d;
          if (!shown) return;
          if (with_owner) top->setWindowState(Qt::WindowMinimized);
          shown->setWindowState(Qt::WindowMinimized);
          return;
        }
        // One more turn after the iconify: its answer has been given by now.
        minimized_after = shown->isMinimized() ? 1 : 0;
        top->setWindowState(Qt::WindowNoState);
        // A template dialog is ended through the layer, a box or common dialog by Qt.
        if (const QVariant of = shown->property("quarve.window"); of.isValid())
          end_dialog(reinterpret_cast<void*>(of.value<quintptr>()), IDCANCEL);
        else
          shown->reject();
      });
      finder.start();
      open();
      finder.stop();
      EXPECT_EQ(minimized_after, with_owner ? 1 : 0);
      EXPECT_FALSE(top->isMinimized());
    }
  }
}

TEST(QtIcon, WindowsShowIcon107) {
  set_qt_window_icon(main_icon());
  const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage();
  ASSERT_EQ(icon.width(), 32);
  EXPECT_TRUE(shows_picture(icon, main_icon()));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);  // transparent around the block
}

TEST(QtKeys, CharacterKeysByTheirCharacter) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int vk;
  } cases[] = {
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
      {Qt::Key_C, Qt::ControlModifier, "\x03", 'C'},
      {Qt::Key_Exclam, Qt::ShiftModifier, "!", '1'},
      {Qt::Key_Question, Qt::ShiftModifier, "?", VK_OEM_2},
      {Qt::Key_Slash, Qt::NoModifier, "/", VK_OEM_2},
      {Qt::Key_Comma, Qt::NoModifier, ",", VK_OEM_COMMA},
      {Qt::Key_Period, Qt::KeypadModifier, ".", VK_DECIMAL},
      {Qt::Key_Asterisk, Qt::KeypadModifier, "*", VK_MULTIPLY},
      {Qt::Key_Minus, Qt::KeypadModifier, "-", VK_SUBTRACT},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN},
      {Qt::Key_Home, Qt::KeypadModifier, "", VK_HOME},
      {Qt::Key_unknown, Qt::NoModifier, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vk_from_qt_key(c.key, c.modifiers, QString::fromLatin1(c.text), 0), c.vk)
        << c.text;
  // The Break keysym is Ctrl+Break whatever Qt calls it.
  EXPECT_EQ(vk_from_qt_key(Qt::Key_unknown, Qt::ControlModifier, "", 0xFF6B), VK_CANCEL);
  EXPECT_EQ(character_from_qt_text(Qt::Key_A, "a"), uint32_t('a'));
  EXPECT_EQ(character_from_qt_text(Qt::Key_Delete, "\x7f"), 0u);
}

}  // namespace
