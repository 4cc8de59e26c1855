#include "config/ini_values.h"

#include <memory>

#include "config/tokens.h"
#include "platform/profile.h"
#include "records/config_settings.h"

namespace {

// The INI text of the IniFileHold in force, or none.
std::unique_ptr<ProfileText> g_held_ini;

}  // namespace

IniFileHold::IniFileHold() { g_held_ini = std::make_unique<ProfileText>(AppPaths.ini_path); }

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
  for (const WordValue& w : words)
    if (begins_with_word(text, w.word)) return w.value;
  return otherwise;
}

double ini_number(const std::string& text) { return parse_number(text.c_str()); }

float ini_number_float(const std::string& text) { return parse_number_float(text.c_str()); }

float first_number(const std::string& text) {
  int cursor = 0;
  float v = 0.0f;
  read_float_at(cursor, text.c_str(), v);
  return v;
}

double first_number_double(const std::string& text) {
  int cursor = 0;
  double v = 0.0;
  read_double_at(cursor, text.c_str(), v);
  return v;
}

void read_three_numbers(const std::string& text, std::array<double, 3>& out) {
  int cursor = 0;
  read_double_at(cursor, text.c_str(), out[0]);
  read_double_after_comma(cursor, text.c_str(), out[1]);
  read_double_after_comma(cursor, text.c_str(), out[2]);
}
