// Token operations shared by every definition-file reader and by the INI values that hold
// lists of numbers. A line is a NUL-terminated byte string (CP932), usually with its
// newline; the cursor is a byte index into it that only moves forward and never passes the
// terminating NUL. No operation rejects a value: a missing number reads as 0.
//
// Number conversion is locale-free: "." is always the decimal point, and the text forms
// "inf", "nan" and hexadecimal numbers are not numbers (they read as 0 or stop at the "x").
#pragma once
#include <string>

#include "records/config_tools.h"

// A caller-owned string slot: empty, or the text of an earlier read_quoted_string.

// The number characters: the ten digits, "-", "." and the newline.
bool is_number_char(char c);

// Decimal conversion of the text at `text`: leading white space, an optional sign, digits
// with an optional decimal point, an optional exponent. Stops at the first byte that cannot
// continue the number; 0.0 when no digit follows. The result is always finite (a value
// beyond the double range gives the largest double of its sign). `end`, when given,
// receives the first byte behind the number (or `text` when there was none).
double parse_number(const char* text, const char** end = nullptr);
// The same, rounded to the nearest float (clamped to the float range).
float parse_number_float(const char* text);
// Integer conversion: leading white space, an optional sign, decimal digits; 0 when there
// are none. Values beyond the int range are clamped to it.
int parse_int(const char* text);

// The cursor operations. All take the cursor by reference and the line; the value
// operations also take an output by reference.
void skip_blank_equals(int& cursor, const char* line);
void skip_blank_equals_wide(int& cursor, const char* line);
void read_float_at(int& cursor, const char* line, float& out);
void read_double_at(int& cursor, const char* line, double& out);
void read_float_after_comma(int& cursor, const char* line, float& out);
void read_double_after_comma(int& cursor, const char* line, double& out);
void read_float_after_semicolon(int& cursor, const char* line, float& out);
void read_quoted_string(int& cursor, const char* line, StringSlot& slot);

// ASCII comparisons without regard to case; bytes >= 0x80 compare exactly.
// True when `text` begins with `word` (the first strlen(word) bytes equal).
bool begins_with_nocase(const char* text, const char* word);
bool equals_nocase(const char* a, const char* b);
bool ends_with_nocase(const std::string& text, const char* suffix);
