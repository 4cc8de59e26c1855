// The hand tools and the brush driven as the user drags them: mouse messages to a headless
// main window, the cursor on the nodes' cached screen points of a 41 x 25 work at pitch 0.5
// seen from above.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/hand_tools.h"
#include "app/main_mouse.h"
#include "app/main_timers.h"
#include "engine/grid_tops.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/window.h"
#include "view/view_fixture.h"

namespace {

// Drives the hand tools through real message dispatch and checks the work, the stroke buffer and
// the sounds afterwards. send() turns a grid node into its screen point, injects a mouse message
// there and empties the queue; this procedure offers each message to on_main_mouse first and
// passes on what that declines. MouseState.mode picks the tool, so it has to be set before the
// press. The nodes' screen points are cached, so the work must be made and shown before anything
// is sent. Some tests skip the mouse and call the stroke functions directly.
intptr_t hand_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (on_main_mouse(w, m, wp, lp)) return 0;
  return def_window_proc(w, m, wp, lp);
}

class HandToolTest : public ViewTest {
 public:
  // The tests count the sounds played, so sound is switched on here.
  std::string ini_text() const override { return "[Define]\nSOUND=ON\n"; }
  void SetUp() override {
    ViewTest::SetUp();
    side_effects_reset();
    clock_use_virtual(true, 100000);
    WindowSpec desc;
    desc.class_name = "HandToolTest";
    desc.proc = hand_proc;
    desc.x = 0, desc.y = 0, desc.width = 800, desc.height = 600;
    window = create_window(desc);
    ASSERT_NE(window, nullptr);
    AppWindows.main_window = window;
    // Three floats go with each marker: 30000 points values for 10000 strokes. The full-buffer
    // test relies on this capacity.
    StrokeBuffer.points.assign(30000, 0.0f);
    StrokeBuffer.markers.assign(10000, 0);
    make_work(41, 25, 0.5, 10.0, 0.0);
    WorkModel.state = 1;
    // A non-zero number on each node, so that a tool resetting it to 0 can be seen. The array may
    // be absent, hence the check.
    if (WorkModel.line_numbers)
      for (int k = 0; k < WorkModel.node_count; ++k) WorkModel.line_numbers[k] = 7;
    WorkOffsets.total = {1.0, 2.0, 3.0};
    show(0.0f, 0.0f);
    HandToolParams = {};
  }
  void TearDown() override {
    destroy_window(window);
    clock_use_virtual(false);
    side_effects_reset();
    MouseState = {};
    PickState = {};
    StrokeBuffer = {};
    RunState = {};
    WorkOffsets = {};
    ViewTest::TearDown();
  }
  void send(unsigned message, int col, int row) {
    const CanvasPoint p = screen_of(col, row);
    // As in Win32, the button flags tell what is still held after the event, so a release carries
    // none.
    inject_mouse_message(window, message, p.x, p.y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
    WindowMessage m;
    // Runs until the queue is empty, so the effect of a message is complete when send() returns.
    // Timer messages are removed but not dispatched, which keeps timer work out of the strokes.
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT)
      if (m.message != WM_TIMER) dispatch_message(m);
  }
  // Press at the first node, move through the others, release at the last.
  void drag(int mode, std::vector<std::pair<int, int>> nodes) {
    // The list must not be empty. A single node gives a press and a release with no move between
    // them.
    MouseState.mode = mode;
    send(WM_LBUTTONDOWN, nodes[0].first, nodes[0].second);
    for (size_t k = 1; k < nodes.size(); ++k) send(WM_MOUSEMOVE, nodes[k].first, nodes[k].second);
    send(WM_LBUTTONUP, nodes.back().first, nodes.back().second);
  }
  int played(const std::string& name, SoundMode mode) const {
    int n = 0;
    for (const auto& s : SideEffects.sounds) n += s.what == "play" && s.name == name && s.mode == int(mode);
    return n;
  }
  static std::vector<float> point(int k) {
    // Points lie as x, y, z in a row, so point k starts at 3k; k must be below the recorded count
    // to mean anything.
    const float* p = &StrokeBuffer.points[size_t(3 * k)];
    return {p[0], p[1], p[2]};
  }
  void* window = nullptr;
};

TEST_F(HandToolTest, WeldingRaisesTwoDiscs) {
  HandToolParams.welding_height = 0.5f;
  HandToolParams.welding_width = 2.0f;
  HandToolParams.welding_pen = 3;
  // The second move stays on the same node and adds no third disc: the count below is 2 and the
  // node is raised once.
  drag(2, {{10, 12}, {14, 12}, {14, 12}});
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 41; ++col) {
      // Squared distances in nodes. Half the width, 1.0, at pitch 0.5 is 2 nodes, hence the limit
      // of 4.
      const int a = (col - 10) * (col - 10) + (row - 12) * (row - 12);
      const int b = (col - 14) * (col - 14) + (row - 12) * (row - 12);
      // Where the discs meet, both add up: node (12, 12) is 2 from either centre and ends at 11.0,
      // which is also the new top_z.
      const float want = 10.0f + (a <= 4 ? 0.5f : 0.0f) + (b <= 4 ? 0.5f : 0.0f);
      ASSERT_EQ(height(col, row), want) << col << "," << row;
      // The pen is stored above the paint bit, so pen 3 gives 2 * 3 = 6.
      ASSERT_EQ(cell(col, row) == 6, a <= 4 || b <= 4) << col << "," << row;
      if (WorkModel.line_numbers) {
        ASSERT_EQ(WorkModel.line_numbers[row * 41 + col], a <= 4 || b <= 4 ? 0 : 7);
      }
    }
  EXPECT_EQ(menu_item_greyed(kCmdPaintAll), 0);
  EXPECT_EQ(WorkModel.top_z, 11.0);
  EXPECT_EQ(WorkModel.state, 2);
  ASSERT_EQ(StrokeBuffer.count, 2);
  // Points are recorded less the work offset: column 10 gives 10 * 0.5 - 1 = 4, row 12 gives 6 - 2
  // = 4, and the raised height 10.5 - 3 = 7.5.
  EXPECT_EQ(point(0), (std::vector<float>{4.0f, 4.0f, 7.5f}));
  EXPECT_EQ(point(1), (std::vector<float>{6.0f, 4.0f, 7.5f}));
  // 1 joins a point to the next one and 0 ends the stroke.
  EXPECT_EQ(StrokeBuffer.markers[0], 1);
  EXPECT_EQ(StrokeBuffer.markers[1], 0);
  EXPECT_EQ(played("welding", SoundMode::once), 2);
  EXPECT_EQ(played("weldoku", SoundMode::once), 1);
  EXPECT_EQ(RunState.step_state, 0);
}

// The bounds a run's reach test keeps of the heights, taken before a weld, hold the
// raised nodes after it (a stroke can come while a run goes on).
TEST_F(HandToolTest, WeldingKeepsTheReachBoundsAboveTheRaisedNodes) {
  HandToolParams.welding_height = 0.5f;
  HandToolParams.welding_width = 2.0f;
  forget_grid_tops();
  // This query makes the bounds be kept while the work is still flat at 10. Without it the last
  // check would build them after the weld and prove nothing about updating them.
  ASSERT_GE(grid_top_within(0, 40, 0, 24), 10.0);
  drag(2, {{10, 12}, {14, 12}, {14, 12}});
  ASSERT_EQ(height(12, 12), 11.0f);
  // A bound may lie above the true height but never below it, hence GE and not EQ.
  EXPECT_GE(grid_top_within(10, 14, 10, 14), 11.0);
}

TEST_F(HandToolTest, GrinderCutsDownToTheFirstNodesLevel) {
  HandToolParams.grinder_depth = 1.0f;
  HandToolParams.grinder_width = 2.0f;
  // The level is the first node's 10.0 less the depth, 9.0. This node stands above the first one
  // and is left alone, while the one at 9.5 is cut to 9.0, not by a full depth to 8.5.
  height(11, 13) = 11.0f;
  height(15, 12) = 9.5f;
  drag(3, {{10, 12}, {14, 12}});
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 41; ++col) {
      float want = col >= 8 && col <= 15 && row >= 10 && row <= 14 ? 9.0f : 10.0f;
      if (col == 11 && row == 13) want = 11.0f;
      ASSERT_EQ(height(col, row), want) << col << "," << row;
    }
  ASSERT_EQ(StrokeBuffer.count, 2);
  EXPECT_EQ(point(0), (std::vector<float>{4.0f, 4.0f, 6.0f}));
  // The second print is centred on column 13 (13 * 0.5 - 1 = 5.5), not on 14 where the cursor
  // stopped. With a reach of 2 nodes the cut therefore ends at column 15.
  EXPECT_EQ(point(1), (std::vector<float>{5.5f, 4.0f, 6.0f}));
  EXPECT_EQ(played("grinder2", SoundMode::loop), 2);
  EXPECT_EQ(StrokeBuffer.reference_height, 999999.0);  // the release
}

TEST_F(HandToolTest, SandpaperSumsItsDepthWithoutInterpolating) {
  HandToolParams.paper_depth = 0.1f;
  HandToolParams.paper_width = 1.0f;
  MouseState.mode = 4;
  send(WM_LBUTTONDOWN, 5, 5);
  // The press alone removes nothing; cutting begins with the first move.
  EXPECT_EQ(height(5, 5), 10.0f);
  send(WM_MOUSEMOVE, 10, 12);
  send(WM_MOUSEMOVE, 11, 12);
  send(WM_LBUTTONUP, 11, 12);
  // Subtracted in two float steps, as two passes do, because the comparison is exact and a single
  // subtraction of 0.2 could round differently.
  const float once = 10.0f + -0.1f, twice = once + -0.1f;
  for (int row = 10; row <= 14; ++row)
    for (int col = 8; col <= 13; ++col) {
      const bool a = col >= 9 && col <= 11 && row >= 11 && row <= 13;
      const bool b = col >= 10 && col <= 12 && row >= 11 && row <= 13;
      EXPECT_EQ(height(col, row), a && b ? twice : a || b ? once : 10.0f) << col << "," << row;
    }
  EXPECT_EQ(played("paper", SoundMode::once), 2);
}

TEST_F(HandToolTest, BrushPaintsAndTheSpatulaScrapesUpward) {
  HandToolParams.brush_width = 1.0f;
  HandToolParams.spatula_width = 1.0f;
  drag(6, {{10, 12}, {14, 12}});
  for (int row = 10; row <= 14; ++row)
    for (int col = 8; col <= 16; ++col) {
      // The brush, unlike the sandpaper, fills the gap between 10 and 14. It reaches one node to
      // each side, so columns 9 to 15 are marked without a break.
      const bool marked = col >= 9 && col <= 15 && row >= 11 && row <= 13;
      EXPECT_EQ(cell(col, row) & 1, marked ? 1 : 0) << col << "," << row;
      EXPECT_EQ(height(col, row), 10.0f);
    }
  EXPECT_EQ(WorkModel.paint_state, 2);
  // The spatula: the press plays its sound only; a move down the screen keeps the paint.
  WorkModel.paint_state = 1;
  SideEffects.sounds.clear();
  MouseState.mode = 7;
  send(WM_LBUTTONDOWN, 12, 20);
  EXPECT_EQ(played("hera1", SoundMode::once), 1);
  // Screen y grows downwards, so the row with the larger y is the lower one. The test asks the
  // projection and does not assume which way the rows run.
  const int down_row = screen_of(12, 12).y > screen_of(12, 20).y ? 12 : 20;
  const int up_row = down_row == 12 ? 20 : 12;
  send(WM_MOUSEMOVE, 12, up_row);
  send(WM_MOUSEMOVE, 12, down_row);
  EXPECT_EQ(cell(12, 12) & 1, 1);
  // A level move does scrape. On row 12 the spatula centred on column 13 reaches columns 12 to 14,
  // which clears both nodes checked below.
  send(WM_MOUSEMOVE, 13, down_row);  // sideways
  send(WM_LBUTTONUP, 13, down_row);
  EXPECT_EQ(cell(12, 12) & 1, down_row == 12 ? 0 : 1);
  EXPECT_EQ(cell(13, 12) & 1, 0);
  EXPECT_EQ(WorkModel.paint_state, 2);
}

TEST_F(HandToolTest, NothingToDoAndTheFullBuffer) {
  HandToolParams.welding_height = 0.5f;
  HandToolParams.welding_width = 2.0f;
  // Off the work: the stroke ends there, nothing else.
  drag(2, {{10, 12}});
  ASSERT_EQ(StrokeBuffer.count, 1);
  // Stands for a stroke still going on, so that the change to 0 can be seen.
  StrokeBuffer.markers[0] = 1;
  MouseState.mode = 2;
  MouseState.welding_drag = 1;
  inject_mouse_message(window, WM_MOUSEMOVE, 790, 590, MK_LBUTTON);
  WindowMessage m;
  while (peek_message(m, nullptr, PM_REMOVE)) dispatch_message(m);
  EXPECT_EQ(StrokeBuffer.markers[0], 0);
  EXPECT_EQ(StrokeBuffer.count, 1);
  MouseState = {};
  // Width 0, depth 0, no work: nothing.
  const std::vector<float> before(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  hand_tool_stroke(window, 1, 0.0, 2.0);
  apply_paint_brush(window, 0.0);
  const int state = WorkModel.state;
  // State 0 means no work is loaded. It is put back right after the call because the drag below
  // needs the work.
  WorkModel.state = 0;
  hand_tool_stroke(window, 1, 0.5, 2.0);
  WorkModel.state = state;
  EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count), before);
  EXPECT_EQ(StrokeBuffer.count, 1);
  // A full buffer: the work still changes, nothing is recorded, the count restarts.
  StrokeBuffer.count = 10000;
  drag(2, {{30, 5}});
  EXPECT_EQ(height(30, 5), 10.5f);
  EXPECT_EQ(StrokeBuffer.count, 0);
  // -1 means there is no previous node; it is forgotten together with the count.
  EXPECT_EQ(StrokeBuffer.last_col, -1);
  EXPECT_EQ(StrokeBuffer.last_row, -1);
}

TEST_F(HandToolTest, AStrokeKeepsAPendingAlarmAHugeWidthCoversTheGridPensAreHeld) {
  RunState.step_state = 4;
  HandToolParams.paper_pen = 12;  // held to pen 7: no cut-direction bits
  const CanvasPoint p = screen_of(20, 12);
  // hand_tool_stroke is given no position, so the cursor has to be on the work before the call.
  set_cursor_pos(window, p.x, p.y);
  // Half this width is 1e30 nodes, far more than an int holds, so the reach has to be limited to
  // the grid before it is used as an index.
  hand_tool_stroke(window, 3, -0.25, 1.0e30);
  EXPECT_EQ(RunState.step_state, 4);
  for (int k = 0; k < WorkModel.node_count; ++k) {
    ASSERT_EQ(WorkModel.heights[k], 9.75f) << k;
    // Twice pen 7, with the paint bit clear. Pen 12 unheld would give 24 and spill into the bits
    // above the pen.
    ASSERT_EQ(WorkModel.cells[k], 14) << k;
  }
}

// Tilted 45 degrees and drawn at mesh step 2, a stroke's repaints leave the back buffer as
// a full redraw from the same screen points draws it; welding differs only in its red cells.
TEST_F(HandToolTest, TiltedRepaintsEqualAFullRedraw) {
  // Positional values in the order of the record's fields; adding or moving a field there changes
  // their meaning here.
  HandToolParams = {0.5f, 2.0f, 3, 1.0f, 2.0f, 0, 0.1f, 1.0f, 0, 1.0f, 1.0f};
  for (int mode : {3, 4, 6, 2}) {
    SCOPED_TRACE(mode);
    // A new flat work for each tool, since the previous one left its cuts behind.
    make_work(41, 25, 0.5, 10.0, 0.0);
    WorkModel.state = 2;
    WorkModel.low_z = 0.0;
    DefineSettings.basic_axis = 0;
    show(0.0f, 45.0f);
    DefineSettings.optimize_drawing = 1;
    // Derived from the current scale, so it must come after show(). It asks for dots about two
    // pitches apart, and the ASSERT below confirms that this gives step 2.
    DefineSettings.optimize_dots = 2 * WorkModel.pitch * ViewState.scale * 1.1111111111111112;
    compute_mesh_step(1);
    update_view_rotation();
    // Renews the cached screen points after the change of step and rotation; the drag aims with
    // them.
    project_work_grid();
    ASSERT_EQ(GridView.mesh_step, 2);
    Surface window_surface = paint();
    (void)window_surface;
    StrokeBuffer.count = 0;
    StrokeBuffer.last_col = StrokeBuffer.last_row = -1;
    drag(mode, {{9, 11}, {10, 12}, {14, 13}, {20, 14}});
    EXPECT_GE(StrokeBuffer.count, 3);
    int changed = 0;
    // The brush leaves heights alone, so its paint bits are counted instead. One print of the
    // narrow tools covers 3 x 3 = 9 nodes, so more than 9 shows that the tool moved.
    for (int k = 0; k < WorkModel.node_count; ++k)
      changed += mode == 6 ? (WorkModel.cells[k] & 1) : WorkModel.heights[k] != 10.0f;
    EXPECT_GT(changed, 9);
    // Taken before the next call draws the whole work into the same back buffer.
    const Surface repainted = ViewSurface.back_buffer;
    draw_work_surface(WorkModel.nx, WorkModel.ny, WorkModel.node_count, WorkModel.last_col,
                      WorkModel.last_row);
    const PanelRect& r = ViewSurface.view_rect;
    int differing = 0, not_red = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t a = get_pixel(repainted, x, y), b = get_pixel(ViewSurface.back_buffer, x, y);
        if (a == b) continue;
        ++differing;
        const int red = int((a >> 16) & 0xFF), green = int((a >> 8) & 0xFF), blue = int(a & 0xFF);
        // Judges the repainted pixel, not the redrawn one: it counts as red when red exceeds both
        // green and blue.
        not_red += !(red > green && red > blue);
      }
    if (mode == 2) EXPECT_EQ(not_red, 0);
    else EXPECT_EQ(differing, 0);
  }
}

}  // namespace
