// What the main window under Qt shows once a run has ended: the path of a result run (F5)
// drawn over the redrawn result when "PATH(RESULT)" is on, and after the rapid-move alarm of
// real machining the one tool put back at the start, the picture at the alarm gone.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/definition_loads.h"
#include "app/menu_commands.h"
#include "app/shell_services.h"
#include "config/definition_files.h"
#include "config/tool_table.h"
#include "engine/cut_workers.h"
#include "engine/outbound.h"
#include "engine/work_grid.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "records/view_draw.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "support/temp_dir.h"
#include "qt_job_fixture.h"
#include "view/gdi_resources.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_widgets.h"

namespace {

using qt_job::drain;

class QtRunEndView : public qt_job::JobWindowTest {
 protected:
  // The run command, every box it opens answered with its first button; then what the
  // window's messages bring.
  void run(unsigned command) {
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
          caption = box->windowTitle().toStdString();
          box->buttons()->buttons().front()->click();
        }
    });
    answer.start();
    send_message(main, WM_COMMAND, command, 0);
    answer.stop();
    ASSERT_EQ(RunState.run_mode, kRunIdle);
    QTest::qWait(20);
    drain();
  }
  // What the widget shows at (x, y) of the client area.
  uint32_t shown(const QImage& shot, int x, int y) const { return shot.pixel(x, y) | 0xFF000000u; }
  QImage grab() const { return view->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  std::string caption;
};

// F5 (and its fast version, F7) on the slot: with "PATH(RESULT)" on, the feed moves' path in
// the cut-path colour lies over the result the run's end has redrawn; with it off, the same
// places show the work.
TEST_F(QtRunEndView, TheResultRunsPathStaysOverTheResult) {
  select("slot.nc");
  const uint32_t feed = static_cast<const Pen*>(GdiResources.path_pens[6])->pixel;
  const std::array<double, 3> start = ToolPosition;
  const struct { unsigned command; int path; } cases[] = {
      {kCmdResultMachining, 1}, {kCmdResultMachining, 0},
      {kCmdFastResultMachining, 1}, {kCmdFastResultMachining, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " path " << c.path);
    const int path = c.path;
    DefineSettings.path_result = path;
    ToolPosition = start;
    run(c.command);
    ASSERT_EQ(RunState.end_reason, END_NORMAL);
    ASSERT_EQ(ViewState.redraw_all, 0);  // the result was redrawn
    const QImage shot = grab();
    // Points of the slot's cut "X24.2 F600" from at Y6.3, Z-1.2: the tool tip's path,
    // each looked for within a pixel of its projection.
    int with_path = 0;
    for (double x : {0.0, 6.0, 12.0, 18.0}) {
      int16_t sx = 0, sy = 0;
      project_point(x + WorkOffsets.total[0] - WorkModel.origin_x,
                    6.3 + WorkOffsets.total[1] - WorkModel.origin_y,
                    -1.2 + WorkOffsets.total[2] - CurrentTool.shift, &sx, &sy);
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) found |= shown(shot, sx + dx, sy + dy) == feed;
      with_path += found;
    }
    EXPECT_EQ(with_path, path ? 4 : 0);
  }
}

// Real machining of a rapid move into the work ends on the alarm with the tool put back at
// the machine start: the view shows the back buffer (the work with the alarm's cells, the
// background) everywhere but the one tool picture at the start and the axis gizmo.
TEST_F(QtRunEndView, AfterTheRapidAlarmOnlyThePutBackToolIsDrawn) {
  select("rapid.nc");
  // The work of the run fixtures, 30 x 20 x 10 at pitch 0.5; the tool starts above its far
  // corner, in view and away from the alarm's place (X-2.76 Y10.1 Z-2).
  WorkBox = {0.0, 0.0, -10.0, 30.0, 20.0, 0.0};
  DefineSettings.work_pitch = 0.5;
  CommandLineRequest.work_given = 1;
  send_message(main, WM_COMMAND, kCmdLoadWork, 0);
  CommandLineRequest.work_given = 0;
  ASSERT_EQ(WorkModel.nx, 61);
  ToolPosition = {25.0, 15.0, 10.0};
  drain();
  DefineSettings.basic_axis = 0;  // no origin axes or tool cross over the work
  ASSERT_EQ(DefineSettings.tool_display, 1);
  const std::array<double, 3> start = ToolPosition;
  run(kCmdRealMachining);
  ASSERT_EQ(RunState.end_reason, END_G00);
  EXPECT_EQ(caption, "The tool was dameged. (G00 interference)");
  EXPECT_EQ(ToolPosition, start);
  const QImage shot = grab();
  const Surface& back = ViewSurface.back_buffer;
  const PanelRect& v = ViewSurface.view_rect;
  const ToolBlitRectRecord tool = ToolBlitRect;  // the tool drawn last: the one at the start
  const int gizmo_x = CommandPanel.background.right + 40;
  const int gizmo_y = CommandPanel.background.bottom - 40;
  int in_tool = 0, elsewhere = 0;
  for (int y = v.top; y < v.bottom; ++y)
    for (int x = v.left; x < v.right; ++x) {
      if (shown(shot, x, y) == back.pixels[size_t(y) * size_t(back.width) + size_t(x)]) continue;
      const bool at_tool =
          x >= tool.min_x && x <= tool.max_x + 1 && y >= tool.min_y && y <= tool.max_y + 2;
      const bool at_gizmo = std::abs(x - gizmo_x) <= 45 && std::abs(y - gizmo_y) <= 45;
      if (at_tool) ++in_tool;
      else if (!at_gizmo) ++elsewhere;
    }
  EXPECT_GT(in_tool, 50);
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
