// The XYZ cut under Qt through its menu command: dialog 216 is a QDialog, the XMAX bound
// switched on and typed reaches the procedure, and OK trims the shown work.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/menu_commands.h"
#include "app/work_edit_commands.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "records/workfile.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"
#include "qt/qt_dialog_helpers.h"
#include "resources/work_dialogs.h"

namespace {

intptr_t owner_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  return def_window_proc(w, msg, wp, lp);
}

TEST(QtWorkEdit, XyzCutWithXmaxTypedTrimsTheShownWork) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.english_ui = 1;
  WindowSpec owner_desc;
  owner_desc.class_name = "QUARVE";
  owner_desc.title = "owner";
  owner_desc.proc = owner_proc;
  void* window = create_window(owner_desc);
  show_window(window, SW_SHOW);

  DmfDataSettings.keep_undo_copy = 1;
  set_grid_geometry(4, 2, 1.0, 10.0, 20.0);
  ASSERT_EQ(alloc_work_grid(1), 1);
  WorkModel.allocated = 1;
  const float h[8] = {30, 25, 20, 0, 30, 25, 20, 0};
  std::copy(h, h + 8, WorkModel.heights);
  fill_cell_bytes();
  WorkModel.top_z = 30.0;
  WorkModel.state = 2;

  bool was_dialog = false;
  bool enabled = false;
  QTimer::singleShot(300, [&] {
    DialogWindow* d = open_dialog();
    if (!d) return;
    was_dialog = qobject_cast<QDialog*>(d) != nullptr;
    // Every failure below still closes the dialog, so the test cannot hang.
    QAbstractButton* bound = control_of<QAbstractButton>(d, kXyzXmaxOn);
    if (bound) bound->click();
    // The click reaches the procedure through the loop; then the field is enabled.
    QTimer::singleShot(200, [&, d] {
      QLineEdit* e = control_of<QLineEdit>(d, kXyzXmax);
      if (e) {
        enabled = e->isEnabled();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "12");
      }
      if (QPushButton* ok = control_of<QPushButton>(d, IDOK))
        ok->click();
      else
        QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  dispatch_menu_command(window, kCmdXyzCutWork, 0);
  EXPECT_TRUE(was_dialog);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(WorkModel.nx, 3);
  EXPECT_DOUBLE_EQ(WorkModel.max_x, 12.0);
  EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + 6),
            (std::vector<float>{30, 25, 20, 30, 25, 20}));
  EXPECT_EQ(WorkEditOutcome.failed, 0);

  free_work_grid();
  destroy_window(window);
  side_effects_reset();
  reset_all_records();
}

}  // namespace
