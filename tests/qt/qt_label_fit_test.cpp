// Every dialog of the program, in Japanese and in English (the shipped quarve.mes), opened
// through its own procedure under Qt: each label, button, check box, radio button and group
// title shows its whole text in the dialog's font, and a label's text runs under no other
// control. With QUARVE_DIALOG_PICTURES naming a folder, each dialog is also saved there as
// a picture for people (scripts/screenshots).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/basic_model_dialogs.h"
#include "app/color_dialogs.h"
#include "app/command_menu.h"
#include "app/definition_loads.h"
#include "app/dialog_language.h"
#include "app/environment_report.h"
#include "app/settings_dialogs.h"
#include "app/start_up_services.h"
#include "app/tool_dialog.h"
#include "app/work_dialogs.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/reset.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "run/run_commands.h"
#include "support/temp_dir.h"
#include "view/progress_window.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include "platform/qt/qt_widgets.h"
#include "qt/qt_every_dialog.h"

namespace {

// The text as shown: "&x" marks a mnemonic, "&&" is an ampersand.
QString shown_text(const QString& in) {
  QString out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) ++i;
    out += in[i];
  }
  return out;
}

int text_width(const QFontMetrics& m, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, m.horizontalAdvance(line));
  return widest;
}

// The room a control's own drawing takes beside its text, from the style in use.
int decoration_width(QWidget* c) {
  QStyle* s = c->style();
  if (qobject_cast<QCheckBox*>(c))
    return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
  if (qobject_cast<QRadioButton*>(c))
    return s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, c) +
           s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, c);
  if (qobject_cast<QPushButton*>(c))
    return 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c) + 4;
  if (qobject_cast<QGroupBox*>(c)) return 16;  // the frame's corner before and after the title
  return 0;
}

// English: printable ASCII, or its full-width forms (the version dialog's "（No Wheel）").
bool english_text(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0x7E && (c.unicode() < 0xFF01 || c.unicode() > 0xFF5E)) return false;
  return true;
}

// What does not fit in one open dialog: "id: text (needs n px, has m px)" lines; with
// english, also every text that is not English.
std::vector<std::string> misfits(DialogWindow* d, bool english) {
  std::vector<std::string> out;
  struct Shown {
    QWidget* widget;
    int id;
    QRect text;  // where its text is drawn (labels only)
  };
  std::vector<Shown> shown;
  for (void* item : dialog_controls(d->window())) {
    NativeWindow* n = native_of(item);
    if (!n || !n->control || !n->control->isVisibleTo(d)) continue;
    QWidget* c = n->control;
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(c)) text = shown_text(b->text());
    else if (auto* g = qobject_cast<QGroupBox*>(c)) text = g->title();
    else if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
    else {
      shown.push_back({c, 0, QRect()});
      continue;
    }
    const QFontMetrics m(c->font());
    const int need = text_width(m, text) + (text.isEmpty() ? 0 : decoration_width(c));
    const int id = get_control_id(item);
    if (english && !english_text(text))
      out.push_back(std::to_string(id) + ": \"" + text.toStdString() + "\" is not English");
    if (need > c->width())
      out.push_back(std::to_string(id) + ": \"" + text.toStdString() + "\" needs " +
                    std::to_string(need) + " px, has " + std::to_string(c->width()));
    QRect drawn;
    if (auto* l = qobject_cast<QLabel*>(c); l && !text.trimmed().isEmpty()) {
      const int w = std::min(need, c->width());
      const int left = (l->alignment() & Qt::AlignHCenter) ? (c->width() - w) / 2 : 0;
      drawn = QRect(c->x() + left, c->y(), w, std::min(c->height(), m.height()));
    }
    shown.push_back({c, id, drawn});
  }
  // A label's text runs under no other control (a group box frames, it does not cover).
  for (const Shown& a : shown) {
    if (a.text.isEmpty()) continue;
    for (const Shown& b : shown) {
      if (b.widget == a.widget || qobject_cast<QGroupBox*>(b.widget)) continue;
      if (a.text.intersects(b.widget->geometry()))
        out.push_back(std::to_string(a.id) +
                      ": \"" + qobject_cast<QLabel*>(a.widget)->text().toStdString() +
                      "\" runs under the control at " + std::to_string(b.widget->x()) + "," +
                      std::to_string(b.widget->y()));
    }
  }
  return out;
}

struct QtLabelFit : EveryDialogTest {
  void* menu = nullptr;
  void SetUp() override {
    EveryDialogTest::SetUp();
    menu = load_menu_template(main_menu_template());
  }
  void TearDown() override {
    destroy_menu(menu);
    EveryDialogTest::TearDown();
  }
  // Opens each dialog through its procedure and collects what does not fit.
  void expect_every_dialog_fits(bool english) {
    const QString pictures = qEnvironmentVariable("QUARVE_DIALOG_PICTURES");
    for (const DialogCase& c : every_dialog()) {
      SCOPED_TRACE(c.name);
      void* d = create_dialog(c.id, owner, c.proc);
      ASSERT_NE(d, nullptr);
      show_window(d, SW_SHOWNA);
      QApplication::processEvents();
      NativeWindow* n = native_of(d);
      auto* w = n ? dynamic_cast<DialogWindow*>(n->top.data()) : nullptr;
      ASSERT_NE(w, nullptr);
      // The tool display's title is the tool it shows, set when it paints.
      if (english && c.id != kDialogToolDisplay && !english_text(w->windowTitle()))
        ADD_FAILURE() << c.name << " " << c.id << ": the title \"" << w->windowTitle().toStdString()
                      << "\" is not English";
      for (const std::string& m : misfits(w, english)) ADD_FAILURE() << c.name << " " << c.id << ": " << m;
      if (!pictures.isEmpty()) {
        const QString name = QString("%1/%2-%3-%4.png")
                                 .arg(pictures, english ? "en" : "ja")
                                 .arg(c.id)
                                 .arg(QString(c.name).replace(' ', '-'));
        EXPECT_TRUE(w->grab().save(name)) << name.toStdString();
      }
      if (is_window(d)) destroy_window(d);
    }
  }
};

TEST_F(QtLabelFit, EveryDialogInJapanese) {
  ASSERT_EQ(AppState.english_ui, 0);
  expect_every_dialog_fits(false);
}

TEST_F(QtLabelFit, EveryDialogInEnglish) {
  std::string shipped;
  ASSERT_TRUE(read_whole_file(std::string(QUARVE_FIXTURES) + "/../../src/resources/quarve.mes",
                              1 << 20, shipped));
  dir.write("quarve.mes", shipped);
  load_message_file(menu);
  ASSERT_EQ(AppState.english_ui, 1);
  expect_every_dialog_fits(true);
}

}  // namespace
