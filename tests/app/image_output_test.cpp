// The view as a PNG image: the capture read back, the image-save command and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/image_output.h"
#include "platform/print.h"
#include "records/config_settings.h"
#include "records/window.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "support/png_reader.h"
#include "view/view_fixture.h"

namespace {

class ImageOutputTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    // A pattern over the whole back buffer, so a shifted or cut rectangle shows.
    Surface& b = ViewSurface.back_buffer;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        b.pixels[size_t(y) * size_t(b.width) + size_t(x)] =
            make_pixel(x & 0xff, y & 0xff, (x * 7 + y * 3) & 0xff);
  }
  void TearDown() override {
    side_effects_reset();
    ViewTest::TearDown();
  }
  // The file equals the back buffer's view rectangle, pixel for pixel.
  void expect_view_in(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(read_png_rgb(path, w, h, rgb));
    const PanelRect& v = ViewSurface.view_rect;
    ASSERT_EQ(w, v.right - v.left);
    ASSERT_EQ(h, v.bottom - v.top);
    const Surface& b = ViewSurface.back_buffer;
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = b.pixels[size_t(v.top + y) * size_t(b.width) + size_t(v.left + x)];
        const uint8_t* q = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        if (q[0] != ((p >> 16) & 0xff) || q[1] != ((p >> 8) & 0xff) || q[2] != (p & 0xff))
          ++differ;
      }
    EXPECT_EQ(differ, 0);
  }
};

TEST_F(ImageOutputTest, CaptureWritesTheViewRectangle) {
  ASSERT_EQ(capture_to_png(nullptr, dir.file("v.png")), 1);
  expect_view_in(dir.file("v.png"));
  // Pure red stays red.
  const PanelRect& v = ViewSurface.view_rect;
  ViewSurface.back_buffer.pixels[size_t(v.top) * size_t(ViewSurface.back_buffer.width) +
                                 size_t(v.left)] = make_pixel(255, 0, 0);
  ASSERT_EQ(capture_to_png(nullptr, dir.file("v.png")), 1);  // overwrites
  expect_view_in(dir.file("v.png"));
  // A 1 x 1 view gives a 1 x 1 image.
  set_view_rect_from_client(1, 1);
  ViewSurface.view_rect.right = ViewSurface.view_rect.left + 1;
  ViewSurface.view_rect.bottom = ViewSurface.view_rect.top + 1;
  ASSERT_EQ(capture_to_png(nullptr, dir.file("one.png")), 1);
  expect_view_in(dir.file("one.png"));
  // Unwritable: 0, nothing left behind.
  EXPECT_EQ(capture_to_png(nullptr, dir.file("missing/v.png")), 0);
}

TEST_F(ImageOutputTest, ImageSaveProposesTheTitleAndReportsAFailedWrite) {
  WorkFileNames.work_title = "blank";
  DmfDataSettings.work_folder = dir.path;
  // Cancel: nothing.
  SideEffects.scripted_file_names.push_back("");
  image_save_command(nullptr);
  ASSERT_EQ(SideEffects.file_dialogs.size(), 1u);
  EXPECT_EQ(SideEffects.file_dialogs[0].name, "blank");
  EXPECT_EQ(SideEffects.file_dialogs[0].save, 1);
  EXPECT_EQ(ViewState.redraw_all, 0);

  SideEffects.scripted_file_names.push_back(dir.file("shot.png"));
  image_save_command(nullptr);
  expect_view_in(dir.file("shot.png"));
  EXPECT_TRUE(SideEffects.boxes.empty());
  EXPECT_EQ(WorkFileNames.work_title, "shot");
  // The next save proposes the last name.
  for (auto [english, text] : {std::pair{1, "Write protect"},
                               std::pair{0, "書き込み保護されています"}}) {
    AppState.english_ui = english;
    SideEffects.boxes.clear();
    SideEffects.scripted_file_names.push_back(dir.file("missing/x.png"));
    image_save_command(nullptr);
    EXPECT_EQ(SideEffects.file_dialogs.back().name, "shot");
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, text);
    EXPECT_EQ(SideEffects.boxes[0].caption, dir.file("missing/x.png"));
  }
}

TEST_F(ImageOutputTest, PrintFetchesOnceAndPrintsACopyAPage) {
  const PanelRect& v = ViewSurface.view_rect;
  const int w = v.right - v.left, h = v.bottom - v.top;
  PrintScript.printer_dpi = 600;
  PrintScript.answers = {{1, 1, 1}, {1, 3, 1}, {0, 1, 1}};
  print_command(nullptr);
  EXPECT_EQ(PrintScript.fetches, 1);
  ASSERT_EQ(PrintScript.dialogs.size(), 1u);
  EXPECT_EQ(PrintScript.dialogs[0].landscape, 1);
  ASSERT_EQ(PrintScript.pages.size(), 1u);
  // The second print opens the dialog with the earlier choice; 3 copies, 3 pages.
  print_command(nullptr);
  EXPECT_EQ(PrintScript.fetches, 1);
  ASSERT_EQ(PrintScript.pages.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    const PrintPageRecord& r = PrintScript.pages[i];
    EXPECT_EQ(r.document, "QUARVE2000");
    EXPECT_EQ(r.target, "Headless Printer");
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.image_width, w);
    EXPECT_EQ(r.image_height, h);
    EXPECT_EQ(r.width, w * 600 / 96);
    EXPECT_EQ(r.height, h * 600 / 96);
  }
  // Cancel prints nothing; the dialog opened with 3 copies kept.
  print_command(nullptr);
  ASSERT_EQ(PrintScript.dialogs.size(), 3u);
  EXPECT_EQ(PrintScript.dialogs[2].copies, 3);
  EXPECT_EQ(PrintScript.pages.size(), 4u);

  // An 800 x 600 view at 600 dpi is 5000 x 3750 device pixels; without a printer a PDF of
  // the work's title in the work folder is proposed.
  reset_all_records();
  ViewTest::SetUp();
  ViewSurface.view_rect = {0, 0, 800, 600};
  PrintScript.has_printer = 0;
  DmfDataSettings.work_folder = "/w";
  print_command(nullptr);
  ASSERT_EQ(PrintScript.pages.size(), 1u);
  EXPECT_EQ(PrintScript.pages[0].target, "/w/QUARVE2000.pdf");
  EXPECT_EQ(PrintScript.pages[0].width, 10000);
  PrintSetup = {};
  PrintScript = {};
  ViewSurface.view_rect = {0, 0, 800, 600};
  print_command(nullptr);
  ASSERT_EQ(PrintScript.pages.size(), 1u);
  EXPECT_EQ(PrintScript.pages[0].width, 5000);
  EXPECT_EQ(PrintScript.pages[0].height, 3750);
}

}  // namespace
