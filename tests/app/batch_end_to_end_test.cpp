// The program run unattended without a display: the bundled example job fitted, run,
// reported and saved; the missing-file requests end with exit 1 and nothing saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::vector<std::string> args;
  int exit_code;
  bool result_saved;
  bool report_written;
};

TEST(BatchEndToEnd, ExampleJob) {
  const Case cases[] = {
      {{"-I", "quarve.ini", "example.nc", "-VA", "-X6", "-O", "result.dmf"}, 0, true, true},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.dmf"}, 0, true, false},
      {{"-I", "quarve.ini", "gone.nc", "-X6", "-O", "result.dmf"}, 1, false, false},
      {{"-I", "quarve.ini", "-D", "nowork.dmf", "example.nc", "-X6", "-O", "result.dmf"}, 1,
       false, false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    const std::string ini_before = dir.read("quarve.ini");
    ProgramResult r = run_program(QUARVE_PROGRAM, c.args, dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(fs::exists(dir.file("result.dmf")), c.result_saved);
    EXPECT_EQ(fs::exists(dir.file("verify.txt")), c.report_written);
    EXPECT_EQ(dir.read("quarve.ini"), ini_before);
    if (c.exit_code == 0) {
      // The run's log line: stamp, the full-width colon, the NC path, the line end.
      const std::string log = dir.read("quarve.log");
      const std::string tail =
          "\xEF\xBC\x9A" + fs::canonical(dir.path).string() + "/example.nc\n";
      ASSERT_GE(log.size(), tail.size());
      EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    }
  }
}

}  // namespace
