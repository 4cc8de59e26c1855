// What the main window under Qt shows after a work file is refused (its box answered with
// OK): the work that stays loaded, drawn again as it was, not an empty view.
#include <gtest/gtest.h>

#include <string>

#include "app/menu_commands.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "qt_job_fixture.h"
#include "view/gdi_resources.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_widgets.h"

namespace {

using qt_job::drain;

class QtRefusedLoadView : public qt_job::JobWindowTest {
 protected:
  QImage grab() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The pixels of the view rectangle that differ between two pictures.
  int view_differences(const QImage& a, const QImage& b) const {
    const PanelRect& v = ViewSurface.view_rect;
    int n = 0;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  // Pixels of the view rectangle that are not the background.
  int view_drawn(const QImage& shot) const {
    const uint32_t background = ViewPens.background.pixel | 0xFF000000u;
    const PanelRect& v = ViewSurface.view_rect;
    int n = 0;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x) n += (shot.pixel(x, y) | 0xFF000000u) != background;
    return n;
  }
  // Work, load: the file typed into the dialog; the refusal's box answered with OK. Returns
  // the box's first line.
  std::string load_refused(const char* name) {
    std::string shown;
    qt_job::when_file_dialog([name, &shown](QFileDialog* d) {
      QTimer::singleShot(200, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
            shown = box->body()->text().toStdString();
            box->buttons()->buttons().front()->click();
          }
      });
      qt_job::type_and_accept(d, name);
    });
    send_message(main, WM_COMMAND, kCmdLoadWork, 0);
    QTest::qWait(20);
    drain();
    return shown.substr(0, shown.find('\n'));
  }
};

TEST_F(QtRefusedLoadView, TheKeptWorkIsDrawnAgain) {
  select("slot.nc");
  dir.write("broken.dmf", "QUARVE");
  dir.write("notes.txt", "no facets here\n");
  QTest::qWait(20);
  drain();
  const QImage before = grab();
  ASSERT_GT(view_drawn(before), 1000);
  const struct {
    const char* file;
    const char* refusal;
  } cases[] = {{"broken.dmf", "Broken Data?"}, {"notes.txt", "Data Destroyed!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load_refused(c.file), c.refusal);
    ASSERT_GT(WorkModel.state, 0);
    EXPECT_EQ(view_differences(before, grab()), 0);
  }
}

}  // namespace
