// The window paint around the picture: nothing while minimised, a plain copy unless the
// whole picture is due, the "toolchg" sound at the first paint only; the screen drawing
// context; what runs in batch mode.
#include "platform/side_effects.h"
#include "view/view_fixture.h"
#include "run/outbound.h"
#include "engine/outbound.h"
#include "records/app.h"

namespace {

using PaintTest = ViewTest;

Surface g_window;
Surface* window_of(void*) { return &g_window; }

TEST_F(PaintTest, MinimisedCopyAndFullRedraw) {
  make_work(21, 11, 1.0, 10.0, 0.0);
  show(315.0f, 45.0f);
  Surface window;
  create_surface(window, 800, 600, rgb(1, 2, 3));
  ViewSurface.minimised_size = {660, 585};
  ViewState.redraw_all = 1;
  paint_main_view(nullptr, &window);
  EXPECT_EQ(get_pixel(window, 400, 300), rgb(1, 2, 3));
  EXPECT_EQ(ViewState.redraw_all, 1);
  ViewSurface.minimised_size = {0, 0};
  paint_main_view(nullptr, &window);
  EXPECT_EQ(ViewState.redraw_all, 0);
  EXPECT_EQ(GridView.drawn_mesh_step, GridView.mesh_step);
  const uint32_t shown = get_pixel(window, 470, 307);
  EXPECT_NE(shown, rgb(1, 2, 3));
  // Without a redraw due, the paint copies the back buffer as it stands.
  fill_rect(ViewSurface.back_buffer, 0, 0, 800, 600, rgb(9, 9, 9));
  paint_main_view(nullptr, &window);
  EXPECT_EQ(get_pixel(window, 470, 307), rgb(9, 9, 9));
  EXPECT_EQ(get_pixel(window, 100, 307), kCellFace);  // the panel is not the view's
  // No work: the view is the background.
  WorkModel.state = 0;
  paint_main_view(nullptr, &window);
  EXPECT_EQ(get_pixel(window, 470, 307), rgb(255, 255, 255));
  EXPECT_EQ(ViewSurface.window_dc, nullptr);
}

TEST_F(PaintTest, ToolChangeSoundAtTheFirstPaintOnly) {
  DefineSettings.sound = 1;
  Surface window;
  create_surface(window, 800, 600);
  paint_main_view(nullptr, &window);
  paint_main_view(nullptr, &window);
  int toolchg = 0;
  for (const SoundRecord& s : SideEffects.sounds)
    if (s.name == "toolchg") {
      ++toolchg;
      EXPECT_EQ(s.mode, 2);  // played to its end
    }
  EXPECT_EQ(toolchg, 1);
}

TEST_F(PaintTest, ScreenContextIsReleasedBeforeItIsTakenAgain) {
  ASSERT_EQ(create_ui_font(0), 1);
  create_surface(g_window, 900, 500);
  ScreenSurfaceOf = window_of;
  begin_screen_dc(nullptr);
  ASSERT_EQ(ViewSurface.window_dc, &g_window);
  EXPECT_EQ(CommandPanel.nc_strip_second.right, 900);
  EXPECT_EQ(g_window.font, &ViewFonts.ui_font);
  EXPECT_EQ(g_window.bk_mode, OPAQUE);
  EXPECT_EQ(g_window.pen.style, PS_NULL);
  g_window.bk_mode = TRANSPARENT;
  begin_screen_dc(nullptr);  // held: released and taken again with its state set anew
  EXPECT_EQ(g_window.bk_mode, OPAQUE);
  end_screen_dc(nullptr);
  EXPECT_EQ(ViewSurface.window_dc, nullptr);
  ScreenSurfaceOf = nullptr;
  g_window = Surface{};
}

TEST_F(PaintTest, OnlyTheProjectionRunsInBatchMode) {
  make_work(21, 11, 1.0, 10.0, 0.0);
  show(315.0f, 45.0f);
  const ViewStateRecord before = ViewState;
  const GridViewRecord grid = GridView;
  AppState.batch_mode = 1;
  DefineSettings.view_angle_a = 30.0f;
  update_view_rotation();
  center_view_on_work();
  fit_view_to_work();
  compute_mesh_step(0);
  EXPECT_EQ(ViewState.turn, before.turn);
  EXPECT_EQ(ViewState.scale, before.scale);
  EXPECT_EQ(GridView.mesh_step, grid.mesh_step);
  int16_t x = 0, y = 0;
  project_point(ViewState.center[0], ViewState.center[1], ViewState.center[2], &x, &y);
  EXPECT_EQ(x, int(ViewSurface.center[0]));
  ControllerDef.unit_count = 1000;
  EXPECT_EQ(round_to_units(1.5), 1500);
  Surface window;
  create_surface(window, 800, 600, rgb(1, 2, 3));
  ViewState.redraw_all = 1;
  paint_main_view(nullptr, &window);
  EXPECT_EQ(get_pixel(window, 470, 307), rgb(1, 2, 3));
}

}  // namespace
