// libFuzzer target fuzz_verify_report (see fuzz/entries.h); scripts/fuzz fuzz_verify_report runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_verify_report(data, size);
}
