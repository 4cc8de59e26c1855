// The program itself with a simulator beside it: a copy of the build's program in a
// temporary folder with "plugins/qvsim.so", run unattended on the example job with the
// "s1" suffix, so that the plug-in cuts the work that is saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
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

// A saver beside the program writes "-O r.tsv" through SAVEWORK, its save level taken back;
// one that asks for a basic model, with none named, saves nothing and shows no box.
TEST(SaverBatch, OutputThroughTheSaverPlugin) {
  struct SaverCase {
    const char* variant;
    bool written;
  };
  for (const SaverCase& c : {SaverCase{"save_no_basic", true}, SaverCase{"save_plain", false}}) {
    SCOPED_TRACE(c.variant);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
    fs::permissions(dir.file("quarve"), fs::perms::owner_all);
    fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/" + c.variant + "/" + c.variant + ".so",
                  dir.file("qvsave.so"));
    dir.write("script.txt", "LEVEL 3\n");
    setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    ProgramResult r = run_program(dir.file("quarve"),
                                  {"-I", "quarve.ini", "example.nc", "-X6", "-O", "r.tsv"},
                                  dir.path, 120);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(fs::exists(dir.file("r.tsv")), c.written) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("r.tsv.DMF")));
    const std::string calls = dir.read("calls.txt");
    EXPECT_NE(calls.find("qvsave QVSAVESUFFIX"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("QVSAVESAVEWORK") != std::string::npos, c.written) << calls;
    if (c.written) {
      EXPECT_NE(calls.find("qvsave QVSAVEGETSAVELEVEL"), std::string::npos) << calls;
      std::istringstream in(dir.read("r.tsv"));
      double v[7];
      int nx = 0, ny = 0;
      for (double& x : v) in >> x;
      in >> nx >> ny;
      EXPECT_GT(nx, 1);
      EXPECT_GT(ny, 1);
      EXPECT_GT(v[0], v[3]);  // max X above min X
    }
  }
}

}  // namespace
