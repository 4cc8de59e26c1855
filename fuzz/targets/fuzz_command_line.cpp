// libFuzzer target fuzz_command_line (see fuzz/entries.h); scripts/fuzz fuzz_command_line runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_command_line(data, size);
}
