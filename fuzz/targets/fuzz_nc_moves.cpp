// libFuzzer target fuzz_nc_moves (see fuzz/entries.h); scripts/fuzz fuzz_nc_moves runs it.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_nc_moves(data, size);
}
