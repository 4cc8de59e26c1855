// Programs that reach far below the work, run unattended on the example job's box: a word
// beyond the single-precision range (3.4E+38) is refused when the program is selected, as
// the interpreter's other errors are (exit 1, the NC line and "Number Error" logged, nothing
// saved); depths within the range, and sums or scalings of them that pass it, are cut as
// deep as a height can be. Every work a run saves loads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kOver = "1" + std::string(39, '0');  // 1E+39

struct DeepJob {
  TempDir dir;
  DeepJob() {
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    // The checks that would stop the plunge off.
    std::string ini = dir.read("quarve.ini");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"INTERFERENCE=YES",
                                                                       "INTERFERENCE=NO"},
                                   {"ARBOR CHECK=YES", "ARBOR CHECK=NO"},
                                   {"HEIGHT CHECK=OUTPUT", "HEIGHT CHECK=NO"}}) {
      const size_t at = ini.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) ini.replace(at, from.size(), to);
    }
    dir.write("free.ini", ini);
  }
};

TEST(DeepCutBatch, EveryWorkARunSavesLoadsBack) {
  struct Program {
    const char* name;
    std::string blocks;  // from line 7 on
    bool refused;
  };
  const Program programs[] = {
      {"40 digits", "G01 Z-" + kOver + ". F500\n", true},
      {"50 digits", "G01 Z-" + std::string(50, '9') + ". F500\n", true},
      {"309 digits", "G01 Z-" + std::string(309, '9') + ". F500\n", true},
      {"a drilling cycle 50 digits deep",
       "G81 X50. Y40. Z-" + std::string(50, '9') + ". R2. F200\nG80\n", true},
      {"two steps of 3E+38", "G91 G01 Z-3" + std::string(38, '0') + ". F500\nZ-3" +
                                 std::string(38, '0') + ".\nG90\n",
       false},
      {"1E+36 scaled by 1000", "G51 X0 Y0 Z0 P1000.\nG01 Z-1" + std::string(36, '0') +
                                   ". F500\nG50\n",
       false},
      {"2E+9", "G01 Z-2000000000. F500\n", false},
  };
  struct Setting {
    const char* ini;
    const char* tool;
  } settings[] = {{"quarve.ini", "T1"}, {"free.ini", "T2"}};
  for (const Program& p : programs)
    for (const Setting& s : settings)
      for (const char* mode : {"-X6", "-X6f"}) {
        SCOPED_TRACE(std::string(p.name) + " " + s.ini + " " + s.tool + " " + mode);
        DeepJob job;
        job.dir.write("deep.nc", std::string("%\nO0001\nG90 G54 G17\n") + s.tool +
                                     " M06\nS3000 M03\nG00 X50. Y40. Z10.\n" + p.blocks +
                                     "G00 Z10.\nM30\n%\n");
        const ProgramResult r = run_program(
            QUARVE_PROGRAM,
            {"-I", s.ini, "-D(100,80,0,0,0,-30)", "deep.nc", mode, "-O", "deep.dmf"},
            job.dir.path, 120);
        ASSERT_FALSE(r.timed_out);
        if (p.refused) {
          EXPECT_EQ(r.exit_code, 1) << r.err;
          EXPECT_NE(r.err.find("/deep.nc(7) - 数値エラー - 値が3.4E+38を超えています\n"),
                    std::string::npos)
              << r.err;
          EXPECT_FALSE(fs::exists(job.dir.file("deep.dmf")));
          continue;
        }
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 255) << r.exit_code << r.err;
        ASSERT_TRUE(fs::exists(job.dir.file("deep.dmf"))) << r.err;
        const ProgramResult back = run_program(
            QUARVE_PROGRAM, {"-I", s.ini, "-D", "deep.dmf", "-O", "back.dmf"}, job.dir.path, 120);
        EXPECT_EQ(back.exit_code, 0) << back.err;
        EXPECT_EQ(job.dir.read("back.dmf"), job.dir.read("deep.dmf"));
      }
}

}  // namespace
