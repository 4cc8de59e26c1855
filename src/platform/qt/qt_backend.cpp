// The Qt 6 backend of the window layer: QMainWindow for top-level windows with a menu bar
// built from the layer's menus and a client that shows the window's surface; dialogs from
// templates as widgets; message boxes, file and colour dialogs run in the layer's own modal
// loop (never QDialog::exec); waits in Qt's event processing.
#include "platform/qt_backend.h"
#include "platform/pictures.h"
#include "platform/print.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QTranslator>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_widgets.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace {

QApplication* g_app = nullptr;       // the application when we created it
bool g_installed = false;
std::set<NativeWindow*> g_natives;   // every native record alive
int g_event_depth = 0;               // processEvents of ours under way

QWidget* top_of(void* window) {
  NativeWindow* n = native_of(window);
  return n && n->top ? n->top.data() : nullptr;
}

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

// ---------------------------------------------------------------------------------------
// Pictures

// A deep copy of a picture of 0xAARRGGBB pixels; a null pixmap for a broken surface.
QPixmap pixmap_of(const Surface& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
    return QPixmap();
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                     picture.height, qsizetype(picture.width) * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

// A menu of pictures shows them at their own size, not shrunk to the style's small icons
// (the style asks for the size also without naming the menu: one style for each size).
class PictureMenuStyle : public QProxyStyle {
 public:
  explicit PictureMenuStyle(int side) : side_(side) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return side_;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  int side_;
};
std::map<int, PictureMenuStyle*> g_picture_styles;  // by the pictures' side

// The program's cursors by resource id, made once each.
std::map<int, QCursor> g_cursors;

// ---------------------------------------------------------------------------------------
// Menus

struct MenuView {
  QPointer<QMenu> menu;
  void* window = nullptr;  // the window its choices go to
  int position = 0;        // its position in the menu holding it
};
std::map<void*, MenuView> g_menus;  // the layer's menu -> its Qt popup
std::set<void*> g_dirty_menus;       // menus to show again
std::set<void*> g_dirty_bars;        // windows whose bar is to be built again

QString label_text(const std::string& text) { return QString::fromStdString(text); }

// The text of a label: "&x" marks a mnemonic, "&&" is an ampersand.
QString plain_text(const std::string& text) {
  QString out;
  const QString in = QString::fromStdString(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) ++i;
    out += in[i];
  }
  return out;
}

void fill_menu(QMenu* qm, void* menu, void* window);

QMenu* qt_menu_for(void* menu, void* window, QWidget* parent, int position) {
  MenuView& v = g_menus[menu];
  if (!v.menu) {
    v.menu = new QMenu(parent);
    QObject::connect(v.menu, &QMenu::aboutToShow, v.menu, [menu] {
      auto it = g_menus.find(menu);
      if (it != g_menus.end() && is_window(it->second.window))
        menu_opened(it->second.window, menu, it->second.position);
    });
  }
  v.window = window;
  v.position = position;
  QMenu* qm = v.menu;
  fill_menu(qm, menu, window);
  return qm;
}

// One item as a Qt action of the popup or the bar.
void add_item(QWidget* holder, void* window, const MenuItem& it, int position) {
  auto add_action = [holder](QAction* a) { holder->addAction(a); };
  if (it.flags & MF_SEPARATOR) {
    auto* a = new QAction(holder);
    a->setSeparator(true);
    add_action(a);
    return;
  }
  if (it.flags & MF_MENUBARBREAK) {
    auto* bar = new QAction(holder);
    bar->setSeparator(true);
    add_action(bar);
  }
  if ((it.flags & MF_POPUP) && it.submenu) {
    QMenu* sub = qt_menu_for(it.submenu, window, holder, position);
    sub->setTitle(label_text(it.text));
    sub->menuAction()->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    add_action(sub->menuAction());
    return;
  }
  QString text = label_text(it.text);
  const Surface* picture = (it.flags & MF_BITMAP) ? find_bitmap_picture(it.bitmap) : nullptr;
  if ((it.flags & MF_BITMAP) && !picture && text.isEmpty())
    text = QString("[%1]").arg(it.bitmap);
  auto* a = new QAction(text, holder);
  if (picture) {
    // The picture, its name beside it and as its tip.
    a->setIcon(QIcon(pixmap_of(*picture)));
    a->setToolTip(plain_text(it.text));
  }
  a->setData(it.id);
  a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
  if (it.flags & MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  const unsigned id = it.id;
  QObject::connect(a, &QAction::triggered, holder, [window, id] {
    if (is_window(window)) choose_menu_item(window, id);
    // Qt may have toggled a check mark the model did not: show the model again.
    for (auto& [m, v] : g_menus)
      if (v.window == window) g_dirty_menus.insert(m);
  });
  add_action(a);
}

void fill_menu(QMenu* qm, void* menu, void* window) {
  qm->clear();
  int side = 0;  // the largest picture's side
  const int n = get_menu_item_count(menu);
  for (int i = 0; i < n; ++i) {
    MenuItem it;
    if (!get_menu_item(menu, unsigned(i), MF_BYPOSITION, it)) continue;
    add_item(qm, window, it, i);
    if (const Surface* p = (it.flags & MF_BITMAP) ? find_bitmap_picture(it.bitmap) : nullptr)
      side = std::max({side, p->width, p->height});
  }
  if (side > 0) {
    PictureMenuStyle*& style = g_picture_styles[side];
    if (!style) style = new PictureMenuStyle(side);
    if (qm->style() != style) qm->setStyle(style);
    qm->setToolTipsVisible(true);
  }
}

void build_menu_bar(void* window) {
  NativeWindow* n = native_of(window);
  auto* top = n ? dynamic_cast<TopWindow*>(n->top.data()) : nullptr;
  if (!top) return;
  void* menu = get_menu(window);
  QMenuBar* bar = top->menuBar();
  bar->clear();
  if (!menu || !is_menu(menu)) {
    bar->hide();
    return;
  }
  const int count = get_menu_item_count(menu);
  for (int i = 0; i < count; ++i) {
    MenuItem it;
    if (!get_menu_item(menu, unsigned(i), MF_BYPOSITION, it) || (it.flags & MF_SEPARATOR))
      continue;
    add_item(bar, window, it, i);
  }
  bar->show();
}

// Shows the menus changed since the last look (the model may change many items at once).
void flush_menus() {
  if (g_dirty_bars.empty() && g_dirty_menus.empty()) return;
  std::set<void*> bars;
  bars.swap(g_dirty_bars);
  std::set<void*> menus;
  menus.swap(g_dirty_menus);
  for (void* w : bars)
    if (is_window(w)) build_menu_bar(w);
  for (void* m : menus) {
    auto it = g_menus.find(m);
    if (it == g_menus.end()) continue;
    if (!is_menu(m) || !it->second.menu) {
      if (it->second.menu) delete it->second.menu.data();
      g_menus.erase(it);
      continue;
    }
    fill_menu(it->second.menu, m, it->second.window);
  }
}

void on_menu_changed(void* menu) {
  for (NativeWindow* n : g_natives)
    if (n->top && get_menu(n->window) == menu) g_dirty_bars.insert(n->window);
  if (g_menus.count(menu)) g_dirty_menus.insert(menu);
}

// ---------------------------------------------------------------------------------------
// Dialog controls

QWidget* make_control(const ControlState& s, QWidget* parent) {
  switch (s.kind) {
    case CONTROL_BUTTON: case CONTROL_DEFBUTTON: return new QPushButton(parent);
    case CONTROL_CHECKBOX: return new QCheckBox(parent);
    case CONTROL_RADIO: {
      auto* r = new QRadioButton(parent);
      r->setAutoExclusive(false);  // the layer's check states decide
      return r;
    }
    case CONTROL_EDIT: return new QLineEdit(parent);
    case CONTROL_LISTBOX: return new QListWidget(parent);
    case CONTROL_COMBOBOX: return new QComboBox(parent);
    case CONTROL_GROUPBOX: return new QGroupBox(parent);
    case CONTROL_PROGRESS: {
      auto* b = new QProgressBar(parent);
      b->setTextVisible(false);  // the dialog shows its own text beside it
      return b;
    }
    case CONTROL_PICTURE: {
      auto* l = new QLabel(parent);
      l->setFrameShape(QFrame::Box);
      return l;
    }
    case CONTROL_TAB: {
      auto* t = new QTabBar(parent);
      t->setExpanding(false);
      t->setUsesScrollButtons(true);
      return t;
    }
    case CONTROL_UPDOWN: {
      // Two arrow buttons, up above down.
      auto* w = new QWidget(parent);
      auto* box = new QVBoxLayout(w);
      box->setContentsMargins(0, 0, 0, 0);
      box->setSpacing(0);
      auto* up = new QToolButton(w);
      up->setArrowType(Qt::UpArrow);
      up->setObjectName("up");
      auto* down = new QToolButton(w);
      down->setArrowType(Qt::DownArrow);
      down->setObjectName("down");
      box->addWidget(up);
      box->addWidget(down);
      return w;
    }
    default: {
      auto* l = new QLabel(parent);
      if (s.fill != NO_FILL) l->setAutoFillBackground(true);
      return l;
    }
  }
}

bool g_syncing = false;  // a control is being set from the layer

void sync_control(void* control) {
  NativeWindow* n = native_of(control);
  ControlState s;
  if (!n || !n->control || !get_control_state(control, s)) return;
  QWidget* c = n->control;
  g_syncing = true;
  c->setGeometry(s.rect.left, s.rect.top, s.rect.width(), s.rect.height());
  c->setEnabled(s.enabled != 0);
  c->setVisible(s.visible != 0);
  const QString text = QString::fromStdString(s.text);
  if (auto* b = qobject_cast<QAbstractButton*>(c)) {
    if (b->text() != text) b->setText(text);
    if (s.kind == CONTROL_CHECKBOX || s.kind == CONTROL_RADIO) {
      b->setCheckable(true);
      b->setChecked(s.checked != 0);
    }
  } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
    if (e->text() != text) e->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
    g->setTitle(plain_text(s.text));
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    QStringList items;
    for (const std::string& i : s.items) items << QString::fromStdString(i);
    QStringList now;
    for (int i = 0; i < l->count(); ++i) now << l->item(i)->text();
    if (now != items) {
      l->clear();
      l->addItems(items);
    }
    l->setCurrentRow(s.selection);
  } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
    QStringList items;
    for (const std::string& i : s.items) items << QString::fromStdString(i);
    QStringList now;
    for (int i = 0; i < cb->count(); ++i) now << cb->itemText(i);
    if (now != items) {
      cb->clear();
      cb->addItems(items);
    }
    cb->setCurrentIndex(s.selection);
  } else if (auto* pb = qobject_cast<QProgressBar*>(c)) {
    // A new value repaints the bar only once the fill has moved by more than a chunk's width
    // (9 pixels, a ninth of the progress dialog's bar); the fill is to follow every position,
    // as the text beside it does.
    const bool moved = pb->value() != s.position || pb->minimum() != s.range_low ||
                       pb->maximum() != s.range_high;
    pb->setRange(s.range_low, s.range_high);
    pb->setValue(s.position);
    if (moved) pb->update();
  } else if (auto* tb = qobject_cast<QTabBar*>(c)) {
    QStringList now;
    for (int i = 0; i < tb->count(); ++i) now << tb->tabText(i);
    QStringList items;
    for (const std::string& i : s.items) items << QString::fromStdString(i);
    if (now != items) {
      while (tb->count() > 0) tb->removeTab(0);
      for (const QString& i : items) tb->addTab(i);
    }
    if (s.selection >= 0 && s.selection < tb->count()) tb->setCurrentIndex(s.selection);
  } else if (auto* lb = qobject_cast<QLabel*>(c); lb && s.kind == CONTROL_PICTURE &&
                                                   icon_id_of_text(s.text) > 0) {
    // An icon: the picture, centred, without the frame of a plain picture control.
    const Surface* icon = find_icon_picture(icon_id_of_text(s.text));
    lb->setFrameShape(QFrame::NoFrame);
    lb->setAlignment(Qt::AlignCenter);
    if (icon) lb->setPixmap(pixmap_of(*icon));
    else lb->clear();
  } else if (auto* lb = qobject_cast<QLabel*>(c)) {
    lb->setText(plain_text(s.text));
    // A static of two lines or more wraps its words, as the original system's do.
    if (s.kind == CONTROL_STATIC)
      lb->setWordWrap(s.rect.height() >= 2 * lb->fontMetrics().height());
    if (s.kind == CONTROL_STATIC && (s.style & 1)) lb->setAlignment(Qt::AlignCenter);
    if (s.fill != NO_FILL) {
      // A filled static: the COLORREF's red is its low byte.
      lb->setAutoFillBackground(true);
      QPalette pal = lb->palette();
      pal.setColor(QPalette::Window, QColor(s.fill & 0xFF, (s.fill >> 8) & 0xFF,
                                            (s.fill >> 16) & 0xFF));
      lb->setPalette(pal);
    } else if (lb->autoFillBackground()) {
      lb->setAutoFillBackground(false);
    }
  }
  g_syncing = false;
}

void post_selection_change(void* dialog, void* control, unsigned code) {
  WindowMessage m;
  m.window = dialog;
  m.message = WM_COMMAND;
  m.wparam = MAKEWPARAM(unsigned(get_control_id(control)), code);
  m.lparam = intptr_t(reinterpret_cast<uintptr_t>(control));
  post_input_message(m);
}

void connect_control(void* dialog, void* control, QWidget* c, int kind) {
  if (kind == CONTROL_UPDOWN) {
    for (auto* arrow : c->findChildren<QToolButton*>()) {
      const int delta = arrow->objectName() == "up" ? 1 : -1;
      QObject::connect(arrow, &QToolButton::clicked, arrow, [dialog, control, delta] {
        if (is_window(control)) press_updown(dialog, get_control_id(control), delta);
      });
    }
    return;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(c)) {
    // The layer sets the marks (an auto radio clears the rest of its WS_GROUP group);
    // Qt's own state is put back to the layer's at once.
    QObject::connect(b, &QAbstractButton::clicked, b, [dialog, control] {
      if (g_syncing || !is_window(control)) return;
      click_dlg_item(dialog, get_control_id(control));
      if (is_window(control)) sync_control(control);
    });
  } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
    QObject::connect(e, &QLineEdit::textEdited, e, [dialog, control](const QString& t) {
      if (!g_syncing && is_window(control))
        edit_dlg_item(dialog, get_control_id(control), t.toStdString());
    });
    // Enter and focus-out both finish an edit.
    QObject::connect(e, &QLineEdit::editingFinished, e, [dialog, control] {
      if (!g_syncing && is_window(control)) leave_dlg_item(dialog, get_control_id(control));
    });
  } else if (auto* t = qobject_cast<QTabBar*>(c)) {
    QObject::connect(t, &QTabBar::currentChanged, t, [dialog, control](int index) {
      if (g_syncing || !is_window(control)) return;
      ControlState s;
      if (get_control_state(control, s) && s.selection != index)
        choose_tab_item(dialog, get_control_id(control), index);
    });
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    QObject::connect(l, &QListWidget::currentRowChanged, l, [dialog, control](int row) {
      if (g_syncing || !is_window(control)) return;
      list_set_selection(dialog, get_control_id(control), row);
      post_selection_change(dialog, control, LBN_SELCHANGE);
    });
  } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
    QObject::connect(cb, &QComboBox::activated, cb, [dialog, control](int index) {
      if (g_syncing || !is_window(control)) return;
      list_set_selection(dialog, get_control_id(control), index);
      post_selection_change(dialog, control, CBN_SELCHANGE);
    });
  }
}

// ---------------------------------------------------------------------------------------
// Windows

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
    d->move(frame.left, frame.top);
    d->resize(client.width(), client.height());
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
    if (n->view && n->view->focusPolicy() != Qt::NoFocus && !is_tool_window(window))
      n->view->setFocus();
  }
}

// The standard cursors by their shapes; the program's own by their pictures (a cross for
// one without a picture).
QCursor cursor_of(void* cursor) {
  const int id = cursor ? *static_cast<int*>(cursor) : IDC_ARROW;
  switch (id) {
    case IDC_ARROW: return Qt::ArrowCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: break;
  }
  auto it = g_cursors.find(id);
  if (it != g_cursors.end()) return it->second;
  const CursorPicture* picture = find_cursor_picture(id);
  const QPixmap pixmap = picture ? pixmap_of(picture->picture) : QPixmap();
  const QCursor made = pixmap.isNull() ? QCursor(Qt::CrossCursor)
                                       : QCursor(pixmap, picture->hot_x, picture->hot_y);
  return g_cursors.emplace(id, made).first->second;
}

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
        d->setWindowFlags(dialog_frame_flags(true));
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
  g_dirty_bars.erase(window);
  for (auto it = g_menus.begin(); it != g_menus.end();)
    if (it->second.window == window) {
      g_dirty_menus.erase(it->first);
      it = g_menus.erase(it);  // the Qt menus go with the window's widgets
    } else {
      ++it;
    }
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
    case WINDOW_CHANGED_MENU: g_dirty_bars.insert(window); break;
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

// ---------------------------------------------------------------------------------------
// Events

int process(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return 0;
  ++g_event_depth;
  const bool any = d->processEvents(flags);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  --g_event_depth;
  return any ? 1 : 0;
}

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

// ---------------------------------------------------------------------------------------
// Message boxes

// A box is a child of its owner's widget: it goes with it should the owner go first.
struct Box {
  QPointer<MessageBoxWindow> box;
  unsigned type = 0;
  int answer = 0;
};
std::map<int, Box> g_boxes;
int g_next_box = 1;

int qt_box_open(void* owner, const std::string& text, const std::string& caption,
                unsigned type) {
  auto* box = new MessageBoxWindow(dialog_parent_of(owner), QString::fromStdString(caption),
                                   QString::fromStdString(text), type);
  box->setProperty("quarve.box", true);
  keep_with_owner(box);
  // The owner's input is kept away by our loop; Qt keeps the box in front of it.
  box->setWindowModality(Qt::ApplicationModal);
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const int id = g_next_box++;
  QObject::connect(box, &QDialog::finished, box, [id] {
    auto it = g_boxes.find(id);
    if (it == g_boxes.end() || !it->second.box) return;
    int a = it->second.box->answer();
    if (a == 0) a = message_box_default_answer(it->second.type);
    it->second.answer = a;
  });
  g_boxes[id] = Box{box, type, 0};
  box->show();
  box->raise();
  box->activateWindow();
  return id;
}

int qt_box_answer(int id) {
  auto it = g_boxes.find(id);
  if (it == g_boxes.end()) return IDCANCEL;
  if (it->second.answer == 0 && (!it->second.box || !it->second.box->isVisible()))
    it->second.answer = message_box_default_answer(it->second.type);
  return it->second.answer;
}

void qt_box_close(int id) {
  auto it = g_boxes.find(id);
  if (it == g_boxes.end()) return;
  delete it->second.box.data();
  g_boxes.erase(it);
}

// ---------------------------------------------------------------------------------------
// Popup menus, common dialogs, clipboard, display facts

int qt_popup_menu(void* menu, int x, int y, void* window) {
  NativeWindow* n = native_of(window);
  if (!n || !n->view) return 0;
  flush_menus();
  QMenu* qm = qt_menu_for(menu, window, n->top ? n->top.data() : n->view.data(), 0);
  qm->popup(n->view->mapToGlobal(QPoint(x, y)));
  return 1;
}

// A pattern whose letters match either case ("*.TTL" as "*.[tT][tT][lL]"): the patterns
// name extensions, which match without regard to case here as on the original system.
QString any_case_pattern(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QString("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      out += c;
  }
  return out;
}

// "description", "pattern;pattern" pairs as Qt name filters.
QStringList name_filters(const std::vector<std::string>& filters) {
  QStringList out;
  for (size_t i = 0; i + 1 < filters.size(); i += 2) {
    QString patterns = QString::fromStdString(filters[i + 1]);
    patterns.replace("*.*", "*");
    QStringList parts = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& part : parts) part = any_case_pattern(part);
    patterns = parts.join(' ');
    out << QString("%1 (%2)").arg(QString::fromStdString(filters[i]), patterns);
  }
  return out;
}

// The index of a chosen filter among ours, -1 when none: the dialog hands back the whole
// filter or, with its details hidden, only the description before " (".
int filter_index_of(const QStringList& filters, const QString& chosen) {
  for (int i = 0; i < int(filters.size()); ++i) {
    const QString& f = filters[i];
    if (f == chosen || f.left(f.lastIndexOf(" (")) == chosen) return i;
  }
  return -1;
}

// A save dialog adds the chosen filter's extension to a name typed without one, and asks
// before replacing the file of that full name.
void follow_filter_extension(QFileDialog& dialog, const std::vector<std::string>& request_filters,
                             const QStringList& filters) {
  auto follow = [&dialog, request_filters, filters](const QString& chosen) {
    const int index = filter_index_of(filters, chosen) + 1;
    dialog.setDefaultSuffix(
        QString::fromStdString(filter_default_extension(request_filters, index)));
  };
  follow(dialog.selectedNameFilter());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
}

// The file list's size, type and date columns take the width their texts need (Japanese
// texts are wider than the dialog's default columns); the name column takes the rest.
void fit_file_columns(QFileDialog& dialog) {
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setMinimumSectionSize(header->fontMetrics().averageCharWidth() * 4);
  }
  const QSize hint = dialog.sizeHint();
  dialog.resize(std::max(dialog.width(), hint.width() * 3 / 2),
                std::max(dialog.height(), hint.height()));
  // Once shown, the places on the left as wide as their longest name.
  QTimer::singleShot(0, &dialog, [&dialog] {
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || !places->model() || splitter->count() != 2) return;
    const QAbstractItemView* view = places;
    const int width = view->sizeHintForColumn(0) + 2 * places->frameWidth() +
                      places->fontMetrics().averageCharWidth() * 2;
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() == 2 && sizes[0] < width && sizes[1] > 2 * width)
      splitter->setSizes({width, sizes[0] + sizes[1] - width});
  });
}

// The common dialogs are children of their owner's widget (run_common_dialog); a guard
// tells when the owner took one with it.
int qt_file_dialog(void* owner, FileDialogRequest& request) {
  QPointer<QFileDialog> guard =
      new QFileDialog(dialog_parent_of(owner), QString::fromStdString(request.title),
                      QString::fromStdString(request.initial_folder));
  QFileDialog& dialog = *guard;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The filter list shows the program's descriptions; the patterns, spelt to match either
  // case, are not for reading.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (request.save && !request.overwrite_prompt)
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.accept_label.empty())
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.accept_label));
  const QStringList filters = name_filters(request.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = request.filter_index - 1;
    if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
  }
  if (request.save) follow_filter_extension(dialog, request.filters, filters);
  if (!request.initial_name.empty())
    dialog.selectFile(QString::fromStdString(request.initial_name));
  fit_file_columns(dialog);
  const int result = run_common_dialog(owner, &dialog);
  if (result < 0) return 0;
  int chosen = 0;
  if (result == 1 && !dialog.selectedFiles().isEmpty()) {
    request.chosen = dialog.selectedFiles().front().toStdString();
    const int index = filter_index_of(filters, dialog.selectedNameFilter());
    if (index >= 0) request.filter_index = index + 1;
    chosen = 1;
  }
  delete guard.data();
  return chosen;
}

int qt_choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]) {
  auto to_qcolor = [](uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  for (int i = 0; i < 16 && custom_colors; ++i)
    QColorDialog::setCustomColor(i, to_qcolor(custom_colors[i]));
  QPointer<QColorDialog> guard = new QColorDialog(to_qcolor(colorref), dialog_parent_of(owner));
  QColorDialog& dialog = *guard;
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  const int result = run_common_dialog(owner, &dialog);
  for (int i = 0; i < 16 && custom_colors; ++i) {
    const QColor c = QColorDialog::customColor(i);
    custom_colors[i] = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
  }
  if (result < 0) return 0;
  int chosen = 0;
  if (result == 1) {
    const QColor c = dialog.selectedColor();
    colorref = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    chosen = 1;
  }
  delete guard.data();
  return chosen;
}

int qt_set_clipboard_text(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  return 1;
}

// A deep copy: the surface may change or go once this returns.
int qt_set_clipboard_image(const Surface& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < size_t(image.width) * size_t(image.height))
    return 0;
  const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                    image.height, qsizetype(image.width) * 4, QImage::Format_RGB32);
  QGuiApplication::clipboard()->setImage(view.copy());
  return 1;
}

// Qt's own texts (file, colour and print dialogs, standard buttons) in Japanese from the
// translations the system ships, or Qt's English without them.
QTranslator* g_translator = nullptr;

void qt_set_language(int english) {
  if (english) {
    if (g_translator) QCoreApplication::removeTranslator(g_translator);
    delete g_translator;
    g_translator = nullptr;
    return;
  }
  if (g_translator) return;
  auto* translator = new QTranslator;
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    g_translator = translator;
  } else {
    delete translator;
  }
}

std::string qt_get_clipboard_text() { return QGuiApplication::clipboard()->text().toStdString(); }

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
  for (NativeWindow* n : g_natives) {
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

WindowBackend make_backend() {
  WindowBackend b;
  b.name = "qt";
  b.window_created = on_window_created;
  b.window_destroyed = on_window_destroyed;
  b.window_changed = on_window_changed;
  b.menu_changed = on_menu_changed;
  b.present = on_present;
  b.schedule_present = on_schedule_present;
  b.wait_events = qt_wait_events;
  b.poll_events = qt_poll_events;
  b.box_open = qt_box_open;
  b.box_answer = qt_box_answer;
  b.box_close = qt_box_close;
  b.popup_menu = qt_popup_menu;
  b.file_dialog = qt_file_dialog;
  b.choose_color = qt_choose_color;
  b.set_clipboard_text = qt_set_clipboard_text;
  b.set_clipboard_image = qt_set_clipboard_image;
  b.set_language = qt_set_language;
  b.get_clipboard_text = qt_get_clipboard_text;
  b.desktop_rect = qt_desktop_rect;
  b.frame_size = qt_frame_size;
  b.dialog_base_units = qt_dialog_base_units;
  b.mouse_wheel_present = qt_mouse_wheel_present;
  b.cursor_pos = qt_cursor_pos;
  b.set_cursor_pos = qt_set_cursor_pos;
  return b;
}

WindowBackend g_backend;

}  // namespace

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

int run_common_dialog(void* owner, QDialog* dialog) {
  QPointer<QDialog> guard = dialog;
  dialog->setWindowFlags(dialog_frame_flags(true));
  keep_with_owner(dialog);
  dialog->setProperty("quarve.box", true);
  dialog->setWindowModality(Qt::ApplicationModal);
  bool done = false;
  QObject::connect(dialog, &QDialog::finished, dialog, [&done] { done = true; });
  dialog->show();
  run_modal_loop(owner, [&] { return done || !guard || !guard->isVisible(); });
  if (!guard) return -1;
  return guard->result() == QDialog::Accepted ? 1 : 0;
}

int install_qt_backend(int& argc, char** argv) {
  if (g_installed) return 1;
  if (!QApplication::instance()) {
    // Without a platform named, the display's own is tried and then none: a display that
    // cannot be opened leaves the headless backend, not a window nobody sees.
    const bool named = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!named) qputenv("QT_QPA_PLATFORM", QByteArray("xcb;wayland;offscreen"));
    g_app = new QApplication(argc, argv);
    if (!named) qunsetenv("QT_QPA_PLATFORM");
    // Qt took the locale's formats; numbers are read and written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    if (!named && QGuiApplication::platformName() == "offscreen") {
      delete g_app;
      g_app = nullptr;
      return 0;
    }
  }
  QApplication::setQuitOnLastWindowClosed(false);
  g_gate = new InputGate;
  qApp->installEventFilter(g_gate);
  g_backend = make_backend();
  set_window_backend(&g_backend);
  install_qt_print_backend();
  g_installed = true;
  return 1;
}

void set_qt_window_icon(const Surface& icon) {
  if (!qApp) return;
  const QPixmap pixmap = pixmap_of(icon);
  if (!pixmap.isNull()) QApplication::setWindowIcon(QIcon(pixmap));
}

void uninstall_qt_backend() {
  if (!g_installed) return;
  set_print_backend(nullptr);
  for (NativeWindow* n : std::vector<NativeWindow*>(g_natives.begin(), g_natives.end()))
    if (is_window(n->window)) on_window_destroyed(n->window);
  for (NativeWindow* n : g_natives) {
    if (n->control) delete n->control.data();
    if (n->top) delete n->top.data();
    else if (n->view) delete n->view.data();
    delete n;
  }
  g_natives.clear();
  for (auto& [m, v] : g_menus)
    if (v.menu) delete v.menu.data();
  g_menus.clear();
  g_dirty_menus.clear();
  g_dirty_bars.clear();
  g_boxes.clear();
  g_cursors.clear();
  for (auto& [side, style] : g_picture_styles) delete style;
  g_picture_styles.clear();
  qt_set_language(1);
  set_window_backend(nullptr);
  if (qApp && g_gate) qApp->removeEventFilter(g_gate);
  delete g_gate;
  g_gate = nullptr;
  g_installed = false;
  delete g_app;
  g_app = nullptr;
}
