// libFuzzer target over the work load of work-model files (plain and compressed). Built
// only with -DQUARVE_FUZZ=ON and clang; run by hand, e.g.
//   build-fuzz/quarve_fuzz -max_total_time=60 corpus/
#include <cstddef>
#include <cstdint>

#include "fuzz/load_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_load_work_bytes(data, size);
  return 0;
}
