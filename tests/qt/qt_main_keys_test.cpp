// The main window's keyboard on the offscreen Qt platform: real Qt key events reach the key
// table as the virtual keys and characters it expects, and a view copied to the clipboard
// arrives there as an image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QEvent>
#include <QTest>
#include <string>
#include <vector>

#include "app/main_keys.h"
#include "app/main_timers.h"
#include "platform/canvas.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/workfile.h"

namespace {

std::vector<uintptr_t> g_commands;

intptr_t keys_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  if (msg == WM_KEYDOWN) return on_main_key_down(w, wp, lp);
  if (msg == WM_KEYUP) return on_main_key_up(w, wp, lp);
  if (msg == WM_COMMAND) {
    g_commands.push_back(wp);
    return 0;
  }
  if (msg == WM_CLOSE) return 0;
  return def_window_proc(w, msg, wp, lp);
}

void drain() {
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

class QtMainKeys : public testing::Test {
 protected:
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.batch_mode = 1;  // the key table's rows, nothing drawn
    g_commands.clear();
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE-KEYS";
    window_desc.proc = keys_proc;
    window_desc.width = 320;
    window_desc.height = 240;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    show_window(window, SW_SHOW);
    view = native_of(window)->view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(native_of(window)->top.data()));
    view->setFocus();
    drain();
  }
  void TearDown() override {
    destroy_window(window);
    side_effects_reset();
    reset_all_records();
  }
  void* window = nullptr;
  SurfaceView* view = nullptr;
};

TEST_F(QtMainKeys, QtKeysDriveTheKeyTable) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<uintptr_t> posted;
  } cases[] = {
      {"F5", Qt::Key_F5, Qt::NoModifier, {kCmdResultMachining}},
      {"F6", Qt::Key_F6, Qt::NoModifier, {kCmdToolTipPath}},
      {"F7", Qt::Key_F7, Qt::NoModifier, {kCmdFastResultMachining}},
      {"F8 without a plug-in", Qt::Key_F8, Qt::NoModifier, {}},
      {"e", Qt::Key_E, Qt::NoModifier, {kCmdEditor}},
      {"H", Qt::Key_H, Qt::ShiftModifier, {kCmdMeshMode}},
      {"Pause (not a key of the table)", Qt::Key_Pause, Qt::NoModifier, {}},
  };
  NcSelection.loaded = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_commands.clear();
    QTest::keyClick(view, c.key, c.modifiers);
    drain();
    EXPECT_EQ(g_commands, c.posted);
  }

  // The keypad's digits are the digits; U tilts by its steps.
  DefineSettings.view_angle_a = 0.0f;
  DefineSettings.view_angle_b = 90.0f;
  QTest::keyClick(view, Qt::Key_1, Qt::KeypadModifier);
  QTest::keyClick(view, Qt::Key_U);
  drain();
  EXPECT_EQ(DefineSettings.view_angle_a, 225.0f);
  EXPECT_EQ(DefineSettings.view_angle_b, 85.0f);

  // "+" and "-" of both the keypad and the main keys: the difference display.
  BasicModel.file_name = "basic.dmf";
  int loads = 0;
  for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::KeypadModifier),
                                  Qt::KeyboardModifiers(Qt::NoModifier)}) {
    QTest::keyClick(view, Qt::Key_Plus, m);
    QTest::keyClick(view, Qt::Key_Minus, m);
    drain();
  }
  for (const std::string& e : SideEffects.events) loads += e == "basic-model:load";
  EXPECT_EQ(loads, 4);

  // Ctrl: down while held.
  QTest::keyPress(view, Qt::Key_Control);
  drain();
  EXPECT_EQ(MouseState.ctrl_down, 1);
  QTest::keyRelease(view, Qt::Key_Control);
  drain();
  EXPECT_EQ(MouseState.ctrl_down, 0);
}

TEST_F(QtMainKeys, GResumesAndEscapeEndsAPausedRun) {
  RunState.resumable = 1;
  RunState.run_mode = kRunReal;
  MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
  QTest::keyClick(view, Qt::Key_G);
  drain();
  EXPECT_EQ(g_commands, std::vector<uintptr_t>{kCmdRealMachining});
  EXPECT_EQ(MainTimers.timer5, 0u);

  MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
  CommandLineRequest.exit_after_run = 1;
  QTest::keyClick(view, Qt::Key_Escape);
  drain();
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(MainTimers.timer5, 0u);
  EXPECT_EQ(AppState.exit_code, -1);
}

TEST_F(QtMainKeys, ClipboardImageIsTheCopiedView) {
  Surface image;
  ASSERT_EQ(create_surface(image, 30, 20, 0xFF00FF00u), 1);
  set_pixel(image, 4, 5, 0xFF0000FFu);
  ASSERT_EQ(set_clipboard_image(image), 1);
  const QImage got = QGuiApplication::clipboard()->image();
  ASSERT_EQ(got.width(), 30);
  ASSERT_EQ(got.height(), 20);
  EXPECT_EQ(got.pixel(0, 0) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(got.pixel(4, 5) & 0xFFFFFFu, 0x0000FFu);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(QtMainKeys, DrawingOutsideAPaintIsShownByTheNextKeyPoll) {
  // A run draws on the window surface outside a paint, asking for it to be shown or not
  // (the path of F6); the widget paints when the run next polls a key, not at once.
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    drain();
    QTest::qWait(20);
    PaintCounter counter;
    view->installEventFilter(&counter);
    Surface* s = get_window_surface(window);
    ASSERT_NE(s, nullptr);
    const uint32_t pixel = asked ? 0xFF0000FFu : 0xFF00FF00u;
    fill_rect(*s, 10, 10, 40, 30, pixel);
    if (asked) schedule_window_present(window, Rect{10, 10, 40, 30});
    EXPECT_EQ(counter.paints, 0);
    QTest::qSleep(20);  // the key poll looks at events at most every 10 ms
    get_async_key_state(VK_ESCAPE);
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(view->grab().toImage().pixel(20, 20) | 0xFF000000u, pixel);
    view->removeEventFilter(&counter);
  }
}

}  // namespace
