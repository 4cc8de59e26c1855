#include "config/tool_table.h"
#include "nc/modal_state.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"

#include "nc/nc_fixture.h"

namespace {

using InterpreterReset = NcTest;

void set_offsets() {
  WorkOffsets.table[0] = {10.0, 0.0, 0.0};    // "EXOFS"
  WorkOffsets.table[1] = {100.0, 50.0, 0.0};  // G54
}

TEST_F(InterpreterReset, StartOffsetByDialect) {
  set_offsets();
  WorkOffsets.index = 5;
  reset_interpreter_state();
  EXPECT_EQ(WorkOffsets.index, 1);
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{110.0, 50.0, 0.0}));
  EXPECT_EQ(WorkOffsets.total_at_reset, WorkOffsets.total);

  ControllerDef.controller_type = 1;  // "OSP": the external offset alone
  reset_interpreter_state();
  EXPECT_EQ(WorkOffsets.index, 0);
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{10.0, 0.0, 0.0}));
}

TEST_F(InterpreterReset, StartStateFromTheToolPositionAndTheController) {
  ToolPosition = {1.0, 2.0, 3.0};
  ControllerDef.initial_plane = kPlaneZX;
  ControllerDef.return_level = 0;
  ControllerDef.decimal_point_mode = 3;
  ControllerDef.eor_char = '%';
  NcModalState.motion = kMotionClockwise;
  NcModalState.incremental = 1;
  NcModalState.tool = 7;
  NcModalState.modal_feed = 500.0;
  NcStatus.error_code = kAlarmBadCharacter;
  NcStatus.end_state = 2;
  NcSourceState.file_line = 40;
  NcSourceState.move_line = 39;
  CutterCompState.state = 1;
  CutterCompState.side = 1;
  CutterCompState.length_offset = 10.0;
  CannedCycleState.cycle = 81;
  CannedCycleState.last_cycle = 83;
  MoveQueue.cycle_count = 5;
  CutterCompState.lookahead_count = 3;
  CoordTransformState.scaling_on = 1;
  CoordTransformState.rotation_state = 2;
  WorkOffsets.local[3] = {1.0, 1.0, 1.0};
  WorkOffsets.g92_shift = {5.0, 0.0, 0.0};
  PluginToolScratch.tool_state = 2;
  InterferenceLog.file = std::tmpfile();
  InterferenceLog.report_state = 1;

  reset_interpreter_state();

  EXPECT_EQ(NcModalState.plane, kPlaneZX);
  EXPECT_EQ(NcModalState.normal_axis, 1);
  EXPECT_EQ(NcModalState.return_level, 0);
  EXPECT_EQ(NcModalState.decimal_mode, 3);
  EXPECT_EQ(NcStatus.record_start, 0);  // the start-of-record line is still to come
  EXPECT_EQ(NcModalState.motion, kMotionRapid);
  EXPECT_EQ(NcModalState.incremental, 0);
  EXPECT_EQ(NcModalState.tool, 0);
  EXPECT_EQ(NcModalState.modal_feed, 0.0);
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  EXPECT_EQ(NcStatus.end_state, 0);
  EXPECT_EQ(NcSourceState.file_line, 0);
  EXPECT_EQ(NcSourceState.move_line, 0);
  EXPECT_EQ(CutterCompState.state, 0);
  EXPECT_EQ(CutterCompState.side, 0);
  EXPECT_EQ(CutterCompState.length_offset, 0.0);
  EXPECT_EQ(CannedCycleState.cycle, 80);
  EXPECT_EQ(CannedCycleState.last_cycle, 80);
  EXPECT_EQ(MoveQueue.cycle_count, 0);
  EXPECT_EQ(CutterCompState.lookahead_count, 0);
  EXPECT_EQ(CoordTransformState.scaling_on, 0);
  EXPECT_EQ(CoordTransformState.rotation_state, 0);
  EXPECT_EQ(WorkOffsets.local[3], (std::array<double, 3>{}));
  EXPECT_EQ(WorkOffsets.g92_shift, (std::array<double, 3>{}));
  EXPECT_EQ(PluginToolScratch.tool_state, 0);
  EXPECT_EQ(InterferenceLog.file, nullptr);
  EXPECT_EQ(InterferenceLog.report_state, 0);
  std::array<double, 3> p{1.0, 2.0, 3.0};
  EXPECT_EQ(NcMove.end, p);
  EXPECT_EQ(NcModalState.programmed_position, p);
  EXPECT_EQ(PathMove.end, p);
  EXPECT_EQ(WorkOffsets.machine_start, p);
  EXPECT_EQ(SubStepState.previous_point, p);  // the reset closed the stale report

  ControllerDef.eor_char = ' ';  // no end-of-record character: the program starts at once
  reset_interpreter_state();
  EXPECT_EQ(NcStatus.record_start, 1);
  ControllerDef.eor_char = '%';
  NcSelection.reader_slot = 0;  // so does a read plug-in's data
  reset_interpreter_state();
  EXPECT_EQ(NcStatus.record_start, 1);
}

TEST_F(InterpreterReset, WhatIsNotResetSurvives) {
  NcBlockWords.ijk = {1.0, 2.0, 3.0};
  NcModalState.centre_mode = 2;
  NcModalState.programmed_motion = kMotionCounterClockwise;
  CoordTransformState.axis_factors = {2.0, 3.0, 4.0};
  CoordTransformState.scaling_factor = 5.0;
  CoordTransformState.scaling_centre = {1.0, 1.0, 1.0};
  CoordTransformState.axis_scaling_enabled = {1, 0, 1};
  WorkOffsets.table[7] = {7.0, 7.0, 7.0};
  ToolOffsetMemory.d_geometry[5] = 2.5f;
  ToolOffsetMemory.f_table[3] = 300.0f;
  SubprogramStack.depth = 2;

  reset_interpreter_state();

  EXPECT_EQ(NcBlockWords.ijk, (std::array<double, 3>{1.0, 2.0, 3.0}));
  EXPECT_EQ(NcModalState.centre_mode, 2);
  EXPECT_EQ(NcModalState.programmed_motion, kMotionCounterClockwise);
  EXPECT_EQ(CoordTransformState.axis_factors, (std::array<double, 3>{2.0, 3.0, 4.0}));
  EXPECT_EQ(CoordTransformState.scaling_factor, 5.0);
  EXPECT_EQ(CoordTransformState.scaling_centre, (std::array<double, 3>{1.0, 1.0, 1.0}));
  EXPECT_EQ(CoordTransformState.axis_scaling_enabled, (std::array<int, 3>{1, 0, 1}));
  EXPECT_EQ(WorkOffsets.table[7], (std::array<double, 3>{7.0, 7.0, 7.0}));
  EXPECT_EQ(ToolOffsetMemory.d_geometry[5], 2.5f);
  EXPECT_EQ(ToolOffsetMemory.f_table[3], 300.0f);
  EXPECT_EQ(SubprogramStack.depth, 2);
  SubprogramStack.depth = 0;
}

TEST_F(InterpreterReset, PocketZeroEmptiedUnlessFromTheWholeFile) {
  DefineSettings.max_magazine = 3;
  ASSERT_EQ(alloc_tool_table(), 1);
  auto fill_pocket0 = [] {
    ToolTable.tools[0].type = 2;
    ToolTable.pens[0] = 4;
    ToolTable.shifts[0] = 1.5f;
    ToolTable.arbors[0].present = 1;
    ToolTable.lengths[0].kind = 2;
    CurrentTool.from_plugin = 1;
  };
  fill_pocket0();
  reset_interpreter_state();
  EXPECT_EQ(ToolTable.tools[0].type, -1);
  EXPECT_EQ(ToolTable.pens[0], -1);
  EXPECT_EQ(ToolTable.shifts[0], ToolTable.unset_shift);
  EXPECT_EQ(ToolTable.arbors[0].present, 0);
  EXPECT_EQ(ToolTable.lengths[0].kind, 0);
  EXPECT_EQ(CurrentTool.from_plugin, 0);

  fill_pocket0();
  ToolTable.pocket0_from_file = 1;
  CurrentTool.from_plugin_file = 1;
  reset_interpreter_state();
  EXPECT_EQ(ToolTable.tools[0].type, 2);
  EXPECT_EQ(ToolTable.pens[0], 4);
  EXPECT_EQ(CurrentTool.from_plugin, 1);

  free_tool_table();  // no arrays at all: nothing to empty, nothing indexed
  ToolTable.pocket0_from_file = 0;
  reset_interpreter_state();
}

using PlaneMapping = NcTest;

TEST_F(PlaneMapping, ThroughTheAxisCodes) {
  struct Case {
    std::array<int, 3> codes;
    int plane;
    int mapped, axis_1, axis_2, normal;
  } cases[] = {
      {{kPlaneXY, kPlaneZX, kPlaneYZ}, kPlaneXY, kPlaneXY, 0, 1, 2},
      {{kPlaneXY, kPlaneZX, kPlaneYZ}, kPlaneZX, kPlaneZX, 2, 0, 1},
      {{kPlaneXY, kPlaneZX, kPlaneYZ}, kPlaneYZ, kPlaneYZ, 1, 2, 0},
      {{kPlaneXY, kPlaneZX, kPlaneYZ}, 0, kPlaneYZ, 1, 2, 0},  // anything else counts as 19
      // X-CODE Y with Y-CODE X: codes -17, -19, -18.
      {{-kPlaneXY, -kPlaneYZ, -kPlaneZX}, kPlaneXY, -kPlaneXY, 0, 1, 2},
      {{-kPlaneXY, -kPlaneYZ, -kPlaneZX}, kPlaneZX, -kPlaneYZ, 1, 2, 0},
      {{-kPlaneXY, -kPlaneYZ, -kPlaneZX}, kPlaneYZ, -kPlaneZX, 2, 0, 1},
      // The same with both axes reversed: -17, +19, +18.
      {{-kPlaneXY, kPlaneYZ, kPlaneZX}, kPlaneXY, -kPlaneXY, 0, 1, 2},
      {{-kPlaneXY, kPlaneYZ, kPlaneZX}, kPlaneZX, kPlaneYZ, 1, 2, 0},
      {{-kPlaneXY, kPlaneYZ, kPlaneZX}, kPlaneYZ, kPlaneZX, 2, 0, 1},
  };
  for (const Case& c : cases) {
    AxisMapping.plane_codes = c.codes;
    NcModalState.plane = c.plane;
    set_plane_axes();
    EXPECT_EQ(NcModalState.plane, c.mapped) << c.codes[0] << " " << c.plane;
    EXPECT_EQ(NcModalState.plane_axis_1, c.axis_1);
    EXPECT_EQ(NcModalState.plane_axis_2, c.axis_2);
    EXPECT_EQ(NcModalState.normal_axis, c.normal);
  }
}

using Scaling = NcTest;

TEST_F(Scaling, OneAxisAboutTheCentre) {
  CoordTransformState.scaling_centre = {10.0, 10.0, 10.0};
  CoordTransformState.axis_factors = {2.0, 2.0, 2.0};
  double v = 15.0;
  scale_axis_value(0, v);
  EXPECT_DOUBLE_EQ(v, 20.0);
  v = 5.0;
  scale_axis_value(0, v);
  EXPECT_DOUBLE_EQ(v, 0.0);
  CoordTransformState.axis_scaling_enabled[1] = 0;
  v = 15.0;
  scale_axis_value(1, v);
  EXPECT_DOUBLE_EQ(v, 15.0);
  CoordTransformState.common_factor_mode = 1;
  CoordTransformState.scaling_factor = 0.5;
  v = 14.0;
  scale_axis_value(2, v);
  EXPECT_DOUBLE_EQ(v, 12.0);
}

TEST_F(Scaling, PointOnAnAxisTriple) {
  CoordTransformState.axis_factors = {2.0, 2.0, 2.0};
  std::array<double, 3> out{};
  apply_axis_scaling({2, 0, 1}, {1.0, 2.0, 3.0}, out);
  EXPECT_EQ(out, (std::array<double, 3>{3.0, 1.0, 2.0}));  // scaling off
  CoordTransformState.scaling_on = 1;
  apply_axis_scaling({2, 0, 1}, {1.0, 2.0, 3.0}, out);
  EXPECT_EQ(out, (std::array<double, 3>{6.0, 2.0, 2.0}));  // the third component unscaled
  NcBlockWords.g_code = 92;
  apply_axis_scaling({2, 0, 1}, {1.0, 2.0, 3.0}, out);
  EXPECT_EQ(out, (std::array<double, 3>{3.0, 1.0, 2.0}));
}

using Mirror = NcTest;

TEST_F(Mirror, ReversesArcsWhenOneAxisOfThePlaneIsMirrored) {
  struct Case {
    std::array<int, 3> axes;
    int plane;
    int reverses;
  } cases[] = {
      {{1, 0, 0}, kPlaneXY, 1}, {{1, 1, 0}, kPlaneXY, 0}, {{0, 0, 1}, kPlaneXY, 0},
      {{0, 0, 1}, kPlaneZX, 1}, {{1, 0, 1}, kPlaneZX, 0}, {{0, 0, 1}, -kPlaneZX, 1},
      {{0, 1, 0}, kPlaneYZ, 1}, {{0, 0, 0}, kPlaneYZ, 0},
  };
  for (const Case& c : cases) {
    CoordTransformState.mirror_axes = c.axes;
    NcModalState.plane = c.plane;
    EXPECT_EQ(mirror_reverses_arc(), c.reverses) << c.plane;
  }
}

}  // namespace
