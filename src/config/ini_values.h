// Helpers of the INI reader: reading a value of AppPaths.ini_path and turning it into a
// field by the word and number rules of the settings.
#pragma once
#include <array>
#include <initializer_list>
#include <string>

// Values are read into a 256-byte buffer (255 bytes kept); paths are never cut.
constexpr int kIniValueSize = 256;
constexpr int kIniPathSize = 4096;

// The value of [section] key, or def when the file, section or key is missing; blanks
// round it removed, cut to size - 1 bytes. While an IniFileHold stands, the keys are looked
// up in the text it read.
std::string ini_text(const char* section, const char* key, const char* def,
                     int size = kIniValueSize);
inline std::string ini_text(const char* section, const char* key, const std::string& def,
                            int size = kIniValueSize) {
  return ini_text(section, key, def.c_str(), size);
}

// Reads AppPaths.ini_path once for the ini_text calls of its lifetime (read_ini_settings).
class IniFileHold {
 public:
  IniFileHold();
  ~IniFileHold();
  IniFileHold(const IniFileHold&) = delete;
  IniFileHold& operator=(const IniFileHold&) = delete;
};

struct WordValue {
  const char* word;
  int value;
};
// The value of the first word that the text begins with (ASCII, without regard to case),
// tried in order; `otherwise` when none matches.
int match_word(const std::string& text, std::initializer_list<WordValue> words,
               int otherwise);
bool begins_with_word(const std::string& text, const char* word);

// "number": the decimal conversion of the whole value (0 when it does not begin with one).
double ini_number(const std::string& text);
float ini_number_float(const std::string& text);
// "first number": the first number anywhere in the value (read_float_at).
float first_number(const std::string& text);
// The same first number, unrounded (read_double_at).
double first_number_double(const std::string& text);
// Three numbers: the first number, then the first number behind each of the next commas.
void read_three_numbers(const std::string& text, std::array<double, 3>& out);
