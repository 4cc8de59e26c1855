/*
 * Checks the text scanners under the definition readers: number readers that move a cursor along a
 * line, skipping of blanks and equals signs, quoted strings, and plain number conversion and
 * case-blind comparison. Number cases sit in one table, and a single runner picks the reader by an
 * enum and compares both value and cursor. The table runs a second time under a decimal-comma
 * locale, so results must not depend on LC_NUMERIC. A successful number read leaves the cursor on
 * the number's first digit or point, not behind it, and list reading therefore goes on by looking
 * for the next comma.
 */
#include "config/tokens.h"
#include "records/config_tools.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstring>
#include <string>

namespace {

// Restores the "C" numeric locale after a test switched to a decimal-comma one.
struct NumericLocale {
  explicit NumericLocale(const char* name) {
    // setlocale returns null and changes nothing when the locale is not installed, so the test has
    // to look at this flag before relying on the switch.
    set = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit the
  // decimal comma.
  ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
  bool set = false;
};

enum class Op { float_at, double_at, float_after_comma, double_after_comma, after_semicolon };

struct NumberCase {
  const char* name;
  const char* line;
  int start;
  Op op;
  // Float results are widened to double before the comparison. A value that float cannot hold
  // exactly must be written as the rounded one, such as double(0.1f).
  double value;
  int cursor_after;
};

// Start and end are indexes into the line. In "K - 7" from 1, the blank is passed, the minus at 2
// counts as the start of a number, and with no digit behind it the result is 0 with the cursor
// left on 2; the 7 is not looked at. Without any number character the cursor stays put, and a
// start outside the line is first moved to its nearest end, so 40 in "K 5" becomes 3.
const NumberCase kNumberCases[] = {
    {"plus sign is passed over", "K +5", 1, Op::float_at, 5.0, 3},
    {"equals and blanks passed over", "KEY = 12.5\n", 3, Op::float_at, 12.5, 6},
    {"keyword then newline", "KEY\n", 3, Op::float_at, 0.0, 3},
    {"keyword without newline", "KEY", 3, Op::float_at, 0.0, 3},
    {"lone minus", "K -", 1, Op::float_at, 0.0, 2},
    {"stray minus wins over later number", "K - 7", 1, Op::float_at, 0.0, 2},
    {"leading point", "K .5", 1, Op::double_at, 0.5, 2},
    {"exponent", "K 1e3", 1, Op::double_at, 1000.0, 2},
    {"signed exponent", "K 25E-1", 1, Op::double_at, 2.5, 2},
    {"incomplete exponent", "K 4e+", 1, Op::double_at, 4.0, 2},
    {"trailing point", "K 5.", 1, Op::double_at, 5.0, 2},
    {"negative fraction", "K -.25", 1, Op::double_at, -0.25, 2},
    {"word before number", "K abc 7", 1, Op::float_at, 7.0, 6},
    {"-inf is no number", "K -inf", 1, Op::double_at, 0.0, 2},
    {"-nan is no number", "K -nan", 1, Op::double_at, 0.0, 2},
    {"inf has no number character", "K inf", 1, Op::double_at, 0.0, 1},
    {"hex stops at x", "K 0x10", 1, Op::double_at, 0.0, 2},
    {"comma is no decimal point", "K 1,5", 1, Op::double_at, 1.0, 2},
    {"float rounds to single", "K 0.1", 1, Op::float_at, double(0.1f), 2},
    {"double overflow stays finite", "K 1e999", 1, Op::double_at, DBL_MAX, 2},
    {"float overflow stays finite", "K 1e300", 1, Op::float_at, double(FLT_MAX), 2},
    {"underflow reads 0", "K 1e-999", 1, Op::double_at, 0.0, 2},
    {"long mantissa", "K 000000000000000000000123.4500000000000000000001", 1, Op::double_at,
     123.45, 2},
    {"cursor beyond the line", "K 5", 40, Op::double_at, 0.0, 3},
    {"negative cursor", "7", -3, Op::double_at, 7.0, 0},
    {"comma: number behind it", "K 1, x 3", 2, Op::double_after_comma, 3.0, 7},
    {"comma: none", "K 1 2", 2, Op::float_after_comma, 0.0, 2},
    {"semicolon: comma before the number", "10,20;5", 0, Op::after_semicolon, 0.0, 0},
    {"semicolon: number before the comma", "10;5,20", 0, Op::after_semicolon, 5.0, 3},
    {"semicolon: none", "10,20", 0, Op::after_semicolon, 0.0, 0},
    {"semicolon: no number behind", "10;x", 0, Op::after_semicolon, 0.0, 0},
};

void run_number_case(const NumberCase& c) {
  int cursor = c.start;
  double got = 0.0;
  float f = 0.0f;
  switch (c.op) {
    case Op::float_at: read_float_at(cursor, c.line, f), got = f; break;
    case Op::double_at: read_double_at(cursor, c.line, got); break;
    case Op::float_after_comma: read_float_after_comma(cursor, c.line, f), got = f; break;
    case Op::double_after_comma: read_double_after_comma(cursor, c.line, got); break;
    case Op::after_semicolon: read_float_after_semicolon(cursor, c.line, f), got = f; break;
  }
  // Compared without a tolerance, since the readers are expected to return the nearest float or
  // double.
  EXPECT_EQ(got, c.value) << c.name;
  EXPECT_EQ(cursor, c.cursor_after) << c.name;
}

TEST(Tokens, NumberTable) {
  for (const NumberCase& c : kNumberCases) run_number_case(c);
}

TEST(Tokens, NumberTableUnderDecimalCommaLocale) {
  NumericLocale comma("de_DE.UTF-8");
  // Without the locale the table would run under "C" again and pass without testing anything new,
  // so the test stops here.
  ASSERT_TRUE(comma.set) << "scripts/setup generates de_DE.UTF-8";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5");  // the locale is really in force
  for (const NumberCase& c : kNumberCases) run_number_case(c);
  // A conversion that follows the locale, such as strtod, would stop at the point here and return
  // 2.
  EXPECT_EQ(parse_number("2.75"), 2.75);
  EXPECT_EQ(parse_int(" -42x"), -42);
}

TEST(Tokens, ListWithEmptyFieldShiftsValues) {
  const char* line = "1,,3\n";
  int cursor = 0;
  float a, b, c;
  read_float_at(cursor, line, a);
  // From the 1 this finds the comma at 1 and then searches on for a number, passing the second
  // comma to the 3 at index 3. The empty field is thus not read as 0; later values move forward
  // and the last variable gets 0.
  read_float_after_comma(cursor, line, b);
  read_float_after_comma(cursor, line, c);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 3.0f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(cursor, 3);  // still on the 3: no comma followed it
}

TEST(Tokens, ReadAtTwiceReadsTheSameNumber) {
  const char* line = "LENGTH 60, 70\n";
  int cursor = 6;
  float a, b;
  read_float_at(cursor, line, a);
  // The first read moved from the blank at 6 to the 6 of "60" at 7 and stopped there, so reading
  // again gives 60 and not 70.
  read_float_at(cursor, line, b);
  EXPECT_EQ(a, 60.0f);
  EXPECT_EQ(b, 60.0f);
  EXPECT_EQ(cursor, 7);
}

TEST(Tokens, SkipBlankEquals) {
  int cursor = 3;
  skip_blank_equals(cursor, "KEY = =5");
  // Blanks and equals signs are skipped in any number and mix: indexes 3 to 6 here.
  EXPECT_EQ(cursor, 7);
  cursor = 3;
  skip_blank_equals(cursor, "KEY\t=5");  // tabs are not skipped
  EXPECT_EQ(cursor, 3);

  cursor = 3;
  skip_blank_equals_wide(cursor, "ATL\x81\x40 \t=\x81\x40name");
  // The wide form also skips tabs and the two-byte full-width blank 81 40 of CP932: two bytes,
  // blank, tab, equals, two bytes, from 3 to 10.
  EXPECT_EQ(cursor, 10);
  cursor = 3;
  skip_blank_equals_wide(cursor, "ATL\x81\x41name");  // another trail byte ends the skip
  EXPECT_EQ(cursor, 3);
  cursor = 0;
  skip_blank_equals_wide(cursor, "\x81");  // a lead byte at the end is not read past
  EXPECT_EQ(cursor, 0);
}

TEST(Tokens, QuotedStrings) {
  struct Case {
    const char* name;
    const char* line;
    int start;
    bool filled;
    const char* text;
    // With a closing quote the cursor ends on that quote, not behind it: 17 in the first case.
    int cursor_after;
  } cases[] = {
      {"text between quotes", "BALL 10 \"end mill\" rest", 5, true, "end mill", 17},
      {"empty quotes give an empty string", "X \"\" y", 0, true, "", 3},
      {"no closing quote: to the blank behind the opening one", "X \"abc def", 0, false, "",
       6},
      {"no closing quote and no blank: line end", "X \"abc", 0, false, "", 6},
      {"no quote: to the next blank", "abc def", 0, false, "", 3},
      {"no quote and no blank: line end", "abc", 1, false, "", 3},
      {"CP932 bytes copied", "N \"\x83\x5c\x8e\x9a\"", 0, true, "\x83\x5c\x8e\x9a", 7},
  };
  for (const Case& c : cases) {
    StringSlot slot = std::string("old");  // an earlier string is always released
    int cursor = c.start;
    read_quoted_string(cursor, c.line, slot);
    EXPECT_EQ(slot.has_value(), c.filled) << c.name;
    // The second test keeps a failed expectation above from dereferencing an empty slot.
    if (c.filled && slot) {
      EXPECT_EQ(*slot, c.text) << c.name;
    }
    EXPECT_EQ(cursor, c.cursor_after) << c.name;
  }
}

TEST(Tokens, NumberAndIntegerConversion) {
  const char* end = nullptr;
  EXPECT_EQ(parse_number("  +3.5e1xyz", &end), 35.0);
  EXPECT_STREQ(end, "xyz");
  EXPECT_EQ(parse_number("abc", &end), 0.0);
  // Without a number the end pointer is the start of the text, which tells a missing number from a
  // real 0.
  EXPECT_STREQ(end, "abc");
  EXPECT_EQ(parse_number("inf"), 0.0);
  EXPECT_EQ(parse_number("-1e999"), -DBL_MAX);
  EXPECT_EQ(parse_number_float("-1e60"), -FLT_MAX);
  EXPECT_EQ(parse_int("0x10"), 0);
  EXPECT_EQ(parse_int("  +17 "), 17);
  EXPECT_EQ(parse_int("99999999999"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int. Both directions stop at the
  // int range and do not wrap.
  EXPECT_EQ(parse_int("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(parse_int(""), 0);
}

TEST(Tokens, AsciiOnlyCaseFolding) {
  EXPECT_TRUE(begins_with_nocase("binary-open", "BINARY"));
  EXPECT_TRUE(begins_with_nocase("YESNO", "YES"));
  EXPECT_FALSE(begins_with_nocase("YE", "YES"));
  // 0xE9 and 0xC9 differ only in bit 5 but are no ASCII letters: never folded.
  EXPECT_FALSE(begins_with_nocase("\xE9", "\xC9"));
  EXPECT_TRUE(equals_nocase("White", "WHITE"));
  EXPECT_FALSE(equals_nocase("WHITEX", "WHITE"));
  EXPECT_TRUE(ends_with_nocase("setup.InI", ".ini"));
  // A text shorter than the ending must give false without comparing from before its start.
  EXPECT_FALSE(ends_with_nocase("ini", ".ini"));
}

}  // namespace
