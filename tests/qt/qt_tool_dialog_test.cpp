// The tool display on the offscreen Qt platform: a click on the middle pot makes the browsed
// pocket the spindle tool, and the dialog's widget shows exactly its canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/tool_dialog.h"
#include "app/window_geometry.h"
#include "config/tool_table.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/reset.h"
#include "records/view.h"
#include "resources/resources.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// Shows the tool display with a main window under Qt and checks both the platform's records and
// the native widgets behind them. Each test resets the records, loads a tool table from a
// temporary file, creates the font, the main window and then the display, and destroys the display
// before the main window. The helper here handles queued platform messages without blocking and
// stops at WM_QUIT. The tests call it after input, repaint requests and moves, so that the queued
// work is done before they look at the result.
void drain() {
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

TEST(QtToolDialog, MiddlePotChangesTheToolAndTheWidgetShowsTheCanvas) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.batch_mode = 0;
  DefineSettings.sound = 0;
  TempDir dir;
  std::string table = "I1\n";
  // Each pocket gets its own BALL value, 4 + p: pocket 1 has 5 and pocket 4 has 8, so no two rows
  // of the table are alike.
  for (int p = 1; p <= 12; ++p)
    table += "MAGAZINE " + std::to_string(p) + " BALL " + std::to_string(4 + p) + ",20\n LENGTH 50\n";
  dir.write("tools.ttl", table);
  // The path must be set and the table allocated before load_tool_table runs.
  DefinitionFiles.ttl_path = dir.file("tools.ttl");
  ASSERT_EQ(alloc_tool_table(), 1);
  ASSERT_EQ(load_tool_table(), 1);
  ASSERT_EQ(create_ui_font(0), 1);
  WindowSpec main_desc;
  main_desc.class_name = "QUARVE";
  main_desc.width = 320;
  main_desc.height = 240;
  void* main = create_window(main_desc);
  AppWindows.main_window = main;
  show_window(main, SW_SHOW);
  void* d = create_tool_display_window(main);
  ASSERT_NE(d, nullptr);
  AppWindows.tool_dialog = d;
  QWidget* view = native_of(d)->view.data();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(native_of(d)->top.data()));
  drain();
  // Only the browsed number is set here; CurrentTool.number has to follow from the click. The
  // repaint brings the display up to date with the new selection first.
  CurrentTool.selected_number = 4;
  invalidate_window(d);
  drain();
  const PanelRect mid = ToolWindowLayout.pots[5];
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    QPoint((mid.left + mid.right) / 2, (mid.top + mid.bottom) / 2));
  drain();
  EXPECT_EQ(CurrentTool.number, 4);
  // The wait runs Qt's own events and the drain after it the platform's queue, so the widget and
  // the canvas are both settled before they are compared.
  QTest::qWait(20);
  drain();
  const QImage shot = view->grab().toImage();
  const Surface* canvas = get_window_surface(d);
  ASSERT_NE(canvas, nullptr);
  // The common size keeps both pixel reads inside their images.
  const int w = std::min(shot.width(), canvas->width), h = std::min(shot.height(), canvas->height);
  // A lower bound on the compared area, since an empty or tiny image would give zero differences.
  ASSERT_GT(w, 600);
  ASSERT_GT(h, 100);
  // The three buttons are widgets over the canvas: their rectangles are left out.
  std::vector<Rect> buttons;
  for (int id : {kToolEditorButton, kToolFirstButton, kToolChangeButton}) {
    void* b = get_dlg_item(d, id);
    ASSERT_NE(b, nullptr);
    QWidget* bw = native_of(b)->control.data();
    ASSERT_NE(bw, nullptr);
    const QRect g = bw->geometry();
    // Right and bottom are one past the last pixel, to suit the half-open test below: left 10 and
    // width 80 give right 90, and x = 89 is the last column covered. QRect::right() would give 89
    // and leave that column in the comparison.
    buttons.push_back(Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
  }
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool covered = false;
      for (const Rect& r : buttons) covered |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      // Each unequal pixel adds one, so a single wrong pixel fails the test.
      if (!covered) differing += shot.pixel(x, y) != get_pixel(*canvas, x, y);
    }
  EXPECT_EQ(differing, 0);
  destroy_window(d);
  destroy_window(main);
  side_effects_reset();
  reset_all_records();
}

// Docked beside a main window with a menu bar, on a display that gives the dialog no frame
// of its own, the tool display keeps its 660 x 200 client.
TEST(QtToolDialog, DockingBesideTheMainWindowKeepsTheClient) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.batch_mode = 0;
  TempDir dir;
  dir.write("tools.ttl", "I1\nMAGAZINE 1 BALL 6,20\n LENGTH 50\n");
  DefinitionFiles.ttl_path = dir.file("tools.ttl");
  ASSERT_EQ(alloc_tool_table(), 1);
  ASSERT_EQ(load_tool_table(), 1);
  ASSERT_EQ(create_ui_font(0), 1);
  WindowSpec main_desc;
  main_desc.class_name = "QUARVE";
  main_desc.width = 1000;
  main_desc.height = 700;
  // The menu bar makes the main window's outer height differ from its client height.
  main_desc.menu = load_menu_template(main_menu_template());
  void* main = create_window(main_desc);
  AppWindows.main_window = main;
  show_window(main, SW_SHOW);
  void* d = create_tool_display_window(main);
  ASSERT_NE(d, nullptr);
  AppWindows.tool_dialog = d;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(native_of(d)->top.data()));
  QTest::qWait(20);
  drain();
  Rect r;
  get_window_rect(d, r);
  // The outer size is recorded before the moves, while the checks at the end measure the client.
  AppWindows.tool_dialog_width = r.width();
  AppWindows.tool_dialog_height = r.height();
  SaveSettings.view_t = 1;
  // Two moves, because an error in converting between outer and client size could add up with each
  // docking.
  for (int k = 0; k < 2; ++k) {
    on_main_move(main);
    QTest::qWait(20);
    drain();
  }
  Rect client;
  get_client_rect(d, client);
  EXPECT_EQ(client.width(), 660);
  EXPECT_EQ(client.height(), 200);
  QWidget* view = native_of(d)->view.data();
  ASSERT_NE(view, nullptr);
  // The native widget is measured as well, since the platform's rectangle alone would not show a
  // view of another size.
  EXPECT_EQ(view->width(), 660);
  EXPECT_EQ(view->height(), 200);
  destroy_window(d);
  destroy_window(main);
  side_effects_reset();
  reset_all_records();
}

}  // namespace
