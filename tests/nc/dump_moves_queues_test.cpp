// quarve-dump moves with the probe's run mode and work options: where they may stand and
// what is refused. The golden files of the rapid-splitting and canned-cycle fixtures, with
// their options in <golden>.args, run in DumpMoves.GoldenFilesOfEveryFolder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

void copy_fixtures(const std::string& folder, const TempDir& dir) {
  std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/" + folder, dir.path,
                        std::filesystem::copy_options::recursive);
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
