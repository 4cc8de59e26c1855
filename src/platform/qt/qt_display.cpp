// The display's facts under Qt: the font of every dialog and the dialog units it gives, the
// desktop, the frame of a top-level window, the wheel and the cursor's place.
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

#include "platform/qt/qt_internal.h"

// The font of every dialog: the proportional gothic that draws Latin and Japanese alike
// (a Japanese text in another font would be drawn from a fallback of other proportions),
// at 12 pixels; the application's font where that gothic is not installed.
QFont dialog_font() {
  static const QFont font = [] {
    QFont f = QApplication::font();
    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic")))
      f.setFamily(QStringLiteral("IPAPGothic"));
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

void qt_desktop_rect(Rect& out) {
  QScreen* s = QGuiApplication::primaryScreen();
  const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
  out = Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The dialog units of the dialog font: the width is half the mean width of the letters
// A to Z and a to z, rounded up, the height the font's line height; so a template's room
// grows with the texts the font draws, not with a width the font file claims.
void qt_dialog_base_units(int& base_x, int& base_y) {
  const QFontMetrics m(dialog_font());
  const int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "abcdefghijklmnopqrstuvwxyz"));
  base_x = std::max(1, (letters / 26 + 1) / 2);
  base_y = std::max(1, m.height());
}

// The frame of the first shown top-level window (its menu bar included); before one is
// shown, a window without decorations and with a one-row menu bar.
void qt_frame_size(int& dx, int& dy) {
  for (NativeWindow* n : native_windows()) {
    auto* top = dynamic_cast<TopWindow*>(n->top.data());
    if (!top || !top->isVisible() || top->isMinimized()) continue;
    dx = top->frameGeometry().width() - top->view()->width();
    dy = top->frameGeometry().height() - top->view()->height();
    return;
  }
  static const int bar = QMenuBar().sizeHint().height();
  dx = 0;
  dy = bar;
}

int qt_mouse_wheel_present() { return 1; }

int qt_cursor_pos(int& x, int& y) {
  const QPoint p = QCursor::pos();
  x = p.x();
  y = p.y();
  return 1;
}

void qt_set_cursor_pos(int x, int y) { QCursor::setPos(x, y); }

