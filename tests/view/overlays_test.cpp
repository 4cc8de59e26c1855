// The line drawings over the window: the axis gizmo, the origin axes, the move path and
// its chord count, the work box and the light arrow, probed at projected points.
#include <climits>
#include <cmath>
#include <limits>

#include "records/nc.h"
#include "records/run.h"
#include "records/config_tools.h"
#include "view/view_fixture.h"
#include "view/view_overlays.h"

namespace {

class OverlaysTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    set_view_rect_from_client(1060, 768);
    CommandPanel.background.bottom = 768;  // as the size step sets it
    create_surface(window, 1060, 768, rgb(255, 255, 255));
    ViewSurface.window_dc = &window;
  }
  int count(uint32_t pixel) const {
    int n = 0;
    for (uint32_t p : window.pixels) n += p == pixel;
    return n;
  }
  Surface window;
};

TEST_F(OverlaysTest, GizmoArrowsAtTheirTruncatedEnds) {
  DefineSettings.view_angle_a = 20.0f;
  DefineSettings.view_angle_b = 50.0f;
  update_view_rotation();
  draw_axis_gizmo(&window);
  const int ox = CommandPanel.background.right + 40, oy = CommandPanel.background.bottom - 40;
  EXPECT_EQ(ox, 180);
  EXPECT_EQ(oy, 728);
  const uint32_t red = ViewPens.red.pixel;
  for (const auto& d : {std::array<int, 2>{14, -3}, {-5, -9}, {0, -11}})
    EXPECT_EQ(get_pixel(window, ox + d[0], oy + d[1]), red) << d[0] << "," << d[1];
  EXPECT_NE(get_pixel(window, ox + 40, oy - 40), red);
  // Tilt 0: the Z arrow has no length and no letter; above O nothing is drawn.
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  DefineSettings.view_angle_b = 0.0f;
  update_view_rotation();
  draw_axis_gizmo(&window);
  for (int y = oy - 40; y < oy - 1; ++y) EXPECT_NE(get_pixel(window, ox, y), red) << y;
}

TEST_F(OverlaysTest, ChordCountWithItsPitchMend) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct { double length, pitch; int n; } cases[] = {
      {0.5, 1.0, 3}, {10.0, 1.0, 10}, {10.0, 0.0, 10}, {10.0, -2.0, 10}, {10.0, nan, 10},
      {1e300, 1e-300, INT_MAX}, {nan, 1.0, 3}};
  for (const auto& c : cases) EXPECT_EQ(arc_chord_count(c.length, c.pitch), c.n) << c.length;
}

TEST_F(OverlaysTest, LinePathsByFeedAndRapidPens) {
  make_work(21, 21, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(0.0f, 90.0f);
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)}, rapid{PS_SOLID, 1, rgb(0, 0, 200)},
      rapid_feed{PS_SOLID, 1, rgb(200, 0, 200)};
  PathMove.start = {2, 10, 10};
  PathMove.end = {18, 10, 10};
  int16_t mx, my;
  project_point(10, 10, 10, &mx, &my);
  const struct { int motion; double feed; int hidden; uint32_t pixel; } cases[] = {
      {1, 100.0, 0, feed.pixel},  {0, 0.0, 0, rapid.pixel},
      {0, 0.0, 1, rgb(255, 255, 255)}, {1, DefineSettings.rapid_feedrate, 0, rapid_feed.pixel},
      {1, DefineSettings.rapid_feedrate, 1, rgb(255, 255, 255)}};
  for (const auto& c : cases) {
    create_surface(window, 1060, 768, rgb(255, 255, 255));
    NcModalState.motion = c.motion;
    NcModalState.feed = c.feed;
    RunState.hide_rapid_path = c.hidden;
    draw_move_path(&feed, &rapid, &rapid_feed);
    EXPECT_EQ(get_pixel(window, mx, my), c.pixel) << c.motion << " " << c.hidden;
  }
}

TEST_F(OverlaysTest, FullCircleOfHalfAMillimetreInThreeChords) {
  make_work(21, 21, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(0.0f, 90.0f);
  ViewState.scale = 40.0;  // a visible circle
  project_work_grid();
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)};
  NcModalState.motion = 3;
  NcModalState.plane_axis_1 = 0, NcModalState.plane_axis_2 = 1, NcModalState.normal_axis = 2;
  DefineSettings.move_pitch = 1.0;
  NcMove.arc_length = 0.5;
  NcMove.sweep = 2 * M_PI;
  NcMove.start_radius = NcMove.end_radius = 0.5 / (2 * M_PI);
  NcMove.start_dir = {1, 0, 0};
  NcMove.work_vector = {0, 0, 0};
  PathMove.centre = {10, 10, 10};
  PathMove.start = {10 + NcMove.start_radius, 10, 10};
  draw_move_path(&feed, &feed, &feed);
  EXPECT_GT(count(feed.pixel), 0);
  EXPECT_EQ(arc_chord_count(0.5, 1.0), 3);
}

TEST_F(OverlaysTest, WorkBoxAndLightArrow) {
  make_work(21, 11, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(30.0f, 45.0f);
  draw_work_box(&window);
  EXPECT_GT(count(ViewPens.red_dotted_wide.pixel), 100);
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  DefineSettings.light_vector = {0, 0, 1};
  draw_light_arrow(&window, 1);
  const int wide = count(ViewPens.red_dotted_wide.pixel);
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  draw_light_arrow(&window, 0);
  EXPECT_GT(wide, count(ViewPens.red_dotted.pixel));
  EXPECT_GT(count(ViewPens.red_dotted.pixel), 0);
}

}  // namespace
