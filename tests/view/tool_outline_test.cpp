// The tool in the view: the rings built from the profile, and the redraw that leaves no
// trace of the previous drawing.
#include <string>

#include "config/tool_table.h"
#include "engine/engine_records.h"
#include "engine/tool_profile.h"
#include "platform/side_effects.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "view/tool_outline.h"
#include "view/view_fixture.h"

namespace {

class ToolOutlineTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(alloc_tool_table(), 1);
    DefineSettings.tool_display = 1;
    alloc_tool_outline();
  }
  static void use(const ToolRecord& t, const ToolLength& l = {}, const ArborRecord& a = {}) {
    ToolTable.tools[1] = t;
    ToolTable.lengths[1] = l;
    ToolTable.arbors[1] = a;
    set_current_tool(1, 1, 0.0);
  }
  static std::vector<std::pair<double, double>> rings() {
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < ToolOutline.ring_count; ++k)
      out.push_back({ToolOutline.ring_radius[size_t(k)], ToolOutline.ring_height[size_t(k)]});
    return out;
  }
};

TEST_F(ToolOutlineTest, RingsOfTheEdgeCases) {
  make_work(20, 20, 1.0, 10.0, 0.0);
  // A flat end mill without length data or holder: axis, tip, edge length, 6 x the radius.
  use(tool(2, 6, 0, 0, 0, 20));
  using R = std::vector<std::pair<double, double>>;
  EXPECT_EQ(rings(), (R{{0, 0}, {3, 0}, {3, 20}, {3, 18}}));
  EXPECT_EQ(ToolOutline.point_count, 4 * 36);
  EXPECT_NEAR(ToolOutline.point_x[36 + 9], 0.0, 1e-12);  // ring 1 at 90 degrees
  EXPECT_NEAR(ToolOutline.point_y[36 + 9], 3.0, 1e-12);
  // A corner 3 mm wide at pitch 1 gets 5 rings, 20 mm wide 10.
  use(tool(3, 10, 3, 2, 3));
  const int small = ToolOutline.ring_count;
  use(tool(3, 50, 20, 5, 20, 60));
  EXPECT_EQ(ToolOutline.ring_count - small, 5);
  EXPECT_EQ(ToolOutline.ring_radius[2 + 9], 25.0);  // the last corner ring at the outer radius

  // Length kinds: the cutting part ends before the neck for 2 and 3, after it for 12 and 13.
  struct Case {
    int kind;
    int cutting_from_end;  // rings of the neck, the shank and the top not counted as cutting
  } cases[] = {
      {2, 3}, {3, 4}, {12, 1}, {13, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    use(ball(6), length(c.kind, {40, 12, 5, 10, 30, 8}));
    EXPECT_EQ(ToolOutline.tool_rings, ToolOutline.ring_count);
    EXPECT_EQ(ToolOutline.ring_count - ToolOutline.cutting_rings, c.cutting_from_end);
    EXPECT_LE(ToolOutline.ring_count, 47);
  }
  // Holder kinds: stages with a diameter give two rings (0), one (1), a cone when tapered (2).
  const int per_kind[3] = {4, 2, 4};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE("holder " + std::to_string(kind));
    use(ball(6), length(1, {30, 0, 0, 0, 0, 6}), arbor(kind, {20, 16, 12}, {10, 10}, {0, 1}));
    EXPECT_EQ(ToolOutline.ring_count - ToolOutline.tool_rings, per_kind[kind]);
    EXPECT_EQ(ToolOutline.ring_height[size_t(ToolOutline.tool_rings - 1)], 30.0);
  }
}

TEST_F(ToolOutlineTest, RedrawLeavesNoTrace) {
  make_work(40, 30, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  MachineDef.attachment_count = 1;
  AttachmentShape shape;
  shape.kind = 1;
  shape.count = 2;
  shape.sizes = {30, 20};
  shape.heights = {10, 8};
  MachineDef.attachment_shapes[0] = shape;
  MachineDef.initial_attachment = 0;
  struct Case {
    const char* name;
    ToolRecord tool;
    ToolLength len;
    ArborRecord arb;
    float tilt;
  } cases[] = {
      {"plan, shank narrower than the cutter", tool(2, 16, 0, 0, 0, 6),
       length(2, {40, 8, 4, 0, 0, 6}), {}, 0.0f},
      {"tilted, holder narrowing upward", ball(8), length(1, {30, 0, 0, 0, 0, 8}),
       arbor(0, {30, 20, 10}, {8, 8, 8}), 45.0f},
      {"plan, holder narrowing upward", ball(8), length(1, {30, 0, 0, 0, 0, 8}),
       arbor(0, {30, 20, 10}, {8, 8, 8}), 0.0f},
      {"tilted, attachment", ball(6), length(1, {25, 0, 0, 0, 0, 6}), {}, 45.0f},
  };
  for (const Case& c : cases)
    for (int perspective : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + " perspective " + std::to_string(perspective));
      DefineSettings.perspective = perspective;
      show(30.0f, c.tilt);
      use(c.tool, c.len, c.arb);
      Surface window = paint();
      const double a[3] = {10, 10, 12}, b[3] = {25, 18, 9}, out[3] = {-9, 15, 12};
      redraw_tool(&window, &ViewSurface.back_buffer, a);
      ASSERT_LE(ToolBlitRect.min_x, ToolBlitRect.max_x);
      for (const double* to : {b, out, a}) {
        // A deferred repaint before the move grows the area the redraw restores.
        DirtyRect = {400, 300, 380, 280};
        fill_rect(ViewSurface.back_buffer, 380, 280, 400, 300, rgb(5, 6, 7));
        repaint_work_region(&ViewSurface.back_buffer, 1);
        redraw_tool(&window, &ViewSurface.back_buffer, to);
        const ToolBlitRectRecord r = ToolBlitRect;
        const PanelRect& v = ViewSurface.view_rect;
        int traces = 0, drawn = 0;
        for (int y = v.top; y < v.bottom; ++y)
          for (int x = v.left; x < v.right; ++x) {
            const bool in_tool = x >= r.min_x && x <= r.max_x && y >= r.min_y && y <= r.max_y + 2;
            if (get_pixel(window, x, y) != get_pixel(ViewSurface.back_buffer, x, y))
              ++(in_tool ? drawn : traces);
          }
        EXPECT_EQ(traces, 0) << to[0];
        EXPECT_GT(drawn, 0) << to[0];
        if (to == out) {
          EXPECT_LT(r.min_x, v.left);  // partly out of view
        }
      }
    }
  // A tool that is not defined draws nothing and keeps the area.
  CurrentTool.tool.defined = 0;
  Surface window = paint();
  const Surface before = window;
  const ToolBlitRectRecord kept = ToolBlitRect;
  const double p[3] = {20, 15, 12};
  redraw_tool(&window, &ViewSurface.back_buffer, p);
  EXPECT_EQ(window.pixels, before.pixels);
  EXPECT_EQ(ToolBlitRect.max_x, kept.max_x);
  EXPECT_EQ(ToolBlitRect.min_y, kept.min_y);
}

// Zoomed far in, a plan view's rings are wider than any screen: the area to restore stays
// in the screen's range and nothing overflows on the way (UBSan checks the conversions).
TEST_F(ToolOutlineTest, RingsOfAViewZoomedFarIn) {
  make_work(40, 30, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  show(30.0f, 0.0f);
  use(ball(8), length(1, {30, 0, 0, 0, 0, 8}), arbor(0, {30, 20, 10}, {8, 8, 8}));
  for (double scale : {1e6, 1e12, 1e300}) {
    SCOPED_TRACE(scale);
    ViewState.scale = scale;
    Surface window = paint();
    const double at[3] = {20, 15, 12};
    redraw_tool(&window, &ViewSurface.back_buffer, at);
    EXPECT_GE(ToolBlitRect.min_x, -2 * 32768);
    EXPECT_LE(ToolBlitRect.max_x, 2 * 32768);
  }
}

}  // namespace
