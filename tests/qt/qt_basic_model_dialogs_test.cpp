// Dialog 271 under Qt: a QDialog from its template in our own loop; the typed margin and the
// chosen side reach DefineSettings on OK.
#include <gtest/gtest.h>

#include "app/basic_model_commands.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/reset.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_widgets.h"
#include "qt/qt_dialog_helpers.h"
#include "resources/basic_model_dialogs.h"

namespace {

TEST(QtBasicModelDialogs, DifferencePaintTypedAndCommitted) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.english_ui = 1;
  DefineSettings.difference_margin = 0.01;
  bool was_dialog = false;
  QTimer::singleShot(300, [&] {
    DialogWindow* d = open_dialog();
    ASSERT_NE(d, nullptr);
    was_dialog = qobject_cast<QDialog*>(d) != nullptr;
    control_of<QRadioButton>(d, kDifferenceMinus)->click();
    QLineEdit* e = control_of<QLineEdit>(d, kDifferenceMargin);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, "0.25");
    control_of<QPushButton>(d, IDOK)->click();
  });
  EXPECT_EQ(difference_paint_dialog(nullptr), 1);
  EXPECT_TRUE(was_dialog);
  EXPECT_EQ(DefineSettings.difference_area, -1);
  EXPECT_EQ(DefineSettings.difference_margin, 0.25);
  side_effects_reset();
  reset_all_records();
}

}  // namespace
