// libFuzzer target fuzz_arbor (see fuzz/entries.h); scripts/fuzz fuzz_arbor runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_arbor(data, size);
}
