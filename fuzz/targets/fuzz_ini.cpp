// libFuzzer target fuzz_ini (see fuzz/entries.h); scripts/fuzz fuzz_ini runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_ini(data, size);
}
