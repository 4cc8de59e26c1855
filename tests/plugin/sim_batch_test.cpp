// The program itself with a simulator beside it: a copy of the build's program in a
// temporary folder with "plugins/qvsim.so", run unattended on the example job with the
// "s1" suffix, so that the plug-in cuts the work that is saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* script;
  int exit_code;
  const char* log_text;  // expected in the program's log
};

TEST(SimulatorBatch, ExampleJobThroughTheSimulator) {
  const Case cases[] = {
      {"", 0, nullptr},
      {"CUT 3 -2\n", 255, "工具保持具が干渉しました"},  // reason 2, Japanese interface
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
    fs::permissions(dir.file("quarve"), fs::perms::owner_all);
    fs::create_directory(dir.file("plugins"));
    fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                  dir.file("plugins/qvsim.so"));
    dir.write("script.txt", c.script);
    setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    ProgramResult r = run_program(dir.file("quarve"),
                                  {"-I", "quarve.ini", "example.nc", "-X6s1", "-O", "r.dmf"},
                                  dir.path, 120);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(fs::exists(dir.file("r.dmf")));
    const std::string calls = dir.read("calls.txt");
    for (const char* entry : {"QVSIMINIT", "QVSIMMENUITEM", "QVSIMGETWORK", "QVSIMCUTWORK",
                              "QVSIMEND", "QVSIMFREE"})
      EXPECT_NE(calls.find(std::string("qvsim ") + entry), std::string::npos) << entry;
    if (c.log_text) {
      EXPECT_NE(dir.read("quarve.log").find(c.log_text), std::string::npos)
          << dir.read("quarve.log");
    }
  }
}

}  // namespace
