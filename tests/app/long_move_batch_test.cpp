// Absurdly long moves through the real command line, without a display: a plunge two
// million metres down from inside the work and a feed move 900 km out past its edge end,
// as a batch run, a skip run and through quarve-dump, with the result and exit status of
// a clean run (each would otherwise cut some 2^31 sub-steps one by one).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/dmf_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTimeLimitSeconds = 120;  // a run that has not ended by then hangs

const char* const kIni =
    "[Table]\nTarget_TTLdir=.\nTarget_CTLdir=.\nTarget_MTLdir=.\nTOOL_TABLE=t.ttl\n"
    "CONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n"
    "[DMFdata]\nTarget_DMFdir=.\nSAVE_LEVEL=1\nVALUE TYPE=REAL\n"
    "[NCdata]\nTarget_NCdir=.\n[OUTPUTdata]\nTarget_LOGdir=\n"
    "[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO 1.0\nWORK MARGIN(X)=10\nWORK MARGIN(Y)=10\n"
    "INTERFERENCE=YES\nARBOR CHECK=YES\nHEIGHT CHECK=YES\nSOUND=OFF\nthreadnc=NO\n";

struct LongMoveJob {
  TempDir dir;
  LongMoveJob() {
    dir.write("t.ini", kIni);
    dir.write("t.ttl", "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60\n");
    dir.write("t.ctl", "NAME(MAX20)= T\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nEOR= %\n");
    dir.write("t.mtl", "NAME= M\nATC TYPE= DIRECT\n");
    dir.write("plunge.nc",
              "%\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\nG01 Z-2. F300\nG01 Z-2000000000.\n"
              "G00 Z50.\nM30\n%\n");
    dir.write("far.nc",
              "%\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\nG01 Z-2. F300\nG01 X900000000.\n"
              "G00 Z50.\nM30\n%\n");
  }
};

TEST(LongMoveBatch, PlungeFarBelowTheWorkEndsCleanInBatchAndSkipRuns) {
  LongMoveJob job;
  std::vector<char> saved[2];
  const char* const runs[] = {"-X6", "-X3"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(runs[k]);
    const std::string out = std::string("out") + runs[k] + ".dmf";
    ProgramResult r = run_program(QUARVE_PROGRAM, {"-I", "t.ini", "plunge.nc", runs[k], "-O", out},
                                  job.dir.path, kTimeLimitSeconds);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    DmfContents d;
    std::string error;
    ASSERT_TRUE(read_dmf_file(job.dir.file(out), d, &error)) << error;
    // The work fitted to the cutting moves has its top at the plunge's start, -2; under
    // the tool every node went down with its tip.
    int under = 0, other = 0;
    for (float h : d.heights) {
      if (h == -2.0e9f) ++under;
      else if (h != -2.0f) ++other;
    }
    EXPECT_GT(under, 250);  // a D10 at pitch 0.5: about 314 nodes
    EXPECT_LT(under, 400);
    EXPECT_EQ(other, 0);
    const std::string bytes = job.dir.read(out);
    saved[k].assign(bytes.begin(), bytes.end());
  }
  EXPECT_TRUE(saved[0] == saved[1]);
}

TEST(LongMoveBatch, ProbeCutsBothMovesOnAGivenWork) {
  LongMoveJob job;
  struct Case {
    const char* nc;
    bool fast;
    const char* end;
  } cases[] = {
      {"plunge.nc", false, "end_reason=0\n"},
      // The fast run cuts a plunge in one sub-step, and finds the work above the edge's end.
      {"plunge.nc", true, "ALARM 3 6\n"},
      {"far.nc", false, "end_reason=0\n"},
      {"far.nc", true, "end_reason=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nc) + (c.fast ? " fast" : ""));
    std::vector<std::string> args = {"cut", "t.ini", c.nc, "0", "0", "-30", "100", "80", "0",
                                     "0.5", "grid.out"};
    if (c.fast) args.insert(args.begin() + 1, "--fast");
    ProgramResult r = run_program(QUARVE_DUMP, args, job.dir.path, kTimeLimitSeconds);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(c.end), std::string::npos) << r.out;
    // The grid: a line "nx ny pitch x0 y0", then the heights row by row.
    const std::string grid = job.dir.read("grid.out");
    const size_t head = grid.find('\n');
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(grid.substr(0, head), "201 161 0.5 0 0");
    ASSERT_EQ(grid.size() - head - 1, size_t(201 * 161) * 4);
    auto height = [&](int col, int row) {
      float h;
      std::memcpy(&h, grid.data() + head + 1 + (size_t(row) * 201 + size_t(col)) * 4, 4);
      return h;
    };
    if (std::string(c.nc) == "plunge.nc") {
      EXPECT_EQ(height(100, 80), -2.0e9f);
      EXPECT_EQ(height(100, 100), 0.0f);
    } else {
      EXPECT_EQ(height(110, 80), -2.0f);
      EXPECT_EQ(height(200, 80), -2.0f);  // the slot runs out over the work's edge
      EXPECT_EQ(height(88, 80), 0.0f);
      EXPECT_EQ(height(150, 100), 0.0f);
    }
  }
}

}  // namespace
