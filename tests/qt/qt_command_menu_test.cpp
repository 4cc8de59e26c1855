// The command-menu window and the colour chooser on the offscreen Qt platform: the menu is
// a tool window that takes no focus, and a click on one of its buttons turns the view;
// the chooser hands the custom colours in and back.
#include <gtest/gtest.h>

#include <string>

#include "app/command_menu.h"
#include "app/main_keys.h"
#include "app/start_up_services.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "resources/command_menu.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

intptr_t keys_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  if (msg == WM_KEYDOWN) return on_main_key_down(w, wp, lp);
  if (msg == WM_CLOSE) return 0;
  return def_window_proc(w, msg, wp, lp);
}

void drain() {
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    translate_message(m);
    dispatch_message(m);
  }
}

struct QtCommandMenu : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.batch_mode = 1;  // the key table's angles, nothing drawn
    WindowSpec window_desc;
    window_desc.class_name = "QUARVE";
    window_desc.proc = keys_proc;
    window_desc.width = 320;
    window_desc.height = 240;
    window = create_window(window_desc);
    show_window(window, SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(native_of(window)->top.data()));
    native_of(window)->view->setFocus();
    drain();
  }
  void TearDown() override {
    destroy_window(window);
    side_effects_reset();
    reset_all_records();
  }
  void* window = nullptr;
};

TEST_F(QtCommandMenu, ToolWindowTakesNoFocusAndItsButtonsPressKeys) {
  QWidget* focus_before = QApplication::focusWidget();
  void* menu = create_command_menu_window(window);
  ASSERT_NE(menu, nullptr);
  QWidget* top = native_of(menu)->top.data();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  drain();
  EXPECT_TRUE(top->windowFlags().testFlag(Qt::Tool));
  auto* button =
      qobject_cast<QPushButton*>(native_of(get_dlg_item(menu, kMenuButtonView1))->control.data());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(QApplication::focusWidget(), focus_before);
  EXPECT_TRUE(native_of(window)->top->isActiveWindow());
  DefineSettings.view_angle_a = 0.0f;
  QTest::mouseClick(button, Qt::LeftButton);
  drain();
  EXPECT_FLOAT_EQ(DefineSettings.view_angle_a, 225.0f);
  EXPECT_FALSE(button->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), focus_before);
  destroy_window(menu);
}

TEST_F(QtCommandMenu, ColourChooserKeepsTheCustomColours) {
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) {
        EXPECT_TRUE(d->testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(d->currentColor(), QColor(0x10, 0x20, 0x30));
        QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        d->reject();
      }
  });
  uint32_t colorref = 0x302010;
  uint32_t custom[16];
  for (uint32_t& c : custom) c = 0xFFFFFF;
  EXPECT_EQ(choose_color(window, colorref, custom), 0);  // cancelled: the value kept
  EXPECT_EQ(colorref, 0x302010u);
  EXPECT_EQ(custom[0], 0xFFFFFFu);
  EXPECT_EQ(custom[3], 0x030201u);
}

}  // namespace
