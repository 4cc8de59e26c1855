// The view as a PNG image: the capture read back, the image-save command and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "app/image_output.h"
#include "platform/print.h"
#include "records/config_settings.h"
#include "records/window.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "nc/subprograms.h"
#include "app/main_keys.h"
#include "records/app_command_line.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "tools/dump_common.h"
#include "tools/probe_work.h"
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

// The bundled example job cut on the box (0, 0, -30)-(100, 80, 0) at pitch 0.5, shown in an
// 800 x 600 client as the main window paints it.
intptr_t view_window_proc(void* w, unsigned msg, uintptr_t wp, intptr_t lp) {
  if (msg != WM_PAINT) return def_window_proc(w, msg, wp, lp);
  PaintInfo p;
  if (Surface* s = begin_paint(w, p)) paint_main_view(w, s);
  end_paint(w, p);
  return 0;
}

class ExampleCutImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    std::filesystem::copy(QUARVE_SOURCE_DIR "/examples", dir.path + "job",
                          std::filesystem::copy_options::recursive);
    cwd = std::make_unique<ScopedCwd>(dir.path + "job");
    ASSERT_EQ(read_definitions_from_ini("quarve.ini"), 1);
    ASSERT_EQ(alloc_worker_arrays(), 1);
    const double box[6] = {0, 0, -30, 100, 80, 0};
    ASSERT_EQ(define_box_work(box, 0.5), 1);
    DefineSettings.work_pitch = WorkModel.pitch;
    if (DefineSettings.move_pitch_auto)
      DefineSettings.move_pitch = WorkModel.pitch * DefineSettings.move_pitch_factor;
    set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    NcSelection.path = dir.path + "job/example.nc";
    NcSelection.reader_slot = -1;
    NcStatus.check_run = 0;
    run_machining(AppWindows.main_window, kCmdResultMachining);
    ASSERT_EQ(RunState.end_reason, END_NORMAL);
    ASSERT_EQ(WorkModel.state, 2);

    AppState.batch_mode = 0;
    DefineSettings.basic_axis = 0;  // the gizmo alone, no work-zero axes in the view
    ScreenSurfaceOf = get_window_surface;
    WindowSpec window_desc;
    window_desc.class_name = "VIEWTEST";
    window_desc.proc = view_window_proc;
    window_desc.width = 800;
    window_desc.height = 600;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    show_window(window, SW_SHOWNORMAL);
    set_view_rect_from_client(800, 600);
    create_gdi_resources(nullptr);
    ASSERT_EQ(create_view_back_buffer(800, 600), 1);
    init_work_model_view();
    update_view_rotation();
    fit_view_to_work();
    paint_full();
  }
  void TearDown() override {
    if (window && is_window(window)) destroy_window(window);
    delete_gdi_resources();
    free_worker_arrays();
    free_preloaded_nc();
    free_tool_table();
    free_work_grid();
    cwd.reset();
    side_effects_reset();
    reset_all_records();
  }
  // A whole new picture in the back buffer at the current mesh step.
  static void paint_full() {
    compute_mesh_step(1);
    project_work_grid();
    update_visible_mesh_range();
    ViewState.redraw_all = 1;
    Surface window_surface;
    ASSERT_EQ(create_surface(window_surface, 800, 600, 0xFFFFFFFFu), 1);
    paint_main_view(nullptr, &window_surface);
  }
  // The view rectangle of the back buffer as 0xRRGGBB values.
  static std::vector<uint32_t> view_pixels() {
    const PanelRect& v = ViewSurface.view_rect;
    const Surface& b = ViewSurface.back_buffer;
    std::vector<uint32_t> out;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x)
        out.push_back(b.pixels[size_t(y) * size_t(b.width) + size_t(x)] & 0xFFFFFFu);
    return out;
  }
  // The file's pixels as 0xRRGGBB values; empty when it cannot be read.
  static std::vector<uint32_t> file_pixels(const std::string& path, int& w, int& h) {
    std::vector<uint8_t> rgb;
    std::vector<uint32_t> out;
    if (!read_png_rgb(path, w, h, rgb)) return out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      out.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return out;
  }
  std::vector<uint32_t> save(const std::string& name) {
    SideEffects.scripted_file_names.push_back(dir.file(name));
    image_save_command(window);
    int w = 0, h = 0;
    std::vector<uint32_t> out = file_pixels(dir.file(name), w, h);
    const PanelRect& v = ViewSurface.view_rect;
    EXPECT_EQ(w, v.right - v.left) << name;
    EXPECT_EQ(h, v.bottom - v.top) << name;
    return out;
  }
  // The pixels that differ, as window points.
  static std::vector<CanvasPoint> differences(const std::vector<uint32_t>& a,
                                              const std::vector<uint32_t>& b) {
    const PanelRect& v = ViewSurface.view_rect;
    const int w = v.right - v.left;
    std::vector<CanvasPoint> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]) out.push_back({v.left + int(i % size_t(w)), v.top + int(i / size_t(w))});
    return out;
  }
  static uint32_t at(const std::vector<uint32_t>& picture, double x, double y, double z) {
    int16_t sx = 0, sy = 0;
    project_point(x, y, z, &sx, &sy);
    const PanelRect& v = ViewSurface.view_rect;
    EXPECT_TRUE(sx >= v.left && sx < v.right && sy >= v.top && sy < v.bottom) << x << "," << y;
    const size_t i = size_t(sy - v.top) * size_t(v.right - v.left) + size_t(sx - v.left);
    return i < picture.size() ? picture[i] : 0xFFFFFFFFu;
  }
  // The box the axis gizmo may cover: 30-pixel arms and their letters around its centre.
  static bool in_gizmo(const CanvasPoint& p) {
    const int cx = CommandPanel.background.right + 40, cy = CommandPanel.background.bottom - 40;
    return std::abs(p.x - cx) <= 45 && std::abs(p.y - cy) <= 45;
  }
  static bool in_tool(const CanvasPoint& p) {
    const ToolBlitRectRecord& r = ToolBlitRect;
    return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
  }
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* window = nullptr;
};

TEST_F(ExampleCutImageTest, TheSavedImageIsTheViewWithItsShades) {
  ASSERT_EQ(GridView.mesh_step, 1);
  const std::vector<uint32_t> plain = view_pixels();
  DefineSettings.tool_display = 0;
  const std::vector<uint32_t> off = save("off.png");
  EXPECT_EQ(off, view_pixels());  // the file is the back buffer's view rectangle
  EXPECT_TRUE(SideEffects.boxes.empty());
  // The uncut top shows the work colour's flat shade, the step floor 2 mm down (cut by the
  // flat mill of pen 2) the same shade of pen 2's group.
  const int flat = GridView.flat_shade;
  EXPECT_EQ(flat, shade_from_normal(std::array<float, 3>{0.0f, 0.0f, 1.0f}.data()));
  const uint32_t top = at(off, 90, 30, 0), floor = at(off, 50, 8, -2);
  EXPECT_EQ(top, ShadeBrushTable[size_t(flat)].pixel & 0xFFFFFFu);
  EXPECT_EQ(floor, ShadeBrushTable[size_t(3 * 50 + flat)].pixel & 0xFFFFFFu);
  EXPECT_NE(top, floor);
  // Without the tool only the gizmo was added to the picture.
  const std::vector<CanvasPoint> gizmo = differences(plain, off);
  EXPECT_FALSE(gizmo.empty());
  for (const CanvasPoint& p : gizmo) ASSERT_TRUE(in_gizmo(p)) << p.x << "," << p.y;

  // With "TOOL DISPLAY" on, the tool is added within its blit rectangle.
  paint_full();
  ASSERT_EQ(view_pixels(), plain);
  // (The run went without a display: the tool's wire model is made as a tool change with
  // the tool shown makes it.)
  DefineSettings.tool_display = 1;
  set_current_tool(CurrentTool.number, 1, WorkModel.pitch);
  const std::vector<uint32_t> on = save("on.png");
  EXPECT_EQ(on, view_pixels());
  int tool_only = 0;
  for (const CanvasPoint& p : differences(plain, on)) {
    ASSERT_TRUE(in_tool(p) || in_gizmo(p)) << p.x << "," << p.y;
    tool_only += !in_gizmo(p);
  }
  EXPECT_GT(tool_only, 0);
}

// A thinned picture: the question of "DISPLAY GUIDANCE" YES decides whether the saved image
// is drawn at full detail; the display settings stay as they were, and the next paint only
// copies the back buffer (the tool and the gizmo stay in it).
TEST_F(ExampleCutImageTest, FullDetailQuestionDecidesTheSavedPicture) {
  DefineSettings.tool_display = 0;
  DefineSettings.display_guidance = 1;
  // The pictures to expect: the step-1 one and the thinned one, each with the gizmo.
  paint_full();
  draw_view_overlays();
  const std::vector<uint32_t> full = view_pixels();
  DefineSettings.optimize_drawing = 1;
  DefineSettings.optimize_dots = 10;
  DefineSettings.mesh_mode = 0;
  paint_full();
  const int step = GridView.mesh_step;
  ASSERT_GT(step, 1);
  const std::array<int, 4> nodes = GridView.visible_nodes;
  draw_view_overlays();
  const std::vector<uint32_t> thinned = view_pixels();
  ASSERT_NE(full, thinned);

  for (const int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    paint_full();
    SideEffects.boxes.clear();
    SideEffects.scripted_box_answers.push_back(answer);
    const std::vector<uint32_t> saved = save(answer == IDYES ? "yes.png" : "no.png");
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, "現在表示が間引かれています");
    EXPECT_EQ(saved, answer == IDYES ? full : thinned);
    EXPECT_EQ(DefineSettings.mesh_mode, 0);
    EXPECT_EQ(GridView.mesh_step, step);
    EXPECT_EQ(GridView.visible_nodes, nodes);
    EXPECT_EQ(ViewState.redraw_all, 0);
    // The next paint copies the back buffer as it is.
    const std::vector<uint32_t> kept = view_pixels();
    invalidate_window(window);
    update_window(window);
    EXPECT_EQ(view_pixels(), kept);
  }
}

}  // namespace
