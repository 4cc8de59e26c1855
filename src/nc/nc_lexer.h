// The small routines that take an NC block apart: word readers, blanks and comments, the
// "REPLACE" text rules, the "CODE CHECK" syntax check, the optional block skip, the stop
// test before a block, and the look-ups of a sub-program by its O number and of a tool by
// its name.
//
// Positions are byte offsets into a NUL-terminated line that normally ends with an LF. A
// reader takes the position of the first character after the address letter. The word
// text is every character from there up to the first ASCII letter, "(", LF or the end of
// the line; blanks, signs, ";", "#", ")" belong to it. At most 79 characters of it are
// converted.
#pragma once

// Characters that end a word text: the 52 ASCII letters, "(", LF (and the terminating NUL).
bool is_word_end_char(char c);

// From the character after pos, blanks and tabs are skipped; the position of the first
// other character when it equals `expected`, else -1.
int skip_blanks_expect(const char* line, int pos, char expected);
// pos is on "(": moves it just behind the next ")", or to the end of the line.
void skip_comment(int& pos, const char* line);

// Integer word: the integer at pos, clamped to the int range (*out_of_range, when given,
// says whether it was); pos moves to the next word-end character. When the character at
// pos itself ends words (a letter, "(" or the line end follows the address), the value is
// 0 and pos moves to the end of the line.
int read_int_word(int& pos, const char* line, bool* out_of_range = nullptr);
// Real value as written; pos moves behind the word text.
double read_plain_value(int& pos, const char* line);
// Address value: divided by ControllerDef.unit_count when it has no decimal point and the
// decimal mode is not 3 ("NORMAL"); rewrites NcModalState.decimal_mode unless it is 3.
// pos moves behind the word text.
double read_address_value(int& pos, const char* line);
// Value as written with a decimal point or under decimal mode 3, else times 0.001.
double read_value_decimal_mode(int pos, const char* line);
// Value as written with a decimal point, else times 0.001 (whatever the "UNIT").
double read_scaled_value(int pos, const char* line);
// Value as written with a decimal point, else divided by the divisor.
double read_value_divided(int pos, const char* line, int divisor);

// Applies the "REPLACE" rules of ControllerDef to the line of `length` bytes (NUL behind
// them; the buffer holds at least kNcLineMax + 1 bytes). At most 30 matches per line are
// replaced; a replacement that would make the line longer than kNcLineMax is left out.
void apply_replacement_table(int& length, char* line);
// Replaces the n bytes at pos of a line of `length` bytes by the m bytes of text, keeping
// the rest and the NUL behind it. The caller guarantees the room.
void splice_string(char* line, int& length, int pos, int n, const char* text, int m);
// Length in counts of the least input increment, rounded half away from zero.
int to_integer_units(double length);

// "CODE CHECK": 0 accepted, 1 rejected with NcStatus.error_code 4 (NcStatus.bad_char set)
// or 5; column receives the 1-based column of the fault.
int check_nc_syntax(const char* line, int& column);
// Optional block skip of the line buffer: 1 when its switch is on.
int is_block_skipped();
// Stop test before the block: 1 when the run is to stop before it. Consumes a pending pause.
int check_stop_text(const char* text);
// check_stop_text on the block that executes next (a look-ahead line under "PRE READ").
int check_stop_block();

// Index of the O number in SubprogramIndex, or -1.
int find_subprogram_index(int o_number);
// The first pocket 1 to MAX MAGAZINE whose defined tool has exactly this name (ASCII case
// ignored), or 0.
int find_tool_by_name(const char* name, int length);
