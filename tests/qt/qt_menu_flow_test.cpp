// The main window under Qt: NC data chosen in the real file dialog, the fitting work
// defined, F5 machining it; what the window shows is its canvas; a parked run greys its
// QActions; a wait M code parks a run that timer 5 resumes once the wait file is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/run.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"
#include "records/app_command_line.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"

namespace {

// The event of F5's command reaching the dispatcher.
std::string f5_command() { return "command:" + std::to_string(kCmdResultMachining); }

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(std::string(QUARVE_FIXTURES) + "/run/cut/" + name, 1 << 20, bytes);
  return bytes;
}

void drain() {
  WindowMessage m;
  for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

QAction* action_of(TopWindow* top, unsigned id) {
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

TEST(QtMenuFlow, SelectInTheDialogDefineAndMachineWithF5) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  TempDir dir;
  std::string ini = fixture("base.ini");
  ini.insert(ini.find("[Define]\n") + 9, "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\n");
  ini += "[NCdata]\nTarget_NCdir=" + dir.path + "\n";
  dir.write("quarve.ini", ini);
  for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "slot.nc"}) dir.write(f, fixture(f));
  ScopedCwd cwd(dir.path);
  AppPaths.ini_name = "quarve.ini";
  AppState.english_ui = 1;
  AppState.os_code = 75;
  ASSERT_EQ(load_ini_settings(), 1);
  load_tool_table();
  load_ctl_file();
  read_mtl_file();
  ASSERT_EQ(alloc_worker_arrays(), 1);
  ScreenSurfaceOf = get_window_surface;
  create_gdi_resources(nullptr);
  WindowSpec window_desc;
  window_desc.class_name = "QUARVE";
  window_desc.proc = main_window_proc;
  window_desc.menu = load_menu_template(main_menu_template());
  window_desc.accept_files = 1;
  window_desc.x = 10;
  window_desc.y = 10;
  window_desc.width = 800;
  window_desc.height = 600;
  void* main = create_window(window_desc);
  ASSERT_NE(main, nullptr);
  show_window(main, SW_SHOW);
  auto* top = static_cast<TopWindow*>(native_of(main)->top.data());
  SurfaceView* view = native_of(main)->view;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  drain();

  // The user picks the lower-case "slot.nc" under the "*.NC" pattern and accepts.
  QString title;
  std::string folder;
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        title = d->windowTitle();
        folder = d->directory().absolutePath().toStdString();
        // Typed into the name field, as the user does.
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText("slot.nc");
        static_cast<QDialog*>(d)->accept();
      }
  });
  send_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
  EXPECT_EQ(title, "NC DATA FILE");
  EXPECT_EQ(folder + "/", dir.path);
  ASSERT_GT(WorkModel.state, 0);
  EXPECT_EQ(NcSelection.path, dir.path + "slot.nc");
  drain();
  ASSERT_NE(action_of(top, kCmdResultMachining), nullptr);
  EXPECT_TRUE(action_of(top, kCmdResultMachining)->isEnabled());

  const ToolPositionRecord start = ToolPosition;
  QTest::keyClick(view, Qt::Key_F5);
  for (int i = 0; i < 50 && (RunState.run_mode != kRunIdle || RunState.end_reason != END_NORMAL ||
                             side_effect_event_index(f5_command()) < 0);
       ++i) {
    QTest::qWait(10);
    drain();
  }
  EXPECT_GE(side_effect_event_index(f5_command()), 0);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  QTest::qWait(20);
  drain();

  // What the widget shows is the window's canvas.
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const Surface* s = get_window_surface(main);
  ASSERT_EQ(shot.width(), s->width);
  ASSERT_EQ(shot.height(), s->height);
  int differing = 0;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      differing += (shot.pixel(x, y) | 0xFF000000u) !=
                   (s->pixels[size_t(y) * s->width + x] | 0xFF000000u);
  EXPECT_EQ(differing, 0);

  // A run parked at M00 greys its positions (without plug-in items Machining position 19
  // is kCmdRadiusOffsets); resumed to the end it enables them again.
  dir.write("stop.nc", "%\nT1 M06\nG00 X-4.1 Y6.3 Z5.\nG01 Z-1.2 F300\nM00\nX24.2 F600\n"
                       "G00 Z5.\nM30\n%\n");
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText("stop.nc");
        static_cast<QDialog*>(d)->accept();
      }
  });
  send_message(main, WM_COMMAND, kCmdSelectNc, 0);  // the work stays: no question
  ASSERT_EQ(NcSelection.path, dir.path + "stop.nc");
  RunState.stop_position_mode = 1;
  QTest::keyClick(view, Qt::Key_F5);
  for (int i = 0; i < 50 && RunState.resumable == 0; ++i) {
    QTest::qWait(10);
    drain();
  }
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_FALSE(action_of(top, kCmdRadiusOffsets)->isEnabled());
  EXPECT_FALSE(action_of(top, kCmdSelectNc)->isEnabled());
  EXPECT_TRUE(action_of(top, kCmdSaveWork)->isEnabled());
  send_message(main, WM_COMMAND, kCmdResultMachining, 0);
  for (int i = 0; i < 50 && RunState.run_mode != kRunIdle; ++i) {
    QTest::qWait(10);
    drain();
  }
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  QTest::qWait(20);
  drain();
  EXPECT_TRUE(action_of(top, kCmdRadiusOffsets)->isEnabled());
  EXPECT_TRUE(action_of(top, kCmdSelectNc)->isEnabled());

  // Timer 5 end to end: the same program with a wait M code before its second move parks
  // the run; once the wait file is deleted the window's own timer resumes it, and it ends
  // with the grid of the run without the wait. Both start from heights 1 mm above the slot's
  // floor, so that the slot is cut.
  RunState.stop_position_mode = 0;
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText("slot.nc");
        static_cast<QDialog*>(d)->accept();
      }
  });
  send_message(main, WM_COMMAND, kCmdSelectNc, 0);
  ASSERT_EQ(NcSelection.path, dir.path + "slot.nc");
  auto machine = [&] {
    std::fill(WorkModel.heights, WorkModel.heights + WorkModel.node_count,
              float(WorkModel.top_z + 1.0));
    ToolPosition = start;
    const int before = int(SideEffects.events.size());
    QTest::keyClick(view, Qt::Key_F5);
    for (int i = 0; i < 50 && side_effect_event_index(f5_command(), before) < 0; ++i) {
      QTest::qWait(10);
      drain();
    }
  };
  machine();
  for (int i = 0; i < 50 && RunState.run_mode != kRunIdle; ++i) {
    QTest::qWait(10);
    drain();
  }
  ASSERT_EQ(RunState.run_mode, kRunIdle);
  const std::vector<float> unpaused(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  ASSERT_LT(*std::min_element(unpaused.begin(), unpaused.end()), float(WorkModel.top_z + 1.0));
  WaitMCodeList.count = 1;
  WaitMCodeList.entries[0] = {50, "waitfile"};
  dir.write("waitfile", "x");
  std::string waiting = fixture("slot.nc");
  waiting.insert(waiting.find("X24.2"), "M50\n");
  dir.write("slot.nc", waiting);
  machine();
  for (int i = 0; i < 50 && RunState.resumable != 1; ++i) {
    QTest::qWait(10);
    drain();
  }
  ASSERT_EQ(RunState.resumable, 1);
  EXPECT_EQ(RunState.external_wait, 1);
  EXPECT_NE(MainTimers.timer5, 0u);
  QTest::qWait(250);  // a few ticks of timer 5: the file is still there
  drain();
  EXPECT_EQ(RunState.resumable, 1);
  std::remove((dir.path + "waitfile").c_str());
  for (int i = 0; i < 100 && RunState.run_mode != kRunIdle; ++i) {
    WindowMessage m;
    if (get_message(m, nullptr)) {
      translate_message(m);
      dispatch_message(m);
    }
  }
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(MainTimers.timer5, 0u);
  const std::vector<float> resumed(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  EXPECT_TRUE(resumed == unpaused);

  destroy_window(main);
  drain();
  free_worker_arrays();
  free_work_grid();
  free_tool_table();
  delete_gdi_resources();
  side_effects_reset();
  reset_all_records();
}

}  // namespace
