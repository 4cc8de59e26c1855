// Printing through QPrinter at its high resolution, to a printer or to a PDF file; the
// print backend of the Qt display backend.
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "platform/files.h"
#include "platform/print.h"
#include "platform/qt_backend.h"
#include "platform/qt/qt_widgets.h"

namespace {

int g_force_pdf = 0;

// The dialog takes a relative file name from the home folder: it gets the current folder's.
std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

void configure(QPrinter& printer, const PrintSettings& s, const std::string& output) {
  if (s.to_pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(output));
    printer.setPageSize(QPageSize(QPageSize::A4));
  } else {
    printer.setPrinterName(QString::fromStdString(s.printer));
  }
  printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The copies are our own pages: the device prints each page once.
  printer.setCopyCount(1);
}

int qt_fetch(PrintSettings& s, const std::string& proposed_pdf) {
  const QPrinterInfo info = g_force_pdf ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    s.to_pdf = 1;
    s.pdf_path = absolute_path(proposed_pdf);
  } else {
    s.to_pdf = 0;
    s.printer = info.printerName().toStdString();
  }
  QPrinter printer(QPrinter::HighResolution);
  configure(printer, s, s.pdf_path);
  s.dpi_x = s.dpi_y = printer.resolution();
  return s.dpi_x > 0 ? 1 : 0;
}

// The dialog runs in the window layer's modal loop like the other common dialogs (timers and
// posted messages go on, the owner takes no input).
int qt_dialog(void* owner, PrintSettings& s) {
  s.pdf_path = absolute_path(s.pdf_path);
  QPrinter printer(QPrinter::HighResolution);
  configure(printer, s, s.pdf_path);
  printer.setCopyCount(s.copies > 0 ? s.copies : 1);
  QPointer<QPrintDialog> guard = new QPrintDialog(&printer, dialog_parent_of(owner));
  guard->setOption(QAbstractPrintDialog::PrintPageRange, false);
  guard->setOption(QAbstractPrintDialog::PrintSelection, false);
  const int result = run_common_dialog(owner, guard.data(), DialogSizing::kFixed);
  if (result < 0) return 0;
  delete guard.data();
  if (result != 1) return 0;
  s.to_pdf = printer.outputFormat() == QPrinter::PdfFormat ? 1 : 0;
  if (s.to_pdf) s.pdf_path = printer.outputFileName().toStdString();
  else s.printer = printer.printerName().toStdString();
  s.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  s.copies = printer.copyCount() > 0 ? printer.copyCount() : 1;
  s.dpi_x = s.dpi_y = printer.resolution();
  return 1;
}

int qt_pages(const PrintSettings& s, const std::string& document, const Surface& image,
             int width, int height) {
  // A PDF goes to a temporary name beside it (with the mode a new file gets), renamed when
  // every page is written.
  std::string temp, target;
  if (s.to_pdf) {
    if (s.pdf_path.empty()) return 0;
    TempOutput out;
    if (!temp_output_open_named(out, s.pdf_path)) return 0;
    std::fclose(out.file);
    temp = out.temp_path;
    target = out.target;  // through a link to the file it names
  }
  QPrinter printer(QPrinter::HighResolution);
  configure(printer, s, temp);
  printer.setDocName(QString::fromStdString(document));
  const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                       image.height, image.width * 4, QImage::Format_RGB32);
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int c = 0; c < (s.copies > 0 ? s.copies : 1) && ok; ++c) {
      if (c > 0) ok = printer.newPage();
      if (ok) painter.drawImage(QRect(0, 0, width, height), picture);
    }
    ok = painter.end() && ok;
  }
  if (!temp.empty()) {
    if (ok && rename_file(temp, target)) return 1;
    remove_file(temp);
    return 0;
  }
  return ok ? 1 : 0;
}

const PrintBackend kQtPrint{qt_fetch, qt_dialog, qt_pages};

}  // namespace

void install_qt_print_backend() { set_print_backend(&kQtPrint); }
void qt_print_force_pdf(int on) { g_force_pdf = on; }
