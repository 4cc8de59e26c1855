/*
 * Sends the print calls through a replaceable table of function pointers, headless by default. The
 * headless functions print nothing: they take the printer and the dialog answers from PrintScript
 * and record there what was asked of them.
 */
#include "platform/print.h"

PrintScriptRecord PrintScript;

namespace {

int headless_fetch(PrintSettings& s, const std::string& proposed_pdf) {
  ++PrintScript.fetches;
  if (PrintScript.has_printer) {
    s.to_pdf = 0;
    s.printer = PrintScript.printer;
    s.dpi_x = s.dpi_y = PrintScript.printer_dpi;
  } else {
    s.to_pdf = 1;
    s.pdf_path = proposed_pdf;
    s.dpi_x = s.dpi_y = 1200;
  }
  return 1;
}

int headless_dialog(void*, PrintSettings& s) {
  // Recorded before an answer is applied, so the entry shows the settings as the caller passed
  // them.
  PrintScript.dialogs.push_back(s);
  if (PrintScript.answers.empty()) return 1;
  const PrintDialogAnswer a = PrintScript.answers.front();
  PrintScript.answers.pop_front();
  // Cancel still uses up its answer, but leaves the settings as they were.
  if (!a.ok) return 0;
  s.copies = a.copies;
  s.landscape = a.landscape;
  return 1;
}

int headless_pages(const PrintSettings& s, const std::string& document, const Surface& image,
                   int width, int height) {
  // One record per copy: 3 copies add three equal records, 0 copies add none and still succeed.
  for (int c = 0; c < s.copies; ++c)
    PrintScript.pages.push_back({document, s.to_pdf, s.to_pdf ? s.pdf_path : s.printer,
                                 s.landscape, 0, 0, width, height, image.width, image.height});
  return 1;
}

const PrintBackend kHeadless{headless_fetch, headless_dialog, headless_pages};
const PrintBackend* g_backend = &kHeadless;

}  // namespace

// Only the pointer is kept, so the table must outlive its use.
void set_print_backend(const PrintBackend* backend) { g_backend = backend ? backend : &kHeadless; }

int print_fetch_default(PrintSettings& settings, const std::string& proposed_pdf) {
  return g_backend->fetch_default(settings, proposed_pdf);
}
int print_dialog(void* owner, PrintSettings& settings) {
  return g_backend->dialog(owner, settings);
}
int print_pages(const PrintSettings& settings, const std::string& document, const Surface& image,
                int width, int height) {
  return g_backend->pages(settings, document, image, width, height);
}
