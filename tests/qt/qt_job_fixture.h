// The main window under Qt with the run fixtures' job (tests/fixtures/run/cut/: settings,
// tool table, controller, machine, slot.nc and rapid.nc in a folder of its own), for the
// tests that drive runs through the window and look at what it shows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/reset.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"

namespace qt_job {

inline std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(std::string(QUARVE_FIXTURES) + "/run/cut/" + name, 1 << 20, bytes);
  return bytes;
}

// Dispatches what is queued, up to a quit.
inline void drain() {
  WindowMessage m;
  for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

// Calls act with the visible file dialog once the dialog is up.
inline void when_file_dialog(std::function<void(QFileDialog*)> act) {
  QTimer::singleShot(200, [act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        act(d);
        return;
      }
  });
}

// The name typed into the dialog's field, then its Accept.
inline void type_and_accept(QFileDialog* d, const QString& name) {
  if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
  static_cast<QDialog*>(d)->accept();
}

class JobWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    forget_result_path();  // no path an earlier test's run kept is drawn again here
    SideEffects.boxes_to_stderr = false;
    std::string ini = fixture("base.ini");
    ini += "[NCdata]\nTarget_NCdir=" + dir.path + "\n[DMFdata]\nTarget_DMFdir=" + dir.path + "\n";
    dir.write("quarve.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "slot.nc", "rapid.nc"})
      dir.write(f, fixture(f));
    cwd = std::make_unique<ScopedCwd>(dir.path);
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
    window_desc.x = 10;
    window_desc.y = 10;
    window_desc.width = 800;
    window_desc.height = 600;
    main = create_window(window_desc);
    ASSERT_NE(main, nullptr);
    show_window(main, SW_SHOW);
    top = static_cast<TopWindow*>(native_of(main)->top.data());
    view = native_of(main)->view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    drain();
  }
  void TearDown() override {
    if (main) destroy_window(main);
    drain();
    free_worker_arrays();
    free_work_grid();
    free_tool_table();
    delete_gdi_resources();
    side_effects_reset();
    reset_all_records();
    forget_result_path();
    cwd.reset();
  }

  // The program chosen in the NC dialog, with the work fitted to it.
  void select(const char* program) {
    when_file_dialog([program](QFileDialog* d) { type_and_accept(d, program); });
    send_message(main, WM_COMMAND, kCmdSelectNcAndWork, 0);
    ASSERT_EQ(NcSelection.path, dir.path + program);
    ASSERT_GT(WorkModel.state, 0);
    drain();
  }

  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;
  TopWindow* top = nullptr;
  SurfaceView* view = nullptr;
};

}  // namespace qt_job
