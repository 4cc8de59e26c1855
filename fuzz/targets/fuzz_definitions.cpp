// libFuzzer target fuzz_definitions (see fuzz/entries.h); scripts/fuzz fuzz_definitions runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_definitions(data, size);
}
