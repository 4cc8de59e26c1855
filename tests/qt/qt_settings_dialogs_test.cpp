// The settings dialogs under Qt, through their menu commands: each is a QDialog from its
// template in our own loop; typed values reach the procedure, tabs change the rows, Esc
// cancels, and the owner's timers keep ticking meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "app/menu_commands.h"
#include "app/settings_dialogs.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/dialog_ids.h"
#include "records/reset.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"
#include "qt/qt_dialog_helpers.h"
#include "resources/settings_dialogs.h"

namespace {

// Drives two settings dialogs from inside their own modal loops. Each test arms a single-shot Qt
// timer and then calls dispatch_menu_command, which returns once the dialog has closed, so the
// timer's lambda does the typing, the tab change and the closing. The lambda stores what it sees
// in locals captured by reference, and the checks after the call read them. The fixture's owner
// window counts its timer messages in g_ticks.
int g_ticks = 0;
// WM_TIMER is consumed here, so a tick counts only when the owner's procedure is really called.
intptr_t owner_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  if (msg == WM_TIMER) {
    ++g_ticks;
    return 0;
  }
  return def_window_proc(w, msg, wp, lp);
}

struct QtSettingsDialogs : ::testing::Test {
  void* window = nullptr;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.english_ui = 1;
    register_settings_dialog_templates();
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.title = "owner";
    window_desc.proc = owner_proc;
    window = create_window(window_desc);
    show_window(window, SW_SHOW);
    // Zeroed before the timer starts, so ticks from an earlier test cannot satisfy the check.
    g_ticks = 0;
    ASSERT_EQ(set_timer(window, 1, 10), 1u);
  }
  void TearDown() override {
    kill_timer(window, 1);
    destroy_window(window);
    side_effects_reset();
    reset_all_records();
  }
};

TEST_F(QtSettingsDialogs, PitchTypedAndTakenWithOk) {
  DefineSettings.work_pitch = 1.0;
  DefineSettings.move_pitch = 1.0;
  bool was_dialog = false, topmost = false;
  // Armed before the command because the call below blocks until the dialog closes.
  QTimer::singleShot(300, [&] {
    DialogWindow* d = open_dialog();
    ASSERT_NE(d, nullptr);
    was_dialog = qobject_cast<QDialog*>(d) != nullptr;
    topmost = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    QLineEdit* e = control_of<QLineEdit>(d, kPitchWork);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // The selection makes the typed text replace the old value instead of joining it.
    e->selectAll();
    QTest::keyClicks(e, "0.25");
    control_of<QPushButton>(d, IDOK)->click();
  });
  dispatch_menu_command(window, kCmdPitch, 0);
  EXPECT_TRUE(was_dialog);
  EXPECT_TRUE(topmost);
  EXPECT_EQ(DefineSettings.work_pitch, 0.25);
  EXPECT_GT(g_ticks, 5);  // the owner's timer ran while the dialog was open
}

TEST_F(QtSettingsDialogs, OffsetTabsChangeTheRowsAndEscCancels) {
  ControllerDef.offset_memory_type = 2;
  // Tab 0 starts at D01 and tab 2 at D41, so slot 41 is the first row after the move.
  ToolOffsetMemory.d_geometry[41] = 4.5f;
  std::string first_label, moved_label, moved_value;
  QTimer::singleShot(300, [&] {
    DialogWindow* d = open_dialog();
    ASSERT_NE(d, nullptr);
    first_label = control_of<QLabel>(d, kOffsetCodesLabelFirst)->text().toStdString();
    QTabBar* tabs = control_of<QTabBar>(d, kOffsetCodesTab);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 50);
    QLineEdit* e = control_of<QLineEdit>(d, kOffsetCodesGeometryFirst);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, "9");  // typed, then cancelled
    tabs->setCurrentIndex(2);  // as a click on the third tab
    // The second timer lets the dialog's loop handle the tab change before the rows are read. d is
    // captured by value because the outer lambda has returned by then; the strings belong to the
    // test body, which is still waiting.
    QTimer::singleShot(200, [&, d] {
      moved_label = control_of<QLabel>(d, kOffsetCodesLabelFirst)->text().toStdString();
      moved_value = control_of<QLineEdit>(d, kOffsetCodesGeometryFirst)->text().toStdString();
      QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  dispatch_menu_command(window, kCmdRadiusOffsets, 0);
  EXPECT_EQ(first_label, "D01");
  EXPECT_EQ(moved_label, "D41");
  EXPECT_EQ(moved_value, "    4.500");
  EXPECT_EQ(last_dialog(kDialogOffsetCodes).result, 0);
  // The 9 was typed into the D01 row before the tab changed, so neither the change nor Esc may
  // store it.
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 0.0f);
  EXPECT_GT(g_ticks, 5);
}

}  // namespace
