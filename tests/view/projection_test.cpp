// The camera and the mesh: projection with and without perspective, octants, the fit and
// the centring (also on a target area), rounding to units, mesh steps and counts, painter's
// order, the visible range, saturation far outside the view, and the re-projection of cut
// nodes.
#include <climits>
#include <cmath>

#include "engine/cut_kernel.h"
#include "view/view_fixture.h"
#include "run/outbound.h"
#include "engine/outbound.h"

namespace {

using ProjectionTest = ViewTest;

// Every test that calls this gets the same rotation centre, (10, 20, 5), so offsets from it can be
// worked out by hand. DefineSettings.perspective is left to the caller, who must set it before
// projecting.
void set_camera(float turn, float tilt, double scale, double eye) {
  DefineSettings.view_angle_a = turn;
  DefineSettings.view_angle_b = tilt;
  update_view_rotation();
  ViewState.scale = scale;
  ViewState.eye_distance = eye;
  ViewState.center = {10.0, 20.0, 5.0};
}

// Perspective must have no effect in plan view (tilt 0, even at turn 30) or at a turn that is a
// multiple of 90, whatever the tilt. The points off the centre would show a leak. At turn 0 and
// tilt 45, (40, -7, 30) lies 36.8 toward the eye, so a spread of 300 / 263.2 would move its x
// offset from 90 to about 103.
TEST_F(ProjectionTest, PlanViewAndSquareTurnsIgnoreThePerspective) {
  const struct {
    float turn, tilt;
  } cameras[] = {{30.0f, 0.0f}, {90.0f, 45.0f}, {0.0f, 45.0f}, {270.0f, 60.0f}};
  const double points[][3] = {{0, 0, 0}, {10, 20, 5}, {40, -7, 30}, {-3, 55, -12}};
  for (const auto& c : cameras) {
    set_camera(c.turn, c.tilt, 3.0, 300.0);
    for (const auto& p : points) {
      int16_t with_x, with_y, without_x, without_y;
      DefineSettings.perspective = 1;
      project_point(p[0], p[1], p[2], &with_x, &with_y);
      DefineSettings.perspective = 0;
      project_point(p[0], p[1], p[2], &without_x, &without_y);
      EXPECT_EQ(with_x, without_x) << c.turn << "/" << c.tilt;
      EXPECT_EQ(with_y, without_y) << c.turn << "/" << c.tilt;
    }
  }
}

// Checks project_point against the rotation and spread written out in full. The rotation centre
// has no offset, so it must land exactly on the view's centre whatever the scale and eye distance.
TEST_F(ProjectionTest, PerspectiveSpreadsNearPointsFromTheCentre) {
  set_camera(30.0f, 45.0f, 4.0, 300.0);
  DefineSettings.perspective = 1;
  int16_t x, y;
  project_point(10.0, 20.0, 5.0, &x, &y);  // the rotation centre
  EXPECT_EQ(x, int(ViewSurface.center[0]));
  EXPECT_EQ(y, int(ViewSurface.center[1]));
  const double kRad = 0.0174532925199433;
  // The second offset tells the two projections apart clearly: u is 14.89 and d is 15.41, so x
  // moves from 59.6 to 62.8 pixels, well beyond the tolerance of 1.
  for (const auto& offset : {std::array<double, 3>{0, 0, 10}, std::array<double, 3>{12, -9, 20}}) {
    const double px = 10.0 + offset[0], py = 20.0 + offset[1], pz = 5.0 + offset[2];
    // By hand: screen offsets without perspective, and the height toward the eye.
    const double t = 30 * kRad, b = 45 * kRad;
    // The turn rotates the offset within the XY plane into u (across the screen) and v. The tilt
    // then splits v and Z into the part up the screen and the part toward the eye.
    const double u = offset[0] * std::cos(t) - offset[1] * std::sin(t);
    const double v = offset[0] * std::sin(t) + offset[1] * std::cos(t);
    const double up = v * std::cos(b) + offset[2] * std::sin(b);
    const double d = -v * std::sin(b) + offset[2] * std::cos(b);
    ASSERT_GT(d, 0.0);
    // A point at height d is seen from 300 - d instead of 300. This grows without bound as d nears
    // the eye distance, and the assertion above keeps the spread over 1 here.
    const double spread = 300.0 / (300.0 - d);
    project_point(px, py, pz, &x, &y);
    EXPECT_NEAR(x - ViewSurface.center[0], u * 4.0 * spread, 1.0);
    // Screen y grows downward, hence the minus sign. The tolerance of 1 covers the rounding to
    // whole pixels.
    EXPECT_NEAR(y - ViewSurface.center[1], -up * 4.0 * spread, 1.0);
  }
}

// A pixel has no depth, so screen_to_view_plane picks one point for it. Projecting that point
// without perspective must give the pixel back to within 1, which ties the two functions together
// as inverses.
TEST_F(ProjectionTest, ScreenPointsBackOntoTheViewPlane) {
  for (float turn : {0.0f, 30.0f, 200.0f}) {
    set_camera(turn, 45.0f, 4.0, 300.0);
    DefineSettings.perspective = 0;
    for (const auto& px : {std::array<int, 2>{470, 307}, std::array<int, 2>{200, 100},
                           std::array<int, 2>{700, 550}}) {
      double p[3];
      screen_to_view_plane(px[0], px[1], p);
      int16_t x, y;
      project_point(p[0], p[1], p[2], &x, &y);
      EXPECT_NEAR(x, px[0], 1) << turn;
      EXPECT_NEAR(y, px[1], 1) << turn;
    }
  }
}

// Exact quarter turns have codes of their own (0, 3, 6, 9), so 0 gives 0 but 44.9 gives 1. The
// turns 45, 135 and 315 already count with the half that follows, as 315 and 359.9 sharing 11
// shows. A turn of -1 gives 1, not the 11 of 359. The stored octant and view_octant must agree.
TEST_F(ProjectionTest, OctantsOfTheTurn) {
  make_work(5, 4, 1.0, 10.0, 0.0);
  const struct {
    float turn;
    int octant;
  } cases[] = {{-1.0f, 1}, {0.0f, 0},    {44.9f, 1},  {45.0f, 2},  {90.0f, 3},
               {180.0f, 6}, {270.0f, 9}, {315.0f, 11}, {359.9f, 11}, {135.0f, 5}};
  for (const auto& c : cases) {
    DefineSettings.view_angle_a = c.turn;
    update_view_rotation();
    EXPECT_EQ(ViewState.octant, c.octant) << c.turn;
    EXPECT_EQ(view_octant(c.turn), c.octant) << c.turn;
  }
}

// The tighter direction decides the scale, and 0.9 leaves a margin. In plan view the height wins,
// 585 / 2 against 660 / 2; in side view the width wins, 660 / 2 against 585 / 1. The centre is
// half the node count times the pitch, 3 * 1.0 / 2 = 1.5, not half of the 2 mm span.
TEST_F(ProjectionTest, FitUsesRoundedPixelExtentsAndKeepsTheScaleForAViewWithoutArea) {
  make_work(3, 3, 1.0, 1.0, 0.0);  // 2 x 2 x 1 mm
  ASSERT_EQ(ViewSurface.view_width, 660);
  ASSERT_EQ(ViewSurface.view_height, 585);
  // Plan view: the corners span 2 x 2 whole pixels at scale 1; side view: 2 x 1.
  const struct {
    float turn, tilt;
    double scale;
  } cases[] = {{0.0f, 0.0f, 0.9 * 585 / 2}, {0.0f, 90.0f, 0.9 * 660 / 2}};
  for (const auto& c : cases) {
    DefineSettings.view_angle_a = c.turn;
    DefineSettings.view_angle_b = c.tilt;
    update_view_rotation();
    center_view_on_work();
    EXPECT_EQ(ViewState.center, (std::array<double, 3>{1.5, 1.5, 0.5}));
    fit_view_to_work();
    EXPECT_DOUBLE_EQ(ViewState.scale, c.scale) << c.tilt;
  }
  // A value the fit cannot produce by itself, so it shows that the scale was left alone. Fitting
  // into an area of size 0 would give a scale of 0.
  ViewState.scale = 7.0;
  set_view_rect_from_client(140, 15);  // no view area left
  fit_view_to_work();
  EXPECT_EQ(ViewState.scale, 7.0);
  EXPECT_GE(GridView.mesh_step, 1);
}

// The target area is given in coordinates that include the grid's origin of (5, 5), while the
// centre is relative to it. X runs from 10 to 30, so its middle 20 becomes 15; Y runs from 20 to
// 60, so 40 becomes 35. Z is not shifted.
TEST_F(ProjectionTest, TargetAreaReplacesTheWorkInCentringAndFit) {
  set_grid_geometry(101, 101, 1.0, 5.0, 5.0);
  WorkModel.top_z = 50.0;
  WorkModel.bottom_z = -50.0;
  WorkModel.low_z = -50.0;
  DefineSettings.target_area_on = 1;
  DefineSettings.target_area = {10, 20, 0, 30, 60, 10};
  DefineSettings.view_angle_a = 0.0f;
  DefineSettings.view_angle_b = 0.0f;
  update_view_rotation();
  center_view_on_work();
  EXPECT_EQ(ViewState.center, (std::array<double, 3>{15.0, 35.0, 5.0}));
  fit_view_to_work();
  EXPECT_DOUBLE_EQ(ViewState.scale, 0.9 * 585 / 40);  // 40 mm of Y, not the work's 100
}

// Mode 1 turns the stored angles into a unit vector: (sin polar * cos azimuth, sin polar * sin
// azimuth, cos polar). Mode 2 derives the vector from the view's light fields instead and writes
// the matching angles back.
TEST_F(ProjectionTest, LightVectorFromItsTwoAngles) {
  const struct {
    double azimuth, polar;
    std::array<double, 3> vector;
  } cases[] = {{0, 0, {0, 0, 1}}, {0, 90, {1, 0, 0}}, {90, 45, {0, M_SQRT1_2, M_SQRT1_2}},
               {225, 90, {-M_SQRT1_2, -M_SQRT1_2, 0}}};
  for (const auto& c : cases) {
    ViewState.light_angles = {c.azimuth, c.polar};
    update_light_direction(1);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(DefineSettings.light_vector[size_t(k)], c.vector[size_t(k)], 1e-12) << c.azimuth;
  }
  // Mode 2: the light straight up tilted 2.5 degrees in the plane across a view at turn 315.
  ViewState.light_view_azimuth = 45.0;
  ViewState.light_side = 0.0;
  ViewState.light_radius = 1.0;
  ViewState.light_tilt = 2.5f;
  update_light_direction(2);
  // The tilt goes toward 45 + 90 = 135 degrees. With sin 2.5 = 0.043619, x and y are that times
  // cos 135 and sin 135, and z is cos 2.5.
  EXPECT_NEAR(DefineSettings.light_vector[0], -0.030844, 1e-6);
  EXPECT_NEAR(DefineSettings.light_vector[1], 0.030844, 1e-6);
  EXPECT_NEAR(DefineSettings.light_vector[2], 0.999048, 1e-6);
  EXPECT_NEAR(ViewState.light_angles[0], 135.0, 1e-9);
  EXPECT_NEAR(ViewState.light_angles[1], 2.5, 1e-6);
}

// The length is multiplied by unit_count and then rounded. 2.25 at 2 units is 4.5 and must give 5,
// where rounding half to even would give 4. Products outside the range of int are clamped first,
// because converting them directly is undefined.
TEST_F(ProjectionTest, RoundToUnitsHalfAwayFromZeroAndSaturated) {
  const struct {
    int units;
    double length;
    int count;
  } cases[] = {{1, 0.5, 1},     {1, -0.5, -1},  {2, 2.25, 5},       {2, -2.25, -5}, {1, 0.0, 0},
               {1000, 1e-4, 0}, {1000, -1e-4, 0}, {1000, 1e300, INT_MAX}, {1000, -1e300, INT_MIN}};
  for (const auto& c : cases) {
    ControllerDef.unit_count = c.units;
    EXPECT_EQ(round_to_units(c.length), c.count) << c.units << " " << c.length;
  }
}

// The step is optimize_dots / (pitch * scale * 1.111...), limited to the smaller of the two last
// node indices. For the first case 3 / (0.3 * 1.111) = 9. The last node is kept even when the step
// misses it, so the final cell can be narrower: nodes 0, 9 and 10 make three columns, the last
// cell one node wide.
TEST_F(ProjectionTest, MeshStepCountsAndOrder) {
  DefineSettings.optimize_drawing = 1;
  DefineSettings.optimize_dots = 3.0f;
  const struct {
    int nx, ny;
    double scale;
    int step, cols, last_cell_cols;
  } cases[] = {
      {11, 31, 0.3, 9, 3, 1},                            // nodes 0, 9, 10
      {13, 31, 3.0 / (4 * 1.1111111111111112), 4, 4, 4},  // nodes 0, 4, 8, 12
      {3, 100, 0.001, 2, 2, 2},                          // at most the last index
      {100, 3, 0.001, 2, 51, 1},                          // 0, 2, ..., 98, 99
  };
  for (const auto& c : cases) {
    set_grid_geometry(c.nx, c.ny, 1.0);
    ViewState.scale = c.scale;
    compute_mesh_step(1);
    EXPECT_EQ(GridView.mesh_step, c.step) << c.nx;
    EXPECT_EQ(GridView.mesh_cols, c.cols) << c.nx;
    EXPECT_EQ(GridView.last_cell_cols, c.last_cell_cols) << c.nx;
    // There is one cell fewer than there are node columns, and cells count from 0.
    EXPECT_EQ(GridView.mesh_last_cell_col, c.cols - 2);
    EXPECT_EQ(GridView.row_side_points, c.cols + 2);
  }
  // A pitch of zero: an infinite step, clamped to the last index before it is converted.
  set_grid_geometry(50, 40, 0.0);
  compute_mesh_step(1);
  // The limit is the smaller of the last indices 49 and 39.
  EXPECT_EQ(GridView.mesh_step, 39);
  // Every node a mesh node: 70000 columns count without wrapping.
  set_grid_geometry(70000, 2, 0.1);
  // The argument 0 gives a step of 1 although optimize_drawing is still on. 70000 does not fit in
  // 16 bits, so a narrow counter would show here.
  compute_mesh_step(0);
  EXPECT_EQ(GridView.mesh_cols, 70000);
  EXPECT_EQ(GridView.mesh_last_col, 69999);
  EXPECT_EQ(GridView.row_side_points, 70002);
  EXPECT_EQ(GridView.mesh_step, 1);
  // Painter's order: the far end first.
  set_grid_geometry(11, 7, 1.0);
  // The directions follow from where the eye is. At turn 315 it lies toward +X and -Y, so columns
  // are drawn upward from 0 and rows downward from the last. A descending column order starts at
  // node 10 but at cell 9, since 11 nodes make 10 cells.
  const struct {
    double turn;
    int col_dir, row_dir;
  } orders[] = {{0, -1, -1}, {90, -1, 1}, {180, -1, 1}, {200, 1, 1}, {270, 1, 1}, {315, 1, -1}};
  for (const auto& o : orders) {
    // compute_mesh_step reads the turn from ViewState, so no rotation update is needed between the
    // cases.
    ViewState.turn = o.turn;
    compute_mesh_step(0);
    EXPECT_EQ(GridView.col_dir, o.col_dir) << o.turn;
    EXPECT_EQ(GridView.row_dir, o.row_dir) << o.turn;
    EXPECT_EQ(GridView.col_first_node, o.col_dir > 0 ? 0 : 10);
    EXPECT_EQ(GridView.row_last_node, o.row_dir > 0 ? 6 : 0);
    EXPECT_EQ(GridView.col_first_cell, o.col_dir > 0 ? 0 : 9);
  }
}

TEST_F(ProjectionTest, VisibleRangeFollowsTheNodesInView) {
  make_work(41, 31, 1.0, 10.0, 0.0);
  show(315.0f, 45.0f);
  // The order is highest column, highest row, lowest column, lowest row.
  EXPECT_EQ(GridView.visible_nodes, (std::array<int, 4>{40, 30, 0, 0}));
  // Zoomed in on the middle: one cell before the first visible node is kept.
  ViewState.scale *= 6.0;
  // The mesh step depends on the scale, so it is recomputed before the grid is projected and the
  // visible range derived from it.
  compute_mesh_step(1);
  project_work_grid();
  const auto v = GridView.visible_nodes;
  EXPECT_GT(v[2], 0);
  EXPECT_LT(v[0], 40);
  const int step = GridView.mesh_step;
  // With step 1 and a first visible column of 12, the range starts at cell 11. If the first
  // visible column is less than one step, the division truncates toward zero and gives cell 0.
  const int lo = (v[2] - step) / step, hi = v[0] / step;
  // The range is stored in drawing order, which can descend, so min and max compare it
  // independently of direction.
  EXPECT_EQ(std::min(GridView.visible_col_first, GridView.visible_col_last), lo);
  EXPECT_EQ(std::max(GridView.visible_col_first, GridView.visible_col_last), hi);
  // Nothing in view: the window is (0, 0, 0, 0) and the range is cell 0.
  ViewState.center = {5000.0, 5000.0, 0.0};
  project_work_grid();
  EXPECT_EQ(GridView.visible_nodes, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(GridView.visible_col_first, 0);
  EXPECT_EQ(GridView.visible_col_last, 0);
  EXPECT_EQ(GridView.visible_row_first, 0);
  EXPECT_EQ(GridView.visible_row_last, 0);
}

// Coordinates that cannot be represented must end at the limit on the correct side. For the first
// point d is about 707, and 300 / (300 - 707) would be negative and mirror the point to the bottom
// of the screen. It must saturate at the top instead.
TEST_F(ProjectionTest, PointsBehindTheEyeSaturate) {
  set_camera(30.0f, 45.0f, 1e7, 300.0);
  DefineSettings.perspective = 1;
  int16_t x, y;
  project_point(10.0, 20.0, 5.0 + 1000.0, &x, &y);  // d beyond the eye distance
  EXPECT_EQ(y, INT16_MIN);
  // This point recedes from the eye as it moves right, so the spread shrinks and x tends to about
  // 735 mm. Only the scale of 1e7 takes it past the 16-bit range.
  project_point(10.0 + 1e30, 20.0, 5.0, &x, &y);
  EXPECT_EQ(x, INT16_MAX);
  int32_t xi, yi;
  project_point_int(10.0, 20.0, 5.0 + 300.0, &xi, &yi);  // d exactly D
  EXPECT_EQ(yi, INT32_MIN);
  // NaN fails every comparison, so a plain range clamp would let it through to an undefined
  // conversion.
  project_point_int(std::nan(""), 0.0, 0.0, &xi, &yi);
  EXPECT_EQ(xi, INT32_MIN);
}

// The cache holds all x values first and then all y values, so node i has its y at node_count + i.
// A mesh node adds both its old and its new position to the rectangle, because the old picture
// must be repainted too; another node adds only the new one. Row 10 is no multiple of 4 but is the
// last row, so it counts as mesh.
TEST_F(ProjectionTest, ReprojectedNodesGrowTheDirtyRectangle) {
  make_work(21, 11, 0.5, 10.0, 0.0);
  show(315.0f, 45.0f);
  const int64_t nodes = WorkModel.node_count;
  auto& cache = NodeScreenCache.entries;
  const struct {
    int col, row;
    bool mesh;
  } cases[] = {{0, 0, true}, {7, 3, false}, {20, 10, true}};
  for (const auto& c : cases) {
    GridView.mesh_step = 4;
    const int64_t i = int64_t(c.row) * WorkModel.nx + c.col;
    // The old position is planted far left and far below the new one, so min_x and max_y show
    // whether it was included.
    cache[size_t(i)] = -500;
    cache[size_t(nodes + i)] = 900;
    DirtyRect = {};
    reproject_node(c.col, c.row, i, 4.0f);
    int16_t x, y;
    project_point(c.col * 0.5, c.row * 0.5, 4.0, &x, &y);
    EXPECT_EQ(cache[size_t(i)], x);
    EXPECT_EQ(cache[size_t(nodes + i)], y);
    EXPECT_EQ(DirtyRect.max_x, x);
    EXPECT_EQ(DirtyRect.min_y, y);
    EXPECT_EQ(DirtyRect.min_x, c.mesh ? -500 : x) << c.col;
    EXPECT_EQ(DirtyRect.max_y, c.mesh ? 900 : y) << c.col;
  }
}

}  // namespace
