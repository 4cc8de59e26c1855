// The main window under Qt with a job: a tap of the pause key parks a run, the tool-tip path
// of F6 reaches the screen while it is drawn, a run's alarm box shows its whole caption, and
// a work saved as "work1" is "work1.dmf" and loads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "app/window_utilities.h"
#include "app/work_commands.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "resources/resources.h"
#include "run/run_commands.h"
#include "support/temp_dir.h"
#include "qt_job_fixture.h"
#include "view/gdi_resources.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_widgets.h"

namespace {

using qt_job::drain;
using qt_job::type_and_accept;
using qt_job::when_file_dialog;

// Collects the region a widget was painted in.
class PaintRegion : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// Whether a run was going when the widget was first hidden (-1: never hidden).
class HideWatch : public QObject {
 public:
  int executing_at_hide = -1;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide && executing_at_hide < 0)
      executing_at_hide = RunControl.executing;
    return false;
  }
};

class QtJobWindow : public qt_job::JobWindowTest {
 protected:
  // The work of the run fixtures instead of the fitted one: 30 x 20 x 10 at pitch 0.5.
  void define_fixture_work() {
    WorkBox = {0.0, 0.0, -10.0, 30.0, 20.0, 0.0};
    DefineSettings.work_pitch = 0.5;
    CommandLineRequest.work_file.clear();
    CommandLineRequest.work_given = 1;
    send_message(main, WM_COMMAND, kCmdLoadWork, 0);
    CommandLineRequest.work_given = 0;
    ASSERT_EQ(WorkModel.nx, 61);
    ToolPosition = {0.0, 0.0, 50.0};
    drain();
  }
  // A key of the main window, and its messages until the run it starts has ended or parked.
  void key_and_wait(Qt::Key key, unsigned command) {
    const int from = int(SideEffects.events.size());
    QTest::keyClick(view, key);
    const std::string started = "command:" + std::to_string(command);
    for (int i = 0; i < 100; ++i) {
      QTest::qWait(10);
      drain();
      if (side_effect_event_index(started, from) >= 0 && RunControl.executing == 0) break;
    }
  }

  // F5, and act() once while its run goes (at one of its polls, where the message pump then
  // takes its turn unless pump_turn is false); true when act ran.
  bool during_f5(const std::function<void()>& act, bool pump_turn = true) {
    bool acted = false;
    QTimer actor;
    actor.setInterval(0);
    QObject::connect(&actor, &QTimer::timeout, [&] {
      if (acted || RunControl.executing == 0 || RunState.run_mode == kRunIdle) return;
      if (pump_turn) PumpState.last_tick = clock_ms() - 4000;
      act();
      acted = true;
    });
    actor.start();
    key_and_wait(Qt::Key_F5, kCmdResultMachining);
    actor.stop();
    return acted;
  }
  void tap(Qt::Key key) {
    QTest::keyPress(view, key);
    QTest::keyRelease(view, key);
  }

  // A program of 20000 cutting moves to and fro over its work, selected with the work fitted.
  void select_zigzag() {
    std::string zigzag = "%\nT1 M06\nG00 X0. Y0. Z5.\nG01 Z-1. F1000\n";
    for (int i = 1; i <= 20000; ++i)
      zigzag += "X" + std::to_string(i % 2 ? 30 : 0) + ". Y" + std::to_string(i % 200 / 10) + ".\n";
    dir.write("zigzag.nc", zigzag + "G00 Z5.\nM30\n%\n");
    select("zigzag.nc");
  }
  // The main loop's work once a run has returned: the kept messages posted again, and every
  // message dispatched until the quit, whose code is returned (-99 when none came).
  int main_loop_until_quit() {
    repost_deferred_messages();
    WindowMessage m;
    for (int i = 0; i < 10000; ++i) {
      if (!peek_message(m, nullptr, PM_REMOVE)) {
        QTest::qWait(1);
        continue;
      }
      if (m.message == WM_QUIT) return int(intptr_t(m.wparam));
      translate_message(m);
      dispatch_message(m);
    }
    return -99;
  }

  // A long run of F5, and ask() while it goes: the run stops at once, the window stays until
  // the run has ended, and then the main loop's close ends it and the program with the quit
  // code 0.
  void exit_during_run(const std::function<void()>& ask) {
    select_zigzag();
    AppState.pump_enabled = 1;
    AppState.os_build = 19041;
    ASSERT_TRUE(during_f5(ask));
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_LT(NcSourceState.file_line, 20000);  // stopped, not run to its end
    ASSERT_TRUE(is_window(main));  // nothing of it went while the run could draw
    EXPECT_EQ(main_loop_until_quit(), 0);
    EXPECT_FALSE(is_window(main));
    main = nullptr;
  }

  // The Qt action of NC Data, Exit in the window's menu bar.
  QAction* exit_action() {
    for (QAction* a : top->findChildren<QAction*>())
      if (a->data().toUInt() == kCmdExit) return a;
    return nullptr;
  }

};

// The pause key pressed and released between two of the run's polls still parks the run.
TEST_F(QtJobWindow, ATapOfThePauseKeyParksTheRun) {
  select("slot.nc");
  EXPECT_TRUE(during_f5([this] { tap(Qt::Key_Control); }));
  EXPECT_EQ(RunState.resumable, 1);
  // "G" goes on to the end.
  QTest::keyClick(view, Qt::Key_G);
  for (int i = 0; i < 100 && RunState.run_mode != kRunIdle; ++i) {
    QTest::qWait(10);
    drain();
  }
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
}

// A tap of Esc between two of the run's polls stops the run where it is, as holding it does.
TEST_F(QtJobWindow, ATapOfEscapeStopsTheRun) {
  select("slot.nc");
  EXPECT_TRUE(during_f5([this] { tap(Qt::Key_Escape); }));
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_LT(NcSourceState.file_line, 8);  // stopped before its M30 was read
}

// NC Data, Exit while a run goes, and the window's close (the frame's button, Alt+F4): each
// ends the run as the escape key does and then the program, never under the run's feet.
TEST_F(QtJobWindow, ExitDuringARunEndsTheRunThenTheProgram) {
  exit_during_run([this] { post_message(main, WM_COMMAND, kCmdExit, 0); });
}

TEST_F(QtJobWindow, ClosingTheWindowDuringARunEndsTheRunThenTheProgram) {
  exit_during_run([this] { top->close(); });
}

// How a going run is asked to stop: a tap of Esc, the frame's close (Alt+F4, the window
// manager's close), or NC Data, Exit chosen in the menu bar; the last two close the window.
enum class StopAsk { escape_tap, frame_close, menu_exit };
struct StopCase {
  const char* name;
  StopAsk ask;
  bool closes;
};

class QtJobWindowStop : public QtJobWindow, public testing::WithParamInterface<StopCase> {};

// The message pump never takes a turn here, so the run sees Exit and the close only as it
// sees the escape key: at its next poll it stops, one sub-step and one line at most after
// the request. The window is hidden then, while the run ends, and destroyed with the
// request's own message once the run has returned. The required-length file the stopped
// run wrote is kept, and opened only when the window stays.
TEST_P(QtJobWindowStop, TheRunStopsAtItsNextPollWithoutThePump) {
  const StopCase& c = GetParam();
  select_zigzag();
  CheckModes.edge_length = 1;  // the run writes the required lengths to "height.txt"
  AppState.pump_enabled = 0;
  ASSERT_NE(exit_action(), nullptr);
  int executing_at_close = -1;
  QObject watch;
  QObject::connect(top, &QObject::destroyed, &watch,
                   [&] { executing_at_close = RunControl.executing; });
  HideWatch hidden;
  top->installEventFilter(&hidden);
  int64_t steps_at = -1;
  int64_t line_at = -1;
  ASSERT_TRUE(during_f5(
      [&] {
        steps_at = RunControl.sub_steps;
        line_at = NcSourceState.file_line;
        if (c.ask == StopAsk::escape_tap) tap(Qt::Key_Escape);
        if (c.ask == StopAsk::frame_close) top->close();
        if (c.ask == StopAsk::menu_exit) exit_action()->trigger();
      },
      false));
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_LE(RunControl.sub_steps - steps_at, 1);
  EXPECT_LE(NcSourceState.file_line - line_at, 1);

  std::string lengths;
  ASSERT_EQ(read_whole_file(dir.path + "height.txt", 1 << 20, lengths), 1);
  EXPECT_EQ(lengths.rfind(dir.path + "zigzag.nc\n", 0), 0u) << lengths;
  bool opened = false;
  for (const SpawnRecord& s : SideEffects.spawns)
    for (const std::string& arg : s.args)
      opened = opened || arg.find("height.txt") != std::string::npos;
  EXPECT_EQ(opened, !c.closes);

  // The messages after the run's (the main loop's part) closed the window, or left it.
  drain();
  EXPECT_EQ(is_window(main), c.closes ? 0 : 1);
  EXPECT_EQ(executing_at_close, c.closes ? 0 : -1);
  EXPECT_EQ(hidden.executing_at_hide, c.closes ? 1 : -1);
  if (c.closes) main = nullptr;
  else top->removeEventFilter(&hidden);
}

INSTANTIATE_TEST_SUITE_P(Requests, QtJobWindowStop,
                         testing::Values(StopCase{"EscapeTap", StopAsk::escape_tap, false},
                                         StopCase{"FrameClose", StopAsk::frame_close, true},
                                         StopCase{"MenuExit", StopAsk::menu_exit, true}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

// The path display of F6 reaches the screen while the run draws it: every pixel of the view
// it had changed at one of the run's polls is painted on the widget by the next one, with
// no repaint of the window.
TEST_F(QtJobWindow, TheToolTipPathIsShownAsItIsDrawn) {
  select_zigzag();
  DefineSettings.tool_display = 0;  // the path alone
  set_foreground_window(main);  // as the run makes it: no repaint for the activation
  QTest::qWait(30);
  drain();
  const Surface* s = get_window_surface(main);
  const std::vector<uint32_t> before = s->pixels;
  const PanelRect& v = ViewSurface.view_rect;
  auto changed_now = [&] {
    std::vector<QPoint> out;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x) {
        const size_t i = size_t(y) * size_t(s->width) + size_t(x);
        if (s->pixels[i] != before[i]) out.push_back(QPoint(x, y));
      }
    return out;
  };
  PaintRegion region;
  view->installEventFilter(&region);
  std::vector<QPoint> drawn;
  int polls = 0, checked = 0, unshown = 0;
  QTimer poll_watch;
  poll_watch.setInterval(0);
  QObject::connect(&poll_watch, &QTimer::timeout, [&] {
    if (!RunControl.executing || RunState.run_mode == kRunIdle) return;
    ++polls;
    for (const QPoint& p : drawn) unshown += region.painted.contains(p) ? 0 : 1;
    checked += int(drawn.size());
    drawn = changed_now();
  });
  poll_watch.start();
  send_message(main, WM_COMMAND, kCmdToolTipPath, 0);
  poll_watch.stop();
  view->removeEventFilter(&region);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_GE(polls, 2);
  EXPECT_GT(checked, 50);
  EXPECT_EQ(unshown, 0);
}

// The alarm of a rapid move into material: the box shows the alarm whole, above the path.
TEST_F(QtJobWindow, ARunsAlarmBoxShowsItsWholeCaption) {
  select("rapid.nc");
  define_fixture_work();
  QString caption, heading, text;
  int box_width = 0, caption_width = 0;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
        caption = box->windowTitle();
        heading = box->heading()->text();
        text = box->body()->text();
        box_width = box->width();
        caption_width = box->heading()->fontMetrics().horizontalAdvance(heading);
        box->buttons()->buttons().front()->click();
      }
  });
  watcher.start();
  key_and_wait(Qt::Key_F5, kCmdResultMachining);
  watcher.stop();
  EXPECT_EQ(RunState.end_reason, END_G00);
  EXPECT_EQ(caption, "The tool was dameged. (G00 interference)");
  EXPECT_EQ(heading, caption);
  EXPECT_EQ(text.toStdString(), dir.path + "rapid.nc");
  EXPECT_GE(box_width, caption_width);
}

// "work1" typed under the work-file filter is saved as "work1.dmf" (asking before it
// replaces that file) and loads back; so does a copy named without the extension.
TEST_F(QtJobWindow, AWorkSavedAsWork1IsWork1DmfAndLoadsBack) {
  select("slot.nc");
  key_and_wait(Qt::Key_F5, kCmdResultMachining);
  ASSERT_EQ(RunState.end_reason, END_NORMAL);
  const std::vector<float> cut(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  when_file_dialog([](QFileDialog* d) {
    d->selectNameFilter(d->nameFilters().front());
    type_and_accept(d, "work1");
  });
  send_message(main, WM_COMMAND, kCmdSaveWork, 0);
  EXPECT_TRUE(file_exists(dir.path + "work1.dmf"));
  EXPECT_FALSE(file_exists(dir.path + "work1"));

  // Once more: the question is about "work1.dmf".
  QString question;
  when_file_dialog([&question](QFileDialog* d) {
    QTimer::singleShot(200, [&question] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          question = box->text();
          box->button(QMessageBox::Yes)->click();
        }
    });
    type_and_accept(d, "work1");
  });
  send_message(main, WM_COMMAND, kCmdSaveWork, 0);
  EXPECT_TRUE(question.contains("work1.dmf")) << question.toStdString();

  std::string bytes;
  ASSERT_EQ(read_whole_file(dir.path + "work1.dmf", 1 << 24, bytes), 1);
  dir.write("renamed", bytes);
  for (const char* name : {"work1.dmf", "renamed"}) {
    SCOPED_TRACE(name);
    std::fill(WorkModel.heights, WorkModel.heights + WorkModel.node_count, 0.0f);
    SideEffects.boxes.clear();
    when_file_dialog([name](QFileDialog* d) { type_and_accept(d, name); });
    send_message(main, WM_COMMAND, kCmdLoadWork, 0);
    EXPECT_TRUE(SideEffects.boxes.empty());
    ASSERT_EQ(size_t(WorkModel.node_count), cut.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), WorkModel.heights));
  }

  // A broken file is refused with its box and takes over no name: the title and the name
  // the save proposes are still the loaded work's.
  dir.write("broken.dmf", "QUARVE");
  QString refusal;
  when_file_dialog([&refusal](QFileDialog* d) {
    QTimer::singleShot(200, [&refusal] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
          refusal = box->body()->text();
          box->buttons()->buttons().front()->click();
        }
    });
    type_and_accept(d, "broken.dmf");
  });
  send_message(main, WM_COMMAND, kCmdLoadWork, 0);
  drain();
  EXPECT_TRUE(refusal.startsWith("Broken Data?")) << refusal.toStdString();
  update_window_title(main);
  drain();
  EXPECT_TRUE(top->windowTitle().contains("renamed")) << top->windowTitle().toStdString();
  EXPECT_FALSE(top->windowTitle().contains("broken")) << top->windowTitle().toStdString();
  QString proposed;
  when_file_dialog([&proposed](QFileDialog* d) {
    if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) proposed = name->text();
    d->reject();
  });
  send_message(main, WM_COMMAND, kCmdSaveWork, 0);
  EXPECT_EQ(proposed, "renamed");
}

}  // namespace
