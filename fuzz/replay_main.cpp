// The plain replay driver: feeds files to the entry of a fuzz target without libFuzzer,
// so every corpus and regression input runs in the ordinary (sanitizer) builds.
//   quarve_fuzz_replay TARGET FILE_OR_FOLDER...
// A folder stands for every file in it (README excluded). Exit 0 when every input ran;
// a fault aborts through the sanitizers or the entry's own checks.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/entries.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quarve_fuzz_replay TARGET FILE_OR_FOLDER...\n");
    return 2;
  }
  FuzzEntry entry = fuzz_entry_named(argv[1]);
  if (!entry) {
    std::fprintf(stderr, "quarve_fuzz_replay: no target %s\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    const fs::path p = fs::absolute(argv[i], ec);
    if (fs::is_directory(p, ec)) {
      for (const auto& e : fs::directory_iterator(p, ec))
        if (e.is_regular_file() && e.path().filename() != "README") files.push_back(e.path());
    } else if (fs::is_regular_file(p, ec)) {
      files.push_back(p);
    } else {
      std::fprintf(stderr, "quarve_fuzz_replay: %s is missing\n", argv[i]);
      return 1;
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "quarve_fuzz_replay: %s cannot be read\n", f.c_str());
      return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%s: %zu inputs\n", argv[1], files.size());
  return 0;
}
