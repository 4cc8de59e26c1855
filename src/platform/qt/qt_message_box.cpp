// The message box of the Qt backend (qt_message_box.h), and the boxes of the window layer
// (window_message_boxes.h) opened, answered and closed as such boxes.
#include "platform/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/qt/qt_internal.h"
#include "platform/qt/qt_widgets.h"
#include "platform/window.h"

namespace {

// What a window manager's title bar takes beside its text: the icon and three buttons.
constexpr int kTitleFrameAllowance = 160;
// The box keeps this far from the screen's sides.
constexpr int kScreenMargin = 40;

struct ButtonAnswer {
  QDialogButtonBox::StandardButton button;
  int answer;
};

std::vector<ButtonAnswer> buttons_of(unsigned type) {
  using B = QDialogButtonBox;
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default: return {{B::Ok, IDOK}};
  }
}

// The standard picture of the box's icon; false for a box without one.
bool icon_of(unsigned type, QStyle::StandardPixmap& out) {
  switch (type & 0xF0) {
    case MB_ICONHAND: out = QStyle::SP_MessageBoxCritical; return true;
    case MB_ICONQUESTION: out = QStyle::SP_MessageBoxQuestion; return true;
    case MB_ICONEXCLAMATION: out = QStyle::SP_MessageBoxWarning; return true;
    case MB_ICONASTERISK: out = QStyle::SP_MessageBoxInformation; return true;
    default: return false;
  }
}

int screen_width_of(const QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().width() : 1024;
}

// The widest line of a text in the label's font.
int text_width(const QLabel* label, const QString& text) {
  const QFontMetrics m(label->font());
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, m.horizontalAdvance(line));
  return widest;
}

}  // namespace

int box_title_width(const QString& caption) {
  QFont f = QApplication::font();
  f.setBold(true);
  return QFontMetrics(f).horizontalAdvance(caption) + kTitleFrameAllowance;
}

MessageBoxWindow::MessageBoxWindow(QWidget* parent, const QString& caption, const QString& text,
                                   unsigned type)
    : QDialog(parent), type_(type) {
  setWindowTitle(caption);
  setObjectName("quarve-message-box");
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  outer->addLayout(row);
  QStyle::StandardPixmap pixmap{};
  if (icon_of(type, pixmap)) {
    icon_ = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));
    row->addWidget(icon_, 0, Qt::AlignTop);
  }
  row_spacing_ = std::max(0, row->spacing());
  auto* texts = new QVBoxLayout;
  row->addLayout(texts, 1);
  heading_ = new QLabel(this);
  heading_->setObjectName("heading");
  heading_->setTextFormat(Qt::PlainText);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  heading_->setText(caption);
  texts->addWidget(heading_);
  body_ = new QLabel(this);
  body_->setObjectName("text");
  body_->setTextFormat(Qt::PlainText);
  body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body_->setText(text);
  body_->setVisible(!text.isEmpty());
  texts->addWidget(body_);
  texts->addStretch(1);

  buttons_ = new QDialogButtonBox(this);
  const std::vector<ButtonAnswer> answers = buttons_of(type);
  const size_t def = std::min<size_t>((type & 0xF00) >> 8, answers.size() - 1);
  for (size_t i = 0; i < answers.size(); ++i) {
    QPushButton* b = buttons_->addButton(answers[i].button);
    b->setAutoDefault(false);
    if (i == def) {
      b->setDefault(true);
      b->setFocus();
    }
    const int answer = answers[i].answer;
    connect(b, &QAbstractButton::clicked, this, [this, answer] {
      answer_ = answer;
      done(answer);
    });
  }
  outer->addWidget(buttons_);
  // The close button where Esc has an answer.
  setWindowFlags(dialog_frame_flags(escape_answer() != 0));
  fit_to_caption(caption);
}

int MessageBoxWindow::escape_answer() const {
  const unsigned buttons = type_ & 0xF;
  if (buttons == MB_OK) return IDOK;
  if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_RETRYCANCEL)
    return IDCANCEL;
  return 0;
}

void MessageBoxWindow::reject() {
  const int answer = escape_answer();
  if (answer == 0) return;
  answer_ = answer;
  done(answer);
}

void MessageBoxWindow::closeEvent(QCloseEvent* e) {
  if (answer_ == 0 && escape_answer() == 0) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Wide enough for the heading on one line and for the caption in the frame's title, within
// the screen: a heading or text wider than that wraps, and the height follows the width.
void MessageBoxWindow::fit_to_caption(const QString& caption) {
  ensurePolished();
  const int limit = std::max(200, screen_width_of(this) - 2 * kScreenMargin);
  const QMargins m = layout()->contentsMargins();
  const int beside = m.left() + m.right() + (icon_ ? icon_->sizeHint().width() + row_spacing_ : 0);
  const int room = limit - beside;
  heading_->setWordWrap(text_width(heading_, heading_->text()) > room);
  body_->setWordWrap(text_width(body_, body_->text()) > room);
  layout()->activate();
  const int width = std::min(limit, std::max(sizeHint().width(), box_title_width(caption)));
  QLayout* l = layout();
  const int height = std::max(l->hasHeightForWidth() ? l->totalHeightForWidth(width) : 0,
                              l->totalSizeHint().height());
  setFixedSize(width, height);
}

// ---------------------------------------------------------------------------------------
// The boxes of the window layer

namespace {

// A box is a child of its owner's widget: it goes with it should the owner go first.
struct Box {
  QPointer<MessageBoxWindow> box;
  unsigned type = 0;
  int answer = 0;
};
std::map<int, Box> g_boxes;
int g_next_box = 1;

}  // namespace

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

void forget_boxes() { g_boxes.clear(); }
