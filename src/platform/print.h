// Printing: the choice of the print dialog kept between prints, the dialog, and pages of one
// stretched image. The headless backend follows what a test scripts and records each page;
// the Qt backend prints through QPrinter (to a PDF file when no printer is chosen).
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/canvas.h"

struct PrintSettings {
  int to_pdf = 0;            // 1: a PDF file instead of a printer
  std::string printer;       // the printer's name
  std::string pdf_path;      // the PDF file of to_pdf
  int landscape = 0;
  int copies = 1;
  int dpi_x = 0, dpi_y = 0;  // the device's resolution, known once fetched
};

// What a test scripts for the headless dialog: OK or Cancel and the choices made in it.
struct PrintDialogAnswer {
  int ok = 1;
  int copies = 1;
  int landscape = 1;
};
// One page the headless backend printed.
struct PrintPageRecord {
  std::string document;
  int to_pdf = 0;
  std::string target;  // printer name or PDF path
  int landscape = 0;
  int x = 0, y = 0, width = 0, height = 0;  // where the image went, device pixels
  int image_width = 0, image_height = 0;
};
struct PrintScriptRecord {
  int has_printer = 1;          // the headless default printer exists
  std::string printer = "Headless Printer";
  int printer_dpi = 600;
  int fetches = 0;              // default-printer fetches asked
  std::deque<PrintDialogAnswer> answers;  // empty: the dialog is accepted as it stands
  std::vector<PrintSettings> dialogs;     // the settings each dialog opened with
  std::vector<PrintPageRecord> pages;
};
extern PrintScriptRecord PrintScript;

struct PrintBackend {
  // The default printer into settings (printer, dpi); without one a PDF file at the
  // proposed path (A4). 0 when nothing can print.
  int (*fetch_default)(PrintSettings& settings, const std::string& proposed_pdf);
  // The print dialog on settings; 1 OK (settings changed), 0 Cancel.
  int (*dialog)(void* owner, PrintSettings& settings);
  // copies pages, each the image stretched unsmoothed to width x height at the printable
  // top left. A PDF is written to a temporary name and renamed. 1 printed, 0 failed.
  int (*pages)(const PrintSettings& settings, const std::string& document, const Surface& image,
               int width, int height);
};
void set_print_backend(const PrintBackend* backend);  // nullptr: the headless one

int print_fetch_default(PrintSettings& settings, const std::string& proposed_pdf);
int print_dialog(void* owner, PrintSettings& settings);
int print_pages(const PrintSettings& settings, const std::string& document, const Surface& image,
                int width, int height);
