// The progress dialog under Qt (offscreen): a popup without a window manager's frame, it
// opens at the view's corner (not centred as other dialogs) with a bar of range 0 to 1001
// and no text of its own, follows the updates and goes with its close; what the screen
// shows of the bar is filled to the percentage beside it at every update.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "nc/outbound.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/reset.h"
#include "records/view.h"
#include "records/view_progress.h"
#include "run/outbound.h"
#include "resources/resources.h"
#include "view/progress_window.h"

namespace {

DialogWindow* progress_widget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<DialogWindow*>(w))
      if (d->window() == ProgressState.window) return d;
  return nullptr;
}

// A shown main window with the view at (140, 20) to (700, 500), the progress dialog's
// template registered, the English interface.
void* progress_owner() {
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
  if (main) show_window(main, SW_SHOW);
  ViewSurface.view_rect = {140, 20, 700, 500};
  AppState.english_ui = 1;
  return main;
}

// The progress dialog of a count, opened and exposed; null when it is not.
DialogWindow* open_exposed(void* main, int count) {
  open_progress_window(main, kProgressCount, count, nullptr, "ja", "Check Data");
  DialogWindow* d = progress_widget();
  return d && QTest::qWaitForWindowExposed(d) ? d : nullptr;
}

TEST(QtProgress, DialogAtTheViewCornerFollowsTheCounter) {
  void* main = progress_owner();
  ASSERT_NE(main, nullptr);

  QPointer<DialogWindow> d = open_exposed(main, 3);
  ASSERT_TRUE(d);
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

// A thousand units counted up in uneven steps: after each update, once the toolkit has had
// its events, the bar on the screen (the window's flushed picture) is the bar drawn afresh
// at the position the text shows, so the fill never lags the percentage.
TEST(QtProgress, TheShownFillFollowsThePercentage) {
  void* main = progress_owner();
  ASSERT_NE(main, nullptr);
  DialogWindow* d = open_exposed(main, 1000);
  ASSERT_NE(d, nullptr);
  QProgressBar* bar = d->findChild<QProgressBar*>();
  QLabel* text = d->findChild<QLabel*>();
  ASSERT_TRUE(bar && text);
  update_progress(0);
  const struct {
    int counter;
    const char* shown;
  } steps[] = {{35, "  3.5%"},  {76, "  7.6%"},  {134, " 13.4%"}, {187, " 18.7%"},
               {317, " 31.7%"}, {321, " 32.1%"}, {650, " 65.0%"}, {1000, "100.0%"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shown);
    add_progress(step.counter - get_progress());
    update_progress(0);
    EXPECT_EQ(text->text(), step.shown);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QImage window = d->screen()->grabWindow(d->winId()).toImage();
    const QImage on_screen = window.copy(QRect(bar->mapTo(d, QPoint(0, 0)), bar->size()))
                                 .convertToFormat(QImage::Format_RGB32);
    const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(on_screen.size(), drawn.size());
    EXPECT_TRUE(on_screen == drawn);
  }
  close_progress_window();
  QApplication::processEvents();
  destroy_window(main);
  side_effects_reset();
}

}  // namespace
