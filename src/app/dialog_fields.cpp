/*
 * Turns numbers into dialog field text and back. Writing splits the format into the text before,
 * one conversion and the text after, makes the digits with std::to_chars or std::to_string, pads
 * them and joins the three parts. Reading fetches a limited piece of the item's text and hands it
 * to parse_number, directly or through the expression parser, which looks for one operator after
 * the first number. Both the written value and an expression's result pass through the same clamp,
 * so neither is infinite or NaN.
 */
#include "app/dialog_fields.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "config/tokens.h"
#include "platform/window.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// NaN as 0, the infinities as the largest double of their sign.
double finite_or_max(double v) {
  // NaN compares false with everything, so the two range tests below would let it through.
  if (std::isnan(v)) return 0.0;
  if (v > DBL_MAX) return DBL_MAX;
  if (v < -DBL_MAX) return -DBL_MAX;
  return v;
}

// One conversion of the format: flags, width, precision and the letter.
struct FieldFormat {
  std::string before, after;
  bool left = false, zero = false;
  int width = 0, precision = 6;
  char conversion = 0;  // 'f' or 'd'; 0 no conversion found
};

// Splits "X%08.3f mm" into before "X", zero set, width 8, precision 3, conversion 'f' and after "
// mm". A null format counts as empty. The flags '+' and ' ' are skipped without effect.
FieldFormat parse_format(const char* format) {
  FieldFormat f;
  const std::string s = format ? format : "";
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      f.before += '%';
      i += 2;
      continue;
    }
    if (s[i] == '%') break;
    f.before += s[i++];
  }
  if (i >= s.size()) return f;
  size_t j = i + 1;
  for (; j < s.size() && (s[j] == '-' || s[j] == '0' || s[j] == '+' || s[j] == ' '); ++j) {
    if (s[j] == '-') f.left = true;
    if (s[j] == '0') f.zero = true;
  }
  // The cap is applied at each digit, so a long run of digits cannot overflow the int.
  for (; j < s.size() && is_digit(s[j]); ++j)
    f.width = std::min(f.width * 10 + (s[j] - '0'), 400);
  if (j < s.size() && s[j] == '.') {
    f.precision = 0;
    for (++j; j < s.size() && is_digit(s[j]); ++j)
      f.precision = std::min(f.precision * 10 + (s[j] - '0'), 60);
  }
  if (j < s.size() && (s[j] == 'f' || s[j] == 'd')) {
    f.conversion = s[j];
    f.after = s.substr(j + 1);
  } else {
    f.before = s;  // not a form we write: the text as it is
  }
  return f;
}

// Zeros go between the sign and the digits: "-1.5" in width 8 becomes "-00001.5". The left flag
// wins over the zero flag.
std::string pad(std::string body, const FieldFormat& f) {
  if (int(body.size()) >= f.width) return body;
  const size_t fill = size_t(f.width) - body.size();
  if (f.left) return body + std::string(fill, ' ');
  if (f.zero) {
    const size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
    return body.substr(0, sign) + std::string(fill, '0') + body.substr(sign);
  }
  return std::string(fill, ' ') + body;
}

}  // namespace

std::string format_field_number(const char* format, double value) {
  const FieldFormat f = parse_format(format);
  if (!f.conversion) return f.before;
  std::string body;
  value = finite_or_max(value);
  if (f.conversion == 'f') {
    // The longest text fits: a sign, 309 digits for the largest double, the point and at most 60
    // decimals make 371 characters.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, f.precision);
    body.assign(buf, r.ptr);
  } else {
    const double t = std::trunc(value);
    // The bounds lie just inside the 64-bit range, because casting a double beyond it is
    // undefined.
    const long long v = t >= 9.2e18 ? INT64_MAX : t <= -9.2e18 ? INT64_MIN : (long long)t;
    body = std::to_string(v);
  }
  return f.before + pad(body, f) + f.after;
}

void set_item_double(void* dialog, int id, const char* format, double value) {
  set_dlg_item_text(dialog, id, format_field_number(format, value));
}

double get_item_double(void* dialog, int id) {
  const std::string text = get_dlg_item_text(dialog, id, kFieldReadChars);
  return parse_number(text.c_str());
}

double get_item_expression(void* dialog, int id) {
  const std::string text = get_dlg_item_text(dialog, id, kFieldReadChars);
  double v = 0.0;
  parse_number_expression(text, v);
  return v;
}

int parse_number_expression(const std::string& text, double& result) {
  const char* s = text.c_str();
  const double first = parse_number(s);
  result = first;
  size_t start = 0;
  while (start < text.size() && !is_number_char(text[start])) ++start;
  if (start >= text.size()) return 0;
  size_t op = std::string::npos;
  // The search starts one past the first number character, so a leading sign is not taken for the
  // operator: "-5+2" splits at the '+'.
  for (size_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '-' && c != '+' && c != '*' && c != '/') continue;
    // The sign of an exponent ("1e-3") is part of the number.
    if ((c == '-' || c == '+') && i >= 2 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
        is_digit(text[i - 2]))
      continue;
    op = i;
    break;
  }
  if (op == std::string::npos) return 0;
  const double second = parse_number(s + op + 1);
  switch (text[op]) {
    case '+': result = first + second; break;
    case '-': result = first - second; break;
    case '*': result = first * second; break;
    default:
      // With a zero divisor the result keeps the first number set above, and the return is still
      // 1.
      if (second != 0.0) result = first / second;
      break;
  }
  // A sum or product past the double range stays finite, as every read does.
  result = finite_or_max(result);
  return 1;
}

void insert_thousands_separators(std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets them at i 1
    // and 4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  digits = out;
}
