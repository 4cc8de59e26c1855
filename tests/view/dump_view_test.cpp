// quarve-dump view on the bundled job in examples/ (run in a copy): the uncut work's
// picture has the view rectangle's size and the top face's shade of the work colour, the
// cut work's picture differs from it, and bad arguments give a message and exit code 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::string at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return "(" + std::to_string(rgb[i]) + "," + std::to_string(rgb[i + 1]) + "," +
           std::to_string(rgb[i + 2]) + ")";
  }
};

class DumpViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(QUARVE_SOURCE_DIR "/examples", dir.path + "job",
                          std::filesystem::copy_options::recursive);
  }
  ProgramResult view(const std::string& nc, const std::string& out,
                     const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"view", "quarve.ini", nc, "0", "0", "-30", "100", "80",
                                     "0", "0.5", out};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program(QUARVE_DUMP, args, dir.path + "job");
  }
  Picture read(const std::string& name) {
    Picture p;
    EXPECT_TRUE(read_png_rgb(dir.path + "job/" + name, p.width, p.height, p.rgb)) << name;
    return p;
  }
  TempDir dir;
};

TEST_F(DumpViewTest, UncutAndCutExampleWork) {
  const ProgramResult uncut = view("-", "uncut.png");
  ASSERT_EQ(uncut.exit_code, 0) << uncut.err;
  EXPECT_NE(uncut.out.find("mesh_step=1\noctant=11\nscale="), std::string::npos) << uncut.out;
  EXPECT_EQ(uncut.out.substr(uncut.out.size() - 13), "end_reason=0\n");
  const Picture a = read("uncut.png");
  ASSERT_EQ(a.width, 660);  // 800 x 600 less the panel column and the NC strip
  ASSERT_EQ(a.height, 585);
  // The middle of the view shows the top face: WORK COLOR (127,127,255) at shade 24 under
  // the INI's light (1,-1,2): each channel times 0.976, truncated.
  EXPECT_EQ(a.at(330, 292), "(123,123,248)");
  EXPECT_EQ(a.at(2, 2), "(255,255,255)");

  const ProgramResult cut = view("example.nc", "cut.png", {"--size", "640", "480"});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  EXPECT_EQ(cut.out.substr(cut.out.size() - 13), "end_reason=0\n");
  const Picture b = read("cut.png");
  EXPECT_EQ(b.width, 500);
  EXPECT_EQ(b.height, 465);
  EXPECT_NE(b.rgb, a.rgb);
}

TEST_F(DumpViewTest, AnglesAndBadArguments) {
  const ProgramResult plan = view("-", "plan.png", {"--angles", "0", "0"});
  ASSERT_EQ(plan.exit_code, 0) << plan.err;
  EXPECT_NE(plan.out.find("octant=0\n"), std::string::npos);
  const struct {
    std::vector<std::string> extra;
  } bad[] = {{{"--size", "0", "600"}}, {{"--size", "800"}}, {{"--zoom", "2", "2"}},
             {{"--angles", "a", "1"}}};
  for (const auto& c : bad) {
    const ProgramResult r = view("-", "bad.png", c.extra);
    EXPECT_EQ(r.exit_code, 1) << c.extra[0];
    EXPECT_NE(r.err.find("quarve-dump view"), std::string::npos) << c.extra[0];
  }
  const ProgramResult unwritable = view("-", "no/such/folder/x.png");
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.err.find("cannot be written"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DumpViewTest, ColourFileAsTheCommandLineNamesIt) {
  {
    std::ofstream f(dir.path + "job/colors.ctc", std::ios::binary);
    f << "WORK COLOR (200,100,50)\r\nBACKGROUND COLOR (0,0,0)\r\n";
  }
  const std::vector<std::string> args = {"view", "quarve.ini", "-", "0", "0", "-30", "100",
                                         "100", "0", "0.5", "colors.png", "--colors",
                                         "colors.ctc"};
  const ProgramResult r = run_program(QUARVE_DUMP, args, dir.path + "job");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Picture p = read("colors.png");
  // The top face at shade 24 of the file's work colour; the outside in its background.
  EXPECT_EQ(p.at(p.width / 2, p.height / 2), "(195,97,48)");
  EXPECT_EQ(p.at(2, 2), "(0,0,0)");
  // A file that cannot be read: a line on stderr, the INI's colours, the exit code kept.
  std::vector<std::string> missing = args;
  missing[12] = "missing.ctc";
  missing[10] = "missing.png";
  const ProgramResult m = run_program(QUARVE_DUMP, missing, dir.path + "job");
  EXPECT_EQ(m.exit_code, 0);
  EXPECT_NE(m.err.find("missing.ctc"), std::string::npos) << m.err;
  EXPECT_EQ(read("missing.png").at(2, 2), "(255,255,255)");
}

}  // namespace
