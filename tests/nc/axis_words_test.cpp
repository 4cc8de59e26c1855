// Axis and centre words with the coordinate-system codes: work offsets, G52, G53, G92, G10,
// the "OSP" H selection, rotation, mirror and scaling. Expected values follow the rules by
// hand: a work offset change keeps the machine position, total = G92 shift + external +
// entry + local offset.
#include <cmath>

#include "nc/nc_fixture.h"

#include "nc/modal_state.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

struct AxisWords : NcTest {
  // The default dialect with EXOFS (10, 0, 0), G54 (100, 50, 0) and G55 (200, 0, 0), after
  // the reset, with the tool at program `tool`.
  void reset_with_offsets(const Vec& tool = {}) {
    WorkOffsets.table[0] = {10, 0, 0};
    WorkOffsets.table[1] = {100, 50, 0};
    WorkOffsets.table[2] = {200, 0, 0};
    ToolPosition = tool;
    reset_interpreter_state();
  }
};

TEST_F(AxisWords, PositionsWithIncrementsMirrorSignAndScaling) {
  reset_with_offsets();
  parse("G01 X10. Y2000");  // Y without a point: 2000 / 1000
  expect_vec(NcMove.end, 10, 2, 0);
  EXPECT_EQ(NcMove.moved, 1);
  EXPECT_EQ(NcBlockWords.axis_word_seen, 1);
  parse("G91 X10.");
  expect_vec(NcMove.end, 20, 2, 0);
  parse("X10.");
  expect_vec(NcModalState.programmed_position, 30, 2, 0);

  // G51 X0 P2.: later positions double about X0; the programmed position stays unscaled.
  reset_with_offsets();
  parse("G51 X0 P2.");
  EXPECT_EQ(CoordTransformState.scaling_on, 1);
  EXPECT_EQ(CoordTransformState.common_factor_mode, 1);
  parse("G91 G01 X10.");
  EXPECT_DOUBLE_EQ(NcModalState.programmed_position[0], 10.0);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 20.0);
  parse("X10.");
  EXPECT_DOUBLE_EQ(NcModalState.programmed_position[0], 20.0);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 40.0);
  // G92 values take neither the increment nor the scaling.
  parse("G92 X5.");
  EXPECT_DOUBLE_EQ(NcMove.end[0], 5.0);

  // A factor without a point is divided by "UNIT(SCALE)".
  reset_with_offsets();
  parse("G51 X0 P2");
  EXPECT_DOUBLE_EQ(CoordTransformState.scaling_factor, 0.002);

  // An axis the mapping reverses takes the negated value.
  reset_with_offsets();
  AxisMapping.axis_reversed[1] = 1;
  parse("G01 Y5.");
  EXPECT_DOUBLE_EQ(NcMove.end[1], -5.0);
}

TEST_F(AxisWords, WorkOffsetSelectionKeepsTheMachinePosition) {
  reset_with_offsets({0, 0, 0});
  expect_vec(WorkOffsets.total, 110, 50, 0);
  EXPECT_EQ(WorkOffsets.index, 1);
  PathMove.end = {0, 0, 0};
  parse("G55");
  EXPECT_EQ(WorkOffsets.index, 2);
  expect_vec(WorkOffsets.total, 210, 0, 0);
  // The tool at program 0, 0 is at machine 110, 50: program -100, 50 now.
  expect_vec(NcMove.end, -100, 50, 0);
  expect_vec(ToolPosition, -100, 50, 0);
  expect_vec(PathMove.end, -100, 50, 0);
  // An incremental word goes on from where the tool is.
  parse("G91 G01 X5.");
  expect_vec(NcMove.end, -95, 50, 0);
}

TEST_F(AxisWords, G54Point1Forms) {
  struct Case {
    const char* block;
    int index;
  } cases[] = {
      {"G54.1 P3", 9},     {"G54.1", 7},         {"G54.1 X0", 1},  {"G54.1X0", 7},
      {"G54.1P1", 7},      {"G59", 6},           {"G54.1 P194", 200},
      {"G54.1 P195", 2},   // outside the table: the selection is ignored
      {"G54.1 P-7", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_with_offsets();
    parse("G55");
    parse(c.block);
    EXPECT_EQ(WorkOffsets.index, c.index);
  }
}

TEST_F(AxisWords, G92CoordinateSetting) {
  // NORMAL: the total grows by the tool position minus the new coordinates.
  reset_with_offsets({10, 20, 30});
  parse("G92 X0 Y0 Z0");
  expect_vec(WorkOffsets.total, 120, 70, 30);
  expect_vec(WorkOffsets.g92_shift, 10, 20, 30);
  expect_vec(ToolPosition, 0, 0, 0);
  expect_vec(PathMove.start, 0, 0, 0);
  expect_vec(NcModalState.programmed_position, 0, 0, 0);
  expect_vec(WorkOffsets.machine_start, 120, 70, 30);
  EXPECT_EQ(WorkOffsets.first_g92_done, 1);

  // MOVE: the first G92 only places the start; a later one shifts.
  ControllerDef.g92_mode = 1;
  reset_with_offsets({10, 20, 30});
  parse("G92 X0 Y0 Z0");
  expect_vec(WorkOffsets.total, 110, 50, 0);
  expect_vec(WorkOffsets.machine_start, 110, 50, 0);
  ToolPosition = {4, 0, 0};
  parse("G92 X0");
  expect_vec(WorkOffsets.total, 114, 50, 0);

  // The block keeps its last G: "G92 X0 G90" is no coordinate setting.
  ControllerDef.g92_mode = 0;
  reset_with_offsets({10, 20, 30});
  parse("G91");
  parse("G92 X0 G90");
  expect_vec(WorkOffsets.total, 110, 50, 0);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 0.0);  // no increment: X0 even under G91
  EXPECT_EQ(NcModalState.incremental, 0);
}

TEST_F(AxisWords, G10WorkOffsetWrites) {
  reset_with_offsets();
  parse("G10 L2 P1 X-100.");
  EXPECT_DOUBLE_EQ(WorkOffsets.table[1][0], -100.0);
  // The total's axis becomes the new table value alone (no external offset).
  EXPECT_DOUBLE_EQ(WorkOffsets.total[0], -100.0);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 0.0);  // no move
  parse("G91 G10 L2 P1 X-100.");
  EXPECT_DOUBLE_EQ(WorkOffsets.table[1][0], -200.0);
  EXPECT_DOUBLE_EQ(WorkOffsets.total[0], -200.0);

  reset_with_offsets();
  parse("G10 L20 P2 X5.");
  EXPECT_DOUBLE_EQ(WorkOffsets.table[8][0], 5.0);
  parse("G10 P3 L20 X6.");  // the L20 after the P word
  EXPECT_DOUBLE_EQ(WorkOffsets.table[9][0], 6.0);
  EXPECT_DOUBLE_EQ(WorkOffsets.table[3][0], 0.0);

  // Without a P word, or outside the table: no write, the block goes on.
  reset_with_offsets();
  parse("G10 L2 X7. S5");
  parse("G10 L2 P201 X7.");
  parse("G10 L20 P195 X7.");
  for (const auto& entry : WorkOffsets.table) EXPECT_NE(entry[0], 7.0);
  parse("G10 L2 X7. S5");
  EXPECT_EQ(NcBlockWords.s_word, 5);
  EXPECT_EQ(NcBlockWords.g10_l, 0);  // cleared at the block end
}

TEST_F(AxisWords, G10ToolOffsetWritesByMemoryType) {
  struct Case {
    int type;
    const char* block;
    float h_geometry, h_wear, d_geometry, d_wear;
  };
  const Case cases[] = {
      {3, "G10 L12 P5 R3.", 0, 0, 3.0f, 0},
      {3, "G10 L13 P5 R0.1", 0, 0, 0, 0.1f},
      {3, "G10 L10 P5 R2.", 2.0f, 0, 0, 0},
      {3, "G10 L11 P5 R2.", 0, 2.0f, 0, 0},
      {3, "G10 L1 P5 R2.", 0, 2.0f, 0, 0},
      {3, "G10 P5 R2.", 0, 0, 0, 2.0f},
      {1, "G10 L11 P5 R2.", 2.0f, 0, 2.0f, 0},
      {2, "G10 L10 P5 R2.", 2.0f, 0, 2.0f, 0},
      {2, "G10 L11 P5 R2.", 0, 2.0f, 0, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_nc_records();
    ControllerDef.offset_memory_type = c.type;
    parse(c.block);
    EXPECT_FLOAT_EQ(ToolOffsetMemory.h_geometry[5], c.h_geometry);
    EXPECT_FLOAT_EQ(ToolOffsetMemory.h_wear[5], c.h_wear);
    EXPECT_FLOAT_EQ(ToolOffsetMemory.d_geometry[5], c.d_geometry);
    EXPECT_FLOAT_EQ(ToolOffsetMemory.d_wear[5], c.d_wear);
  }
  // G91 adds; P outside 0 to 999 or missing writes nothing.
  reset_nc_records();
  ToolOffsetMemory.d_geometry[5] = 1.0f;
  parse("G91 G10 L12 P5 R0.5");
  EXPECT_FLOAT_EQ(ToolOffsetMemory.d_geometry[5], 1.5f);
  parse("G90 G10 L12 P1000 R9.");
  parse("G10 L12 R9.");
  for (float v : ToolOffsetMemory.d_geometry) EXPECT_NE(v, 9.0f);
}

TEST_F(AxisWords, LocalOffsetAndMachineCoordinates) {
  reset_with_offsets();
  NcMove.end = {1, 2, 3};
  parse("G52 X5. Y-5.");
  EXPECT_DOUBLE_EQ(WorkOffsets.local[1][0], 5.0);
  expect_vec(WorkOffsets.total_before_g52, 110, 50, 0);
  expect_vec(WorkOffsets.total, 115, 45, 0);
  expect_vec(WorkOffsets.total_after_g52, 115, 45, 0);
  expect_vec(NcMove.end, 1, 2, 3);  // nothing re-expressed
  parse("G91 G52 X1.");
  EXPECT_DOUBLE_EQ(WorkOffsets.local[1][0], 6.0);

  // G53: machine positions; no increment, scaling or mirror sign; other axes stay.
  reset_with_offsets();
  NcMove.end = {1, 2, 3};
  AxisMapping.axis_reversed[0] = 1;
  parse("G91 G53 X-100.");
  expect_vec(NcMove.end, -210, 2, 3);
  EXPECT_EQ(NcBlockWords.machine_coordinates, 1);
  // The axis word before G53 is an ordinary position.
  AxisMapping.axis_reversed[0] = 0;
  parse("G90 X10. G53");
  EXPECT_DOUBLE_EQ(NcMove.end[0], 10.0);
}

TEST_F(AxisWords, OspWorkOffsetByH) {
  ControllerDef.controller_type = 1;
  ControllerDef.dialect_osp = 1;
  WorkOffsets.table[0] = {5, 0, 0};
  WorkOffsets.table[3] = {100, 50, 0};
  ToolPosition = {10, 10, 0};
  reset_interpreter_state();
  expect_vec(WorkOffsets.total, 5, 0, 0);
  parse("G15 H3");
  EXPECT_EQ(WorkOffsets.index, 3);
  expect_vec(WorkOffsets.total, 100, 50, 0);  // the entry alone
  expect_vec(NcMove.end, -85, -40, 0);
  expect_vec(ToolPosition, -85, -40, 0);
  expect_vec(PathMove.end, -85, -40, 0);
  // G16: the change waits for the block end; the X word is read in the old system.
  parse("G16 H0 X10.");
  expect_vec(WorkOffsets.total, 5, 0, 0);
  expect_vec(NcMove.end, 105, 10, 0);  // 10 + 100 - 5, -40 + 50 - 0
  expect_vec(PathMove.end, 10, 10, 0);
  // Outside the table: ignored.
  parse("G15 H201");
  EXPECT_EQ(WorkOffsets.index, 0);
  // Without G15 or G16 an H word is a length offset number.
  parse("H2");
  EXPECT_EQ(NcBlockWords.h_word, 2);
  EXPECT_EQ(WorkOffsets.index, 0);
}

TEST_F(AxisWords, Rotation) {
  reset_with_offsets();
  parse("G68 X10. Y10. R90.");
  const CoordTransformStateRecord& t = CoordTransformState;
  EXPECT_EQ(t.rotation_state, 2);
  EXPECT_EQ(t.rotation_count, 1);
  expect_vec(t.rotation_centres[0], 10, 10, 0);
  EXPECT_NEAR(t.rotation_sines[0], 1.0, 1e-15);
  EXPECT_NEAR(t.rotation_cosines[0], 0.0, 1e-15);
  EXPECT_EQ(t.rotation_axes[0], (std::array<int, 3>{0, 1, 2}));
  expect_vec(NcMove.end, 0, 0, 0);  // the centre words move nothing

  // Without R: "ROTATION ANGLE"; with that 0, no rotation.
  reset_with_offsets();
  ControllerDef.rotation_angle = 30.0;
  NcMove.end = {3, 4, 0};
  parse("G68");
  EXPECT_EQ(t.rotation_state, 2);
  EXPECT_DOUBLE_EQ(t.rotation_angles[0], 30.0);
  expect_vec(t.rotation_centres[0], 3, 4, 0);  // the current end point
  reset_with_offsets();
  ControllerDef.rotation_angle = 0.0;
  parse("G68 X0 Y0");
  EXPECT_EQ(t.rotation_state, 0);
  EXPECT_EQ(t.rotation_count, 0);

  // An angle without a point is divided by "UNIT(DEG)"; a plane rotation replaces the last.
  reset_with_offsets();
  parse("G68 R45000");
  EXPECT_DOUBLE_EQ(t.rotation_angles[0], 45.0);
  parse("G68 R30000");
  EXPECT_EQ(t.rotation_count, 1);
  EXPECT_DOUBLE_EQ(t.rotation_angles[0], 30.0);

  // An axis rotation: K names the third axis; the centre and end start from zero. A plane
  // rotation after it replaces it.
  reset_with_offsets();
  NcMove.end = {3, 4, 5};
  parse("G18 G68 X1. K1. R90.");
  EXPECT_EQ(t.rotation_axis_word[0], 3);
  EXPECT_EQ(t.rotation_axes[0], (std::array<int, 3>{0, 1, 2}));
  expect_vec(t.rotation_centres[0], 1, 0, 0);
  expect_vec(NcMove.end, 0, 0, 0);
  parse("G68 R10.");
  EXPECT_EQ(t.rotation_count, 1);
  EXPECT_EQ(t.rotation_axis_word[0], 0);
  EXPECT_DOUBLE_EQ(t.rotation_angles[0], 10.0);
  EXPECT_EQ(t.rotation_axes[0], (std::array<int, 3>{2, 0, 1}));  // the G18 plane

  // A comment holding I, J or K names no axis.
  reset_with_offsets();
  NcMove.end = {3, 4, 0};
  parse("G68 R90. (JIG)");
  EXPECT_EQ(t.rotation_axis_word[0], 0);
  expect_vec(t.rotation_centres[0], 3, 4, 0);

  parse("G69");
  EXPECT_EQ(t.rotation_state, 3);
}

TEST_F(AxisWords, MirrorPairsAndScalingWords) {
  reset_with_offsets();
  const CoordTransformStateRecord& t = CoordTransformState;
  parse("G51.1 X0");
  EXPECT_EQ(t.mirror_on, 1);
  EXPECT_EQ(NcBlockWords.g_code, 511);
  parse("G50.1 X0");
  EXPECT_EQ(t.mirror_on, 0);
  parse("G51.1 X0 Y4.");
  parse("G50.1 X0");
  EXPECT_EQ(t.mirror_on, 1);
  EXPECT_EQ(t.mirror_axes, (std::array<int, 3>{0, 1, 0}));
  EXPECT_DOUBLE_EQ(t.mirror_centre[1], 4.0);

  // G51 with I, J, K: per-axis factors; centre words of later arcs are scaled, R is not.
  reset_with_offsets();
  parse("G51 X1. Y2. I2. J3000");
  expect_vec(t.scaling_centre, 1, 2, 0);
  EXPECT_EQ(t.common_factor_mode, 0);
  EXPECT_DOUBLE_EQ(t.axis_factors[0], 2.0);
  EXPECT_DOUBLE_EQ(t.axis_factors[1], 3.0);
  parse("G02 X5. I1. J1. R7.");
  EXPECT_DOUBLE_EQ(NcBlockWords.ijk[0], 2.0);
  EXPECT_DOUBLE_EQ(NcBlockWords.ijk[1], 3.0);

  // "OSP": factors as written; other dialects: the common factor 1.0.
  reset_nc_records();
  ControllerDef.controller_type = 1;
  parse("G51 X0 P2 I3");
  EXPECT_DOUBLE_EQ(t.scaling_factor, 2.0);
  EXPECT_DOUBLE_EQ(t.axis_factors[0], 3.0);
  EXPECT_EQ(t.common_factor_mode, 1);
  reset_nc_records();
  ControllerDef.controller_type = 11;
  parse("G51 P2.");
  EXPECT_DOUBLE_EQ(t.scaling_factor, 1.0);
}

TEST_F(AxisWords, ReferenceReturnPointsCycleDepthAndOspRLevel) {
  reset_with_offsets();
  PathMove.end = {1, 2, 3};
  parse("G91 G28 Z0.1");
  EXPECT_DOUBLE_EQ(NcModalState.intermediate_point[2], double(float(0.1)) + 3.0);
  EXPECT_EQ(NcModalState.intermediate_axes, (std::array<int, 3>{0, 0, 1}));
  expect_vec(NcMove.end, 0, 0, 0);  // no position
  parse("G29 Z1.");
  EXPECT_DOUBLE_EQ(NcModalState.g29_point[2], 1.0 + double(float(0.1)) + 3.0);
  EXPECT_EQ(NcModalState.g29_axes, (std::array<int, 3>{0, 0, 1}));

  // In a cycle the normal-axis word is the depth.
  reset_with_offsets();
  parse("G81 X5. Z-10. R2.");
  EXPECT_DOUBLE_EQ(CannedCycleState.z_point, -10.0);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 5.0);
  EXPECT_DOUBLE_EQ(NcMove.end[2], 0.0);

  // "OSP" after G71: the third-axis word is the R level of the cycles.
  reset_nc_records();
  ControllerDef.controller_type = 1;
  parse("G71 Z3.");
  EXPECT_DOUBLE_EQ(CannedCycleState.osp_r_level, 3.0);
  EXPECT_EQ(CannedCycleState.osp_r_pending, 0);
  EXPECT_DOUBLE_EQ(NcModalState.programmed_position[2], 0.0);
}

}  // namespace
