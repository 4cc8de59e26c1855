// libFuzzer target fuzz_messages (see fuzz/entries.h); scripts/fuzz fuzz_messages runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_messages(data, size);
}
