// The per-node rules of a cut at one tool position, one case each: the zone limits, the
// return above the work, the swept rectangle, the arbor switch, required lengths, cut
// direction, volume, edge length, tip width, the dirty rectangle, the watch node, line
// numbers, the rapid and clearance tests.
#include <functional>

#include "engine/cut_fixture.h"

#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/view.h"

namespace {

struct RuleCase {
  const char* name;
  std::function<void()> body;
};

class CutRulesTest : public CutTest {
 protected:
  // A flat end mill of radius 5 over a flat work at 12, pitch 1 (41 x 23 nodes).
  static void flat_work_and_mill() {
    make_work(41, 23, 1.0, 12.0);
    use_tool(tool(2, 10, 0));
  }
  static double rho(int c, int r, double x, double y) { return std::hypot(x - c, y - r); }
};

TEST_F(CutRulesTest, PerNodeRules) {
  const RuleCase cases[] = {
      {"a flat R5 at z 10 over 12 cuts rho = 5 and not 5.0001",
       [] {
         flat_work_and_mill();
         cut(20.0001, 10, 10);
         EXPECT_EQ(height(25, 10), 10.0f);  // 4.9999
         EXPECT_EQ(height(15, 10), 12.0f);  // 5.0001
         for (int r = 0; r < 23; ++r)
           for (int c = 0; c < 41; ++c)
             EXPECT_EQ(height(c, r), rho(c, r, 20.0001, 10) <= 5.0 ? 10.0f : 12.0f) << c << "," << r;
         cut(20, 10, 10);
         EXPECT_EQ(height(15, 10), 10.0f);  // exactly 5
         EXPECT_EQ(height(20, 15), 10.0f);
         EXPECT_EQ(height(16, 13), 10.0f);  // 3-4-5
         EXPECT_EQ(height(16, 14), 12.0f);
       }},
      {"a tip at top_z cuts; 0.001 above does nothing",
       [] {
         flat_work_and_mill();
         height(20, 10) = 12.5f;  // a node standing above the top
         cut(20, 10, 12.001);
         EXPECT_EQ(CutStepResult.touched, 0);
         EXPECT_EQ(height(20, 10), 12.5f);
         cut(20, 10, 12.0);
         EXPECT_EQ(CutStepResult.touched, 1);
         EXPECT_EQ(height(20, 10), 12.0f);
         EXPECT_EQ(WorkModel.state, 2);
       }},
      {"a +0.5 X step at x 20 visits columns 20 to 25",
       [] {
         flat_work_and_mill();
         cut(20, 10, 10, 0.5, 0, 0);
         EXPECT_EQ(CutJob.first_col, 20);
         EXPECT_EQ(CutJob.last_col, 25);
         EXPECT_EQ(CutJob.step_direction, 1);
         EXPECT_EQ(height(19, 10), 12.0f);  // within the radius but behind the previous centre
         for (int c = 20; c <= 25; ++c) EXPECT_EQ(height(c, 10), 10.0f) << c;
         EXPECT_EQ(height(20, 15), 10.0f);  // swept: |dy| = 5
         // Any other step, a Z step, an arc or another plane uses the whole circle.
         for (auto [sx, sy, sz, motion, plane] :
              {std::tuple{0.5, 0.5, 0.0, 1, 17}, std::tuple{0.5, 0.0, 0.1, 1, 17},
               std::tuple{0.5, 0.0, 0.0, 2, 17}, std::tuple{0.5, 0.0, 0.0, 1, 18}}) {
           NcModalState.motion = motion;
           NcModalState.plane = plane;
           cut(20, 10, 10, sx, sy, sz);
           EXPECT_EQ(CutJob.first_col, 15);
           EXPECT_EQ(CutJob.step_direction, 0);
         }
         NcModalState.plane = -kPlaneXY;  // a reversed G17 still steps
         NcModalState.motion = kMotionRapid;
         cut(20, 10, 10, 0, -0.5, 0);
         EXPECT_EQ(CutJob.step_direction, -2);
       }},
      {"arbor switch 0 neither widens the rectangle nor flags; 3 sets side and arbor hits",
       [] {
         make_work(61, 23, 1.0, 60.0);
         // Ball R5, shank radius 8 from 12 above the tip, holder radius 15 from 30.
         const ToolLength len = length(2, {30, 12, 4, 0, 0, 16});
         const ArborRecord a = arbor(0, {30}, {40});
         CheckModes.arbor = 0;
         use_tool(ball(10), len, a);
         cut(30, 10, 5);
         EXPECT_EQ(CutJob.first_col, 25);
         EXPECT_EQ(CutJob.last_col, 35);
         EXPECT_EQ(height(37, 10), 60.0f);  // under the shank: left alone
         EXPECT_EQ(height(44, 10), 60.0f);  // under the holder
         EXPECT_EQ(CutStepResult.side_hit + CutStepResult.arbor_hit, 0);
         EXPECT_EQ(WorkModel.paint_state, 0);
         CheckModes.arbor = 3;
         use_tool(ball(10), len, a);
         cut(30, 10, 5);
         EXPECT_EQ(CutJob.first_col, 15);
         EXPECT_EQ(CutJob.last_col, 45);
         EXPECT_LT(height(37, 10), 60.0f);
         EXPECT_EQ(height(44, 10), 35.0f);
         EXPECT_EQ(CutStepResult.side_hit, 1);
         EXPECT_EQ(CutStepResult.arbor_hit, 1);
         EXPECT_EQ(CutStepResult.attachment_hit, 0);
         EXPECT_EQ(WorkModel.paint_state, 2);
         EXPECT_EQ(cell(44, 10) & 1, 1);  // marked with its neighbours
         EXPECT_EQ(cell(45, 11) & 1, 1);
         // Switch 2 cuts with the shape but only sets the node's own mark.
         free_work_grid();
         make_work(61, 23, 1.0, 60.0);
         CheckModes.arbor = 2;
         use_tool(ball(10), len, a);
         cut(30, 10, 5);
         EXPECT_EQ(height(44, 10), 35.0f);
         EXPECT_EQ(cell(44, 10) & 1, 1);
         EXPECT_EQ(cell(45, 11) & 1, 0);  // beyond the holder: no neighbour marks
         EXPECT_EQ(CutStepResult.side_hit + CutStepResult.arbor_hit, 0);
       }},
      {"switch 3: a node exactly at the shank radius is a side hit, not an arbor hit",
       [] {
         make_work(61, 23, 1.0, 60.0);
         std::fill_n(WorkModel.heights, 61 * 23, 0.0f);
         // Ball R5, shank radius 8 from 12 above the tip, holder radius 15 from 30; only
         // node (38, 10), 8 from the axis, stands high enough to meet the tool.
         CheckModes.arbor = 3;
         use_tool(ball(10), length(2, {30, 12, 4, 0, 0, 16}), arbor(0, {30}, {40}));
         ASSERT_EQ(ToolProfile.shank_radius_sq, 64.0);
         height(38, 10) = 60.0f;
         cut(30, 10, 5);
         EXPECT_LT(height(38, 10), 60.0f);
         EXPECT_EQ(CutStepResult.side_hit, 1);
         EXPECT_EQ(CutStepResult.arbor_hit, 0);
       }},
      {"switch 3 cuts with the square attachment and sets attachment_hit",
       [] {
         make_work(61, 43, 1.0, 100.0);
         MachineDef.attachment_count = 1;
         MachineDef.attachment_shapes[0] = {1, 0, 1, {40}, {10}};  // 40 wide, from 20 up
         CheckModes.arbor = 3;
         use_tool(ball(10), length(1, {20, 0, 0, 0, 0, 0}));
         ASSERT_EQ(ToolProfile.attachment_check, 1);
         cut(30, 21, 60);
         EXPECT_EQ(CutJob.first_col, 10);  // the attachment's half width
         EXPECT_EQ(height(45, 21), 80.0f);
         EXPECT_EQ(height(48, 38), 80.0f);  // a corner of the square
         EXPECT_EQ(height(51, 21), 100.0f);
         EXPECT_EQ(CutStepResult.attachment_hit, 1);
         EXPECT_EQ(CutStepResult.arbor_hit, 0);
         EXPECT_EQ(cell(49, 21) & 1, 1);
       }},
      {"switch 1 with LENGTH2 raises values[4] to 3 and keeps the height",
       [] {
         make_work(41, 23, 1.0, 13.0);
         CheckModes.arbor = 1;
         use_tool(ball(10), length(2, {30, 12, 4, 0, 0, 12}));
         ASSERT_GT(ToolProfile.check_radius_edge, 5.2);
         cut(19.8, 10, 10);  // node 25 lies 5.2 from the axis, 3 above the tip
         EXPECT_EQ(height(25, 10), 13.0f);
         EXPECT_GE(RequiredLengthFile.values[4], 3.0);
         EXPECT_LT(height(20, 10), 13.0f);  // the cutting part still cuts
         // Under the shank cone (from 12 above the tip at the edge radius 5 to the shank
         // radius 6) a node 13.5 above the tip at rho 5.5 needs an under-neck length of 13.5
         // and a cone slope of (13.5 - 12) / 0.5 = 3, a step height of 3 * (6 - 5). Under the
         // holder (radius 15 from the protrusion 30) a node 7 above the tip needs a
         // protrusion of 7, though the neck's raised running height lies above it.
         free_work_grid();
         make_work(81, 43, 0.5, 30.0);
         std::fill_n(WorkModel.heights, 81 * 43, 9.0f);
         use_tool(ball(10), length(2, {30, 12, 4, 0, 0, 12}), arbor(0, {30}, {40}));
         RequiredLengthFile.values = {};
         height(51, 20) = 23.5f;  // rho 5.5 from (20, 10)
         height(60, 20) = 17.0f;  // rho 10
         cut(20, 10, 10);
         EXPECT_EQ(CutJob.last_col, 70);  // the holder's reach
         EXPECT_DOUBLE_EQ(RequiredLengthFile.values[4], 13.5);
         EXPECT_DOUBLE_EQ(RequiredLengthFile.values[6], 3.0);
         EXPECT_DOUBLE_EQ(RequiredLengthFile.values[5], 3.0);
         EXPECT_DOUBLE_EQ(RequiredLengthFile.values[0], 7.0);
         EXPECT_EQ(height(51, 20), 23.5f);
         EXPECT_EQ(height(60, 20), 17.0f);
       }},
      {"a plunge gives 0x30 and direction 1; material on both sides gives 0",
       [] {
         flat_work_and_mill();
         cut(20, 10, 10, 0, 0, -1);
         EXPECT_EQ(CutStepResult.cut_direction, 1);
         EXPECT_EQ(cell(20, 10), 0x30 | 6);
         EXPECT_EQ(cell(23, 12), 0x30 | 6);
         cut(21, 10, 9, 1, 0, 0);  // +X with material on both sides
         EXPECT_EQ(CutStepResult.cut_direction, 0);
         EXPECT_EQ(cell(23, 12), 0x10 | 6);  // left of the motion: up-cut
         EXPECT_EQ(cell(23, 8), 0x20 | 6);   // right of it: down-cut
         EXPECT_EQ(cell(24, 10), 6);         // on the line of motion
         // A diagonal step: the side of the motion node by node.
         cut(22, 11, 8.5, 1, 1, 0);
         EXPECT_EQ(cell(21, 14) & 0x30, 0x10);  // up and left of a north-east move
         EXPECT_EQ(cell(24, 11) & 0x30, 0x20);
         EXPECT_EQ(cell(23, 12) & 0x30, 0);     // on the line of motion
         EXPECT_EQ(CutStepResult.cut_direction, 0);
         // Material only on the left (rows above the tool): up-cut, class 2.
         for (int r = 0; r <= 11; ++r)
           for (int c = 0; c < 41; ++c) height(c, r) = 0.0f;
         cut(22, 10, 8, 1, 0, 0);
         EXPECT_EQ(CutStepResult.cut_direction, 2);
         cut(22, 10, 7.5, 0, 1, 0);  // +Y: that material lies on both sides of the motion
         EXPECT_EQ(CutStepResult.cut_direction, 0);
         // In a fast run the cell byte is the pen alone.
         RunState.fast_run = 1;
         cell(26, 13) = 0xF1;
         cut(23, 10, 7, 1, 0, 0);
         EXPECT_EQ(cell(26, 13), 6);
       }},
      {"a corner node counts a quarter of the volume",
       [] {
         flat_work_and_mill();
         use_tool(tool(2, 0.8f, 0));
         cut(0, 0, 10);  // only node (0, 0) is in reach
         EXPECT_EQ(CutStepResult.removed_volume, 0.0);  // no limit kind, no optimised output
         height(0, 0) = 12.0f;
         ToolTable.limits[1].kind = 1;
         cut(0, 0, 10);
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 0.5);  // 2 * 1 / 4
         cut(5, 0, 10);
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 1.0);  // a row-0 node: half
         cut(5, 5, 10);
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 2.0);
         cut(40, 5, 10);  // the last column: half, in any row
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 1.0);
         cut(40, 22, 10);  // the far corner: a quarter
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 0.5);
         OptimizeSettings.v_value = 1;  // TORQUE
         cut(6.3, 5, 8);                // node (6, 5) at 0.3 from the axis
         EXPECT_DOUBLE_EQ(CutStepResult.removed_volume, 4.0);
         EXPECT_NEAR(CutStepResult.volume_moment, 4.0 * 0.3, 1e-12);
       }},
      {"edge limit 15: 15.0 raises nothing, 15.001 raises edge_hit with a 3x3 mark",
       [] {
         flat_work_and_mill();
         use_tool(tool(2, 10, 0, 0, 0, 5));
         CheckModes.edge_length = 2;
         height(25, 10) = 15.0f;
         cut(20, 10, 10);
         EXPECT_EQ(CutJob.edge_limit_z, 15.0f);
         EXPECT_EQ(CutStepResult.edge_hit, 0);
         EXPECT_EQ(cell(25, 10) & 1, 0);
         height(25, 10) = 15.001f;
         cut(20, 10, 10);
         EXPECT_EQ(CutStepResult.edge_hit, 1);
         EXPECT_EQ(WorkModel.paint_state, 2);
         for (int r = 9; r <= 11; ++r)
           for (int c = 24; c <= 26; ++c) EXPECT_EQ(cell(c, r) & 1, 1) << c << "," << r;
         EXPECT_EQ(cell(23, 10) & 1, 0);
         EXPECT_DOUBLE_EQ(InterferencePoint.nearest_distance, 5.0);
         EXPECT_DOUBLE_EQ(InterferencePoint.nearest_depth, 0.0);  // the flat tool's surface
         EXPECT_EQ(InterferencePoint.tool, 1);
         // Switch 1 measures the required edge length instead.
         CheckModes.edge_length = 1;
         height(25, 10) = 17.5f;
         cut(20, 10, 10);
         EXPECT_EQ(CutStepResult.edge_hit, 0);
         EXPECT_DOUBLE_EQ(RequiredLengthFile.values[1], 7.5);
       }},
      {"vertical tool with tip width 2: switch 2 hits inside rho 3, switch 1 measures 5 - rho",
       [] {
         flat_work_and_mill();
         ToolRecord v = tool(5, 10, 0);
         v.tip_width = 2;
         use_tool(v);
         ASSERT_DOUBLE_EQ(ToolProfile.chip_radius_sq, 9.0);
         CheckModes.tip = 2;
         for (int r = 0; r < 23; ++r)  // the centre already cut out to rho 3
           for (int c = 0; c < 41; ++c)
             if (rho(c, r, 20, 10) <= 3.0) height(c, r) = 9.0f;
         cut(20, 10, 10);
         EXPECT_EQ(CutStepResult.chip_hit, 0);
         EXPECT_EQ(CutStepResult.touched, 1);
         CheckModes.tip = 1;
         for (int r = 0; r < 23; ++r)
           for (int c = 0; c < 41; ++c)
             if (rho(c, r, 20, 10) > 3.0) height(c, r) = 12.0f;
         cut(20, 10, 10);
         EXPECT_NEAR(RequiredLengthFile.values[2], 5.0 - std::sqrt(10.0), 1e-12);  // node (23, 11)
         CheckModes.tip = 2;
         height(22, 10) = 12.0f;  // rho 2
         cut(20, 10, 10);
         EXPECT_EQ(CutStepResult.chip_hit, 1);
         EXPECT_EQ(cell(21, 11) & 1, 1);
       }},
      {"DirtyRect resets in mode 1 and at sub-step 1 of mode 2, never in mode 3",
       [] {
         flat_work_and_mill();
         const DirtyRectRecord some{10, 10, 5, 5};
         for (auto [mode, sub, resets] : {std::tuple{1, 4, true}, std::tuple{2, 1, true},
                                          std::tuple{2, 2, false}, std::tuple{3, 1, false}}) {
           DirtyRect = some;
           cut(20, 10, 30, 0, 0, 0, mode, sub);  // above the work: nothing else happens
           EXPECT_EQ(DirtyRect.max_x, resets ? -999999 : 10) << mode << " " << sub;
           EXPECT_EQ(DirtyRect.min_y, resets ? 999999 : 5) << mode << " " << sub;
         }
         // Off the grid the reset still happens, and nothing grows the rectangle.
         DirtyRect = some;
         cut(-6, 10, 10, 0, 0, 0, kRunReal, 1);
         EXPECT_EQ(DirtyRect.max_x, -999999);
       }},
      {"re-projection grows DirtyRect outside batch mode and run mode 3",
       [] {
         flat_work_and_mill();
         AppState.batch_mode = 0;
         // Scale 0: every re-projected node lands on the screen centre, (60, 70).
         ViewState.scale = 0.0;
         ViewSurface.center = {60.5, 70.5};
         const int64_t n = WorkModel.node_count;
         auto& screen = NodeScreenCache.entries;
         std::fill(screen.begin(), screen.end(), int16_t(50));
         screen[size_t(at(20, 10))] = 300;
         screen[size_t(n + at(20, 10))] = -40;
         cut(20, 10, 10, 0, 0, 0, kRunResult, 1);
         EXPECT_EQ(DirtyRect.max_x, -999999);  // mode 3 re-projects nothing
         cut(20, 10, 9, 0, 0, 0, kRunReal, 1);
         EXPECT_EQ(DirtyRect.max_x, 300);
         EXPECT_EQ(DirtyRect.min_y, -40);
         EXPECT_EQ(DirtyRect.min_x, 50);
         EXPECT_EQ(screen[size_t(at(20, 10))], 60);
         EXPECT_EQ(screen[size_t(n + at(20, 10))], 70);
       }},
      {"the watch node: first cut only, every cut, never in batch mode",
       [] {
         flat_work_and_mill();
         WatchNode.node_index = at(21, 10);
         WatchNode.pick_height = 12.0f;
         cut(20, 10, 10);
         EXPECT_EQ(WatchNode.hit, 0);  // batch mode
         AppState.batch_mode = 0;
         MouseState.first_cut_only = 1;
         cut(20, 10, 9);
         EXPECT_EQ(WatchNode.hit, 0);  // no longer at its pick height
         MouseState.first_cut_only = 0;
         cut(20, 10, 8);
         EXPECT_EQ(WatchNode.hit, 1);
       }},
      {"line numbers: the move line, the file line in a sub-program, negated when inserted",
       [] {
         flat_work_and_mill();
         NcSourceState.move_line = 12;
         NcSourceState.file_line = 40;
         cut(20, 10, 11);
         EXPECT_EQ(WorkModel.line_numbers[at(20, 10)], 12);
         SubprogramStack.depth = 1;
         cut(20, 10, 10.5);
         EXPECT_EQ(WorkModel.line_numbers[at(20, 10)], 40);
         NcMove.comp_inserted = 1;
         cut(20, 10, 10);
         EXPECT_EQ(WorkModel.line_numbers[at(20, 10)], -40);
         EXPECT_EQ(WorkModel.line_numbers[at(20, 16)], 0);  // out of reach
         // Without kept line numbers nothing is written.
         DmfDataSettings.keep_line_numbers = 0;
         cut(20, 10, 9.5);
         EXPECT_EQ(WorkModel.line_numbers[at(20, 10)], -40);
       }},
      {"a rapid into material marks and records but sets no hit and skips the edge test",
       [] {
         flat_work_and_mill();
         use_tool(tool(2, 10, 0, 0, 0, 1));  // an edge length of 1: the edge test would hit
         CheckModes.rapid = 1;
         CheckModes.edge_length = 2;
         NcModalState.motion = kMotionRapid;
         cut(20, 10, 10);
         EXPECT_EQ(CutStepResult.touched, 1);
         EXPECT_EQ(CutStepResult.edge_hit, 0);
         EXPECT_EQ(WorkModel.paint_state, 2);
         EXPECT_EQ(cell(20, 10) & 1, 1);
         EXPECT_DOUBLE_EQ(InterferencePoint.nearest_distance, 0.0);
         EXPECT_DOUBLE_EQ(InterferencePoint.farthest_distance, 5.0);
         // A feed at RAPID FEEDRATE counts as a rapid; below it the edge test runs.
         NcModalState.motion = kMotionLine;
         NcModalState.feed = DefineSettings.rapid_feedrate;
         cut(20, 10, 9);
         EXPECT_EQ(CutStepResult.edge_hit, 0);
         NcModalState.feed = 500;
         cut(20, 10, 7);
         EXPECT_EQ(CutStepResult.edge_hit, 1);
       }},
      {"PENKI marks every cut node with its neighbours while the offset interferes",
       [] {
         flat_work_and_mill();
         ControllerDef.check_radius_offset[3] = 1;
         cut(20, 10, 10);
         EXPECT_EQ(cell(20, 10) & 1, 0);
         CutterCompState.radius_interference = 1;
         cut(20, 10, 9);
         EXPECT_EQ(cell(25, 10) & 1, 1);
         EXPECT_EQ(cell(26, 10) & 1, 1);  // the neighbour beyond the tool
         EXPECT_EQ(WorkModel.paint_state, 0);
       }},
      {"clearance: contact beside the tool, grown nodes beyond the outer radius are skipped",
       [] {
         make_work(201, 101, 0.2, 12.0);
         use_tool(ball(10));
         DefineSettings.tool_clearance_mode = 2;
         DefineSettings.tool_clearance = 0.5;
         set_tool_clearance_margins();
         NcModalState.motion = kMotionRapid;  // a rapid: clearance mode
         cut(20, 10, 5);                      // the ball's rim lies below the surface
         EXPECT_EQ(CutJob.clearance_mode, 1);
         EXPECT_EQ(CutJob.last_col, 127);  // reach 5.5
         EXPECT_EQ(CutStepResult.contact, 1);
         EXPECT_EQ(height(127, 50), 12.0f);  // 5.4 from the axis: not cut
         // Every grown node of a row is tested, not only up to the first beyond the tool: the
         // farthest is the farthest node within 5.5.
         double farthest = 0;
         for (int r = 0; r < 101; ++r)
           for (int c = 0; c < 201; ++c) {
             const double d = std::hypot(20 - c * 0.2, 10 - r * 0.2);
             if (d <= 5.5 + 1e-12) farthest = std::max(farthest, d);
           }
         EXPECT_GT(farthest, 5.45);
         EXPECT_NEAR(InterferencePoint.farthest_distance, farthest, 1e-9);
         // In a fast run, or without TOOL CLEARANCE, a rapid is no clearance cut.
         DefineSettings.tool_clearance_mode = 0;
         cut(20, 10, 5);
         EXPECT_EQ(CutJob.clearance_mode, 0);
         EXPECT_EQ(CutStepResult.contact, 0);
       }},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_cut_records();
    ASSERT_EQ(alloc_tool_table(), 1);
    AppState.batch_mode = 1;
    c.body();
  }
}

TEST_F(CutRulesTest, FootprintReachesBackOnlyToThePreviousCentre) {
  struct Case {
    double x, y, radius;
    int direction;
    double sx, sy;
    int result;
    int known;  // bounds worked out before the answer: col0, col1, row0, row1
    int bounds[4];
  } cases[] = {
      {20, 10, 5, 0, 0, 0, 1, 4, {15, 25, 5, 15}},
      {20, 10, 5, 1, 0.5, 0, 1, 4, {20, 25, 5, 15}},  // ceil(19.5)
      {20, 10, 5, -1, -0.5, 0, 1, 4, {15, 20, 5, 15}},
      {20, 10, 5, 2, 0, 0.5, 1, 4, {15, 25, 10, 15}},
      {20, 10, 5, -2, 0, -0.5, 1, 4, {15, 25, 5, 10}},
      {-5.5, 10, 5, 0, 0, 0, 0, 2, {-10, -1}},  // wholly left of the grid
      {-0.5, 10, 0.3, 0, 0, 0, 0, 2, {0, -1}},  // floor(-0.2) = -1, not trunc's 0
      {46, 10, 5, 0, 0, 0, 0, 1, {41}},         // col0 >= nx answers first
      {20, -5.5, 5, 0, 0, 0, 0, 4, {15, 25, -10, -1}},
      {20, 30, 5, 0, 0, 0, 0, 3, {15, 25, 25}},  // row0 >= ny
      // Far, swept from far or not a number: the indices held to +-1e9.
      {1e20, 10, 5, 0, 0, 0, 0, 1, {1000000000}},
      {20, 4.7e10, 5, 2, 0, 4.7e10 - 10, 1, 4, {15, 25, 10, 1000000000}},
      {20, 10, 1e300, 0, 0, 0, 1, 4, {-1000000000, 1000000000, -1000000000, 1000000000}},
      {NAN, 10, 5, 0, 0, 0, 0, 2, {-1000000000, -1000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " dir " << c.direction);
    const double pos[3] = {c.x, c.y, 0};
    int got[4] = {0, 0, 0, 0};
    EXPECT_EQ(tool_footprint_nodes(pos, c.radius, 1.0, 41, 23, c.direction, c.sx, c.sy, got[0],
                                   got[1], got[2], got[3]),
              c.result);
    for (int k = 0; k < c.known; ++k) EXPECT_EQ(got[k], c.bounds[k]) << k;
  }
}

}  // namespace
