/*
 * Turns Qt events on the layer's widgets into input messages and state reports for the window
 * layer, and copies the layer's pixels to the screen. Keys, buttons and the wheel are posted as
 * messages by the client view, while frame, client size and activation go through two report
 * functions which drop what the layer already knows. That filter ends the loop in which the layer
 * moves a widget and Qt reports the move back. The layer's key table is shared by all of this:
 * input handlers correct its modifiers, and losing activation clears it.
 */
#include "platform/qt/qt_widgets.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "platform/qt/qt_keys.h"
#include "platform/window.h"
#include "platform/window_backend.h"

NativeWindow* native_of(void* window) { return static_cast<NativeWindow*>(window_native(window)); }

namespace {

// Qt's buttons() already counts the button of a press and no longer that of a release: Shift with
// a left press gives MK_LBUTTON | MK_SHIFT, its release MK_SHIFT alone.
unsigned mk_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned mk = 0;
  if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
  if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

// The modifier keys as the event sees them: a modifier whose release went elsewhere (to
// another window, a menu) is let go in the key table.
void sync_modifiers(Qt::KeyboardModifiers modifiers) {
  // Works in one direction only: a modifier the event shows as held but the table has as up is not
  // pressed here.
  if (!(modifiers & Qt::ShiftModifier) && key_table_down(VK_SHIFT))
    set_key_table_state(VK_SHIFT, 0);
  if (!(modifiers & Qt::ControlModifier) && key_table_down(VK_CONTROL))
    set_key_table_state(VK_CONTROL, 0);
  if (!(modifiers & Qt::AltModifier) && key_table_down(VK_MENU)) set_key_table_state(VK_MENU, 0);
}

// The left or right variant of a modifier key (X keysyms of the right keys).
int side_key(int vk, uint32_t native_virtual_key) {
  // A keysym not listed counts as the left key, also 0 from a platform that gives none. The result
  // 0 means vk is no modifier, and the callers then leave the table alone.
  switch (vk) {
    case VK_SHIFT: return native_virtual_key == 0xFFE2 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return native_virtual_key == 0xFFE4 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return native_virtual_key == 0xFFEA || native_virtual_key == 0xFE03 ? VK_RMENU
                                                                                       : VK_LMENU;
    default: return 0;
  }
}

}  // namespace

void report_window_geometry(void* window, QWidget* top, QWidget* client) {
  if (!is_window(window) || !top || !client) return;
  const QRect f = top->frameGeometry();
  // A minimised window is reported with an empty client, whatever size the hidden widget still
  // has.
  const bool minimised = top->isMinimized();
  // Right and bottom are exclusive, so they are computed: for left 100 and width 300 this gives
  // 400, where QRect::right() would give 399.
  Rect frame{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
  const int cw = minimised ? 0 : client->width();
  const int ch = minimised ? 0 : client->height();
  Rect old_frame, old_client;
  get_window_rect(window, old_frame);
  get_client_rect(window, old_client);
  // The client rectangle starts at 0,0, so its right and bottom compare directly with width and
  // height. The iconic state is compared too, as it can change while the rectangles do not.
  if (old_frame.left == frame.left && old_frame.top == frame.top &&
      old_frame.right == frame.right && old_frame.bottom == frame.bottom &&
      old_client.right == cw && old_client.bottom == ch && is_iconic(window) == (minimised ? 1 : 0))
    return;
  window_geometry_changed(window, frame, cw, ch, minimised ? 1 : 0);
}

void report_activation(void* window, bool active, bool& was_active) {
  // was_active is the widget's own record. It filters repeated events and stays as it was when the
  // layer's window is gone.
  if (active == was_active || !is_window(window)) return;
  was_active = active;
  if (!active) {
    // Keys held while the window is left come up without a release we could see.
    for (int vk = 0; vk < 256; ++vk)
      if (key_table_down(vk)) set_key_table_state(vk, 0);
  }
  window_activation_changed(window, active ? WA_ACTIVE : WA_INACTIVE);
}

// ---------------------------------------------------------------------------------------
// SurfaceView

SurfaceView::SurfaceView(void* window, QWidget* parent) : QWidget(parent), window_(window) {
  // Qt no longer erases the background, so paintEvent has to cover every pixel of the exposed area
  // itself. Mouse tracking brings moves also while no button is held.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void SurfaceView::paintEvent(QPaintEvent* e) {
  // Only shows what the layer's surface holds: a paint never invalidates anything.
  QPainter p(this);
  Surface* s = is_window(window_) && show_surface_ ? get_window_surface(window_) : nullptr;
  // Without pixels a window shows white, but a dialog nobody has painted on shows the palette's
  // window colour, so that it looks like a plain dialog behind its controls.
  if (!s || s->width <= 0 || s->height <= 0 || s->pixels.empty()) {
    p.fillRect(e->rect(), show_surface_ ? QColor(Qt::white) : palette().color(QPalette::Window));
    return;
  }
  // The image wraps the surface's memory without copying it and must not outlive this paint. A row
  // is width * 4 bytes, 2560 for 640 pixels, and RGB32 ignores the alpha byte.
  const QImage image(reinterpret_cast<const uchar*>(s->pixels.data()), s->width, s->height,
                     qsizetype(s->width) * 4, QImage::Format_RGB32);
  const QRect r = e->rect();
  p.drawImage(r.topLeft(), image, r);
  // What lies beyond the surface (for a moment while a resize is on its way).
  if (width() > s->width) p.fillRect(s->width, 0, width() - s->width, height(), Qt::white);
  // Ends at the surface's width because the strip on the right was filled over the full height.
  // For an 800x600 view on a 640x480 surface the strips are 160x600 and 640x120.
  if (height() > s->height) p.fillRect(0, s->height, s->width, height() - s->height, Qt::white);
}

void SurfaceView::keyPressEvent(QKeyEvent* e) {
  if (!takes_keys_) {
    // An ignored key goes on to the parent widget; from a dialog's client that is
    // DialogWindow::keyPressEvent.
    e->ignore();
    return;
  }
  sync_modifiers(e->modifiers());
  const int vk = vk_from_qt_key(e->key(), e->modifiers(), e->text(), e->nativeVirtualKey());
  if (vk == 0 || !is_window(window_)) return;
  // Remembered for the release, which may translate to another key if Shift or the layout changed
  // in between. Scan code 0 means unknown and would mix up different keys.
  if (e->nativeScanCode() != 0) key_of_scan_[e->nativeScanCode()] = vk;
  const bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU;
  // Read before the message is posted, so that the table still tells the state before this press.
  const bool repeat = e->isAutoRepeat() || key_table_down(vk);
  WindowMessage m;
  m.window = window_;
  m.message = alt || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
  m.wparam = uintptr_t(vk);
  // X keycodes lie 8 above the hardware's: keycode 38 becomes 30, and lparam 30 << 16 | 1 =
  // 0x1E0001, where the low 1 is the repeat count. Codes below 8 give 0.
  const uint32_t scan = e->nativeScanCode() >= 8 ? (e->nativeScanCode() - 8) & 0xFF : 0;
  m.lparam = intptr_t(1) | intptr_t(scan << 16) | (alt ? KF_ALTDOWN_BIT : 0) |
             (repeat ? KF_REPEAT_BIT : 0);
  m.character = character_from_qt_text(e->key(), e->text());
  post_input_message(m);
  if (int side = side_key(vk, e->nativeVirtualKey())) set_key_table_state(side, 1);
}

void SurfaceView::keyReleaseEvent(QKeyEvent* e) {
  // X11 reports a held key as releases and presses marked auto-repeat: the releases are
  // false, the key stays down.
  if (!takes_keys_) {
    e->ignore();
    return;
  }
  // Leaving before the lookup keeps the key_of_scan_ entry for the real release.
  if (e->isAutoRepeat()) return;
  int vk = vk_from_qt_key(e->key(), e->modifiers(), e->text(), e->nativeVirtualKey());
  // The key recorded at the press wins over the fresh translation, so that down and up name the
  // same virtual key. The entry is dropped even when the window is gone by now.
  if (auto it = key_of_scan_.find(e->nativeScanCode());
      e->nativeScanCode() != 0 && it != key_of_scan_.end()) {
    vk = it->second;
    key_of_scan_.erase(it);
  }
  if (vk == 0 || !is_window(window_)) return;
  const bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU;
  WindowMessage m;
  m.window = window_;
  m.message = alt || vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
  m.wparam = uintptr_t(vk);
  const uint32_t scan = e->nativeScanCode() >= 8 ? (e->nativeScanCode() - 8) & 0xFF : 0;
  // A release always carries both bits: the key was down before, and it is now going up.
  m.lparam = intptr_t(1) | intptr_t(scan << 16) | (alt ? KF_ALTDOWN_BIT : 0) | KF_REPEAT_BIT |
             KF_UP_BIT;
  post_input_message(m);
  if (int side = side_key(vk, e->nativeVirtualKey())) set_key_table_state(side, 0);
  // Comes after the message here, unlike on a press, and is skipped when the released key is
  // itself a modifier.
  if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) sync_modifiers(e->modifiers());
}

void SurfaceView::post_mouse(unsigned message, QMouseEvent* e) {
  if (!is_window(window_)) return;
  sync_modifiers(e->modifiers());
  const QPoint p = e->position().toPoint();
  WindowMessage m;
  m.window = window_;
  m.message = message;
  m.wparam = mk_flags(e->buttons(), e->modifiers());
  // The position is relative to the client and packed as two 16-bit halves. A drag past the left
  // edge gives negative values, -5 as 0xFFFB, so readers must sign-extend.
  m.lparam = MAKELPARAM(p.x(), p.y());
  post_input_message(m);
}

static unsigned button_message(Qt::MouseButton b, bool down) {
  switch (b) {
    case Qt::LeftButton: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    // Other buttons give 0, on which the callers post nothing.
    default: return 0;
  }
}

void SurfaceView::mousePressEvent(QMouseEvent* e) {
  if (unsigned msg = button_message(e->button(), true)) post_mouse(msg, e);
}

// The window class has no double clicks: the second press is a press.
void SurfaceView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void SurfaceView::mouseReleaseEvent(QMouseEvent* e) {
  if (unsigned msg = button_message(e->button(), false)) post_mouse(msg, e);
}

void SurfaceView::mouseMoveEvent(QMouseEvent* e) { post_mouse(WM_MOUSEMOVE, e); }

void SurfaceView::wheelEvent(QWheelEvent* e) {
  if (!is_window(window_)) return;
  const int dy = e->angleDelta().y();
  // Purely horizontal scrolling ends here.
  if (dy == 0) return;
  // Fine wheels and touchpads give parts of a notch: they are summed to whole notches,
  // as the handlers count every message as at least one.
  if ((wheel_rest_ > 0) != (dy > 0)) wheel_rest_ = 0;
  // With a notch of 120, three steps of 50 sum to 150: one notch is sent and 30 kept. A following
  // -50 first drops the 30, so turning back responds without working it off. Division truncates
  // toward zero, so both directions behave alike.
  wheel_rest_ += dy;
  const int notches = wheel_rest_ / WHEEL_DELTA;
  if (notches == 0) return;
  wheel_rest_ -= notches * WHEEL_DELTA;
  sync_modifiers(e->modifiers());
  const QPoint p = e->position().toPoint();
  WindowMessage m;
  m.window = window_;
  m.message = WM_MOUSEWHEEL;
  // The signed distance travels in the high word: one notch back is -120, stored as 0xFF88.
  m.wparam = MAKEWPARAM(mk_flags(e->buttons(), e->modifiers()),
                        unsigned(int16_t(notches * WHEEL_DELTA)));
  m.lparam = MAKELPARAM(p.x(), p.y());
  post_input_message(m);
}

void SurfaceView::resizeEvent(QResizeEvent*) {
  NativeWindow* n = native_of(window_);
  // The client can change size while the frame does not, as when a menu bar appears. A child
  // window has no top and reports nothing.
  if (n && n->top) report_window_geometry(window_, n->top, this);
}

// ---------------------------------------------------------------------------------------
// TopWindow

TopWindow::TopWindow(void* window, QWidget* parent)
    : QMainWindow(parent, parent ? Qt::WindowFlags(Qt::Window) : Qt::WindowFlags()),
      window_(window) {
  view_ = new SurfaceView(window, this);
  setCentralWidget(view_);
  setAcceptDrops(true);
  // Lets code that holds only a QWidget find the layer's window.
  setProperty("quarve.window", QVariant::fromValue(reinterpret_cast<quintptr>(window)));
}

void TopWindow::report_geometry() { report_window_geometry(window_, this, view_); }

void TopWindow::closeEvent(QCloseEvent* e) {
  // The window goes only when its procedure destroys it.
  e->ignore();
  window_close_requested(window_);
}

void TopWindow::moveEvent(QMoveEvent*) { report_geometry(); }
void TopWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  report_geometry();
}

void TopWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Minimising need not bring a resize event, so the state change reports by itself.
  if (e->type() == QEvent::WindowStateChange) report_geometry();
  if (e->type() == QEvent::ActivationChange) report_activation(window_, isActiveWindow(), active_);
}

void TopWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  report_geometry();
  // paintEvent only copies the surface, so the layer has to be asked for fresh content when the
  // window appears.
  if (is_window(window_)) invalidate_rect(window_, nullptr);
}

void TopWindow::dragEnterEvent(QDragEnterEvent* e) {
  // Any URL is welcome while dragging; whether it names a local file is decided at the drop.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TopWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TopWindow::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  if (paths.empty() || !is_window(window_)) return;
  // The event counts from the top of the main window, menu bar included: under a bar 25 high, a
  // drop at 40,100 is 40,75 in the client.
  const QPoint p = view_->mapFrom(this, e->position().toPoint());
  if (drop_files(window_, paths, p.x(), p.y())) e->acceptProposedAction();
}

// ---------------------------------------------------------------------------------------
// DialogWindow

DialogWindow::DialogWindow(void* dialog, QWidget* parent)
    : QDialog(parent), window_(dialog) {
  setModal(false);  // the layer's loop keeps the owner's input away
  view_ = new SurfaceView(dialog, this);
  // Holds until on_present or on_schedule_present turns the surface on. Without focus or keys of
  // its own, the client leaves both to the controls.
  view_->set_show_surface(false);
  view_->set_takes_keys(false);
  view_->setFocusPolicy(Qt::NoFocus);
  setProperty("quarve.window", QVariant::fromValue(reinterpret_cast<quintptr>(dialog)));
}

void DialogWindow::report_geometry() { report_window_geometry(window_, this, view_); }

void DialogWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  window_close_requested(window_);
}

void DialogWindow::keyPressEvent(QKeyEvent* e) {
  // The dialog keys: Enter is OK, Esc is Cancel.
  if (!is_window(window_)) return;
  // Arrives here only when the focused control did not use the key. Key_Enter is the one on the
  // keypad.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    click_dlg_item(window_, IDOK);
  } else if (e->key() == Qt::Key_Escape) {
    click_dlg_item(window_, IDCANCEL);
  } else {
    QWidget::keyPressEvent(e);  // not QDialog's: it would end the dialog itself
  }
}

void DialogWindow::moveEvent(QMoveEvent*) { report_geometry(); }
void DialogWindow::resizeEvent(QResizeEvent*) {
  // No layout sizes the client, so it is fitted by hand, and before the report, which reads the
  // client's size from it.
  view_->setGeometry(0, 0, width(), height());
  report_geometry();
}

void DialogWindow::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // active_ starts as false, so a dialog that never becomes active reports nothing.
  if (e->type() == QEvent::ActivationChange) report_activation(window_, isActiveWindow(), active_);
}
