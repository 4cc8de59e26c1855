// The windows of the Qt backend: a top-level window of the layer is a TopWindow (its menu bar
// and its client), a template dialog a DialogWindow with its controls, a child window a
// SurfaceView in its owner's client (qt_widgets.h). The layer's changes (title, show state,
// geometry, focus, topmost, foreground) are shown here, and its surfaces painted on the
// screen; boxes and dialogs are kept with the windows they belong to.
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <set>
#include <vector>

#include "platform/qt/qt_internal.h"

namespace {

std::set<NativeWindow*> g_natives;  // every native record alive

QWidget* top_of(void* window) {
  NativeWindow* n = native_of(window);
  return n && n->top ? n->top.data() : nullptr;
}

void apply_geometry(void* window) {
  NativeWindow* n = native_of(window);
  if (!n) return;
  Rect frame, client;
  get_window_rect(window, frame);
  get_client_rect(window, client);
  if (auto* top = dynamic_cast<TopWindow*>(n->top.data())) {
    const int bar = top->menuBar()->isVisible() || get_menu(window)
                        ? top->menuBar()->sizeHint().height()
                        : 0;
    top->move(frame.left, frame.top);
    if (!is_iconic(window)) top->resize(client.width(), client.height() + bar);
  } else if (auto* d = dynamic_cast<DialogWindow*>(n->top.data())) {
    // A template places its controls at fixed points: the dialog keeps the size the layer
    // gives it (equal minimum and maximum size), so that no window manager offers to
    // maximise or resize it.
    d->move(frame.left, frame.top);
    d->setFixedSize(client.width(), client.height());
  } else if (n->view) {
    n->view->setGeometry(frame.left, frame.top, client.width(), client.height());
  }
}

// The shown windows an owner has are put above it again: an owned window stays above its
// owner also where no window manager keeps it there (a bare X display).
void raise_owned_windows(void* owner) {
  for (NativeWindow* o : g_natives)
    if (o->top && o->top->isVisible() && get_owner(o->window) == owner) o->top->raise();
}

void apply_show(void* window) {
  NativeWindow* n = native_of(window);
  if (!n) return;
  if (n->control) {
    n->control->setVisible(is_window_visible(window) != 0);
    return;
  }
  QWidget* w = n->top ? n->top.data() : n->view.data();
  if (!w) return;
  if (!is_window_visible(window)) {
    w->hide();
  } else if (is_iconic(window) && n->top) {
    w->showMinimized();
  } else {
    if (n->top && n->top->isMinimized()) n->top->showNormal();
    else w->show();
    if (n->top) raise_owned_windows(window);
    // A window manager need not give the keys to a new utility window (openbox does not).
    if (n->top && is_modal_dialog(window)) n->top->activateWindow();
    if (n->view && n->view->focusPolicy() != Qt::NoFocus && !is_tool_window(window))
      n->view->setFocus();
  }
}

}  // namespace

void on_window_created(void* window) {
  auto* n = new NativeWindow;
  n->window = window;
  n->kind = window_kind(window);
  g_natives.insert(n);
  set_window_native(window, n);
  void* owner = get_owner(window);
  switch (n->kind) {
    case WINDOW_TOP_LEVEL: {
      auto* top = new TopWindow(window, top_of(owner));
      n->top = top;
      n->view = top->view();
      top->setWindowTitle(QString::fromStdString(get_window_title(window)));
      build_menu_bar(window);
      apply_geometry(window);
      break;
    }
    case WINDOW_DIALOG: {
      auto* d = new DialogWindow(window, top_of(owner));
      n->top = d;
      n->view = d->view();
      const bool tool = is_tool_window(window) != 0;
      if (tool) {
        d->setWindowFlag(Qt::Tool, true);
        d->setAttribute(Qt::WA_ShowWithoutActivating, true);
        d->setFocusPolicy(Qt::NoFocus);
        d->view()->setFocusPolicy(Qt::NoFocus);
      }
      if (is_popup_window(window)) {
        // No decorations of the window manager; it shows without taking the keys.
        d->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        d->setAttribute(Qt::WA_ShowWithoutActivating, true);
      } else if (!tool) {
        d->setWindowFlags(fixed_dialog_frame_flags());
        if (is_modal_dialog(window)) keep_with_owner(d);
      }
      d->setWindowTitle(QString::fromStdString(get_window_title(window)));
      d->setFont(dialog_font());
      // Group boxes first, so that they lie under the controls they frame.
      std::vector<void*> controls = dialog_controls(window);
      std::stable_partition(controls.begin(), controls.end(), [](void* c) {
        ControlState s;
        return get_control_state(c, s) && s.kind == CONTROL_GROUPBOX;
      });
      for (void* c : controls) {
        ControlState s;
        if (!get_control_state(c, s)) continue;
        auto* cn = new NativeWindow;
        cn->window = c;
        cn->kind = WINDOW_CONTROL;
        cn->dialog = window;
        cn->control = make_control(s, d->view());
        if (tool) cn->control->setFocusPolicy(Qt::NoFocus);
        g_natives.insert(cn);
        set_window_native(c, cn);
        connect_control(window, c, cn->control, s.kind);
        sync_control(c);
      }
      apply_geometry(window);
      break;
    }
    case WINDOW_CHILD: {
      NativeWindow* on = native_of(owner);
      auto* v = new SurfaceView(window, on && on->view ? on->view.data() : nullptr);
      n->view = v;
      apply_geometry(window);
      break;
    }
    default: break;  // controls come with their dialog
  }
}

void on_window_destroyed(void* window) {
  NativeWindow* n = native_of(window);
  if (!n) return;
  set_window_native(window, nullptr);
  g_natives.erase(n);
  forget_menus_of_window(window);
  if (n->control) delete n->control.data();
  if (n->top) delete n->top.data();
  else if (n->view) delete n->view.data();
  delete n;
}

void on_window_changed(void* window, int what) {
  NativeWindow* n = native_of(window);
  if (!n) return;
  switch (what) {
    case WINDOW_CHANGED_TITLE:
      if (n->top) n->top->setWindowTitle(QString::fromStdString(get_window_title(window)));
      break;
    case WINDOW_CHANGED_SHOW: apply_show(window); break;
    case WINDOW_CHANGED_GEOMETRY: apply_geometry(window); break;
    case WINDOW_CHANGED_MENU: menu_bar_changed(window); break;
    case WINDOW_CHANGED_CONTROL: sync_control(window); break;
    case WINDOW_CHANGED_CURSOR:
      if (n->view) n->view->setCursor(cursor_of(get_current_cursor()));
      break;
    case WINDOW_CHANGED_FOCUS:
      if (n->control) n->control->setFocus();
      else if (n->view && n->view->focusPolicy() != Qt::NoFocus) n->view->setFocus();
      break;
    case WINDOW_CHANGED_TOPMOST:
      if (n->top) {
        const bool shown = n->top->isVisible();
        n->top->setWindowFlag(Qt::WindowStaysOnTopHint, is_window_topmost(window) != 0);
        if (shown) n->top->show();  // a flag change hides the window
      }
      break;
    case WINDOW_CHANGED_FOREGROUND:
      if (n->top) {
        n->top->raise();
        raise_owned_windows(window);
        n->top->activateWindow();
      }
      break;
    default: break;  // enabling: input is kept away by the gate; capture: Qt's own grab
  }
}

void on_present(void* window, const Rect& rect) {
  NativeWindow* n = native_of(window);
  if (!n || !n->view) return;
  n->view->set_show_surface(true);
  // At once, as a paint on the screen is: long work may not look at events for a while.
  if (n->view->isVisible())
    n->view->repaint(QRect(rect.left, rect.top, rect.width(), rect.height()));
}

void on_schedule_present(void* window, const Rect& rect) {
  NativeWindow* n = native_of(window);
  if (!n || !n->view) return;
  n->view->set_show_surface(true);
  if (n->view->isVisible()) n->view->update(QRect(rect.left, rect.top, rect.width(), rect.height()));
}

const std::set<NativeWindow*>& native_windows() { return g_natives; }

void destroy_native_windows() {
  for (NativeWindow* n : std::vector<NativeWindow*>(g_natives.begin(), g_natives.end()))
    if (is_window(n->window)) on_window_destroyed(n->window);
  for (NativeWindow* n : g_natives) {
    if (n->control) delete n->control.data();
    if (n->top) delete n->top.data();
    else if (n->view) delete n->view.data();
    delete n;
  }
  g_natives.clear();
}

QWidget* dialog_parent_of(void* window) {
  for (void* w = window; w; w = get_owner(w))
    if (QWidget* top = top_of(w)) return top;
  return top_of(get_active_window());
}

Qt::WindowFlags dialog_frame_flags(bool close_button) {
  Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (close_button) frame |= Qt::WindowCloseButtonHint;
  return frame;
}

Qt::WindowFlags fixed_dialog_frame_flags() {
  return (dialog_frame_flags(true) & ~Qt::WindowType_Mask) | Qt::Tool;
}

namespace {

// Some window managers iconify a dialog on their own, whatever its frame asks: one so
// iconified while the window it keeps from input is not is shown again (looked at once the
// events already waiting are handled, so that an owner iconified with it counts).
class KeepWithOwner : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() != QEvent::WindowStateChange || !w || !w->isMinimized()) return false;
    QPointer<QWidget> dialog = w;
    QTimer::singleShot(0, w, [dialog] {
      if (!dialog || !dialog->isMinimized()) return;
      QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
      if (owner && owner->isMinimized()) return;
      dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
      dialog->raise();
      dialog->activateWindow();
    });
    return false;
  }
};

}  // namespace

void keep_with_owner(QWidget* dialog) {
  static QPointer<KeepWithOwner> filter;
  if (!filter) filter = new KeepWithOwner(QCoreApplication::instance());
  dialog->installEventFilter(filter);
}
