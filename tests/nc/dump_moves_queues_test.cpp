// quarve-dump moves on the rapid-splitting and canned-cycle fixtures: each program's output,
// with the probe's run mode and work options, equals its golden file byte for byte. The
// golden files were worked out by hand from the comments in the programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct Golden {
  const char* folder;
  const char* ini;
  const char* program;
  std::vector<std::string> options;
  const char* golden;
};

const Golden kGolden[] = {
    {"split", "line", "line", {}, "line"},
    {"split", "async1", "async1", {}, "async1"},
    {"split", "async1", "rotation", {}, "rotation"},
    {"split", "async1", "comp", {}, "comp"},
    {"split", "async2", "async2", {}, "async2"},
    {"split", "trapezoid", "trapezoid", {}, "trapezoid"},
    {"split", "unknown", "unknown", {}, "unknown"},
    {"split", "unknown", "unknown", {"--work", "20", "20", "0", "80", "80", "30", "1"},
     "unknown_work"},
    {"split", "path", "path", {}, "path"},
    {"split", "path", "path", {"--run-mode", "4"}, "path_mode4"},
    {"cycles", "cycles", "edge", {"--run-mode", "1"}, "edge"},
    {"cycles", "cycles", "edge", {"--run-mode", "2"}, "edge_mode2"},
    {"cycles", "cycles", "each", {}, "each"},
    {"cycles", "clearance", "clearance", {}, "clearance"},
    {"cycles", "first_split", "first_split", {}, "first_split"},
    {"cycles", "cycles", "q0", {}, "q0"},
    {"cycles", "osp", "osp", {}, "osp"},
    {"cycles", "heidenhain", "heidenhain", {}, "heidenhain"},
};

void copy_fixtures(const std::string& folder, const TempDir& dir) {
  std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/" + folder, dir.path,
                        std::filesystem::copy_options::recursive);
}

TEST(DumpMovesQueues, GoldenFiles) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(std::string(g.folder) + "/" + g.golden);
    TempDir dir;
    copy_fixtures(g.folder, dir);
    std::vector<std::string> args = {"moves", std::string(g.ini) + ".ini",
                                     std::string(g.program) + ".nc"};
    args.insert(args.end(), g.options.begin(), g.options.end());
    ProgramResult r = run_program(QUARVE_DUMP, args, dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir.read(std::string(g.golden) + ".moves"));
  }
}

TEST(DumpMovesQueues, OptionsAnywhereAndRefusals) {
  TempDir dir;
  copy_fixtures("split", dir);
  // The options may stand before the files.
  ProgramResult r = run_program(
      QUARVE_DUMP, {"moves", "--run-mode", "4", "path.ini", "path.nc"}, dir.path);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, dir.read("path_mode4.moves"));
  const std::vector<std::vector<std::string>> usage = {
      {"moves", "path.ini"},
      {"moves", "path.ini", "path.nc", "--run-mode"},
      {"moves", "path.ini", "path.nc", "--run-mode", "4x"},
      {"moves", "path.ini", "path.nc", "--work", "0", "0", "0", "10", "10"},
      {"moves", "path.ini", "path.nc", "--work", "0", "0", "0", "10", "10", "5", "1,5"},
      {"moves", "path.ini", "path.nc", "extra.nc"},
  };
  for (const auto& args : usage) {
    r = run_program(QUARVE_DUMP, args, dir.path);
    EXPECT_EQ(r.exit_code, 2) << args.back();
    EXPECT_EQ(r.out, "");
  }
  // A work that cannot be defined.
  for (const char* pitch : {"0", "-1", "nan"}) {
    r = run_program(QUARVE_DUMP,
                    {"moves", "unknown.ini", "unknown.nc", "--work", "20", "20", "0", "80", "80",
                     "30", pitch},
                    dir.path);
    EXPECT_EQ(r.exit_code, 1) << pitch;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
