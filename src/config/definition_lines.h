// Helpers shared by the definition-file readers and the controller memory writer: the line
// loop, bounded cursor moves, word matching and saturating number cuts.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/files.h"

// Definition-file lines are read in chunks of at most 1023 bytes; each chunk is a line.
constexpr int kDefinitionLineSize = 1024;

// Opens a definition file for reading (input_open); null when it is missing or no regular
// file, with error the errno (kNotRegularFile for the second); error 0 when it opened.
std::FILE* open_definition_file(const std::string& path, int& error);

// Calls handle(line) for every line chunk of the stream until it returns false.
template <class Handle>
void for_each_definition_line(std::FILE* f, Handle handle) {
  char line[kDefinitionLineSize];
  while (read_line_piece(line, kDefinitionLineSize, f))
    if (!handle(static_cast<const char*>(line))) break;
}

// Truncates toward zero and saturates to the int range; NaN gives 0.
int saturate_int(double value);
// A float known to be finite and within the float range (NaN gives 0).
float finite_float(double value);

// Moves the cursor n bytes forward, never past the line's terminating NUL.
void advance_within(int& cursor, const char* line, int n);
// Index of the first number character (digits, "-", ".", newline) at or behind `from`, or -1.
int find_number_char(const char* line, int from);
// The decimal digits directly at `text` as an int (saturated; 0 when there are none).
// `count`, when given, receives the number of digits.
int read_digits(const char* text, int* count = nullptr);
bool is_ascii_letter(char c);
bool is_ascii_digit(char c);

// True when the text at the cursor begins with `word` (ASCII case ignored).
bool word_at(const char* line, int cursor, const char* word);
// The value of the first word that begins the text at the cursor, or `fallback`.
int choose_word(const char* line, int cursor,
                std::initializer_list<std::pair<const char*, int>> words, int fallback);
// The bytes from the cursor up to the newline (or the end of the line), without a CR.
std::string text_to_line_end(const char* line, int cursor);

// A first value with read_float_at, then each further one with read_float_after_comma.
void read_float_list(int& cursor, const char* line, float* out, int count);
void read_double_list(int& cursor, const char* line, double* out, int count);
