// libFuzzer target fuzz_export (see fuzz/entries.h); scripts/fuzz fuzz_export runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_export(data, size);
}
