// Printing through QPrinter on the offscreen platform: a PDF of three pages of the view.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/canvas.h"
#include "platform/print.h"
#include "platform/qt_backend.h"
#include "support/temp_dir.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST(QtPrint, APdfOfThreeCopiesAtTheProposedPath) {
  TempDir dir;
  qt_print_force_pdf(1);
  PrintSettings s;
  // A relative proposal ("Target_DMFdir" "."): the current folder's file, not the home
  // folder's the dialog would take.
  ScopedCwd cwd(dir.path);
  const std::string pdf = (std::filesystem::current_path() / "QUARVE2000.pdf").string();
  ASSERT_EQ(print_fetch_default(s, "./QUARVE2000.pdf"), 1);
  EXPECT_EQ(s.to_pdf, 1);
  EXPECT_EQ(s.pdf_path, pdf);
  s.landscape = 1;
  s.copies = 3;
  // The dialog is shown and the user takes it as it stands.
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) d->accept();
  });
  ASSERT_EQ(print_dialog(nullptr, s), 1);
  EXPECT_EQ(s.copies, 3);
  EXPECT_EQ(s.pdf_path, pdf);
  Surface view;
  ASSERT_EQ(create_surface(view, 800, 600, 0xFF3366CCu), 1);
  for (int x = 0; x < 800; ++x) view.pixels[size_t(300) * 800 + size_t(x)] = 0xFFFF0000u;
  ASSERT_EQ(print_pages(s, "QUARVE2000", view, 800 * s.dpi_x / 96, 600 * s.dpi_y / 96), 1);
  qt_print_force_pdf(0);

  // Only the PDF is left in the folder.
  int entries = 0;
  if (DIR* d = ::opendir(dir.path.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") {
        ++entries;
        EXPECT_EQ(std::string(e->d_name), "QUARVE2000.pdf");
      }
    ::closedir(d);
  }
  EXPECT_EQ(entries, 1);
  // The mode a new file gets, not the temporary file's 0600.
  struct stat st {};
  ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_EQ(dir.read("QUARVE2000.pdf").substr(0, 5), "%PDF-");

  if (run("command -v pdfinfo").empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
  const std::string info = run("pdfinfo '" + pdf + "'");
  const size_t pages_at = info.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos);
  int pages = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + pages_at, "Pages: %d", &pages), 1);
  EXPECT_EQ(pages, 3);
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
  EXPECT_NEAR(w, 841.89, 1.0);
  EXPECT_NEAR(h, 595.28, 1.0);
  // Each page holds the 800 x 600 image at 96 ppi.
  const std::string images = run("pdfimages -list '" + pdf + "'");
  int found = 0;
  size_t pos = 0;
  while ((pos = images.find('\n', pos)) != std::string::npos) {
    ++pos;
    int page = 0, num = 0, width = 0, height = 0, xppi = 0, yppi = 0;
    char type[32], color[32];
    if (std::sscanf(images.c_str() + pos, "%d %d %31s %d %d %31s", &page, &num, type, &width,
                    &height, color) == 6 &&
        std::string(type) == "image") {
      EXPECT_EQ(width, 800);
      EXPECT_EQ(height, 600);
      // x-ppi and y-ppi are the 13th and 14th columns.
      const size_t end = images.find('\n', pos);
      std::string line = images.substr(pos, end - pos);
      char c[14][32];
      if (std::sscanf(line.c_str(), "%31s %31s %31s %31s %31s %31s %31s %31s %31s %31s %31s %31s %31s %31s",
                      c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                      c[12], c[13]) == 14) {
        xppi = std::atoi(c[12]);
        yppi = std::atoi(c[13]);
      }
      EXPECT_EQ(xppi, 96) << line;
      EXPECT_EQ(yppi, 96) << line;
      ++found;
    }
  }
  EXPECT_EQ(found, 3) << images;
}

}  // namespace
