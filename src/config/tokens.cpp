/*
 * Picks numbers, quoted text and keywords out of a NUL-terminated line. The number readers clamp
 * the caller's cursor to the line, search forward with find_from and convert what they find
 * through parse_number; the float forms narrow the double with to_float. After a successful read
 * the cursor stands on the number's first character, not behind it, so a list is read with one
 * plain read followed by after-comma reads.
 */
#include "config/tokens.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/ascii.h"
#include "records/config_tools.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Keeps a caller's cursor inside the line: never negative, never behind the NUL.
int clamp_cursor(int cursor, const char* line) {
  if (cursor <= 0) return 0;
  // Searches only the bytes before the cursor: a cursor on the NUL stays there, and one beyond it
  // is pulled back to it.
  const void* nul = std::memchr(line, '\0', size_t(cursor));
  return nul ? int(static_cast<const char*>(nul) - line) : cursor;
}

// Index of the first byte at or behind `from` for which pred holds, or -1.
template <class Pred>
int find_from(const char* line, int from, Pred pred) {
  for (int i = from; line[i] != '\0'; ++i)
    if (pred(line[i])) return i;
  return -1;
}

// Nearest float, clamped to the float range.
float to_float(double d) {
  // Converting a double outside the float range is undefined, so the clamp must come before the
  // cast.
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

}  // namespace

// The newline stops a search at the line end, where parse_number then finds no digit and gives 0.
// "+" is not in the set, so a search enters "+5" at the 5.
bool is_number_char(char c) { return is_digit(c) || c == '-' || c == '.' || c == '\n'; }

double parse_number(const char* text, const char** end) {
  const char* p = text;
  if (end) *end = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');

  // Mantissa digits, kept without leading zeros so that a long run of zeros costs nothing.
  std::string digits;
  // "12.50" gives digits "1250" and shift -2; "0.05" gives "5" and -2, because a dropped zero
  // behind the point still counts.
  long long point_shift = 0;  // decimal exponent contributed by the digit positions
  bool any_digit = false;
  for (; is_digit(*p); ++p) {
    any_digit = true;
    if (!digits.empty() || *p != '0') digits += *p;
  }
  if (*p == '.') {
    const char* q = p + 1;
    bool frac_digit = false;
    for (; is_digit(*q); ++q) {
      frac_digit = true;
      if (!digits.empty() || *q != '0') digits += *q;
      --point_shift;
    }
    // "5." and ".5" are numbers, but a lone "." is not and leaves *end at text.
    if (any_digit || frac_digit) {
      any_digit = true;
      p = q;
    }
  }
  if (!any_digit) return 0.0;

  long long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool exp_negative = false;
    if (*q == '+' || *q == '-') exp_negative = (*q++ == '-');
    // Without a digit behind it the "e" is not consumed: "2em" reads 2 and ends at the "e".
    if (is_digit(*q)) {
      // The exponent stops growing at a million, which prevents overflow, while its remaining
      // digits are still consumed.
      for (; is_digit(*q); ++q)
        if (exponent < 1000000) exponent = exponent * 10 + (*q - '0');
      if (exp_negative) exponent = -exponent;
      p = q;
    }
  }
  if (end) *end = p;
  if (digits.empty()) return negative ? -0.0 : 0.0;

  // digits (an integer) times 10^(point_shift + exponent), handed to from_chars as
  // "<digits>e<exp>" so the rounding is the library's and no locale is involved.
  long long total_exp = point_shift + exponent;
  std::string buf = digits + "e" + std::to_string(total_exp);
  double value = 0.0;
  auto res = std::from_chars(buf.data(), buf.data() + buf.size(), value,
                             std::chars_format::scientific);
  // from_chars reports overflow and underflow alike and leaves value unset, so the magnitude
  // decides: "1e400" gives 400 and DBL_MAX, "1e-400" gives -400 and 0.
  if (res.ec == std::errc::result_out_of_range) {
    // Magnitude estimate: the decimal exponent of the leading digit.
    long long magnitude = total_exp + static_cast<long long>(digits.size()) - 1;
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (res.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

float parse_number_float(const char* text) { return to_float(parse_number(text)); }

int parse_int(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long v = 0;
  for (; is_digit(*p); ++p) {
    v = v * 10 + (*p - '0');
    // Capped one above INT_MAX so that -2147483648 stays reachable and the next multiplication
    // cannot overflow.
    if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

void skip_blank_equals(int& cursor, const char* line) {
  cursor = clamp_cursor(cursor, line);
  while (line[cursor] == ' ' || line[cursor] == '=') ++cursor;
}

void skip_blank_equals_wide(int& cursor, const char* line) {
  cursor = clamp_cursor(cursor, line);
  for (;;) {
    char c = line[cursor];
    if (c == ' ' || c == '\t' || c == '=') {
      // 0x81 0x40 is the full-width blank of CP932. Looking one byte ahead stays inside the line,
      // since the current byte is not the NUL.
      ++cursor;
    } else if (static_cast<unsigned char>(c) == 0x81 &&
               static_cast<unsigned char>(line[cursor + 1]) == 0x40) {
      cursor += 2;
    } else {
      break;
    }
  }
}

void read_double_at(int& cursor, const char* line, double& out) {
  cursor = clamp_cursor(cursor, line);
  int at = find_from(line, cursor, is_number_char);
  // With no number ahead the cursor stays where it was.
  if (at < 0) {
    out = 0.0;
    return;
  }
  cursor = at;
  out = parse_number(line + at);
}

void read_float_at(int& cursor, const char* line, float& out) {
  double d = 0.0;
  read_double_at(cursor, line, d);
  out = to_float(d);
}

void read_double_after_comma(int& cursor, const char* line, double& out) {
  cursor = clamp_cursor(cursor, line);
  int comma = find_from(line, cursor, [](char c) { return c == ','; });
  if (comma < 0) {
    out = 0.0;
    return;
  }
  // The search goes on from the comma and passes over further commas: in "1,,3" the read after the
  // 1 gives 3, and the next one gives 0.
  cursor = comma;
  read_double_at(cursor, line, out);
}

void read_float_after_comma(int& cursor, const char* line, float& out) {
  double d = 0.0;
  read_double_after_comma(cursor, line, d);
  out = to_float(d);
}

void read_float_after_semicolon(int& cursor, const char* line, float& out) {
  out = 0.0f;
  cursor = clamp_cursor(cursor, line);
  int semicolon = find_from(line, cursor, [](char c) { return c == ';'; });
  if (semicolon < 0) return;
  int number = find_from(line, semicolon, is_number_char);
  if (number < 0) return;
  // A comma before the number means the semicolon belongs to a later field: "30;5,2" reads 5, but
  // "30,5;2" reads 0 and keeps the cursor.
  int comma = find_from(line, cursor, [](char c) { return c == ','; });
  if (comma >= 0 && comma < number) return;
  cursor = number;
  out = parse_number_float(line + number);
}

void read_quoted_string(int& cursor, const char* line, StringSlot& slot) {
  slot.reset();
  cursor = clamp_cursor(cursor, line);
  auto is_quote = [](char c) { return c == '"'; };
  int open = find_from(line, cursor, is_quote);
  if (open >= 0) {
    cursor = open + 1;
    int close = find_from(line, cursor, is_quote);
    if (close >= 0) {
      slot.emplace(line + cursor, size_t(close - cursor));
      // The cursor stays on the closing quote; a caller that scans on must step over it.
      cursor = close;
      return;
    }
  }
  // Without a complete pair of quotes the slot stays empty and the cursor moves to the next blank
  // or tab, or to the NUL.
  int blank = find_from(line, cursor, [](char c) { return c == ' ' || c == '\t'; });
  cursor = blank >= 0 ? blank : int(std::strlen(line));
}

bool begins_with_nocase(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    // The NUL test keeps a text shorter than the word from being read past its end.
    if (*text == '\0' || ascii_upper(*text) != ascii_upper(*word)) return false;
  }
  return true;
}

bool equals_nocase(const char* a, const char* b) { return ascii_iequals(a, b); }

bool ends_with_nocase(const std::string& text, const char* suffix) {
  std::string_view tail(suffix);
  // The size test must come first, or the subtraction below would wrap around.
  return text.size() >= tail.size() &&
         ascii_iequals(std::string_view(text).substr(text.size() - tail.size()), tail);
}
