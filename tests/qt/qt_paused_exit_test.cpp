// The program in process under Qt with a command-line run that reports after it:
// quarve.ini long.nc "-D(100,80,0,0,0,-30)" -X2 -VA, where long.nc holds 40000 cutting
// moves. The run is ended by NC Data, Exit: while it goes, or paused with the pause key and
// then at once (or by the window's close), after Esc abandoned the pause, or after G
// resumed it. Each way the run ends,
// its report is written (and opened only where the window stayed after the run's end), the
// program's status is 0 and stderr tells of no failure.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/start_up.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/command_ids.h"
#include "records/nc.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "support/temp_dir.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"

namespace {

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(std::string(QUARVE_FIXTURES) + "/run/cut/" + name, 1 << 20, bytes);
  return bytes;
}

// What the user does once the run has cut its first lines.
enum class Ending {
  exit_while_running,
  exit_while_paused,
  close_while_paused,  // the window's close (the frame's button, Alt+F4)
  escape_then_exit,
  resume_then_exit
};

struct EndingCase {
  const char* name;
  Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class QtPausedExit : public testing::TestWithParam<EndingCase> {
 protected:
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    dir.write("quarve.ini", fixture("base.ini"));
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl"}) dir.write(f, fixture(f));
    // 40000 moves to and fro across the box's work, 1 mm deep.
    std::string nc = "%\nT1 M06\nG00 X1. Y1. Z5.\nG01 Z-1. F2000\n";
    for (int i = 1; i <= 40000; ++i)
      nc += "X" + std::to_string(i % 2 ? 99 : 1) + ". Y" + std::to_string(1 + i % 78) + ".\n";
    dir.write("long.nc", nc + "G00 Z5.\nM30\n%\n");
    cwd = std::make_unique<ScopedCwd>(dir.path);
  }
  void TearDown() override {
    cwd.reset();
    side_effects_reset();
    reset_all_records();
  }

  static SurfaceView* view() {
    return is_window(AppWindows.main_window) ? native_of(AppWindows.main_window)->view
                                             : nullptr;
  }
  static TopWindow* top() {
    return static_cast<TopWindow*>(native_of(AppWindows.main_window)->top.data());
  }
  // NC Data, Exit of the window's menu bar, as the user chooses it.
  static void choose_exit() {
    for (QAction* a : top()->findChildren<QAction*>())
      if (a->data().toUInt() == kCmdExit) {
        a->trigger();
        return;
      }
    ADD_FAILURE() << "no Exit in the menu bar";
  }
  static void tap(Qt::Key key) {
    QTest::keyPress(view(), key);
    QTest::keyRelease(view(), key);
  }

  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
};

TEST_P(QtPausedExit, TheRunEndsWithItsReportAndStatus0) {
  const Ending ending = GetParam().ending;
  // The user's steps, each once the program is where it is to be taken.
  int step = 0;
  int64_t lines_at_exit = -1;  // the NC line the run was ended at
  QTimer user;
  user.setInterval(5);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (!view()) return;
    const bool going = RunControl.executing != 0 && RunState.run_mode > kRunIdle;
    const bool parked = RunState.resumable == 1 && RunControl.executing == 0 &&
                        RunState.run_mode > kRunIdle;
    switch (step) {
      case 0:
        if (!going || NcSourceState.file_line < 20) return;
        if (ending == Ending::exit_while_running) {
          lines_at_exit = NcSourceState.file_line;
          choose_exit();
          step = 9;
          return;
        }
        tap(Qt::Key_Control);
        step = 1;
        return;
      case 1:
        if (!parked) return;
        if (ending == Ending::exit_while_paused || ending == Ending::close_while_paused) {
          lines_at_exit = NcSourceState.file_line;
          if (ending == Ending::exit_while_paused) choose_exit();
          else top()->close();
          step = 9;
        } else if (ending == Ending::escape_then_exit) {
          lines_at_exit = NcSourceState.file_line;
          tap(Qt::Key_Escape);
          step = 2;
        } else {
          tap(Qt::Key_G);
          step = 3;
        }
        return;
      case 2:
        if (RunState.run_mode != kRunIdle || RunControl.executing) return;
        choose_exit();
        step = 9;
        return;
      case 3:
        if (!going) return;
        lines_at_exit = NcSourceState.file_line;
        choose_exit();
        step = 9;
        return;
      default: return;
    }
  });
  user.start();
  // Whatever happens, the program is not left waiting for a user: the window's close, by
  // a timer of this test alone.
  QTimer give_up;
  give_up.setSingleShot(true);
  QObject::connect(&give_up, &QTimer::timeout, [] {
    if (is_window(AppWindows.main_window))
      post_message(AppWindows.main_window, WM_CLOSE, 0, 0);
  });
  give_up.start(40000);
  testing::internal::CaptureStderr();
  const int status = win_main("quarve.ini long.nc -D(100,80,0,0,0,-30) -X2 -VA", SW_SHOWDEFAULT);
  const std::string said = testing::internal::GetCapturedStderr();
  user.stop();

  EXPECT_EQ(step, 9);
  EXPECT_GT(lines_at_exit, 0);
  EXPECT_LT(lines_at_exit, 40000);  // ended by the user, not by its M30
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said.find("quarve:"), std::string::npos) << said;
  std::string report;
  ASSERT_EQ(read_whole_file(dir.file("verify.txt"), 1 << 20, report), 1);
  EXPECT_NE(report.find(dir.file("long.nc")), std::string::npos) << report;
  // Shown only where the window stayed after the run's end (Esc); Exit's is not opened.
  bool opened = false;
  for (const SpawnRecord& s : SideEffects.spawns)
    for (const std::string& arg : s.args) opened = opened || arg == "verify.txt";
  EXPECT_EQ(opened, ending == Ending::escape_then_exit);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, QtPausedExit,
    testing::Values(EndingCase{"ExitWhileRunning", Ending::exit_while_running},
                    EndingCase{"ExitWhilePaused", Ending::exit_while_paused},
                    EndingCase{"CloseWhilePaused", Ending::close_while_paused},
                    EndingCase{"EscapeThenExit", Ending::escape_then_exit},
                    EndingCase{"ResumeThenExit", Ending::resume_then_exit}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
