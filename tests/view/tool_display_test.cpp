// The tool display's drawing: the silhouette's pixels and point lists, the parameter lines
// and the title, and the magazine strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "records/config_defs.h"
#include "records/engine_cut.h"
#include "records/plugin.h"
#include "records/run.h"
#include "view/interface_labels.h"
#include "view/tool_display.h"
#include "view/view_fixture.h"

namespace {

// Pockets 1 to 3 share diameter, length and holder, so their silhouettes differ only at the tip.
// Pockets 4 and 6 use LENGTH3, whose six values come back in the parameter lines as protrusion,
// neck, taper length, the two angles and shank diameter.
const char* const kTools =
    "I1\n"
    "MAGAZINE 1 FLAT 10,20\n LENGTH 50\n ARBOR 30,40\n"
    "MAGAZINE 2 BALL 10,20\n LENGTH 50\n ARBOR 30,40\n"
    "MAGAZINE 3 BULL 10,2,20\n LENGTH 50\n ARBOR 30,40\n"
    "MAGAZINE 4 BALL 10,25\n LENGTH3 60,20,10,5,30,16\n"
    "MAGAZINE 5 TAPERBALL 3,10;0,30\n LENGTH 50\n"
    "MAGAZINE 6 CUTTER 10,-1,0,2,20;4,10;14,25\n LENGTH3 60,20,10,5,30,16\n";

// Loads the table above into the global records, then draws one pocket at a time onto a private
// surface. Both helpers select the pocket first, because the drawing takes its tool, length and
// holder from CurrentTool.
class ToolDisplayTest : public ViewTest {
 public:
  // The file must be written and its path set before the load, which finds it through ttl_path.
  void SetUp() override {
    ViewTest::SetUp();
    dir.write("tools.ttl", kTools);
    DefinitionFiles.ttl_path = dir.path + "/tools.ttl";
    ASSERT_EQ(alloc_tool_table(), 1);
    ASSERT_EQ(load_tool_table(), 1);
    WorkModel.pitch = 1.0;
  }
  // These records are global, and the helpers leave their mode and labels behind, so they are
  // cleared before the next test.
  void TearDown() override {
    ToolWindowLayout = {};
    RunState = {};
    ToolParameterLabels = {};
    ViewTest::TearDown();
  }
  // The pocket's silhouette on a black surface of w x h over the whole surface.
  static Surface silhouette(int pocket, int mode, int w = 110, int h = 210) {
    ToolWindowLayout.mode = mode;
    set_current_tool(pocket, 0, 0.0);
    Surface s;
    create_surface(s, w, h, rgb(0, 0, 0));
    const CurrentToolRecord& c = CurrentTool;
    draw_tool_silhouette(s, {0, 0, w, h}, pocket, c.tool, c.length, c.arbor, 0.0f, 0);
    return s;
  }
  // Returns the drawn texts as "text@top", captured by the cell recorder rather than read from
  // pixels. The recorder is emptied first and is on only during the drawing, so no other cells get
  // in.
  static std::vector<std::string> lines(int pocket) {
    set_current_tool(pocket, 0, 0.0);
    Surface s;
    create_surface(s, 400, 200, rgb(0, 0, 0));
    CanvasCellRecorder = {};
    CanvasCellRecorder.on = 1;
    const CurrentToolRecord& c = CurrentTool;
    draw_tool_parameters(s, {128, 5, 288, 195}, pocket, c.tool, c.length, c.arbor);
    CanvasCellRecorder.on = 0;
    std::vector<std::string> out;
    for (const StatusCellRecord& cell : CanvasCellRecorder.cells)
      if (!cell.text.empty()) out.push_back(cell.text + "@" + std::to_string(cell.rect.top));
    return out;
  }
};

// The scale is 200 pixels over 90 mm (tool 50 plus holder 40), about 2.22. Around the axis at x =
// 55 the radius of 5 mm gives sides at 44 and 66, and the holder's 15 mm gives edges at 22 and 88.
// The tip is at y = 205 and the holder's base at about 94.
TEST_F(ToolDisplayTest, SilhouettePixelsOfFlatBallAndBull) {
  const uint32_t w = rgb(255, 255, 255), b = rgb(0, 0, 0);
  struct Px {
    int x, y;
  };
  // The points near the tip separate the shapes. The ball's arc point (8, 3) lands at (55 + 8, 205
  // - 3) = (63, 202), which is white for the ball alone.
  const Px at[] = {{60, 205}, {64, 205}, {66, 204}, {66, 203}, {63, 202}, {66, 200},
                   {66, 150}, {44, 150}, {55, 150}};
  const uint32_t flat[] = {w, w, w, w, b, w, w, w, b};
  const uint32_t ball[] = {b, b, b, b, w, b, w, w, b};
  const uint32_t bull[] = {w, w, b, w, b, w, w, w, b};
  const uint32_t* expected[] = {flat, ball, bull};
  for (int pocket = 1; pocket <= 3; ++pocket) {
    const Surface s = silhouette(pocket, 0);
    for (size_t k = 0; k < std::size(at); ++k)
      EXPECT_EQ(get_pixel(s, at[k].x, at[k].y), expected[pocket - 1][k])
          << "pocket " << pocket << " at " << at[k].x << "," << at[k].y;
    // The holder inside, black outside it.
    for (Px g : {Px{30, 50}, Px{80, 50}}) EXPECT_EQ(get_pixel(s, g.x, g.y), rgb(128, 128, 128));
    for (Px o : {Px{15, 50}, Px{95, 50}, Px{21, 50}, Px{89, 50}, Px{30, 96}})
      EXPECT_EQ(get_pixel(s, o.x, o.y), b) << o.x << "," << o.y;
    // The holder's edge pixels need only differ from black; their exact colour is left open.
    for (Px e : {Px{22, 50}, Px{88, 50}}) EXPECT_NE(get_pixel(s, e.x, e.y), b);
    // The sides reach the holder's base.
    EXPECT_EQ(get_pixel(s, 66, 95), w);
    EXPECT_EQ(get_pixel(s, 44, 95), w);
  }
}

// The arc is evaluated every 9 degrees, 11 times for a quarter, and rounded to pixels from the tip
// upward. At 18 degrees the ball's radius of 11.1 gives (3.4, 0.5), hence (3, 1). The bull's small
// radius rounds two evaluations onto their neighbours; repeats are dropped and 9 points remain.
TEST_F(ToolDisplayTest, CornerPointLists) {
  const double s = 200.0 / 90.0;
  ProfilePoint pts[kProfilePointsMax];
  set_current_tool(2, 0, 0.0);
  const std::vector<std::pair<int, int>> ball = {{0, 0}, {2, 0}, {3, 1}, {5, 1},  {7, 2}, {8, 3},
                                                 {9, 5}, {10, 6}, {11, 8}, {11, 9}, {11, 11}};
  int n = corner_arc_points(0, pts, s);
  ASSERT_EQ(n, int(ball.size()));
  for (int k = 0; k < n; ++k) EXPECT_EQ(std::make_pair(pts[k].x, pts[k].y), ball[size_t(k)]) << k;
  set_current_tool(3, 0, 0.0);
  const std::vector<std::pair<int, int>> bull = {{7, 0},  {8, 0},  {9, 0},  {9, 1}, {10, 1},
                                                 {10, 2}, {11, 2}, {11, 3}, {11, 4}};
  n = corner_arc_points(0, pts, s);
  ASSERT_EQ(n, int(bull.size()));
  for (int k = 0; k < n; ++k) EXPECT_EQ(std::make_pair(pts[k].x, pts[k].y), bull[size_t(k)]) << k;
  // A radius mill's circle has 41 evaluations; no radius gives no points.
  EXPECT_EQ(concave_corner_points(0.0, pts, s), 0);
  EXPECT_EQ(tslot_corner_points(-1.0, pts, s), 0);
  // Unlike the T-slot call above, a negative radius does give points here. At scale 10 the arc is
  // large enough that none of the 11 coincide.
  EXPECT_EQ(concave_corner_points(-2.0, pts, 10.0), 11);
}

// Each mode scales by something else. Mode 1 fits the 50 mm tool alone, 200 / 50 = 4, and leaves
// the holder out, so (30, 50) stays black. Mode 2 fits the diameter to the width, 100 / 10 = 10,
// which puts the side at 55 + 50.
TEST_F(ToolDisplayTest, SilhouetteModesAndDegenerateScales) {
  const uint32_t w = rgb(255, 255, 255), b = rgb(0, 0, 0);
  Surface s = silhouette(1, 1);  // s = 4: the side at 55 + 20
  EXPECT_EQ(get_pixel(s, 75, 150), w);
  EXPECT_EQ(get_pixel(s, 30, 50), b);
  s = silhouette(1, 2);  // s = 10
  EXPECT_EQ(get_pixel(s, 105, 150), w);
  // No room, or no width to scale: nothing at all.
  for (int mode : {0, 2}) {
    // A 10 x 10 surface has nothing left once the margins of 5 on each side are taken off.
    s = silhouette(1, mode, 10, 10);
    for (uint32_t p : s.pixels) ASSERT_EQ(p, b);
  }
  // Without diameter and holder there is no width to divide by. The edit lasts only for this test,
  // since SetUp loads the table again.
  ToolTable.tools[1].diameter = 0.0f;
  ToolTable.arbors[1].present = 0;
  s = silhouette(1, 2);
  for (uint32_t p : s.pixels) ASSERT_EQ(p, b);
  s = silhouette(1, 2, 10, 10);
  for (uint32_t p : s.pixels) ASSERT_EQ(p, b);
}

// Lines are 15 pixels apart from y = 5, and both languages must use the same rows and values.
TEST_F(ToolDisplayTest, ParameterLinesBothLanguages) {
  std::vector<std::string> ja = lines(4);
  const std::vector<std::string> ja_expected = {
      "直径= 10.00@5",  "有効= 25.00@20", "首下= 20.00@35", "Tp-L= 10.00@50",
      "Aang=  5.00@65", "Bang= 30.00@80", "Ｓ径= 16.00@95", "突出= 60.00@110"};
  EXPECT_EQ(ja, ja_expected);
  apply_message_file_labels(MessageFileTexts{});
  AppState.english_ui = 1;
  const std::vector<std::string> en = lines(4);
  const std::vector<std::string> en_expected = {
      "Dia = 10.00@5",  " H  = 25.00@20", " Lu = 20.00@35", " Lt = 10.00@50",
      "Aang=  5.00@65", "Bang= 30.00@80", " Ds = 16.00@95", "Len = 60.00@110"};
  EXPECT_EQ(en, en_expected);
  // A taper ball: its tip radius first, no diameter.
  const std::vector<std::string> taper = lines(5);
  ASSERT_FALSE(taper.empty());
  EXPECT_EQ(taper[0], "TopR=  3.00@5");
  for (const std::string& l : taper) EXPECT_EQ(l.find("Dia"), std::string::npos) << l;
  // Seven tool lines down to 95: of the length lines only the protrusion, at 110.
  const std::vector<std::string> cutter = lines(6);
  ASSERT_EQ(cutter.size(), 8u);
  EXPECT_EQ(cutter[7], "Len = 60.00@110");
  // This class's TearDown does not touch AppState, so the language is put back here.
  AppState.english_ui = 0;
}

// The holder's sections are listed from y = 5 like the tool's own lines, so they are searched for
// anywhere in the list instead of by index.
TEST_F(ToolDisplayTest, ExampleTableHolderLinesAndTitles) {
  DefinitionFiles.ttl_path = std::string(QUARVE_SOURCE_DIR) + "/examples/atc.ttl";
  ASSERT_EQ(load_tool_table(), 1);
  AppState.english_ui = 1;
  DefineSettings.move_pitch = 0.5;
  const std::vector<std::string> l = lines(1);
  for (const char* want : {"D1= 40.00@5", "H1= 30.00@20", "D2= 63.00@35", "H2= 45.00@50"})
    EXPECT_NE(std::find(l.begin(), l.end(), want), l.end()) << want;
  set_current_tool(1, 0, 0.0);
  EXPECT_EQ(tool_window_title(CurrentTool.tool, CurrentTool.arbor),
            "BALL D10(Arbor Exists) in " + DefinitionFiles.ttl_path + " Move Pitch=0.50");
  // The title only needs the module pointer to be non-null, so any address will do. It then ends
  // in '*'.
  int fake_module = 0;
  NccomPlugin.module = &fake_module;
  EXPECT_EQ(tool_window_title(CurrentTool.tool, CurrentTool.arbor).substr(0, 22),
            "BALL D10(Arbor Exists)");
  EXPECT_EQ(tool_window_title(CurrentTool.tool, CurrentTool.arbor).back(), '*');
  // The pointer refers to a local variable and must not outlive the test.
  NccomPlugin.module = nullptr;
  ArborRecord none;
  EXPECT_NE(tool_window_title(CurrentTool.tool, none).find("(None Arbor)"), std::string::npos);
  // Default records stand for an empty pocket and a missing holder.
  EXPECT_EQ(tool_window_title(ToolRecord{}, none).substr(0, 7), "No Tool");
  AppState.english_ui = 0;
}

}  // namespace
