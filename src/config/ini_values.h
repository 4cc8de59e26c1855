// Helpers of the INI reader: reading a value of AppPaths.ini_path and turning it into a
// field by the word and number rules of the settings.
#pragma once
#include <array>
#include <initializer_list>
#include <string>

#include "config/value_ranges.h"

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

// The numbers of the INI file. A value is a number when it begins (after blanks) with a
// decimal number: an optional sign, digits with an optional point or a point and digits,
// an optional exponent; what follows the number is not looked at ("10000 mm/min" is
// 10000), except that a hexadecimal form ("0x10") is no number. A value that is no number
// (empty, words, "inf", "nan", "0x10") or whose number lies outside the key's range gives
// the key's default, `def`, the default text as the key would have it: read as 0 it would
// mean something nobody wrote (a wait for ever, a rapid feed rate of 0).
bool ini_is_number(const std::string& text);
// "number": the decimal conversion of the value.
double ini_number(const std::string& text, const char* def,
                  const ValueRange& range = kAnyNumberRange);
float ini_number_float(const std::string& text, const char* def,
                       const ValueRange& range = kAnyNumberRange);
// "integer": the decimal digits of the value (a fraction is cut off), clamped to the int
// range.
int ini_integer(const std::string& text, const char* def, const ValueRange& range = kIntRange);
// "first number": the first number anywhere in the value (read_float_at); the default when
// the value holds no digit or that number lies outside the range.
double first_number_double(const std::string& text, const char* def,
                           const ValueRange& range = kAnyNumberRange);
float first_number(const std::string& text, const char* def,
                   const ValueRange& range = kAnyNumberRange);
// Three numbers: the first number, then the first number behind each of the next commas.
void read_three_numbers(const std::string& text, std::array<double, 3>& out);
