// The progress dialog under Qt (offscreen): a popup without a window manager's frame, it
// opens at the view's corner (not centred as other dialogs) with a bar of range 0 to 1001
// and no text of its own, follows the updates and goes with its close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/reset.h"
#include "records/view.h"
#include "records/view_progress.h"
#include "resources/resources.h"
#include "view/progress_window.h"

namespace {

DialogWindow* progress_widget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<DialogWindow*>(w))
      if (d->window() == ProgressState.window) return d;
  return nullptr;
}

TEST(QtProgress, DialogAtTheViewCornerFollowsTheCounter) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  register_dialog_template(progress_dialog_template());
  WindowSpec window_desc;
  window_desc.class_name = "MAIN";
  window_desc.x = 30;
  window_desc.y = 40;
  window_desc.width = 800;
  window_desc.height = 600;
  void* main = create_window(window_desc);
  ASSERT_NE(main, nullptr);
  show_window(main, SW_SHOW);
  ViewSurface.view_rect = {140, 20, 700, 500};
  AppState.english_ui = 1;

  open_progress_window(main, kProgressCount, 3, nullptr, "ja", "Check Data");
  QPointer<DialogWindow> d = progress_widget();
  ASSERT_TRUE(d);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_EQ(d->windowTitle(), "Check Data");
  // A popup: no frame from a window manager, shown without taking the keys.
  EXPECT_TRUE(d->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(d->testAttribute(Qt::WA_ShowWithoutActivating));
  int x = 140, y = 20;
  client_to_screen(main, x, y);
  EXPECT_EQ(d->pos(), QPoint(x, y));
  QProgressBar* bar = d->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 1001);
  EXPECT_FALSE(bar->isTextVisible());
  QLabel* text = d->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);

  update_progress(0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(text->text(), "  0.0%");
  step_progress();
  step_progress();
  update_progress(0);
  EXPECT_EQ(bar->value(), 667);
  EXPECT_EQ(text->text(), " 66.7%");
  QApplication::processEvents();

  close_progress_window();
  QApplication::processEvents();
  EXPECT_TRUE(d.isNull() || !d->isVisible());
  destroy_window(main);
  side_effects_reset();
}

}  // namespace
