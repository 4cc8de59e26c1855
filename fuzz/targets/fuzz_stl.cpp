// libFuzzer target fuzz_stl (see fuzz/entries.h); scripts/fuzz fuzz_stl runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_stl(data, size);
}
