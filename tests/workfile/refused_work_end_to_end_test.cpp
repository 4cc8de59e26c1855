// The bundled example job run unattended from a work file that its loader refuses: the
// example's own saved work with one height +inf (which made every run endless), NaN, or a
// pitch of 1e-7 in its header, plain and compressed. The run ends with exit 1 and the
// refusal in the log, runs nothing and saves nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/compress.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

template <class T>
std::string put(std::string bytes, size_t offset, T v) {
  bytes.replace(offset, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

TEST(RefusedWorkEndToEnd, ExampleJobFromABrokenWorkEndsAtOnce) {
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
  const std::vector<std::string> make = {"-I", "quarve.ini", "example.nc", "-X6",
                                         "-O", "result.dmf"};
  ASSERT_EQ(run_program(QUARVE_PROGRAM, make, dir.path, 120).exit_code, 0);
  const std::string result = dir.read("result.dmf");
  ASSERT_GT(result.size(), 156u);
  int32_t nx = 0, ny = 0;
  std::memcpy(&nx, result.data() + 112, 4);
  std::memcpy(&ny, result.data() + 116, 4);
  ASSERT_GT(ny, 85);
  ASSERT_GT(nx, 140);
  // The height the report of the fault names: row 85, column 140.
  const size_t height = 156 + 4 * (size_t(nx) * 85 + 140);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"inf.dmf", put(result, height, std::numeric_limits<float>::infinity())},
      {"nan.dmf", put(result, height, std::nanf(""))},
      {"pitch.dmf", put(result, 132, 1e-7)},
      {"inf.dmfz", ""},
  };
  dir.write("inf.dmf", cases[0].bytes);
  ASSERT_EQ(compress_file(dir.file("inf.dmf"), dir.file("inf.dmfz")), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) dir.write(c.name, c.bytes);
    fs::remove(dir.file("quarve.log"));
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "quarve.ini", "example.nc", "-X6", "-D", c.name,
                                     "-O", "o.dmf"},
                    dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::string log = dir.read("quarve.log");
    const std::string tail = std::string(c.name) + " - Broken Data? (警告)\n";
    ASSERT_GE(log.size(), tail.size()) << log;
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
    EXPECT_EQ(log.find("example.nc"), std::string::npos) << log;  // no run
    EXPECT_FALSE(fs::exists(dir.file("o.dmf")));
  }
}

}  // namespace
