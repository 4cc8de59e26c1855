// Pictures of the work at 800 x 600 with the settings of an INI file without colour keys:
// the uncut block, floors by pen, paint and alarm, the side faces by octant and visible
// window, mesh mode, the painter's order at every octant, the order of the recorded fills on
// a 3 x 3 grid, and the batched redraw against cell-by-cell drawing.
#include <cmath>
#include <vector>

#include "view/view_fixture.h"
#include "run/outbound.h"
#include "engine/outbound.h"
#include "records/run.h"

namespace {

using WorkImageTest = ViewTest;

uint32_t pixel_at(const Surface& s, double x, double y, double z) {
  int16_t sx, sy;
  project_point(x, y, z, &sx, &sy);
  return get_pixel(s, sx, sy);
}

std::string rgb_text(uint32_t p) {
  return "(" + std::to_string((p >> 16) & 0xFF) + "," + std::to_string((p >> 8) & 0xFF) + "," +
         std::to_string(p & 0xFF) + ")";
}

TEST_F(WorkImageTest, UncutBlockAtTheDefaultAngles) {
  make_work(101, 101, 1.0, 30.0, 0.0);
  show(DefineSettings.view_angle_a, DefineSettings.view_angle_b);
  ASSERT_EQ(ViewState.octant, 11);
  const Surface s = paint();
  EXPECT_EQ(rgb_text(pixel_at(s, 50, 50, 30)), "(127,127,255)");  // top face, shade 25
  EXPECT_EQ(rgb_text(pixel_at(s, 50, 0, 15)), "(50,50,102)");     // row-0 face, shade 0
  EXPECT_EQ(rgb_text(pixel_at(s, 100, 50, 15)), "(50,50,102)");   // last-column face
  EXPECT_EQ(rgb_text(get_pixel(s, 150, 20)), "(255,255,255)");     // the view outside the work
  EXPECT_EQ(rgb_text(get_pixel(s, 799, 599)), "(255,255,255)");
  EXPECT_EQ(get_pixel(s, 139, 300), kCellShadow);  // the panel's raised border, not the view
  EXPECT_EQ(get_pixel(s, 500, 14), kCellHighlight);  // the NC strip's sunken edge
  EXPECT_EQ(GridView.flat_shade, 25);
}

TEST_F(WorkImageTest, FlatFloorByPenPaintAndAlarm) {
  make_work(101, 101, 1.0, 30.0, 0.0);
  const struct {
    uint8_t cell;
    int step_state;
    const char* colour;
  } cases[] = {{0x00, 0, "(127,127,255)"},  // pen 0: the work colour
               {0x02, 0, "(0,255,0)"},      // pen 1
               {0x01, 0, "(255,127,0)"},    // painted
               {0x02, 4, "(255,0,0)"}};     // an alarm pending
  for (const auto& c : cases) {
    for (int r = 30; r <= 70; ++r)
      for (int col = 30; col <= 70; ++col) {
        height(col, r) = 20.0f;
        cell(col, r) = c.cell;
      }
    mark_cut();
    RunState.step_state = c.step_state;
    show(315.0f, 45.0f);
    const Surface s = paint();
    EXPECT_EQ(rgb_text(pixel_at(s, 50, 50, 20)), c.colour) << int(c.cell) << "/" << c.step_state;
  }
}

// Fills whose point count is that of a side polygon.
int side_fills(int points) {
  int n = 0;
  for (const auto& f : CanvasFillRecorder.fills) n += int(f.points.size()) == points;
  return n;
}

TEST_F(WorkImageTest, SideFacesByOctantAndVisibleWindow) {
  make_work(41, 31, 1.0, 10.0, 0.0);
  height(20, 15) = 9.0f;
  mark_cut();
  const struct {
    float turn;
    int row_faces, col_faces;
  } cases[] = {{0.0f, 1, 0}, {90.0f, 0, 1}, {45.0f, 1, 1}, {180.0f, 1, 0}, {250.0f, 1, 1}};
  for (const auto& c : cases) {
    show(c.turn, 45.0f);
    CanvasFillRecorder = {};
    CanvasFillRecorder.on = 1;
    paint();
    CanvasFillRecorder.on = 0;
    EXPECT_EQ(side_fills(GridView.row_side_points), c.row_faces) << c.turn;
    EXPECT_EQ(side_fills(GridView.col_side_points), c.col_faces) << c.turn;
  }
  // Turn 45, zoomed in on the far half: row 0 leaves the visible node window, its face goes.
  show(45.0f, 45.0f);
  ViewState.scale *= 6.0;
  ViewState.center = {30.0, 25.0, 10.0};
  compute_mesh_step(1);
  project_work_grid();
  ASSERT_GT(GridView.visible_nodes[3], 0);
  CanvasFillRecorder = {};
  CanvasFillRecorder.on = 1;
  paint();
  CanvasFillRecorder.on = 0;
  EXPECT_EQ(side_fills(GridView.row_side_points), 0);
}

TEST_F(WorkImageTest, MeshModeDrawsLinesOnly) {
  make_work(41, 31, 1.0, 10.0, 0.0);
  height(20, 15) = 9.0f;
  mark_cut();
  DefineSettings.mesh_mode = 1;
  DefineSettings.basic_axis = 0;  // no origin axes over the window
  show(315.0f, 45.0f);
  CanvasFillRecorder = {};
  CanvasFillRecorder.on = 1;
  const Surface s = paint();
  CanvasFillRecorder.on = 0;
  EXPECT_TRUE(CanvasFillRecorder.fills.empty());
  int lines = 0, other = 0;
  for (int y = 15; y < 600; ++y)
    for (int x = 140; x < 800; ++x) {
      if (in_gizmo_box(x, y)) continue;  // the gizmo over the window
      const uint32_t p = get_pixel(s, x, y);
      lines += p == rgb(127, 127, 255);
      other += p != rgb(127, 127, 255) && p != rgb(255, 255, 255);
    }
  EXPECT_GT(lines, 1000);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(GridView.drawn_mesh_mode, 1);
}

TEST_F(WorkImageTest, NearTallBlockHidesTheFarLowBlockAtEveryOctant) {
  const float turns[] = {0, 30, 60, 90, 120, 150, 180, 200, 250, 270, 300, 330};
  for (int k = 0; k < 12; ++k) {
    const float turn = turns[k];
    free_work_grid();
    WorkModel = {};
    make_work(61, 61, 1.0, 0.0, -10.0);
    const double t = turn * 0.0174532925199433;
    // Toward the eye on the ground: (-sin t, -cos t).
    const double ex = -std::sin(t), ey = -std::cos(t);
    auto block = [](double cx, double cy, float top, uint8_t pen) {
      for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 61; ++c)
          if (std::abs(c - cx) <= 5 && std::abs(r - cy) <= 5) {
            height(c, r) = top;
            cell(c, r) = uint8_t(pen << 1);
          }
    };
    block(30 - 9 * ex, 30 - 9 * ey, 10.0f, 2);  // far and low, pen 2
    block(30 + 9 * ex, 30 + 9 * ey, 40.0f, 1);  // near and tall, pen 1
    WorkModel.top_z = 40.0;
    mark_cut();
    show(turn, 45.0f);
    ASSERT_EQ(ViewState.octant, k);
    const Surface s = paint();
    // The low block's top centre lies behind the tall block on the screen.
    const uint32_t p = pixel_at(s, 30 - 9 * ex, 30 - 9 * ey, 10.0);
    EXPECT_TRUE(((p >> 16) & 0xFF) == 0 && ((p >> 8) & 0xFF) > 0)
        << "turn " << turn << " shows " << rgb_text(p);
  }
}

// The polygons one cell draws, as cell_shade_index and the octant decide.
std::vector<std::vector<CanvasPoint>> cell_fills(int col, int row) {
  int index[2];
  float facing[2];
  cell_shade_index(col, col + 1, 1, row, row + 1, 1, index, facing);
  const CanvasPoint p00 = ViewTest::screen_of(col, row), p10 = ViewTest::screen_of(col + 1, row);
  const CanvasPoint p01 = ViewTest::screen_of(col, row + 1);
  const CanvasPoint p11 = ViewTest::screen_of(col + 1, row + 1);
  if (index[0] == index[1] && facing[0] > 0 && facing[1] > 0) return {{p00, p10, p11, p01}};
  std::vector<std::vector<CanvasPoint>> out;
  const std::vector<CanvasPoint> t1 = {p00, p10, p01}, t2 = {p11, p01, p10};
  const bool second_first = ViewState.octant <= 4;
  for (int k = 0; k < 2; ++k) {
    const bool second = (k == 0) == second_first;
    if (facing[second ? 1 : 0] > 0) out.push_back(second ? t2 : t1);
  }
  return out;
}

bool same(const std::vector<CanvasPoint>& a, const std::vector<CanvasPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(WorkImageTest, FillsGoFarToNearOnAThreeByThreeGrid) {
  // Cells (col, row) in the order the loops take them, by hand.
  const struct {
    float turn;
    std::vector<std::pair<int, int>> cells;
  } cases[] = {
      {30.0f, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},   // octant 1: rows outer, X and Y descending
      {60.0f, {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},   // octant 2: columns outer
      {200.0f, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // octant 7: rows outer, both ascending
      {300.0f, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},  // octant 10: columns outer, X up, Y down
  };
  make_work(3, 3, 1.0, 10.0, 0.0);
  const float h[9] = {10.0f, 10.3f, 9.9f, 10.2f, 10.0f, 9.7f, 9.8f, 10.4f, 10.1f};
  for (int i = 0; i < 9; ++i) WorkModel.heights[i] = h[i];
  mark_cut();
  for (const auto& c : cases) {
    show(c.turn, 45.0f);
    ASSERT_EQ(GridView.mesh_step, 1);
    std::vector<std::vector<CanvasPoint>> expected;
    for (const auto& [col, row] : c.cells)
      for (auto& poly : cell_fills(col, row)) expected.push_back(poly);
    CanvasFillRecorder = {};
    CanvasFillRecorder.on = 1;
    paint();
    CanvasFillRecorder.on = 0;
    const auto& fills = CanvasFillRecorder.fills;
    ASSERT_GE(fills.size(), expected.size()) << c.turn;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(same(fills[i].points, expected[i])) << "turn " << c.turn << " fill " << i;
    for (size_t i = expected.size(); i < fills.size(); ++i)
      EXPECT_GT(fills[i].points.size(), 4u) << "only side faces follow the cells";
  }
}

TEST_F(WorkImageTest, BatchedRedrawEqualsCellByCellDrawing) {
  make_work(61, 45, 1.0, 10.0, 0.0);
  for (int r = 0; r < 45; ++r)
    for (int c = 0; c < 61; ++c) {
      height(c, r) = 10.0f - float((c / 7 + r / 5) % 3) * 0.5f;
      cell(c, r) = uint8_t(((c / 9) % 3) << 1);
    }
  mark_cut();
  show(315.0f, 45.0f);  // octant 11: rows outer, X ascending, Y descending
  ASSERT_EQ(GridView.mesh_step, 1);
  CanvasFillRecorder = {};
  CanvasFillRecorder.on = 1;
  const Surface batched = paint();
  CanvasFillRecorder.on = 0;
  const auto batched_fills = CanvasFillRecorder.fills;

  Surface by_cell;
  create_surface(by_cell, 800, 600, ViewPens.background.pixel);
  const PanelRect& v = ViewSurface.view_rect;
  set_clip_rect(by_cell, v.left, v.top, v.right, v.bottom);
  CanvasFillRecorder = {};
  CanvasFillRecorder.on = 1;
  for (int r = 43; r >= 0; --r)
    for (int c = 0; c <= 59; ++c) draw_mesh_cell(&by_cell, c, c + 1, 1, r, r + 1, 1);
  CanvasFillRecorder.on = 0;
  const auto& cell_fills = CanvasFillRecorder.fills;
  ASSERT_GT(cell_fills.size(), 200u);
  ASSERT_EQ(batched_fills.size(), cell_fills.size() + 2);  // + the two side faces
  for (size_t i = 0; i < cell_fills.size(); ++i) {
    ASSERT_TRUE(same(batched_fills[i].points, cell_fills[i].points)) << i;
    ASSERT_EQ(batched_fills[i].pixel, cell_fills[i].pixel) << i;
  }
  // Pixels of the top surface agree wherever the side faces do not reach.
  int compared = 0;
  for (int y = v.top; y < v.bottom; ++y)
    for (int x = v.left; x < v.right; ++x)
      if (get_pixel(by_cell, x, y) != ViewPens.background.pixel) {
        const uint32_t a = get_pixel(batched, x, y), b = get_pixel(by_cell, x, y);
        if (a == b) ++compared;
      }
  EXPECT_GT(compared, 10000);
}

}  // namespace
