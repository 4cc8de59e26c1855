// The NURBS path on the window, headless, in the plan view: the pixels of the lines through
// the projected samples (the start of the curve too), the construction marker at the first
// point only, the caller's drawing state kept, and nothing in batch mode.
#include <set>
#include <utility>

#include "nc/nurbs.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/nurbs.h"
#include "records/run.h"
#include "view/nurbs_path.h"
#include "view/view_fixture.h"

namespace {

using Pixel = std::pair<int, int>;

class NurbsPathTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    make_work(41, 41, 0.5, 0.0, -10.0);
    show(0.0f, 0.0f);  // the plan view
    // Order 2 along the legs (0,0) - (10,0) - (10,10) at pitch 5: the start, then three
    // samples on each leg.
    NurbsCurve = {};
    alloc_nurbs_arrays();
    NurbsCurve.order = 2;
    NurbsCurve.point_count = 3;
    NurbsCurve.knot_count = 5;
    NurbsCurve.points = {std::vector<double>{0, 10, 10}, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}};
    NurbsCurve.knots = {0, 0, 1, 2, 2};
    DefineSettings.move_pitch = 5.0;
    RunState.run_mode = kRunResult;
  }
  void TearDown() override {
    free_nurbs_arrays();
    ViewTest::TearDown();
  }

  static constexpr uint32_t kBackground = 0xFF010203u;
  Surface window_drawn(void* pen) {
    Surface window;
    create_surface(window, 800, 600, kBackground);
    ViewSurface.window_dc = &window;
    draw_nurbs_path(pen);
    ViewSurface.window_dc = nullptr;
    return window;
  }
  static std::vector<CanvasPoint> projected() {
    std::vector<CanvasPoint> out;
    for (const auto& p : nurbs_path_points()) {
      int16_t x = 0, y = 0;
      project_point(p[0], p[1], p[2], &x, &y);
      out.push_back({x, y});
    }
    return out;
  }
  static std::set<Pixel> drawn(const Surface& s) {
    std::set<Pixel> out;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (get_pixel(s, x, y) != kBackground) out.insert({x, y});
    return out;
  }
  static uint32_t pixel_of(void* pen) { return static_cast<const Pen*>(pen)->pixel; }
};

TEST_F(NurbsPathTest, LinesThroughTheProjectedSamplesAndTheMarkerAtTheFirstOnly) {
  void* pen = GdiResources.path_pens[6];  // the solid cut-path pen
  ASSERT_NE(pen, nullptr);
  const uint32_t path = pixel_of(pen);
  const uint32_t marker = pixel_of(GdiResources.path_pens[kConstructionPathPen]);
  ASSERT_NE(path, marker);
  ASSERT_NE(path, kBackground);

  // Plan view: the first leg is a screen row, the second a screen column.
  const std::vector<CanvasPoint> p = projected();
  ASSERT_EQ(p.size(), 7u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p[size_t(i)].y, p[0].y) << i;
  for (int i = 4; i <= 6; ++i) EXPECT_EQ(p[size_t(i)].x, p[3].x) << i;
  ASSERT_GT(p[3].x - p[0].x, 20);
  ASSERT_GT(std::abs(p[6].y - p[3].y), 20);
  std::set<Pixel> line;
  for (int x = p[0].x; x <= p[3].x; ++x) line.insert({x, p[0].y});
  const int up = p[6].y < p[3].y ? -1 : 1;
  for (int y = p[3].y; y != p[6].y; y += up) line.insert({p[3].x, y});  // the end left out

  DefineSettings.construction_point = 0;
  Surface s = window_drawn(pen);
  EXPECT_EQ(drawn(s), line);
  for (const Pixel& q : line) EXPECT_EQ(get_pixel(s, q.first, q.second), path);
  for (size_t i = 0; i + 1 < p.size(); ++i) EXPECT_EQ(get_pixel(s, p[i].x, p[i].y), path) << i;

  // The 3 x 3 marker, its diagonal included, at the start of the curve: the line then drawn
  // over the two pixels it shares with it.
  DefineSettings.construction_point = 1;
  s = window_drawn(pen);
  std::set<Pixel> expected = line;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const Pixel q{p[0].x + dx, p[0].y + dy};
      expected.insert(q);
      EXPECT_EQ(get_pixel(s, q.first, q.second), line.count(q) ? path : marker)
          << dx << "," << dy;
    }
  EXPECT_EQ(drawn(s), expected);  // no marker at any other sample
}

// In a result run the curve is kept as it is drawn, also while no window is at hand.
TEST_F(NurbsPathTest, AResultRunKeepsTheCurveAsDrawn) {
  ASSERT_EQ(create_view_back_buffer(800, 600), 1);
  const Surface drawn_on_window = window_drawn(GdiResources.path_pens[6]);
  forget_result_path();
  draw_nurbs_path(GdiResources.path_pens[6]);  // no window
  Surface again;
  create_surface(again, 800, 600, kBackground);
  ViewSurface.window_dc = &again;
  draw_result_path();
  ViewSurface.window_dc = nullptr;
  EXPECT_FALSE(drawn(again).empty());
  EXPECT_TRUE(again.pixels == drawn_on_window.pixels);
}

TEST_F(NurbsPathTest, KeepsTheCallersStateAndDrawsOnlyInTheViewAndWithAWindow) {
  void* pen = GdiResources.path_pens[7];  // dotted
  Surface window;
  create_surface(window, 800, 600, kBackground);
  window.pen = ViewPens.red;
  window.bk_mode = OPAQUE;
  set_clip_rect(window, 1, 2, 700, 500);
  ViewSurface.window_dc = &window;
  draw_nurbs_path(pen);
  ViewSurface.window_dc = nullptr;
  EXPECT_EQ(window.pen.pixel, ViewPens.red.pixel);
  EXPECT_EQ(window.bk_mode, OPAQUE);
  EXPECT_EQ(window.clip_on, 1);
  EXPECT_EQ(window.clip_rect.right, 700);
  // Transparent: the gaps of the dotted pen keep the background.
  const std::vector<CanvasPoint> p = projected();
  int pen_pixels = 0, gaps = 0;
  for (int x = p[0].x; x < p[3].x; ++x) {
    const uint32_t v = get_pixel(window, x, p[0].y);
    pen_pixels += v == pixel_of(pen);
    gaps += v == kBackground;
  }
  EXPECT_GT(pen_pixels, 0);
  EXPECT_GT(gaps, 0);
  EXPECT_EQ(pen_pixels + gaps, p[3].x - p[0].x);

  // Outside the view rectangle nothing is drawn.
  ViewSurface.view_rect = {0, 0, p[0].x + 5, 600};
  const std::set<Pixel> clipped = drawn(window_drawn(GdiResources.path_pens[6]));
  EXPECT_FALSE(clipped.empty());
  for (const Pixel& q : clipped) EXPECT_LT(q.first, p[0].x + 5);

  // Batch mode, no pen, no window: nothing.
  EXPECT_TRUE(drawn(window_drawn(nullptr)).empty());
  AppState.batch_mode = 1;
  EXPECT_TRUE(drawn(window_drawn(GdiResources.path_pens[6])).empty());
  AppState.batch_mode = 0;
  draw_nurbs_path(GdiResources.path_pens[6]);  // no window: no crash
}

}  // namespace
