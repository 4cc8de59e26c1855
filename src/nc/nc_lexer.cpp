/*
 * Takes NC lines apart by byte position and answers questions about a whole line. The real-number
 * readers copy the word with word_text and convert it with convert_real, then differ only in how
 * they scale a value without a decimal point; integer words go through convert_int. Settings come
 * from ControllerDef, while the decimal mode and alarms are left in NcModalState and NcStatus for
 * the caller. Text replacement edits the line in place, so positions taken before it no longer
 * hold. The stop test picks the block's text first and then looks for M codes or patterns in it.
 */
#include "nc/nc_lexer.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "nc/plugin_tools.h"
#include "platform/ascii.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"

namespace {

// Sizes both the word copy and the digit buffer in convert_real.
constexpr int kWordTextMax = 79;
static_assert(kNcNumberMax == double(FLT_MAX), "the largest single-precision value");
constexpr int kReplaceMatchMax = 30;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The word text at pos: its full length, with at most kWordTextMax bytes copied into buf.
struct WordText {
  char buf[kWordTextMax + 1];
  // May exceed the bytes held in buf; readers advance by this length so that a long word is passed
  // over whole.
  int length = 0;
  bool has_point = false;
};

WordText word_text(const char* line, int pos) {
  WordText w;
  // The scan needs no length because the terminating NUL also ends a word.
  int n = 0;
  while (!is_word_end_char(line[pos + n])) ++n;
  w.length = n;
  int copied = n < kWordTextMax ? n : kWordTextMax;
  std::memcpy(w.buf, line + pos, size_t(copied));
  w.buf[copied] = '\0';
  w.has_point = std::memchr(w.buf, '.', size_t(copied)) != nullptr;
  return w;
}

// Decimal conversion: blanks and tabs, an optional sign, digits, an optional point and
// fraction; stops at the first other character; no digits give 0. No exponents. A value
// beyond kNcNumberMax either way is the alarm kAlarmNumberRange (the run ends before the
// block is carried out) and reads 0.
double convert_real(const char* s) {
  while (ascii_is_blank(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // The caller's text holds at most kWordTextMax bytes, so "0." and the digits fit.
  char digits[kWordTextMax + 3];
  int n = 0;
  while (is_digit(*s)) digits[n++] = *s++;
  // A point counts only with a digit behind it: "5." reads 5, ".5" is rebuilt as "0.5" and a lone
  // "." reads 0. The has_point flag is set in all three cases.
  if (*s == '.' && is_digit(s[1])) {
    ++s;
    if (n == 0) digits[n++] = '0';
    digits[n++] = '.';
    while (is_digit(*s)) digits[n++] = *s++;
  }
  if (n == 0) return 0.0;
  double value = 0.0;
  // from_chars ignores the locale, so the decimal sign is a point on every system.
  auto r = std::from_chars(digits, digits + n, value);
  if (r.ec != std::errc()) return 0.0;
  if (value > kNcNumberMax) {
    // An alarm already raised is kept.
    if (NcStatus.error_code == kNoAlarm) NcStatus.error_code = kAlarmNumberRange;
    return 0.0;
  }
  return negative ? -value : value;
}

// Integer conversion: blanks and tabs, an optional sign, digits; clamped to the int range
// (*clamped, when given, says whether it was).
int convert_int(const char* s, bool* clamped = nullptr) {
  if (clamped) *clamped = false;
  while (ascii_is_blank(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long v = 0;
  while (is_digit(*s)) {
    // Stops accumulating once past INT_MAX, so v cannot overflow however many digits follow:
    // 99999999999 stops at 9999999999 and is then clamped.
    if (v <= INT_MAX) v = v * 10 + (*s - '0');
    ++s;
  }
  if (negative) v = -v;
  if (clamped) *clamped = v > INT_MAX || v < INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

}  // namespace

bool is_word_end_char(char c) { return is_ascii_letter(c) || c == '(' || c == '\n' || c == '\0'; }

int skip_blanks_expect(const char* line, int pos, char expected) {
  // On the NUL, pos + 1 would lie behind the terminator.
  if (line[pos] == '\0') return -1;
  int p = pos + 1;
  while (ascii_is_blank(line[p])) ++p;
  return line[p] == expected ? p : -1;
}

void skip_comment(int& pos, const char* line) {
  if (line[pos] != '\0') ++pos;
  while (line[pos] != '\0' && line[pos] != ')') ++pos;
  if (line[pos] == ')') ++pos;
}

int read_int_word(int& pos, const char* line, bool* out_of_range) {
  if (out_of_range) *out_of_range = false;
  if (is_word_end_char(line[pos])) {
    // Ends the caller's scan as well, since nothing is left to read behind the new position.
    pos += int(std::strlen(line + pos));
    return 0;
  }
  // Only the integer part counts: "3.5" gives 3, and the loop below passes over the ".5".
  int value = convert_int(line + pos, out_of_range);
  while (!is_word_end_char(line[pos])) ++pos;
  return value;
}

double read_plain_value(int& pos, const char* line) {
  WordText w = word_text(line, pos);
  pos += w.length;
  return convert_real(w.buf);
}

double read_address_value(int& pos, const char* line) {
  WordText w = word_text(line, pos);
  pos += w.length;
  double value = convert_real(w.buf);
  // Mode 3 is fixed; otherwise each word sets the mode to 2 with a point or 1 without. At
  // unit_count 1000, "1500" gives 1.5 and "1500." gives 1500. A unit_count of 0 leaves the value
  // as written.
  if (NcModalState.decimal_mode != 3) {
    NcModalState.decimal_mode = w.has_point ? 2 : 1;
    if (NcModalState.decimal_mode == 1 && ControllerDef.unit_count != 0)
      value /= ControllerDef.unit_count;
  }
  return value;
}

double read_value_decimal_mode(int pos, const char* line) {
  // Uses the mode without changing it, and the caller's position stays put. "500" gives 0.5, or
  // 500 under mode 3.
  WordText w = word_text(line, pos);
  double value = convert_real(w.buf);
  return (NcModalState.decimal_mode == 3 || w.has_point) ? value : value * 0.001;
}

double read_scaled_value(int pos, const char* line) {
  WordText w = word_text(line, pos);
  double value = convert_real(w.buf);
  // Unlike read_value_decimal_mode this ignores mode 3, so "500" is 0.5 there too.
  return w.has_point ? value : value * 0.001;
}

double read_value_divided(int pos, const char* line, int divisor) {
  WordText w = word_text(line, pos);
  double value = convert_real(w.buf);
  // A divisor of 0 returns the value undivided.
  return (w.has_point || divisor == 0) ? value : value / divisor;
}

void splice_string(char* line, int& length, int pos, int n, const char* text, int m) {
  // The tail moves first, because a longer text would otherwise overwrite it; the ranges can
  // overlap, hence memmove.
  std::memmove(line + pos + m, line + pos + n, size_t(length - pos - n + 1));  // with the NUL
  std::memcpy(line + pos, text, size_t(m));
  length += m - n;
}

void apply_replacement_table(int& length, char* line) {
  int rules = ControllerDef.replace_count;
  if (rules > int(ControllerDef.replace_rules.size())) rules = int(ControllerDef.replace_rules.size());
  if (rules <= 0) return;
  struct Match {
    int pos;
    int rule;
  };
  // Matches are all found in the unchanged line before anything is replaced, so no rule acts on
  // another rule's output.
  std::array<Match, kReplaceMatchMax> matches;
  int count = 0;
  for (int pos = 0; pos < length && count < kReplaceMatchMax;) {
    int found = -1;
    for (int r = 0; r < rules; ++r) {
      const std::string& find = ControllerDef.replace_rules[size_t(r)].find;
      int n = int(find.size());
      // An empty search text would match everywhere without moving pos forward.
      if (n == 0 || pos + n > length) continue;
      if (ascii_iequals(std::string_view(line + pos, size_t(n)), find)) {
        // The first matching rule in table order wins, and the search resumes behind the match, so
        // matches never overlap.
        found = r;
        break;
      }
    }
    if (found < 0) {
      ++pos;
      continue;
    }
    matches[size_t(count++)] = {pos, found};
    pos += int(ControllerDef.replace_rules[size_t(found)].find.size());
  }
  // Recorded positions refer to the original line and shift corrects them. Replacing M8 by M08 in
  // "M8M8" matches at 0 and 2; the second splice lands at 3 and gives "M08M08".
  int shift = 0;
  for (int i = 0; i < count; ++i) {
    const ReplaceRule& rule = ControllerDef.replace_rules[size_t(matches[size_t(i)].rule)];
    int n = int(rule.find.size());
    int m = int(rule.replacement.size());
    if (length - n + m > kNcLineMax) continue;  // would not fit the line buffer
    splice_string(line, length, matches[size_t(i)].pos + shift, n, rule.replacement.data(), m);
    shift += m - n;
  }
}

int to_integer_units(double length) {
  // With unit_count 1000, 0.0126 becomes 12.6, then 13.1, and is cut to 13; -0.0126 gives -13. NaN
  // fails both sign tests and returns 0.
  double v = length * ControllerDef.unit_count;
  if (v > 0.0) v += 0.5;
  else if (v < 0.0) v -= 0.5;
  else return 0;
  // Converting a double outside the int range is undefined, so the limits are applied before the
  // cast.
  if (!(v < 2147483647.0)) return INT_MAX;
  if (!(v > -2147483648.0)) return INT_MIN;
  return int(v);
}

int check_nc_syntax(const char* line, int& column) {
  int length = int(std::strlen(line));
  // Drops up to two line-end characters, so a CR LF pair is not checked against the list.
  for (int k = 0; k < 2 && length > 0; ++k) {
    if (line[length - 1] != '\n' && line[length - 1] != '\r') break;
    --length;
  }
  int list_count = ControllerDef.check_char_count;
  if (list_count > int(ControllerDef.check_chars.size())) list_count = int(ControllerDef.check_chars.size());
  if (list_count < 0) list_count = 0;
  std::string_view list(ControllerDef.check_chars.data(), size_t(list_count));
  int points = 0;
  bool in_comment = false;
  for (int i = 0; i < length; ++i) {
    char c = line[i];
    if (in_comment) {
      if (c != ')') continue;
      in_comment = false;
    }
    // Digits always pass, and an empty list accepts everything. The parentheses themselves are
    // checked, but the text between them is not.
    bool accepted = is_digit(c) || list.empty() || list.find(c) != std::string_view::npos;
    if (!accepted) {
      NcStatus.error_code = kAlarmBadCharacter;
      NcStatus.bad_char = c;
      column = i + 1;
      return 1;
    }
    if (c == '(') {
      in_comment = true;
    } else if (c == '.') {
      // "X1.2.3" is rejected at column 5, while "X1.Y2." passes because the Y restarts the count.
      if (++points >= 2) {
        NcStatus.error_code = kAlarmDoubleDecimalPoint;
        column = i + 1;
        return 1;
      }
    } else if ((c >= 'A' && c <= 'Z') || c == '#') {
      points = 0;
    }
  }
  return 0;
}

int is_block_skipped() {
  const char* line = NcSourceState.line_buffer.data();
  int p = 0;
  while (ascii_is_blank(line[p])) ++p;
  if (line[p] != '/') return 0;
  char c = line[p + 1];
  // "/3" asks switch 3; a slash without a digit from 1 to 9 asks switch 0.
  int sw = (c >= '1' && c <= '9') ? c - '0' : 0;
  return BlockSkipSwitches.switch_on[size_t(sw)] ? 1 : 0;
}

namespace {

// The value of the last M word of a block, -1 when it has none; comments are passed over
// (and offered to the NC-comment tool plug-in with the built-in reader).
int last_m_value(const char* text) {
  // Stays apart from 0, which is a real M0.
  int last = -1;
  int end = int(std::strlen(text)) - 1;  // the final LF is not scanned
  for (int p = 0; p < end;) {
    if (text[p] == 'M') {
      ++p;
      last = read_int_word(p, text);
    } else if (text[p] == '(') {
      if (NcSelection.reader_slot < 0) query_tool_plugin_for_line();
      skip_comment(p, text);
    } else {
      ++p;
    }
  }
  return last;
}

}  // namespace

int check_stop_text(const char* text) {
  // Tested ahead of the stop mode, and cleared so that one request stops one block.
  if (RunState.pause_request) {
    RunState.pause_request = 0;
    return 1;
  }
  bool built_in = NcSelection.reader_slot < 0;
  switch (RunState.stop_position_mode) {
    case 1:
      // A quick filter only: "M03" passes it too, but then reads as 3 and does not stop. The last
      // M word of the block decides.
      if (!built_in || !std::strstr(text, "M0")) return 0;
      return last_m_value(text) == 0 ? 1 : 0;
    case 2: {
      if (!built_in || !std::strchr(text, 'M')) return 0;
      int m = last_m_value(text);
      return (m == 0 || m == 1) ? 1 : 0;
    }
    case 3:
      return 1;
    case 4: {
      int count = ControllerDef.stop_pattern_count;
      if (count > int(ControllerDef.stop_patterns.size())) count = int(ControllerDef.stop_patterns.size());
      if (!built_in || count < 1) return 0;
      std::string_view block(text);
      for (int i = 0; i < count; ++i) {
        const std::string& pattern = ControllerDef.stop_patterns[size_t(i)];
        // Matches anywhere in the block, comments included and with case respected; an empty
        // pattern would stop at every block.
        if (!pattern.empty() && block.find(pattern) != std::string_view::npos) return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int check_stop_block() {
  int index = CutterCompState.lookahead_index;
  // An index outside the look-ahead table falls back to the line buffer.
  if (ControllerDef.pre_read > 0 && CutterCompState.lookahead_count > 0 && index >= 0 &&
      index < int(CutterCompState.lookahead_lines.size()))
    return check_stop_text(CutterCompState.lookahead_lines[size_t(index)].data());
  return check_stop_text(NcSourceState.line_buffer.data());
}

int find_subprogram_index(int o_number) {
  int count = SubprogramIndex.count;
  if (count > kSubprogramIndexSize) count = kSubprogramIndexSize;
  // With duplicate O numbers the lowest index wins.
  for (int i = 0; i < count; ++i)
    if (SubprogramIndex.o_numbers[size_t(i)] == o_number) return i;
  return -1;
}

int find_tool_by_name(const char* name, int length) {
  if (length < 0) return 0;
  std::string_view wanted(name, size_t(length));
  int last = DefineSettings.max_magazine;
  // The search ends at the smaller of the magazine size and the table. Pocket 0 is left out, which
  // frees 0 to mean not found.
  if (last > int(ToolTable.tools.size()) - 1) last = int(ToolTable.tools.size()) - 1;
  for (int pocket = 1; pocket <= last; ++pocket) {
    const ToolRecord& tool = ToolTable.tools[size_t(pocket)];
    if (tool.defined && tool.name && ascii_iequals(*tool.name, wanted)) return pocket;
  }
  return 0;
}
