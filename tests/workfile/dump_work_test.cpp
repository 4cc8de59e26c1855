// quarve-dump work end to end: a fresh work from the fixture INI (SAVE_LEVEL 1, INITIAL
// SIZE (0,0,0,1,1,10), PITCH(WORK) 1) saved as the 172 bytes below, read back plain and
// compressed, and a missing, a refused and an unsaved work file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kIni = std::string(QUARVE_FIXTURES) + "/workfile/box.ini";

// The uncut 2 by 2 work at level 1: header, one float height 10.0, trailer with bottom 0.
std::string expected_file() {
  std::string b = "QUARVE          ";
  auto d = [&](double v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  auto i = [&](int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) d(v);
  for (double v : {0.0, 0.0, 0.0}) d(v);
  i(2);  // nx
  i(2);  // ny
  i(2);
  d(1.0);
  d(1.0);
  d(0.0);  // float heights
  i(0);    // content code of level 1
  i(1);    // uniform
  const float top = 10.0f, bottom = 0.0f;
  b.append(reinterpret_cast<const char*>(&top), 4);
  i(0);
  i(1);
  b.append(reinterpret_cast<const char*>(&bottom), 4);
  return b;
}

void expect_loaded(const ProgramResult& r) {
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("WorkFileNames.test_opened=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WorkModel.nx=2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WorkModel.ny=2\n"), std::string::npos);
  EXPECT_NE(r.out.find("WorkModel.state=1\n"), std::string::npos);
  EXPECT_NE(r.out.find("WorkModel.top_z=10\n"), std::string::npos);
  EXPECT_NE(r.out.find("ToolPosition[2]=10\n"), std::string::npos);
  EXPECT_EQ(r.out.find("message="), std::string::npos);
}

TEST(DumpWork, FreshWorkSavedAndReadPlainAndCompressed) {
  TempDir dir;
  const std::string expected = expected_file();
  ASSERT_EQ(expected.size(), 172u);

  ProgramResult r = run_program(QUARVE_DUMP, {"work", kIni, "", "fresh.dmf"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("WorkModel.state=1\n"), std::string::npos);
  EXPECT_NE(r.out.find("WorkSave.result=1\n"), std::string::npos);
  EXPECT_EQ(dir.read("fresh.dmf"), expected);

  expect_loaded(run_program(QUARVE_DUMP, {"work", kIni, "fresh.dmf", "fresh.dmfz", "1"},
                            dir.path));
  EXPECT_EQ(dir.read("fresh.dmfz")[0], '\x0A');
  expect_loaded(run_program(QUARVE_DUMP, {"work", kIni, "fresh.dmfz"}, dir.path));
}

// A load or a save not carried out: what the load left on standard output, and exit 1
// with the reason on standard error.
TEST(DumpWork, MissingRefusedOrUnsavedWorkFails) {
  TempDir dir;
  dir.write("broken.dmf", "not a work");
  ASSERT_EQ(run_program(QUARVE_DUMP, {"work", kIni, "", "fresh.dmf"}, dir.path).exit_code, 0);
  std::string inf = dir.read("fresh.dmf");
  const float height = HUGE_VALF;
  inf.replace(156, 4, reinterpret_cast<const char*>(&height), 4);
  dir.write("inf.dmf", inf);
  struct Case {
    std::vector<std::string> args;
    const char* out;
    const char* err;
  } cases[] = {
      {{"work", kIni, "nowhere.dmf"}, "message=被切削材データが存在しません\n",
       "the work file nowhere.dmf was not found"},
      {{"work", kIni, "broken.dmf"}, "message=警告\n", "the work file broken.dmf was refused"},
      {{"work", kIni, "inf.dmf", "out.dmf"}, "message=警告\n",
       "the work file inf.dmf was refused"},
      {{"work", kIni, "", "no/such/folder/out.dmf"}, "WorkSave.result=0\n",
       "the work was not saved to no/such/folder/out.dmf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    ProgramResult r = run_program(QUARVE_DUMP, c.args, dir.path);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.dmf")));
}

}  // namespace
