// A real mouse drag on the offscreen Qt platform turns the view as the injected messages do.
#include <gtest/gtest.h>

// Before Qt: the records use "slots" as a name.
#include "records/engine.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "app/main_mouse.h"
#include "app/main_timers.h"
#include "platform/qt/qt_widgets.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "records/view.h"
#include "run/outbound.h"
#include "view/projection.h"

namespace {

// The mouse handler sees each message first; what neither it nor the timer handler takes goes to
// the default procedure. WM_CLOSE is swallowed, so the window lives until the test destroys it.
intptr_t mouse_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  if (on_main_mouse(w, msg, wp, lp)) return 0;
  if (msg == WM_TIMER && on_main_timer(w, wp)) return 0;
  if (msg == WM_CLOSE) return 0;
  return def_window_proc(w, msg, wp, lp);
}

void drain() {
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    // Timer messages leave the queue undispatched, so no timer handled from here can change the
    // view between two steps of a drag.
    if (m.message == WM_TIMER) continue;
    dispatch_message(m);
  }
}

// `button` is the one that changed and `buttons` those held after the event: a move passes
// NoButton with LeftButton held, a release the reverse. Messages the widget queues wait for the
// caller's drain().
void send_mouse(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)), button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(view, &e);
  QApplication::processEvents();
}

TEST(QtMainMouse, ARealDragTurnsTheViewAsInjectedMessagesDo) {
  reset_all_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  AppState.batch_mode = 0;
  DefineSettings.boundary_box = 1;
  DefineSettings.tool_display = 0;
  DefineSettings.basic_axis = 0;
  WorkModel.state = 1;
  MouseState.mode = 11;
  WindowSpec window_desc;
  window_desc.class_name = "QUARVE-MOUSE";
  window_desc.proc = mouse_proc;
  window_desc.width = 420;
  window_desc.height = 300;
  void* window = create_window(window_desc);
  ASSERT_NE(window, nullptr);
  show_window(window, SW_SHOW);
  QWidget* view = native_of(window)->view;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(native_of(window)->top.data()));
  drain();
  Rect c;
  get_client_rect(window, c);
  // Set before `a` is chosen and `steps` computed, as both read ViewSurface.
  set_view_rect_from_client(c.width(), c.height());
  const QPoint a(ViewSurface.view_rect.left + 60, ViewSurface.view_rect.top + 60);
  const int dx = 12;

  send_mouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  drain();
  EXPECT_EQ(MouseState.view_drag, 1);
  send_mouse(view, QEvent::MouseMove, a + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
  drain();
  send_mouse(view, QEvent::MouseButtonRelease, a + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
  drain();
  // Kept here because the angle is zeroed for the second drag, which must start from the same
  // view.
  const float real = DefineSettings.view_angle_a;
  EXPECT_EQ(MouseState.view_drag, 0);
  EXPECT_EQ(get_capture(), nullptr);

  DefineSettings.view_angle_a = 0.0f;
  inject_mouse_message(window, WM_LBUTTONDOWN, a.x(), a.y(), MK_LBUTTON);
  drain();
  inject_mouse_message(window, WM_MOUSEMOVE, a.x() + dx, a.y(), MK_LBUTTON);
  drain();
  inject_mouse_message(window, WM_LBUTTONUP, a.x() + dx, a.y(), 0);
  drain();
  // 72 steps to center_x pixels, rounded to the nearest: were center_x 200, 12 px would give 4.32,
  // so 4 steps and 10 degrees.
  const int steps = int(dx * 72.0 / ViewSurface.center_x + 0.5);
  // With zero steps, both comparisons below would pass for a view that never turned.
  ASSERT_GT(steps, 0);
  // Multiples of 2.5 this small are exact in a float, so plain equality holds.
  EXPECT_EQ(real, steps * 2.5f);
  EXPECT_EQ(DefineSettings.view_angle_a, real);

  restore_cursor(window, MainTimers.spin);
  destroy_window(window);
  side_effects_reset();
  reset_all_records();
}

}  // namespace
