/*
 * Bounds-checked building blocks for scanning definition lines: each scanner takes a
 * NUL-terminated chunk and a cursor, and number cuts clamp before they convert. The list readers
 * pass one cursor from value to value, so each read starts where the previous one stopped.
 */
#include "config/definition_lines.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "config/definition_files.h"
#include "config/tokens.h"
#include "platform/files.h"

// Both values become -1 before the look-up, so an empty path, which is not looked up, compares
// like a missing file.
void record_definition_stamp(const std::string& path, int64_t& time, int64_t& size) {
  time = -1;
  size = -1;
  if (!path.empty()) file_stamp(path, &time, &size);
}

std::FILE* open_definition_file(const std::string& path, int& error) {
  std::FILE* f = input_open(path);
  // errno is taken directly after the open, before another call can change it.
  error = f ? 0 : errno;
  return f;
}

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined: 3e9 gives INT_MAX, -2.9 gives -2.
int saturate_int(double value) {
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

float finite_float(double value) {
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return float(value);
}

void advance_within(int& cursor, const char* line, int n) {
  if (cursor < 0) cursor = 0;
  for (int i = 0; i < n && line[cursor] != '\0'; ++i) ++cursor;
}

int find_number_char(const char* line, int from) {
  for (int i = from; line[i] != '\0'; ++i)
    if (is_number_char(line[i])) return i;
  return -1;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int read_digits(const char* text, int* count) {
  long long v = 0;
  int n = 0;
  for (; is_ascii_digit(text[n]); ++n) {
    v = v * 10 + (text[n] - '0');
    // Capping at every digit keeps the next multiplication within long long; digits beyond the cap
    // still count, so "99999999999" gives INT_MAX with count 11.
    if (v > INT_MAX) v = INT_MAX;
  }
  if (count) *count = n;
  return int(v);
}

bool word_at(const char* line, int cursor, const char* word) {
  return begins_with_nocase(line + cursor, word);
}

// Words match as prefixes in list order, so a longer word must stand before a shorter one that
// begins it.
int choose_word(const char* line, int cursor,
                std::initializer_list<std::pair<const char*, int>> words, int fallback) {
  for (const auto& [word, value] : words)
    if (word_at(line, cursor, word)) return value;
  return fallback;
}

std::string text_to_line_end(const char* line, int cursor) {
  const char* from = line + cursor;
  size_t n = std::strcspn(from, "\n");
  if (n > 0 && from[n - 1] == '\r') --n;
  return std::string(from, n);
}

void read_float_list(int& cursor, const char* line, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i == 0)
      read_float_at(cursor, line, out[i]);
    else
      read_float_after_comma(cursor, line, out[i]);
  }
}

void read_double_list(int& cursor, const char* line, double* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i == 0)
      read_double_at(cursor, line, out[i]);
    else
      read_double_after_comma(cursor, line, out[i]);
  }
}
