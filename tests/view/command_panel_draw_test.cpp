// The command panel's cells as drawn: rectangles, texts and borders in both languages, the
// stop and go cells by the run's state, the position cells of the moving axes, the formats,
// the "Work" cell drawn on its own context.
#include <map>
#include <string>

#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"
#include "platform/window.h"
#include "view/command_panel.h"
#include "view/view_fixture.h"

namespace {

// Gives each test a window surface and switches the cell recorder on, so that the tests compare
// recorded rectangles, texts and borders instead of pixels. The 800 x 600 size comes back in the
// expectations: the background's bottom at 600 and the NC strip's right edge at 800.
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
    // Assignment lets a later cell replace an earlier one at the same corner. Right and bottom are
    // not part of the key, so tests on a cell's size, the number of cells or their order read the
    // recorder's list directly.
    for (const StatusCellRecord& c : CanvasCellRecorder.cells)
      out[std::to_string(c.rect.left) + "," + std::to_string(c.rect.top)] = {c.text, c.border};
    return out;
  }
  Surface window;
};

TEST_F(CommandPanelDrawTest, CellsInBothLanguages) {
  // Each row names a cell by its key in cells() and the text wanted in each language; the border
  // is the same in both. The tabs belong to the text and must match too. Cells drawn but not
  // listed here do not fail the test.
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
    // The recorder adds to its list with each drawing. Without this, a cell missing from the
    // second language's pass would still be found from the first.
    CanvasCellRecorder.cells.clear();
    draw_command_panel();
    const auto drawn = cells();
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.at) + (english ? " en" : " ja"));
      // Ends the test on a missing cell, before at() below would throw for the unknown key.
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
  // The position and the measured point are given without the work offset, and the machine values
  // add it: 1.5 + 10 shows as 11.50 and 2 + 10 as 12.00. A unit_count of 100 goes with two
  // decimals.
  ToolPosition = {1.5, 0, 0};
  WorkOffsets.total = {10, 0, 0};
  StrokeBuffer.count = 1;
  StrokeBuffer.points = {2.0f, 3.0f, 4.0f};
  // The two radius cells show something other than a number here: 10000 reads "*PLANE*" and 0
  // reads "-".
  MeasureResult.radius_x = 10000.0;
  MeasureResult.radius_3pt = 0.0;
  // With the state at 1, the cell at "65,348" that read "undefined" above shows max_x, rounded to
  // two decimals without the offset: 12.346 becomes 12.35.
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
  // At five decimals -0.000003 rounds to zero, and plain formatting would keep the sign as
  // "-0.00000"; the text wanted has none.
  draw_difference_cells(0, -0.000003f, 1.0f);
  EXPECT_EQ(cells().at("65,255").first, "\t\t   0.00000");
}

TEST_F(CommandPanelDrawTest, GoAndEscapeByTheRunAndPositionCellsOfMovingAxes) {
  // What the cell at "55,132" shows by the run's state. While the run is resumable, the blink
  // switches between "GO" and an empty text, and the cell stays raised in both phases. An external
  // wait leaves the cell out altogether, and a run that is not resumable gives a sunken blank even
  // with the blink on.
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
    // There is no entry to look up in this case, so the checks below are skipped.
    if (c.border < 0) {
      EXPECT_FALSE(drawn.count("55,132"));
      continue;
    }
    EXPECT_EQ(drawn.at("55,132").first, c.go);
    EXPECT_EQ(drawn.at("55,132").second, c.border);
  }
  // Start and end differ in X alone (0 to 3, while Y stays 0 and Z stays 5), so argument 0 draws
  // just the X row at top 37. Argument 1 draws all three rows whatever moves.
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

namespace {

// The NC information strip in every mode and both languages, what each mode resets, the
// read plug-in's blocks, and nothing drawn in batch mode.
TEST_F(CommandPanelDrawTest, NcStripModesInBothLanguages) {
  struct Row {
    int mode;
    const char *first_en, *first_ja, *second_en, *second_ja;
    int program_line, search_line;  // after the drawing (before: 7 and -12)
  } rows[] = {
      {0, "\tNcdata\t", "\tNCﾃﾞｰﾀ\t", "- Not Selected -", "- 未選択 -", 7, -12},
      {1, "\tNcdata\t", "\tNCﾃﾞｰﾀ\t", "/nc/part.nc", "/nc/part.nc", 1, 0},
      {2, "\t7", "\t7", "G01 X10. Y5.", "G01 X10. Y5.", 7, 0},
      {3, "\tNcdata\t", "\tNCﾃﾞｰﾀ\t", "Not Cut", "そこは選択中のNCデータで切削されていません", 7,
       -12},
      {4, "\tNcdata\t", "\tNCﾃﾞｰﾀ\t", "-", "-", 7, 0},
      {5, "", "", "", "", 7, -12},
      {6, "\t12", "\t12", "G01 X10. Y5.", "G01 X10. Y5.", 7, -12},
  };
  NcSelection.path = "/nc/part.nc";
  CommandPanel.line_text = "G01 X10. Y5.";
  for (int english : {1, 0}) {
    AppState.english_ui = english;
    for (const Row& r : rows) {
      SCOPED_TRACE(std::to_string(r.mode) + (english ? " en" : " ja"));
      CommandPanel.nc_strip_mode = r.mode;
      // Set again for each row because the drawing itself changes them: after mode 1 the next row
      // would otherwise start from 1 and 0.
      NcSourceState.program_line = 7;
      NcSourceState.search_line = -12;
      CanvasCellRecorder.cells.clear();
      draw_nc_info_cells();
      // Both cells are drawn in every mode, even in mode 5 where their texts are empty. They meet
      // at x = 220.
      ASSERT_EQ(CanvasCellRecorder.cells.size(), 2u);
      const StatusCellRecord& a = CanvasCellRecorder.cells[0];
      const StatusCellRecord& b = CanvasCellRecorder.cells[1];
      EXPECT_EQ(a.rect.left, 140);
      EXPECT_EQ(a.rect.right, 220);
      EXPECT_EQ(b.rect.left, 220);
      EXPECT_EQ(a.rect.bottom, 15);
      EXPECT_EQ(a.text, english ? r.first_en : r.first_ja);
      EXPECT_EQ(b.text, english ? r.second_en : r.second_ja);
      EXPECT_EQ(NcSourceState.program_line, r.program_line);
      EXPECT_EQ(NcSourceState.search_line, r.search_line);
    }
  }

  // The whole panel ends with the strip, its second cell to the client's right edge.
  CommandPanel.nc_strip_mode = 0;
  CanvasCellRecorder.cells.clear();
  draw_command_panel();
  ASSERT_GE(CanvasCellRecorder.cells.size(), 2u);
  const StatusCellRecord& last = CanvasCellRecorder.cells.back();
  EXPECT_EQ(last.rect.left, 220);
  EXPECT_EQ(last.rect.right, 800);
  // The language is still Japanese from the last pass of the loop above.
  EXPECT_EQ(last.text, "- 未選択 -");

  // A read plug-in's block: the one being run, else the one the preview read.
  struct Block {
    int motion;
    const char* text;
  } blocks[] = {
      {kMotionRapid, "RAPID: X    1.000 Y   -2.500 Z   30.000 F  600.000"},
      {kMotionLine, "LINE: X    1.000 Y   -2.500 Z   30.000 F  600.000"},
      {kMotionClockwise, "ARC(CW): X    1.000 Y   -2.500 Z   30.000 F  600.000"},
      {kMotionCounterClockwise, "ARC(CCW): X    1.000 Y   -2.500 Z   30.000 F  600.000"},
      {kMotionPluginToolChange + 5, "OTHER: X    1.000 Y   -2.500 Z   30.000 F  600.000"},
  };
  // With slot 0 the strip shows a block formatted from the plug-in's values instead of line_text,
  // which still holds "G01 X10. Y5.".
  NcSelection.reader_slot = 0;
  // The run's block and the preview's get the same end point, so one expected text serves both
  // drawings below. The last entry of the table uses a motion value beyond the named ones to reach
  // the "OTHER" label.
  ReadPluginPath.end[0] = 1.0, ReadPluginPath.end[1] = -2.5, ReadPluginPath.end[2] = 30.0;
  ReadPluginPath.feed = 600.0;
  NcSourceState.preview_end = {1.0, -2.5, 30.0};
  for (const Block& k : blocks) {
    SCOPED_TRACE(k.motion);
    ReadPluginPath.motion = k.motion;
    NcSourceState.preview_motion = k.motion;
    // In a result run, strip mode 2 shows the block in ReadPluginPath.
    RunState.run_mode = kRunResult;
    CommandPanel.nc_strip_mode = 2;
    CanvasCellRecorder.cells.clear();
    draw_nc_info_cells();
    EXPECT_EQ(CanvasCellRecorder.cells.at(1).text, k.text);
    // When idle, strip mode 6 shows the preview's block. ReadPluginPath is set to rapid first, so
    // a line or arc block would read "RAPID" if the motion came from the wrong source.
    RunState.run_mode = kRunIdle;
    ReadPluginPath.motion = kMotionRapid;  // not the one shown before a run
    CommandPanel.nc_strip_mode = 6;
    CanvasCellRecorder.cells.clear();
    draw_nc_info_cells();
    EXPECT_EQ(CanvasCellRecorder.cells.at(1).text, k.text);
  }
  // Coordinates of any size are shown whole.
  NcSourceState.preview_end = {1e300, 0.0, 0.0};
  // Run mode idle and strip mode 6 are left from the last block, so preview_end is what gets
  // drawn. 1e300 has 301 digits before the point, so a text of 300 characters or fewer would have
  // been cut.
  CanvasCellRecorder.cells.clear();
  draw_nc_info_cells();
  EXPECT_GT(CanvasCellRecorder.cells.at(1).text.size(), 300u);

  // Batch mode draws nothing; the resets still hold.
  AppState.batch_mode = 1;
  // Mode 1 is the one that puts the program line to 1, so the 9 below turning into 1 shows that
  // the reset does not depend on drawing.
  CommandPanel.nc_strip_mode = 1;
  NcSourceState.program_line = 9;
  CanvasCellRecorder.cells.clear();
  draw_nc_info_cells();
  EXPECT_TRUE(CanvasCellRecorder.cells.empty());
  EXPECT_EQ(NcSourceState.program_line, 1);
}

// The dialog cells redrawn raised with their labels, the pitch filled in.
TEST_F(CommandPanelDrawTest, DialogCellsRedrawnRaised) {
  struct Row {
    int cell;
    const char* at;
    const char *en, *ja;
  } rows[] = {
      {kPanelCellPitch, "65,333", "\tPitch:0.250\t", "\t精度:0.250\t"},
      {kPanelCellControlPoint, "5,22", "\tControl Point", "\t制御点座標値"},
      {kPanelCellDCodes, "5,82", "\tD-Code", "\t径補正値"},
      {kPanelCellHCodes, "70,82", "\tH-Code", "\t長補正値"},
      {kPanelCellWorkCoordinates, "5,97", "\tWorkpiece", "\tﾜｰｸ座標"},
  };
  WorkModel.pitch = 0.25;
  for (int english : {1, 0}) {
    AppState.english_ui = english;
    for (const Row& r : rows) {
      SCOPED_TRACE(r.at);
      CanvasCellRecorder.cells.clear();
      draw_panel_button_cell(r.cell);
      // Exactly one cell: a redraw of one button must not touch its neighbours.
      ASSERT_EQ(CanvasCellRecorder.cells.size(), 1u);
      const auto drawn = cells();
      ASSERT_TRUE(drawn.count(r.at));
      EXPECT_EQ(drawn.at(r.at).first, english ? r.en : r.ja);
      EXPECT_EQ(drawn.at(r.at).second, CELL_RAISED);
    }
  }
  CanvasCellRecorder.cells.clear();
  // 0 is not the number of a button cell, and such a number draws nothing.
  draw_panel_button_cell(0);
  EXPECT_TRUE(CanvasCellRecorder.cells.empty());
}

// The "Work" cell after a work definition: drawn raised on the context in use, else on one
// taken from the main window and given back; nothing in batch mode.
TEST_F(CommandPanelDrawTest, WorkCellOnTheContextInUseOrItsOwn) {
  // A constant pointer to a function that takes a void* and returns a Surface*. The hook is shared
  // by the whole program, so its old value is kept here and put back at the end of the test; in
  // between, the window created below supplies its own surface.
  Surface* (*const saved)(void*) = ScreenSurfaceOf;
  ScreenSurfaceOf = get_window_surface;
  WindowSpec window_desc;
  window_desc.class_name = "PANEL";
  void* main = create_window(window_desc);
  ASSERT_NE(main, nullptr);
  struct Row {
    bool context, batch;
    int english;
    const char* text;  // nullptr: nothing drawn
  } rows[] = {{true, false, 1, "\tWork\t"},
              {true, false, 0, "\t被切削材\t"},
              {false, false, 1, "\tWork\t"},
              {false, true, 1, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.context ? "context" : "own") + (r.batch ? " batch" : ""));
    AppState.english_ui = r.english;
    AppState.batch_mode = r.batch ? 1 : 0;
    // A null context makes draw_work_cell take one from the main window it is given.
    ViewSurface.window_dc = r.context ? &window : nullptr;
    CanvasCellRecorder.cells.clear();
    draw_work_cell(main);
    if (!r.text) {
      EXPECT_TRUE(CanvasCellRecorder.cells.empty());
    } else {
      ASSERT_EQ(CanvasCellRecorder.cells.size(), 1u);
      const auto drawn = cells();
      ASSERT_TRUE(drawn.count("5,333"));
      EXPECT_EQ(drawn.at("5,333").first, r.text);
      EXPECT_EQ(drawn.at("5,333").second, CELL_RAISED);
    }
    // The pointer must be as it was before the call: the fixture's surface if that was in use,
    // null if the function took its own.
    EXPECT_EQ(ViewSurface.window_dc, r.context ? &window : nullptr);
  }
  // The last row leaves batch mode on.
  AppState.batch_mode = 0;
  destroy_window(main);
  ScreenSurfaceOf = saved;
}

}  // namespace
