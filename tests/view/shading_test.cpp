// Shade brushes, pens and the panel font from the colour settings; the full-detail
// question; the shade of a face and the brush of a mesh cell from its slope, marks, pens,
// cut directions, the alarm and the discoloration band.
#include <cmath>

#include "platform/window.h"
#include "view/view_fixture.h"
#include "config/settings.h"
#include "records/run.h"
#include "records/plugin.h"

namespace {

using ShadingTest = ViewTest;

uint32_t shade_pixel(int index) { return ShadeBrushTable[size_t(index)].pixel; }

TEST_F(ShadingTest, ShadesOfPureRed) {
  make_shade_brushes(500, make_color(255, 0, 0));
  const struct {
    int shade;
    uint32_t pixel;
  } cases[] = {{0, rgb(102, 0, 0)},      {24, rgb(248, 0, 0)},      {25, rgb(255, 0, 0)},
               {37, rgb(255, 127, 127)}, {49, rgb(255, 255, 255)}};
  for (const auto& c : cases) EXPECT_EQ(shade_pixel(500 + c.shade), c.pixel) << c.shade;
  EXPECT_EQ(ShadeBrushTable[500].style, BS_SOLID);
}

TEST_F(ShadingTest, PenGroupsFollowTheColourMode) {
  // Shade 25 is the colour itself.
  for (int mode : {0, 1}) {
    DefineSettings.color_mode = mode;
    create_gdi_resources(nullptr);
    const int sources[3] = {mode ? COLOR_UP_CUT : 1, mode ? COLOR_DOWN_CUT : 2,
                            mode ? COLOR_VERTICAL_CUT : 3};
    for (int g = 2; g <= 4; ++g)
      EXPECT_EQ(shade_pixel(g * 50 + 25), pixel_from_colorref(ColorTable[size_t(sources[g - 2])]))
          << "mode " << mode << " group " << g;
    EXPECT_EQ(shade_pixel(5 * 50 + 25), pixel_from_colorref(ColorTable[4]));
    EXPECT_EQ(shade_pixel(25), rgb(127, 127, 255));
    EXPECT_EQ(shade_pixel(9 * 50 + 25), rgb(255, 127, 0));
    EXPECT_EQ(shade_pixel(10 * 50 + 25), rgb(255, 0, 0));
  }
}

TEST_F(ShadingTest, PensOfPluginsToolTopAndPaths) {
  ReadPluginTable.color_counts = {10, 0, 2};
  ReadPluginTable.path_colors[2][1] = make_color(1, 2, 3);
  create_gdi_resources(nullptr);
  int pens = 0;
  for (const auto& table : GdiResources.plugin_path_pens)
    for (void* pen : table) pens += pen != nullptr;
  EXPECT_EQ(pens, 36);
  const Pen* dotted = static_cast<const Pen*>(GdiResources.plugin_path_pens[1][21]);
  ASSERT_NE(dotted, nullptr);
  EXPECT_EQ(dotted->style, PS_DOT);
  EXPECT_EQ(dotted->pixel, rgb(1, 2, 3));
  EXPECT_EQ(static_cast<const Pen*>(GdiResources.path_pens[5])->style, PS_DASHDOT);
  // The tool top in pen colour mode takes the current tool's pen colour.
  DefineSettings.tool_top_color_mode = 0;
  CurrentTool.pen = 3;
  create_gdi_resources(nullptr);
  EXPECT_EQ(static_cast<const Pen*>(GdiResources.tool_top_pen)->pixel,
            pixel_from_colorref(ColorTable[3]));
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], ColorTable[3]);
  DefineSettings.tool_top_color_mode = 1;
  create_gdi_resources(nullptr);
  EXPECT_EQ(static_cast<const Pen*>(GdiResources.tool_top_pen)->pixel,
            pixel_from_colorref(ColorTable[COLOR_TOOL_TOP]));
  EXPECT_EQ(static_cast<const Brush*>(GdiResources.background_brush)->pixel, rgb(255, 255, 255));
  delete_gdi_resources();
  EXPECT_EQ(GdiResources.tool_top_pen, nullptr);
  EXPECT_EQ(ViewSurface.memory_dc, nullptr);
  EXPECT_EQ(ShadeBrushTable[25].style, BS_NULL);
}

TEST_F(ShadingTest, DetailDisplayQuestionByDisplayGuidance) {
  const struct {
    const char* word;
    std::vector<int> answers;
    int result;
    bool asked;
  } cases[] = {{"NO", {}, 0, false},         {"YES", {IDYES}, 1, true}, {"YES", {IDNO}, 0, true},
               {"DETAIL", {}, 1, false},     {"SOMETIMES", {}, 1, false}};
  for (const auto& c : cases) {
    reset_settings_records();
    dir.write("quarve.ini", std::string("[Define]\nDISPLAY GUIDANCE=") + c.word + "\n");
    AppPaths.ini_name = "quarve.ini";
    ASSERT_EQ(load_ini_settings(), 1);
    for (int a : c.answers) SideEffects.scripted_box_answers.push_back(a);
    EXPECT_EQ(confirm_detail_display(nullptr), c.result) << c.word;
    ASSERT_EQ(SideEffects.boxes.size(), c.asked ? 1u : 0u) << c.word;
    if (c.asked) {
      EXPECT_EQ(SideEffects.boxes[0].caption, "現在表示が間引かれています");
      EXPECT_EQ(SideEffects.boxes[0].type & 0xF, unsigned(MB_YESNO));
    }
  }
}

TEST_F(ShadingTest, UiFontIsThirteenPlusHalfTheLeading) {
  Font plain;
  ASSERT_EQ(create_font(plain, 13), 1);
  ASSERT_EQ(create_ui_font(0), 1) << ViewFonts.error_text;
  const int expected = plain.internal_leading > 0 ? 13 + plain.internal_leading / 2 : 13;
  EXPECT_EQ(ViewFonts.ui_font.cell_height, expected);
  ASSERT_EQ(create_ui_font(20), 1);
  EXPECT_EQ(ViewFonts.ui_font.cell_height, 20);
}

TEST_F(ShadingTest, ShadeOfAHorizontalFaceAtTheDefaults) {
  DefineSettings.view_angle_a = 315.0f;
  DefineSettings.view_angle_b = 45.0f;
  update_view_rotation();
  const float up[3] = {0, 0, 1}, side[3] = {0, -1, 0};
  EXPECT_EQ(shade_from_normal(up), 25);
  EXPECT_EQ(shade_from_normal(side), 0);
  const float down[3] = {0, 0, -1};
  EXPECT_EQ(shade_from_normal(down), 0);  // never below the group
}

// A 3 x 3 work, flat at 10, seen at turn 315, tilt 45; the cell at (0, 0) spans 2 x 2.
class CellShadeTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    make_work(3, 3, 1.0, 10.0, 0.0);
    DefineSettings.view_angle_a = 315.0f;
    DefineSettings.view_angle_b = 45.0f;
    update_view_rotation();
    const float up[3] = {0, 0, 1};
    GridView.flat_shade = shade_from_normal(up);
  }
  std::array<int, 2> indices() {
    int index[2];
    float facing[2];
    cell_shade_index(0, 2, 2, 0, 2, 2, index, facing);
    return {index[0], index[1]};
  }
  static void set_cells(uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
    cell(0, 0) = c00, cell(2, 0) = c10, cell(0, 2) = c01, cell(2, 2) = c11;
  }
};

TEST_F(CellShadeTest, FlatCellsByAlarmMarkClassAndBand) {
  const int flat = GridView.flat_shade;
  DefineSettings.color_mode = 0;
  const struct {
    uint8_t c00, c10, c01, c11;
    int step_state, discolor;
    int offset;  // -1: not a flat-colour cell (shaded per triangle)
  } cases[] = {
      {1, 1, 1, 0, 0, 0, 450},        // P00, P10, P01 marked: one quad of paint
      {4, 4, 0, 0, 0, 0, 150},        // pens 2, 2, 0: class 2
      {2, 4, 6, 0, 0, 0, -1},         // pens 1, 2, 3: class 0, the work colour
      {2, 4, 6, 0, 4, 0, 500},        // alarm: red whatever the pens
      {1, 1, 1, 1, 4, 0, 500},        // alarm before the mark
      {0, 0, 0, 0, 0, 1, 50},         // height 10 inside the band
  };
  for (const auto& c : cases) {
    set_cells(c.c00, c.c10, c.c01, c.c11);
    RunState.step_state = c.step_state;
    DefineSettings.discoloration_mode = c.discolor;
    DefineSettings.discoloration_lower = 5.0f;
    DefineSettings.discoloration_upper = 15.0f;
    const auto i = indices();
    if (c.offset >= 0) {
      EXPECT_EQ(i[0], flat + c.offset) << int(c.c00) << int(c.c10) << int(c.c01);
      EXPECT_EQ(i[1], flat + c.offset);
    } else {
      EXPECT_EQ(i[0], shade_from_normal(std::array<float, 3>{0, 0, 1}.data()));
      EXPECT_EQ(i[1], i[0]);
    }
  }
  // P11 lower: triangle 2 shows the shaded work colour, triangle 1 the paint colour.
  RunState.step_state = 0;
  DefineSettings.discoloration_mode = 0;
  set_cells(1, 1, 1, 0);
  height(2, 2) = 9.0f;
  const auto i = indices();
  EXPECT_GE(i[0], 450);
  EXPECT_LT(i[0], 500);
  EXPECT_LT(i[1], 50);
}

TEST_F(CellShadeTest, CutDirectionClassesIgnoreTheTopBits) {
  DefineSettings.color_mode = 1;
  set_cells(0xC2, 0xC2, 0xC2, 0xC2);  // bits 6 and 7 set, class 0
  EXPECT_EQ(indices()[0], GridView.flat_shade);  // not flat-coloured: the work colour
  set_cells(0xD2, 0xD2, 0xD2, 0xD2);  // class 1 under the top bits
  EXPECT_EQ(indices()[0], GridView.flat_shade + 100);
  DefineSettings.color_mode = 0;
  EXPECT_EQ(indices()[0], GridView.flat_shade + 100);  // pen 1
}

TEST_F(CellShadeTest, TrianglesFacingAwayHaveNoIndex) {
  // The eye lies toward +X and -Y at turn 315: P10 raised high turns both triangles away.
  height(2, 0) = 510.0f;
  int index[2];
  float facing[2];
  cell_shade_index(0, 2, 2, 0, 2, 2, index, facing);
  EXPECT_LE(facing[0], 0.0f);
  EXPECT_LE(facing[1], 0.0f);
  EXPECT_EQ(index[0], -1);
  EXPECT_EQ(index[1], -1);
  // P01 raised instead: both face the eye, brighter than the flat shade's base.
  height(2, 0) = 10.0f;
  height(0, 2) = 510.0f;
  cell_shade_index(0, 2, 2, 0, 2, 2, index, facing);
  EXPECT_GT(facing[0], 0.0f);
  EXPECT_GT(facing[1], 0.0f);
  EXPECT_GE(index[0], 0);
  EXPECT_LT(index[0], 50);
}

TEST_F(ViewTest, PlanesShadeAlikeInPartialLastCells) {
  // An 11 x 11 plane sloped along X, then along Y: a full 4 x 4 cell and the partial cells
  // at the far edges (2 nodes) get the same brush.
  make_work(11, 11, 1.0, 20.0, 0.0);
  DefineSettings.view_angle_a = 315.0f;
  DefineSettings.view_angle_b = 45.0f;
  update_view_rotation();
  for (int along_y = 0; along_y < 2; ++along_y) {
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) height(c, r) = 20.0f - 0.7f * float(along_y ? r : c);
    int full[2], part_x[2], part_y[2];
    float f[2];
    cell_shade_index(0, 4, 4, 0, 4, 4, full, f);
    cell_shade_index(8, 10, 2, 0, 4, 4, part_x, f);
    cell_shade_index(0, 4, 4, 8, 10, 2, part_y, f);
    EXPECT_EQ(part_x[0], full[0]) << along_y;
    EXPECT_EQ(part_x[1], full[1]) << along_y;
    EXPECT_EQ(part_y[0], full[0]) << along_y;
    EXPECT_EQ(part_y[1], full[1]) << along_y;
  }
}

}  // namespace
