// What the main window under Qt shows after a work file is refused (its box answered with
// OK): the work that stays loaded, drawn again as it was, not an empty view, with the path
// a result run drew over it, and the title that names the work still shown.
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
#include "records/workfile.h"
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
    qt_job::when_file_dialog([this, name, &shown](QFileDialog* d) {
      QTimer::singleShot(200, [this, &shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
            shown = box->body()->text().toStdString();
            title_under_box = top->windowTitle().toStdString();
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
  // Work, load of a file the dialog is given, which loads.
  void load(const char* name) {
    qt_job::when_file_dialog([name](QFileDialog* d) { qt_job::type_and_accept(d, name); });
    send_message(main, WM_COMMAND, kCmdLoadWork, 0);
    ASSERT_EQ(WorkFileNames.load_refused, 0);
    QTest::qWait(20);
    drain();
  }
  std::string title() const { return top->windowTitle().toStdString(); }
  // Pixels of the view rectangle that are not the back buffer's.
  int over_back_buffer(const QImage& shot) const {
    const Surface& back = ViewSurface.back_buffer;
    const PanelRect& v = ViewSurface.view_rect;
    int n = 0;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x)
        n += (shot.pixel(x, y) | 0xFF000000u) !=
             (back.pixels[size_t(y) * size_t(back.width) + size_t(x)] | 0xFF000000u);
    return n;
  }

  std::string title_under_box;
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

// The slot machined with F5 and saved as machined.dmf, loaded back, then F5 again: its path
// stands over the result. A truncated copy of the file is refused: while its box is up and
// after it, the title names machined.dmf, not the refused file, and the view shows the work
// with the path over it as before. Once a redraw of the view has erased the path, a refusal
// does not bring it back.
TEST_F(QtRefusedLoadView, TheTitleAndTheResultPathStayWithTheKeptWork) {
  select("slot.nc");
  DefineSettings.path_result = 1;
  send_message(main, WM_COMMAND, kCmdResultMachining, 0);
  drain();
  CommandLineRequest.output_file = dir.path + "machined.dmf";
  send_message(main, WM_COMMAND, kCmdSaveWork, 1);
  ASSERT_EQ(WorkSave.result, 1);
  load("machined.dmf");
  const std::string bytes = dir.read("machined.dmf");
  dir.write("trunc.dmf", bytes.substr(0, bytes.size() / 2));
  send_message(main, WM_COMMAND, kCmdResultMachining, 0);
  QTest::qWait(20);
  drain();
  const std::string kept_title = title();
  ASSERT_NE(kept_title.find("slot.nc/machined.dmf("), std::string::npos) << kept_title;
  const QImage before = grab();
  ASSERT_GT(over_back_buffer(before), 20);  // the path, the tool and the gizmo over it

  EXPECT_EQ(load_refused("trunc.dmf"), "Broken Data?");
  ASSERT_GT(WorkModel.state, 0);
  EXPECT_EQ(title_under_box, kept_title);
  EXPECT_EQ(title(), kept_title);
  EXPECT_EQ(CommandLineRequest.work_file, dir.path + "machined.dmf");
  EXPECT_EQ(view_differences(before, grab()), 0);

  ViewState.redraw_all = 1;
  invalidate_window(main);
  update_window(main);
  const QImage redrawn = grab();
  ASSERT_GT(view_differences(before, redrawn), 20);  // the path is gone
  EXPECT_EQ(load_refused("trunc.dmf"), "Broken Data?");
  EXPECT_EQ(view_differences(redrawn, grab()), 0);
}

}  // namespace
