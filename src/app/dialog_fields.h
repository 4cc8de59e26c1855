// Numbers in dialog edit fields: written with a printf-style format, read as a plain number
// or as a number with one arithmetic operation, and digit groups of three. Every conversion
// is locale-free ("." is the decimal point whatever LC_NUMERIC says); reads take at most
// kFieldReadChars characters of a field.
#pragma once
#include <string>

constexpr size_t kFieldReadChars = 24;

// The value in the format: "%[-][0][width][.precision]f" or "%[-][0][width]d" (the value
// rounded toward zero), with any text around it; the whole text, however long.
std::string format_field_number(const char* format, double value);
// Sets the item's text to the formatted value.
void set_item_double(void* dialog, int id, const char* format, double value);
// The item's text (at most kFieldReadChars characters) as a number: blanks, a sign, digits
// with a decimal point, an exponent; the conversion stops at the first other character; no
// digits give 0.0; never infinite or NaN (beyond the double range the largest double).
double get_item_double(void* dialog, int id);
// The same text through parse_number_expression.
double get_item_expression(void* dialog, int id);
// The first number of the text with at most one operator "+", "-", "*" or "/" and a second
// number after it; "/" by 0.0 keeps the first number. A leading sign belongs to the first
// number, and so does a sign after an exponent letter that follows a digit ("1e-3").
// Stores the value in result; returns 1 when an operator was applied, else 0.
int parse_number_expression(const std::string& text, double& result);
// Rewrites a text of digits with "," between groups of three counted from the right.
void insert_thousands_separators(std::string& digits);
