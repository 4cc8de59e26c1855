// Qt's events under the window layer: the layer's waits and polls process Qt's events (whose
// callbacks only queue the layer's messages and set its key table), and a filter keeps the
// user's input away from disabled windows, as the layer's dispatch does.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/qt_internal.h"

namespace {

int g_event_depth = 0;  // processEvents of ours under way

// The window whose Qt widgets hold this widget: walks up to a widget of ours.
void* window_of_widget(QObject* o) {
  for (; o; o = o->parent()) {
    if (o->property("quarve.box").toBool()) return nullptr;
    const QVariant v = o->property("quarve.window");
    if (v.isValid()) return reinterpret_cast<void*>(v.value<quintptr>());
  }
  return nullptr;
}

// A window that takes no input: it is disabled (a modal loop runs for it), or it is a
// child or control of a disabled window. Owned top-level windows and dialogs keep theirs.
bool input_blocked(void* window) {
  for (void* w = window; w && is_window(w); w = get_owner(w)) {
    if (!is_window_enabled(w)) return true;
    const int kind = window_kind(w);
    if (kind != WINDOW_CHILD && kind != WINDOW_CONTROL) break;
  }
  return false;
}

// Keeps the user's input away from disabled windows, as the layer's dispatch does.
class InputGate : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: case QEvent::Wheel: case QEvent::KeyPress:
      case QEvent::KeyRelease: case QEvent::Shortcut: case QEvent::ContextMenu:
      case QEvent::Drop: {
        void* w = window_of_widget(o);
        return w && input_blocked(w);
      }
      default: return false;
    }
  }
};
InputGate* g_gate = nullptr;

int process(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return 0;
  ++g_event_depth;
  const bool any = d->processEvents(flags);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  --g_event_depth;
  return any ? 1 : 0;
}

}  // namespace

int qt_wait_events(int timeout_ms) {
  flush_menus();
  if (timeout_ms == 0 || g_event_depth > 0) return process(QEventLoop::AllEvents);
  // Qt wakes for its own events or for a timer set to the layer's next due one.
  QTimer wake;
  if (timeout_ms > 0) {
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(timeout_ms);
  }
  int any = process(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  any |= process(QEventLoop::AllEvents);
  flush_menus();
  return any;
}

void qt_poll_events() {
  if (g_event_depth > 0) return;
  flush_menus();
  process(QEventLoop::AllEvents);
}

void install_input_gate() {
  g_gate = new InputGate;
  qApp->installEventFilter(g_gate);
}

void remove_input_gate() {
  if (qApp && g_gate) qApp->removeEventFilter(g_gate);
  delete g_gate;
  g_gate = nullptr;
}
