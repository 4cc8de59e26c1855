// `quarve-dump cut ... --offset R KIND` on a flat slot: the ball offset rounds the slot's
// walls, a negative one lowers floor and top, and the plain kind leaves the walls square.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct Grid {
  int nx = 0, ny = 0;
  std::vector<float> heights;
  float at(int col, int row) const { return heights[size_t(row) * size_t(nx) + size_t(col)]; }
};

bool read_grid(const std::string& bytes, Grid& g) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  std::istringstream header(bytes.substr(0, nl));
  if (!(header >> g.nx >> g.ny)) return false;
  const size_t count = size_t(g.nx) * size_t(g.ny);
  if (bytes.size() != nl + 1 + 4 * count) return false;
  g.heights.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + nl + 1 + 4 * i);
    const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                          uint32_t(b[3]) << 24;
    std::memcpy(&g.heights[i], &bits, 4);
  }
  return true;
}

class DumpOffsetTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    const std::filesystem::path fixtures = std::string(QUARVE_FIXTURES) + "/run/offset";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
      std::filesystem::copy_file(entry.path(), dir.path + entry.path().filename().string());
  }
  Grid offset(const std::string& r, const std::string& kind, std::string& out) {
    const std::vector<std::string> args = {"cut", "offset.ini", "slot.nc", "0",   "0",
                                           "-10", "10",         "10",      "0",   "0.1",
                                           "out.grid", "--offset", r, kind};
    const ProgramResult result = run_program(QUARVE_DUMP, args, dir.path, 60);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    out = result.out;
    Grid g;
    EXPECT_TRUE(read_grid(dir.read("out.grid"), g));
    return g;
  }
};

TEST_F(DumpOffsetTest, BallOffsetRoundsTheSlot) {
  std::string out;
  const Grid up = offset("1", "1", out);
  ASSERT_EQ(up.nx, 101);
  ASSERT_EQ(up.ny, 101);
  EXPECT_NE(out.find("top_z=1 "), std::string::npos) << out;
  // Column 50 (X 5); the slot axis at Y 5.05 between rows 50 and 51.
  EXPECT_NEAR(up.at(50, 50), -1.0f, 1e-5f);
  EXPECT_NEAR(up.at(50, 51), -1.0f, 1e-5f);
  // Row 36 lies 1.45 from the axis, 0.6 from the first uncut row (30).
  EXPECT_NEAR(up.at(50, 36), 0.8f, 1e-4f);
  EXPECT_NEAR(up.at(50, 10), 1.0f, 1e-6f);

  const Grid down = offset("-1", "1", out);
  EXPECT_NEAR(down.at(50, 50), -3.0f, 1e-5f);
  EXPECT_NEAR(down.at(50, 10), -1.0f, 1e-6f);
  EXPECT_NE(out.find("top_z=-1 "), std::string::npos) << out;
  EXPECT_NE(out.find("low_z=-10"), std::string::npos) << out;  // the bottom lies lower

  // The plain kind: the disc's highest height, so the walls move 1 mm inwards unrounded.
  const Grid plain = offset("1", "3", out);
  EXPECT_EQ(plain.at(50, 50), -2.0f);
  EXPECT_EQ(plain.at(50, 36), 0.0f);
  EXPECT_EQ(plain.at(50, 10), 0.0f);
}

}  // namespace
