// The tool profile: set_current_tool on pockets filled in the test, checked against the
// zone rules by hand-computed heights and radii, and the height function zone by zone.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/engine_records.h"

#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/run.h"

namespace {

using std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

double tan_deg(double a) { return std::tan(a * pi / 180.0); }

class ToolProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_records();
    ASSERT_EQ(alloc_tool_table(), 1);
  }
  void TearDown() override { reset_engine_records(); }

  static void put(int pocket, const ToolRecord& t, const ToolLength& l = {},
                  const ArborRecord& a = {}) {
    ToolTable.tools[size_t(pocket)] = t;
    ToolTable.lengths[size_t(pocket)] = l;
    ToolTable.arbors[size_t(pocket)] = a;
  }
  static double h(double rho) { return tool_underside_height(rho, 0.0); }
};

TEST_F(ToolProfileTest, BallFlatAndFortyFiveDegreeTools) {
  put(1, ball(10));
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_EQ(p.tip_radius, 0.0);
  EXPECT_EQ(p.corner_center_radius, 0.0);
  EXPECT_EQ(p.corner_center_height, 5.0);
  EXPECT_EQ(p.corner_outer_radius, 5.0);
  EXPECT_EQ(p.edge_radius, 5.0);
  EXPECT_EQ(p.corner_radius_sq, 25.0);
  EXPECT_DOUBLE_EQ(h(3), 1.0);             // 5 - sqrt(25 - 9)
  EXPECT_DOUBLE_EQ(tool_underside_height(0, -4), 2.0);
  EXPECT_EQ(h(0), 0.0);
  EXPECT_EQ(h(5), 5.0);
  EXPECT_EQ(h(5.01), kInf);  // nothing beyond the cutting part without lengths

  put(2, tool(2, 10, 0));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(p.tip_radius, 5.0);
  EXPECT_EQ(p.corner_outer_radius, 5.0);
  EXPECT_EQ(p.bottom_slope, 0.0);
  for (double rho = 0; rho <= 5.0; rho += 0.25) EXPECT_EQ(h(rho), 0.0) << rho;

  ToolRecord cone = tool(0, 10, 0, 0, 0, 8);
  cone.bottom_angle = 45;
  cone.side_angle = 45;
  put(3, cone);
  set_current_tool(3, 0, 0.0);
  EXPECT_EQ(p.bottom_slope, 1.0);  // exactly, not tan(pi / 4)
  EXPECT_EQ(p.side_slope, 1.0);
  EXPECT_EQ(p.side_offset, 0.0);
  EXPECT_EQ(p.edge_radius, 8.0);  // (8 - 5 * 1) * 1 + 5
  EXPECT_EQ(h(2), 2.0);
  EXPECT_EQ(h(6), 6.0);
}

TEST_F(ToolProfileTest, GeneralToolWithFlatTipIsContinuous) {
  ToolRecord t = tool(0, 10, 1, 0, 0, 15);
  t.bottom_angle = 20;
  t.bottom_limit = 4;
  t.side_angle = 10;
  put(1, t);
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_EQ(p.flat_radius, 2.0);
  EXPECT_EQ(p.flat_radius_sq, 4.0);
  // The side line passes through the sharp corner (R, (R - 2) tan a).
  EXPECT_NEAR(p.side_offset + p.side_slope * 5.0, 3.0 * tan_deg(20), 1e-12);
  EXPECT_NEAR(p.side_slope, 1.0 / tan_deg(10), 1e-12);
  // x1 = R - r cos a / tan m with m = (20 + 10) / 2 + 45 degrees.
  EXPECT_NEAR(p.tip_radius, 5.0 - std::cos(20 * pi / 180) / tan_deg(60), 1e-12);
  EXPECT_EQ(h(1.5), 0.0);
  EXPECT_NEAR(h(3), tan_deg(20), 1e-12);
  // The corner arc meets the bottom cone and the side line without a step.
  for (double at : {p.tip_radius, p.corner_outer_radius}) {
    EXPECT_NEAR(h(at - 1e-9), h(at + 1e-9), 1e-7) << at;
  }
  // The edge radius: (L - R tan a) tan b + R.
  EXPECT_NEAR(p.edge_radius, (15 - 5 * tan_deg(20)) * tan_deg(10) + 5, 1e-12);
}

TEST_F(ToolProfileTest, CornerShapesOfBullAndConcaveTools) {
  put(1, tool(3, 10, 2, 3, 2));  // bull nose: corner centre (3, 2)
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_DOUBLE_EQ(p.tip_radius, 3.0);  // R - r / tan(pi / 4)
  EXPECT_DOUBLE_EQ(p.corner_center_radius, 3.0);
  EXPECT_EQ(p.corner_center_height, 2.0);
  EXPECT_EQ(h(2), 0.0);
  EXPECT_NEAR(h(4), 2.0 - std::sqrt(3.0), 1e-12);
  EXPECT_EQ(h(5), 2.0);

  // A concave corner (negative corner radius): centre height from the record.
  put(2, tool(0, 10, -2, 0, 2));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(p.corner_radius, 2.0);
  EXPECT_EQ(p.corner_center_height, 2.0);
  EXPECT_DOUBLE_EQ(p.corner_center_radius, 3.0);
  // u = xc + r - rho; h = hc - r + sqrt(r^2 - u^2)
  EXPECT_NEAR(h(4), 0.0 + std::sqrt(4.0 - 1.0), 1e-12);
}

TEST_F(ToolProfileTest, NegativeSideAngleCountsAsNone) {
  ToolRecord straight = tool(0, 10, 1, 0, 0, 15);
  straight.bottom_angle = 10;
  ToolRecord negative = straight;
  negative.side_angle = -5;
  put(1, straight);
  put(2, negative);
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord expected = ToolProfile;
  ToolRecord taper = straight;  // a previous tool with a taper must not leave its side line
  taper.side_angle = 20;
  put(3, taper);
  set_current_tool(3, 0, 0.0);
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(ToolProfile.side_slope, 0.0);
  EXPECT_EQ(ToolProfile.side_offset, expected.side_offset);
  EXPECT_EQ(ToolProfile.tip_radius, expected.tip_radius);
  EXPECT_EQ(ToolProfile.edge_radius, 5.0);
}

TEST_F(ToolProfileTest, NeckAndShankByLengthKind) {
  // LENGTH3 with a vertical neck: the neck zone is empty, the shank cone starts at
  // (edge radius, L1 + L2).
  put(1, ball(10), length(3, {60, 20, 10, 0, 30, 16}));
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_EQ(p.neck_slope, DBL_MAX);
  EXPECT_EQ(p.neck_radius, 5.0);
  EXPECT_EQ(p.shank_radius, 8.0);
  EXPECT_NEAR(p.shank_slope, 1.0 / tan_deg(30), 1e-12);
  EXPECT_NEAR(p.shank_start_height, 10 + 3 / tan_deg(30), 1e-12);
  EXPECT_NEAR(h(5 + 1e-9), 30.0, 1e-6);
  EXPECT_NEAR(h(8), 30 + 3 / tan_deg(30), 1e-12);
  EXPECT_EQ(h(8.01), kInf);

  // LENGTH3 with a 45-degree neck: neck radius edge + L2 / 1.
  put(2, ball(10), length(3, {60, 20, 2, 45, 45, 16}));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(p.neck_slope, 1.0);
  EXPECT_EQ(p.neck_radius, 7.0);
  EXPECT_EQ(h(6), 21.0);      // L1 + (6 - 5)
  EXPECT_EQ(h(7.5), 22.5);    // L1 + L2 + (7.5 - 7)
  EXPECT_EQ(p.shank_start_height, 3.0);

  // LENGTH2: the cone from the edge to the shank rises L2.
  put(3, ball(10), length(2, {50, 12, 8, 0, 0, 20}));
  set_current_tool(3, 0, 0.0);
  EXPECT_EQ(p.shank_radius, 10.0);
  EXPECT_EQ(p.shank_slope, 1.6);
  EXPECT_NEAR(h(7), 15.2, 1e-12);
  EXPECT_EQ(CurrentTool.tool.edge_length, 20.0f);  // LENGTH2 leaves the edge length

  // LENGTH2A raises the edge length to L1 + L2 when that is longer.
  ToolRecord short_edge = ball(10);
  short_edge.edge_length = 15;
  put(4, short_edge, length(12, {50, 12, 8, 0, 0, 20}));
  set_current_tool(4, 0, 0.0);
  EXPECT_EQ(CurrentTool.tool.edge_length, 20.0f);
  EXPECT_EQ(ToolTable.tools[4].edge_length, 15.0f);  // the table keeps its value

  // LENGTH3A raises it to L1 + the shank start height.
  put(5, short_edge, length(13, {60, 20, 10, 0, 30, 16}));
  set_current_tool(5, 0, 0.0);
  EXPECT_FLOAT_EQ(CurrentTool.tool.edge_length, float(20 + 10 + 3 / tan_deg(30)));

  // A shank no wider than the edge: no cone at all.
  put(6, ball(10), length(3, {60, 20, 10, 5, 5, 8}));
  set_current_tool(6, 0, 0.0);
  EXPECT_EQ(p.shank_radius, 5.0);
  EXPECT_EQ(p.neck_radius, 5.0);
  EXPECT_EQ(p.shank_slope, 0.0);
  EXPECT_EQ(p.shank_start_height, 10.0);
}

TEST_F(ToolProfileTest, VerticalShankConeGivesNoNaN) {
  for (int kind : {3, 13}) {
    SCOPED_TRACE(kind);
    put(1, ball(10), length(kind, {60, 20, 10, 30, 0, 16}));
    set_current_tool(1, 0, 1.0);
    const ToolProfileRecord& p = ToolProfile;
    EXPECT_EQ(p.shank_slope, DBL_MAX);
    EXPECT_EQ(p.shank_radius, p.neck_radius);  // the vertical cone never widens
    EXPECT_EQ(p.shank_start_height, 10.0);
    EXPECT_TRUE(std::isfinite(CurrentTool.tool.edge_length));
    for (double v : {p.shank_start_height, p.shank_radius_sq, p.check_radius_shank,
                     p.holder_radius[0], p.outer_radius, p.outer_section_height})
      EXPECT_TRUE(std::isfinite(v));
    for (double rho = 0; rho <= p.outer_radius; rho += 0.05) EXPECT_FALSE(std::isnan(h(rho)));
  }
}

TEST_F(ToolProfileTest, HolderSectionsOfTheThreeArborKinds) {
  WorkModel.pitch = 1.0;
  const ToolLength l = length(1, {60, 0, 0, 0, 0, 0});
  const ToolProfileRecord& p = ToolProfile;

  put(1, ball(10), l, arbor(0, {30, 50}, {40, 20}));
  set_current_tool(1, 0, 0.0);
  EXPECT_EQ(p.holder_bottom[0], 60.0);
  EXPECT_EQ(p.holder_bottom[1], 100.0);
  EXPECT_EQ(p.holder_bottom[2], 120.0);
  EXPECT_EQ(p.holder_radius[0], 5.0);  // the shank
  EXPECT_EQ(p.holder_radius[1], 15.0);
  EXPECT_EQ(p.holder_radius[2], 25.0);
  EXPECT_EQ(p.outer_radius, 25.0);
  EXPECT_EQ(p.outer_section_height, 120.0);
  EXPECT_EQ(h(10), 60.0);
  EXPECT_EQ(h(20), 100.0);
  EXPECT_EQ(h(25.01), kInf);

  put(2, ball(10), l, arbor(2, {20, 40, 60}, {30, 10}, {1, 0}));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(p.holder_radius[1], 10.0);
  EXPECT_EQ(p.holder_radius[2], 20.0);
  EXPECT_EQ(p.holder_radius[3], 30.0);
  EXPECT_EQ(p.outer_radius, 30.0);
  EXPECT_EQ(p.outer_section_height, 100.0);
  EXPECT_EQ(h(8), 60.0);
  EXPECT_EQ(h(15), 75.0);  // tapered: from (10, 60) to (20, 90)
  EXPECT_EQ(h(25), 100.0);

  put(3, ball(10), l, arbor(1, {20, 40}, {30, 10}));
  set_current_tool(3, 0, 0.0);
  // ARBOR2 measures its first section from the shank check radius sqrt(6^2 + 1/4).
  const double check = std::sqrt(36.25);
  EXPECT_DOUBLE_EQ(p.check_radius_shank, check);
  EXPECT_EQ(p.holder_radius[0], p.check_radius_shank);
  EXPECT_EQ(p.holder_radius_sq[0], p.check_radius_shank_sq);
  EXPECT_EQ(h(6), 60.0);
  EXPECT_NEAR(h(8), 60 + 30 * (8 - check) / (10 - check), 1e-12);
  EXPECT_EQ(h(15), 95.0);  // from (10, 90) to (20, 100)
}

TEST_F(ToolProfileTest, ArborClearanceGrowsShankAndHolderOfTheCuttingTool) {
  WorkModel.pitch = 1.0;
  DefineSettings.arbor_clearance_mode = 1;  // "YES"
  put(1, ball(10), length(2, {50, 12, 8, 0, 0, 20}), arbor(0, {30}, {40}));
  const ToolProfileRecord& p = ToolProfile;
  set_current_tool(1, 1, 0.0);  // the displayed tool is not grown
  EXPECT_EQ(p.shank_radius, 10.0);
  EXPECT_EQ(CurrentTool.arbor.diameters[0], 30.0f);
  set_current_tool(1, 0, 1.0);
  EXPECT_EQ(float(2 * p.shank_radius), float(2 * std::sqrt(11.0 * 11.0 + 0.25)));
  EXPECT_NEAR(2 * p.shank_radius, 22.0227, 1e-4);
  EXPECT_EQ(CurrentTool.arbor.diameters[0], float(2 * std::sqrt(16.0 * 16.0 + 0.25)));
  EXPECT_EQ(ToolTable.arbors[1].diameters[0], 30.0f);  // the table keeps its values
  EXPECT_EQ(CurrentTool.length.values[5], 20.0f);

  DefineSettings.arbor_clearance_mode = 2;  // "0.5"
  DefineSettings.arbor_clearance = 0.5;
  set_current_tool(1, 0, 1.0);
  EXPECT_EQ(2 * p.shank_radius, 21.0);
  EXPECT_EQ(CurrentTool.arbor.diameters[0], 31.0f);

  // LENGTH2A keeps its shank diameter; "NO" grows nothing.
  put(2, ball(10), length(12, {50, 12, 8, 0, 0, 20}));
  set_current_tool(2, 0, 1.0);
  EXPECT_EQ(p.shank_radius, 10.0);
  DefineSettings.arbor_clearance_mode = 0;
  set_current_tool(1, 0, 1.0);
  EXPECT_EQ(p.shank_radius, 10.0);
}

TEST_F(ToolProfileTest, AttachmentSteps) {
  MachineDef.attachment_count = 1;
  MachineDef.initial_attachment = 1;
  AttachmentShape& shape = MachineDef.attachment_shapes[1];
  shape.kind = 1;
  shape.count = 2;
  shape.sizes = {80, 100};
  shape.heights = {50, 120};
  CheckModes.arbor = 1;
  put(1, ball(10), length(1, {60, 0, 0, 0, 0, 0}));
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_EQ(p.attachment_check, 1);
  EXPECT_EQ(p.attachment_radius[0], 5.0);
  EXPECT_EQ(p.attachment_bottom[0], 60.0);
  EXPECT_EQ(p.attachment_radius[1], 40.0);
  EXPECT_EQ(p.attachment_bottom[1], 110.0);
  EXPECT_EQ(p.attachment_radius[2], 50.0);
  EXPECT_EQ(p.attachment_bottom[2], 230.0);
  EXPECT_EQ(p.attachment_outer_radius, 50.0);
  EXPECT_EQ(p.attachment_half_width[0], 40.0);
  EXPECT_EQ(tool_underside_height(10, 0), 60.0);
  EXPECT_EQ(tool_underside_height(30, -30), 60.0);  // a square, not a circle
  EXPECT_EQ(tool_underside_height(-45, 10), 110.0);
  EXPECT_EQ(tool_underside_height(51, 0), kInf);
  EXPECT_EQ(tool_underside_height(3, 0), 5.0 - 4.0);

  // Clearance growth widens the steps but not the displayed half widths.
  DefineSettings.arbor_clearance_mode = 2;
  DefineSettings.arbor_clearance = 1.0;
  set_current_tool(1, 0, 1.0);
  EXPECT_EQ(p.attachment_radius[1], 41.0);
  EXPECT_EQ(p.attachment_half_width[0], 40.0);
  EXPECT_EQ(MachineDef.attachment_shapes[1].sizes[0], 80.0f);

  // Without a LENGTH line there is no attachment; nor with the arbor check off.
  put(2, ball(10));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(p.attachment_check, 0);
  EXPECT_EQ(CurrentTool.attachment.kind, 0);
  CheckModes.arbor = 0;
  set_current_tool(1, 0, 0.0);
  EXPECT_EQ(p.attachment_check, 0);
  EXPECT_EQ(tool_underside_height(10, 0), kInf);
}

TEST_F(ToolProfileTest, OvalCornerTouchesTheEllipse) {
  struct Case {
    float e, f, r;  // half width, half height, corner radius of an oval of diameter 10
  } cases[] = {{8, 3, 2}, {6, 4, 1.5f}, {7, 7, 2}, {12, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.e << " " << c.f << " " << c.r);
    put(1, tool(6, 10, c.r, c.e, c.f));
    set_current_tool(1, 0, 0.0);
    const ToolProfileRecord& p = ToolProfile;
    const double x1 = p.tip_radius, e = c.e, f = c.f, r = c.r;
    ASSERT_GT(x1, 5.0 - r);
    ASSERT_LT(x1, 5.0);
    EXPECT_EQ(p.bottom_slope, -1.0);
    EXPECT_EQ(p.corner_center_radius, 5.0 - r);
    const double xc = p.corner_center_radius, hc = p.corner_center_height;
    const double ellipse = f * (1 - std::sqrt(1 - x1 * x1 / (e * e)));
    const double arc = hc - std::sqrt(r * r - (x1 - xc) * (x1 - xc));
    EXPECT_NEAR(ellipse, arc, 1e-6);
    const double ellipse_slope = f * x1 / (e * e * std::sqrt(1 - x1 * x1 / (e * e)));
    const double arc_slope = (x1 - xc) / std::sqrt(r * r - (x1 - xc) * (x1 - xc));
    EXPECT_NEAR(ellipse_slope, arc_slope, 1e-6);
    EXPECT_NEAR(p.oval_contact_height, ellipse, 1e-12);
    EXPECT_NEAR(h(x1 - 1e-9), h(x1 + 1e-9), 1e-6);
    EXPECT_NEAR(h(5), hc, 1e-12);
  }
  // A half width up to R: the ellipse alone, flat beyond it.
  put(2, tool(6, 10, 0, 4, 2));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(ToolProfile.tip_radius, 5.0);
  EXPECT_EQ(ToolProfile.corner_center_height, 2.0);
  EXPECT_EQ(h(4.5), 2.0);
  EXPECT_NEAR(h(2), 2 * (1 - std::sqrt(1 - 0.25)), 1e-12);
  EXPECT_EQ(oval_corner_contact(0, 3, 2, 10), 0.0);
}

TEST_F(ToolProfileTest, ShiftPenAndPluginFlagByPocket) {
  ToolTable.tools[0] = ball(6);
  ToolTable.shifts[0] = ToolTable.unset_shift;
  ToolTable.pens[0] = -1;
  ToolTable.tools[5] = ball(8);
  ToolTable.shifts[5] = 2.5f;
  ToolTable.pens[5] = 3;
  set_current_tool(5, 0, 0.0);
  EXPECT_EQ(CurrentTool.shift, 2.5f);
  EXPECT_EQ(CurrentTool.pen, 3);
  EXPECT_EQ(CurrentTool.pen_byte, 6);
  CurrentTool.from_plugin = 1;
  set_current_tool(0, 0, 0.0);
  EXPECT_EQ(CurrentTool.shift, 0.0f);  // the unset shift
  EXPECT_EQ(CurrentTool.pen, 3);       // a negative pen keeps the pen
  EXPECT_EQ(CurrentTool.pen_byte, 6);
  EXPECT_EQ(CurrentTool.from_plugin, 1);
  ToolTable.shifts[0] = 1.25f;
  ToolTable.pens[0] = 7;
  set_current_tool(0, 0, 0.0);
  EXPECT_EQ(CurrentTool.shift, 1.25f);
  EXPECT_EQ(CurrentTool.pen_byte, 14);
  set_current_tool(5, 0, 0.0);
  EXPECT_EQ(CurrentTool.from_plugin, 0);
}

TEST_F(ToolProfileTest, UndefinedOrMissingPocketsLeaveTheProfile) {
  put(1, ball(10));
  ToolTable.tools[1].name = std::string("BALL10");
  set_current_tool(1, 0, 0.0);
  const double edge = ToolProfile.edge_radius;
  ToolTable.tools[1].name.reset();  // the current tool keeps its own copy of the name
  ASSERT_TRUE(CurrentTool.tool.name.has_value());
  EXPECT_EQ(*CurrentTool.tool.name, "BALL10");
  set_current_tool(2, 0, 0.0);  // undefined: only the tool record is copied
  EXPECT_EQ(CurrentTool.tool.defined, 0);
  EXPECT_EQ(ToolProfile.edge_radius, edge);
  CurrentTool.tool = ToolTable.tools[1];
  for (int pocket : {-1, int(ToolTable.tools.size()), 1 << 30}) {
    set_current_tool(pocket, 1, 1.0);
    EXPECT_EQ(CurrentTool.tool.defined, 1);
  }
  // An arbor count beyond its arrays is held to 10 steps.
  ArborRecord wild = arbor(2, {20, 30}, {10, 10});
  wild.count = 99;
  put(3, ball(10), length(1, {60, 0, 0, 0, 0, 0}), wild);
  set_current_tool(3, 0, 1.0);
  EXPECT_TRUE(std::isfinite(ToolProfile.outer_radius));
  EXPECT_FALSE(std::isnan(h(ToolProfile.outer_radius)));
}

TEST_F(ToolProfileTest, ClearanceMarginsAndCheckRadii) {
  WorkModel.pitch = 1.0;
  put(1, ball(10), length(3, {60, 20, 2, 45, 45, 16}));
  DefineSettings.tool_clearance_mode = 1;  // YES
  set_current_tool(1, 0, 0.0);
  const ToolProfileRecord& p = ToolProfile;
  EXPECT_DOUBLE_EQ(p.tool_clearance_margin, std::sqrt(36.25) - 5);
  EXPECT_DOUBLE_EQ(p.edge_reach_radius, std::sqrt(36.25));
  EXPECT_DOUBLE_EQ(p.check_radius_edge, std::sqrt(36.25));
  // The neck and shank check radii of the first call still come from the previous profile
  // (radius 0 here); a run start's call takes the finished profile.
  set_tool_clearance_margins();
  EXPECT_DOUBLE_EQ(p.check_radius_neck, std::sqrt(64.25));  // neck radius 7
  EXPECT_DOUBLE_EQ(p.check_margin_neck, std::sqrt(64.25) - 7);
  EXPECT_DOUBLE_EQ(p.check_radius_shank, std::sqrt(81.25));  // shank radius 8
  EXPECT_DOUBLE_EQ(p.check_radius_shank_sq, 81.25);

  RunState.fast_run = 1;
  set_tool_clearance_margins();
  EXPECT_EQ(p.tool_clearance_margin, 0.0);
  RunState.fast_run = 0;
  DefineSettings.tool_clearance_mode = 2;
  DefineSettings.tool_clearance = 0.3;
  set_tool_clearance_margins();
  EXPECT_EQ(p.tool_clearance_margin, 0.3);
  DefineSettings.tool_clearance_mode = 0;
  RunState.optimise_output = 1;
  set_tool_clearance_margins();
  EXPECT_DOUBLE_EQ(p.tool_clearance_margin, std::sqrt(36.25) - 5);
  DefineSettings.length_type = 3;  // the check radii are the section radii
  set_tool_clearance_margins();
  EXPECT_EQ(p.check_radius_edge, 5.0);
  EXPECT_EQ(p.check_radius_neck, 7.0);
  EXPECT_EQ(p.check_margin_neck, 0.0);
}

TEST_F(ToolProfileTest, TypeSpecificRadiiAndFeedRange) {
  MachineDef.max_feedrate = {1000, 3000, 2000};
  ToolRecord vertical = tool(5, 10, 0);
  vertical.tip_width = 1.5f;
  put(1, vertical);
  set_current_tool(1, 0, 0.0);
  EXPECT_EQ(ToolProfile.chip_radius_sq, 3.5 * 3.5);
  EXPECT_EQ(ToolProfile.mill_radius_sq, 0.0);
  put(2, tool(9, 10, 3, 1.5f, 2));
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(ToolProfile.mill_radius_sq, 2.25);
  EXPECT_EQ(ToolProfile.chip_radius_sq, 0.0);

  EXPECT_EQ(OptFeedRange.lowest, 50.0f);
  EXPECT_EQ(OptFeedRange.highest, 3000.0f);
  ToolFeedTable& f = ToolTable.feed_tables[2];
  f.defined[0] = 1;
  f.count[0] = 2;
  f.feeds[0] = {100, 200, 300};
  set_current_tool(2, 0, 0.0);
  EXPECT_EQ(OptFeedRange.lowest, 100.0f);
  EXPECT_EQ(OptFeedRange.highest, 300.0f);
}

TEST_F(ToolProfileTest, DisplayRefreshTakesTheToolTopColour) {
  ColorTable[COLOR_TOOL_TOP] = make_color(255, 0, 128);
  ColorTable[3] = make_color(1, 2, 3);
  ToolTable.tools[1] = ball(10);
  ToolTable.pens[1] = 3;
  DefineSettings.tool_display = 1;
  DefineSettings.tool_top_color_mode = 1;  // SPECIFIED
  set_current_tool(1, 0, 0.0);
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], 0u);  // no display update asked
  set_current_tool(1, 1, 0.0);
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], make_color(255, 0, 128));
  DefineSettings.tool_top_color_mode = 0;  // PEN COLOR
  set_current_tool(1, 1, 0.0);
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], make_color(1, 2, 3));
  DefineSettings.tool_display = 0;
  ToolTable.pens[1] = 0;
  set_current_tool(1, 1, 0.0);
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], make_color(1, 2, 3));
}

}  // namespace
