// Shared set-up of the view tests: every record the view reads or writes at its reset
// state, the settings of an INI file without colour keys, an 800 x 600 client with its view
// rectangle, the drawing objects and the back buffer, and works made by hand.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "config/settings_fixture.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/canvas.h"
#include "records/view_draw.h"
#include "view/gdi_resources.h"
#include "view/projection.h"
#include "view/view_services.h"
#include "records/view.h"
#include "view/work_drawing.h"
#include "run/outbound.h"
#include "engine/outbound.h"
#include "config/settings.h"
#include "records/app.h"

inline void reset_view_records() {
  reset_engine_records();
  reset_settings_records();
  delete_gdi_resources();
  GridView = {};
  ViewState = {};
  ViewSurface = {};
  DirtyRect = {};
  NodeScreenCache = {};
  ViewPaint = {};
  ViewFonts = {};
  CanvasFillRecorder = {};
  CanvasCellRecorder = {};
  ControllerDef = {};
  MouseState = {};
  forget_result_path();
}

inline uint32_t rgb(int r, int g, int b) { return make_pixel(r, g, b); }

class ViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    reset_view_records();
    dir.write("quarve.ini", ini_text());
    AppPaths.ini_name = "quarve.ini";
    ASSERT_EQ(load_ini_settings(), 1);
    AppState.batch_mode = 0;
    set_view_rect_from_client(800, 600);
    create_gdi_resources(nullptr);
    ASSERT_EQ(create_view_back_buffer(800, 600), 1);
  }
  void TearDown() override { reset_view_records(); }
  virtual std::string ini_text() const { return "[Define]\nSOUND=OFF\n"; }

  // An uncut block of nx by ny nodes at pitch from bottom to top, node (0, 0) at the origin.
  static void make_work(int nx, int ny, double pitch, double top, double bottom) {
    set_grid_geometry(nx, ny, pitch);
    WorkModel.top_z = top;
    WorkModel.bottom_z = bottom;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.state = 0;
    init_work_model_view();
    fill_cell_bytes();
  }
  static float& height(int col, int row) {
    return WorkModel.heights[size_t(row) * size_t(WorkModel.nx) + size_t(col)];
  }
  static uint8_t& cell(int col, int row) {
    return WorkModel.cells[size_t(row) * size_t(WorkModel.nx) + size_t(col)];
  }
  // The cut state after heights were changed: lowest level and state 2.
  static void mark_cut() {
    WorkModel.state = 2;
    float low = float(WorkModel.top_z);
    for (int i = 0; i < WorkModel.node_count; ++i) low = std::min(low, WorkModel.heights[i]);
    WorkModel.low_z = std::min(double(low), WorkModel.bottom_z);
  }
  // The angles set, the view rotated, centred and fitted, the grid projected.
  static void show(float turn, float tilt) {
    DefineSettings.view_angle_a = turn;
    DefineSettings.view_angle_b = tilt;
    update_view_rotation();
    center_view_on_work();
    fit_view_to_work();
    project_work_grid();
  }
  // A full paint into a fresh window surface.
  static Surface paint() {
    Surface window;
    create_surface(window, 800, 600, rgb(1, 2, 3));
    ViewState.redraw_all = 1;
    paint_main_view(nullptr, &window);
    return window;
  }
  // Inside the square the axis gizmo may cover over the window (the arrows, 30 px, and
  // their letters around the point 40 px in from the view's lower left corner).
  static bool in_gizmo_box(int x, int y) {
    const int ox = CommandPanel.background.right + 40, oy = CommandPanel.background.bottom - 40;
    return x >= ox - 45 && x <= ox + 45 && y >= oy - 45 && y <= oy + 45;
  }
  // Screen point of a grid node (its cached mesh point).
  static CanvasPoint screen_of(int col, int row) {
    const size_t n = size_t(WorkModel.node_count);
    const size_t k = size_t(row) * size_t(WorkModel.nx) + size_t(col);
    return {NodeScreenCache.entries[k], NodeScreenCache.entries[n + k]};
  }

  TempDir dir;
  ScopedCwd cwd{dir.path};
};
