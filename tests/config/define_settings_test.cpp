// [Define]: word rules, colours, light angles, pitches, check switches, spindle limits and
// thread counts.
#include <functional>
#include <vector>

#include "config/settings_fixture.h"

#include "config/settings.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/run.h"
#include "records/view.h"

namespace {

// One row checks one field, so a line that sets several fields is repeated: "DIFFERENCE COLOR=PEN
// 9" has one row for the flag that a pen is used and one for the pen number, where the 9 becomes
// 1.
struct DefineCase {
  // May hold two lines joined by a line feed when one key depends on another: PITCH(WORK)=2
  // followed by PITCH(MOVE)=AUTO0.5 gives a move pitch of 2 * 0.5 = 1.0. The loop adds the section
  // header and the last line feed.
  const char* lines;  // [Define] lines
  // A getter rather than a value, because the record must be looked at after the reset and the
  // read of its own row. Flags, integers and doubles all come back as double, so one table serves
  // them.
  std::function<double()> field;
  // Integers up to 2147483647 are exact in a double, so nothing is lost in the comparison. A field
  // kept as float would fail on a value such as 0.3.
  double expected;
};

const std::vector<DefineCase>& define_cases() {
  // Built on the first call and kept for the rest of the run, so the reference handed out stays
  // valid. The least obvious rows are the spindle ones: in "1234,50,60" the reading starts at the
  // fourth character, so the minimum is 4 and not 1234, while "YES 5000" holds a single number and
  // leaves both limits at 0.
  static const std::vector<DefineCase> cases = {
      {"TOOL-TOP COLOR MODE=PEN COLOR", [] { return DefineSettings.tool_top_color_mode; }, 0},
      {"TOOL-TOP COLOR MODE=SPECIFIED", [] { return DefineSettings.tool_top_color_mode; }, 1},
      {"TOOL-TOP COLOR MODE=other", [] { return DefineSettings.tool_top_color_mode; }, 1},
      {"DIFFERENCE COLOR=PENKI", [] { return DefineSettings.difference_uses_pen; }, 0},
      {"DIFFERENCE COLOR=PEN 9", [] { return DefineSettings.difference_uses_pen; }, 1},
      {"DIFFERENCE COLOR=PEN 9", [] { return DefineSettings.difference_pen; }, 1},
      {"DIFFERENCE COLOR=pen3", [] { return DefineSettings.difference_pen; }, 3},
      {"DIFFERENCE COLOR=RED", [] { return DefineSettings.difference_uses_pen; }, 0},
      {"DIFFERENCE KEEP SAME COLOR=YES", [] { return DefineSettings.difference_keep_same_color; },
       0},
      {"RAPID FEEDRATE=NO", [] { return DefineSettings.rapid_feedrate; }, 999999999.0},
      {"RAPID FEEDRATE=12000", [] { return DefineSettings.rapid_feedrate; }, 12000.0},
      {"STOP KEY=SPACE", [] { return DefineSettings.stop_key; }, 0x20},
      {"STOP KEY=Pause", [] { return DefineSettings.stop_key; }, 0x13},
      {"STOP KEY=ESC", [] { return DefineSettings.stop_key; }, 0x11},
      {"ESCAPE KEY=break", [] { return DefineSettings.escape_key; }, 0x03},
      {"ESCAPE KEY=CTRL", [] { return DefineSettings.escape_key; }, 0x1B},
      {"OPTIMIZE DOTS=x 0.25", [] { return DefineSettings.optimize_dots; }, 1.0},
      {"OPTIMIZE DOTS=about 4.5 dots", [] { return DefineSettings.optimize_dots; }, 4.5},
      {"OPTIMIZE DRAWING=NO", [] { return DefineSettings.optimize_drawing; }, 0},
      {"DISPLAY GUIDANCE=NONE", [] { return DefineSettings.display_guidance; }, 0},
      {"COLOR MODE=DIRECTION", [] { return DefineSettings.color_mode; }, 1},
      {"TOOL BASE POINT=LENGTH-TOP", [] { return DefineSettings.tool_base_point; }, 3},
      {"BASIC AXIS=OFF", [] { return DefineSettings.basic_axis; }, 0},
      {"BASIC AXIS=ONE", [] { return DefineSettings.basic_axis; }, 1},
      {"UPDATE=full", [] { return DefineSettings.update; }, 1},
      {"SOUND=maybe", [] { return DefineSettings.sound; }, 1},
      {"DIFFERENCE MODE=ALWAYS", [] { return DefineSettings.difference_mode; }, 1},
      {"VOLUME UNIT=M3", [] { return DefineSettings.volume_unit_m3; }, 1},
      {"VOLUME UNIT=mm3", [] { return DefineSettings.volume_unit_m3; }, 0},
      {"LENGTH TYPE=TYPE4", [] { return DefineSettings.length_type; }, 4},
      {"IME VERSION=old", [] { return DefineSettings.ime_version_new; }, 0},
      {"NEW CONTROL POINT=SPECIFY", [] { return DefineSettings.new_control_point; }, 2},
      {"NEW CONTROL POINTD=CURRENT", [] { return DefineSettings.new_control_point_d; }, 1},
      {"TOOL CLEARANCE=0.3", [] { return DefineSettings.tool_clearance_mode; }, 2},
      {"TOOL CLEARANCE=0.3", [] { return DefineSettings.tool_clearance; }, 0.3},
      {"ARBOR CLEARANCE=YES", [] { return DefineSettings.arbor_clearance_mode; }, 1},
      {"WORK MARGIN(Y)=margin 2.5", [] { return DefineSettings.work_margin_y; }, 2.5},
      // A value that is no number takes the key's default.
      {"MINIMUM PITCH(WORK)=x0.1", [] { return DefineSettings.minimum_work_pitch; }, 0.001},
      {"THIN X-EDGE=CUT", [] { return DefineSettings.thin_x_edge; }, 0},
      {"THIN COUNT=8", [] { return DefineSettings.thin_count; }, 8},
      {"ANGLE-A=300", [] { return DefineSettings.view_angle_a_ini; }, 300.0},
      {"WELDING(PEN)=3", [] { return HandToolParams.welding_pen; }, 3},
      {"HERA(WIDTH)=2.5", [] { return HandToolParams.spatula_width; }, 2.5},
      // Check switches and the pause summary.
      {"INTERFERENCE=NO", [] { return CheckModes.arbor; }, 1},
      {"INTERFERENCE=NO", [] { return CheckModes.rapid; }, 0},
      {"INTERFERENCE=STOP", [] { return CheckModes.arbor; }, 3},
      {"INTERFERENCE=STOP", [] { return CheckModes.any_pause; }, 1},
      {"INTERFERENCE=TOOL", [] { return CheckModes.rapid; }, 1},
      {"INTERFERENCE=ARBOR\nARBOR CHECK=CUT", [] { return CheckModes.arbor; }, 2},
      {"INTERFERENCE=ARBOR\nARBOR CHECK=maybe", [] { return CheckModes.arbor; }, 3},
      {"ARBOR CHECK=STOP", [] { return CheckModes.any_pause; }, 1},
      {"HEIGHT CHECK=STOP", [] { return CheckModes.edge_length; }, 3},
      {"HEIGHT CHECK=STOP", [] { return CheckModes.any_pause; }, 1},
      {"HEIGHT CHECK=YES", [] { return CheckModes.edge_length; }, 2},
      {"CHIP-W CHECK=OUTPUT", [] { return CheckModes.tip; }, 1},
      {"CHIP-W CHECK=STOP", [] { return CheckModes.any_pause; }, 1},
      {"SPINDLE CHECK=STOP", [] { return CheckModes.any_pause; }, 1},
      {"SPINDLE CHECK=YES", [] { return CheckModes.spindle; }, 1},
      {"HEIGHT CHECK=OUTPUT", [] { return CheckModes.any_pause; }, 0},
      // Spindle limits: from the fourth character on, both or neither.
      {"SPINDLE CHECK=STOP,100,20000", [] { return DefineSettings.spindle_speed_min; }, 100},
      {"SPINDLE CHECK=STOP,100,20000", [] { return DefineSettings.spindle_speed_max; }, 20000},
      {"SPINDLE CHECK=YES 5000", [] { return DefineSettings.spindle_speed_min; }, 0},
      {"SPINDLE CHECK=YES 5000", [] { return DefineSettings.spindle_speed_max; }, 0},
      {"SPINDLE CHECK=YES 5000", [] { return CheckModes.spindle_range_set; }, 0},
      {"SPINDLE CHECK=STOP,100,20000", [] { return CheckModes.spindle_range_set; }, 1},
      {"SPINDLE CHECK=YES500 , x 900", [] { return DefineSettings.spindle_speed_max; }, 900},
      {"SPINDLE CHECK=1234,50,60", [] { return DefineSettings.spindle_speed_min; }, 4},
      {"SPINDLE CHECK=ON", [] { return DefineSettings.spindle_speed_min; }, 0},
      {"SPINDLE CHECK=ON", [] { return CheckModes.spindle; }, 1},
      // Pitches.
      {"PITCH(WORK)=0.5", [] { return WorkModel.pitch; }, 0.5},
      {"PITCH(WORK)=AUTO", [] { return DefineSettings.work_node_limit; }, 20000},
      {"PITCH(WORK)=AUTO", [] { return WorkModel.pitch; }, 1.0},
      {"PITCH(WORK)=auto 40000", [] { return DefineSettings.work_node_limit; }, 40000},
      {"PITCH(WORK)=AUTO -5", [] { return DefineSettings.work_node_limit; }, 20000},
      {"PITCH(WORK)=0", [] { return DefineSettings.work_pitch; }, 1.0},
      {"PITCH(WORK)=-2", [] { return WorkModel.pitch; }, 1.0},
      {"PITCH(WORK)=2\nPITCH(MOVE)=AUTO0.5", [] { return DefineSettings.move_pitch; }, 1.0},
      {"PITCH(WORK)=2\nPITCH(MOVE)=AUTO0.5", [] { return DefineSettings.move_pitch_factor; },
       0.5},
      {"PITCH(WORK)=2\nPITCH(MOVE)=AUTO", [] { return DefineSettings.move_pitch; }, 2.0},
      {"PITCH(WORK)=2\nPITCH(MOVE)=AUTO -1", [] { return DefineSettings.move_pitch; }, 2.0},
      {"PITCH(MOVE)=0.05", [] { return DefineSettings.move_pitch; }, 0.05},
      {"PITCH(MOVE)=0", [] { return DefineSettings.move_pitch; }, 1.0},
      // The memory limit in MB; a value that is no number, or below 0, sets none.
      {"MEMORY LIMIT=4096", [] { return DefineSettings.memory_limit_mb; }, 4096},
      {"MEMORY LIMIT= 512 MB", [] { return DefineSettings.memory_limit_mb; }, 512},
      {"MEMORY LIMIT=-5", [] { return DefineSettings.memory_limit_mb; }, 0},
      {"MEMORY LIMIT=lots", [] { return DefineSettings.memory_limit_mb; }, 0},
      {"MEMORY LIMIT=99999999999", [] { return DefineSettings.memory_limit_mb; }, 2147483647},
      // Target area: six numbers, missing ones 0.
      {"TARGET AREA=NONE", [] { return DefineSettings.target_area_on; }, 0},
      {"TARGET AREA=(1,2,3)", [] { return DefineSettings.target_area_on; }, 1},
      {"TARGET AREA=(1,2,3)", [] { return DefineSettings.target_area[2]; }, 3},
      {"TARGET AREA=(1,2,3)", [] { return DefineSettings.target_area[5]; }, 0},
      {"TARGET AREA=(-1,-2,-3,4,5,6)", [] { return DefineSettings.target_area[5]; }, 6},
  };
  return cases;
}

TEST_F(SettingsTest, DefineWordAndNumberRules) {
  for (const DefineCase& c : define_cases()) {
    // Needed before each row, because a read does not clear everything. The pause summary set by
    // "SPINDLE CHECK=STOP" would otherwise still be 1 when "HEIGHT CHECK=OUTPUT" expects 0.
    reset_settings_records();
    // A read that does not return 1 ends the whole test, as the fields would then say nothing
    // about the row.
    ASSERT_EQ(read(std::string("[Define]\n") + c.lines + "\n"), 1);
    // The getter runs only here, after the read. A mismatch is reported with the row's lines and
    // the loop goes on, so one run shows all the wrong rows.
    EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.lines;
  }
}

// Reading settings can raise the summary flag but does not lower it. A caller who wants a fresh
// summary has to reset the records first.
TEST_F(SettingsTest, PauseSummaryIsNotCleared) {
  // Set by hand, so the 1 seen after reading an empty text can only be the old value.
  CheckModes.any_pause = 1;
  read("");
  EXPECT_EQ(CheckModes.any_pause, 1);
  // The same empty read after a reset gives 0, which shows that the reset clears the flag and the
  // read does not set it.
  reset_settings_records();
  read("");
  EXPECT_EQ(CheckModes.any_pause, 0);
  EXPECT_EQ(CheckModes.rapid, 1);
  // The arbor check is 3 here, the same value that INTERFERENCE=STOP gives, yet the summary above
  // stays 0: the default does not raise it, the written key does.
  EXPECT_EQ(CheckModes.arbor, 3);
}

TEST_F(SettingsTest, ColourRule) {
  struct {
    const char* text;
    // Expected parts after cutting off the fraction and limiting to 0 to 255: (300,-5,12.9)
    // becomes 255, 0, 12. Missing parts are 0. Without commas only the first number counts, so "10
    // 20 30" gives 10, 0, 0. A colour name must match as a whole, in either case: "WHITEWASH" is
    // black.
    int r, g, b;
  } cases[] = {
      {"(300,-5,12.9)", 255, 0, 12}, {"white", 255, 255, 255}, {"Black", 0, 0, 0},
      {"(40)", 40, 0, 0},            {"WHITEWASH", 0, 0, 0},   {"(1e9,-1e9,0.99)", 255, 0, 0},
      {"10 20 30", 10, 0, 0},        {"", 0, 0, 0},
  };
  for (auto c : cases) {
    // A start value that no row expects. The rows expecting black, such as the empty text,
    // therefore prove that the parser stores a colour even when it finds none, instead of leaving
    // the variable alone.
    ColorRef out = 0x123456;
    parse_color_value(c.text, out);
    EXPECT_EQ(out, make_color(c.r, c.g, c.b)) << c.text;
  }
}

TEST_F(SettingsTest, ColourKeysIntoTheirSlots) {
  // Both background spellings are given with different colours, so the result tells which one is
  // used.
  read("[Define]\nPEN3 COLOR=(1,2,3)\nBACKGROUND=BLACK\nBACKGROUND COLOR=(9,9,9)\n"
       "VERTICAL-CUT COLOR=(4,5,6)\nTOOL-TOP COLOR=(7,8,9)\n");
  // The number in the pen key is the index in the table.
  EXPECT_EQ(ColorTable[3], make_color(1, 2, 3));
  EXPECT_EQ(ColorTable[COLOR_BACKGROUND], 0u);  // the INI key is "BACKGROUND"
  EXPECT_EQ(ColorTable[COLOR_VERTICAL_CUT], make_color(4, 5, 6));
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP], make_color(7, 8, 9));
  EXPECT_EQ(ColorTable[COLOR_TOOL_TOP_IN_USE], 0u);  // not read
  // This key and the next two are absent from the text, so their slots must show the default
  // colours.
  EXPECT_EQ(ColorTable[COLOR_UP_CUT], make_color(106, 181, 181));
  EXPECT_EQ(ColorTable[COLOR_WORK2], make_color(255, 128, 255));
  EXPECT_EQ(ColorTable[COLOR_MINUS], make_color(255, 0, 0));
}

// The vector is brought to length 1 and turned into two angles in degrees. For (-3,0,4) the length
// is 5, the unit vector (-0.6, 0, 0.8), the azimuth 180 and the second angle asin(0.6), about
// 36.87.
TEST_F(SettingsTest, LightAngles) {
  struct {
    const char* vector;
    // Azimuth runs from the X axis towards Y and is kept positive, so (0,-2,0) gives 270 and not
    // -90. Elevation is measured away from the Z axis: 0 along it, 90 in the XY plane.
    double x, y, z, azimuth, elevation;
  } cases[] = {
      {"(1,-1,0)", 0.7071067811865476, -0.7071067811865476, 0, 315, 90},
      {"(0,-2,0)", 0, -1, 0, 270, 90},
      {"(-3,0,4)", -0.6, 0, 0.8, 180, 36.86989764584402},
      {"(0,0,5)", 0, 0, 1, 0, 0},
      {"(0,0,0)", 0, 0, 1, 0, 0},  // no direction: the default (0,0,1)
      {"(1e308,1e308,0)", 0.7071067811865476, 0.7071067811865476, 0, 45, 90},
  };
  for (auto c : cases) {
    reset_settings_records();
    read(std::string("[Define]\nLIGHT VECTOR=") + c.vector + "\n");
    // The row with 1e308 guards the length calculation: the plain square of such a number
    // overflows a double, and the unit vector would be lost.
    EXPECT_NEAR(DefineSettings.light_vector[0], c.x, 1e-12) << c.vector;
    EXPECT_NEAR(DefineSettings.light_vector[1], c.y, 1e-12) << c.vector;
    EXPECT_NEAR(DefineSettings.light_vector[2], c.z, 1e-12) << c.vector;
    EXPECT_NEAR(ViewState.light_angles[0], c.azimuth, 1e-9) << c.vector;
    // asin is steep near 90 degrees: the last bits of h show there.
    EXPECT_NEAR(ViewState.light_angles[1], c.elevation, 1e-5) << c.vector;
  }
}

TEST_F(SettingsTest, ThreadCounts) {
  struct {
    const char* value;
    // Threads are one fewer than slices, and 0 when there are no slices. YES and ON take the
    // processor count, at least 1; a number is used whatever the count, so 4 on one processor
    // gives 4 slices and 3 threads. Zero, negative numbers and other words give none.
    int cpus, slices, threads;
  } cases[] = {{"NO", 4, 0, 0},  {"OFF", 4, 0, 0}, {"YES", 1, 1, 0}, {"ON", 6, 6, 5},
               {"YES", 0, 1, 0}, {"4", 1, 4, 3},   {"1", 8, 1, 0},   {"0", 8, 0, 0},
               {"-3", 8, 0, 0},  {"many", 8, 0, 0}};
  for (auto c : cases) {
    reset_settings_records();
    // Must be in place before the read, which is when YES and ON are turned into a slice count.
    AppState.cpu_count = c.cpus;
    // Both keys get the same value, so one set of expected numbers serves the cutting and the
    // dilation fields.
    read(std::string("[Define]\nthreadnc=") + c.value + "\nthreadno=" + c.value + "\n");
    EXPECT_EQ(DefineSettings.cut_thread_slices, c.slices) << c.value;
    EXPECT_EQ(CutWorkerPool.cut_threads, c.threads) << c.value;
    EXPECT_EQ(CutWorkerPool.dilation_bands, c.slices) << c.value;
    EXPECT_EQ(CutWorkerPool.dilation_threads, c.threads) << c.value;
  }
}

TEST_F(SettingsTest, PointsAndControlPosition) {
  // Three ways to write a point: complete with blanks after the commas, with the third number
  // missing, and with no commas at all.
  read("[Define]\nCONTROL POINT=(10, -20.5, 30)\nSPECIFIED POINT=(1,2)\n"
       "SPECIFIED POINTD=x=4 y=5 z=6\n");
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{10, -20.5, 30}));
  // The missing Z is stored as 0.
  EXPECT_EQ(SpecifiedPoint, (std::array<double, 3>{1, 2, 0}));
  // Without commas the text counts as one part, whose first number is 4; Y and Z are then missing
  // and become 0, the 5 and 6 being ignored.
  EXPECT_EQ(DefineSettings.specified_point_d, (std::array<double, 3>{4, 0, 0}));
}

}  // namespace
