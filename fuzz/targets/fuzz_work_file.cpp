// libFuzzer target fuzz_work_file (see fuzz/entries.h); scripts/fuzz fuzz_work_file runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_work_file(data, size);
}
