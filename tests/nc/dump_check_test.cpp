// quarve-dump check on the fixtures of tests/fixtures/nc/check: the lengths and machining
// times of small programs, each worked out by hand from the machine file. Rapid speeds
// are 100, 200 and 50 mm/s with accelerations 0.1, 0.2 and 0.05 g; feed accelerations
// the same; a tool change takes 5 s; feeds from 20000 mm/min count as rapid; SMOOTH ANGLE
// 90. F6000 is 100 mm/s; speeds of exactly 0 count as 10 mm/s.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The trapezoid written out: accelerate from vs to v, cruise, brake to ve; or a triangle
// when the distance is too short (the peak then below v).
double trapezoid(double d, double vs, double v, double ve, double g) {
  const double a = g * 9800.0;
  const double d_up = (v * v - vs * vs) / (2.0 * a), d_down = (v * v - ve * ve) / (2.0 * a);
  if (d > d_up + d_down) return (v - vs) / a + (v - ve) / a + (d - d_up - d_down) / v;
  const double peak = std::sqrt(a * d + (vs * vs + ve * ve) / 2.0);
  return (2.0 * peak - vs - ve) / a;
}

std::map<std::string, double> parse(const std::string& out) {
  std::map<std::string, double> values;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
  }
  return values;
}

struct Case {
  const char* name;
  const char* program;  // between "%", "G90 G00 X0 Y0 Z0" and "M30", "%"
  std::map<std::string, double> expect;
};

const double kLine10 = trapezoid(10, 10, 100, 10, 0.1);  // 10 mm on X at 100 mm/s
const double kZ8 = trapezoid(8, 10, 50, 10, 0.05);       // an 8 mm Z rapid

const std::vector<Case> kCases = {
    {"ten collinear moves are one chain on the X acceleration",
     "G01 Y10. F6000\nY20.\nY30.\nY40.\nY50.\nY60.\nY70.\nY80.\nY90.\nY100.\n",
     {{"CheckResults.feed_time", 1.0826530612244898},  // trapezoid(100, 10, 100, 10, 0.1)
      {"CheckResults.cut_time", 1.0826530612244898},
      {"CheckResults.feed_length", 100}, {"CheckResults.cut_length", 100},
      {"CheckResults.tool_time[0]", 1.0826530612244898},
      {"CheckResults.tool_length[0]", 100}, {"CheckResults.g00_time", 0}}},
    {"a single move is timed on its dominant axis",
     "G01 Y100. F6000\n",
     {{"CheckResults.feed_time", trapezoid(100, 10, 100, 10, 0.2)}}},
    {"a diagonal single move: Y dominates, speeds scaled by 80/100",
     "G01 X60. Y80. F6000\n",
     {{"CheckResults.feed_time", trapezoid(80, 10, 80, 10, 0.2)},
      {"CheckResults.feed_length", 100}}},
    {"a junction of exactly SMOOTH ANGLE joins the chain",
     "G01 X10. F6000\nG01 Y10.\n",
     {{"CheckResults.feed_time", trapezoid(20, 10, 100, 10, 0.1)}}},
    {"a junction above SMOOTH ANGLE (135 degrees) breaks it",
     "G01 X10. F6000\nG01 X0 Y10.\n",
     {{"CheckResults.feed_time", kLine10 + trapezoid(10, 10, 100 / std::sqrt(2.0), 10, 0.1)}}},
    {"a lower feed: the chain brakes to it, the next enters at it",
     "G01 X50. F6000\nX100. F3000\n",
     {{"CheckResults.feed_time",
       trapezoid(50, 10, 100, 50, 0.1) + trapezoid(50, 50, 50, 10, 0.1)}}},
    {"a higher feed: the chain leaves at its own, the next enters at the old",
     "G01 X50. F3000\nX100. F6000\n",
     {{"CheckResults.feed_time",
       trapezoid(50, 10, 50, 50, 0.1) + trapezoid(50, 50, 100, 10, 0.1)}}},
    {"a zero-length G00 between two moves closes the chain",
     "G01 X50. F6000\nG00 X50.\nG01 X100.\n",
     {{"CheckResults.feed_time", 2 * trapezoid(50, 10, 100, 10, 0.1)},
      {"CheckResults.g00_length", 0}, {"CheckResults.g00_time", 0}}},
    {"a G00 between two moves closes the chain",
     "G01 X50. F6000\nG00 Z5.\nG01 X100.\n",
     {{"CheckResults.feed_time", 2 * trapezoid(50, 10, 100, 10, 0.1)},
      {"CheckResults.g00_length", 5}, {"CheckResults.g00_time", trapezoid(5, 10, 50, 10, 0.05)}}},
    {"an arc stands alone between stops",
     "G01 X10. F6000\nG03 X20. Y10. I0 J10.\nG01 X20. Y20.\n",
     {{"CheckResults.feed_time", kLine10 + trapezoid(5 * M_PI, 10, 100, 10, 0.1) +
                                     trapezoid(10, 10, 100, 10, 0.2)},
      {"CheckResults.feed_length", 20 + 5 * M_PI}}},
    {"a chain at the rapid feed rate counts as rapid only",
     "G01 X100. F30000\n",
     {{"CheckResults.rapid_time", trapezoid(100, 10, 500, 10, 0.1)},
      {"CheckResults.feed_time", trapezoid(100, 10, 500, 10, 0.1)},
      {"CheckResults.rapid_length", 100}, {"CheckResults.feed_length", 100},
      {"CheckResults.cut_length", 0}, {"CheckResults.cut_time", 0},
      {"CheckResults.tool_cut_length[0]", 0}, {"CheckResults.tool_length[0]", 100},
      {"CheckResults.max_feed", 30000}, {"CheckResults.max_cut_feed", -9999999}}},
    {"G00 ties: X = Y goes to X, a tie with Z to Z",
     "G00 X10. Y10.\nG00 X20. Z10.\n",
     {{"CheckResults.g00_time", kLine10 + trapezoid(10, 10, 50, 10, 0.05)},
      {"CheckResults.rapid_time", kLine10 + trapezoid(10, 10, 50, 10, 0.05)},
      {"CheckResults.g00_length", 20 * std::sqrt(2.0)},
      {"CheckResults.tool_time[0]", kLine10 + trapezoid(10, 10, 50, 10, 0.05)}}},
    {"G04 under G00 is rapid time, under G01 cutting time",
     "G04 P2.\nG01 X10. F6000\nG04 P3.\n",
     {{"CheckResults.g00_time", 2}, {"CheckResults.rapid_time", 2},
      {"CheckResults.feed_time", kLine10 + 3}, {"CheckResults.cut_time", kLine10 + 3},
      {"CheckResults.tool_time[0]", kLine10 + 5}}},
    {"the G89 dwell goes with the move down only",
     // Rapid to Z10, to R2, feed to -5 and back at 10 mm/s (0.7 s each; the turn of 180
     // degrees stops), rapid back to the initial level 10.
     "G00 Z10.\nG89 X0 Y0 Z-5. R2. P1.5 F600\nG80\n",
     {{"CheckResults.feed_time", 0.7 + 1.5 + 0.7}, {"CheckResults.cut_time", 2.9},
      {"CheckResults.g00_time", trapezoid(10, 10, 50, 10, 0.05) + 2 * kZ8}}},
    {"the G82 dwell goes with the move down only; the return is a rapid",
     // Rapid to Z10, to R2, feed 7 mm to -5 at 10 mm/s, dwell, rapid 15 mm back to 10.
     "G00 Z10.\nG82 X0 Y0 Z-5. R2. P1.5 F600\nG80\n",
     {{"CheckResults.feed_time", 0.7 + 1.5}, {"CheckResults.cut_time", 2.2},
      {"CheckResults.feed_length", 7},
      {"CheckResults.g00_time",
       trapezoid(10, 10, 50, 10, 0.05) + kZ8 + trapezoid(15, 10, 50, 10, 0.05)}}},
    {"a tool change is rapid time in no slot; the next slot takes the next moves",
     "G01 X10. F6000\nG00 Z5.\nT2 M6\nG01 X20.\n",
     {{"CheckResults.g00_time", 5 + trapezoid(5, 10, 50, 10, 0.05)},
      {"CheckResults.rapid_time", 5 + trapezoid(5, 10, 50, 10, 0.05)},
      {"CheckResults.tool_count", 2}, {"CheckResults.tools[0]", 1},
      {"CheckResults.tools[1]", 2},
      {"CheckResults.tool_time[0]", kLine10 + trapezoid(5, 10, 50, 10, 0.05)},
      {"CheckResults.tool_time[1]", kLine10}, {"CheckResults.feed_time", 2 * kLine10}}},
    {"a change while the chain is still open: no time yet, so the slot is reused, and the "
     "chain goes on into it",
     "G01 X10. F6000\nT2 M6\nG01 X20.\n",
     {{"CheckResults.g00_time", 5}, {"CheckResults.tool_count", 1},
      {"CheckResults.tools[0]", 2},
      {"CheckResults.tool_time[0]", trapezoid(20, 10, 100, 10, 0.1)}}},
};

TEST(DumpCheck, LengthsAndTimesOfHandWorkedPrograms) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/check", dir.path,
                          std::filesystem::copy_options::recursive);
    dir.write("t.nc", std::string("%\nG90 G00 X0 Y0 Z0\n") + c.program + "M30\n%\n");
    ProgramResult r = run_program(QUARVE_DUMP, {"check", "check.ini", "t.nc"}, dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto values = parse(r.out);
    EXPECT_EQ(values.at("NcStatus.error_code"), 0);
    for (const auto& [field, expected] : c.expect) {
      ASSERT_TRUE(values.count(field)) << field;
      // The probe prints 6 significant digits.
      EXPECT_NEAR(values.at(field), expected, 1e-5 * std::max(1.0, std::fabs(expected)))
          << field;
    }
  }
}

// NURBS curves through the probe: a tool shift of 2.5 (pocket 1), H01 10 and G54 (100, 50,
// -20) as the controller file holds them; curves of order 4 at Z-1, so every control point's
// tool tip has Z -1 + 10 - 2.5 - 20 = -13.5.
struct CurveCheck {
  TempDir dir;
  CurveCheck() {
    std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/check", dir.path,
                          std::filesystem::copy_options::recursive);
    dir.write("check.ttl", "I 1\nMAGAZINE 1 FLAT 6,20 \"FLAT D6\"\n  LENGTH 40\n  SHIFT 2.5\n");
    dir.write("check.ctl", dir.read("check.ctl") +
                               "MEMORY G54= (100.0,50.0,-20.0)\nMEMORY H01= 10.000000,0.000000\n");
  }
  std::map<std::string, double> check(const std::string& program) {
    dir.write("t.nc", "%\nG90 G00 X0 Y0 Z0\n" + program + "M30\n%\n");
    ProgramResult r = run_program(QUARVE_DUMP, {"check", "check.ini", "t.nc"}, dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return parse(r.out);
  }
};

void expect_point(const std::map<std::string, double>& values, const std::string& name,
                  double x, double y, double z) {
  const double want[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    const std::string field = "CheckResults." + name + "[" + std::to_string(k) + "]";
    ASSERT_TRUE(values.count(field)) << field;
    EXPECT_NEAR(values.at(field), want[k], 1e-4) << field;
  }
}

// The control points of a cubic that bulges to Y +-12 while the curve itself stays within
// about +-3.5: extents of control points, not of samples.
constexpr const char* kBulge = "G6.2 X40. Y0 Z-1. K0 F600\nX50. Y12. K0\nX60. Y-12. K0\n"
                               "X70. Y0 K0\nK1.\nK1.\nK1.\nK1.\n";

TEST(DumpCheck, NurbsLengthTimeAndControlPointExtents) {
  CurveCheck c;
  // Order 4 along X 40 to 70: 30 mm of feed at 10 mm/s, a move standing alone (3 s). The
  // blocks after it are no curve again: X80. is a rapid, as in the runs, and so the dwell.
  auto v = c.check("G00 X40. Y0 Z-1.\nG6.2 X40. Y0 Z-1. K0 F600\nX50. K0\nX60. K0\nX70. K0\n"
                   "K1.\nK1.\nK1.\nK1.\nX80.\nG04 P1.\n");
  EXPECT_EQ(v.at("NcStatus.error_code"), 0);
  EXPECT_NEAR(v.at("CheckResults.feed_length"), 30.0, 1e-4);
  EXPECT_NEAR(v.at("CheckResults.g00_length"), std::sqrt(40.0 * 40.0 + 1.0) + 10.0, 1e-4);
  EXPECT_NEAR(v.at("CheckResults.g00_time"),
              trapezoid(40, 10, 100, 10, 0.1) + trapezoid(10, 10, 100, 10, 0.1) + 1.0, 1e-5);
  EXPECT_NEAR(v.at("CheckResults.cut_length"), 30.0, 1e-4);
  EXPECT_NEAR(v.at("CheckResults.feed_time"), 3.0, 1e-5);
  EXPECT_NEAR(v.at("CheckResults.tool_cut_length[0]"), 30.0, 1e-4);
  EXPECT_NEAR(v.at("CheckResults.max_feed"), 600.0, 1e-9);

  // The tool tip of every control point: shift, length offset and G54.
  v = c.check("G54 G00 G43 H01 X40. Y0 Z5.\n" + std::string(kBulge));
  EXPECT_EQ(v.at("NcStatus.error_code"), 0);
  expect_point(v, "cut_max", 170, 62, -13.5);
  expect_point(v, "cut_min", 140, 38, -13.5);
  expect_point(v, "max", 170, 62, 5 + 10 - 2.5 - 20);  // the rapid's end is higher
  expect_point(v, "min", 140, 38, -13.5);
}

TEST(DumpCheck, NurbsExtentsUnderARotationAreTheTurnedControlPoints) {
  CurveCheck c;
  // G68 by 90 degrees: (x, y) becomes (-y, x); the control points turned once.
  const std::string program = "G54 G00 G43 H01 X0 Y40. Z5.\nG17 G68 X0 Y0 R90.\n" +
                              std::string(kBulge) + "G69\n";
  auto v = c.check(program);
  EXPECT_EQ(v.at("NcStatus.error_code"), 0);
  expect_point(v, "cut_max", 100 + 12, 50 + 70, -13.5);
  expect_point(v, "cut_min", 100 - 12, 50 + 40, -13.5);
  // The last control point is the end of the last chord the runs cut.
  ProgramResult moves = run_program(QUARVE_DUMP, {"moves", "check.ini", "t.nc"}, c.dir.path);
  ASSERT_EQ(moves.exit_code, 0) << moves.err;
  const size_t at = moves.out.rfind("\n  S ");
  ASSERT_NE(at, std::string::npos) << moves.out;
  std::istringstream last(moves.out.substr(at + 5));
  int span = 0;
  double u = 0, x = 0, y = 0, z = 0;
  last >> span >> u >> x >> y >> z;
  EXPECT_NEAR(u, 1.0, 1e-12);
  EXPECT_NEAR(x, 0.0, 1e-6);
  EXPECT_NEAR(y + 50, v.at("CheckResults.cut_max[1]"), 1e-4);
  EXPECT_NEAR(z - 2.5 - 20, -13.5, 1e-6);
}

// The square of radius-compensation fixtures with a G39 arc of radius 5 at three corners:
// four sides of 50, the start-up and the cancel of 25 each, and three quarter circles,
// with and without the look-ahead buffer.
TEST(DumpCheck, CornerArcsOfTheLookAheadHaveTheirOwnRadius) {
  TempDir dir;
  std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/comp", dir.path,
                        std::filesystem::copy_options::recursive);
  const double expected = 6 * 50.0 - 50.0 + 3 * 2.5 * M_PI;
  std::map<std::string, double> times;
  for (const char* ini : {"quarve.ini", "pre_read.ini"}) {
    SCOPED_TRACE(ini);
    ProgramResult r = run_program(QUARVE_DUMP, {"check", ini, "corner_arc.nc"}, dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto values = parse(r.out);
    EXPECT_EQ(values.at("NcStatus.error_code"), 0);
    EXPECT_NEAR(values.at("CheckResults.feed_length"), expected, 1e-3);
    times[ini] = values.at("CheckResults.feed_time");
  }
  EXPECT_EQ(times["quarve.ini"], times["pre_read.ini"]);
}

TEST(DumpCheck, PrintsTheSetEntriesAndTheErrorLast) {
  TempDir dir;
  std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/check", dir.path,
                        std::filesystem::copy_options::recursive);
  dir.write("t.nc", "%\nG90 G01 X10. F100 D12\nT3 M6\nM30\n%\n");
  ProgramResult r = run_program(QUARVE_DUMP, {"check", "check.ini", "t.nc"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\nCheckResults.d_used[12]=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCheckResults.m_seen[6]=1\nCheckResults.m_seen[30]=1\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nToolTable.used_flags[3]=1\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nCheckResults.line_count=5\n"), std::string::npos);
  EXPECT_EQ(r.out.find("d_used[1]="), std::string::npos);  // only the entries that are 1
  EXPECT_EQ(r.out.find("tools[2]"), std::string::npos);    // slots below tool_count
  EXPECT_TRUE(r.out.size() > 22 &&
              r.out.compare(r.out.size() - 22, 22, "NcStatus.error_code=0\n") == 0)
      << r.out;

  ProgramResult bad = run_program(QUARVE_DUMP, {"check", "check.ini"}, dir.path);
  EXPECT_EQ(bad.exit_code, 1);
}

}  // namespace
