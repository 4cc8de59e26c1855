// The three stretches of [Define] in the reading order of read_ini_settings.
#pragma once

// The most row slices "threadnc" (and bands "threadno") give as a number.
constexpr int kMaxThreadSlices = 256;

// LIGHT VECTOR to IME VERSION (before the [Table] file names).
void read_define_first_part();
// ANGLE-A, ANGLE-B, EXPAND RATE, MAX MAGAZINE (before the tool table is allocated).
void read_define_second_part();
// THIN COUNT, THIN X-EDGE, THIN Y-EDGE.
void read_define_last_part();
