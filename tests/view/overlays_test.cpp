// The line drawings over the window: the axis gizmo, the origin axes, the move path and
// its chord count, the work box and the light arrow, probed at projected points.
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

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
  // The arrows end at O + (28, -6), (-10, -18), (0, -22); a line leaves out its last pixel.
  for (const auto& d : {std::array<int, 2>{28, -6}, {-10, -18}, {0, -22}}) {
    EXPECT_NE(get_pixel(window, ox + d[0], oy + d[1]), red) << d[0] << "," << d[1];
    int next = 0;  // the pixel before it, next to the end
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) next += get_pixel(window, ox + d[0] + dx, oy + d[1] + dy) == red;
    EXPECT_GE(next, 1) << d[0] << "," << d[1];
  }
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
      {kMotionLine, 100.0, 0, feed.pixel},  {kMotionRapid, 0.0, 0, rapid.pixel},
      {kMotionRapid, 0.0, 1, rgb(255, 255, 255)},
      {kMotionLine, DefineSettings.rapid_feedrate, 0, rapid_feed.pixel},
      {kMotionLine, DefineSettings.rapid_feedrate, 1, rgb(255, 255, 255)}};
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
  NcModalState.motion = kMotionCounterClockwise;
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
  // Each of the 12 edges shows along its length; a face diagonal does not.
  const uint32_t wide_pixel = ViewPens.red_dotted_wide.pixel;
  const double X = WorkModel.last_col * WorkModel.pitch, Y = WorkModel.last_row * WorkModel.pitch;
  auto corner = [&](int k) {
    return std::array<double, 3>{k & 1 ? X : 0.0, k & 2 ? Y : 0.0,
                                 k & 4 ? WorkModel.top_z : WorkModel.low_z};
  };
  auto shown = [&](int a, int b) {
    int hits = 0;
    for (int i = 1; i < 10; ++i) {
      const auto p = corner(a), q = corner(b);
      int16_t x, y;
      project_point(p[0] + (q[0] - p[0]) * i / 10, p[1] + (q[1] - p[1]) * i / 10,
                    p[2] + (q[2] - p[2]) * i / 10, &x, &y);
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || get_pixel(window, x + dx, y + dy) == wide_pixel;
      hits += near;
    }
    return hits;
  };
  const int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                            {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) EXPECT_GE(shown(e[0], e[1]), 5) << e[0] << "-" << e[1];
  EXPECT_LE(shown(4, 7), 2);  // the top face's diagonal
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  DefineSettings.light_vector = {0, 0, 1};
  draw_light_arrow(&window, 1);
  const int wide = count(ViewPens.red_dotted_wide.pixel);
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  draw_light_arrow(&window, 0);
  EXPECT_GT(wide, count(ViewPens.red_dotted.pixel));
  EXPECT_GT(count(ViewPens.red_dotted.pixel), 0);
}

// Plan view: the machine X axis runs right and Y up from the machine zero (0, 0, 0).
TEST_F(OverlaysTest, OriginAxesDottedOverTheMachineAxesOrSolidApartAndTheToolCross) {
  make_work(21, 21, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(0.0f, 0.0f);
  ToolPosition = {10.0, 12.0, 10.0};
  const uint32_t red = ViewPens.red.pixel, green = ViewPens.green.pixel;
  ASSERT_EQ(ViewPens.red_dotted.pixel, red);
  int16_t mx, my, ex, ey;
  auto along_x = [&](int16_t x0, int16_t x1, int16_t y, uint32_t pixel) {
    int n = 0;
    for (int x = x0 + 1; x < x1; ++x) n += get_pixel(window, x, y) == pixel;
    return n;
  };
  // Zero offsets: red dots over the green axis.
  WorkOffsets.total = {0, 0, 0};
  draw_axis_gizmo(&window);
  project_point(0, 0, 0, &mx, &my);
  project_point(30.0 / ViewState.scale, 0, 0, &ex, &ey);
  ASSERT_EQ(ey, my);
  ASSERT_GT(ex - mx, 20);
  EXPECT_GT(along_x(mx, ex, my, red), 3);
  EXPECT_GT(along_x(mx, ex, my, green), 3);
  // The tool cross: T - 2 to T + 2 along both axes, T + 3 left out.
  int16_t tx, ty;
  project_point(10.0, 12.0, 10.0, &tx, &ty);
  for (int d = -2; d <= 2; ++d) {
    EXPECT_EQ(get_pixel(window, tx + d, ty), red) << d;
    EXPECT_EQ(get_pixel(window, tx, ty + d), red) << d;
  }
  EXPECT_NE(get_pixel(window, tx + 3, ty), red);
  EXPECT_NE(get_pixel(window, tx, ty + 3), red);
  EXPECT_NE(get_pixel(window, tx - 3, ty), red);
  // An offset: the work axes solid red, apart from the green machine axes.
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  WorkOffsets.total = {5, 5, 0};
  draw_axis_gizmo(&window);
  EXPECT_EQ(along_x(mx, ex, my, red), 0);
  EXPECT_EQ(along_x(mx, ex, my, green), ex - mx - 1);
  int16_t wx, wy, wex, wey;
  project_point(5, 5, 0, &wx, &wy);
  project_point(5 + 30.0 / ViewState.scale, 5, 0, &wex, &wey);
  EXPECT_EQ(along_x(wx, wex, wy, red), wex - wx - 1);
  // "BASIC AXIS" off: neither set of axes.
  create_surface(window, 1060, 768, rgb(255, 255, 255));
  DefineSettings.basic_axis = 0;
  draw_axis_gizmo(&window);
  EXPECT_EQ(along_x(mx, ex, my, green), 0);
  EXPECT_EQ(along_x(wx, wex, wy, red), 0);
  WorkOffsets.total = {0, 0, 0};
  ToolPosition = {0, 0, 0};
}

// A spiral G03 of four chords, radius 5 to 10 about (10, 10): the chord ends lie on
// radii 6.25, 7.5 and 8.75, not on the start radius.
TEST_F(OverlaysTest, SpiralArcChangesItsRadiusLinearly) {
  make_work(21, 21, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(0.0f, 0.0f);
  ViewState.scale = 20.0;
  project_work_grid();
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)};
  NcModalState.motion = kMotionCounterClockwise;
  NcModalState.plane_axis_1 = 0, NcModalState.plane_axis_2 = 1, NcModalState.normal_axis = 2;
  DefineSettings.move_pitch = 1.0;
  NcMove.arc_length = 4.0;  // four chords
  NcMove.sweep = 2 * M_PI;
  NcMove.start_radius = 5.0;
  NcMove.end_radius = 10.0;
  NcMove.start_dir = {1, 0, 0};
  NcMove.work_vector = {0, 0, 0};
  PathMove.centre = {10, 10, 10};
  PathMove.start = {15, 10, 10};
  draw_move_path(&feed, &feed, &feed);
  const double ends[4][2] = {{15, 10}, {10, 16.25}, {2.5, 10}, {10, 1.25}};
  for (const auto& e : ends) {
    int16_t x, y;
    project_point(e[0], e[1], 10, &x, &y);
    EXPECT_EQ(get_pixel(window, x, y), feed.pixel) << e[0] << "," << e[1];
  }
  for (const auto& e : {std::array<double, 2>{10, 15}, {5, 10}, {10, 5}}) {
    int16_t x, y;
    project_point(e[0], e[1], 10, &x, &y);
    EXPECT_NE(get_pixel(window, x, y), feed.pixel) << e[0] << "," << e[1];
  }
}

// "CONSTRUCTION POINT": a 3 x 3 box with one diagonal at the start of a drawn move; the
// path shows the tool tip (the shift off Z) except for the control-point path (run mode 5).
TEST_F(OverlaysTest, ConstructionPointBoxAndTheToolTip) {
  make_work(21, 21, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(0.0f, 90.0f);
  ViewState.scale = 20.0;
  project_work_grid();
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)};
  const uint32_t box = ViewPens.construction.pixel;
  ASSERT_NE(box, feed.pixel);
  NcModalState.motion = kMotionLine;
  NcModalState.feed = 100.0;
  PathMove.start = {2, 10, 10};
  PathMove.end = {18, 10, 10};
  int16_t x, y;
  project_point(2, 10, 10, &x, &y);
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    create_surface(window, 1060, 768, rgb(255, 255, 255));
    DefineSettings.construction_point = on;
    draw_move_path(&feed, &feed, &feed);
    for (const auto& d : {std::array<int, 2>{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, 0},
                          {-1, 0}, {0, -1}})
      EXPECT_EQ(get_pixel(window, x + d[0], y + d[1]) == box, on == 1) << d[0] << "," << d[1];
    EXPECT_NE(get_pixel(window, x - 2, y), box);
    EXPECT_NE(get_pixel(window, x + 1, y - 2), box);
  }
  DefineSettings.construction_point = 0;
  // The tool tip: 3 mm below the control point, except in run mode 5.
  CurrentTool.shift = 3.0;
  int16_t mx, my, tx, ty;
  project_point(10, 10, 10, &mx, &my);
  project_point(10, 10, 7, &tx, &ty);
  ASSERT_NE(my, ty);
  for (int mode : {kRunIdle, kRunCommandPointPath}) {
    SCOPED_TRACE(mode);
    create_surface(window, 1060, 768, rgb(255, 255, 255));
    RunState.run_mode = mode;
    draw_move_path(&feed, &feed, &feed);
    EXPECT_EQ(get_pixel(window, tx, ty) == feed.pixel, mode != 5);
    EXPECT_EQ(get_pixel(window, mx, my) == feed.pixel, mode == 5);
  }
  RunState.run_mode = kRunIdle;
  CurrentTool.shift = 0.0;
}

// A result run's path is also kept off the window: drawn again on a fresh window it gives the
// pixels the run drew (lines, arcs, the dotted rapid pen's gaps), not those of another run
// mode, of a view turned since or of a path forgotten.
TEST_F(OverlaysTest, AResultRunsPathIsKeptAsDrawn) {
  make_work(21, 11, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(30.0f, 45.0f);
  ASSERT_EQ(create_view_back_buffer(1060, 768), 1);
  const uint32_t white = rgb(255, 255, 255);
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)}, rapid{PS_DOT, 1, rgb(0, 0, 200)};
  auto draw_moves = [&] {
    NcModalState.motion = kMotionLine;
    NcModalState.feed = 100.0;
    PathMove.start = {2, 5, 10};
    PathMove.end = {18, 5, 10};
    draw_move_path(&feed, &rapid, &rapid);
    NcModalState.motion = kMotionRapid;
    PathMove.start = {18, 5, 10};
    PathMove.end = {18, 5, 30};
    draw_move_path(&feed, &rapid, &rapid);
    NcModalState.motion = kMotionCounterClockwise;
    NcModalState.plane_axis_1 = 0, NcModalState.plane_axis_2 = 1, NcModalState.normal_axis = 2;
    NcMove.arc_length = M_PI * 4;
    NcMove.sweep = M_PI;
    NcMove.start_radius = NcMove.end_radius = 4;
    NcMove.start_dir = {1, 0, 0};
    NcMove.work_vector = {-8, 0, 0};
    PathMove.centre = {10, 5, 10};
    PathMove.start = {14, 5, 10};
    draw_move_path(&feed, &rapid, &rapid);
  };
  auto drawn_again = [&] {
    create_surface(window, 1060, 768, white);
    draw_result_path();
    return window.pixels;
  };
  RunState.run_mode = kRunResult;
  draw_moves();
  const std::vector<uint32_t> run_drew = window.pixels;
  ASSERT_GT(count(feed.pixel), 0);
  ASSERT_GT(count(rapid.pixel), 0);
  RunState.run_mode = kRunIdle;  // as at the run's end
  EXPECT_TRUE(drawn_again() == run_drew);
  // Turned since: nothing of it fits the picture.
  show(60.0f, 45.0f);
  EXPECT_EQ(drawn_again(), std::vector<uint32_t>(window.pixels.size(), white));
  // A path drawn under the new view starts the kept one anew.
  RunState.run_mode = kRunResult;
  create_surface(window, 1060, 768, white);
  draw_moves();
  const std::vector<uint32_t> turned_drew = window.pixels;
  EXPECT_TRUE(drawn_again() == turned_drew);
  forget_result_path();
  EXPECT_EQ(drawn_again(), std::vector<uint32_t>(window.pixels.size(), white));
  // Real machining keeps nothing (its path is drawn for the run only).
  RunState.run_mode = kRunReal;
  create_surface(window, 1060, 768, white);
  draw_moves();
  EXPECT_GT(count(feed.pixel), 0);
  EXPECT_EQ(drawn_again(), std::vector<uint32_t>(window.pixels.size(), white));
}

// The overlays go onto the window only: a copy of the back buffer erases them all.
TEST_F(OverlaysTest, ACopyOfTheBackBufferErasesEveryOverlay) {
  make_work(21, 11, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(30.0f, 45.0f);
  ASSERT_EQ(create_view_back_buffer(1060, 768), 1);
  Surface& back = ViewSurface.back_buffer;
  fill_rect(back, 0, 0, 1060, 768, rgb(255, 255, 255));
  const std::vector<uint32_t> before = back.pixels;
  Pen feed{PS_SOLID, 1, rgb(0, 200, 0)};
  NcModalState.motion = kMotionLine;
  NcModalState.feed = 100.0;
  PathMove.start = {2, 5, 10};
  PathMove.end = {18, 5, 10};
  draw_axis_gizmo(&window);
  draw_work_box(&window);
  draw_light_arrow(&window, 1);
  draw_move_path(&feed, &feed, &feed);
  EXPECT_GT(count(ViewPens.red.pixel), 0);
  EXPECT_GT(count(feed.pixel), 0);
  EXPECT_TRUE(back.pixels == before);
  const PanelRect& v = ViewSurface.view_rect;
  blit(window, v.left, v.top, back, v.left, v.top, v.right - v.left, v.bottom - v.top);
  EXPECT_EQ(count(ViewPens.red.pixel), 0);
  EXPECT_EQ(count(ViewPens.red_dotted_wide.pixel), 0);
  EXPECT_EQ(count(feed.pixel), 0);
}

}  // namespace
