// The controller reader against hand-derived values from its keyword rules.
#include <filesystem>
#include <functional>
#include <string>

#include "config/defs_fixture.h"

#include "app/definition_loads.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

namespace {

// Feeds short controller texts to the definition reader and compares the global records it fills
// with values derived by hand from the keyword rules. Most rules sit in a table of a name, a text
// and a check; one test resets the records, reads the text and runs the check for each entry. The
// other tests cover what depends on more than one read or on the file system: values that survive
// a second read, a missing file, the stored file time, deleted wait files and keywords cut off at
// the end of the file. As the checks look only at global records, each must run directly after its
// own read.
struct CtlCase {
  const char* name;
  std::string text;
  std::function<void()> check;
};

// Numbering the find texts from A1 to An lets a check see which rules were kept, not just how
// many.
std::string rules(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "REPLACE \"A" + std::to_string(i) + "\" \"B\"\n";
  return s;
}

// Each entry is read into freshly reset records, so a check may also rely on reset values, such as
// the unit_count of 1000 that shows a UNIT line was not recognised.
const CtlCase kCases[] = {
    {"an indented keyword is not recognised", " UNIT 1/10000\n",
     [] { EXPECT_EQ(ControllerDef.unit_count, 1000); }},
    {"UNIT 1/1000", "UNIT 1/1000\n",
     [] {
       // For 1/1000 unit_value is half of one unit, 0.0005.
       EXPECT_DOUBLE_EQ(ControllerDef.unit_value, 0.0005);
       EXPECT_EQ(ControllerDef.unit_count, 1000);
     }},
    {"UNIT 1/100", "UNIT= 1/100\n",
     [] {
       // Only the count differs from the 1/1000 case: unit_value is 0.0005 here too, while 1/10000
       // gives 0.00005.
       EXPECT_DOUBLE_EQ(ControllerDef.unit_value, 0.0005);
       EXPECT_EQ(ControllerDef.unit_count, 100);
     }},
    {"UNIT 1/10000", "UNIT 1/10000\n",
     [] {
       EXPECT_DOUBLE_EQ(ControllerDef.unit_value, 0.00005);
       EXPECT_EQ(ControllerDef.unit_count, 10000);
     }},
    {"UNIT .0001", "UNIT=.0001\n", [] { EXPECT_EQ(ControllerDef.unit_count, 10000); }},
    {"UNIT touching a parenthesis is no UNIT", "UNIT(MM) 1/10000\n",
     [] { EXPECT_EQ(ControllerDef.unit_count, 1000); }},
    {"UNIT(SCALE) and UNIT(DEG)", "UNIT(SCALE)=1/100000\nUNIT(DEG) 0.00001\n",
     [] {
       // Both notations end as a divisor, 0.00001 giving 100000 just as 1/100000 does. The plain
       // unit keeps its reset value because the parenthesised forms are separate keywords.
       EXPECT_EQ(ControllerDef.scale_divisor, 100000);
       EXPECT_EQ(ControllerDef.angle_divisor, 100000);
       EXPECT_EQ(ControllerDef.unit_count, 1000);
     }},
    {"INITIAL PLANE G18", "INITIAL PLANE G18\n",
     [] {
       EXPECT_EQ(ControllerDef.initial_plane, kPlaneZX);
       // The plane goes into the modal state as well as into the definition.
       EXPECT_EQ(NcModalState.plane, kPlaneZX);
     }},
    {"INITIAL PLANE ZX", "INITIAL PLANE = ZX\n",
     [] { EXPECT_EQ(ControllerDef.initial_plane, kPlaneZX); }},
    {"INITIAL PLANE YZ", "INITIAL PLANE YZ\n",
     [] {
       EXPECT_EQ(ControllerDef.initial_plane, kPlaneYZ);
       // The axis normal to the YZ plane is X, index 0.
       EXPECT_EQ(NcModalState.normal_axis, 0);
     }},
    {"CHECK RADIUS OFFSET STOP+LIST", "CHECK RADIUS OFFSET= STOP+LIST\n",
     [] {
       // The first element says that the check is on, the second is STOP, the third LIST and the
       // fourth PENKI. OPEN uses the third as well, with the value 2.
       EXPECT_EQ(ControllerDef.check_radius_offset, (std::array<int, 4>{1, 1, 1, 0}));
     }},
    {"CHECK RADIUS OFFSET OPEN", "CHECK RADIUS OFFSET OPEN\n",
     [] {
       EXPECT_EQ(ControllerDef.check_radius_offset, (std::array<int, 4>{1, 0, 2, 0}));
     }},
    {"STOP LIST with a blank reads STOP alone", "CHECK RADIUS OFFSET STOP LIST\n",
     [] {
       EXPECT_EQ(ControllerDef.check_radius_offset, (std::array<int, 4>{1, 1, 0, 0}));
     }},
    {"PENKI behind a plus anywhere", "CHECK RADIUS OFFSET xx LIST + x PENKI\n",
     [] {
       // The words are searched for in the whole rest of the line, so the unknown xx and x do no
       // harm, but LIST and PENKI count together only because of the plus.
       EXPECT_EQ(ControllerDef.check_radius_offset, (std::array<int, 4>{1, 0, 1, 1}));
     }},
    {"X-CODE Y and Y-CODE X", "X-CODE Y\nY-CODE X\n",
     [] {
       const AxisMappingRecord& m = AxisMapping;
       EXPECT_EQ(std::string(m.axis_letters.data(), 3), "YXZ");
       EXPECT_EQ(std::string(m.centre_letters.data(), 3), "JIK");
       // The entries stand for the XY, ZX and YZ planes, normally 17, 18 and 19. With X and Y
       // exchanged, XY becomes YX, which is XY reversed, so -17. ZX becomes ZY, the reverse of YZ,
       // so -19, and YZ becomes XZ, the reverse of ZX, so -18.
       EXPECT_EQ(m.plane_codes, (std::array<int, 3>{-17, -19, -18}));
       // The minus signs in plane_codes come from the exchanged order alone; no axis runs
       // backwards here.
       EXPECT_EQ(m.axis_reversed, (std::array<int, 3>{0, 0, 0}));
       EXPECT_EQ(m.x_axis_index, 0);
       EXPECT_EQ(m.y_axis_index, 1);
       EXPECT_EQ(m.z_axis_index, 2);
       EXPECT_EQ(NcModalState.plane, -kPlaneXY);  // the XY plane is reversed
     }},
    {"X-CODE -Y and Y-CODE -X", "X-CODE -Y\nY-CODE= -X\n",
     [] {
       EXPECT_EQ(std::string(AxisMapping.axis_letters.data(), 3), "YXZ");
       EXPECT_EQ(AxisMapping.axis_reversed, (std::array<int, 3>{1, 1, 0}));
       // Each reversed axis in a plane flips its sign once more. XY contains both, so the flips
       // cancel and -17 stays; the other two planes contain one each, so -19 and -18 become 19 and
       // 18.
       EXPECT_EQ(AxisMapping.plane_codes, (std::array<int, 3>{-17, 19, 18}));
     }},
    {"a later X-CODE clears the reversed flag", "X-CODE -Z\nX-CODE X\n",
     [] { EXPECT_EQ(AxisMapping.axis_reversed[0], 0); }},
    {"CHAR(X) sets the letter, the code and the panel label", "CHAR(X)=U\n",
     [] {
       EXPECT_EQ(AxisMapping.axis_letters[0], 'U');
       EXPECT_EQ(AxisMapping.axis_codes[0], 'U');
       EXPECT_EQ(AxisMapping.panel_labels[0], "\tU");
       // A new letter renames the axis without moving it, so the plane keeps its normal code.
       EXPECT_EQ(AxisMapping.plane_codes[0], kPlaneXY);
     }},
    {"REPLACE with apostrophes", "REPLACE 'A\"B' 'C'\nREPLACE \"X\" \"\"\n",
     [] {
       // Either quote character can enclose a text, and the other one may then appear inside it.
       ASSERT_EQ(ControllerDef.replace_count, 2);
       EXPECT_EQ(ControllerDef.replace_rules[0].find, "A\"B");
       EXPECT_EQ(ControllerDef.replace_rules[0].replacement, "C");
       EXPECT_EQ(ControllerDef.replace_rules[1].find, "X");
       // An empty replacement is valid and deletes the found text, whereas an empty find text adds
       // no rule.
       EXPECT_EQ(ControllerDef.replace_rules[1].replacement, "");
     }},
    {"REPLACE without a find text or closing quote adds nothing",
     "REPLACE \"\" \"x\"\nREPLACE \"a\" \"b\nREPLACE\n",
     [] { EXPECT_EQ(ControllerDef.replace_count, 0); }},
    {"the 31st REPLACE is ignored", rules(31),
     [] {
       EXPECT_EQ(ControllerDef.replace_count, 30);
       // The table holds 30 rules. The last entry is still A30, so the extra rule is dropped and
       // does not overwrite it.
       EXPECT_EQ(ControllerDef.replace_rules[29].find, "A30");
     }},
    {"MEMORY D05 with a comma", "MEMORY D05= 5.0,0.1\n",
     [] {
       EXPECT_FLOAT_EQ(ToolOffsetMemory.d_geometry[5], 5.0f);
       // The second number is the wear, and a comma or a blank may separate it from the geometry
       // value.
       EXPECT_FLOAT_EQ(ToolOffsetMemory.d_wear[5], 0.1f);
     }},
    {"MEMORY D05 with a blank", "MEMORY D05 5.0 0.1\n",
     [] {
       EXPECT_FLOAT_EQ(ToolOffsetMemory.d_geometry[5], 5.0f);
       EXPECT_FLOAT_EQ(ToolOffsetMemory.d_wear[5], 0.1f);
     }},
    {"MEMORY H123 skips three digits", "MEMORY H123=7.5\n",
     [] {
       EXPECT_FLOAT_EQ(ToolOffsetMemory.h_geometry[123], 7.5f);
       // The wear stays 0 when the line has only one number.
       EXPECT_FLOAT_EQ(ToolOffsetMemory.h_wear[123], 0.0f);
     }},
    {"D1000 is beyond the table", "MEMORY D1000= 7\nD1000 8\n",
     [] {
       // Entry 100 is checked because taking just the first three digits of 1000 would write
       // there, and entry 0 because a failed index might end there.
       EXPECT_EQ(ToolOffsetMemory.d_geometry[100], 0.0f);
       EXPECT_EQ(ToolOffsetMemory.d_geometry[0], 0.0f);
     }},
    {"short forms with a digit behind the letter", "D01 4.5\nH2 3\nF05 1200\nDX 9\n",
     [] {
       EXPECT_FLOAT_EQ(ToolOffsetMemory.d_geometry[1], 4.5f);
       EXPECT_FLOAT_EQ(ToolOffsetMemory.h_geometry[2], 3.0f);
       EXPECT_FLOAT_EQ(ToolOffsetMemory.f_table[5], 1200.0f);
     }},
    {"D-CODE VALUE and FEEDRATE are no short forms", "D-CODE VALUE AUTO\nFEEDRATE INDIRECT\n",
     [] {
       EXPECT_EQ(ControllerDef.d_code_auto, 1);
       EXPECT_EQ(ControllerDef.feedrate_mode, 1);
       // Had the D of D-CODE been taken for the short form, its missing number could have written
       // entry 0.
       EXPECT_EQ(ToolOffsetMemory.d_geometry[0], 0.0f);
     }},
    {"work offsets: EXOFS, WK, G5 and the total",
     "MEMORY EXOFS= (1,2,3)\nMEMORY G54= (10,20,30)\nMEMORY WK7= (-1.5,0,2)\n",
     [] {
       // Entry 0 is the external offset and the work offsets start at 1, so G54 is entry 1 and WK7
       // entry 7.
       EXPECT_EQ(WorkOffsets.table[0], (std::array<double, 3>{1, 2, 3}));
       EXPECT_EQ(WorkOffsets.table[1], (std::array<double, 3>{10, 20, 30}));
       EXPECT_EQ(WorkOffsets.table[7], (std::array<double, 3>{-1.5, 0, 2}));
       EXPECT_EQ(WorkOffsets.index, 1);
       // The total is the external offset plus the active entry, index 1: 1 + 10, 2 + 20 and 3 +
       // 30.
       EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{11, 22, 33}));
     }},
    {"G52 and WK201 are beyond the table", "MEMORY G52= (1,2,3)\nMEMORY WK201= (4,5,6)\n",
     [] {
       for (const auto& e : WorkOffsets.table) EXPECT_EQ(e, (std::array<double, 3>{}));
     }},
    {"G5203 is the last entry", "MEMORY G5203= (4,5,6)\n",
     [] {
       // The number behind G5 less 3 is the entry: G54 gives 1, G5203 gives 200, and the G52 of
       // the case before gives -1, which is outside the table.
       EXPECT_EQ(WorkOffsets.table[200], (std::array<double, 3>{4, 5, 6}));
     }},
    {"PRODUCT OSP: index 0 and no external offset in the total",
     "PRODUCT OSP\nMEMORY EXOFS= (1,2,3)\nMEMORY G54= (10,20,30)\n",
     [] {
       EXPECT_EQ(ControllerDef.controller_type, 1);
       EXPECT_EQ(ControllerDef.dialect_osp, 1);
       EXPECT_EQ(ControllerDef.dialect_standard, 0);
       EXPECT_EQ(WorkOffsets.index, 0);
       // With index 0 the total is entry 0 alone, counted once, and the G54 line does not enter
       // into it.
       EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{1, 2, 3}));
     }},
    {"PRODUCT HEIDENHAIN", "PRODUCT=HEIDENHAIN\n",
     [] {
       EXPECT_EQ(ControllerDef.controller_type, 11);
       EXPECT_EQ(ControllerDef.dialect_heidenhain, 1);
       EXPECT_EQ(ControllerDef.dialect_standard, 0);
     }},
    {"reference points", "MEMORY REF-PT3= (1,2,3)\nMEMORY REF-PT9= (4,5,6)\n",
     [] {
       // REF-PT3 fills index 2. The number 9 lies outside the four points and falls back to the
       // first, which is why defined has its first flag set.
       EXPECT_EQ(ReferencePoints.defined, (std::array<int, 4>{1, 0, 1, 0}));
       EXPECT_EQ(ReferencePoints.points[2], (std::array<float, 3>{1, 2, 3}));
       EXPECT_EQ(ReferencePoints.points[0], (std::array<float, 3>{4, 5, 6}));
     }},
    {"a 300-byte name is cut to 256", "NAME(MAX20)=" + std::string(300, 'N') + "\n",
     [] {
       EXPECT_EQ(ControllerDef.name_length, 256);
       EXPECT_EQ(ControllerDef.name, std::string(256, 'N'));
     }},
    {"NAME(MAX20) needs one character before the text", "NAME(MAX20) = MY CNC\n",
     [] { EXPECT_EQ(ControllerDef.name, "MY CNC"); }},
    {"DECIMAL POINT words", "DECIMAL POINT=NO\n",
     [] { EXPECT_EQ(ControllerDef.decimal_point_mode, 0); }},
    {"DECIMAL POINT other word", "DECIMAL POINT=MAYBE\n",
     [] { EXPECT_EQ(ControllerDef.decimal_point_mode, 2); }},
    {"PRE READ with a digit and with NEW", "PRE READ(BLOCKS)= 5\n",
     [] { EXPECT_EQ(ControllerDef.pre_read, 5); }},
    {"PRE READ NEW", "PRE READ NEW\n", [] { EXPECT_EQ(ControllerDef.pre_read, 10); }},
    {"TOOL OFFSET MEMORY takes an upper-case letter only", "TOOL OFFSET MEMORY=a\n",
     [] { EXPECT_EQ(ControllerDef.offset_memory_type, 3); }},
    {"TOOL OFFSET MEMORY A and G10MODE", "TOOL OFFSET MEMORY=A\nG10MODE FANUC-B\n",
     [] { EXPECT_EQ(ControllerDef.offset_memory_type, 2); }},
    {"G00MODE ASYNC2 before ASYNC", "G00MODE ASYNC2\n",
     [] { EXPECT_EQ(ControllerDef.g00_mode, 2); }},
    {"OPTIONAL BLOCK SKIP switches", "OPTIONAL BLOCK SKIP= 1, 3,12,\n",
     [] {
       // The 12 is beyond the ten switches and is ignored as a whole; reading it as 1 and 2 would
       // have set switch 2.
       EXPECT_EQ(BlockSkipSwitches.switch_on,
                 (std::array<uint8_t, 10>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
       EXPECT_EQ(BlockSkipSwitches.any_set, 1);
     }},
    {"STOP CHARACTER words, cut to ten", "STOP CHARACTER = M00, M01\tLONGWORD12345\n",
     [] {
       ASSERT_EQ(ControllerDef.stop_pattern_count, 3);
       EXPECT_EQ(ControllerDef.stop_patterns[0], "M00");
       EXPECT_EQ(ControllerDef.stop_patterns[1], "M01");
       // Comma, blank and tab all separate words, and LONGWORD12345 keeps only its first ten
       // characters.
       EXPECT_EQ(ControllerDef.stop_patterns[2], "LONGWORD12");
     }},
    {"STOP OPTION and RUN TYPE", "STOP OPTION M01\nRUN TYPE MEMORY\n",
     [] {
       EXPECT_EQ(RunState.stop_position_mode, 2);
       EXPECT_EQ(SubprogramIndex.enabled, 1);
     }},
    {"EOR behind the equals sign", "EOR = %\n", [] { EXPECT_EQ(ControllerDef.eor_char, '%'); }},
    {"EOR without an equals sign", "EOR %\n", [] { EXPECT_EQ(ControllerDef.eor_char, ' '); }},
    {"cycles", "CYCLE(D) 2\nG83_D=3\nG81 CLEARANCE 2.5\nCYCLE(K0) IGNORE\n",
     [] {
       // CYCLE(D) sets the G73 value only; G83 has a keyword of its own.
       EXPECT_FLOAT_EQ(ControllerDef.g73_d, 2.0f);
       EXPECT_FLOAT_EQ(ControllerDef.g83_d, 3.0f);
       EXPECT_DOUBLE_EQ(ControllerDef.cycle_clearances[11], 2.5);
       EXPECT_EQ(ControllerDef.cycle_k0_ignore, 1);
     }},
    {"scaling", "SCALE EFFECT(Y) = OFF\nSCALE EFFECT(W) OFF\nSCALE(Z) 0.5\n",
     [] {
       // W names no axis, so its OFF changes nothing and only Y is switched off. The factors of X
       // and Y stay at their reset value of 1.
       EXPECT_EQ(CoordTransformState.axis_scaling_enabled, (std::array<int, 3>{1, 0, 1}));
       EXPECT_EQ(CoordTransformState.axis_factors, (std::array<double, 3>{1, 1, 0.5}));
     }},
    {"CHECK CHAR and NAME COLOR", "CHECK CHAR \"GXYZ\"\nNAME COLOR 1,2,3,4,5,6.9\n",
     [] {
       EXPECT_EQ(ControllerDef.check_chars, "GXYZ");
       EXPECT_EQ(ControllerDef.check_char_count, 4);
       // The colours are whole numbers, so 6.9 is cut to 6 and not rounded.
       EXPECT_EQ(ControllerDef.name_colors, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
     }},
    {"WAIT M-CODE codes and names", "WAIT M-CODE= 100, 101, done101.txt , (x)\n",
     [] {
       ASSERT_EQ(WaitMCodeList.count, 2);
       EXPECT_EQ(WaitMCodeList.entries[0].m_code, 100);
       // A name belongs to the code before it. Code 100 is followed directly by another code, so
       // it gets the default name.
       EXPECT_EQ(WaitMCodeList.entries[0].file_name, "waitfile");
       EXPECT_EQ(WaitMCodeList.entries[1].m_code, 101);
       // Two names follow 101 and the later one wins, so done101.txt is replaced by (x).
       EXPECT_EQ(WaitMCodeList.entries[1].file_name, "(x)");
     }},
    {"a wait name is cut to 14 characters", "WAIT M-CODE 5,abcdefghijklmnopq\n",
     [] { EXPECT_EQ(WaitMCodeList.entries[0].file_name, "abcdefghijklmn"); }},
    {"the 11th wait code and its name are ignored", "WAIT M-CODE 1,2,3,4,5,6,7,8,9,10,w10,11,w11\n",
     [] {
       ASSERT_EQ(WaitMCodeList.count, 10);
       EXPECT_EQ(WaitMCodeList.entries[9].m_code, 10);
       // The name w11 must not be attached to the tenth entry once its own code has been refused.
       EXPECT_EQ(WaitMCodeList.entries[9].file_name, "w10");
     }},
    {"a name before the first code is ignored", "WAIT M-CODE name, 7\n",
     [] {
       ASSERT_EQ(WaitMCodeList.count, 1);
       EXPECT_EQ(WaitMCodeList.entries[0].file_name, "waitfile");
     }},
};

// Adds nothing to DefinitionsTest and only gives these tests their own suite name; read_ctl, write
// and dir are inherited.
class CtlFile : public DefinitionsTest {};

TEST_F(CtlFile, KeywordRules) {
  for (const CtlCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this reset, values that a read leaves unchanged would pass from one case into the
    // next.
    reset_definition_records();
    ASSERT_EQ(read_ctl(c.text), 1);
    EXPECT_EQ(DefinitionFiles.ctl_state, 1);
    c.check();
  }
}

// Settings the table marks "unchanged" survive a read of a file that omits them; the
// others return to their reset values.
TEST_F(CtlFile, ResetAndUnchangedFields) {
  // Every value here differs from its reset value, so the second read shows clearly which fields
  // are kept and which return.
  read_ctl(
      "NAME(MAX20) FIRST\nR-TOLERANCE 0.5\nSMOOTH ANGLE 5\nG73_D 2\nG83_D 4\nMEMORY F01 100\n"
      "MEMORY D01 3\nDECIMAL POINT YES\nWAIT M-CODE 100\nSTOP CHARACTER=M00\n"
      "INITIAL PLANE G19\nMEMORY G54 (1,1,1)\n");
  // Confirms that the first read took effect; otherwise the 0 expected after the second read would
  // prove nothing.
  ASSERT_EQ(ControllerDef.decimal_point_mode, 1);
  read_ctl("; nothing\n");
  EXPECT_EQ(ControllerDef.name, "FIRST");
  EXPECT_FLOAT_EQ(ControllerDef.r_tolerance, 0.5f);
  EXPECT_FLOAT_EQ(ControllerDef.smooth_angle, 5.0f);
  EXPECT_FLOAT_EQ(ControllerDef.g73_d, 2.0f);
  EXPECT_FLOAT_EQ(ControllerDef.g83_d, 4.0f);
  // The feed table survives, while the D offsets read from the same MEMORY keyword go back to 0.
  EXPECT_FLOAT_EQ(ToolOffsetMemory.f_table[1], 100.0f);
  EXPECT_EQ(ToolOffsetMemory.d_geometry[1], 0.0f);
  EXPECT_EQ(ControllerDef.decimal_point_mode, 0);
  EXPECT_EQ(WaitMCodeList.count, 0);  // the dropped WAIT M-CODE line leaves no codes
  EXPECT_EQ(ControllerDef.stop_pattern_count, 0);
  EXPECT_EQ(ControllerDef.initial_plane, kPlaneXY);
  EXPECT_EQ(NcModalState.plane, kPlaneYZ);  // the modal plane is not reset
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{}));

  // Another file: nothing of the first controller survives, the F table aside.
  DefinitionFiles.ctl_path = write("other.ctl", "; nothing\n");
  ASSERT_EQ(load_ctl_file(), 1);
  EXPECT_EQ(ControllerDef.name, "");
  EXPECT_EQ(ControllerDef.name_length, 0);
  EXPECT_FLOAT_EQ(ControllerDef.r_tolerance, 1000000.0f);
  EXPECT_FLOAT_EQ(ControllerDef.smooth_angle, 2.0f);
  EXPECT_FLOAT_EQ(ControllerDef.g73_d, 1.0f);
  EXPECT_FLOAT_EQ(ControllerDef.g83_d, 1.0f);
  EXPECT_FLOAT_EQ(ToolOffsetMemory.f_table[1], 100.0f);
}

// A missing file still derives the mapping and total offset from the reset values.
TEST_F(CtlFile, MissingFileResetsAndDerives) {
  read_ctl("X-CODE Y\nY-CODE X\nMEMORY G54 (1,2,3)\nNAME(MAX20) KEPT\n");
  // These two checks make sure that a mapping and a total other than the reset ones exist before
  // the failing load, so that the values after it must have been derived anew.
  ASSERT_EQ(AxisMapping.plane_codes[0], -kPlaneXY);
  ASSERT_EQ(WorkOffsets.total[0], 1.0);
  DefinitionFiles.ctl_path = dir.file("missing.ctl");
  EXPECT_EQ(load_ctl_file(), -1);
  EXPECT_EQ(DefinitionFiles.ctl_state, -1);
  EXPECT_EQ(DefinitionFiles.ctl_time, -1);
  // The codes are derived again from the reset letters although no line was read, so the exchanged
  // axes of the earlier file do not linger.
  EXPECT_EQ(AxisMapping.plane_codes, (std::array<int, 3>{17, 18, 19}));
  EXPECT_EQ(WorkOffsets.total, (std::array<double, 3>{}));
  EXPECT_EQ(ControllerDef.name, "");  // another file: the old name does not survive
  EXPECT_TRUE(SideEffects.boxes.empty());  // no message from the reader
}

TEST_F(CtlFile, RecordsTheFileTime) {
  read_ctl("UNIT 1/1000\n");
  EXPECT_EQ(DefinitionFiles.ctl_time, file_write_time_ns(DefinitionFiles.ctl_path));
}

// Stale wait files in the current folder are deleted and nothing else: "../x" reads as a
// number (its "." is a number character) and names nothing; a name with a folder in it is
// no wait file, so its entry is dropped with a message.
TEST_F(CtlFile, WaitFilesAreDeletedOnlyInTheCurrentFolder) {
  // The current folder lies one level below the temporary folder, so that ../x would reach the
  // file x written there if the reader followed it.
  std::filesystem::create_directory(dir.file("work"));
  ScopedCwd in_work(dir.file("work"));
  dir.write("x", "outside");
  dir.write("work/stale.wait", "");
  // This is the default name given to a code without one, so code 101 has to cause its deletion.
  dir.write("work/waitfile", "");
  // The list yields the codes 100, 101, 0 from ../x, and 102. The name after 102 contains a
  // folder, so that entry is dropped and three remain.
  DefinitionFiles.ctl_path =
      write("test.ctl", "WAIT M-CODE 100, stale.wait, 101, ../x, 102, up/../../x\n");
  ASSERT_EQ(load_ctl_file(), 1);
  EXPECT_FALSE(file_exists(dir.file("work/stale.wait")));
  EXPECT_FALSE(file_exists(dir.file("work/waitfile")));
  EXPECT_EQ(dir.read("x"), "outside");
  ASSERT_EQ(WaitMCodeList.count, 3);
  EXPECT_EQ(WaitMCodeList.entries[0].file_name, "stale.wait");
  EXPECT_EQ(WaitMCodeList.entries[1].file_name, "waitfile");
  EXPECT_EQ(WaitMCodeList.entries[2].m_code, 0);  // "../x"
  EXPECT_EQ(WaitMCodeList.entries[2].file_name, "waitfile");
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_NE(SideEffects.boxes[0].text.find("up/../../x"), std::string::npos);
}

TEST_F(CtlFile, EveryKeywordAloneOnALastLineWithoutLineEnd) {
  // Some entries are a bare keyword and others stop inside an argument, such as an open quote, an
  // open parenthesis or a trailing comma, so that each parser meets the end of the text at a
  // different point.
  const char* const kWords[] = {"NAME(MAX20)",
                                "REPLACE",
                                "REPLACE \"",
                                "NAME COLOR",
                                "UNIT(SCALE)",
                                "UNIT(DEG)",
                                "UNIT",
                                "DECIMAL POINT",
                                "PRODUCT",
                                "PRE READ",
                                "ONLY G40",
                                "INITIAL PLANE",
                                "RETURN LEVEL",
                                "CHECK F0",
                                "R-TOLERANCE",
                                "CODE CHECK",
                                "CHECK CHAR",
                                "CHECK CHAR \"",
                                "CHECK RADIUS OFFSET",
                                "CHECK RADIUS OFFSET STOP",
                                "CHECK REVERSE ARC",
                                "CHECK OVER OFFSET",
                                "SMOOTH ANGLE",
                                "FEEDRATE",
                                "TOOL OFFSET MEMORY",
                                "G10MODE",
                                "G92MODE",
                                "G49MODE",
                                "G00MODE",
                                "G00PATH",
                                "OPTIONAL BLOCK SKIP",
                                "OPTIONAL BLOCK SKIP 1,",
                                "STOP CHARACTER",
                                "STOP CHARACTER=",
                                "CONCAVE-ARC FEED",
                                "STOP OPTION",
                                "WAIT M-CODE",
                                "WAIT M-CODE 1,",
                                "WAIT M-CODE 1,n",
                                "CYCLE(D)",
                                "G73_D",
                                "G83_D",
                                "G81 CLEARANCE",
                                "CYCLE(L0)",
                                "CYCLE(K0)",
                                "SCALE EFFECT(",
                                "SCALE EFFECT(X",
                                "SCALE EFFECT(X)",
                                "SCALE(X)",
                                "ROTATION ANGLE",
                                "CHAR(X)",
                                "X-CODE",
                                "X-CODE -",
                                "MEMORY",
                                "MEMORY D",
                                "MEMORY D1",
                                "MEMORY H12",
                                "MEMORY F",
                                "MEMORY EXOFS",
                                "MEMORY WK",
                                "MEMORY WK5",
                                "MEMORY G5",
                                "MEMORY REF-PT",
                                "MEMORY REF-PT1",
                                "EOR",
                                "EOR=",
                                "D-CODE VALUE",
                                "H-CODE VALUE",
                                "RUN TYPE",
                                "RIGID TAP",
                                "D1",
                                "H9",
                                "F0"};
  for (const char* w : kWords) {
    SCOPED_TRACE(w);
    reset_definition_records();
    // The word follows a complete line and has no line end, so the reader must stop at the end of
    // the text by itself and still report success.
    EXPECT_EQ(read_ctl(std::string("UNIT 1/100\n") + w), 1);
    // The 100 of the first line must outlive the truncated keyword, including the bare UNIT, which
    // would otherwise be the one to change it; the reset value would be 1000.
    EXPECT_EQ(ControllerDef.unit_count, 100);
  }
}

}  // namespace
