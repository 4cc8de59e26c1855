// Arc geometry (centre from I, J, K or R, radii, unit vectors, sweep, length), errors 1
// and 2, and the dialect forms: "HEIDENHAIN" circle centre, cycle call and sub-addresses,
// "TOOL CALL", "SIEMENS" tool names. Values by hand: an R arc's centre is
// start + w + h u with w the half chord, h = sqrt(R^2 - |w|^2), u the chord's normal.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "nc/nc_fixture.h"

#include "config/tool_table.h"
#include "nc/block_parser.h"
#include "nc/modal_state.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/plugin.h"

namespace {

using std::numbers::pi;
const double kSqrt11 = std::sqrt(11.0);  // h of R 6 over a chord of 10

struct Arcs : NcTest {
  // The tool at (x, y, z), as the previous block left it.
  static void at(double x, double y, double z = 0.0) {
    NcMove.end = {x, y, z};
    NcModalState.programmed_position = NcMove.end;
  }
};

struct ArcCase {
  const char* block;
  double cx, cy;
  double sweep;
};

TEST_F(Arcs, CentreAndSweepInG17) {
  // From (0, 0) to (10, 0) unless the block says otherwise.
  const double short_r6 = std::acos(-14.0 / 36.0);  // the unit radius vectors' dot product
  const ArcCase cases[] = {
      {"G02 X10. Y0 I5. J0", 5, 0, pi},
      {"G02 X10. Y0 R5.", 5, 0, pi},
      {"G02 X10. Y0 R-5.", 5, 0, pi},
      {"G02 X10. Y0 R6.", 5, -kSqrt11, short_r6},
      {"G03 X10. Y0 R6.", 5, kSqrt11, short_r6},
      {"G02 X10. Y0 R-6.", 5, kSqrt11, 2 * pi - short_r6},
      {"G03 X10. Y0 R-6.", 5, -kSqrt11, 2 * pi - short_r6},
      {"G02 X10. Y0 R4.", 5, 0, pi},  // chord above 2R: the middle of the chord
      {"G03 X0 Y0 I5. J0", 5, 0, 2 * pi},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.block);
    reset_nc_records();
    at(0, 0);
    parse(c.block);
    EXPECT_NEAR(NcMove.centre[0], c.cx, 1e-12);
    EXPECT_NEAR(NcMove.centre[1], c.cy, 1e-12);
    EXPECT_NEAR(NcMove.sweep, c.sweep, 1e-12);
    double r = std::hypot(c.cx, c.cy);
    EXPECT_NEAR(NcMove.start_radius, r, 1e-12);
    EXPECT_NEAR(NcMove.end_radius, r, 1e-12);
    EXPECT_NEAR(NcMove.arc_length, c.sweep * r, 1e-9);
    EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  }
}

// Short chords on huge radii and arcs off the axes: the sweep is the small angle between
// the radius vectors, not a full circle (their cosine rounds to 1), and every arc's centre
// is the one worked out by hand.
TEST_F(Arcs, HugeRadiusShortChordAndOrdinaryRArcs) {
  struct Case {
    double x0, y0;
    const char* block;
    double cx, cy, sweep, length;
  };
  const double tiny = 2 * std::asin(5e-9);  // half chord 5 over the radius 1e9
  const Case cases[] = {
      {50, 40, "G02 X60. Y40. R1000000000.", 55, 40 - 1e9, tiny, 10},
      {60, 40, "G03 X50. Y40. R1000000000.", 55, 40 - 1e9, tiny, 10},
      {50, 40, "G03 X60. Y40. R1000000000.", 55, 40 + 1e9, tiny, 10},
      // The negative form is the long way round: nearly the whole circle.
      {50, 40, "G02 X60. Y40. R-1000000000.", 55, 40 + 1e9, 2 * pi - tiny, (2 * pi - tiny) * 1e9},
      // The same chord on 1e6: still far below the old cut-off of the arc cosine.
      {50, 40, "G02 X60. Y40. R1000000.", 55, 40 - std::sqrt(1e12 - 25), 2 * std::asin(5e-6),
       1e6 * 2 * std::asin(5e-6)},
      // Ordinary arcs off the axes, centres by hand: w = (4, 2), h = sqrt(5), u = (-2, 4)/|w|
      // for G03 and R positive; a chord of 2R has its centre in the middle.
      {0, 0, "G03 X8. Y4. R5.", 4 - 1, 2 + 2, std::acos(-0.6), 5 * std::acos(-0.6)},
      {0, 0, "G02 X8. Y4. R5.", 4 + 1, 2 - 2, std::acos(-0.6), 5 * std::acos(-0.6)},
      {0, 0, "G02 X8. Y4. R-5.", 4 - 1, 2 + 2, 2 * pi - std::acos(-0.6),
       5 * (2 * pi - std::acos(-0.6))},
      {0, 0, "G02 X6. Y8. R5.", 3, 4, pi, 5 * pi},
      {10, 0, "G03 X0 Y10. R10.", 0, 0, pi / 2, 5 * pi},
      {10, 0, "G03 X0 Y10. R-10.", 10, 10, 3 * pi / 2, 15 * pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_nc_records();
    at(c.x0, c.y0);
    parse(c.block);
    EXPECT_EQ(NcStatus.error_code, kNoAlarm);
    EXPECT_NEAR(NcMove.centre[0], c.cx, 1e-9 * std::max(1.0, std::abs(c.cx)));
    EXPECT_NEAR(NcMove.centre[1], c.cy, 1e-9 * std::max(1.0, std::abs(c.cy)));
    EXPECT_NEAR(NcMove.sweep, c.sweep, 1e-12 * c.sweep);
    EXPECT_NEAR(NcMove.arc_length, c.length, 1e-9 * c.length);
  }
}

// A return to the start whose coordinates differ only by rounding (the tool position summed
// from incremental words, the end written absolutely) is a full circle in both directions;
// the arc cosine made one direction an arc of 1.5e-8 and lost the circle.
TEST_F(Arcs, ReturnToTheStartApartByRoundingIsAFullCircle) {
  // Starts summed as incremental words would sum them, ends written as the absolute
  // coordinates they stand for.
  struct Start {
    double x, y;
    const char* end_and_centre;
  };
  const Start starts[] = {
      {41.685 - 4.7907, 116.897 - 2.6339, "X36.8943 Y114.2631 I4.1245 J-3.6625"},
      {-303.858 - 2.6527 + 4.5778, -35.787 - 1.4848 - 4.7931,
       "X-301.9329 Y-42.0649 I6.1777 J-0.0636"},
      {0.1 + 0.2, 0.7 + 0.1, "X0.3 Y0.8 I3. J4."},
  };
  for (const Start& st : starts) {
    for (const char* g : {"G02 ", "G03 "}) {
      std::string block = std::string(g) + st.end_and_centre;
      SCOPED_TRACE(block);
      reset_nc_records();
      at(st.x, st.y);
      parse(block);
      ASSERT_NE(NcMove.start, NcMove.end);
      EXPECT_EQ(NcMove.sweep, 2 * pi);
      EXPECT_NEAR(NcMove.arc_length, 2 * pi * NcMove.start_radius, 1e-9);
    }
  }
  // A chord of 0.0001 is a chord: a short arc one way, nearly the whole circle the other.
  const double angle = std::atan2(0.0001, 5.0);
  reset_nc_records();
  at(0, 0);
  parse("G02 X0 Y0.0001 I5. J0");
  EXPECT_NEAR(NcMove.sweep, angle, 1e-15);
  parse("G02 X0 Y0 I5. J-0.0001");
  EXPECT_NEAR(NcMove.sweep, 2 * pi - angle, 1e-12);
}

TEST_F(Arcs, UnitVectorsAndHelixOfAnIjArc) {
  at(0, 0, 1);
  parse("G02 X10. Y0 Z-2. I5. J0");
  EXPECT_EQ(NcMove.start_dir, (std::array<double, 3>{-1, 0, 0}));
  EXPECT_EQ(NcMove.end_dir, (std::array<double, 3>{1, 0, 0}));
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{5, 0, 1}));  // at the start's height
  EXPECT_DOUBLE_EQ(NcMove.helix_rise, -3.0);
  EXPECT_EQ(NcMove.plane_normal, (std::array<double, 3>{0, 0, 1}));
  EXPECT_DOUBLE_EQ(NcMove.arc_length, 5 * pi);
}

TEST_F(Arcs, OtherPlanesAndTheReversedPlane) {
  // G18: the plane is (Z, X); G02 X10. Z0 R6. from the origin has its centre at X5 Z3.3166.
  at(0, 0);
  parse("G18 G02 X10. Z0 R6.");
  EXPECT_NEAR(NcMove.centre[0], 5.0, 1e-12);
  EXPECT_NEAR(NcMove.centre[2], kSqrt11, 1e-12);
  EXPECT_DOUBLE_EQ(NcMove.centre[1], 0.0);
  // G19: the plane is (Y, Z); J and K are the offsets.
  reset_nc_records();
  at(3, 0, 0);
  parse("G19 G03 Y10. Z0 J5. K0");
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{3, 5, 0}));
  EXPECT_NEAR(NcMove.sweep, pi, 1e-12);

  // With the XY plane reversed by the axis mapping, G17 is a negative plane and G02 runs
  // counter-clockwise in program coordinates: from (0,0) to (5,-5) about (5,0) a quarter
  // (clockwise it would be three quarters).
  reset_nc_records();
  AxisMapping.plane_codes = {-17, 18, 19};
  set_plane_axes();
  at(0, 0);
  parse("G02 X5. Y-5. I5. J0");
  EXPECT_EQ(NcModalState.motion, kMotionCounterClockwise);
  EXPECT_EQ(NcModalState.plane, -kPlaneXY);
  EXPECT_NEAR(NcMove.sweep, pi / 2, 1e-12);
}

TEST_F(Arcs, FullCircleOnlyByCentreWords) {
  at(0, 0);
  parse("G03 X0 Y0 R5.");
  EXPECT_EQ(NcMove.sweep, 0.0);
  EXPECT_EQ(NcMove.arc_length, 0.0);
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
  // Without I, J, K the previous centre is kept; a closed arc then has no length either.
  parse("G02 X0 Y0 I5. J0");
  EXPECT_DOUBLE_EQ(NcMove.sweep, 2 * pi);
  parse("G02 X10. Y0");
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{5, 0, 0}));
  EXPECT_DOUBLE_EQ(NcMove.sweep, pi);
  EXPECT_DOUBLE_EQ(NcMove.start_radius, 5.0);
  parse("G02 X10. Y0");
  EXPECT_EQ(NcMove.sweep, 0.0);
}

TEST_F(Arcs, RadiusErrors) {
  // Radii 5.0 and 5.2 against "R-TOLERANCE" 0.1: error 1, the parse still completes.
  ControllerDef.r_tolerance = 0.1f;
  at(0, 0);
  parse("G02 X10.2 Y0 I5. J0 S100");
  EXPECT_EQ(NcStatus.error_code, kAlarmArcRadii);
  EXPECT_EQ(NcBlockWords.s_word, 100);
  EXPECT_DOUBLE_EQ(NcMove.end_radius, 5.2);
  // 0.05 apart stays below it.
  reset_nc_records();
  ControllerDef.r_tolerance = 0.1f;
  at(0, 0);
  parse("G02 X10.05 Y0 I5. J0");
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);

  // A centre on the start or the end: no direction. Apart in the plane it is error 1, even
  // with the default tolerance of a million; start = end = centre is an empty arc.
  struct Case {
    const char* block;
    int error;
  } cases[] = {{"G02 X10. Y0 I0 J0", kAlarmArcRadii},
               {"G02 X5. Y0 I5. J0", kAlarmArcRadii},
               {"G02 X0 Y0 I0 J0", kNoAlarm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_nc_records();
    at(0, 0);
    parse(c.block);
    EXPECT_EQ(NcStatus.error_code, c.error);
    EXPECT_EQ(NcMove.sweep, 0.0);
    EXPECT_EQ(NcMove.arc_length, 0.0);
    EXPECT_FALSE(std::isnan(NcMove.start_dir[0]) || std::isnan(NcMove.end_dir[0]));
  }
}

TEST_F(Arcs, ZeroFeedCheck) {
  struct Case {
    const char* block;
    int check_f0;
    int error;
  } cases[] = {
      {"G01 X10.", 1, kAlarmZeroFeed},  {"G01 X0", 1, kNoAlarm},  {"G00 X10.", 1, kNoAlarm},
      {"G01 X10.", 0, kNoAlarm},  {"G01 X10. F100", 1, kNoAlarm},
      {"G02 X10. Y0 R5.", 1, kAlarmZeroFeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_nc_records();
    ControllerDef.check_f0 = c.check_f0;
    parse(c.block);
    EXPECT_EQ(NcStatus.error_code, c.error);
  }
}

TEST_F(Arcs, PluginArcs) {
  NcSelection.reader_slot = 0;
  NcMove.end = {0, 0, 0};
  ReadPluginPath.motion = kMotionCounterClockwise;
  ReadPluginPath.plane = kPlaneXY;
  double end[3] = {0, 0, 0}, centre[3] = {5, 0, 0};
  std::copy(end, end + 3, ReadPluginPath.end);
  std::copy(centre, centre + 3, ReadPluginPath.centre);
  parse_nc_block("");
  EXPECT_DOUBLE_EQ(NcMove.sweep, 2 * pi);  // start = end: a full circle
  ControllerDef.r_tolerance = 0.01f;
  ReadPluginPath.end[0] = 10.5;
  parse_nc_block("");
  EXPECT_EQ(NcStatus.error_code, kAlarmArcRadii);
}

TEST_F(Arcs, HeidenhainCircleCentre) {
  ControllerDef.controller_type = 11;
  ControllerDef.dialect_heidenhain = 1;
  at(0, 0);
  parse("I10. J20.");
  EXPECT_EQ(NcModalState.circle_centre, (std::array<double, 3>{10, 20, 0}));
  EXPECT_EQ(NcBlockWords.ijk_seen, 2);
  // The next arcs use it until new I, J come.
  at(10, 0);
  parse("G02 X30. Y20.");
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{10, 20, 0}));
  EXPECT_DOUBLE_EQ(NcMove.start_radius, 20.0);
  EXPECT_DOUBLE_EQ(NcMove.end_radius, 20.0);
  parse("G03 X10. Y0");
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{10, 20, 0}));
  // G91: from the block's start; kept for later arcs after the tool moved on.
  parse("G91 G00 I5. J0");
  EXPECT_EQ(NcModalState.circle_centre, (std::array<double, 3>{15, 0, 0}));
  parse("G90 G00 X15. Y5.");
  parse("G02 X20. Y0");
  EXPECT_EQ(NcMove.centre, (std::array<double, 3>{15, 0, 0}));
  EXPECT_DOUBLE_EQ(NcMove.start_radius, 5.0);
  // I, J with a line: the line has no arc length.
  parse("G01 X0 I1.");
  EXPECT_EQ(NcMove.arc_length, 0.0);
}

TEST_F(Arcs, HeidenhainCycleCallAndSubaddresses) {
  ControllerDef.controller_type = 11;
  ControllerDef.dialect_heidenhain = 1;
  at(0, 0, 7);
  parse("G83 P01 2. P02 -10. P03 3. P04 500 P05 120.");
  const CannedCycleStateRecord& c = CannedCycleState;
  EXPECT_EQ(c.last_cycle, 83);
  EXPECT_EQ(c.cycle, 80);  // only defined
  EXPECT_DOUBLE_EQ(c.param_clearance, 2.0);
  EXPECT_DOUBLE_EQ(c.param_depth, -10.0);
  EXPECT_DOUBLE_EQ(c.param_peck, 3.0);
  EXPECT_DOUBLE_EQ(c.param_dwell, 0.5);  // thousandths without a point
  EXPECT_DOUBLE_EQ(c.param_feed, 120.0);
  EXPECT_EQ(NcBlockWords.axis_word_seen, 1);  // the depth counts as an axis word
  // Other cycles: 3 is the dwell, 4 the feed.
  parse("G81 P3 250 P4 80.");
  EXPECT_DOUBLE_EQ(c.param_dwell, 0.25);
  EXPECT_DOUBLE_EQ(c.param_feed, 80.0);
  // M99 calls the defined cycle.
  parse("M99");
  EXPECT_EQ(c.cycle, 81);
  EXPECT_DOUBLE_EQ(c.initial_level, 7.0);
  EXPECT_DOUBLE_EQ(NcModalState.feed, 80.0);
  EXPECT_EQ(NcBlockWords.m_code, 0);
  EXPECT_EQ(NcBlockWords.axis_word_seen, 1);
}

TEST_F(Arcs, DialectToolWords) {
  ControllerDef.controller_type = 11;
  ControllerDef.dialect_heidenhain = 1;
  struct Case {
    const char* block;
    int tool;
    double z;
  } heidenhain[] = {
      {"TOOL CALL 3 Z S5000", 3, 0.0},  // the block ends behind the number: no Z, no S
      {"tool call 4", 4, 0.0},          // a lower-case t starts no word
      {"TOOL CALL", 9, 0.0},            // no number inside the line: no tool change
      {"TOOL CALL  ", 9, 0.0},
      {"T5 Z1.", 5, 1.0},               // a plain T word
  };
  for (const Case& c : heidenhain) {
    SCOPED_TRACE(c.block);
    NcModalState.tool = 9;
    NcMove.end = {};
    parse(c.block);
    EXPECT_EQ(NcModalState.tool, std::string(c.block) == "tool call 4" ? 9 : c.tool);
    EXPECT_DOUBLE_EQ(NcMove.end[2], c.z);
    EXPECT_EQ(NcBlockWords.s_word, 0);
  }

  reset_nc_records();
  ControllerDef.dialect_siemens = 1;
  DefineSettings.max_magazine = 5;
  ASSERT_EQ(alloc_tool_table(), 1);
  ToolTable.tools[2].defined = 1;
  ToolTable.tools[2].name = std::string("DRILL5");
  struct Siemens {
    const char* block;
    int tool;
    int s_word;
  } siemens[] = {
      {"T=\"drill5\" S100", 2, 0},  {"T = \"DRILL5\"", 2, 0},  {"T\"DRILL5\"", 2, 0},
      {"T=\"DRILL5 S100", 0, 0},    // no closing quote: the rest of the line is the name
      {"T=\"NONE\"", 0, 0},         {"T= 7 S100", 7, 0},     {"T4 S100", 4, 100},
  };
  for (const Siemens& c : siemens) {
    SCOPED_TRACE(c.block);
    NcModalState.tool = 9;
    parse(c.block);
    EXPECT_EQ(NcModalState.tool, c.tool);
    EXPECT_EQ(NcBlockWords.s_word, c.s_word);
  }
}

}  // namespace
