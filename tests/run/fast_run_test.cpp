// The fast run through `quarve-dump cut --fast` against the classic run of the same
// programs: the same end reasons; the fast kernel takes the exact envelope of a whole move,
// the classic run the minimum over its sub-step positions, so the fast grid never lies above
// the classic one, equals it where every move is an axis-parallel flat-tool line or a
// sub-stepped move of both, and lies below it by at most the ball's sagitta between two
// sub-step positions elsewhere. The kernel-call counts show which moves were cut whole.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/app.h"
#include "records/workfile.h"
#include "run/run_machining.h"
#include "records/reset.h"
#include "workfile/dmf_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::vector<std::string> kBox = {"0", "0", "-10", "30", "20", "0", "0.5"};

struct Grid {
  std::vector<float> h;
};

bool read_grid(const std::string& bytes, Grid& g) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  const size_t n = (bytes.size() - nl - 1) / 4;
  g.h.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= uint32_t(uint8_t(bytes[nl + 1 + i * 4 + size_t(b)])) << (8 * b);
    std::memcpy(&g.h[i], &bits, 4);
  }
  return n == 61u * 41u;
}

class FastRunTest : public ::testing::Test {
 protected:
  TempDir dir;

  void SetUp() override {
    for (const char* sub : {"/run/cut", "/run/fast"}) {
      const std::filesystem::path fixtures = std::string(QUARVE_FIXTURES) + sub;
      for (const auto& entry : std::filesystem::directory_iterator(fixtures))
        std::filesystem::copy_file(entry.path(), dir.path + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
  }

  // The run's standard output; the grid into g.
  std::string cut(bool fast, const std::string& nc, Grid& g) {
    std::vector<std::string> args = {"cut"};
    if (fast) args.push_back("--fast");
    args.push_back("base.ini");
    args.push_back(nc);
    args.insert(args.end(), kBox.begin(), kBox.end());
    args.push_back("out.grid");
    const ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, 30);
    EXPECT_EQ(r.exit_code, 0) << nc << ": " << r.err;
    EXPECT_TRUE(read_grid(dir.read("out.grid"), g)) << nc;
    return r.out;
  }

  static std::string last_line(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    std::string found;
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix, 0) == 0) found = l;
    return found;
  }
};

TEST_F(FastRunTest, FastGridsLieOnOrJustBelowTheClassicOnes) {
  struct Case {
    const char* nc;
    double below;         // how far the fast grid may lie below the classic one
    const char* counts;   // the fast run's kernel calls
  };
  // Ball D8 at a move pitch of 0.5: R - sqrt(R^2 - s^2/4) is 0.0078 on the path; nodes off
  // the path see up to twice that between two sub-step positions of an arc.
  const Case cases[] = {
      {"slot.nc", 1e-4, "whole_moves=2 sub_steps=1"},  // the plunge in one sub-step
      {"tool_change.nc", 1e-4, "whole_moves=2 sub_steps=2"},
      {"pocket.nc", 0.02, "whole_moves=2 sub_steps=63"},  // the helix in sub-steps
      {"s_curve.nc", 1e-4, "whole_moves=0 sub_steps=59"},  // NURBS: the classic samples
      // Flat lines whole, flat ramps in sub-steps; ball ramps and arcs whole.
      {"raster.nc", 0.02, "whole_moves=11 sub_steps=35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nc);
    Grid classic, fast;
    const std::string out_c = cut(false, c.nc, classic);
    const std::string out_f = cut(true, c.nc, fast);
    EXPECT_EQ(last_line(out_c, "end_reason="), last_line(out_f, "end_reason="));
    EXPECT_EQ(last_line(out_f, "whole_moves="), c.counts);
    ASSERT_EQ(classic.h.size(), fast.h.size());
    int cut_nodes = 0, bad = 0;
    for (size_t i = 0; i < fast.h.size() && bad < 5; ++i) {
      cut_nodes += fast.h[i] < 0.0f;
      const double d = double(classic.h[i]) - fast.h[i];
      if (d < -1e-4 || d > c.below) {
        ADD_FAILURE() << "node " << i % 61 << "," << i / 61 << ": classic " << classic.h[i]
                      << " fast " << fast.h[i];
        ++bad;
      }
    }
    EXPECT_GT(cut_nodes, 100);
  }
}

TEST_F(FastRunTest, AlarmsEndTheFastRunWithTheClassicReasons) {
  // A G00 into material: reason 1 after the whole move; the holder below the top: 2.
  for (const char* nc : {"rapid.nc", "holder.nc"}) {
    SCOPED_TRACE(nc);
    Grid classic, fast;
    const std::string c = cut(false, nc, classic), f = cut(true, nc, fast);
    EXPECT_EQ(last_line(c, "end_reason="), last_line(f, "end_reason="));
    EXPECT_NE(last_line(f, "end_reason="), "end_reason=0");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "limitp.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "interference2.txt"));
  }
}

TEST_F(FastRunTest, ABatchX6fRunSavesTheHeightsOfTheFastDump) {
  // The box of the dump as "-D(xmax,ymax,zmax,xmin,ymin,zmin)"; the INI's work pitch 0.5.
  Grid dumped;
  cut(true, "raster.nc", dumped);
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "base.ini", "raster.nc", "-D(30,20,0,0,0,-10)", "-X6f", "-O", "result.dmf"},
      dir.path, 60);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  reset_all_records();
  ASSERT_EQ(open_dmf_for_read(dir.path + "result.dmf"), 1);
  double origin[3];
  int nx = 0, ny = 0;
  ASSERT_EQ(read_dmf_header(origin, &nx, &ny), 61);
  ASSERT_EQ(ny, 41);
  std::vector<float> saved(size_t(nx) * size_t(ny));
  double pitch = 0;
  ASSERT_EQ(read_dmf_heights(nx, ny, &pitch, saved.data()), 1);
  const int integer = DmfStream.integer_heights;
  const float unit = DmfStream.unit;
  close_dmf();
  EXPECT_EQ(pitch, 0.5);
  ASSERT_EQ(saved.size(), dumped.h.size());
  int cut_nodes = 0;
  for (size_t i = 0; i < saved.size(); ++i) {
    cut_nodes += saved[i] < 0.0f;
    if (integer)
      ASSERT_EQ(dmf_height_count(saved[i], unit), dmf_height_count(dumped.h[i], unit)) << i;
    else
      ASSERT_EQ(saved[i], dumped.h[i]) << i;
  }
  EXPECT_GT(cut_nodes, 100);
}

TEST(FastSubStepCount, TruncatesLengthOverPitchPlusPointNineNine) {
  const struct {
    double length, pitch;
    int n;
  } cases[] = {
      {2.005, 1.0, 2},  // 2.995 truncated (the classic run takes 3)
      {2.0, 1.0, 2},      {0.001, 1.0, 1}, {0.0, 0.5, 1},
      {3.0, 0.0, 3},      // a pitch that is not above 0 counts as 1.0
      {3.0, -2.0, 3},     {5.0, std::nan(""), 5},
      {1e300, 1e-10, INT_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fast_sub_step_count(c.length, c.pitch), c.n) << c.length << " / " << c.pitch;
}

}  // namespace
