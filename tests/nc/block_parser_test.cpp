/*
 * Feeds single NC blocks to the block parser and compares the global records it leaves with what
 * the controller dialect should give. Most tests are tables of rows sharing one loop: reset the
 * records, choose the dialect, prepare the state, parse one block, check. Because the parser hands
 * results over through globals, the reset between rows keeps one row's modal codes, offsets and
 * flags out of the next. The tests outside the tables call the parser directly, some of them
 * several times without a reset, to show what carries over from block to block. The last two drive
 * it from a read plug-in instead of from text.
 */
#include "nc/block_parser.h"
#include "nc/modal_state.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run_reports.h"

#include <functional>
#include <string>

#include "nc/nc_fixture.h"

namespace {

// These numbers are stored in controller_type, and set_dialect compares against them to derive the
// dialect flags.
constexpr int kDefault = 0, kOsp = 1, kHeidenhain = 11;

// Keeps the type number and the three flags in step, so for each of the three constants exactly
// one flag is on. It does not touch dialect_siemens; a row that needs that flag sets it in its
// before step.
void set_dialect(int type) {
  ControllerDef.controller_type = type;
  ControllerDef.dialect_standard = type == kDefault;
  ControllerDef.dialect_osp = type == kOsp;
  ControllerDef.dialect_heidenhain = type == kHeidenhain;
}

// A row: the dialect, the state before, the block, and what it must have set.
struct Row {
  // Goes into the failure trace together with the block text, so a failing row can be found among
  // its neighbours.
  const char* name;
  int dialect;
  // May be null when the reset state is enough. It runs after the dialect and plane axes are set,
  // so what it writes is what the parser sees.
  std::function<void()> before;
  const char* block;
  // Must not be empty: run calls it without a test, and calling an empty std::function throws.
  std::function<void()> check;
};

struct BlockParser : NcTest {
  // The order matters: the reset comes first, then the dialect, then the plane axes, and last the
  // row's own state, which would be lost if it were written before the reset.
  void run(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      reset_nc_records();
      set_dialect(r.dialect);
      // Runs before the row's own step, so a row that changes plane_codes afterwards must either
      // select the plane in its block, as "G17 G02" does, or call set_plane_axes again itself.
      set_plane_axes();
      if (r.before) r.before();
      // Placed inside the loop body so the trace covers a single row; it is dropped before the
      // next row starts.
      SCOPED_TRACE(std::string(r.name) + ": " + r.block);
      parse(r.block);
      r.check();
    }
  }
};

TEST_F(BlockParser, MotionPlaneAndDistanceCodes) {
  run({
      {"G01 ends a cycle", kDefault,
       [] { CannedCycleState.cycle = 81, CannedCycleState.r_level = 5.0; }, "G01",
       [] {
         // G01 sets both the effective and the programmed motion. It also closes the cycle: 81
         // goes back to 80, the value for no active cycle, and the R level of 5.0 is cleared.
         EXPECT_EQ(NcModalState.motion, kMotionLine);
         EXPECT_EQ(NcModalState.programmed_motion, kMotionLine);
         EXPECT_EQ(CannedCycleState.cycle, 80);
         EXPECT_EQ(CannedCycleState.r_level, 0.0);
       }},
      {"G02", kDefault, nullptr, "G02",
       [] {
         EXPECT_EQ(NcModalState.motion, kMotionClockwise);
         // An arc code also raises this flag in the transform state, besides setting the motion.
         EXPECT_EQ(CoordTransformState.arc_swap_pending, 1);
       }},
      {"G02 on a reversed plane", kDefault, [] { AxisMapping.plane_codes = {-17, 19, 18}; },
       "G17 G02",
       [] {
         // The first plane code is -17, so G17 gives the negative plane. Seen from the other side
         // a clockwise arc runs the other way, so G02 becomes counter-clockwise in both motion
         // fields. G17 stands first in the block, so the plane is known when G02 is read.
         EXPECT_EQ(NcModalState.plane, -kPlaneXY);
         EXPECT_EQ(NcModalState.motion, kMotionCounterClockwise);
         EXPECT_EQ(NcModalState.programmed_motion, kMotionCounterClockwise);
       }},
      {"last motion wins", kDefault, nullptr, "G01X10.G00Y5.",
       [] {
         // Words need no blanks between them, and codes take effect from left to right: G01 sets a
         // line, then G00 replaces it, and g_code keeps the later number.
         EXPECT_EQ(NcModalState.motion, kMotionRapid);
         EXPECT_EQ(NcBlockWords.g_code, 0);
       }},
      {"G18", kDefault, nullptr, "G18",
       [] {
         EXPECT_EQ(NcModalState.plane, kPlaneZX);
         // The normal axis is an index into X, Y, Z: the ZX plane has Y, index 1, and G19 in the
         // next row has X, index 0.
         EXPECT_EQ(NcModalState.normal_axis, 1);
       }},
      {"G19", kOsp, nullptr, "G19", [] { EXPECT_EQ(NcModalState.normal_axis, 0); }},
      {"G91", kDefault, nullptr, "G91", [] { EXPECT_EQ(NcModalState.incremental, 1); }},
      {"G90", kDefault, [] { NcModalState.incremental = 1; }, "G90",
       [] { EXPECT_EQ(NcModalState.incremental, 0); }},
      {"G99", kDefault, nullptr, "G99", [] { EXPECT_EQ(NcModalState.return_level, 0); }},
      {"G98", kHeidenhain, [] { NcModalState.return_level = 0; }, "G98",
       [] { EXPECT_EQ(NcModalState.return_level, 1); }},
      {"last G number wins", kDefault, nullptr, "G92 X0 G90",
       [] { EXPECT_EQ(NcBlockWords.g_code, 90); }},
      {"G without digits ends the line", kDefault, nullptr, "GS10",
       [] {
         // The letter after G is not taken as a new word: reading stops there, so S10 leaves
         // s_word at 0.
         EXPECT_EQ(NcBlockWords.g_code, 0);
         EXPECT_EQ(NcBlockWords.s_word, 0);
       }},
      {"unlisted code", kDefault, [] { NcModalState.motion = kMotionLine; }, "G61",
       [] {
         // A code without a meaning here is still recorded as the block's G number, but the modal
         // motion stays a line.
         EXPECT_EQ(NcBlockWords.g_code, 61);
         EXPECT_EQ(NcModalState.motion, kMotionLine);
       }},
  });
}

TEST_F(BlockParser, DwellForms) {
  run({
      {"X on the default dialect", kDefault, nullptr, "N10 G04 X1.5",
       [] {
         // The time ends up in p_value whichever letter gave it. X1.5 is taken as it stands, while
         // P1000 in the next row is divided by 1000 and gives 1.0.
         EXPECT_EQ(NcBlockWords.dwell, 1);
         EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 1.5);
         EXPECT_EQ(NcBlockWords.n_word, 10);
       }},
      {"P in thousandths", kDefault, nullptr, "G04 P1000",
       [] { EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 1.0); }},
      {"words before the time are not read", kDefault, nullptr, "G04 S100 (P9) P500 S7",
       [] {
         // G04 searches ahead for its time word. S100 and the P9 in the comment are skipped, P500
         // gives 500 / 1000 = 0.5, and normal reading resumes behind it, so S7 is the speed that
         // remains.
         EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 0.5);
         EXPECT_EQ(NcBlockWords.s_word, 7);
       }},
      {"F on OSP", kOsp, nullptr, "G04 F2.", [] { EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 2.0); }},
      {"X is no time on OSP", kOsp, nullptr, "G04 X1.5 S5",
       [] {
         // OSP takes the time from F, so the search for it passes X1.5 without using it.
         EXPECT_EQ(NcBlockWords.p_value, 0.0);
         EXPECT_EQ(NcBlockWords.s_word, 0);  // without a time word the line is done
       }},
      {"flag only on HEIDENHAIN", kHeidenhain, nullptr, "G04 S5 P1000",
       [] {
         // Here G04 does not search for a time. It sets the flag and reading goes on, so S5
         // counts, and the later P1000 is scaled because the flag is already set.
         EXPECT_EQ(NcBlockWords.dwell, 1);
         EXPECT_EQ(NcBlockWords.s_word, 5);
         EXPECT_DOUBLE_EQ(NcBlockWords.p_value, 1.0);  // a P in a dwell block
       }},
  });
}

TEST_F(BlockParser, BlockEndingCodes) {
  run({
      {"G65 macro call ignored", kDefault, nullptr, "G65 P9000 A1.",
       [] {
         // The number is kept but the words behind it are not read, so P9000 must not show up as a
         // P value.
         EXPECT_EQ(NcBlockWords.g_code, 65);
         EXPECT_EQ(NcBlockWords.p_value, 0.0);
       }},
      {"G67", kOsp, nullptr, "G67 S5", [] { EXPECT_EQ(NcBlockWords.s_word, 0); }},
      {"G6.2 NURBS", kDefault, nullptr, "G6.2 S5",
       [] {
         // The decimal part makes the difference: G6.2 selects NURBS motion and ends the reading
         // of the block, so S5 is lost.
         EXPECT_EQ(NcModalState.motion, kMotionNurbs);
         EXPECT_EQ(NcBlockWords.s_word, 0);
       }},
      {"G06.2 with a blank", kDefault, nullptr, "G06.2 P4 S5",
       [] { EXPECT_EQ(NcModalState.motion, kMotionNurbs); }},
      {"plain G06", kDefault, [] { NcModalState.motion = kMotionLine; }, "G06 S5",
       [] {
         // Without the .2 the code changes no motion and does not end the block, so S5 is read.
         EXPECT_EQ(NcModalState.motion, kMotionLine);
         EXPECT_EQ(NcBlockWords.s_word, 5);
       }},
      {"G132", kHeidenhain, nullptr, "G132 S5",
       [] {
         // On this dialect G132 has the same effect as G6.2 on the default one, including the end
         // of the block.
         EXPECT_EQ(NcModalState.motion, kMotionNurbs);
         EXPECT_EQ(NcBlockWords.s_word, 0);
       }},
      // ";" ends the block wherever it stands outside a comment, inside a word text too.
      {"semicolon on HEIDENHAIN", kHeidenhain, nullptr, "S100 (a); S200",
       [] { EXPECT_EQ(NcBlockWords.s_word, 100); }},
      {"semicolon first", kHeidenhain, nullptr, "; S200", [] { EXPECT_EQ(NcBlockWords.s_word, 0); }},
      {"semicolon inside a word text", kHeidenhain, nullptr, "S100 ; S200",
       [] { EXPECT_EQ(NcBlockWords.s_word, 100); }},
      {"semicolon inside a comment", kHeidenhain, nullptr, "S100 (a;b) S200",
       [] { EXPECT_EQ(NcBlockWords.s_word, 200); }},
      {"semicolon elsewhere", kDefault, nullptr, "S100 (a); S200",
       [] { EXPECT_EQ(NcBlockWords.s_word, 200); }},
  });
}

TEST_F(BlockParser, ReferenceReturnsAndCornerArc) {
  run({
      {"G27", kDefault, nullptr, "G27", [] { EXPECT_EQ(NcModalState.reference_return, 3); }},
      {"G28", kDefault, [] { NcModalState.reference_point = 3; }, "G28",
       [] {
         EXPECT_EQ(NcModalState.reference_return, 1);
         // reference_point counts from 0, and G28 uses the first one, so the 3 left from before
         // must be overwritten. G30 takes P minus 1: P3 gives 2. Without P, or with P0 or P7
         // outside the four points, it falls back to the second point, index 1.
         EXPECT_EQ(NcModalState.reference_point, 0);
       }},
      {"G29", kDefault, nullptr, "G29", [] { EXPECT_EQ(NcModalState.reference_return, 2); }},
      {"G30", kDefault, nullptr, "G30", [] { EXPECT_EQ(NcModalState.reference_point, 1); }},
      {"G30 P3", kDefault, nullptr, "G30 P3", [] { EXPECT_EQ(NcModalState.reference_point, 2); }},
      {"G30 P7: 4 points exist", kDefault, nullptr, "G30 P7",
       [] { EXPECT_EQ(NcModalState.reference_point, 1); }},
      {"G30 P0", kDefault, nullptr, "G30 P0", [] { EXPECT_EQ(NcModalState.reference_point, 1); }},
      {"cleared per block", kDefault, [] { NcModalState.reference_return = 1; }, "G01",
       [] { EXPECT_EQ(NcModalState.reference_return, 0); }},
      {"G39", kDefault, nullptr, "G39", [] { EXPECT_EQ(NcModalState.corner_arc, 1); }},
  });
}

TEST_F(BlockParser, RadiusCompensationWords) {
  // Entry 5 holds a geometry and a wear part that must be added. Entry 0 gets a value other than
  // zero, so a row can tell that an out-of-range D really read entry 0.
  auto offsets = [] {
    ToolOffsetMemory.d_geometry[5] = 5.0f;
    ToolOffsetMemory.d_wear[5] = 0.1f;
    ToolOffsetMemory.d_geometry[0] = 3.0f;
  };
  run({
      {"G41 D5", kDefault, offsets, "G41 D5",
       [] {
         EXPECT_EQ(CutterCompState.side, 1);
         // D5 follows G41, so the radius has to be worked out when the D word is read, with the
         // side already set. The expected sum is made in float and then widened, because 5.1
         // written as a double would not compare equal.
         EXPECT_EQ(CutterCompState.radius_offset, double(5.0f + 0.1f));
         EXPECT_EQ(CutterCompState.state, 1);
       }},
      {"D5 G42", kDefault, offsets, "D5 G42",
       [] {
         // The offset carries the sign of the side, so G42 stores it negative. Here D comes first
         // and the code picks up the entry selected earlier, so both word orders work.
         EXPECT_EQ(CutterCompState.side, -1);
         EXPECT_EQ(CutterCompState.radius_offset, -double(5.0f + 0.1f));
       }},
      {"G41 on a reversed plane", kDefault,
       [&offsets] { offsets(), AxisMapping.plane_codes = {-17, 19, 18}, set_plane_axes(); },
       "D5 G41", [] { EXPECT_EQ(CutterCompState.side, -1); }},
      {"an active state stays", kDefault, [] { CutterCompState.state = 2; }, "G41",
       [] { EXPECT_EQ(CutterCompState.state, 2); }},
      {"D1000 uses entry 0", kDefault, [&offsets] { offsets(), CutterCompState.side = 1; },
       "D1000",
       [] {
         // A number outside the table is replaced by 0 before the lookup, so the radius is entry 0
         // times the side: 3.0 * 1. The next row has side -1 and gets -3.0.
         EXPECT_EQ(NcBlockWords.d_word, 0);
         EXPECT_EQ(CutterCompState.radius_offset, 3.0);
       }},
      {"a negative D uses entry 0", kDefault, [&offsets] { offsets(), CutterCompState.side = -1; },
       "D-5", [] { EXPECT_EQ(CutterCompState.radius_offset, -3.0); }},
      {"D-CODE VALUE AUTO", kDefault,
       [] { ControllerDef.d_code_auto = 1, CurrentTool.tool.diameter = 8.0f, CutterCompState.side = 1; },
       "D7",
       [] {
         // In this mode the D word writes the table as well as reading it: half of the diameter
         // 8.0 goes into entry 7, and that 4.0 becomes the active radius.
         EXPECT_EQ(ToolOffsetMemory.d_geometry[7], 4.0f);
         EXPECT_EQ(CutterCompState.radius_offset, 4.0);
       }},
      {"HEIDENHAIN: the spindle tool's D entry", kHeidenhain,
       [] { CurrentTool.number = 3, ToolOffsetMemory.d_geometry[3] = 2.0f; }, "G41",
       [] { EXPECT_EQ(CutterCompState.radius_offset, 2.0); }},
      {"HEIDENHAIN: half the diameter without one", kHeidenhain,
       [] { CurrentTool.number = 3, CurrentTool.tool.diameter = 10.0f; }, "G42",
       [] { EXPECT_EQ(CutterCompState.radius_offset, -5.0); }},
      {"HEIDENHAIN: tool number above 999", kHeidenhain,
       [] { CurrentTool.number = 1500, ToolOffsetMemory.d_geometry[0] = 7.0f; }, "G41",
       [] { EXPECT_EQ(CutterCompState.radius_offset, 7.0); }},
      {"G40 without PRE READ", kDefault, [] { CutterCompState.state = 1, CutterCompState.side = 1; },
       "G40",
       [] {
         // G40 does not switch the state straight to 0 here; it moves to 2 while the side is
         // cleared at once. With pre_read the result depends on the state before: 3 goes to 4, 2
         // drops to 0, and 5 is left alone.
         EXPECT_EQ(CutterCompState.state, 2);
         EXPECT_EQ(CutterCompState.side, 0);
       }},
      {"G40 with PRE READ, active", kDefault,
       [] { ControllerDef.pre_read = 1, CutterCompState.state = 3; }, "G40",
       [] { EXPECT_EQ(CutterCompState.state, 4); }},
      {"G40 with PRE READ, starting", kDefault,
       [] { ControllerDef.pre_read = 1, CutterCompState.state = 2; }, "G40",
       [] { EXPECT_EQ(CutterCompState.state, 0); }},
      {"G40 with PRE READ, final cancel", kDefault,
       [] { ControllerDef.pre_read = 1, CutterCompState.state = 5; }, "G40",
       [] { EXPECT_EQ(CutterCompState.state, 5); }},
  });
}

TEST_F(BlockParser, LengthCompensationWords) {
  // 100.0 and 0.5 add up exactly in binary, so the rows can compare 100.5 with plain equality.
  auto offsets = [] {
    ToolOffsetMemory.h_geometry[2] = 100.0f;
    ToolOffsetMemory.h_wear[2] = 0.5f;
  };
  run({
      {"H2 G43", kDefault, offsets, "H2 G43",
       [] {
         // H2 alone only selects the entry; G43 then applies it. The result is also stored as
         // last_length_offset. The next row swaps the words and must reach the same offset.
         EXPECT_EQ(CutterCompState.length_mode, 1);
         EXPECT_EQ(CutterCompState.length_offset, 100.5);
         EXPECT_EQ(CutterCompState.last_length_offset, 100.5);
       }},
      {"G43 H2: the H word follows the mode", kDefault, offsets, "G43 H2",
       [] { EXPECT_EQ(CutterCompState.length_offset, 100.5); }},
      {"G44", kDefault, offsets, "H2 G44",
       [] {
         // The mode is also the sign of the offset: -1 * (100.0 + 0.5) = -100.5.
         EXPECT_EQ(CutterCompState.length_mode, -1);
         EXPECT_EQ(CutterCompState.length_offset, -100.5);
       }},
      {"H alone gives 0 until G43", kDefault, offsets, "H2",
       [] { EXPECT_EQ(CutterCompState.length_offset, 0.0); }},
      {"H0 after G43", kDefault,
       [&offsets] { offsets(), CutterCompState.length_mode = 1, CutterCompState.length_offset = 100.5; },
       "H0",
       [] {
         // H0 does more than load a zero offset: it also ends the length mode that G43 had set.
         EXPECT_EQ(CutterCompState.length_offset, 0.0);
         EXPECT_EQ(CutterCompState.length_mode, 0);
       }},
      {"H1000 and H-2 use entry 0", kDefault,
       [&offsets] { offsets(), CutterCompState.length_mode = 1, ToolOffsetMemory.h_geometry[0] = 9.0f; },
       "H-2",
       [] {
         // The negative number becomes 0, which means the same as a written H0. The 9.0 put into
         // entry 0 must therefore stay unused, unlike D, where entry 0 is a real offset.
         EXPECT_EQ(NcBlockWords.h_word, 0);
         EXPECT_EQ(CutterCompState.length_offset, 0.0);  // H0: offset off
       }},
      {"G49", kDefault, [] { CutterCompState.length_mode = 1, CutterCompState.length_offset = 5.0; },
       "G49",
       [] {
         // With the default G49 setting the offset goes away at once and nothing is left pending.
         // With g49_mode 1 the cancel is marked as pending instead, but only if a length mode was
         // on, as the two rows after this show.
         EXPECT_EQ(CutterCompState.length_mode, 0);
         EXPECT_EQ(CutterCompState.length_offset, 0.0);
         EXPECT_EQ(CutterCompState.length_cancel_pending, 0);
       }},
      {"G49 KEEP", kDefault, [] { ControllerDef.g49_mode = 1, CutterCompState.length_mode = 1; },
       "G49", [] { EXPECT_EQ(CutterCompState.length_cancel_pending, 1); }},
      {"G49 KEEP, offset already off", kDefault, [] { ControllerDef.g49_mode = 1; }, "G49",
       [] { EXPECT_EQ(CutterCompState.length_cancel_pending, 0); }},
      {"G43 is default-only", kOsp, offsets, "H2 G43",
       [] { EXPECT_EQ(CutterCompState.length_mode, 0); }},
      {"G56 on OSP", kOsp, offsets, "H2 G56",
       [] { EXPECT_EQ(CutterCompState.length_offset, 100.5); }},
      {"G53 on HEIDENHAIN", kHeidenhain,
       [] { CutterCompState.length_mode = 1, CutterCompState.length_offset = 5.0; }, "G53",
       [] {
         // On this dialect G53 drops the length compensation, both mode and offset.
         EXPECT_EQ(CutterCompState.length_mode, 0);
         EXPECT_EQ(CutterCompState.length_offset, 0.0);
       }},
      {"G53 on the default dialect", kDefault, [] { CutterCompState.length_mode = 1; }, "G53",
       [] {
         // Here G53 marks the block as using machine coordinates and leaves the length mode on.
         EXPECT_EQ(NcBlockWords.machine_coordinates, 1);
         EXPECT_EQ(CutterCompState.length_mode, 1);
       }},
  });
}

TEST_F(BlockParser, ScalingMirrorRotationAndOffsetCodes) {
  // Sets the position reached before the block. A G51 without axis words takes its scaling centre
  // from there, and three different values show that no axis is mixed up.
  auto at = [] { NcMove.end = {1.0, 2.0, 3.0}; };
  run({
      {"G51", kDefault, at, "G51",
       [] {
         // With no P or axis words in the block, the centre is the current position in all three
         // axes.
         EXPECT_EQ(CoordTransformState.scaling_on, 1);
         EXPECT_EQ(CoordTransformState.common_factor_mode, 0);
         EXPECT_EQ(CoordTransformState.scaling_centre, (std::array<double, 3>{1.0, 2.0, 3.0}));
       }},
      {"G51 P on the default dialect", kDefault, nullptr, "G51 P2.",
       [] { EXPECT_EQ(NcBlockWords.p_value, 0.0); }},  // the scaling factor
      {"G51.1", kDefault, nullptr, "G51.1",
       [] {
         // The decimal digit is appended to the number, 51.1 to 511 and 50.1 to 501, so these
         // codes cannot be mistaken for G51 and G50. They leave scaling as it was.
         EXPECT_EQ(NcBlockWords.g_code, 511);
         EXPECT_EQ(CoordTransformState.scaling_on, 0);
       }},
      {"G50.1 with a blank", kDefault, [] { CoordTransformState.scaling_on = 1; }, "G50.1 ",
       [] {
         EXPECT_EQ(NcBlockWords.g_code, 501);
         EXPECT_EQ(CoordTransformState.scaling_on, 1);
       }},
      {"G50", kDefault, [] { CoordTransformState.scaling_on = 1; }, "G50",
       [] { EXPECT_EQ(CoordTransformState.scaling_on, 0); }},
      {"G51 on OSP", kOsp, [&at] { at(), CoordTransformState.scaling_factor = 3.0; }, "G51.1",
       [] {
         // OSP treats G51.1 like G51. It switches to one common factor and resets that factor to
         // 1.0, so the 3.0 of an earlier scaling does not carry over.
         EXPECT_EQ(CoordTransformState.scaling_on, 1);
         EXPECT_EQ(CoordTransformState.common_factor_mode, 1);
         EXPECT_EQ(CoordTransformState.scaling_factor, 1.0);
         EXPECT_EQ(CoordTransformState.scaling_centre[2], 3.0);
       }},
      {"G50 on HEIDENHAIN", kHeidenhain, [] { CoordTransformState.scaling_on = 1; }, "G50.1",
       [] { EXPECT_EQ(CoordTransformState.scaling_on, 0); }},
      {"G52", kDefault, nullptr, "G52", [] { EXPECT_EQ(NcBlockWords.local_offset_block, 1); }},
      {"G52 default-only", kOsp, nullptr, "G52", [] { EXPECT_EQ(NcBlockWords.local_offset_block, 0); }},
      {"G69", kDefault, [] { CoordTransformState.rotation_state = 2; }, "G69",
       [] { EXPECT_EQ(CoordTransformState.rotation_state, 3); }},
      {"G69 default-only", kOsp, [] { CoordTransformState.rotation_state = 2; }, "G69",
       [] { EXPECT_EQ(CoordTransformState.rotation_state, 2); }},
      {"G10: P is the table number", kDefault, nullptr, "G10 P5",
       [] { EXPECT_EQ(NcBlockWords.p_value, 0.0); }},
      {"G10 without offset memory", kDefault, [] { ControllerDef.offset_memory_type = 0; }, "G10 P5",
       [] { EXPECT_EQ(NcBlockWords.p_value, 5.0); }},
      {"G10 L2 whatever the memory type", kDefault, [] { ControllerDef.offset_memory_type = 0; },
       "G10 L2 P5", [] { EXPECT_EQ(NcBlockWords.p_value, 0.0); }},
      {"G10 flags end with the block", kDefault, nullptr, "G10 L11",
       [] {
         // Both G10 fields are used while the block is read and cleared at its end, so they cannot
         // reach the next block. L11 must not count as a repetition either, or the block would run
         // 11 times.
         EXPECT_EQ(NcBlockWords.g10_active, 0);
         EXPECT_EQ(NcBlockWords.g10_l, 0);
         EXPECT_EQ(NcBlockWords.repeat_count, 1);  // L was the G10 number
       }},
      {"OSP G15: H selects the work offset", kOsp, nullptr, "G15 H3",
       [] {
         // The H after G15 belongs to the work offset, so it must not appear as a length offset
         // number.
         EXPECT_EQ(NcBlockWords.h_word, 0);
         EXPECT_EQ(NcBlockWords.osp_offset_select, 0);  // cleared at the end of the block
       }},
      {"G15 is OSP-only", kDefault, nullptr, "G15 H3", [] { EXPECT_EQ(NcBlockWords.h_word, 3); }},
  });
}

TEST_F(BlockParser, CannedCycleCodes) {
  // Gives the cycle rows a height of 50.0 along Z and incremental mode, both of which a cycle
  // start has to save.
  auto at = [] { NcMove.end = {0.0, 0.0, 50.0}, NcModalState.incremental = 1; };
  run({
      {"G83", kDefault, at, "G83",
       [] {
         EXPECT_EQ(CannedCycleState.cycle, 83);
         // The initial level is the current coordinate on the axis normal to the plane, Z here.
         // The G18 row at the end of this table checks that it follows the plane: there it is Y,
         // 7.0.
         EXPECT_EQ(CannedCycleState.initial_level, 50.0);
         EXPECT_EQ(CannedCycleState.incremental_at_start, 1);
       }},
      {"G73 resets the repeat count", kDefault, [&at] { at(), NcBlockWords.repeat_count = 4; }, "L3 G73",
       [] {
         EXPECT_EQ(CannedCycleState.cycle, 73);
         // The block runs from left to right: L3 first replaces the 4 left over, then G73 sets the
         // count back to 1. A count written before the cycle code is therefore lost.
         EXPECT_EQ(NcBlockWords.repeat_count, 1);
       }},
      {"G72 ends a cycle", kDefault, [] { CannedCycleState.cycle = 81, CannedCycleState.r_level = 2.0; },
       "G72",
       [] {
         // G72 is no drilling cycle here, so it ends the active one and clears its R level.
         EXPECT_EQ(CannedCycleState.cycle, 80);
         EXPECT_EQ(CannedCycleState.r_level, 0.0);
       }},
      {"G80", kDefault,
       [&at] { at(), CannedCycleState.cycle = 81, NcModalState.return_level = 0, CannedCycleState.r_level = 2.0; },
       "G80",
       [] {
         EXPECT_EQ(CannedCycleState.cycle, 80);
         EXPECT_EQ(CannedCycleState.r_level, 0.0);
         // With return_level 0, the G99 setting, the programmed position takes over the actual
         // 50.0 when the cycle ends. The next row does not set G99, and there the position stays
         // untouched.
         EXPECT_EQ(NcModalState.programmed_position[2], 50.0);
       }},
      {"G80 with G98 keeps the position", kDefault, [&at] { at(), CannedCycleState.cycle = 81; },
       "G80", [] { EXPECT_EQ(NcModalState.programmed_position[2], 0.0); }},
      {"OSP G283", kOsp, nullptr, "G283",
       [] {
         // The OSP number is brought down to the common one, 283 to 83, in g_code as well as in
         // the cycle, so both agree.
         EXPECT_EQ(NcBlockWords.g_code, 83);
         EXPECT_EQ(CannedCycleState.cycle, 83);
       }},
      {"OSP G274", kOsp, nullptr, "G274",
       [] { EXPECT_EQ(CannedCycleState.cycle, 74); }},
      {"OSP G284", kOsp, nullptr, "G284",
       [] {
         EXPECT_EQ(NcBlockWords.g_code, 84);
         EXPECT_EQ(CannedCycleState.cycle, 84);
       }},
      {"OSP G71 only arms the R level", kOsp, [] { CannedCycleState.cycle = 81; }, "G71",
       [] {
         // G71 raises a flag for the R level and leaves the running cycle 81 in place.
         EXPECT_EQ(CannedCycleState.osp_r_pending, 1);
         EXPECT_EQ(CannedCycleState.cycle, 81);
       }},
      {"G283 is only OSP's", kDefault, nullptr, "G283",
       [] { EXPECT_EQ(CannedCycleState.cycle, 80); }},
      {"HEIDENHAIN only defines", kHeidenhain, nullptr, "G83",
       [] {
         // The code stores which cycle is defined but does not start it, so cycle stays at 80. The
         // P row for a defined cycle in a later test depends on this last_cycle.
         EXPECT_EQ(CannedCycleState.last_cycle, 83);
         EXPECT_EQ(CannedCycleState.cycle, 80);
       }},
      {"G74 on the normal axis of G18", kDefault, [] { NcMove.end = {0.0, 7.0, 0.0}; }, "G18 G74",
       [] { EXPECT_EQ(CannedCycleState.initial_level, 7.0); }},
  });
}

TEST_F(BlockParser, CycleBlockThenG00) {
  ControllerDef.unit_count = 1000;
  // Unlike the table rows, these two blocks share their state: the cycle opened here is what the
  // second block has to end.
  parse("G83 X0 Y0 Z-10. R2. Q1. F100");
  EXPECT_EQ(CannedCycleState.cycle, 83);
  EXPECT_EQ(CannedCycleState.r_level, 2.0);  // R inside a cycle is its R level
  EXPECT_EQ(NcBlockWords.q_value, 1.0);
  EXPECT_EQ(NcModalState.feed, 100.0);
  // A rapid move closes the cycle just as G01 does.
  parse("G00 X50.");
  EXPECT_EQ(CannedCycleState.cycle, 80);
  EXPECT_EQ(NcModalState.motion, kMotionRapid);
}

TEST_F(BlockParser, SpindleAndToolWords) {
  // Splits T words into tool and offset with two offset digits. Entry 12 is filled so the offset
  // number from T0512 leads to a length: 50.0 + 0.5.
  auto split = [] {
    MachineDef.t_split_mode = 4;
    MachineDef.t_offset_digits = 2;
    ToolOffsetMemory.h_geometry[12] = 50.0f;
    ToolOffsetMemory.h_wear[12] = 0.5f;
  };
  run({
      {"M03", kDefault, nullptr, "M03", [] { EXPECT_EQ(NcModalState.spindle, 1); }},
      {"M04", kDefault, nullptr, "M4", [] { EXPECT_EQ(NcModalState.spindle, -1); }},
      {"M05", kDefault, [] { NcModalState.spindle = 1; }, "M05", [] { EXPECT_EQ(NcModalState.spindle, 0); }},
      {"other M codes stay for the runs", kDefault, nullptr, "M06",
       [] { EXPECT_EQ(NcBlockWords.m_code, 6); }},
      {"M29 S500: rigid tap", kDefault, nullptr, "M29 S500",
       [] {
         // After M29 the S word belongs to the tapping, so 500 goes to rigid_tap_speed and the
         // spindle speed stays 0.
         EXPECT_EQ(CannedCycleState.rigid_tap, 1);
         EXPECT_EQ(CannedCycleState.rigid_tap_speed, 500.0);
         EXPECT_EQ(NcModalState.spindle_speed, 0.0);
       }},
      {"S500 M29: the spindle speed", kDefault, nullptr, "S500 M29",
       [] {
         // With S first the word has already been used as the spindle speed when M29 comes, and
         // rigid tapping is not switched on. The order within the block decides.
         EXPECT_EQ(CannedCycleState.rigid_tap, 0);
         EXPECT_EQ(NcModalState.spindle_speed, 500.0);
         EXPECT_EQ(NcBlockWords.s_word, 500);
       }},
      {"M53 on OSP", kOsp, nullptr, "M53", [] { EXPECT_EQ(NcModalState.return_level, 2); }},
      {"M54 on OSP", kOsp, nullptr, "M54", [] { EXPECT_EQ(NcModalState.return_level, 0); }},
      {"M52 is OSP's", kDefault, [] { NcModalState.return_level = 0; }, "M52",
       [] { EXPECT_EQ(NcModalState.return_level, 0); }},
      {"T12", kDefault, nullptr, "T12",
       [] {
         EXPECT_EQ(NcModalState.tool, 12);
         EXPECT_EQ(NcBlockWords.t_word, 12);
       }},
      {"negative T", kDefault, [] { NcModalState.tool = 3; }, "T-1",
       [] { EXPECT_EQ(NcModalState.tool, 3); }},
      {"T0512 with the split", kDefault, split, "T0512",
       [] {
         // 512 / 100 = 5 is the tool and 512 % 100 = 12 the offset number. A remainder above 0
         // also switches length compensation on as G43 would, and t_word is reduced to the tool
         // number.
         EXPECT_EQ(NcModalState.tool, 5);
         EXPECT_EQ(NcBlockWords.h_word, 12);
         EXPECT_EQ(NcBlockWords.t_word, 5);
         EXPECT_EQ(CutterCompState.length_mode, 1);
         EXPECT_EQ(CutterCompState.length_offset, 50.5);
         EXPECT_EQ(CutterCompState.last_length_offset, 50.5);
       }},
      {"T0500 with the split", kDefault,
       [&split] { split(), CutterCompState.length_mode = 1, CutterCompState.length_offset = 9.0; },
       "T0500",
       [] {
         EXPECT_EQ(NcModalState.tool, 5);
         // The remainder is 0, so the length compensation is cancelled. In this case t_word keeps
         // the full 500, while the modal tool is still 500 / 100 = 5.
         EXPECT_EQ(NcBlockWords.t_word, 500);
         EXPECT_EQ(CutterCompState.length_mode, 0);
         EXPECT_EQ(CutterCompState.length_offset, 0.0);
       }},
      {"split digits capped", kDefault,
       [] { MachineDef.t_split_mode = 4, MachineDef.t_offset_digits = 40; }, "T123",
       [] {
         // Ten to the power of 40 does not fit an integer, so the digit count has to be limited.
         // The divisor is still larger than 123: the tool becomes 0 and the whole number is the
         // offset.
         EXPECT_EQ(NcModalState.tool, 0);
         EXPECT_EQ(NcBlockWords.h_word, 123);
       }},
      {"split remainder beyond the tables", kDefault,
       [] { MachineDef.t_split_mode = 4, MachineDef.t_offset_digits = 4; }, "T12345",
       [] {
         // 12345 / 10000 gives tool 1. The remainder 2345 lies outside the offset tables, so the
         // offset number falls back to 0 and the tool is still accepted.
         EXPECT_EQ(NcModalState.tool, 1);
         EXPECT_EQ(NcBlockWords.h_word, 0);
       }},
      {"T beyond the magazine is kept", kDefault, nullptr, "T99999",
       [] { EXPECT_EQ(NcModalState.tool, 99999); }},
      {"SIEMENS plain T", kDefault, [] { ControllerDef.dialect_siemens = 1; }, "T7",
       [] { EXPECT_EQ(NcModalState.tool, 7); }},
  });
}

TEST_F(BlockParser, FeedWords) {
  // Builds the before step for one feed mode. Mode 0 takes F as the feed, and 1 uses its whole
  // part as a table index, so F12.7 reads entry 12, but F1500 is beyond the table and counts
  // directly. Modes 2 and 3 use the table for texts of up to one or two characters. A blank counts
  // as a character: "F3 X10" is the feed 3.0, while "F3X10" reads entry 3.
  auto table = [](int mode) {
    return [mode] {
      ControllerDef.feedrate_mode = mode;
      ToolOffsetMemory.f_table[3] = 250.0f;
      ToolOffsetMemory.f_table[12] = 120.0f;
      ToolOffsetMemory.f_table[30] = 330.0f;
    };
  };
  // Checks both values: feed applies to this block, and modal_feed is what the start of the next
  // block restores. The number is captured by value, since the returned lambda outlives the call.
  auto feed_is = [](double f) {
    return [f] {
      EXPECT_EQ(NcModalState.feed, f);
      EXPECT_EQ(NcModalState.modal_feed, f);
    };
  };
  run({
      {"DIRECT", kDefault, table(0), "F3", feed_is(3.0)},
      {"INDIRECT", kDefault, table(1), "F12.7", feed_is(120.0)},
      {"INDIRECT beyond the table", kDefault, table(1), "F1500", feed_is(1500.0)},
      // A negative F is an alarm, as on the controller, in every mode: the feed in force
      // stays.
      {"INDIRECT negative", kDefault, table(1), "F-5.",
       [] {
         // The alarm comes before any table lookup, and the modal feed keeps its value from before
         // the block.
         EXPECT_EQ(NcStatus.error_code, kAlarmNegativeFeed);
         EXPECT_EQ(NcModalState.modal_feed, 0.0);
       }},
      {"DIRECT negative", kDefault, table(0), "F-0.5", [] {
         EXPECT_EQ(NcStatus.error_code, kAlarmNegativeFeed);
       }},
      {"AUTO1 one character", kDefault, table(2), "F3", feed_is(250.0)},
      {"AUTO1 two characters", kDefault, table(2), "F30", feed_is(30.0)},
      {"AUTO1 a blank counts", kDefault, table(2), "F3 X10", feed_is(3.0)},
      {"AUTO1 up to the next letter", kDefault, table(2), "F3X10", feed_is(250.0)},
      {"AUTO2", kDefault, table(3), "F30", feed_is(330.0)},
      {"AUTO2 three characters", kDefault, table(3), "F300", feed_is(300.0)},
      {"rigid-tap feed", kDefault,
       [] { CannedCycleState.rigid_tap = 1, CannedCycleState.cycle = 84, NcModalState.modal_feed = 7.0; },
       "F1.25",
       [] {
         // While a rigid tap cycle is active, F goes to the tapping feed and must not overwrite
         // the modal feed of 7.0.
         EXPECT_EQ(CannedCycleState.rigid_tap_feed, 1.25);
         EXPECT_EQ(NcModalState.modal_feed, 7.0);
         EXPECT_EQ(NcModalState.feed, 7.0);  // the modal feed, taken at the block start
       }},
      {"negative rigid-tap feed", kDefault,
       [] { CannedCycleState.rigid_tap = 1, CannedCycleState.cycle = 84, CannedCycleState.rigid_tap_feed = 1.0; },
       "F-1.25",
       [] {
         // The sign check covers the tapping feed too: the alarm is raised and the earlier 1.0
         // stays.
         EXPECT_EQ(NcStatus.error_code, kAlarmNegativeFeed);
         EXPECT_EQ(CannedCycleState.rigid_tap_feed, 1.0);
       }},
  });
}

TEST_F(BlockParser, RepeatCountsAndCycleWords) {
  // Puts a cycle in force before the block, since K, R, P and Q mean different things inside one.
  auto cycle = [](int g) { return [g] { CannedCycleState.cycle = g; }; };
  // Expects a repeat count. A count of 1 in these rows means the word was ignored or used for
  // something else; K0 and L0 may give a real 0.
  auto repeat_is = [](int n) { return [n] { EXPECT_EQ(NcBlockWords.repeat_count, n); }; };
  run({
      {"K in a cycle", kDefault, cycle(81), "K3", repeat_is(3)},
      {"K0 in a cycle", kDefault, cycle(81), "K0", repeat_is(0)},
      {"K0 ignored", kDefault, [] { CannedCycleState.cycle = 81, ControllerDef.cycle_k0_ignore = 1; }, "K0",
       repeat_is(1)},
      {"K on HEIDENHAIN", kHeidenhain, cycle(81), "K5", repeat_is(1)},
      {"K outside a cycle is a centre word", kDefault, nullptr, "K5", repeat_is(1)},
      {"OSP K of G83 is the peck depth", kOsp, cycle(83), "K2.5",
       [] {
         // On OSP the K of G83 is written to the controller setting g83_d, not to the repeat
         // count. For G73 in the next row it goes to g73_d.
         EXPECT_EQ(ControllerDef.g83_d, 2.5f);
         EXPECT_EQ(NcBlockWords.repeat_count, 1);
       }},
      {"OSP K of G73", kOsp, cycle(73), "K2.", [] { EXPECT_EQ(ControllerDef.g73_d, 2.0f); }},
      {"L", kDefault, nullptr, "L3", repeat_is(3)},
      {"L0 outside a cycle", kDefault, [] { ControllerDef.cycle_l0_ignore = 1; }, "L0", repeat_is(0)},
      {"L0 ignored in a cycle", kDefault, [] { CannedCycleState.cycle = 81, ControllerDef.cycle_l0_ignore = 1; },
       "L0", repeat_is(1)},
      {"L on an arc", kDefault, [] { NcModalState.motion = kMotionClockwise; }, "L3", repeat_is(1)},
      {"L on an arc on OSP", kOsp, [] { NcModalState.motion = kMotionClockwise; }, "L3",
       repeat_is(3)},
      {"L on HEIDENHAIN", kHeidenhain, nullptr, "L3", repeat_is(1)},
      {"R outside a cycle: the arc radius", kDefault, nullptr, "R5.",
       [] {
         // Outside a cycle R gives an arc its radius, and centre_mode 2 records that the centre
         // follows from R. Without a decimal point the number counts in thousandths, so R5 in the
         // next row is 0.005.
         EXPECT_EQ(NcModalState.centre_mode, 2);
         EXPECT_EQ(NcMove.start_radius, 5.0);
       }},
      {"R without a point", kDefault, nullptr, "R5", [] { EXPECT_EQ(NcMove.start_radius, 0.005); }},
      {"R in a cycle", kDefault, cycle(81), "R2.",
       [] {
         EXPECT_EQ(CannedCycleState.r_level, 2.0);
         // Inside a cycle R is a height, so it must not switch the centre mode to radius.
         EXPECT_EQ(NcModalState.centre_mode, 1);
       }},
      {"P outside cycles", kDefault, nullptr, "P100", [] { EXPECT_EQ(NcBlockWords.p_value, 100.0); }},
      {"P in a cycle: thousandths", kDefault, cycle(82), "P1000",
       [] { EXPECT_EQ(NcBlockWords.p_value, 1.0); }},
      {"P on HEIDENHAIN with a defined cycle", kHeidenhain,
       [] { CannedCycleState.last_cycle = 83; }, "P1000",
       [] { EXPECT_EQ(NcBlockWords.p_value, 0.0); }},  // a sub-address
      {"Q", kDefault, nullptr, "Q-1.5", [] { EXPECT_EQ(NcBlockWords.q_value, -1.5); }},
      {"Q on HEIDENHAIN in a cycle", kHeidenhain, cycle(83), "Q-2.",
       [] { EXPECT_EQ(NcBlockWords.q_value, 2.0); }},
      {"O and N", kDefault, nullptr, "N20 O1234",
       [] {
         EXPECT_EQ(NcBlockWords.n_word, 20);
         EXPECT_EQ(NcBlockWords.o_word, 1234);
       }},
      {"OSP NCYL", kOsp, nullptr, "NCyl S5",
       [] {
         // The letters after N are matched without regard to case, and the word is passed over as
         // a whole. No block number is stored, and S5 behind it is still read.
         EXPECT_EQ(CannedCycleState.ncyl, 1);
         EXPECT_EQ(NcBlockWords.n_word, 0);
         EXPECT_EQ(NcBlockWords.s_word, 5);
       }},
      {"NCYL is OSP's", kDefault, nullptr, "NCYL S5",
       [] {
         // On the default dialect this is an N without digits, which ends the line like a G
         // without digits, so S5 is not read.
         EXPECT_EQ(CannedCycleState.ncyl, 0);
         EXPECT_EQ(NcBlockWords.s_word, 0);
       }},
  });
}

TEST_F(BlockParser, WordsCommentsAndTheBlockStart) {
  run({
      {"comments are passed over", kDefault, nullptr, "(S100) S200 (T5",
       [] {
         // A comment left open runs to the end of the block, so T5 is not read. A closed one is
         // skipped and reading goes on behind it.
         EXPECT_EQ(NcBlockWords.s_word, 200);
         EXPECT_EQ(NcModalState.tool, 0);
       }},
      {"lower-case letters start no word", kDefault, nullptr, "s100 m3",
       [] {
         EXPECT_EQ(NcBlockWords.s_word, 0);
         // -1 stands for no M code in the block, since M0 is a code of its own.
         EXPECT_EQ(NcBlockWords.m_code, -1);
       }},
      {"slash passed over", kDefault, nullptr, "/1 S5", [] { EXPECT_EQ(NcBlockWords.s_word, 5); }},
      {"the block start", kDefault,
       [] {
         // Fills the records with leftovers of an earlier block. The empty block text that follows
         // has no words, so whatever changes comes from the start of the block alone.
         NcMove.end = {1.0, 2.0, 3.0};
         NcModalState.modal_feed = 300.0;
         NcModalState.feed = 5.0;
         NcBlockWords.ijk = {1.0, 1.0, 1.0};
         NcBlockWords.ijk_seen = 1;
         NcBlockWords.dwell = 1;
         NcBlockWords.axis_word_seen = 1;
         NcBlockWords.d_word = 4;
         InterferenceLog.report_state = 1;
         CutterCompState.radius_interference = 1;
       },
       "",
       [] {
         // The old end point becomes the new start, so moves join up. The feed returns to the
         // modal 300.0, dropping the 5.0 that held for one block, and the per-block words and
         // flags are cleared.
         EXPECT_EQ(NcMove.start, (std::array<double, 3>{1.0, 2.0, 3.0}));
         EXPECT_EQ(NcModalState.feed, 300.0);
         EXPECT_EQ(NcBlockWords.ijk, (std::array<double, 3>{}));
         EXPECT_EQ(NcBlockWords.ijk_seen, 0);
         EXPECT_EQ(NcBlockWords.dwell, 0);
         EXPECT_EQ(NcBlockWords.axis_word_seen, 0);
         EXPECT_EQ(NcBlockWords.d_word, 4);  // D and H stay
         EXPECT_EQ(InterferenceLog.report_state, 0);
         EXPECT_EQ(CutterCompState.radius_interference, 0);
       }},
      {"HEIDENHAIN keeps I, J, K", kHeidenhain,
       [] {
         // On this dialect the centre is kept from one block to the next, so the clearing that the
         // row above expects of I, J and K must not happen.
         NcBlockWords.ijk = {1.0, 1.0, 1.0};
         NcBlockWords.ijk_seen = 2;
         NcMove.arc_length = 4.0;
         NcModalState.motion = kMotionLine;
       },
       "S1",
       [] {
         EXPECT_EQ(NcBlockWords.ijk, (std::array<double, 3>{1.0, 1.0, 1.0}));
         EXPECT_EQ(NcMove.arc_length, 0.0);  // a line while a centre is stored
       }},
  });
}

// Parses the same block twice, first with check mode off and then with it on, to show that the
// marking depends on the mode and not on the codes.
TEST_F(BlockParser, CodesAreMarkedOnlyInCheckMode) {
  parse("G01 G50.1 M03 G250 M198");
  EXPECT_EQ(CheckResults.g_seen, (std::array<uint8_t, 200>{}));
  EXPECT_EQ(CheckResults.m_seen, (std::array<uint8_t, 200>{}));
  CheckResults.mode = 1;
  parse("G01 G50.1 M03 G250 M198");
  std::array<uint8_t, 200> g{}, m{};
  // The tables have 200 entries. G50.1 is marked under its whole number 50, not 501, and G250 lies
  // outside the table, so it leaves no mark. M198 still fits. Comparing whole arrays also shows
  // that nothing else was marked.
  g[1] = g[50] = 1;
  m[3] = m[198] = 1;
  EXPECT_EQ(CheckResults.g_seen, g);
  EXPECT_EQ(CheckResults.m_seen, m);
}

TEST_F(BlockParser, ReadPluginBlocks) {
  // With a reader slot selected, the block comes from ReadPluginPath and not from the text, which
  // is why the text passed here is empty.
  NcSelection.reader_slot = 0;
  NcMove.end = {1.0, 1.0, 1.0};
  ReadPluginPath.motion = kMotionLine;
  ReadPluginPath.end[0] = 5.0;
  ReadPluginPath.feed = 200.0;
  ReadPluginPath.plane = kPlaneXY;
  parse_nc_block("");
  EXPECT_EQ(NcMove.start, (std::array<double, 3>{1.0, 1.0, 1.0}));
  // The plug-in's end point is taken over whole. Only X was set, so Y and Z go from 1.0 to 0.0 and
  // do not keep their old values.
  EXPECT_EQ(NcMove.end, (std::array<double, 3>{5.0, 0.0, 0.0}));
  EXPECT_EQ(NcModalState.feed, 200.0);
  EXPECT_EQ(NcModalState.motion, kMotionLine);

  ReadPluginPath.motion = kMotionPluginToolChange + 3;  // a tool change does not move
  CurrentTool.from_plugin = 1;
  parse_nc_block("");
  EXPECT_EQ(NcMove.start, NcMove.end);
  // The tool number is the motion value minus the tool change base: base + 3 selects tool 3. It
  // appears in both the modal tool and the T word, and from_plugin is cleared.
  EXPECT_EQ(NcModalState.tool, 3);
  EXPECT_EQ(NcBlockWords.t_word, 3);
  EXPECT_EQ(CurrentTool.from_plugin, 0);
  // The bare base value means tool number 0, which does not replace the tool selected before.
  ReadPluginPath.motion = kMotionPluginToolChange;
  parse_nc_block("");
  EXPECT_EQ(NcModalState.tool, 3);

  ReadPluginPath.motion = kMotionCounterClockwise;
  ReadPluginPath.plane = kPlaneZX;
  parse_nc_block("");
  // The plane comes from the plug-in as well, and the normal axis has to follow it: Y, index 1,
  // for ZX.
  EXPECT_EQ(NcModalState.plane, kPlaneZX);
  EXPECT_EQ(NcModalState.normal_axis, 1);
}

// Plug-in blocks: a tool change, a block that stays where it is, then one that moves.
struct StillThenMoving {
  // Static because the plug-in entry is a plain function without an object of its own. The count
  // therefore outlives a test and must be reset before use.
  static inline int calls = 0;
  static void path(int32_t*, int32_t* motion, double*, double end[3], double*, int32_t* plane,
                   double*, uint8_t*, int32_t*, int32_t* result) {
    // The count picks the answer. Call 1 gives motion 1005, a change to tool 5; call 2 is a line
    // to X 0, where the position already is; call 3 moves to X 10. From call 4 on the result is 0,
    // meaning no more blocks.
    ++calls;
    *motion = calls == 1 ? 1005 : 1;
    end[0] = calls >= 3 ? 10.0 : 0.0;
    *plane = kPlaneXY;
    *result = calls <= 3 ? 1 : 0;
  }
};

TEST_F(BlockParser, ParseUntilABlockMoves) {
  NcSelection.reader_slot = 0;
  ReadPluginTable.path[0] = StillThenMoving::path;
  StillThenMoving::calls = 0;
  // One call has to run through the tool change and the standing block and stop at the first block
  // that moves. It therefore takes three plug-in calls, and the tool picked up on the way stays
  // selected.
  parse_until_motion();
  EXPECT_EQ(StillThenMoving::calls, 3);
  EXPECT_EQ(NcModalState.tool, 5);
  EXPECT_EQ(NcMove.end[0], 10.0);
  parse_until_motion();  // no block left
  EXPECT_EQ(StillThenMoving::calls, 4);
  // The fourth plug-in call reports no block. The loop must end there and set the end state, as it
  // would otherwise wait for a move that never comes.
  EXPECT_EQ(NcStatus.end_state, 2);
}

}  // namespace
