// quarve-dump cut --titles on the bundled job (in a copy whose INI names the progress):
// the batch progress shows in the window title, the base first, then rising percentages.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(DumpTitles, ExampleRunShowsItsProgressInTheTitle) {
  TempDir dir;
  const std::string job = dir.path + "job";
  std::filesystem::copy(QUARVE_SOURCE_DIR "/examples", job,
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(profile_write_string("Define", "PROGRESS NAME", "EXJOB", job + "/quarve.ini"), 1);
  const ProgramResult r =
      run_program(QUARVE_DUMP,
                  {"cut", "--titles", "quarve.ini", "example.nc", "-20", "-10", "-20", "130",
                   "100", "0", "0.5", "out.grid"},
                  job, 60);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> titles;
  std::string last;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("title=", 0) == 0) titles.push_back(line.substr(6));
    last = line;
  }
  EXPECT_EQ(last, "end_reason=0");
  ASSERT_GE(titles.size(), 3u) << r.out;
  EXPECT_EQ(titles[0], "EXJOB");
  double previous = -1.0;
  for (size_t i = 1; i < titles.size(); ++i) {
    ASSERT_EQ(titles[i].rfind("EXJOB:", 0), 0u) << titles[i];
    ASSERT_EQ(titles[i].back(), '%');
    const double percent = std::stod(titles[i].substr(6, titles[i].size() - 7));
    EXPECT_GT(percent, previous) << titles[i];
    previous = percent;
  }
  EXPECT_EQ(titles.back(), "EXJOB:100.0%");
  // Without the option no title is printed.
  const ProgramResult plain =
      run_program(QUARVE_DUMP,
                  {"cut", "quarve.ini", "example.nc", "-20", "-10", "-20", "130", "100", "0",
                   "0.5", "out.grid"},
                  job, 60);
  EXPECT_EQ(plain.out.find("title="), std::string::npos);
}

}  // namespace
