// The mouse of the main window on a headless 1060 x 768 client with the virtual clock:
// drags, spins, the wheel, the zoom box, picking and measuring, watch nodes, the NC search
// and the command panel's cells, driven by injected mouse messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main_keys.h"
#include "app/main_mouse.h"
#include "app/main_timers.h"
#include "config/definition_files.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dynlib.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "run/outbound.h"
#include "records/plugin.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/window.h"
#include "plugin/plugin_host.h"
#include "run/run_commands.h"
#include "support/temp_dir.h"
#include "view/view_drags.h"
#include "view/view_fixture.h"

namespace {

// Window procedure of the test window. The mouse handler sees each message first; a non-zero
// result means it was consumed. Timer messages then go to the main timer handler, and whatever
// neither takes falls through to the default procedure, so both handlers run here through ordinary
// message dispatch.
intptr_t mouse_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (on_main_mouse(w, m, wp, lp)) return 0;
  if (m == WM_TIMER && on_main_timer(w, wp)) return 0;
  return def_window_proc(w, m, wp, lp);
}

// Fixture that puts a real window behind the view. The handlers work on global records, so SetUp
// prepares those records and TearDown clears them; a test that changes further globals, such as
// SyncPlugin or ScreenSurfaceOf, has to put them back itself.
class MouseTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    side_effects_reset();
    // Time now moves under the test's control, which lets timing limits such as 74 against 75 ms,
    // and the exact length of the blink, be checked without real waiting.
    clock_use_virtual(true, 100000);
    set_view_rect_from_client(1060, 768);
    ASSERT_EQ(create_view_back_buffer(1060, 768), 1);
    WindowSpec window_desc;
    window_desc.class_name = "MouseTest";
    window_desc.proc = mouse_proc;
    window_desc.x = 0, window_desc.y = 0, window_desc.width = 1060, window_desc.height = 768;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    AppWindows.main_window = window;
    AppWindows.popup_menu = create_popup_menu();
    append_menu(AppWindows.popup_menu, MF_STRING, kCmdHandProbe, "probe");
    // Room for 10000 stroke points: three floats per point and one marker each. The measuring test
    // relies on this capacity when it sets the count to 10000 to stand for a full buffer.
    StrokeBuffer.points.assign(30000, 0.0f);
    StrokeBuffer.markers.assign(10000, 0);
    // Mode 11 is the turning mode, the state most tests start from. In these tests 12 is the zoom
    // drag, 13 the pan and 14 the light drag.
    MouseState.mode = 11;
    DefineSettings.boundary_box = 0;
  }
  void TearDown() override {
    destroy_window(window);
    clock_use_virtual(false);
    side_effects_reset();
    MouseState = {};
    ZoomBox = {};
    PickState = {};
    StrokeBuffer = {};
    ViewTest::TearDown();
  }
  // Injects one message and dispatches everything queued (no timers fall due meanwhile).
  std::vector<uintptr_t> send(unsigned message, int x, int y, unsigned keys = 0, int delta = 0) {
    // Coordinates are client coordinates of the test window. The injected message also sets the
    // position that get_cursor_pos reports, so handlers that ask for the cursor instead of reading
    // the message see the same point.
    inject_mouse_message(window, message, x, y, keys, delta);
    std::vector<uintptr_t> commands;
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT) {
      // Timer messages are taken off the queue and dropped. A test that needs a tick calls
      // on_main_timer itself, as the blink test does.
      if (m.message == WM_TIMER) continue;
      // Commands are collected and not dispatched, so a click reports what it asked for without
      // the command being carried out. Any state that has changed after send was therefore changed
      // by the mouse handler itself.
      if (m.message == WM_COMMAND) commands.push_back(LOWORD(m.wparam));
      else dispatch_message(m);
    }
    return commands;
  }
  void work(int nx, int ny) {
    make_work(nx, ny, 1.0, 10.0, 0.0);
    WorkModel.state = 1;
  }
  int timer_set(uintptr_t id, unsigned ms) const {
    int n = 0;
    // SideEffects.timers is a log in which a kill is a record of its own. This counts the settings
    // with this id and interval, including timers killed later, so tests clear the log before
    // counting afresh.
    for (const TimerRecord& t : SideEffects.timers) n += !t.kill && t.id == id && t.elapse_ms == ms;
    return n;
  }
  void* window = nullptr;
};

TEST_F(MouseTest, TheClientGivesTheViewCentre) {
  // The panel takes the left 140 and the top 15 pixels. The centre is the middle of what remains:
  // (140 + 1060) / 2 = 600 and (15 + 768) / 2 = 391 in whole numbers.
  EXPECT_EQ(ViewSurface.view_rect.left, 140);
  EXPECT_EQ(ViewSurface.view_rect.top, 15);
  EXPECT_EQ(ViewSurface.center_x, 600);
  EXPECT_EQ(ViewSurface.center_y, 391);
}

TEST_F(MouseTest, TurnTiltAndZoomDragSteps) {
  work(9, 6);
  show(30.0f, 45.0f);
  // Each case gives the view before the drag, the mouse movement and the view expected after it. A
  // step is 2.5 degrees: 358.75 + 2.5 wraps to 1.25, 0 - 2.5 wraps to 357.5, and two steps up from
  // 87.5 would reach 92.5 but stop at 90. All these angles are exact in a float, so they can be
  // compared for equality.
  const struct {
    const char* name;
    float turn, tilt;
    int dx, dy;
    int ctrl;
    float turn_after, tilt_after;
    double scale_factor;
    int anchor_moves;
  } cases[] = {
      {"jitter", 30, 45, 1, 1, 0, 30, 45, 1.0, 0},
      {"4 px right: 0 steps", 30, 45, 4, 0, 0, 30, 45, 1.0, 0},
      {"5 px right: 1 step", 30, 45, 5, 0, 0, 32.5f, 45, 1.0, 1},
      {"past 360", 358.75f, 45, 5, 0, 0, 1.25f, 45, 1.0, 1},
      {"below 0", 0, 45, -5, 0, 0, 357.5f, 45, 1.0, 1},
      {"2 steps up to 90", 30, 87.5f, 0, -17, 0, 30, 90, 1.0, 1},
      {"down tilts toward plan", 30, 45, 0, 17, 0, 30, 40, 1.0, 1},
      {"zoom right", 30, 45, 30, 0, 1, 30, 45, 1.1, 1},
      {"zoom left", 30, 45, -30, 0, 1, 30, 45, 1.0 / 1.1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DefineSettings.view_angle_a = c.turn;
    DefineSettings.view_angle_b = c.tilt;
    update_view_rotation();
    // Ctrl is set both in the simulated keyboard and in the mouse record, so the two agree
    // whichever one the handler reads.
    SideEffects.keys_down[VK_CONTROL] = uint8_t(c.ctrl);
    MouseState.ctrl_down = c.ctrl;
    const double scale = ViewState.scale;
    send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
    ASSERT_EQ(MouseState.view_drag, 1);
    send(WM_MOUSEMOVE, 500 + c.dx, 300 + c.dy, MK_LBUTTON);
    EXPECT_EQ(DefineSettings.view_angle_a, c.turn_after);
    EXPECT_EQ(DefineSettings.view_angle_b, c.tilt_after);
    EXPECT_DOUBLE_EQ(ViewState.scale, scale * c.scale_factor);
    // PickState.cursor serves as the anchor of the drag. It is expected at the new mouse position
    // when a step was made and at the press point otherwise; for the 4 px case it has to stay at
    // 500.
    EXPECT_EQ(PickState.cursor.x == 500 + c.dx && PickState.cursor.y == 300 + c.dy, c.anchor_moves == 1);
    if (c.ctrl) {
      EXPECT_EQ(ViewState.drag_tick, 0);
    }
    send(WM_LBUTTONUP, 500 + c.dx, 300 + c.dy);
    EXPECT_EQ(MouseState.mode, 11);
    EXPECT_EQ(get_capture(), nullptr);
    // The virtual clock has not moved since the drag, so the release of a turn counts as a quick
    // one and starts the spin. It is ended here so that the next case begins with a view at rest.
    restore_cursor(window, MainTimers.spin);
    // The zoom cases change the scale by 1.1 or 1 / 1.1; putting it back keeps the cases
    // independent of their order.
    ViewState.scale = scale;
  }
  SideEffects.keys_down[VK_CONTROL] = 0;
  MouseState.ctrl_down = 0;
  // At the tilt limit a further step moves only the anchor and keeps the step.
  DefineSettings.view_angle_b = 87.5f;
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  send(WM_MOUSEMOVE, 500, 283, MK_LBUTTON);
  EXPECT_EQ(DefineSettings.view_angle_b, 90.0f);
  EXPECT_EQ(ViewState.drag_step, 2);
  send(WM_MOUSEMOVE, 500, 270, MK_LBUTTON);
  EXPECT_EQ(DefineSettings.view_angle_b, 90.0f);
  EXPECT_EQ(ViewState.drag_step, 2);
  EXPECT_EQ(PickState.cursor.y, 270);
  send(WM_LBUTTONUP, 500, 270);
}

TEST_F(MouseTest, PanFollowsTheMouse) {
  work(9, 6);
  show(30.0f, 45.0f);
  MouseSettings.move_switch = 1;  // "RBUTTONDOWN": a held right button pans
  const double scale = ViewState.scale;
  int16_t x0, y0;
  // The same work point is projected before and after the pan, and the difference of its screen
  // positions is the visible shift.
  project_point(4.0, 3.0, 10.0, &x0, &y0);
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(MouseState.mode, 13);
  send(WM_MOUSEMOVE, 520, 310, MK_LBUTTON | MK_RBUTTON);
  int16_t x1, y1;
  project_point(4.0, 3.0, 10.0, &x1, &y1);
  // The mouse moved 20 right and 10 down. The projected points are whole pixels, so rounding at
  // either end can make the difference off by one.
  EXPECT_NEAR(x1 - x0, 20, 1);
  EXPECT_NEAR(y1 - y0, 10, 1);
  EXPECT_EQ(ViewState.scale, scale);
  send(WM_RBUTTONUP, 520, 310, MK_LBUTTON);
  EXPECT_EQ(MouseState.mode, 11);
  send(WM_LBUTTONUP, 520, 310);
}

// The pan moves the view's centre by steps kept in single precision, along each axis of a
// turned and tilted view (from a centre at the origin, so the centre is the step).
TEST_F(MouseTest, PanStepsTheCentreInSinglePrecision) {
  work(9, 6);
  show(30.0f, 45.0f);
  MouseSettings.move_switch = 1;
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  ViewState.center = {0.0, 0.0, 0.0};
  send(WM_MOUSEMOVE, 523, 311, MK_LBUTTON | MK_RBUTTON);
  // A double that survives the round trip through float was held in single precision. The zero
  // check comes first because zero would pass the round trip without proving anything; the mouse
  // moves on both axes and the view is turned and tilted, so all three components must change.
  for (size_t a = 0; a < 3; ++a) {
    const double step = ViewState.center[a];
    EXPECT_NE(step, 0.0) << a;
    EXPECT_EQ(double(float(step)), step) << a;
  }
  send(WM_RBUTTONUP, 523, 311, MK_LBUTTON);
  send(WM_LBUTTONUP, 523, 311);
}

// W (zoom in) and M with the cursor off the work put the rotation centre at the cursor's
// point on the view plane: it comes to the view's centre, and a drag turns about it.
TEST_F(MouseTest, KeysOffTheWorkCentreOnTheCursorAndTheDragTurnsAboutIt) {
  // The key and the factor by which it multiplies the scale: W uses the expand rate, set to 5
  // below, while M recentres and leaves the scale as it is.
  for (const auto& [key, factor] : {std::pair{'W', 5.0}, std::pair{'M', 1.0}}) {
    SCOPED_TRACE(key);
    work(9, 6);
    show(30.0f, 45.0f);
    DefineSettings.expand_rate = 5.0;
    // The small 9 by 6 work lies around the middle of the view, so a point 20 pixels in from the
    // view's corner misses it. The pick below confirms this before the key is pressed.
    const int x = ViewSurface.view_rect.left + 20, y = ViewSurface.view_rect.top + 20;
    set_cursor_pos(window, x, y);
    int col = 0, row = 0;
    ASSERT_EQ(pick_node_under_cursor(window, col, row), 0);  // off the work
    double at[3];
    // This has to be read before the key: the key moves the centre and may change the scale, after
    // which the same pixel stands for another point.
    screen_to_view_plane(x, y, at);
    const double scale = ViewState.scale;
    on_main_key_down(window, uintptr_t(key), 0);
    EXPECT_DOUBLE_EQ(ViewState.scale, scale * factor);
    EXPECT_EQ(ViewState.center, (std::array<double, 3>{at[0], at[1], at[2]}));
    // The view centre is cut to whole pixels here for comparison with the 16-bit results of
    // project_point.
    const int16_t cx = int16_t(ViewSurface.center[0]), cy = int16_t(ViewSurface.center[1]);
    int16_t sx, sy, corner_x0, corner_y0;
    project_point(at[0], at[1], at[2], &sx, &sy);
    EXPECT_EQ(sx, cx);
    EXPECT_EQ(sy, cy);
    project_point(0.0, 0.0, 10.0, &corner_x0, &corner_y0);
    send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
    send(WM_MOUSEMOVE, 520, 300, MK_LBUTTON);
    send(WM_LBUTTONUP, 520, 300);
    restore_cursor(window, MainTimers.spin);
    EXPECT_EQ(DefineSettings.view_angle_a, 35.0f);  // two steps of 2.5 degrees
    project_point(at[0], at[1], at[2], &sx, &sy);
    EXPECT_EQ(sx, cx);
    EXPECT_EQ(sy, cy);
    int16_t corner_x1, corner_y1;
    project_point(0.0, 0.0, 10.0, &corner_x1, &corner_y1);
    // The centre point stays put even if no rotation takes place, so a corner of the work is
    // checked as well: it has to move, which proves that the view turned about the centre.
    EXPECT_NE(std::pair(corner_x1, corner_y1), std::pair(corner_x0, corner_y0));
    // The next pass calls work() again, so the grid of this pass is released first.
    free_work_grid();
  }
}

TEST_F(MouseTest, RightClicksSwapTurnAndPanWithRbuttonclick) {
  work(9, 6);
  show(30.0f, 45.0f);
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(MouseState.mode, 13);
  send(WM_RBUTTONUP, 500, 300, MK_LBUTTON);
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  // The first right press led from 11 to 13. That the second one leads back to 11 also shows that
  // the right release in between left the mode at 13; had it restored 11, this press would give 13
  // again.
  EXPECT_EQ(MouseState.mode, 11);
  send(WM_RBUTTONUP, 500, 300, MK_LBUTTON);
  send(WM_LBUTTONUP, 500, 300);
}

TEST_F(MouseTest, QuickReleaseSpins) {
  work(9, 6);
  show(30.0f, 45.0f);
  // The two sides of the limit: a release 74 ms after the last move starts the spin, one after 75
  // ms does not.
  for (int wait : {74, 75}) {
    SCOPED_TRACE(wait);
    // timer_set counts all settings in the log, so the spin timer of the first pass would
    // otherwise be counted in the second.
    SideEffects.timers.clear();
    send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
    send(WM_MOUSEMOVE, 510, 300, MK_LBUTTON);
    clock_advance_virtual(wait);
    send(WM_LBUTTONUP, 510, 300);
    EXPECT_EQ(timer_set(kTimerViewSpin, 10), wait < 75 ? 1 : 0);
    EXPECT_EQ(MouseState.cursor_override, wait < 75 ? 1 : 0);
    if (wait < 75) {
      // A click stops it.
      send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
      EXPECT_EQ(MouseState.cursor_override, 0);
      send(WM_LBUTTONUP, 500, 300);
    }
  }
}

TEST_F(MouseTest, WheelNotchesAndZoom) {
  // Notches are the delta divided by 120 and cut to a whole number, so 359 gives 2, but never less
  // than one in size: 60 gives 1. A delta of 0 falls on the negative side and gives -1. A second
  // argument of 1 reverses the sign.
  const struct { int delta, notches; } cases[] = {
      {120, 1}, {-120, -1}, {0, -1}, {60, 1}, {240, 2}, {359, 2}, {-360, -3}};
  for (const auto& c : cases) {
    EXPECT_EQ(wheel_notches(c.delta, 0), c.notches) << c.delta;
    EXPECT_EQ(wheel_notches(c.delta, 1), -c.notches) << c.delta;
  }
  work(9, 6);
  show(30.0f, 45.0f);
  const double scale = ViewState.scale;
  send(WM_MOUSEWHEEL, 500, 300, 0, 240);
  // Two notches in one message multiply the scale by 1.1 twice, hence 1.21.
  EXPECT_DOUBLE_EQ(ViewState.scale, scale * 1.21);
  send(WM_MOUSEWHEEL, 500, 300, 0, 120);
  // Two wheel messages have been handled by now, yet the log holds a single setting of the 100 ms
  // wheel timer.
  EXPECT_EQ(timer_set(kTimerWheel, 100), 1);
  EXPECT_EQ(MouseState.wheel_zoom, 1);
  ViewState.zoomed_out = 0;
  const double before = ViewState.scale;
  // Zero notches keep the scale but are still handled as zooming out: the flag cleared above is
  // set again.
  wheel_zoom(window, 0);
  EXPECT_EQ(ViewState.scale, before);
  EXPECT_EQ(ViewState.zoomed_out, 1);
}

TEST_F(MouseTest, LightDragStepsUpInTheViewPlane) {
  work(9, 6);
  show(315.0f, 45.0f);
  MouseState.mode = 14;
  // The light starts straight along Z, with both angles zero. The vector and the angles describe
  // the same direction, so they are set together.
  DefineSettings.light_vector = {0, 0, 1};
  ViewState.light_angles = {0, 0};
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  EXPECT_EQ(MouseState.light_drag, 1);
  send(WM_MOUSEMOVE, 500, 289, MK_LBUTTON);  // 11 px up: one step
  // Angle 0 is the azimuth and angle 1 the tilt away from Z. At 2.5 degrees of tilt the horizontal
  // part is sin 2.5 = 0.043619; turned to 135 degrees it gives -0.030844 and 0.030844, and Z is
  // cos 2.5 = 0.999048.
  EXPECT_NEAR(ViewState.light_angles[0], 135.0, 1e-4);
  EXPECT_NEAR(ViewState.light_angles[1], 2.5, 1e-4);
  EXPECT_NEAR(DefineSettings.light_vector[0], -0.030844, 1e-6);
  EXPECT_NEAR(DefineSettings.light_vector[1], 0.030844, 1e-6);
  EXPECT_NEAR(DefineSettings.light_vector[2], 0.999048, 1e-6);
  send(WM_MOUSEMOVE, 509, 289, MK_LBUTTON);  // a horizontal step: 2.5 degrees of azimuth
  EXPECT_NEAR(ViewState.light_angles[0], 137.5, 1e-4);
  send(WM_LBUTTONUP, 509, 289);
  EXPECT_EQ(MouseState.light_drag, 0);
  EXPECT_EQ(MouseState.mode, 14);
}

TEST_F(MouseTest, ZoomBox) {
  work(9, 6);
  show(30.0f, 45.0f);
  ZoomBox.active = 1;
  const double scale = ViewState.scale;
  send(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
  EXPECT_EQ(ZoomBox.anchored, 1);
  // A box 4 pixels wide and 50 high is too narrow to zoom to. The release leaves the scale alone
  // and keeps the box anchored at 300, 200, so the moves below go on stretching it from there.
  send(WM_MOUSEMOVE, 304, 250, MK_LBUTTON);
  send(WM_LBUTTONUP, 304, 250);
  EXPECT_EQ(ZoomBox.anchored, 1);
  EXPECT_EQ(ViewState.scale, scale);
  // The red box on the window; the next move puts the back buffer over the previous one.
  Surface* (*const saved)(void*) = ScreenSurfaceOf;
  // Screen drawing is directed to the window's own surface, so that the test can read back the
  // pixels of the box. The function pointer is global and is put back before the test goes on to
  // the zoom.
  ScreenSurfaceOf = get_window_surface;
  Surface* screen = get_window_surface(window);
  ASSERT_NE(screen, nullptr);
  const uint32_t red = ViewPens.red.pixel;
  send(WM_MOUSEMOVE, 400, 250, MK_LBUTTON);
  // The box spans 300, 200 to 400, 250, so 380, 200 lies on its top edge and 400, 230 on its right
  // edge. Neither is on the edge of the smaller box drawn next, which ends at 360, 240, while 340,
  // 200 is on its top edge.
  EXPECT_EQ(get_pixel(*screen, 380, 200), red);
  EXPECT_EQ(get_pixel(*screen, 400, 230), red);
  send(WM_MOUSEMOVE, 360, 240, MK_LBUTTON);
  EXPECT_NE(get_pixel(*screen, 380, 200), red);
  EXPECT_NE(get_pixel(*screen, 400, 230), red);
  EXPECT_EQ(get_pixel(*screen, 340, 200), red);
  ScreenSurfaceOf = saved;
  int col = -1, row = 0;
  // The node under the box centre is looked up before the release, because the zoom changes the
  // projection and the same pixel would then belong to another place.
  find_node_at_screen_point(350, 225, col, row);
  ASSERT_GE(col, 0);
  // The last move was to 360, 240, so the corner used for the zoom is the one of the release
  // itself: a box of 100 by 50 pixels with its centre at 350, 225.
  send(WM_LBUTTONUP, 400, 250);
  EXPECT_EQ(ZoomBox.active, 0);
  // The smaller of the two ratios is used so that the whole box fits into the view. The
  // whole-number quotients decide which side is used, but the factor itself keeps its fraction:
  // 9.2, not 9.
  EXPECT_DOUBLE_EQ(ViewState.scale, scale * 9.2);  // 920 / 100 = 9 < 753 / 50 = 15
  EXPECT_EQ(PickState.cursor.x, 350);
  EXPECT_EQ(PickState.cursor.y, 225);
  // Centred on the node found under the box centre.
  EXPECT_EQ(ViewState.center[0], col * WorkModel.pitch);
  EXPECT_EQ(ViewState.center[1], row * WorkModel.pitch);
  EXPECT_GE(side_effect_event_index("clip-cursor:off"), 0);
}

TEST_F(MouseTest, ZoomBoxCornerStaysInsideTheConfinedView) {
  work(9, 6);
  show(30.0f, 45.0f);
  const PanelRect& v = ViewSurface.view_rect;
  int x0 = v.left, y0 = v.top, x1 = v.right, y1 = v.bottom;
  // The cursor is confined in screen coordinates while the view rectangle is in client
  // coordinates, so both corners are converted.
  client_to_screen(window, x0, y0);
  client_to_screen(window, x1, y1);
  ZoomBox.active = 1;
  ZoomBox.clip_rect = Rect{x0, y0, x1, y1};
  clip_cursor(&ZoomBox.clip_rect);
  send(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
  send(WM_MOUSEMOVE, 2000, 2000, MK_LBUTTON);  // beyond the view: held at its edge
  // The right and bottom edges of the clip rectangle are exclusive, so the last position the
  // cursor can reach is one pixel before them.
  EXPECT_EQ(ZoomBox.current_x, v.right - 1);
  EXPECT_EQ(ZoomBox.current_y, v.bottom - 1);
  send(WM_LBUTTONUP, 2000, 2000);
  EXPECT_EQ(ZoomBox.active, 0);
  Rect r;
  // Finishing the zoom has to lift the confinement as well, or the mouse would stay locked in the
  // view.
  EXPECT_EQ(get_clip_cursor(r), 0);
}

TEST_F(MouseTest, PickFindsTheNodeAtEveryCachedPoint) {
  work(7, 5);
  for (const float* v : {(const float[]){30.0f, 45.0f}, (const float[]){200.0f, 60.0f},
                         (const float[]){300.0f, 20.0f}}) {
    show(v[0], v[1]);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 7; ++col) {
        const CanvasPoint p = screen_of(col, row);
        int c = -1, r = 0;
        find_node_at_screen_point(p.x, p.y, c, r);
        ASSERT_GE(c, 0) << col << "," << row;
        // In a tilted view several nodes may fall on the same pixel, so the pick may rightly
        // return a neighbour. The screen points are compared and not the column and row.
        const CanvasPoint q = screen_of(c, r);
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.y, p.y);
      }
  }
  // Both start from values other than the expected -1 and 0, which shows that a miss really writes
  // them.
  int c = 5, r = 5;
  find_node_at_screen_point(100, 300, c, r);  // over the panel
  EXPECT_EQ(c, -1);
  EXPECT_EQ(r, 0);
  // The skip flag: the next pick finds nothing, once.
  const CanvasPoint p = screen_of(3, 2);
  set_cursor_pos(window, p.x, p.y);
  PickState.skip_next_pick = 1;
  EXPECT_EQ(pick_node_under_cursor(window, c, r), 0);
  EXPECT_EQ(PickState.skip_next_pick, 0);
  EXPECT_EQ(pick_node_under_cursor(window, c, r), 1);
}

TEST_F(MouseTest, CellAcrossTheRightViewEdgeIsFound) {
  work(7, 5);
  show(0.0f, 0.0f);
  // Move the work so that its right column lies past the view's right edge.
  const CanvasPoint a = screen_of(5, 2), b = screen_of(6, 2);
  // The distance from the midpoint between columns 5 and 6 to the view's right edge. In plan view
  // X runs along the screen, so taking shift / scale off the centre moves the work right by that
  // many pixels, and the edge then cuts the last cell in half.
  const int shift = ViewSurface.view_rect.right - (a.x + b.x) / 2 + 0;
  ViewState.center[0] -= shift / ViewState.scale;
  // Changing the centre does not move the cached screen points by itself; they are projected again
  // before the pick uses them.
  project_work_grid();
  const CanvasPoint a2 = screen_of(5, 2);
  int c = -1, r = 0;
  find_node_at_screen_point(ViewSurface.view_rect.right - 1, a2.y, c, r);
  // The point lies about halfway between the two columns, so either one is a correct answer. What
  // matters is that a cell with its far side out of view is not skipped.
  EXPECT_GE(c, 5);
}

TEST_F(MouseTest, MeasuringRadiiDeltasAndThreePoints) {
  MouseState.mode = 1;
  // Places the cursor on a node and calls the picking function directly. The tests use a plan
  // view, where neighbouring nodes are well apart on the screen.
  auto pick = [&](int col, int row) {
    const CanvasPoint p = screen_of(col, row);
    set_cursor_pos(window, p.x, p.y);
    pick_work_point(window);
  };
  // Flat.
  work(21, 21);
  show(0.0f, 0.0f);
  pick(10, 10);
  // 10000 is the radius reported where there is no curvature to measure, here on a flat surface
  // and further below at a node without two neighbours.
  EXPECT_EQ(MeasureResult.radius_x, 10000.0);
  EXPECT_EQ(MeasureResult.radius_y, 10000.0);
  StrokeBuffer.count = 0;
  pick(0, 0);
  pick(10, 0);
  pick(0, 10);
  // The deltas run from the previous point to the latest: from (10, 0) to (0, 10) is -10 and 10, a
  // distance of sqrt(200) = 14.142. The three points form a right-angled triangle, so their circle
  // has half of that side as its radius, 7.071.
  EXPECT_NEAR(MeasureResult.delta_x, -10.0, 1e-9);
  EXPECT_NEAR(MeasureResult.delta_y, 10.0, 1e-9);
  EXPECT_NEAR(MeasureResult.delta_z, 0.0, 1e-9);
  EXPECT_NEAR(MeasureResult.distance, 14.1421356, 1e-7);
  EXPECT_NEAR(MeasureResult.radius_3pt, 7.0710678, 1e-7);
  EXPECT_EQ(StrokeBuffer.count, 3);
  pick(0, 10);  // the same node twice: one point
  EXPECT_EQ(StrokeBuffer.count, 3);
  pick(0, 15);
  pick(0, 20);  // collinear with the last two
  // The last three points are now (0, 10), (0, 15) and (0, 20). No circle passes through points on
  // a line, and 100000 is reported in its place.
  EXPECT_EQ(MeasureResult.radius_3pt, 100000.0);
  // The full buffer starts again without storing.
  StrokeBuffer.count = 10000;
  pick(5, 5);
  EXPECT_EQ(StrokeBuffer.count, 0);
  EXPECT_EQ(StrokeBuffer.last_col, -1);
  // A sphere cap of radius 50 and the bowl, node (10, 0) from the apex.
  for (int sign : {1, -1}) {
    free_work_grid();
    WorkModel = {};
    work(41, 21);
    for (int row = 0; row < 21; ++row)
      for (int col = 0; col < 41; ++col) {
        const double dx = col - 20, dy = row - 10;
        // The apex is at node (20, 10) with height 5. Sign 1 gives the cap falling away from it
        // and -1 the bowl rising from it.
        height(col, row) = float(sign * (std::sqrt(2500.0 - dx * dx - dy * dy) - 50.0) + 5.0);
      }
    show(0.0f, 0.0f);
    StrokeBuffer.count = 0;
    pick(30, 10);
    // Node (30, 10) lies 10 from the apex along X. The section along X passes through the apex and
    // has the full radius of 50. The one along Y is a circle of sqrt(2500 - 100) = 48.99, expected
    // as 49.0, so rounding is part of the result. A cap gives negative radii and a bowl positive
    // ones.
    EXPECT_NEAR(MeasureResult.radius_x, -50.0 * sign, 1e-9);
    EXPECT_NEAR(MeasureResult.radius_y, -49.0 * sign, 1e-9);
  }
  // Two columns: no neighbour on both sides along X.
  free_work_grid();
  WorkModel = {};
  work(2, 5);
  show(0.0f, 0.0f);
  pick(1, 2);
  EXPECT_EQ(MeasureResult.radius_x, 10000.0);
  // The Z-X solve of three points in one row.
  const float p1[3] = {0, 0, 0}, p2[3] = {5, 0, 5};
  const double p3[3] = {10, 0, 0};
  // The points lie on a half circle about (5, 0, 0), so the radius is 5. They share the same Y,
  // which leaves X and Z for the solution.
  EXPECT_NEAR(three_point_radius(p1, p2, p3), 5.0, 1e-12);
}

TEST_F(MouseTest, WatchNodesAndTheirKind) {
  work(7, 5);
  show(30.0f, 45.0f);
  height(3, 2) = 4.0f;
  for (int mode : {8, 9}) {
    MouseState.mode = mode;
    const CanvasPoint p = screen_of(3, 2);
    send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    // Nodes are numbered row by row, so column 3 of row 2 in a grid 7 wide has index 17.
    EXPECT_EQ(WatchNode.node_index, 2 * 7 + 3);
    EXPECT_EQ(WatchNode.pick_height, 4.0f);
    // Mode 8 starts with kind 1 and mode 9 with kind 2. A right press while the left button is
    // held swaps the kind, and first_cut_only follows the kind after the swap: 1 with kind 1, 0
    // with kind 2. The left release returns the kind to 0.
    EXPECT_EQ(MouseState.watch_kind, mode == 8 ? 1 : 2);
    send(WM_RBUTTONDOWN, p.x, p.y, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(MouseState.watch_kind, mode == 8 ? 2 : 1);
    EXPECT_EQ(MouseState.first_cut_only, mode == 8 ? 0 : 1);
    send(WM_RBUTTONUP, p.x, p.y, MK_LBUTTON);
    send(WM_LBUTTONUP, p.x, p.y);
    EXPECT_EQ(MouseState.watch_kind, 0);
  }
  send(WM_LBUTTONDOWN, 1000, 700, MK_LBUTTON);  // no node there: cleared
  // Indexes end at node_count - 1, so node_count + 1 can never be a real node and stands for no
  // node being watched.
  EXPECT_EQ(WatchNode.node_index, WorkModel.node_count + 1);
  send(WM_LBUTTONUP, 1000, 700);
}

TEST_F(MouseTest, NcSearchShowsTheLineThatCut) {
  work(7, 5);
  show(30.0f, 45.0f);
  {
    std::ofstream f(dir.path + "/p.nc", std::ios::binary);
    f << "O1\r\nG0X0\nG1X1\nG1X2\nG1 X3 Y4\r\nM30\n";
  }
  NcSelection.path = dir.path + "/p.nc";
  NcSelection.loaded = 1;
  MouseState.mode = 5;
  const struct { int line; int strip; const char* text; } cases[] = {
      {5, 6, "G1 X3 Y4"}, {0, 3, ""}, {99, 4, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WorkModel.line_numbers[2 * 7 + 3] = c.line;
    // Cleared for each case so that text left by the case before cannot pass for a result.
    CommandPanel.line_text.clear();
    const int64_t t0 = clock_ms();
    const CanvasPoint p = screen_of(3, 2);
    send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    send(WM_LBUTTONUP, p.x, p.y);
    EXPECT_EQ(CommandPanel.nc_strip_mode, c.strip);
    EXPECT_EQ(CommandPanel.line_text, c.text);
    if (c.strip == 6) {
      EXPECT_EQ(clock_ms() - t0, 400);  // the blink by the clock
    }
  }
  send(WM_LBUTTONDOWN, 1000, 700, MK_LBUTTON);  // outside the work
  EXPECT_EQ(CommandPanel.nc_strip_mode, 4);
  send(WM_LBUTTONUP, 1000, 700);
  // With "SOUND": the touch at the pick, then "pi" played to its end at the line and at
  // each of the two blinks; nothing for "Not Cut".
  DefineSettings.sound = 1;
  for (int line : {5, 0}) {
    SideEffects.sounds.clear();
    WorkModel.line_numbers[2 * 7 + 3] = line;
    const CanvasPoint p = screen_of(3, 2);
    send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    send(WM_LBUTTONUP, p.x, p.y);
    std::vector<std::string> played;
    for (const SoundRecord& r : SideEffects.sounds)
      if (r.what == "play") played.push_back(r.name + ":" + std::to_string(r.mode));
    EXPECT_EQ(played, line ? (std::vector<std::string>{"touch:0", "pi:2", "pi:2", "pi:2"})
                           : std::vector<std::string>{"touch:0"});
  }
  DefineSettings.sound = 0;
  char text[64];
  long offset = 0;
  ASSERT_EQ(fetch_nc_line(NcSelection.path.c_str(), 2, text, sizeof text, offset), 1);
  EXPECT_STREQ(text, "G0X0");
  EXPECT_EQ(offset, 4);
}

TEST_F(MouseTest, PopupDismissedSwallowsTheNextClick) {
  work(7, 5);
  show(30.0f, 45.0f);
  // A scripted choice of 0 stands for a menu closed without choosing. The popup_open flag stays
  // set afterwards, which is how the following left press is recognised as the one to swallow: it
  // clears the flag and starts no drag.
  SideEffects.scripted_popup_choices.push_back(0);
  send(WM_RBUTTONDOWN, 900, 100, MK_RBUTTON);
  send(WM_RBUTTONUP, 900, 100);
  EXPECT_EQ(MouseState.popup_open, 1);
  EXPECT_GE(side_effect_event_index("popup-menu"), 0);
  send(WM_LBUTTONDOWN, 900, 100, MK_LBUTTON);
  EXPECT_EQ(MouseState.popup_open, 0);
  EXPECT_EQ(MouseState.view_drag, 0);
  send(WM_LBUTTONUP, 900, 100);
  // A scripted choice arrives as its command.
  SideEffects.scripted_popup_choices.push_back(kCmdHandProbe);
  const auto commands = send(WM_RBUTTONDOWN, 900, 100, MK_RBUTTON);
  EXPECT_EQ(commands, (std::vector<uintptr_t>{kCmdHandProbe}));
}

TEST_F(MouseTest, PanelCellsAtTheirEdges) {
  const CommandPanelRecord& p = CommandPanel;
  const struct { const PanelRect* cell; unsigned command; } cases[] = {
      {&p.control_point_caption, kCmdControlPoint}, {&p.radius_offsets, kCmdRadiusOffsets},
      {&p.length_offsets, kCmdLengthOffsets},       {&p.work_coordinates, kCmdWorkCoordinates},
      {&p.work_caption, kCmdDefineWorkTwoPoints},   {&p.pitch, kCmdPitch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Left and top belong to a cell, right and bottom do not. The second click may land in a
    // neighbouring cell and yield that cell's command, so the check is just that it is not this
    // one's.
    auto got = send(WM_LBUTTONDOWN, c.cell->left, c.cell->top, MK_LBUTTON);
    send(WM_LBUTTONUP, c.cell->left, c.cell->top);
    EXPECT_EQ(got, (std::vector<uintptr_t>{c.command}));
    got = send(WM_LBUTTONDOWN, c.cell->right, c.cell->bottom, MK_LBUTTON);
    send(WM_LBUTTONUP, c.cell->right, c.cell->bottom);
    EXPECT_TRUE(got.empty() || got[0] != c.command);
  }
  // "None" twice from 3: kCmdNonStop then kCmdStopAtM00.
  RunState.stop_position_mode = 3;
  EXPECT_EQ(send(WM_LBUTTONDOWN, p.no_stop.left, p.no_stop.top, MK_LBUTTON),
            (std::vector<uintptr_t>{kCmdNonStop}));
  send(WM_LBUTTONUP, p.no_stop.left, p.no_stop.top);
  EXPECT_EQ(send(WM_LBUTTONDOWN, p.no_stop.left, p.no_stop.top, MK_LBUTTON),
            (std::vector<uintptr_t>{kCmdStopAtM00}));
  send(WM_LBUTTONUP, p.no_stop.left, p.no_stop.top);
  // The commands were collected and not run, so the stop mode was changed by the clicks
  // themselves: the second press chose its command from the mode left by the first.
  EXPECT_EQ(RunState.stop_position_mode, 1);
  const struct { const PanelRect* cell; unsigned command; } stops[] = {
      {&p.stop_m01, kCmdStopAtM01},
      {&p.single_block, kCmdSingleBlock},
      {&p.defined_stop, kCmdDefinedStop}};
  for (const auto& c : stops) {
    EXPECT_EQ(send(WM_LBUTTONDOWN, c.cell->left, c.cell->top, MK_LBUTTON),
              (std::vector<uintptr_t>{c.command}));
    send(WM_LBUTTONUP, c.cell->left, c.cell->top);
  }
  // The position and measure modes toggle.
  const int position = CommandPanel.position_mode;
  // The mode is 0 or 1, so 1 minus the old value is the other one, whichever state the panel was
  // in.
  send(WM_LBUTTONDOWN, p.position_axis[0].left, p.position_axis[0].top, MK_LBUTTON);
  send(WM_LBUTTONUP, p.position_axis[0].left, p.position_axis[0].top);
  EXPECT_EQ(CommandPanel.position_mode, 1 - position);
  // Jog X+ at 12.3456 with 1000 units: 12.347, timer 1 at 500 ms; the release kills it.
  ToolPosition = {12.3456, 0, 0};
  ControllerDef.unit_count = 1000;
  SideEffects.timers.clear();
  const PanelRect& j = p.jog_plus[0];
  // One pixel below the top, because the jog rows do not include their edges.
  send(WM_LBUTTONDOWN, j.left, j.top + 1, MK_LBUTTON);
  // The position is first rounded to the machine's unit and then moved by one unit: 12.3456 * 1000
  // rounds to 12346, plus 1 is 12347, or 12.347. Cutting off the fraction would give 12.346.
  EXPECT_NEAR(ToolPosition[0], 12.347, 1e-12);
  EXPECT_EQ(PanelRepeat.cell, 2);
  EXPECT_EQ(timer_set(kTimerJog, 500), 1);
  send(WM_LBUTTONUP, j.left, j.top + 1);
  EXPECT_EQ(PanelRepeat.cell, 0);
  EXPECT_EQ(get_capture(), nullptr);
  ASSERT_FALSE(SideEffects.timers.empty());
  EXPECT_TRUE(SideEffects.timers.back().kill);
  // On the row's top edge (rows strictly between): no coordinate changes, no repetition.
  SideEffects.timers.clear();
  send(WM_LBUTTONDOWN, j.left, j.top, MK_LBUTTON);
  EXPECT_NEAR(ToolPosition[0], 12.347, 1e-12);
  EXPECT_EQ(timer_set(kTimerJog, 500), 0);
  send(WM_LBUTTONUP, j.left, j.top);
}

TEST_F(MouseTest, CursorOfTheMessageAndConfinement) {
  int x = 0, y = 0;
  // The message is injected but not dispatched: the position has to be known as soon as the
  // message is there.
  inject_mouse_message(window, WM_MOUSEMOVE, 321, 123, 0);
  ASSERT_EQ(get_cursor_pos(window, x, y), 1);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 123);
  int l = 140, t = 15;
  client_to_screen(window, l, t);
  Rect clip{l, t, l + 100, t + 100};
  clip_cursor(&clip);
  ASSERT_EQ(get_cursor_pos(window, x, y), 1);
  // The clip rectangle runs from 140, 15 to 240, 115 in client terms. The cursor at 321, 123 is
  // outside it and is pulled to the last pixel inside, 239, 114, one short of the exclusive edges.
  EXPECT_EQ(x, 239);
  EXPECT_EQ(y, 114);
  clip_cursor(nullptr);
  EXPECT_GE(side_effect_event_index("clip-cursor:off"), 0);
}

}  // namespace

namespace {

// The plug-in entries are plain function pointers and cannot carry state, so what they answer and
// what they were called with is kept in globals. These outlive a test, and each test that uses the
// entries sets the answers first.
int g_changed = 0;
float g_value = 2.5f;
std::vector<std::string> g_sync_log;

void test_get(float* d_geometry, float*, float*, float*, float* works, int32_t* changed) {
  d_geometry[0] = g_value;  // D01
  works[0] = 1.0f, works[1] = 2.0f, works[2] = 3.0f;  // G54
  *changed = g_changed;
  g_sync_log.push_back("GET");
}
void test_put(float*, float*, float*, float*, float* works, int32_t*) {
  g_sync_log.push_back("PUT " + std::to_string(works[0]) + " " + std::to_string(works[5]));
}

TEST_F(MouseTest, SyncCellsTakeOnlyFiniteOffsets) {
  // The stand-in entries' state, whichever test used them before.
  g_changed = 0;
  g_value = 2.5f;
  g_sync_log.clear();
  const std::string ctl = dir.path + "/t.ctl";
  const std::string original = "UNIT 1/1000\nMEMORY D01= 1.000000\n";
  auto write = [&] { std::ofstream(ctl, std::ios::binary) << original; };
  // Read in binary, so the comparison with the original covers line ends too.
  auto read = [&] {
    std::ifstream f(ctl, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  write();
  DefinitionFiles.ctl_path = ctl;
  const PanelRect& get = CommandPanel.sync_get;
  auto click = [&](const PanelRect& r) {
    send(WM_LBUTTONDOWN, r.left, r.top, MK_LBUTTON);
    send(WM_LBUTTONUP, r.left, r.top);
  };
  // No GET entry: no cell.
  click(get);
  // The click on the missing cell must not reach the null entry; the offset table staying zero
  // shows that nothing was fetched.
  EXPECT_EQ(WorkOffsets.table[1][0], 0.0);
  SyncPlugin.get = test_get;
  SyncPlugin.put = test_put;
  // Disabled: no cell either.
  SyncPlugin.enabled = 0;
  click(get);
  EXPECT_TRUE(g_sync_log.empty());
  SyncPlugin.enabled = 1;
  // Changed 0: taken, the controller file byte-identical.
  g_changed = 0;
  click(get);
  EXPECT_EQ(WorkOffsets.table[1][1], 2.0);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 2.5f);
  EXPECT_EQ(read(), original);
  // A NaN: nothing changes.
  WorkOffsets.table[1] = {};
  g_value = std::nanf("");
  g_changed = 1;
  click(get);
  EXPECT_EQ(WorkOffsets.table[1][1], 0.0);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 2.5f);
  EXPECT_EQ(read(), original);
  // Changed 1: the MEMORY lines are rewritten with the values.
  g_value = 4.0f;
  click(get);
  EXPECT_EQ(WorkOffsets.table[1][2], 3.0);
  // The D01 line held 1.000000 before, so finding 4.000000 in the file means that it was rewritten
  // with the fetched value.
  EXPECT_NE(read().find("4.000000"), std::string::npos) << read();
  // PUT hands the work offsets over as floats.
  WorkOffsets.table[1] = {7.25, 0, 0};
  WorkOffsets.table[2] = {0, 0, 8.5};
  click(CommandPanel.sync_put);
  ASSERT_FALSE(g_sync_log.empty());
  // 7.25 and 8.5 are exact in a float, so the conversion from double does not alter the logged
  // digits.
  EXPECT_EQ(g_sync_log.back(), "PUT 7.250000 8.500000");
  SyncPlugin = {};
}

}  // namespace

namespace {

// Whole file as bytes, used for copying plug-in libraries and for reading logs. A file that cannot
// be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The NC search through the test read plug-in and the test editor plug-in bound by
// load_plugins: the preview stops at the picked line (a block line 0 counting on from the
// one before), the strip shows that block, the editor jumps by line; a parked run's data
// are closed first and afterwards opened again and advanced to its line. With the
// built-in reader the editor gets the byte offset of the line.
TEST_F(MouseTest, NcSearchThroughTheReadPlugin) {
  TempDir plugins;
  // The libraries are copied into an empty folder of their own under the names the loader looks
  // for, so load_plugins finds exactly these two.
  for (const char* v : {"read_plain", "editor_plain"}) {
    const std::string base = v[0] == 'r' ? "qvread" : "qveditor";
    std::ofstream(plugins.file(base + ".so"), std::ios::binary)
        << slurp(std::string(QUARVE_TEST_PLUGINS) + "/" + v + "/" + v + ".so");
  }
  dir.write("log.txt", "");
  dir.write("script.txt",
            "PATH 1 0 0 0 10 0 0 0 17 0 0\nPATH 0 1 5 0 10 0 0 0 17 300 0\n"
            "PATH 0 1 5 5 8 0 0 0 17 300 0\nPATH 9 1 0 5 8 0 0 0 17 300 0\n");
  setenv("QVTEST_LOG", dir.file("log.txt").c_str(), 1);
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  dynlib_set_folders({plugins.path});
  load_plugins();
  ASSERT_EQ(ReadPluginTable.count, 1);
  ASSERT_NE(EditorHooks.jump2, nullptr);
  // Returns the calls logged since the last time and empties the log. The plug-in's name in front
  // of each entry is cut off, and suffix and colour queries are left out because the order of the
  // others is what is being tested.
  const auto calls = [&] {
    std::vector<std::string> out;
    std::istringstream in(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(in, l);)
      if (l.find("QVREADSUFFIX") == std::string::npos && l.find("PATHCOLOR") == std::string::npos)
        out.push_back(l.substr(l.find(' ') + 1));
    dir.write("log.txt", "");
    return out;
  };
  // Drops what loading the plug-ins has logged, so the first comparison begins with the click.
  calls();
  work(7, 5);
  show(30.0f, 45.0f);
  NcSelection.path = dir.file("p.tnc");
  NcSelection.loaded = 1;
  NcSelection.reader_slot = 0;
  EditorLink.linked = 1;
  MouseState.mode = 5;
  WorkModel.line_numbers[2 * 7 + 3] = 3;
  const CanvasPoint p = screen_of(3, 2);
  send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  send(WM_LBUTTONUP, p.x, p.y);
  const std::string open = "QVREADOPEN " + NcSelection.path;
  EXPECT_EQ(calls(), (std::vector<std::string>{open, "QVREADPATH 1", "QVREADPATH 2",
                                               "QVREADPATH 3", "QVREADCLOSE",
                                               "QVEDITORJUMP 3"}));
  EXPECT_EQ(CommandPanel.nc_strip_mode, 6);
  EXPECT_EQ(NcSourceState.preview_motion, kMotionLine);
  EXPECT_EQ(NcSourceState.preview_end, (std::array<double, 3>{5, 5, 8}));

  RunState.resumable = 1;
  NcSourceState.file_line = 2;
  send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  send(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(calls(), (std::vector<std::string>{"QVREADCLOSE", open, "QVREADPATH 1",
                                               "QVREADPATH 2", "QVREADPATH 3", "QVREADCLOSE",
                                               open, "QVREADPATH 1", "QVREADPATH 2",
                                               "QVEDITORJUMP 3"}));
  RunState.resumable = 0;
  // A line the data do not reach: "-", no jump.
  WorkModel.line_numbers[2 * 7 + 3] = 5;
  send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  send(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(CommandPanel.nc_strip_mode, 4);
  EXPECT_EQ(calls().back(), "QVREADCLOSE");

  // Slot -1 selects the built-in reader, for which the file has to exist.
  NcSelection.reader_slot = -1;
  NcSelection.path = dir.file("p.nc");
  dir.write("p.nc", "%\nG00 X0\r\nG01 X5. Y5.\n");
  WorkModel.line_numbers[2 * 7 + 3] = 3;
  send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  send(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(calls(), (std::vector<std::string>{"QVEDITORJUMP2 10"}));
  EXPECT_EQ(CommandPanel.line_text, "G01 X5. Y5.");
  // Plug-ins, search folder and environment belong to the process and not to the fixture, so they
  // are put back for the tests that follow.
  unload_plugins();
  dynlib_set_folders({});
  unsetenv("QVTEST_LOG");
  unsetenv("QVTEST_SCRIPT");
}

// The test sync plug-in: each machine-file NAME line asks GETNAME, whose answer switches
// the GET and PUT cells off and, at the next read, on again.
TEST_F(MouseTest, SyncGetNameClearingEnabledHidesTheCells) {
  TempDir plugins;
  std::ofstream(plugins.file("qvsync.so"), std::ios::binary)
      << slurp(std::string(QUARVE_TEST_PLUGINS) + "/sync_plain/sync_plain.so");
  dir.write("log.txt", "");
  setenv("QVTEST_LOG", dir.file("log.txt").c_str(), 1);
  // The variable names a file that does not exist yet; the loop below writes it before each read
  // of the machine file.
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  dynlib_set_folders({plugins.path});
  load_plugins();
  ASSERT_NE(SyncPlugin.get, nullptr);
  dir.write("m.mtl", "NAME= MILL 7\n");
  DefinitionFiles.mtl_path = dir.file("m.mtl");
  DefinitionFiles.ctl_path = dir.file("t.ctl");
  dir.write("t.ctl", "UNIT 1/1000\n");
  auto click = [&](const PanelRect& r) {
    send(WM_LBUTTONDOWN, r.left, r.top, MK_LBUTTON);
    send(WM_LBUTTONUP, r.left, r.top);
  };
  auto calls = [&] {
    const std::string log = slurp(dir.file("log.txt"));
    dir.write("log.txt", "");
    return log;
  };
  // Off comes first, so the second pass shows that a later answer brings the cells back and that
  // being switched off does not stop the name from being asked again.
  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled);
    dir.write("script.txt", "ENABLED " + std::to_string(enabled) + "\n");
    read_mtl_file();
    EXPECT_EQ(SyncPlugin.enabled, enabled);
    EXPECT_EQ(calls(), "qvsync QVSYNCGETNAME MILL 7\n");
    click(CommandPanel.sync_get);
    click(CommandPanel.sync_put);
    // With the cells off, the clicks must not reach the plug-in at all, so its log stays empty.
    EXPECT_EQ(calls(), enabled ? "qvsync QVSYNCGET\nqvsync QVSYNCPUT 3 1.5\n" : "");
  }
  unload_plugins();
  dynlib_set_folders({});
  unsetenv("QVTEST_LOG");
  unsetenv("QVTEST_SCRIPT");
}

}  // namespace

namespace {

TEST_F(MouseTest, RightPressNearTheWorkZeroShowsTheBasisPointDialog) {
  work(9, 6);
  show(30.0f, 45.0f);
  int16_t zx, zy;
  // The work zero is projected so that the press can be placed at an exact pixel distance from it.
  project_point(0.0, 0.0, 0.0, &zx, &zy);
  // The two sides of the limit: 19 pixels away the dialog opens, at 20 the ordinary popup menu
  // does. The two exclude each other.
  for (int d : {19, 20}) {
    SCOPED_TRACE(d);
    MouseState.popup_open = 0;
    send(WM_RBUTTONDOWN, zx + d, zy, MK_RBUTTON);
    EXPECT_EQ(MouseState.basis_point_open, d < 20 ? 1 : 0);
    EXPECT_EQ(MouseState.popup_open, d < 20 ? 0 : 1);
    if (d < 20) {
      // Dialog 225 from its template, its top-left corner at the cursor.
      void* dialog = MouseState.basis_point_dialog;
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(get_window_title(dialog), "制御基準点");
      int sx = zx + d, sy = zy;
      // Window rectangles are in screen coordinates, so the press point is converted before it is
      // compared with the dialog's corner.
      client_to_screen(window, sx, sy);
      Rect r;
      ASSERT_EQ(get_window_rect(dialog, r), 1);
      EXPECT_EQ(r.left, sx);
      EXPECT_EQ(r.top, sy);
      EXPECT_GT(r.width(), 0);
      EXPECT_TRUE(is_window_visible(dialog));
    }
    send(WM_RBUTTONUP, zx + d, zy);
    // The dialog lasts as long as the button is held; after the menu case the flag was 0 all
    // along.
    EXPECT_EQ(MouseState.basis_point_open, 0);
  }
}

TEST_F(MouseTest, RbuttondownHeldPansReleasedTurnsCtrlZooms) {
  work(9, 6);
  show(30.0f, 45.0f);
  MouseSettings.move_switch = 1;
  send(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(MouseState.mode, 13);
  send(WM_RBUTTONUP, 500, 300, MK_LBUTTON);
  EXPECT_EQ(MouseState.mode, 11);
  // From here Ctrl is down. The right release looks at it and goes to the zoom mode 12 where it
  // went to 11 before. The left release ends the drag and returns the mode to 11 in either case.
  MouseState.ctrl_down = 1;
  SideEffects.keys_down[VK_CONTROL] = 1;
  send(WM_RBUTTONDOWN, 500, 300, MK_LBUTTON | MK_RBUTTON);
  send(WM_RBUTTONUP, 500, 300, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(MouseState.mode, 12);
  send(WM_LBUTTONUP, 500, 300);
  SideEffects.keys_down[VK_CONTROL] = 0;
  EXPECT_EQ(MouseState.mode, 11);
}

}  // namespace

namespace {

// A pressed cell is drawn sunken with the label of the current language; the jog cell and
// the sync cells are drawn raised again at their release.
TEST_F(MouseTest, PressedCellsAreDrawnSunkenWithTheirLabels) {
  Surface* (*const saved)(void*) = ScreenSurfaceOf;
  ScreenSurfaceOf = get_window_surface;
  // With the recorder on, drawn cells are logged with rectangle, border and text, so the test can
  // check the order of drawing as well as the result.
  CanvasCellRecorder.on = 1;
  WorkModel.pitch = 0.5;
  SyncPlugin.get = test_get;
  SyncPlugin.put = test_put;
  SyncPlugin.enabled = 1;
  DefinitionFiles.ctl_path = dir.path + "/none.ctl";
  g_value = 1.0f;
  g_changed = 0;
  const CommandPanelRecord& p = CommandPanel;
  const struct {
    const PanelRect* cell;
    int english;
    const char* text;
    int released;  // the last drawing of the cell: -1 none after the press, else its border
  } cases[] = {
      {&p.control_point_caption, 1, "\tControl Point", -1},
      {&p.radius_offsets, 1, "\tD-Code", -1},
      {&p.radius_offsets, 0, "\t径補正値", -1},
      {&p.length_offsets, 1, "\tH-Code", -1},
      {&p.work_coordinates, 0, "\tﾜｰｸ座標", -1},
      {&p.work_caption, 1, "\tWork\t", -1},
      {&p.work_caption, 0, "\t被切削材\t", -1},
      {&p.pitch, 1, "\tPitch:0.500\t", -1},
      {&p.sync_get, 1, "\tGET", CELL_RAISED},
      {&p.sync_put, 1, "\tPUT", CELL_RAISED},
      {&p.jog_plus[1], 1, "\t+", CELL_RAISED},
      {&p.jog_minus[2], 1, "\t-", CELL_RAISED},
  };
  // Picks the recorded drawings of one cell by its exact rectangle, in the order they were made:
  // the first is the press and, if the cell is drawn again, the last is the release.
  auto drawn = [](const PanelRect& r) {
    std::vector<StatusCellRecord> out;
    for (const StatusCellRecord& c : CanvasCellRecorder.cells)
      if (c.rect.left == r.left && c.rect.top == r.top && c.rect.right == r.right &&
          c.rect.bottom == r.bottom)
        out.push_back(c);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AppState.english_ui = c.english;
    CanvasCellRecorder.cells.clear();
    // One pixel below the top, since the jog cells in the list do not react on their top edge.
    send(WM_LBUTTONDOWN, c.cell->left, c.cell->top + 1, MK_LBUTTON);
    send(WM_LBUTTONUP, c.cell->left, c.cell->top + 1);
    const auto cells = drawn(*c.cell);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().border, CELL_SUNKEN);
    EXPECT_EQ(cells.front().text, c.text);
    if (c.released >= 0) {
      EXPECT_EQ(cells.back().border, c.released);
      EXPECT_EQ(cells.back().text, c.text);
    } else {
      // These cells are drawn once, sunken, and the release adds no further drawing.
      EXPECT_EQ(cells.size(), 1u);
    }
  }
  // The panel shows GET and PUT only with their entries and the plug-in enabled.
  for (int enabled : {1, 0}) {
    SyncPlugin.enabled = enabled;
    CanvasCellRecorder.cells.clear();
    begin_screen_dc(window);
    draw_command_panel();
    end_screen_dc(window);
    // The flag doubles as the expected number of drawings: one when enabled, none when not.
    EXPECT_EQ(drawn(p.sync_get).size(), size_t(enabled));
    EXPECT_EQ(drawn(p.sync_put).size(), size_t(enabled));
  }
  CanvasCellRecorder = {};
  SyncPlugin = {};
  ScreenSurfaceOf = saved;
}

TEST_F(MouseTest, ControllerNameOpensTheDefinitionWithAnArgumentVector) {
  // The editor's path contains a space and the definition's name has spaces and a semicolon. If
  // the command went through a shell it would be split at these; passed as a program and one
  // argument, both arrive whole.
  const std::string editor = dir.path + "/ctl editor";
  { std::ofstream(editor) << "#!/bin/sh\n"; }
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  ExecEditorSettings.ctl_editor = editor;
  DefinitionFiles.ctl_path = dir.path + "/a b; rm -rf x.ctl";
  SideEffects.spawns.clear();
  const PanelRect& r = CommandPanel.controller_name;
  send(WM_LBUTTONDOWN, r.left, r.top, MK_LBUTTON);
  send(WM_LBUTTONUP, r.left, r.top);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, editor);
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{DefinitionFiles.ctl_path});
  send(WM_LBUTTONDOWN, r.right - 1, r.bottom, MK_LBUTTON);  // below the cell: missed
  send(WM_LBUTTONUP, r.right - 1, r.bottom);
  EXPECT_EQ(SideEffects.spawns.size(), 1u);
}

// A plain move gives the focus to the tool window while the cursor lies strictly inside it
// (with "VIEW_T"), else to the main window; not during a wheel zoom.
TEST_F(MouseTest, MovingOverTheToolWindowGivesItTheFocus) {
  WindowSpec tool_desc;
  tool_desc.class_name = "MouseTestTool";
  tool_desc.x = 1100, tool_desc.y = 100, tool_desc.width = 200, tool_desc.height = 150;
  void* tool = create_window(tool_desc);
  ASSERT_NE(tool, nullptr);
  AppWindows.tool_dialog = tool;
  Rect r;
  ASSERT_EQ(get_window_rect(tool, r), 1);
  int ox = 0, oy = 0;
  // The screen position of the client's origin. The tool window's rectangle is in screen
  // coordinates and send takes client ones, so this origin is subtracted from each point.
  client_to_screen(window, ox, oy);
  // An offset of 0 is on the window's left or top edge and still counts as outside; 1 is the first
  // position inside. With view_t at 0 the main window gets the focus even from inside.
  const struct { int view_t, dx, dy, wheel; bool tool; } cases[] = {
      {1, 1, 1, 0, true},  {1, 0, 1, 0, false}, {1, 1, 0, 0, false},
      {0, 1, 1, 0, false}, {1, 5, 5, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.view_t) + " " + std::to_string(c.dx));
    SaveSettings.view_t = c.view_t;
    // No window has the focus before the move, so the expected focus must come from this move and
    // not from the case before.
    set_focus(nullptr);
    send(WM_MOUSEMOVE, r.left + c.dx - ox, r.top + c.dy - oy);
    EXPECT_EQ(get_focus(), c.tool ? tool : window);
  }
  // The right and bottom edges are outside too.
  SaveSettings.view_t = 1;
  send(WM_MOUSEMOVE, r.right - ox, r.bottom - 1 - oy);
  EXPECT_EQ(get_focus(), window);
  // A wheel zoom in progress keeps the focus where it is.
  MouseState.wheel_zoom = 1;
  // The point is inside the tool window and would give it the focus; that the main window keeps it
  // shows the effect of the wheel zoom.
  send(WM_MOUSEMOVE, r.left + 1 - ox, r.top + 1 - oy);
  EXPECT_EQ(get_focus(), window);
  MouseState.wheel_zoom = 0;
  // The record is cleared before the window is destroyed, so it never refers to a window that is
  // gone.
  AppWindows.tool_dialog = nullptr;
  destroy_window(tool);
}

}  // namespace

namespace {

// GO resumes only a parked run that waits for nothing outside; ESC aborts it even while it
// waits for its wait file and leaves the exit code alone.
TEST_F(MouseTest, GoAndEscapeCells) {
  const PanelRect& go = CommandPanel.go;
  const PanelRect& esc = CommandPanel.escape;
  auto click = [&](const PanelRect& r) {
    auto commands = send(WM_LBUTTONDOWN, r.left, r.top, MK_LBUTTON);
    send(WM_LBUTTONUP, r.left, r.top);
    return commands;
  };
  RunState.run_mode = kRunSkip;
  RunState.resumable = 0;
  EXPECT_TRUE(click(go).empty());
  RunState.resumable = 1;
  RunState.external_wait = 1;
  EXPECT_TRUE(click(go).empty());
  // A refused GO must leave the run parked, so that it can still be resumed once the wait is over.
  EXPECT_EQ(RunState.resumable, 1);
  RunState.external_wait = 0;
  // The command is collected and not run, so the run is still parked afterwards and the ESC below
  // has something to abort.
  EXPECT_EQ(click(go), (std::vector<uintptr_t>{classic_run_command(kRunSkip)}));  // its mode's
  RunState.external_wait = 1;
  AppState.exit_code = 5;
  CommandLineRequest.exit_after_run = 1;
  // ESC posts no command: the run is ended at once by the click handler. The exit code is set to 5
  // beforehand, and with exit_after_run on, to show that an abort does not overwrite it.
  EXPECT_TRUE(click(esc).empty());
  EXPECT_EQ(RunState.resumable, 0);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(AppState.exit_code, 5);
  click(esc);  // nothing parked: nothing happens
  EXPECT_EQ(AppState.exit_code, 5);
  CommandLineRequest = {};
  AppState.exit_code = 0;
  RunState = {};
}

}  // namespace

namespace {

// GO and ESC are drawn pressed on the window as they are clicked, the stop-mode cells again
// after an abort, and the blink of a parked run on every tick of its timer; the window's
// context is given back after each.
TEST_F(MouseTest, GoEscapeAndTheBlinkAreDrawnOnTheWindow) {
  Surface* (*const saved)(void*) = ScreenSurfaceOf;
  ScreenSurfaceOf = get_window_surface;
  CanvasCellRecorder.on = 1;
  const PanelRect& go = CommandPanel.go;
  const PanelRect& esc = CommandPanel.escape;
  auto drawn = [](const PanelRect& r) {
    std::vector<StatusCellRecord> out;
    for (const StatusCellRecord& c : CanvasCellRecorder.cells)
      if (c.rect.left == r.left && c.rect.top == r.top && c.rect.right == r.right &&
          c.rect.bottom == r.bottom)
        out.push_back(c);
    return out;
  };
  auto click = [&](const PanelRect& r) {
    CanvasCellRecorder.cells.clear();
    send(WM_LBUTTONDOWN, r.left, r.top, MK_LBUTTON);
    send(WM_LBUTTONUP, r.left, r.top);
  };
  RunState.run_mode = kRunSkip;
  RunState.resumable = 1;
  MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
  // The blink: GO and ESC raised, with their labels and then without.
  for (int blink : {1, 0}) {
    CanvasCellRecorder.cells.clear();
    // The tick is handed over directly because send drops timer messages. Each one flips
    // pause_blink, from 0 to 1 with labels and then back to 0 without them.
    on_main_timer(window, kTimerPausedRun);
    EXPECT_EQ(RunState.pause_blink, blink);
    const auto cells = drawn(go);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].border, CELL_RAISED);
    EXPECT_EQ(cells[0].text, blink ? "\tGO" : "\t");
    EXPECT_EQ(drawn(esc).size(), 1u);
    // The handler takes the window's context for drawing; a null pointer afterwards shows that it
    // was given back.
    EXPECT_EQ(ViewSurface.window_dc, nullptr);
  }
  click(go);
  auto cells = drawn(go);
  // Pressing GO draws it once, sunken, and there is no raised drawing at the release.
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].border, CELL_SUNKEN);
  EXPECT_EQ(cells[0].text, "\tGO");
  EXPECT_EQ(ViewSurface.window_dc, nullptr);
  click(esc);
  cells = drawn(esc);
  // ESC is drawn twice: first sunken with its label, then again after the abort, when no parked
  // run is left and the label is blank. GO is drawn once in that same refresh.
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].border, CELL_SUNKEN);
  EXPECT_EQ(cells[0].text, "\tESC");
  EXPECT_EQ(cells[1].text, "\t ");  // no run to resume: blank
  EXPECT_EQ(drawn(go).size(), 1u);
  EXPECT_EQ(ViewSurface.window_dc, nullptr);
  CanvasCellRecorder = {};
  ScreenSurfaceOf = saved;
  RunState = {};
  // The timer handle was stored by this test and is not among the records that the fixture clears
  // itself.
  MainTimers = {};
}

}  // namespace
