// The program in process with the Qt backend: its main window shows menu 109 at its place,
// and a close by the user ends the program through its shut-down.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QMenuBar>
#include <QPoint>
#include <QTimer>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/start_up.h"
#include "config/settings.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "support/temp_dir.h"

namespace {

TEST(QtProgram, MainWindowClosedByTheUserEndsThroughTheShutDown) {
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState = AppStateRecord{};
  AppWindows = AppWindowsRecord{};
  CommandLineRequest = CommandLineRequestRecord{};
  AppPaths = AppPathsRecord{};
  TempDir dir;
  dir.write("quarve.ini", "[Define]\n");
  // The default definition files, so that no notice of a missing one stands in the way.
  for (const char* f : {"atc.ttl", "didov.ctl", "tarvo.mtl"}) dir.write(f, "");
  ScopedCwd cwd(dir.path);
  int pop_ups = 0;
  bool refused = false;
  QTimer::singleShot(300, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* top = dynamic_cast<TopWindow*>(w); top && top->isVisible()) {
        pop_ups = int(top->menuBar()->actions().size());
        refused = !top->close();
      }
  });
  EXPECT_EQ(win_main("quarve.ini", SW_SHOWDEFAULT), 0);
  EXPECT_EQ(pop_ups, 8);
  EXPECT_TRUE(refused);  // Qt's close only asked; the window went through WM_CLOSE
  EXPECT_EQ(AppState.wheel_mode, 2);
  const int destroyed = side_effect_event_index("main:destroyed");
  EXPECT_GE(destroyed, 0);
  EXPECT_GT(side_effect_event_index("start:shut-down"), destroyed);
  EXPECT_LT(side_effect_event_index("idle-close"), 0);
  AppState = AppStateRecord{};
  AppWindows = AppWindowsRecord{};
  side_effects_reset();
}

// The main window's place: with [Save] "DISPLAY" 0 the system's default position (the saved
// X, Y, WIDE, HEIGHT unused), with "DISPLAY" 1 at X, Y (the created size is the headless
// test's). Read from the Qt window once it shows, then closed by the user.
TEST(QtProgram, MainWindowAtTheDefaultPlaceOrTheSavedOne) {
  WindowSpec default_spec;
  default_spec.class_name = "DEFAULT";
  void* plain = create_window(default_spec);
  Rect fallback;
  get_window_rect(plain, fallback);
  destroy_window(plain);
  for (int display : {0, 1}) {
    SCOPED_TRACE(display);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
    CommandLineRequest = CommandLineRequestRecord{};
    AppPaths = AppPathsRecord{};
    TempDir dir;
    dir.write("quarve.ini", "[Save]\nDISPLAY=" + std::to_string(display) +
                                "\nX=300\nY=200\nWIDE=640\nHEIGHT=480\nSHOW=1\n");
    for (const char* f : {"atc.ttl", "didov.ctl", "tarvo.mtl"}) dir.write(f, "");
    ScopedCwd cwd(dir.path);
    QPoint at(-1, -1);
    Rect frame;
    std::string title = "?";
    QTimer::singleShot(300, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* top = dynamic_cast<TopWindow*>(w); top && top->isVisible()) {
          at = top->pos();
          get_window_rect(AppWindows.main_window, frame);
          title = top->windowTitle().toStdString();
          top->close();
        }
    });
    EXPECT_EQ(win_main("quarve.ini", SW_SHOWDEFAULT), 0);
    const Rect want = display ? Rect{300, 200, 940, 680} : fallback;
    EXPECT_EQ(at, QPoint(want.left, want.top));
    EXPECT_EQ(frame.left, want.left);
    EXPECT_EQ(frame.top, want.top);
    // The composed title, not a caption given at creation.
    EXPECT_NE(title.find("(atc,didov,tarvo)"), std::string::npos) << title;
  }
  AppState = AppStateRecord{};
  AppWindows = AppWindowsRecord{};
  side_effects_reset();
}

}  // namespace
