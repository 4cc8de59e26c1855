#include "config/tool_table.h"
#include "nc/nc_lexer.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"

#include <climits>
#include <string>

#include "nc/nc_fixture.h"

namespace {

using WordReaders = NcTest;

TEST_F(WordReaders, IntegerWordStopsAtTheNextWordOrEndsTheLine) {
  struct Case {
    const char* line;
    int pos;
    int value;
    int new_pos;
  } cases[] = {
      {"G01X5\n", 1, 1, 3},
      {"GX10\n", 1, 0, 5},     // a letter right behind: value 0, the line is done
      {"G(c)X1\n", 1, 0, 7},   // "(" too
      {"G\n", 1, 0, 2},        // and the line end
      {"M 03 S1\n", 1, 3, 5},  // blanks belong to the word text
      {"T-12;X\n", 1, -12, 5},
      {"S12x5\n", 1, 12, 3},   // lower-case letters end words too
      {"N99999999999\n", 1, INT_MAX, 12},
  };
  for (const Case& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(read_int_word(pos, c.line), c.value) << c.line;
    EXPECT_EQ(pos, c.new_pos) << c.line;
  }
}

TEST_F(WordReaders, AddressValueFollowsDecimalPointAndUnit) {
  struct Case {
    const char* line;
    int decimal_mode;
    int unit_count;
    double value;
    int mode_after;
  } cases[] = {
      {"X1000\n", 0, 1000, 1.0, 1},
      {"X1000.\n", 0, 1000, 1000.0, 2},
      {"X1.0\n", 1, 1000, 1.0, 2},
      {"X1000\n", 2, 1000, 1.0, 1},
      {"X1000\n", 3, 1000, 1000.0, 3},  // "NORMAL": every number is millimetres
      {"X1000\n", 0, 10000, 0.1, 1},
      {"X1000\n", 0, 100, 10.0, 1},
      {"X-.5\n", 0, 1000, -0.5, 2},
      {"X+3\n", 3, 1000, 3.0, 3},
      {"X\n", 0, 1000, 0.0, 1},
      {"X1e3\n", 3, 1000, 1.0, 3},  // no exponents: "e" ends the word
  };
  for (const Case& c : cases) {
    NcModalState.decimal_mode = c.decimal_mode;
    ControllerDef.unit_count = c.unit_count;
    int pos = 1;
    EXPECT_DOUBLE_EQ(read_address_value(pos, c.line), c.value) << c.line << c.decimal_mode;
    EXPECT_EQ(NcModalState.decimal_mode, c.mode_after) << c.line;
  }
}

TEST_F(WordReaders, DecimalStateIsDecidedPerWord) {
  const char* line = "X1.5 Y2000\n";
  NcModalState.decimal_mode = 0;
  int pos = 1;
  EXPECT_DOUBLE_EQ(read_address_value(pos, line), 1.5);
  EXPECT_EQ(pos, 5);  // on the "Y"
  ++pos;
  EXPECT_DOUBLE_EQ(read_address_value(pos, line), 2.0);
  EXPECT_EQ(NcModalState.decimal_mode, 1);
}

TEST_F(WordReaders, PlainScaledDecimalModeAndDividedValues) {
  ControllerDef.unit_count = 10000;  // read_scaled_value ignores "UNIT"
  int pos = 1;
  EXPECT_DOUBLE_EQ(read_plain_value(pos, "F-.5 S\n"), -0.5);
  EXPECT_EQ(pos, 5);
  pos = 1;
  EXPECT_DOUBLE_EQ(read_plain_value(pos, "F+3\n"), 3.0);
  EXPECT_DOUBLE_EQ(read_scaled_value(1, "P1000\n"), 1.0);
  EXPECT_DOUBLE_EQ(read_scaled_value(1, "P1.5\n"), 1.5);
  NcModalState.decimal_mode = 1;
  EXPECT_DOUBLE_EQ(read_value_decimal_mode(1, "P2000\n"), 2.0);
  EXPECT_DOUBLE_EQ(read_value_decimal_mode(1, "P2.\n"), 2.0);
  NcModalState.decimal_mode = 3;
  EXPECT_DOUBLE_EQ(read_value_decimal_mode(1, "P2000\n"), 2000.0);
  EXPECT_DOUBLE_EQ(read_value_divided(1, "R90000\n", 100000), 0.9);
  EXPECT_DOUBLE_EQ(read_value_divided(1, "R90.\n", 100000), 90.0);
  EXPECT_DOUBLE_EQ(read_value_divided(1, "R7\n", 1), 7.0);
}

TEST_F(WordReaders, LongWordIsConvertedFromItsFirst79Characters) {
  std::string digits = std::string(70, '0') + "123456789" + std::string(21, '1');
  std::string line = "X" + digits + ".5Y2.\n";
  int pos = 1;
  double value = read_plain_value(pos, line.c_str());
  EXPECT_EQ(pos, 103);  // the whole word text is passed over
  EXPECT_DOUBLE_EQ(value, 123456789.0);  // the ones and ".5" lie beyond the cut
  EXPECT_EQ(NcStatus.error_code, kNoAlarm);
}

// A number beyond the single-precision range (3.4E+38) either way, as written, is the alarm
// "Number Error" and reads 0, in every reader and whatever the unit would divide it to; an
// earlier alarm stays. Deep numbers within it read as written.
TEST_F(WordReaders, ANumberBeyondTheSinglePrecisionRangeIsAnAlarm) {
  const std::string max = "340282346638528859811704183484516925440";  // 3.4028234663852886E+38
  const std::string over = "1" + std::string(39, '0');              // 1E+39
  struct Case {
    std::string line;
    int reader;  // 0 address, 1 plain, 2 scaled, 3 decimal mode, 4 divided
    double value;
    int alarm;
  } cases[] = {
      {"Z-2000000000.\n", 0, -2e9, kNoAlarm},
      {"Z-" + max + ".\n", 0, -3.4028234663852886e38, kNoAlarm},
      {"Z-" + over + ".\n", 0, 0.0, kAlarmNumberRange},
      {"Z" + over + "\n", 0, 0.0, kAlarmNumberRange},  // 1E+36 mm at 1/1000, as written beyond
      {"Z-" + std::string(50, '9') + ".\n", 0, 0.0, kAlarmNumberRange},
      {"Z-" + std::string(309, '9') + ".\n", 0, 0.0, kAlarmNumberRange},
      {"F" + over + ".\n", 1, 0.0, kAlarmNumberRange},
      {"P" + over + "\n", 2, 0.0, kAlarmNumberRange},
      {"Q-" + over + "\n", 3, 0.0, kAlarmNumberRange},
      {"R" + over + ".\n", 4, 0.0, kAlarmNumberRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    NcStatus.error_code = kNoAlarm;
    NcModalState.decimal_mode = 0;
    ControllerDef.unit_count = 1000;
    int pos = 1;
    const char* l = c.line.c_str();
    const double v = c.reader == 0   ? read_address_value(pos, l)
                     : c.reader == 1 ? read_plain_value(pos, l)
                     : c.reader == 2 ? read_scaled_value(1, l)
                     : c.reader == 3 ? read_value_decimal_mode(1, l)
                                     : read_value_divided(1, l, 1000);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(NcStatus.error_code, c.alarm);
  }
  NcStatus.error_code = kAlarmBadCharacter;
  int pos = 1;
  EXPECT_EQ(read_plain_value(pos, ("X" + over + ".\n").c_str()), 0.0);
  EXPECT_EQ(NcStatus.error_code, kAlarmBadCharacter);
}

TEST_F(WordReaders, IntegerUnitsRoundHalfAwayFromZero) {
  ControllerDef.unit_count = 1000;
  EXPECT_EQ(to_integer_units(0.0005), 1);
  EXPECT_EQ(to_integer_units(-0.0005), -1);
  EXPECT_EQ(to_integer_units(0.0004), 0);
  EXPECT_EQ(to_integer_units(-0.0004), 0);
  EXPECT_EQ(to_integer_units(0.0), 0);
  EXPECT_EQ(to_integer_units(12.3456), 12346);
  EXPECT_EQ(to_integer_units(1e12), INT_MAX);
  EXPECT_EQ(to_integer_units(-1e12), INT_MIN);
}

TEST_F(WordReaders, BlanksAndComments) {
  EXPECT_EQ(skip_blanks_expect("M98 \t<A>\n", 2, '<'), 5);
  EXPECT_EQ(skip_blanks_expect("M98 P\n", 2, '<'), -1);
  int pos = 0;
  skip_comment(pos, "(a(b)X1\n");
  EXPECT_EQ(pos, 5);
  pos = 2;
  skip_comment(pos, "X1(open\n");
  EXPECT_EQ(pos, 8);  // no ")": the end of the line
}

using TextRules = NcTest;

std::string replaced(const std::string& text) {
  char line[kNcLineBufferSize] = {};
  std::memcpy(line, text.c_str(), text.size() + 1);
  int length = int(text.size());
  apply_replacement_table(length, line);
  EXPECT_EQ(length, int(std::strlen(line)));
  return line;
}

void set_rules(std::initializer_list<std::pair<std::string, std::string>> rules) {
  ControllerDef.replace_count = 0;
  for (const auto& r : rules) {
    ControllerDef.replace_rules[size_t(ControllerDef.replace_count)] = {r.first, r.second};
    ++ControllerDef.replace_count;
  }
}

TEST_F(TextRules, ReplaceInTableOrderWithoutCaseAndShifting) {
  set_rules({{"AB", "1"}, {"A", "2"}});
  EXPECT_EQ(replaced("ABA\n"), "12\n");  // the first rule that matches at a position wins
  set_rules({{"g00", "G01"}});
  EXPECT_EQ(replaced("G00X1g00\n"), "G01X1G01\n");  // found without case, written as given
  set_rules({{"X", "XX"}});
  EXPECT_EQ(replaced("X1Y2X3\n"), "XX1Y2XX3\n");  // later matches shift
  set_rules({{"ABC", ""}});
  EXPECT_EQ(replaced("ABC1ABC2\n"), "12\n");  // an empty replacement removes the text
  set_rules({{"AA", "B"}});
  EXPECT_EQ(replaced("AAA\n"), "BA\n");  // the scan resumes behind a match
  set_rules({{"\xE3\x81\x82", "X"}, {"\xE9", "E"}});
  EXPECT_EQ(replaced("\xE3\x81\x82\xC9\n"), "X\xC9\n");  // bytes >= 0x80 compare exactly
}

TEST_F(TextRules, ThirtyMatchesPerLine) {
  set_rules({{"X", "Y"}});
  EXPECT_EQ(replaced(std::string(31, 'X') + "\n"), std::string(30, 'Y') + "X\n");
}

TEST_F(TextRules, ReplacementNeverPassesTheLineBuffer) {
  // Each "A" grows by 29 bytes: the first fits into 255, the second would not. Without the
  // limit the line would run past the buffer.
  set_rules({{"A", std::string(30, 'B')}, {"C", ""}});
  std::string line = "A" + std::string(200, '1') + "A" + std::string(20, 'C') + "\n";
  std::string want = std::string(30, 'B') + std::string(200, '1') + "A\n";
  std::string got = replaced(line);
  // The second "A" stays; the shrinking "C" matches behind it still apply.
  EXPECT_EQ(got, want);
  EXPECT_LE(got.size(), size_t(kNcLineMax));
}

using SyntaxCheck = NcTest;

TEST_F(SyntaxCheck, InvalidCharactersAndDoublePoints) {
  struct Case {
    const char* list;
    const char* line;
    int result;
    int error;
    int column;
    char bad;
  } cases[] = {
      {"GXYZ.", "G01 X1.\n", 1, kAlarmBadCharacter, 4, ' '},
      {"GXYZ.", "X1.2.3\n", 1, kAlarmDoubleDecimalPoint, 5, 0},
      {"GXYZ.", "X1.2Y3.4\n", 0, kNoAlarm, 0, 0},
      {"GXYZ.()", "G01(any thing, x.y.z)\n", 0, kNoAlarm, 0, 0},
      {"GXYZ.", "G01(a)\n", 1, kAlarmBadCharacter, 4, '('},
      {"GXYZ.()", "G01(a)Q\n", 1, kAlarmBadCharacter, 7, 'Q'},
      // Lower-case letters do not reset the count.
      {"GXYZ.x", "X1.x2.\n", 1, kAlarmDoubleDecimalPoint, 6, 0},
      {"GXYZ.#", "X1.#2.\n", 0, kNoAlarm, 0, 0},
      // An empty list accepts every character.
      {"", "a b.c.\n", 1, kAlarmDoubleDecimalPoint, 6, 0},
      {"X", "X1\r\n", 0, kNoAlarm, 0, 0},  // the line end is not examined
      {"X", "\n", 0, kNoAlarm, 0, 0},
      // Only two line-end characters are dropped.
      {"X", "X1\r\r\n", 1, kAlarmBadCharacter, 3, '\r'},
  };
  for (const Case& c : cases) {
    NcStatus = {};
    ControllerDef.check_chars = c.list;
    ControllerDef.check_char_count = int(ControllerDef.check_chars.size());
    int column = 0;
    EXPECT_EQ(check_nc_syntax(c.line, column), c.result) << c.line;
    EXPECT_EQ(NcStatus.error_code, c.error) << c.line;
    EXPECT_EQ(column, c.column) << c.line;
    if (c.error == 4) {
      EXPECT_EQ(NcStatus.bad_char, c.bad) << c.line;
    }
  }
}

using BlockSkip = NcTest;

TEST_F(BlockSkip, SwitchChosenByTheDigitAfterTheSlash) {
  struct Case {
    const char* line;
    int switch_on;
    int skipped;
  } cases[] = {
      {"/3N10G00X0\n", 3, 1}, {"/3N10G00X0\n", 2, 0}, {"/N10\n", 0, 1},
      {"/N10\n", 1, 0},       {"  \t/1N10\n", 1, 1},  {"/0N1\n", 0, 1},
      {"/\n", 0, 1},          {"N1/2\n", 2, 0},       {"X/\n", 0, 0},
  };
  for (const Case& c : cases) {
    BlockSkipSwitches = {};
    BlockSkipSwitches.switch_on[size_t(c.switch_on)] = 1;
    std::strcpy(NcSourceState.line_buffer.data(), c.line);
    EXPECT_EQ(is_block_skipped(), c.skipped) << c.line << " switch " << c.switch_on;
  }
}

using StopTest = NcTest;

TEST_F(StopTest, StopModes) {
  ControllerDef.stop_patterns[0] = "T1";
  ControllerDef.stop_patterns[1] = "STOP";
  ControllerDef.stop_pattern_count = 2;
  struct Case {
    int mode;
    int reader_slot;
    const char* text;
    int stop;
  } cases[] = {
      {1, -1, "M01\n", 0},  {1, -1, "M00\n", 1},     {1, -1, "M0\n", 1},
      {1, -1, "M3M0\n", 1}, {1, -1, "M0M3\n", 0},    {1, -1, "(M0)\n", 0},
      {1, -1, "G01X1\n", 0}, {1, 0, "M00\n", 0},     // a read plug-in's blocks never stop
      {2, -1, "M01\n", 1},  {2, -1, "M1\n", 1},      {2, -1, "M02\n", 0},
      {2, -1, "X1\n", 0},   {3, -1, "X1\n", 1},      {3, 0, "X1\n", 1},
      {4, -1, "T12M6\n", 1}, {4, -1, "N1\n", 0},     {4, -1, "(stop)\n", 0},
      {4, 0, "T1\n", 0},    {0, -1, "M00\n", 0},     {7, -1, "M00\n", 0},
  };
  for (const Case& c : cases) {
    RunState.stop_position_mode = c.mode;
    NcSelection.reader_slot = c.reader_slot;
    EXPECT_EQ(check_stop_text(c.text), c.stop) << c.mode << " " << c.text;
  }
}

TEST_F(StopTest, PendingPauseStopsOnce) {
  RunState.stop_position_mode = 0;
  RunState.pause_request = 1;
  EXPECT_EQ(check_stop_text("G01X1\n"), 1);
  EXPECT_EQ(RunState.pause_request, 0);
  EXPECT_EQ(check_stop_text("G01X1\n"), 0);
}

TEST_F(StopTest, NextBlockIsTheLookAheadLineUnderPreRead) {
  RunState.stop_position_mode = 1;
  std::strcpy(NcSourceState.line_buffer.data(), "G01X1\n");
  CutterCompState.lookahead_lines.resize(2);
  std::strcpy(CutterCompState.lookahead_lines[1].data(), "M00\n");
  CutterCompState.lookahead_count = 2;
  CutterCompState.lookahead_index = 1;
  EXPECT_EQ(check_stop_block(), 0);  // without "PRE READ" the line buffer
  ControllerDef.pre_read = 1;
  EXPECT_EQ(check_stop_block(), 1);
  CutterCompState.lookahead_count = 0;
  EXPECT_EQ(check_stop_block(), 0);
}

using LookUps = NcTest;

TEST_F(LookUps, ToolByNameWithExactLengthAndWithoutCase) {
  DefineSettings.max_magazine = 5;
  ASSERT_EQ(alloc_tool_table(), 1);
  auto name = [](int pocket, const char* text, int defined) {
    ToolTable.tools[size_t(pocket)].name = std::string(text);
    ToolTable.tools[size_t(pocket)].defined = defined;
  };
  name(0, "ENDMILL", 1);   // pocket 0 is not searched
  name(2, "ENDMILL2", 1);
  name(3, "ENDMILL", 0);   // not defined
  name(4, "EndMill", 1);
  name(8, "DRILL", 1);     // beyond MAX MAGAZINE
  EXPECT_EQ(find_tool_by_name("endmill", 7), 4);
  EXPECT_EQ(find_tool_by_name("ENDMILL2", 8), 2);
  EXPECT_EQ(find_tool_by_name("ENDMIL", 6), 0);
  EXPECT_EQ(find_tool_by_name("DRILL", 5), 0);
  DefineSettings.max_magazine = 9999;  // larger than the arrays: still bounded
  EXPECT_EQ(find_tool_by_name("DRILL", 5), 8);
}

TEST_F(LookUps, SubprogramByONumber) {
  EXPECT_EQ(find_subprogram_index(100), -1);  // empty index
  SubprogramIndex.o_numbers[0] = 100;
  SubprogramIndex.o_numbers[1] = 2000;
  SubprogramIndex.o_numbers[2] = 100;
  SubprogramIndex.count = 3;
  EXPECT_EQ(find_subprogram_index(100), 0);
  EXPECT_EQ(find_subprogram_index(2000), 1);
  EXPECT_EQ(find_subprogram_index(5), -1);
}

}  // namespace
