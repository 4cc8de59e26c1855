// One work load of arbitrary bytes, shared by the libFuzzer target (fuzz/dmf_fuzz.cpp,
// -DQUARVE_FUZZ=ON with clang) and the tests, which run it over their broken-file table.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the bytes to "fuzz.DMF" in the private temporary folder and loads it as the
// command line would (the first byte decides whether it is compressed), with the grid
// memory capped at 64 MB. Returns 1 when it loaded, 0 when it was refused; aborts when a
// refusal left "tmp.dmf" behind or a load gave a grid that breaks its own sizes or holds a
// value that is no number (abort_unless_numbers_in_work). With
// release false the loaded work, the file and the ceiling stay for the caller.
int fuzz_load_work_bytes(const uint8_t* data, size_t size, bool release = true);
// Aborts when the work's pitch is outside the range a work file may give, or its top, its
// bottom or a height is not a finite number (nothing without a grid).
void abort_unless_numbers_in_work();
