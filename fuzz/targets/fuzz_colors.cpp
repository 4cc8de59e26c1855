// libFuzzer target fuzz_colors (see fuzz/entries.h); scripts/fuzz fuzz_colors runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_colors(data, size);
}
