// The corpus program (flower_mold_mm.nc beside the project, or in QUARVE_CORPUS_DIR; skipped
// without it) cut at 0.02 mm with its Ø1 flat end mill through `quarve-dump cut`, classic and
// fast, against an envelope worked out here from the program text alone: every G0/G1 segment
// sweeps the mill's flat disc, and a node's envelope height is the lowest tip height at
// which the disc covers it anywhere along any segment (exact for a flat end: the segment's
// stretch within the radius of the node is an interval, and the tip height is linear along
// it). Neither grid lies below the envelope (or the uncut top) anywhere; and each lies on
// it within a sub-step's rise wherever the disc, a little narrower, covers the node, so a
// grid left uncut cannot pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTimeLimitSeconds = 600;
constexpr double kBox[6] = {-3.93, -3.93, -9.95, 61.08, 61.05, 0.0};
constexpr double kPitch = 0.02;
constexpr double kRadius = 0.5;     // the Ø1 flat end mill
constexpr double kStart[3] = {0.0, 0.0, 100.0};  // the example INI's CONTROL POINT
// Against the rounding of a node's distance at the rim and of the heights to single
// precision.
constexpr double kRim = 1e-6, kHeight = 1e-4;
// The covered check: a disc narrower by kInner is within the radius of a sub-step position
// 0.02 mm apart everywhere along a segment, whose tip lies at most one step's rise above
// the segment's lowest point there.
constexpr double kInner = 2e-3, kRise = kPitch + 5e-4;

std::string corpus_program() {
  const char* dir = std::getenv("QUARVE_CORPUS_DIR");
  return std::string(dir && *dir ? dir : QUARVE_SOURCE_DIR "/../shared/corpus") +
         "/flower_mold_mm.nc";
}

struct Point {
  double x, y, z;
};

// The program's path from the start point: G0/G1 in absolute millimetres, X, Y, Z modal.
// False (with the reason) on a word this reading does not follow.
bool read_path(const std::string& path, std::vector<Point>& points, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "cannot read " + path;
    return false;
  }
  Point p{kStart[0], kStart[1], kStart[2]};
  points.assign(1, p);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    bool moved = false;
    for (size_t i = 0; i < line.size();) {
      const char c = char(std::toupper(static_cast<unsigned char>(line[i])));
      if (c == '(') {
        const size_t close = line.find(')', i);
        i = close == std::string::npos ? line.size() : close + 1;
        continue;
      }
      if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      // Decimal only ("G0X1." is G0 then X1., not a hexadecimal number).
      double v = 0.0;
      const char* text = line.data() + i + 1;
      const auto [end, error] = std::from_chars(text, line.data() + line.size(), v);
      const size_t next = size_t(end - line.data());
      if (error != std::errc() || next == i + 1) {
        why = "line " + std::to_string(number) + ": a word without a value";
        return false;
      }
      if (c == 'X' || c == 'Y' || c == 'Z') {
        (c == 'X' ? p.x : c == 'Y' ? p.y : p.z) = v;
        moved = true;
      } else if (c == 'G' && v != 0 && v != 1 && v != 90 && v != 21) {
        why = "line " + std::to_string(number) + ": G" + std::to_string(v) + " is not read here";
        return false;
      }
      i = next;
    }
    if (moved) points.push_back(p);
  }
  return true;
}

struct Grid {
  int nx = 0, ny = 0;
  double pitch = 0.0, x0 = 0.0, y0 = 0.0;
  std::vector<float> heights;
};

// quarve-dump cut's grid file: "nx ny pitch x0 y0\n", then nx * ny float32 heights.
bool read_grid(const std::string& path, Grid& g) {
  std::ifstream in(path, std::ios::binary);
  std::string head;
  if (!std::getline(in, head)) return false;
  std::istringstream h(head);
  if (!(h >> g.nx >> g.ny >> g.pitch >> g.x0 >> g.y0) || g.nx <= 0 || g.ny <= 0 ||
      int64_t(g.nx) * g.ny > 100000000)
    return false;
  g.heights.resize(size_t(g.nx) * size_t(g.ny));
  in.read(reinterpret_cast<char*>(g.heights.data()), std::streamsize(g.heights.size() * 4));
  return size_t(in.gcount()) == g.heights.size() * 4;
}

// Lowers env (over the grid's nodes) by the disc of radius r swept along a -> b.
void sweep(const Grid& g, const Point& a, const Point& b, double r, std::vector<double>& env) {
  if (std::min(a.z, b.z) > kBox[5]) return;
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double aa = dx * dx + dy * dy, r2 = r * r;
  const int c0 = std::max(0, int(std::floor((std::min(a.x, b.x) - r - g.x0) / g.pitch)));
  const int c1 = std::min(g.nx - 1, int(std::ceil((std::max(a.x, b.x) + r - g.x0) / g.pitch)));
  const int r0 = std::max(0, int(std::floor((std::min(a.y, b.y) - r - g.y0) / g.pitch)));
  const int r1 = std::min(g.ny - 1, int(std::ceil((std::max(a.y, b.y) + r - g.y0) / g.pitch)));
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) {
      const double qx = a.x - (g.x0 + col * g.pitch), qy = a.y - (g.y0 + row * g.pitch);
      const double cc = qx * qx + qy * qy - r2;
      double low;
      if (aa == 0.0) {  // a plunge or a standing point
        if (cc > 0.0) continue;
        low = std::min(a.z, b.z);
      } else {
        // |q + t d|^2 <= r^2 for t in [t0, t1] within [0, 1]; the height is linear in t.
        const double bb = 2.0 * (qx * dx + qy * dy), disc = bb * bb - 4.0 * aa * cc;
        if (disc < 0.0) continue;
        const double root = std::sqrt(disc);
        const double t0 = std::max(0.0, (-bb - root) / (2.0 * aa));
        const double t1 = std::min(1.0, (-bb + root) / (2.0 * aa));
        if (t0 > t1) continue;
        low = a.z + dz * (dz > 0.0 ? t0 : t1);
      }
      double& e = env[size_t(row) * size_t(g.nx) + size_t(col)];
      e = std::min(e, low);
    }
}

TEST(CorpusEnvelope, NeitherRunCutsBelowTheSweptDiscAt0_02mm) {
  if (!std::filesystem::exists(corpus_program())) GTEST_SKIP() << "no corpus";
  std::vector<Point> path;
  std::string why;
  ASSERT_TRUE(read_path(corpus_program(), path, why)) << why;

  std::vector<double> outer, inner;  // the envelopes of the disc, wider and narrower
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "classic");
    TempDir dir;
    for (const auto& e : std::filesystem::directory_iterator(QUARVE_SOURCE_DIR "/examples"))
      std::filesystem::copy_file(e.path(), dir.file(e.path().filename().string()));
    dir.write("atc.ttl", "I 1\nMAGAZINE 1 FLAT 1,10 \"FLAT D1\"\n  LENGTH 30\n");
    std::filesystem::copy_file(corpus_program(), dir.file("job.nc"));
    std::vector<std::string> args{"cut"};
    if (fast) args.push_back("--fast");
    args.insert(args.end(), {"quarve.ini", "job.nc"});
    for (double v : kBox) {
      std::ostringstream s;
      s.precision(17);
      s << v;
      args.push_back(s.str());
    }
    args.insert(args.end(), {"0.02", "grid.bin"});
    const ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, kTimeLimitSeconds);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_NE(r.out.find("end_reason=0"), std::string::npos) << r.out;
    Grid g;
    ASSERT_TRUE(read_grid(dir.file("grid.bin"), g));
    ASSERT_NEAR(g.pitch, kPitch, 1e-12);
    if (outer.empty()) {
      outer.assign(g.heights.size(), kBox[5]);
      inner.assign(g.heights.size(), kBox[5]);
      for (size_t k = 1; k < path.size(); ++k) {
        sweep(g, path[k - 1], path[k], kRadius + kRim, outer);
        sweep(g, path[k - 1], path[k], kRadius - kInner, inner);
      }
    }
    ASSERT_EQ(g.heights.size(), outer.size());
    int64_t below = 0, uncovered = 0, covered = 0;
    double lowest = 0.0, highest = 0.0;
    size_t first_bad = 0;
    for (size_t i = 0; i < g.heights.size(); ++i) {
      const double h = g.heights[i];
      const double under = outer[i] - h;
      if (under > kHeight && below++ == 0) first_bad = i;
      lowest = std::max(lowest, under);
      if (inner[i] < kBox[5] - kHeight) {
        ++covered;
        highest = std::max(highest, h - inner[i]);
        if (h > inner[i] + kRise + kHeight) ++uncovered;
      }
    }
    EXPECT_EQ(below, 0) << "deepest " << lowest << " below the envelope; first at node "
                        << first_bad % size_t(g.nx) << "," << first_bad / size_t(g.nx) << ": "
                        << g.heights[first_bad] << " against " << outer[first_bad];
    EXPECT_EQ(uncovered, 0) << "highest " << highest << " above the narrower envelope";
    EXPECT_GT(covered, int64_t(g.heights.size()) / 2);
    // The figures of the run, for the test report.
    auto figure = [](double v) {
      std::ostringstream s;
      s.precision(3);
      s << v;
      return s.str();
    };
    RecordProperty(fast ? "fast_deepest_below" : "classic_deepest_below", figure(lowest));
    RecordProperty(fast ? "fast_highest_above" : "classic_highest_above", figure(highest));
  }
}

}  // namespace
