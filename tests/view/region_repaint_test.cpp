// The repaint of the changed area during a run: after many cuts, each followed by a repaint,
// the back buffer and the window equal a full redraw of the final model; and what an empty,
// a panel-side and a deferred repaint leave.
#include <random>
#include <string>

#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/engine_records.h"
#include "engine/tool_profile.h"
#include "platform/side_effects.h"
#include "records/config_tools.h"
#include "records/engine_workers.h"
#include "records/nc.h"
#include "records/run.h"
#include "run/cut_context.h"
#include "view/view_fixture.h"

namespace {

class RegionRepaintTest : public ViewTest {
 protected:
  void TearDown() override {
    stop_cut_workers();
    ViewTest::TearDown();
  }
  // A 30 x 40 block at pitch 1, a ball end mill of 6 mm, the view at (turn, tilt) with the
  // given mesh step, drawn whole into the back buffer and the window.
  void prepare(float turn, float tilt, int mesh_step, int perspective, int slices) {
    make_work(30, 40, 1.0, 10.0, 0.0);
    DefineSettings.basic_axis = 0;  // no origin axes over the window
    ASSERT_EQ(alloc_tool_table(), 1);
    ToolTable.tools[1] = ball(6);
    set_current_tool(1, 0, 0.0);
    CurrentTool.number = 1;
    WorkModel.state = 2;
    WorkModel.low_z = WorkModel.bottom_z;
    DefineSettings.perspective = perspective;
    show(turn, tilt);
    if (mesh_step != 1) {
      DefineSettings.optimize_drawing = 1;
      DefineSettings.optimize_dots = mesh_step * WorkModel.pitch * ViewState.scale * 1.1111111111111112;
      compute_mesh_step(1);
      update_view_rotation();
      project_work_grid();
      ASSERT_EQ(GridView.mesh_step, mesh_step);
    }
    DefineSettings.cut_thread_slices = slices;
    CutWorkerPool.cut_threads = slices > 0 ? slices - 1 : 0;
    CutWorkerPool.min_slice_nodes = 0;  // small cuts split too
    ASSERT_EQ(alloc_worker_arrays(), 1);
    const WorkModelRecord& w = WorkModel;
    set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                 w.pitch_squared);
    start_cut_workers();
    window = paint();
    ViewSurface.window_dc = &window;
    RunState.run_mode = kRunReal;
  }
  static void cut(double x, double y, double z) {
    SubStepState.previous_point = {x, y, z};
    ToolPosition = {x, y, z};
    SubStepState.relative_position = {x, y, z};
    SubStepState.step_vector = {0, 0, 0};
    build_cut_context();
    const WorkModelRecord& w = WorkModel;
    cut_at_tool_position(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                         w.pitch, w.pitch_squared, kRunReal, 1, 0, 0, 0);
  }
  // The first pixel inside the view where the two surfaces differ, or "" when none does;
  // the gizmo drawn over the window alone is left out (the origin axes are off).
  static std::string first_difference(const Surface& a, const Surface& b) {
    const PanelRect& r = ViewSurface.view_rect;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!in_gizmo_box(x, y) && get_pixel(a, x, y) != get_pixel(b, x, y))
          return std::to_string(x) + "," + std::to_string(y);
    return "";
  }
  Surface window;
};

TEST_F(RegionRepaintTest, RepaintAfterEveryCutEqualsTheFullRedraw) {
  const float turns[12] = {0, 30, 45, 90, 100, 150, 180, 200, 250, 270, 290, 330};
  const float tilts[3] = {0, 30, 60};
  int case_index = 0;
  for (int slices : {1, 4})
    for (float turn : turns)
      for (float tilt : tilts) {
        const int mesh_step = 1 + (case_index & 1);
        const int perspective = (case_index >> 1) & 1;
        ++case_index;
        SCOPED_TRACE("turn " + std::to_string(turn) + " tilt " + std::to_string(tilt) +
                     " step " + std::to_string(mesh_step) + " perspective " +
                     std::to_string(perspective) + " slices " + std::to_string(slices));
        stop_cut_workers();
        prepare(turn, tilt, mesh_step, perspective, slices);
        std::mt19937 rng{unsigned(case_index)};
        std::uniform_real_distribution<double> x(-2.0, 31.0), y(-2.0, 41.0), depth(0.3, 4.0);
        for (int i = 0; i < 25; ++i) {
          NcModalState.motion = i % 3 == 0 ? 0 : 1;  // a rapid into material marks neighbours
          cut(x(rng), y(rng), 10.0 - depth(rng));
          repaint_work_region(&ViewSurface.back_buffer, 0);
        }
        const Surface repainted = ViewSurface.back_buffer;
        draw_work_surface(WorkModel.nx, WorkModel.ny, WorkModel.node_count, WorkModel.last_col,
                          WorkModel.last_row);
        EXPECT_EQ(first_difference(repainted, ViewSurface.back_buffer), "");
        EXPECT_EQ(first_difference(window, ViewSurface.back_buffer), "");
      }
}

TEST_F(RegionRepaintTest, EmptyPanelSideAndDeferredRepaints) {
  prepare(315.0f, 45.0f, 1, 0, 1);
  const Surface before_back = ViewSurface.back_buffer, before_window = window;
  // No node changed: nothing drawn, nothing copied.
  DirtyRect = {};
  repaint_work_region(&ViewSurface.back_buffer, 0);
  EXPECT_EQ(ViewSurface.back_buffer.pixels, before_back.pixels);
  EXPECT_EQ(window.pixels, before_window.pixels);

  // A change reaching over the view's left edge: the panel stays as it was.
  fill_rect(ViewSurface.back_buffer, 0, 0, 140, 600, rgb(7, 7, 7));
  fill_rect(window, 0, 0, 140, 600, rgb(8, 8, 8));
  DirtyRect = {150, 300, 100, 250};
  repaint_work_region(&ViewSurface.back_buffer, 0);
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 140; x += 3) {
      ASSERT_EQ(get_pixel(ViewSurface.back_buffer, x, y), rgb(7, 7, 7)) << x << "," << y;
      ASSERT_EQ(get_pixel(window, x, y), rgb(8, 8, 8)) << x << "," << y;
    }

  // Deferred: the window is left alone and the tool's area grows, unclipped.
  cut(15.0, 20.0, 7.0);
  const Surface window_before = window;
  ToolBlitRect = {300, 300, 290, 290};
  const DirtyRectRecord d = DirtyRect;
  ASSERT_LE(d.min_x, d.max_x);
  repaint_work_region(&ViewSurface.back_buffer, 1);
  EXPECT_EQ(window.pixels, window_before.pixels);
  const int m2 = int(WorkModel.pitch * ViewState.scale + 0.5);
  // At least DirtyRect grown by m2 and the previous area; with the changed cells' boxes.
  EXPECT_GE(ToolBlitRect.max_x, std::max(300, d.max_x + m2));
  EXPECT_LE(ToolBlitRect.min_x, std::min(290, d.min_x - m2));
  EXPECT_GE(ToolBlitRect.max_y, std::max(300, d.max_y + m2));
  EXPECT_LE(ToolBlitRect.min_y, std::min(290, d.min_y - m2));
  DirtyRect = {120, 300, 90, 250};  // wholly over the panel: not grown into it
  ToolBlitRect = {};
  repaint_work_region(&ViewSurface.back_buffer, 1);
  EXPECT_GT(ToolBlitRect.min_x, ToolBlitRect.max_x);
  // Now copied: the window shows the cut.
  DirtyRect = d;
  repaint_work_region(&ViewSurface.back_buffer, 0);
  EXPECT_EQ(first_difference(window, ViewSurface.back_buffer), "");
}

}  // namespace
