/*
 * Turns settings text into words' values, ints, floats and doubles, with a default in place of
 * text that does not fit. Callers fetch text with ini_text and pass it to a converter; the
 * converters keep no state. The one shared state is the held INI text, which answers lookups while
 * it is set and its file is still the current ini_path.
 */
#include "config/ini_values.h"

#include <cfloat>
#include <memory>

#include "config/tokens.h"
#include "platform/profile.h"
#include "records/config_settings.h"

namespace {

// The INI text of the IniFileHold in force, or none.
std::unique_ptr<ProfileText> g_held_ini;

// Nearest float, clamped to the float range (as parse_number_float rounds).
float to_float(double d) { return d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : float(d); }

}  // namespace

IniFileHold::IniFileHold() { g_held_ini = std::make_unique<ProfileText>(AppPaths.ini_path); }

// There is one held text, not a stack: whichever hold ends first drops it, and later lookups go
// through profile_get_string.
IniFileHold::~IniFileHold() { g_held_ini.reset(); }

std::string ini_text(const char* section, const char* key, const char* def, int size) {
  if (g_held_ini && g_held_ini->file() == AppPaths.ini_path)
    return g_held_ini->get(section, key, def, size);
  return profile_get_string(section, key, def, AppPaths.ini_path, size);
}

bool begins_with_word(const std::string& text, const char* word) {
  return begins_with_nocase(text.c_str(), word);
}

int match_word(const std::string& text, std::initializer_list<WordValue> words,
               int otherwise) {
  // The first match wins, so a longer word must precede its own prefix: with "no" listed before
  // "none", "none" gives the value of "no".
  for (const WordValue& w : words)
    if (begins_with_word(text, w.word)) return w.value;
  return otherwise;
}

bool ini_is_number(const std::string& text) {
  const char* start = text.c_str();
  const char* end = start;
  parse_number(start, &end);
  if (end == start) return false;
  // "0x10": a lone "0" before an "x" begins a hexadecimal form, which is no number here.
  const char* digits = start;
  while (*digits == ' ' || *digits == '\t') ++digits;
  // The sign is skipped so that "-0x10" is refused like "0x10".
  if (*digits == '+' || *digits == '-') ++digits;
  return !(end - digits == 1 && *digits == '0' && (*end == 'x' || *end == 'X'));
}

double ini_number(const std::string& text, const char* def, const ValueRange& range) {
  if (!ini_is_number(text)) return parse_number(def);
  const double v = parse_number(text.c_str());
  // The default itself is not checked against the range.
  return value_in_range(v, range) ? v : parse_number(def);
}

float ini_number_float(const std::string& text, const char* def, const ValueRange& range) {
  return to_float(ini_number(text, def, range));
}

int ini_integer(const std::string& text, const char* def, const ValueRange& range) {
  const int v = parse_int(text.c_str());
  // The range is tested after the fraction is cut: with an upper limit of 10, "10.9" passes as 10.
  return ini_is_number(text) && value_in_range(v, range) ? v : parse_int(def);
}

double first_number_double(const std::string& text, const char* def, const ValueRange& range) {
  int cursor = 0;
  double v = 0.0;
  read_double_at(cursor, text.c_str(), v);
  // Where the first number character stands a number must begin ("-" alone is none).
  const bool found = ini_is_number(text.substr(size_t(cursor)));
  return found && value_in_range(v, range) ? v : parse_number(def);
}

float first_number(const std::string& text, const char* def, const ValueRange& range) {
  return to_float(first_number_double(text, def, range));
}

void read_three_numbers(const std::string& text, std::array<double, 3>& out) {
  int cursor = 0;
  read_double_at(cursor, text.c_str(), out[0]);
  // The shared cursor carries on from the previous read, so these calls must stay in order.
  read_double_after_comma(cursor, text.c_str(), out[1]);
  read_double_after_comma(cursor, text.c_str(), out[2]);
}
