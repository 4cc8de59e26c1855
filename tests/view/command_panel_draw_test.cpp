// The command panel's cells as drawn: rectangles, texts and borders in both languages, the
// stop and go cells by the run's state, the position cells of the moving axes, the formats.
#include <map>
#include <string>

#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"
#include "view/command_panel.h"
#include "view/view_fixture.h"

namespace {

class CommandPanelDrawTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    create_surface(window, 800, 600);
    ViewSurface.window_dc = &window;
    CanvasCellRecorder.on = 1;
  }
  // The last text and border drawn in each rectangle, keyed "left,top".
  static std::map<std::string, std::pair<std::string, int>> cells() {
    std::map<std::string, std::pair<std::string, int>> out;
    for (const StatusCellRecord& c : CanvasCellRecorder.cells)
      out[std::to_string(c.rect.left) + "," + std::to_string(c.rect.top)] = {c.text, c.border};
    return out;
  }
  Surface window;
};

TEST_F(CommandPanelDrawTest, CellsInBothLanguages) {
  struct Row {
    const char* at;
    const char* en;
    const char* ja;
    int border;
  } rows[] = {
      {"0,0", "", "", CELL_RAISED},
      {"5,22", "\tControl Point", "\t制御点座標値", CELL_RAISED},
      {"5,37", "\t+", "\t+", CELL_RAISED},
      {"20,67", "\t-", "\t-", CELL_RAISED},
      {"35,52", "\tY", "\tY", CELL_SUNKEN},
      {"65,37", "\t\t    0.000", "\t\t    0.000", CELL_SUNKEN},
      {"5,82", "\tD-Code", "\t径補正値", CELL_RAISED},
      {"70,82", "\tH-Code", "\t長補正値", CELL_RAISED},
      {"5,97", "\tWorkpiece", "\tﾜｰｸ座標", CELL_RAISED},
      {"5,117", "\tM01", "\tM01", CELL_RAISED},
      {"48,117", "\tSingle", "\tｼﾝｸﾞﾙ", CELL_RAISED},
      {"91,117", "\tDefine", "\t指定", CELL_RAISED},
      {"5,132", "\tNone", "\tﾉﾝｽﾄｯﾌﾟ", CELL_SUNKEN},
      {"55,132", "\t ", "\t ", CELL_SUNKEN},
      {"95,132", "\t ", "\t ", CELL_SUNKEN},
      {"5,150", "\tMeasured Data", "\t計測位置のデータ", CELL_NO_BORDER},
      {"5,165", "\tCount", "\t点数", CELL_SUNKEN},
      {"65,165", "\t\t    0", "\t\t    0", CELL_SUNKEN},
      {"5,180", "\tXw", "\tXw", CELL_SUNKEN},
      {"65,180", "\t-", "\t-", CELL_SUNKEN},
      {"5,225", "\tDelta-X", "\tX増分", CELL_SUNKEN},
      {"5,315", "\tR(3PT)", "\tR値(3PT)", CELL_SUNKEN},
      {"65,315", "\t-", "\t-", CELL_SUNKEN},
      {"5,333", "\tWork\t", "\t被切削材\t", CELL_RAISED},
      {"65,333", "\tPitch:1.000\t", "\t精度:1.000\t", CELL_RAISED},
      {"5,423", "\tMin-Z", "\t最小Ｚ値", CELL_SUNKEN},
      {"65,348", "\tundefined", "\tundefined", CELL_SUNKEN},
  };
  WorkModel.pitch = 1.0;
  for (int english : {1, 0}) {
    AppState.english_ui = english;
    CanvasCellRecorder.cells.clear();
    draw_command_panel();
    const auto drawn = cells();
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.at) + (english ? " en" : " ja"));
      ASSERT_TRUE(drawn.count(r.at));
      EXPECT_EQ(drawn.at(r.at).first, english ? r.en : r.ja);
      EXPECT_EQ(drawn.at(r.at).second, r.border);
    }
  }
  EXPECT_EQ(CommandPanel.background.bottom, 600);
  // Machine coordinates, 1/100 mm, a measured point in work coordinates off.
  AppState.english_ui = 1;
  CommandPanel.position_mode = 0;
  CommandPanel.measure_mode = 0;
  ControllerDef.unit_count = 100;
  ToolPosition = {1.5, 0, 0};
  WorkOffsets.total = {10, 0, 0};
  StrokeBuffer.count = 1;
  StrokeBuffer.points = {2.0f, 3.0f, 4.0f};
  MeasureResult.radius_x = 10000.0;
  MeasureResult.radius_3pt = 0.0;
  WorkModel.state = 1;
  WorkModel.max_x = 12.346;
  CanvasCellRecorder.cells.clear();
  draw_command_panel();
  const auto drawn = cells();
  EXPECT_EQ(drawn.at("35,37").first, "\tXm");
  EXPECT_EQ(drawn.at("65,37").first, "\t\t   11.50");
  EXPECT_EQ(drawn.at("5,180").first, "\tXm");
  EXPECT_EQ(drawn.at("65,180").first, "\t\t   12.00");
  EXPECT_EQ(drawn.at("65,285").first, "\t*PLANE*");
  EXPECT_EQ(drawn.at("65,315").first, "\t-");
  EXPECT_EQ(drawn.at("65,348").first, "\t\t   12.35");
  // A tiny negative difference shows as zero.
  CanvasCellRecorder.cells.clear();
  draw_difference_cells(0, -0.000003f, 1.0f);
  EXPECT_EQ(cells().at("65,255").first, "\t\t   0.00000");
}

TEST_F(CommandPanelDrawTest, GoAndEscapeByTheRunAndPositionCellsOfMovingAxes) {
  struct Case {
    int resumable, blink, external;
    const char* go;
    int border;  // -1: not drawn
  } cases[] = {
      {1, 1, 0, "\tGO", CELL_RAISED}, {1, 0, 0, "\t", CELL_RAISED},
      {1, 1, 1, "", -1},              {0, 1, 0, "\t ", CELL_SUNKEN},
  };
  for (const Case& c : cases) {
    RunState.resumable = c.resumable, RunState.pause_blink = c.blink;
    RunState.external_wait = c.external;
    RunState.stop_position_mode = 1;
    CanvasCellRecorder.cells.clear();
    draw_stop_mode_cells();
    const auto drawn = cells();
    for (const char* stop : {"5,117", "48,117", "91,117", "5,132"})
      EXPECT_EQ(drawn.at(stop).second, CELL_RAISED);  // stop mode 1: all raised
    if (c.border < 0) {
      EXPECT_FALSE(drawn.count("55,132"));
      continue;
    }
    EXPECT_EQ(drawn.at("55,132").first, c.go);
    EXPECT_EQ(drawn.at("55,132").second, c.border);
  }
  PathMove.start = {0, 0, 5};
  PathMove.end = {3, 0, 5};
  CanvasCellRecorder.cells.clear();
  draw_position_cells(0);
  ASSERT_EQ(CanvasCellRecorder.cells.size(), 1u);
  EXPECT_EQ(CanvasCellRecorder.cells[0].rect.top, 37);  // X only
  CanvasCellRecorder.cells.clear();
  draw_position_cells(1);
  EXPECT_EQ(CanvasCellRecorder.cells.size(), 3u);
  AppState.batch_mode = 1;
  CanvasCellRecorder.cells.clear();
  draw_command_panel();
  EXPECT_TRUE(CanvasCellRecorder.cells.empty());
}

}  // namespace
