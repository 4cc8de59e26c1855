// The common dialogs of the Qt backend (file and colour; printing's is in qt_print.cpp) and
// the clipboard. Each dialog is a child of its owner's widget and runs in the window layer's
// own modal loop (never QDialog::exec): timers and posted messages go on meanwhile, the owner
// takes no input.
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "platform/qt/qt_internal.h"

namespace {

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

}  // namespace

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
  const int result = run_common_dialog(owner, &dialog, DialogSizing::kResizable);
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
  const int result = run_common_dialog(owner, &dialog, DialogSizing::kFixed);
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

std::string qt_get_clipboard_text() { return QGuiApplication::clipboard()->text().toStdString(); }

int run_common_dialog(void* owner, QDialog* dialog, DialogSizing sizing) {
  QPointer<QDialog> guard = dialog;
  dialog->setWindowFlags(sizing == DialogSizing::kFixed ? fixed_dialog_frame_flags()
                                                        : dialog_frame_flags(true));
  if (sizing == DialogSizing::kFixed) {
    dialog->setSizeGripEnabled(false);
    if (QLayout* layout = dialog->layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
    else dialog->setFixedSize(dialog->sizeHint());
  }
  keep_with_owner(dialog);
  dialog->setProperty("quarve.box", true);
  dialog->setWindowModality(Qt::ApplicationModal);
  bool done = false;
  QObject::connect(dialog, &QDialog::finished, dialog, [&done] { done = true; });
  dialog->show();
  // A window manager need not give the keys to a new utility window (openbox does not).
  dialog->activateWindow();
  run_modal_loop(owner, [&] { return done || !guard || !guard->isVisible(); });
  if (!guard) return -1;
  return guard->result() == QDialog::Accepted ? 1 : 0;
}

