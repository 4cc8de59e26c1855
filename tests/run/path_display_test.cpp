// The tool-top path display of a read plug-in's data on the window: a block in one of the
// colours the plug-in gave is drawn with that colour's pen, any other with the tool-top pen.
#include <cstdint>

#include "platform/canvas.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "engine/outbound.h"
#include "run/outbound.h"
#include "run/run_commands.h"
#include "run/turn_fixture.h"
#include "view/gdi_resources.h"
#include "view/projection.h"

namespace {

Surface g_window;
// Every window handle gets the same surface, so the test can read back whatever the display draws.
Surface* window_surface(void*) { return &g_window; }

// One feed move from (5, 5, 5) to (15, 5, 5) in colour `colour`.
struct ColouredReader {
  // open() rewinds `block`, so each run gets both moves again; `colour` is left for the test to
  // set.
  static inline int colour = 0, block = 0;
  static void open(const char*) { block = 0; }
  static void close() {}
  static void path(int32_t* line, int32_t* motion, double*, double end[3], double*,
                   int32_t* plane, double* feed, uint8_t*, int32_t* colour_index,
                   int32_t* more) {
    // The first block is a rapid to the start and the second the feed move. The third call only
    // clears *more and leaves the other outputs untouched.
    static const double ends[2][3] = {{5, 5, 5}, {15, 5, 5}};
    *more = block < 2 ? 1 : 0;
    if (!*more) return;
    *line = block + 1;
    *motion = block == 0 ? 0 : 1;
    for (int a = 0; a < 3; ++a) end[a] = ends[block][a];
    *plane = kPlaneXY;
    *feed = 100.0;
    *colour_index = colour;
    ++block;
  }
};

struct PathDisplayTest : TurnTest {
  void SetUp() override {
    TurnTest::SetUp();
    saved = ScreenSurfaceOf;
    ScreenSurfaceOf = window_surface;
    ReadPluginTable.open[0] = &ColouredReader::open;
    ReadPluginTable.path[0] = &ColouredReader::path;
    ReadPluginTable.close[0] = &ColouredReader::close;
    // Two colours make 0 and 1 the valid indexes, so the test's colour 2 is the first one past the
    // end.
    ReadPluginTable.color_counts[0] = 2;
    // Set before create_gdi_resources below, because the test expects the pen made for this entry
    // to carry the colour.
    ReadPluginTable.path_colors[0][1] = 0x00030201u;  // COLORREF of (1, 2, 3)
    NcSelection.reader_slot = 0;
    NcSelection.path = "plugin-data.xyz";
    set_view_rect_from_client(1060, 768);
    create_gdi_resources(nullptr);
    DefineSettings.view_angle_a = 0.0f;
    DefineSettings.view_angle_b = 0.0f;  // plan view
    update_view_rotation();
    center_view_on_work();
    fit_view_to_work();
  }
  void TearDown() override {
    ScreenSurfaceOf = saved;
    ReadPluginTable = {};
    delete_gdi_resources();
    TurnTest::TearDown();
  }
  Surface* (*saved)(void*) = nullptr;
};

TEST_F(PathDisplayTest, BlocksInThePluginsColoursTakeTheirPens) {
  int16_t x, y;
  // The middle of the feed move, clear of its ends and of the rapid that leads to it.
  project_point(10.0, 5.0, 5.0, &x, &y);
  const uint32_t plugin = static_cast<const Pen*>(GdiResources.plugin_path_pens[0][1])->pixel;
  const uint32_t tool_top = static_cast<const Pen*>(GdiResources.path_pens[0])->pixel;
  ASSERT_EQ(plugin, make_pixel(1, 2, 3));
  ASSERT_NE(plugin, tool_top);
  const struct { int colour; uint32_t pixel; } cases[] = {{1, plugin}, {2, tool_top}, {-1, tool_top}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    // A fresh white surface for each case, so a pixel left by the previous colour cannot satisfy
    // the check.
    create_surface(g_window, 1060, 768, make_pixel(255, 255, 255));
    ColouredReader::colour = c.colour;
    // Each run starts from the same place; in plan the rapid then goes from (0, 0) to (5, 5) and
    // misses the probed point.
    ToolPosition = {0.0, 0.0, 50.0};
    run(kCmdToolTipPath);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(get_pixel(g_window, x, y), c.pixel);
  }
}

}  // namespace
