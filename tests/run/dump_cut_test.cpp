// Whole runs through `quarve-dump cut` on the fixtures of tests/fixtures/run/cut: the end
// reason, the pauses and messages it prints, the report files, and the grid checked against
// a brute-force envelope of the tool paths, coded here from the NC programs by hand. Every
// node must lie between the envelope of the continuous path (dense samples) and the
// envelope at the sub-step points the run divides each move into (with the sweep of
// axis-parallel steps, which the kernel makes itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using std::numbers::pi;
constexpr double kMovePitch = 0.5;  // PITCH(MOVE) of the fixtures' INI files

// The work of every case: 0 0 -10 30 20 0 at pitch 0.5, 61 x 41 nodes, top 0.
const std::vector<std::string> kBox = {"0", "0", "-10", "30", "20", "0", "0.5"};
constexpr int kNx = 61, kNy = 41;
constexpr double kPitch = 0.5, kTop = 0.0;
constexpr int kTimeLimitSeconds = 30;  // a run that has not ended by then hangs

struct Cutter {
  double radius;
  bool ball;
};
constexpr Cutter kFlatD6{3.0, false}, kBallD8{4.0, true};

// The underside above the tip at a distance from the axis; +inf beyond the radius.
double tool_height(const Cutter& t, double rho) {
  if (rho > t.radius) return kInf;
  return t.ball ? t.radius - std::sqrt(t.radius * t.radius - rho * rho) : 0.0;
}

struct P3 {
  double x, y, z;
};

// One cutting move as the program gives it: a line, or an arc in the XY plane (centre,
// radius, start angle, signed sweep, Z from start to end).
struct Move {
  Cutter tool;
  bool arc = false;
  P3 a{}, b{};
  double cx = 0, cy = 0, r = 0, angle0 = 0, sweep = 0;
  bool stop_at_first_touch = false;  // the run ends at the first sub-step that cuts
  bool bezier = false;  // a cubic curve through the control points c (a NURBS block)
  P3 c[4] = {};

  P3 at(double t) const {
    if (bezier) {
      const double w[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t),
                           3 * t * t * (1 - t), t * t * t};
      P3 p{0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        p.x += w[i] * c[i].x;
        p.y += w[i] * c[i].y;
        p.z += w[i] * c[i].z;
      }
      return p;
    }
    if (!arc) return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    const double angle = angle0 + t * sweep;
    return {cx + r * std::cos(angle), cy + r * std::sin(angle), a.z + t * (b.z - a.z)};
  }
  // Ten chords at even parameters: the length a curve span is divided by.
  double chord_length() const {
    double l = 0;
    for (int i = 1; i <= 10; ++i) {
      const P3 p = at((i - 1) / 10.0), q = at(i / 10.0);
      l += std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
    }
    return l;
  }
  // Sub-steps: a line or arc by its length, a curve span trunc(L / pitch) + 1.
  int steps() const {
    if (bezier) return int(std::trunc(chord_length() / kMovePitch)) + 1;
    return int(std::ceil(length() / kMovePitch));
  }
  double length() const {
    if (bezier) return 1.1 * chord_length();  // enough for the dense samples
    if (!arc) return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    return std::hypot(std::abs(sweep) * r, b.z - a.z);
  }
  // A straight step along X or Y alone: the kernel sweeps the tool along it.
  bool axis_parallel() const { return !arc && a.z == b.z && ((a.x == b.x) != (a.y == b.y)); }
};

Move line(const Cutter& t, P3 a, P3 b) {
  Move m;
  m.tool = t;
  m.a = a;
  m.b = b;
  return m;
}

Move arc(const Cutter& t, double cx, double cy, double r, double deg0, double sweep_deg,
         double z0, double z1) {
  Move m;
  m.tool = t;
  m.arc = true;
  m.cx = cx, m.cy = cy, m.r = r;
  m.angle0 = deg0 * pi / 180.0;
  m.sweep = sweep_deg * pi / 180.0;
  m.a = {0, 0, z0};
  m.b = {0, 0, z1};
  return m;
}

double node_x(int c) { return c * kPitch; }
double node_y(int r) { return r * kPitch; }

// The lowest tool over every node with the tool at p.
void stamp(std::vector<double>& env, const Cutter& t, const P3& p) {
  for (int r = 0; r < kNy; ++r)
    for (int c = 0; c < kNx; ++c) {
      const double h = p.z + tool_height(t, std::hypot(node_x(c) - p.x, node_y(r) - p.y));
      double& e = env[size_t(r) * kNx + size_t(c)];
      if (h < e) e = h;
    }
}

// The tool swept along a straight step in the plane: the nearest point of the step.
void sweep_step(std::vector<double>& env, const Cutter& t, const P3& p, const P3& q) {
  const double dx = q.x - p.x, dy = q.y - p.y, len2 = dx * dx + dy * dy;
  for (int r = 0; r < kNy; ++r)
    for (int c = 0; c < kNx; ++c) {
      const double X = node_x(c), Y = node_y(r);
      const double u = std::clamp(((X - p.x) * dx + (Y - p.y) * dy) / len2, 0.0, 1.0);
      const double h = p.z + tool_height(t, std::hypot(X - p.x - u * dx, Y - p.y - u * dy));
      double& e = env[size_t(r) * kNx + size_t(c)];
      if (h < e) e = h;
    }
}

// The two envelopes of a path, and a check that no sub-step point has a node within 1e-6
// of a flat tool's edge (where rounding could decide either way).
struct Envelopes {
  std::vector<double> points, continuous;
  int nodes_near_edge = 0;
};

Envelopes envelopes(const std::vector<Move>& path) {
  Envelopes e;
  e.points.assign(size_t(kNx) * kNy, kInf);
  for (const Move& m : path) {
    const int n = m.steps();
    P3 previous = m.at(0.0);
    for (int i = 1; i <= n; ++i) {
      const P3 p = m.at(double(i) / n);
      std::vector<double> before = e.points;
      stamp(e.points, m.tool, p);
      if (m.axis_parallel()) sweep_step(e.points, m.tool, previous, p);
      for (int r = 0; r < kNy; ++r)
        for (int c = 0; c < kNx; ++c) {
          const double rho = std::hypot(node_x(c) - p.x, node_y(r) - p.y);
          const double swept = m.axis_parallel() ? std::abs(m.a.x == m.b.x ? node_x(c) - p.x
                                                                          : node_y(r) - p.y)
                                                 : kInf;
          if (!m.tool.ball && (std::abs(rho - m.tool.radius) < 1e-6 ||
                               std::abs(swept - m.tool.radius) < 1e-6))
            ++e.nodes_near_edge;
        }
      previous = p;
      if (m.stop_at_first_touch) {
        bool cut = false;
        for (size_t k = 0; k < before.size(); ++k)
          cut = cut || (std::min(e.points[k], kTop) < std::min(before[k], kTop));
        if (cut) break;
      }
    }
  }
  // The continuous path: dense samples, and the sub-step envelope itself (the samples
  // need not fall on the sub-step points).
  e.continuous = e.points;
  for (const Move& m : path) {
    if (m.stop_at_first_touch) continue;  // only the part before the stop counts
    const int samples = int(std::ceil(m.length() / 0.01));
    for (int j = 0; j <= samples; ++j) stamp(e.continuous, m.tool, m.at(double(j) / samples));
  }
  return e;
}

struct Grid {
  int nx = 0, ny = 0;
  double pitch = 0, x0 = 0, y0 = 0;
  std::vector<float> heights;
  std::string bytes;
};

bool read_grid(const std::string& bytes, Grid& g) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  std::istringstream header(bytes.substr(0, nl));
  if (!(header >> g.nx >> g.ny >> g.pitch >> g.x0 >> g.y0)) return false;
  const size_t count = size_t(g.nx) * size_t(g.ny);
  if (bytes.size() != nl + 1 + 4 * count) return false;
  g.heights.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + nl + 1 + 4 * i);
    const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                          uint32_t(b[3]) << 24;
    std::memcpy(&g.heights[i], &bits, 4);
  }
  g.bytes = bytes;
  return true;
}

struct CutRun {
  ProgramResult result;
  std::vector<std::string> lines;
  Grid grid;
  bool grid_ok = false;
};

class DumpCutTest : public ::testing::Test {
 protected:
  TempDir dir;

  void SetUp() override {
    const std::filesystem::path fixtures = std::string(QUARVE_FIXTURES) + "/run/cut";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
      std::filesystem::copy_file(entry.path(), dir.path + entry.path().filename().string());
  }

  CutRun cut(const std::string& ini, const std::string& nc) {
    CutRun run;
    std::vector<std::string> args = {"cut", ini, nc};
    args.insert(args.end(), kBox.begin(), kBox.end());
    args.push_back("out.grid");
    run.result = run_program(QUARVE_DUMP, args, dir.path, kTimeLimitSeconds);
    EXPECT_FALSE(run.result.timed_out) << nc << " with " << ini << " did not end";
    std::istringstream out(run.result.out);
    for (std::string l; std::getline(out, l);) run.lines.push_back(l);
    run.grid_ok = read_grid(dir.read("out.grid"), run.grid);
    return run;
  }

  static int count_prefix(const CutRun& run, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : run.lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  // Every node between the two envelopes of the path (both capped at the top).
  static void expect_between_envelopes(const Grid& g, const std::vector<Move>& path,
                                       const std::string& what) {
    ASSERT_EQ(g.nx, kNx);
    ASSERT_EQ(g.ny, kNy);
    EXPECT_EQ(g.pitch, kPitch);
    EXPECT_EQ(g.x0, 0.0);
    EXPECT_EQ(g.y0, 0.0);
    const Envelopes e = envelopes(path);
    ASSERT_EQ(e.nodes_near_edge, 0) << what << ": the fixture puts a node on a tool edge";
    int bad = 0, cut = 0;
    for (int r = 0; r < kNy; ++r)
      for (int c = 0; c < kNx; ++c) {
        const size_t k = size_t(r) * kNx + size_t(c);
        const double low = std::min(e.continuous[k], kTop), high = std::min(e.points[k], kTop);
        const double h = g.heights[k];
        cut += h < kTop;
        if (h < low - 1e-4 || h > high + 1e-4) {
          if (++bad <= 5)
            ADD_FAILURE() << what << ": node (" << c << ", " << r << ") at " << h
                          << ", envelopes " << low << " .. " << high;
        }
      }
    EXPECT_EQ(bad, 0) << what;
    EXPECT_GT(cut, 0) << what << ": nothing was cut";
  }
};

// The slot fixture: a plunge off the grid, +X at Z-1.2, a diagonal off the grid.
std::vector<Move> slot_path() {
  return {line(kFlatD6, {-4.1, 6.3, 5.0}, {-4.1, 6.3, -1.2}),
          line(kFlatD6, {-4.1, 6.3, -1.2}, {24.2, 6.3, -1.2}),
          line(kFlatD6, {24.2, 6.3, -1.2}, {31.6, 18.7, -1.2})};
}

// The path of each fixture program, coded by hand from the program; empty where the grid
// is not checked (holder.nc ends at the holder's first contact).
std::map<std::string, std::vector<Move>> fixture_paths() {
  return {
      {"slot", slot_path()},
      {"pocket",
       {line(kBallD8, {15.3, 10.2, 3.0}, {15.3, 10.2, 0.4}),
        arc(kBallD8, 10.3, 10.2, 5.0, 0.0, 360.0, 0.4, -1.6),
        arc(kBallD8, 10.3, 10.2, 5.0, 0.0, -90.0, -1.6, -1.6),
        arc(kBallD8, 10.3, 10.2, 5.0, -90.0, 270.0, -1.6, -1.6)}},
      {"tool_change",
       {line(kFlatD6, {5.3, -4.2, 5.0}, {5.3, -4.2, -0.8}),
        line(kFlatD6, {5.3, -4.2, -0.8}, {5.3, 24.1, -0.8}),
        line(kBallD8, {27.7, 13.6, 5.0}, {27.7, 13.6, -2.1}),
        line(kBallD8, {27.7, 13.6, -2.1}, {-3.4, 13.6, -2.1})}},
      {"rapid",
       {line(kFlatD6, {-10.2, 10.1, 5.0}, {-10.2, 10.1, -2.0}), [] {
          Move m = line(kFlatD6, {-10.2, 10.1, -2.0}, {25.0, 10.1, -2.0});
          m.stop_at_first_touch = true;
          return m;
        }()}},
      {"holder", {}},
      {"edge",
       {line(kFlatD6, {-5.2, 10.3, 3.0}, {-5.2, 10.3, -3.0}), [] {
          Move m = line(kFlatD6, {-5.2, 10.3, -3.0}, {10.0, 10.3, -3.0});
          m.stop_at_first_touch = true;
          return m;
        }()}},
      {"rapid_pause",
       {line(kFlatD6, {-3.7, 10.1, 5.0}, {-3.7, 10.1, -1.0}),
        line(kFlatD6, {-3.7, 10.1, -1.0}, {1.3, 10.1, -1.0})}},
      // An S curve at Z-1 (one Bezier span): the tool stops at its samples.
      {"s_curve",
       {line(kFlatD6, {3.13, 5.27, 5.0}, {3.13, 5.27, -1.0}), [] {
          Move curve;
          curve.tool = kFlatD6;
          curve.bezier = true;
          curve.c[0] = {3.13, 5.27, -1.0};
          curve.c[1] = {25.31, 5.23, -1.0};
          curve.c[2] = {4.93, 15.11, -1.0};
          curve.c[3] = {27.17, 15.13, -1.0};
          return curve;
        }()}},
  };
}

// Every program of the folder (README.txt there): its INI and NC from <program>.args, else
// base.ini; what the probe prints equals <program>.out (pauses, the end message, the alarm
// line and the end reason); "interference.txt" equals <program>.interference.golden where
// that exists and is not written otherwise; the grid lies between the envelopes.
TEST_F(DumpCutTest, FixturesEndAsTheirOutputSaysAndCutTheirEnvelopes) {
  const std::map<std::string, std::vector<Move>> paths = fixture_paths();
  std::vector<std::string> programs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().extension() == ".nc") programs.push_back(entry.path().stem().string());
  std::sort(programs.begin(), programs.end());
  EXPECT_FALSE(programs.empty());  // the folder was found
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::string ini = "base.ini", nc = program + ".nc";
    if (std::filesystem::exists(dir.file(program + ".args"))) {
      std::istringstream args(dir.read(program + ".args"));
      args >> ini >> nc;
    }
    CutRun run = cut(ini, nc);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, dir.read(program + ".out"));
    const std::string report = program + ".interference.golden";
    if (std::filesystem::exists(dir.file(report)))
      EXPECT_EQ(dir.read("interference.txt"), dir.read(report));
    else
      EXPECT_FALSE(std::filesystem::exists(dir.file("interference.txt")));
    std::filesystem::remove(dir.file("interference.txt"));
    ASSERT_TRUE(run.grid_ok);
    const auto path = paths.find(program);
    ASSERT_NE(path, paths.end()) << "no path coded for the program";
    if (!path->second.empty()) expect_between_envelopes(run.grid, path->second, program);
  }
}

TEST_F(DumpCutTest, SlicedCuttingGivesTheSameGrid) {
  for (const char* nc : {"slot.nc", "pocket.nc", "tool_change.nc"}) {
    SCOPED_TRACE(nc);
    CutRun one = cut("base.ini", nc);
    ASSERT_TRUE(one.grid_ok);
    CutRun three = cut("threads.ini", nc);
    ASSERT_TRUE(three.grid_ok);
    EXPECT_EQ(three.lines.back(), "end_reason=0");
    EXPECT_TRUE(one.grid.bytes == three.grid.bytes);
  }
}

// The block report of rapid_pause.nc (checked with the fixtures above) stays as it was when
// "interference2.txt" is present: the sub-steps are recorded there instead.
TEST_F(DumpCutTest, RapidIntoMaterialInPauseModeReportsSubStepsWhenAsked) {
  CutRun run = cut("pause.ini", "rapid_pause.nc");
  EXPECT_EQ(dir.read("interference.txt"), dir.read("rapid_pause.interference.golden"));
  const std::string block_report = dir.read("interference.txt");
  dir.write("interference2.txt", "left from an earlier run\n");
  run = cut("pause.ini", "rapid_pause.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"PAUSE 6 at 1.3 10.1 -1", "end_reason=0"}));
  EXPECT_EQ(dir.read("interference2.txt"), dir.read("rapid_pause.interference2.golden"));
  EXPECT_EQ(dir.read("interference.txt"), block_report);
}

// One canned-cycle block with a repeat count against the same holes written absolute, one
// block a hole. Both start at (5, 10, 5), the initial level; the holes lie at X10, X15,
// X20 (as many as the block makes), Y10, R level r, bottom r - 3.
struct CycleCase {
  const char* name;
  const char* cycle;    // "G81" or "G83 Q1."
  int l;                // the L word
  bool incremental;     // G91 (holes L times 5 apart) or G90 (one hole whatever L)
  double r;             // the R level
};

std::string fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

int holes_of(const CycleCase& c) { return c.l == 0 ? 0 : c.incremental ? c.l : 1; }

// The tail after the cycle: 0 "G80, M30, %", 1 "M00" before it, 2 nothing (no "%").
std::string cycle_program(const CycleCase& c, int tail) {
  std::string p = "%\nT1 M06\nG90 G00 X5. Y10. Z5.\n";
  const std::string r = fixed1(c.r), depth = fixed1(c.r - 3.0);
  if (c.incremental)
    p += "G91 G98 " + std::string(c.cycle) + " X5. Z-3. R" + fixed1(c.r - 5.0) + " F100 L" +
         std::to_string(c.l);
  else
    p += "G90 G98 " + std::string(c.cycle) + " X10. Z" + depth + " R" + r + " F100 L" +
         std::to_string(c.l);
  if (tail == 1) p += "\nM00";
  if (tail != 2) p += "\nG90 G80 G00 Z5.\nM30\n%";
  return p + "\n";
}

std::string absolute_program(const CycleCase& c, int tail) {
  std::string p = "%\nT1 M06\nG90 G00 X5. Y10. Z5.\n";
  const int holes = holes_of(c);
  if (holes == 0) p += "G00 X10.";
  for (int h = 0; h < holes; ++h)
    p += h == 0 ? "G90 G98 " + std::string(c.cycle) + " X10. Z" + fixed1(c.r - 3.0) + " R" +
                      fixed1(c.r) + " F100"
                : "\nX" + std::to_string(10 + 5 * h) + ".";
  if (tail == 1) p += "\nM00";
  if (tail != 2) p += "\nG90 G80 G00 Z5.\nM30\n%";
  return p + "\n";
}

// The INI files of a stop option ("" none) and an INTERFERENCE setting.
std::string cycle_ini(const TempDir& dir, const std::string& stop, const std::string& mode) {
  const std::string name = "cycle_" + (stop.empty() ? "none" : stop) + "_" + mode;
  std::string ctl = dir.read("run.ctl");
  if (!stop.empty()) ctl += "STOP OPTION= " + stop + "\n";
  dir.write(name + ".ctl", ctl);
  std::string ini = dir.read(mode == "STOP" ? "pause.ini" : "base.ini");
  ini.replace(ini.find("run.ctl"), 7, name + ".ctl");
  dir.write(name + ".ini", ini);
  return name + ".ini";
}

// The "PAUSE" lines of a run.
std::vector<std::string> pauses_of(const std::vector<std::string>& lines) {
  std::vector<std::string> p;
  for (const std::string& l : lines)
    if (l.rfind("PAUSE", 0) == 0) p.push_back(l);
  return p;
}

TEST_F(DumpCutTest, RepeatedCycleBlocksRunAsOneBlock) {
  const CycleCase cases[] = {
      {"G91 G81 L1", "G81", 1, true, 2.0},    {"G91 G81 L3", "G81", 3, true, 2.0},
      {"G91 G81 L0", "G81", 0, true, 2.0},    {"G90 G81 L3", "G81", 3, false, 2.0},
      {"G91 G83 L1", "G83 Q1.", 1, true, 2.0}, {"G91 G83 L3", "G83 Q1.", 3, true, 2.0},
      {"G90 G83 L3", "G83 Q1.", 3, false, 2.0},
      // The R level in the material: every hole's rapid down to it interferes.
      {"G91 G81 L3 into the work", "G81", 3, true, -1.0},
      {"G91 G83 L3 into the work", "G83 Q1.", 3, true, -1.0},
  };
  for (const char* stop : {"", "NORMAL", "SINGLE"})
    for (const char* mode : {"YES", "STOP"}) {
      const std::string ini = cycle_ini(dir, stop, mode);
      for (const CycleCase& c : cases)
        for (int tail = 0; tail < 3; ++tail) {
          SCOPED_TRACE(std::string(c.name) + ", STOP OPTION " + stop + ", INTERFERENCE " +
                       mode + ", tail " + std::to_string(tail));
          std::filesystem::remove(dir.file("interference.txt"));
          dir.write("block.nc", cycle_program(c, tail));
          CutRun block = cut(ini, "block.nc");
          const bool reported = std::filesystem::exists(dir.file("interference.txt"));
          const std::string report = reported ? dir.read("interference.txt") : "";
          std::filesystem::remove(dir.file("interference.txt"));
          dir.write("holes.nc", absolute_program(c, tail));
          CutRun holes = cut(ini, "holes.nc");
          ASSERT_FALSE(block.result.timed_out);
          ASSERT_FALSE(holes.lines.empty());
          ASSERT_FALSE(block.lines.empty());
          EXPECT_EQ(block.lines.back(), holes.lines.back());
          ASSERT_TRUE(block.grid_ok && holes.grid_ok);
          EXPECT_TRUE(block.grid.bytes == holes.grid.bytes) << "the grids differ";

          // A park comes only after the block's last hole: never with the tool over an
          // earlier hole, and in single-block mode once for the block where the absolute
          // form parks once a hole.
          const int n = holes_of(c);
          const std::string last_hole = " at " + std::to_string(10 + 5 * (n - 1)) + " 10 ";
          const std::vector<std::string> block_pauses = pauses_of(block.lines),
                                         hole_pauses = pauses_of(holes.lines);
          for (const std::string& p : block_pauses) {
            for (int h = 0; h + 1 < n; ++h) {
              EXPECT_EQ(p.find(" at " + std::to_string(10 + 5 * h) + " 10 "), std::string::npos)
                  << p;
            }
          }
          const bool ended_well = block.lines.back() == "end_reason=0";
          if (n > 1 && std::string(stop) == "SINGLE" && ended_well) {
            EXPECT_EQ(block_pauses.size() + size_t(n - 1), hole_pauses.size());
          }
          if (n > 0 && std::string(mode) == "STOP" && c.r < 0.0 && tail != 2) {
            // Every hole's rapid interferes: the run parks after the block, tool over the
            // last hole, whatever the stop option (a program that ends with the block just
            // ends).
            bool parked_after = false;
            for (const std::string& p : block_pauses)
              parked_after = parked_after || p.find(last_hole) != std::string::npos;
            EXPECT_TRUE(parked_after);
          }
          // "YES" ends the run at the first rapid into the work; "STOP" reports it, naming
          // the cycle's line (4) for every hole and no other line.
          if (c.r < 0.0 && n > 0 && std::string(mode) == "YES") {
            EXPECT_EQ(block.lines.back(), "end_reason=1");
          }
          if (c.r < 0.0 && n > 0 && std::string(mode) == "STOP") {
            EXPECT_TRUE(reported);
            std::istringstream lines(report);
            int named = 0;
            for (std::string l; std::getline(lines, l);) {
              if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
              ++named;
              EXPECT_EQ(l.rfind("4:G91", 0), 0u) << l;
            }
            EXPECT_GT(named, 0);
          } else {
            EXPECT_FALSE(reported) << report;
          }
        }
    }
}

// Tool t (limit.ttl) entering a 1 mm slot at Y<y> from the side, at F600 or as a rapid.
std::string side_entry(int t, bool rapid = false, const std::string& before = "",
                       const char* y = "10.") {
  return "%\n" + before + "T" + std::to_string(t) + " M06\nG00 X-6. Y" + y +
         " Z5.\nG00 Z-1.\n" + (rapid ? "G00" : "G01") + " X15. F600\nG00 Z5.\n";
}

// The records of a limit file: "<line>:X<x>Y<y>.000000Z-1.000000:<value>(A)" each, the
// line that of the cutting move.
int limit_records(const std::string& text, double low, double high, const char* line = "5",
                  const char* y = "10.000000") {
  std::istringstream in(text);
  int n = 0;
  for (std::string l; std::getline(in, l);) {
    if (l[0] == 'T') continue;
    EXPECT_EQ(l.rfind(std::string(line) + ":X", 0), 0u) << l;
    EXPECT_NE(l.find("Y" + std::string(y) + "Z-1.000000:"), std::string::npos) << l;
    EXPECT_EQ(l.substr(l.size() - 3), "(A)") << l;
    const double v = std::stod(l.substr(l.rfind(':') + 1));
    EXPECT_GT(v, 0.0) << l;
    EXPECT_LE(v, high) << l;
    n += v >= low;
  }
  return n;
}

TEST_F(DumpCutTest, LimitToolsEndTheRunOrRecordTheirOverruns) {
  // LIMIT 1: the run ends as too heavy cutting, the general class named.
  dir.write("limit.nc", side_entry(5) + "M30\n%\n");
  CutRun run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"message=工具が過負荷で破損しました(全面加工部)",
                                                 "ALARM 7 5", "end_reason=7"}));
  // The start tool (LIMITP 100) made "limitp.txt"; without an overrun it stays empty.
  EXPECT_EQ(dir.read("limitp.txt"), "");
  dir.write("limit.nc", side_entry(6) + "M30\n%\n");  // LIMIT 100
  run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"end_reason=0"}));
  EXPECT_EQ(dir.read("limitp.txt"), "");

  // LIMITP 1: records of about 6 mm² once the tool is in full, the run goes on.
  dir.write("limit.nc", side_entry(7) + "M30\n%\n");
  run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"end_reason=0"}));
  std::string text = dir.read("limitp.txt");
  EXPECT_EQ(text.rfind("T07\n", 0), 0u);
  EXPECT_GT(limit_records(text, 5.5, 6.5), 20);

  // A rapid into material ends the run as a rapid; no limit record.
  dir.write("limit.nc", side_entry(7, true) + "M30\n%\n");
  run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines.back(), "end_reason=1");
  EXPECT_EQ(dir.read("limitp.txt"), "T07\n");

  // LIMITP then LIMITSP 10 in a slot of its own (60 mm³/s at F600): both tools in the file
  // the run opened.
  dir.write("limit.nc", side_entry(7) + side_entry(8, false, "", "16.7").substr(2) + "M30\n%\n");
  run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"end_reason=0"}));
  text = dir.read("limitp.txt");
  const size_t second = text.find("T08\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_GT(limit_records(text.substr(0, second), 5.5, 6.5), 20);
  EXPECT_GT(limit_records(text.substr(second), 55.0, 65.0, "10", "16.700000"), 20);
  EXPECT_FALSE(std::filesystem::exists(dir.file("limitsp.txt")));

  // A folder in the way: no file, nothing left behind, the run ends normally.
  std::filesystem::remove(dir.file("limitp.txt"));
  std::filesystem::create_directory(dir.file("limitp.txt"));
  dir.write("limit.nc", side_entry(7) + "M30\n%\n");
  run = cut("limit.ini", "limit.nc");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"end_reason=0"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("limitp.txt")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << entry.path();
}

TEST_F(DumpCutTest, ALimitAlarmIsNoPauseWithTheSpindleCheckInItsPauseSetting) {
  // LIMIT 0.01 with the spindle stopped (M05) and "SPINDLE CHECK" pausing: the limit
  // alarm ends the run at once.
  dir.write("limit.nc", side_entry(10, false, "M05\n") + "M30\n%\n");
  CutRun run = cut("limit_spindle.ini", "limit.nc");
  EXPECT_EQ(count_prefix(run, "PAUSE"), 0);
  EXPECT_EQ(run.lines.back(), "end_reason=7");
}

TEST_F(DumpCutTest, BadArgumentsAndSetUpFail) {
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"cut"}},
      {{"cut", "base.ini", "slot.nc", "0", "0", "-10", "30", "20", "0", "0.5"}},
      {{"cut", "base.ini", "slot.nc", "0", "0", "-10", "30", "x20", "0", "0.5", "out.grid"}},
      {{"cut", "base.ini", "slot.nc", "0", "0", "-10", "30", "20", "0", "0", "out.grid"}},
      {{"cut", "none.ini", "slot.nc", "0", "0", "-10", "30", "20", "0", "0.5", "out.grid"}},
      {{"cut", "base.ini", "slot.nc", "0", "0", "-10", "30", "20", "0", "0.5", "no/such/g"}},
  };
  for (const Case& c : cases) {
    ProgramResult r = run_program(QUARVE_DUMP, c.args, dir.path);
    EXPECT_EQ(r.exit_code, 1) << c.args.size();
    EXPECT_NE(r.err.find("quarve-dump cut: "), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.grid")));
}

TEST_F(DumpCutTest, MissingNcFileIsARunWithItsMessage) {
  CutRun run = cut("base.ini", "gone.nc");
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"message=NCデータが存在しません",
                                                 "ALARM 201 0", "end_reason=201"}));
  ASSERT_TRUE(run.grid_ok);
  for (float h : run.grid.heights) EXPECT_EQ(h, 0.0f);
}

}  // namespace
