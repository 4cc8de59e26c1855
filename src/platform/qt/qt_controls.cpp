// The controls of template dialogs under Qt: each control of the layer (window_dialogs.h)
// is a Qt widget over its dialog's client, set from the layer's data whenever that changes,
// and the user's clicks, edits, tab and list choices go back to the layer as its input; the
// layer decides every mark and text, Qt's own are put back to the layer's at once.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/pictures.h"
#include "platform/qt/qt_internal.h"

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

// The widget of a control's kind, its data not yet set.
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

namespace {

bool g_syncing = false;  // a control is being set from the layer

}  // namespace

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

namespace {

void post_selection_change(void* dialog, void* control, unsigned code) {
  WindowMessage m;
  m.window = dialog;
  m.message = WM_COMMAND;
  m.wparam = MAKEWPARAM(unsigned(get_control_id(control)), code);
  m.lparam = intptr_t(reinterpret_cast<uintptr_t>(control));
  post_input_message(m);
}

}  // namespace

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
