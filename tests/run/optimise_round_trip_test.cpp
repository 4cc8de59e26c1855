// The optimised NC program read back by our own interpreter: `quarve-dump cut --optimise`
// writes it, `quarve-dump moves` (same INI) reads the original and the output. The
// original's move ends must appear in order among the output's, and every point of the
// output's moves must lie within one unit of the original path, compared in machine
// coordinates (the original changes its work offset from G54 to G55 after its first
// moves; the output writes no offset words). With ESCAPE the output cuts a fresh work to
// the original's removed volume.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "records/nc_codes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using P3 = std::array<double, 3>;
constexpr int kDeadlineSeconds = 60;

// G92 at the start and after moves, lines, G17 and G18 arcs, a helix, a tool change, a
// canned cycle, ASYNC1 rapids (two axes of different distances), M and S words, and a
// work-offset change from G54 to G55 (memory offsets 0 and 3, 1, 0).
constexpr const char* kProgram =
    "%\n"
    "G92 X0 Y0 Z50.\n"                  // 2
    "G90 G54 G00 X2. Y2. Z5.\n"         // 3
    "S1000 M03\n"                       // 4
    "G01 Z-1. F300\n"                   // 5
    "X10. Y4.\n"                        // 6
    "G02 X14. Y8. I0 J4.\n"             // 7
    "G03 X10. Y12. I-4. J0\n"           // 8
    "G18 G02 X16. Z-1. I3. K-1.\n"      // 9
    "G17 G00 Z5.\n"                     // 10
    "X20. Y6.\n"                        // 11
    "G01 Z-0.5 F400\n"                  // 12
    "G03 X20. Y6. Z-2. I3. J0\n"        // 13
    "G00 Z5.\n"                         // 14
    "T02 M06\n"                         // 15
    "G81 X25. Y15. Z-2. R2. F200\n"     // 16
    "X27. Y16.\n"                       // 17
    "G80\n"                             // 18
    "G00 Z5.\n"                         // 19
    "G55 X20. Y12.\n"                   // 20
    "G01 Z-0.5 F300\n"                  // 21
    "X15.\n"                            // 22
    "G00 Z10.\n"                        // 23
    "G92 X0 Y0 Z10.\n"                  // 24
    "G01 X-2. Y-2. Z-0.5 F250\n"        // 25
    "G00 Z10.\n"                        // 26
    "M30\n"
    "%\n";
constexpr int kG55Line = 20, kSecondG92Line = 24;
constexpr P3 kG55Shift = {3.0, 1.0, 0.0};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error.
std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Writes all the input files of one job into the temporary folder. The unit is given as its
// denominator, so 1000 becomes UNIT= 1/1000, and move_pitch replaces the PITCH(MOVE) value of the
// fixture.
void make_job(const TempDir& dir, int unit, const char* decimal, const char* aircut,
              double move_pitch) {
  const std::string fixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";
  dir.write("atc.ttl", read_text(fixtures + "atc.ttl"));
  dir.write("run.mtl", read_text(fixtures + "run.mtl"));
  dir.write("run.ctl", "NAME(MAX20)= ROUND TRIP\nUNIT= 1/" + std::to_string(unit) +
                           "\nDECIMAL POINT= " + decimal +
                           "\nINITIAL PLANE= XY\nG00MODE= ASYNC1\nEOR= %\n"
                           "MEMORY G54= (0.0,0.0,0.0)\nMEMORY G55= (3.0,1.0,0.0)\n");
  std::string ini = read_text(fixtures + "base.ini");
  // Everything from [Sync] on is dropped, so that the [Optimize] section and a new [Sync] section
  // can be appended below without a second [Sync] in the file.
  ini = ini.substr(0, ini.find("[Sync]"));
  const std::string pitch = std::to_string(move_pitch);
  // The search needs this exact text in base.ini. Without it find gives npos and replace throws,
  // so the test stops instead of running at another pitch.
  const size_t at = ini.find("PITCH(MOVE)=0.5");
  ini.replace(at, std::strlen("PITCH(MOVE)=0.5"), "PITCH(MOVE)=" + pitch);
  dir.write("job.ini", ini + "[Optimize]\nOPT-NC=YES\nCUT-DATA=NO\nOPT-AIRCUT=" + aircut +
                           "\nOPT-CUT=OPTIMIZE\n[Sync]\nSYNC MODE=NO\n");
  dir.write("job.nc", kProgram);
}

// Runs in the job's folder, so the names of the INI, the program and the grid are relative to it.
// The pitch here is a command-line argument, separate from the PITCH(MOVE) that make_job puts in
// the INI.
ProgramResult cut(const TempDir& dir, const std::string& nc, const std::string& pitch,
                  const std::string& out, bool optimise) {
  std::vector<std::string> args = {"cut", "job.ini", nc, "0", "0", "-10", "30", "20", "0",
                                    pitch, out};
  if (optimise) args.push_back("--optimise");
  return run_program(QUARVE_DUMP, args, dir.path, kDeadlineSeconds);
}

// One row of the `moves` listing. The centre is read for arcs only and stays zero for straight
// moves, where sample() does not look at it.
struct Move {
  int line = 0, motion = 0;
  P3 start{}, end{}, centre{};
};

// Turns each row into a Move, in the order printed. ALARM rows are appended to `problems` instead,
// so one string can collect the alarms of several listings and be checked once.
std::vector<Move> parse_moves(const std::string& text, std::string& problems) {
  std::vector<Move> out;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) {
    std::istringstream f(row);
    std::string first;
    f >> first;
    if (first == "ALARM") {
      problems += row + "\n";
      continue;
    }
    Move m;
    // A row that starts with neither ALARM nor a number makes stoi throw, which fails the test.
    m.line = std::stoi(first);
    std::string g;
    f >> g;
    // The leading letter is dropped before the conversion, so G2 and G02 both give 2.
    m.motion = std::stoi(g.substr(1));
    for (double& v : m.start) f >> v;
    for (double& v : m.end) f >> v;
    if (m.motion == kMotionClockwise || m.motion == kMotionCounterClockwise)
      for (double& v : m.centre) f >> v;
    out.push_back(m);
  }
  return out;
}

// Points along a move, about `step` apart, start and end included. Arcs turn about the
// normal axis (the one on which centre and start agree; Z when several do), clockwise
// (G02) or counter-clockwise in the plane's (first, second) axes: XY, ZX, YZ.
std::vector<P3> sample(const Move& m, double step) {
  std::vector<P3> pts;
  if (m.motion != kMotionClockwise && m.motion != kMotionCounterClockwise) {
    const double len = std::hypot(m.end[0] - m.start[0], m.end[1] - m.start[1],
                                  m.end[2] - m.start[2]);
    // At least one piece, so a move of zero length still gives its start and end and t never
    // divides by zero.
    const int n = std::max(1, int(std::ceil(len / step)));
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      pts.push_back({m.start[0] + t * (m.end[0] - m.start[0]),
                     m.start[1] + t * (m.end[1] - m.start[1]),
                     m.start[2] + t * (m.end[2] - m.start[2])});
    }
    return pts;
  }
  // Z is taken unless the centre is off the start in Z; then Y if it agrees, else X. The G18 arc
  // of the program has I3. K-1., so its centre is 1 off in Z and 0 off in Y, and the normal is Y.
  int normal = 2;
  if (std::abs(m.centre[2] - m.start[2]) > 1e-6) normal = std::abs(m.centre[1] - m.start[1]) <= 1e-6 ? 1 : 0;
  // The order of the two axes sets the sense of rotation. For normal Y it is Z then X; swapping
  // them would turn G02 into G03.
  const int a1 = normal == 2 ? 0 : normal == 1 ? 2 : 1;
  const int a2 = normal == 2 ? 1 : normal == 1 ? 0 : 2;
  const double s1 = m.start[a1] - m.centre[a1], s2 = m.start[a2] - m.centre[a2];
  const double e1 = m.end[a1] - m.centre[a1], e2 = m.end[a2] - m.centre[a2];
  const double rs = std::hypot(s1, s2), re = std::hypot(e1, e2);
  const double ts = std::atan2(s2, s1), te = std::atan2(e2, e1);
  const double two_pi = 2 * std::numbers::pi;
  double sweep = m.motion == kMotionCounterClockwise ? te - ts : ts - te;
  // fmod keeps the sign of its argument, so adding a turn and reducing again brings the angle into
  // 0 to one turn. The G18 arc runs from -71.57 to 71.57 degrees clockwise: -143.13 becomes
  // 216.87, negated below.
  sweep = std::fmod(std::fmod(sweep, two_pi) + two_pi, two_pi);
  // An arc that ends where it starts in the plane is a full turn, not an empty move. The helix
  // from X20. Y6. back to X20. Y6. depends on this.
  if (sweep < 1e-9) sweep = two_pi;
  if (m.motion == kMotionClockwise) sweep = -sweep;
  // The turn at the larger radius plus the travel along the normal. For the helix of radius 3 that
  // drops 1.5 this is 18.85 + 1.5 = 20.35, or 2035 pieces at a step of 0.01.
  const double len = std::abs(sweep) * std::max(rs, re) + std::abs(m.end[normal] - m.start[normal]);
  const int n = std::max(2, int(std::ceil(len / step)));
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n;
    // The radius goes linearly from its start value to its end value, so the last point lands on
    // the move's end even when rounded coordinates make the two radii differ slightly.
    const double r = rs + t * (re - rs), a = ts + t * sweep;
    P3 p{};
    p[size_t(a1)] = m.centre[size_t(a1)] + r * std::cos(a);
    p[size_t(a2)] = m.centre[size_t(a2)] + r * std::sin(a);
    p[size_t(normal)] = m.start[size_t(normal)] + t * (m.end[size_t(normal)] - m.start[size_t(normal)]);
    pts.push_back(p);
  }
  return pts;
}

double distance(const P3& a, const P3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Projects p on the line through a and b and clamps to the segment. With a at 0, b at X2 and p at
// X3 Y4, t is 6/4, clamped to 1, and the distance is taken to b. A segment of zero length is
// measured as the point a.
double segment_distance(const P3& p, const P3& a, const P3& b) {
  P3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double t = dd > 0 ? ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd
                    : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return distance(p, {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]});
}

// The original path as short segments in a grid of cells, for nearest-distance queries.
struct PathIndex {
  // The cell size is also the reach of nearest(): it must stay well above the tolerance that
  // distances are compared with.
  static constexpr double kCell = 0.5;
  std::vector<std::pair<P3, P3>> segments;
  std::map<std::array<long, 3>, std::vector<size_t>> cells;
  // floor rather than a cast, which would put -0.2 and 0.2 into the same cell and make the cells
  // around zero twice as wide.
  static std::array<long, 3> cell_of(const P3& p) {
    return {long(std::floor(p[0] / kCell)), long(std::floor(p[1] / kCell)),
            long(std::floor(p[2] / kCell))};
  }
  // Enters the segment in every cell of the box around its ends, so whichever cell holds the
  // nearest point also lists the segment. Long slanting segments would fill many cells they never
  // touch; callers pass short pieces.
  void add(const P3& a, const P3& b) {
    const size_t i = segments.size();
    segments.push_back({a, b});
    const auto ca = cell_of(a), cb = cell_of(b);
    for (long x = std::min(ca[0], cb[0]); x <= std::max(ca[0], cb[0]); ++x)
      for (long y = std::min(ca[1], cb[1]); y <= std::max(ca[1], cb[1]); ++y)
        for (long z = std::min(ca[2], cb[2]); z <= std::max(ca[2], cb[2]); ++z)
          cells[{x, y, z}].push_back(i);
  }
  // Looks at the cell of p and its 26 neighbours. A distance below kCell is exact, because the
  // nearest point is then at most one cell away on each axis. Beyond that the result may be too
  // large, and it is 1e9 when these cells are empty.
  double nearest(const P3& p) const {
    double best = 1e9;
    const auto c = cell_of(p);
    for (long x = c[0] - 1; x <= c[0] + 1; ++x)
      for (long y = c[1] - 1; y <= c[1] + 1; ++y)
        for (long z = c[2] - 1; z <= c[2] + 1; ++z) {
          auto it = cells.find({x, y, z});
          if (it == cells.end()) continue;
          for (size_t i : it->second)
            best = std::min(best, segment_distance(p, segments[i].first, segments[i].second));
        }
    return best;
  }
};

// The original's moves in the output's frame: those between the G55 block and the second
// G92 block are shifted by the offset change.
void to_output_frame(std::vector<Move>& moves) {
  for (Move& m : moves) {
    if (m.line < kG55Line || m.line >= kSecondG92Line) continue;
    for (size_t a = 0; a < 3; ++a) {
      m.start[a] += kG55Shift[a];
      m.end[a] += kG55Shift[a];
      m.centre[a] += kG55Shift[a];
    }
  }
}

// Checks both directions for each unit and decimal setting: first that no original move end is
// lost or reordered, then that the output goes nowhere the original did not.
TEST(OptimiseRoundTrip, TheOutputRunsThePathThatWasCut) {
  struct Case {
    int unit;
    const char* decimal;
  } cases[] = {{1000, "NORMAL"}, {10000, "NORMAL"}, {1000, "NO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + c.decimal);
    TempDir dir;
    make_job(dir, c.unit, c.decimal, "NO", 0.5);
    const ProgramResult run = cut(dir, "job.nc", "0.5", "grid.out", true);
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_NE(run.out.find("end_reason=0"), std::string::npos) << run.out;
    const std::string output = dir.read("OPTNC.NC");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.find("G5"), std::string::npos) << "no work-offset words";

    // Both programs are read with the same INI, so the unit and decimal point setting that shaped
    // the output also apply when it is read back.
    const ProgramResult a = run_program(QUARVE_DUMP, {"moves", "job.ini", "job.nc"}, dir.path,
                                        kDeadlineSeconds);
    const ProgramResult b = run_program(QUARVE_DUMP, {"moves", "job.ini", "OPTNC.NC"},
                                        dir.path, kDeadlineSeconds);
    std::string problems;
    std::vector<Move> original = parse_moves(a.out, problems);
    const std::vector<Move> optimised = parse_moves(b.out, problems);
    ASSERT_EQ(problems, "") << output;
    // An empty original would pass the ordering loop below without comparing anything.
    ASSERT_GT(original.size(), 20u);
    to_output_frame(original);

    // Half a unit per written coordinate, and the 4 decimals the moves are printed with.
    const double tolerance = 1.0 / c.unit + 2e-4;
    // j only moves forward, which is what enforces the order. Output moves that match nothing are
    // passed over, and a matched one is used up, so two original moves ending at the same point
    // need two output moves.
    size_t j = 0;
    for (const Move& m : original) {
      while (j < optimised.size() && distance(optimised[j].end, m.end) > tolerance) ++j;
      ASSERT_LT(j, optimised.size()) << "line " << m.line << " end not found in order\n"
                                     << output;
      ++j;
    }

    PathIndex index;
    for (const Move& m : original) {
      // Chords of 0.01 leave an arc of radius 3, the smallest in the program, by about 0.000004,
      // far below the tightest tolerance of 0.0003.
      const std::vector<P3> pts = sample(m, 0.01);
      for (size_t i = 1; i < pts.size(); ++i) index.add(pts[i - 1], pts[i]);
    }
    double worst = 0.0;
    int worst_line = 0;
    for (const Move& m : optimised)
      for (const P3& p : sample(m, 0.01)) {
        const double d = index.nearest(p);
        if (d > worst) worst = d, worst_line = m.line;
      }
    EXPECT_LE(worst, 1.0 / c.unit + 2e-4) << "output line " << worst_line << "\n" << output;
  }
}

// The grid file is one text line with the counts, pitch and origin, then nx * ny four-byte floats.
// Gives -1 when the floats are cut short; an empty file gives 0, which the caller's lower bound
// rejects.
double removed_volume(const std::string& grid) {
  std::istringstream in(grid);
  int nx = 0, ny = 0;
  double pitch = 0, x0 = 0, y0 = 0;
  in >> nx >> ny >> pitch >> x0 >> y0;
  const size_t header = grid.find('\n') + 1;
  if (grid.size() < header + size_t(nx) * size_t(ny) * 4) return -1.0;
  double sum = 0.0;
  for (size_t i = 0; i < size_t(nx) * size_t(ny); ++i) {
    float h;
    // Copied because the floats follow a text line of varying length and need not be aligned.
    std::memcpy(&h, grid.data() + header + 4 * i, 4);
    // Heights are measured from a work top at 0, so an untouched cell adds nothing. A cell cut to
    // -1 at pitch 0.1 adds 0.01 to the volume.
    sum += 0.0 - double(h);
  }
  return sum * pitch * pitch;
}

TEST(OptimiseRoundTrip, WithEscapesTheOutputRemovesTheSameVolume) {
  TempDir dir;
  make_job(dir, 1000, "NORMAL", "ESCAPE", 0.1);
  const ProgramResult first = cut(dir, "job.nc", "0.1", "original.grid", true);
  ASSERT_FALSE(first.timed_out);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_NE(first.out.find("end_reason=0"), std::string::npos) << first.out;
  // The second cut reads the program the first one wrote in the same folder. It runs without
  // --optimise, so OPTNC.NC is an input here and the grid goes to its own file.
  const ProgramResult second = cut(dir, "OPTNC.NC", "0.1", "optimised.grid", false);
  ASSERT_FALSE(second.timed_out);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  // Taking the text from the last end_reason= to the end also requires that nothing is printed
  // after it.
  EXPECT_EQ(second.out.substr(second.out.rfind("end_reason=")), "end_reason=0\n")
      << second.out << dir.read("OPTNC.NC");
  const double v0 = removed_volume(dir.read("original.grid"));
  const double v1 = removed_volume(dir.read("optimised.grid"));
  // Two cuts that removed nothing would agree with each other, so some removal is required first.
  ASSERT_GT(v0, 1.0);
  EXPECT_NEAR(v1, v0, 0.001 * v0) << dir.read("OPTNC.NC");
}

TEST(OptimiseRoundTrip, AnOutputThatCannotBeWrittenLeavesTheCutAsItIs) {
  TempDir dir;
  make_job(dir, 1000, "NORMAL", "ESCAPE", 0.5);
  // The reference grid comes from the same job without --optimise, before the INI is changed.
  const ProgramResult plain = cut(dir, "job.nc", "0.5", "plain.grid", false);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // The output folder does not exist: the box names the path, no file, the same grid.
  std::string ini = dir.read("job.ini");
  // 11 is the length of "[Optimize]\n"; the heading is put back with the folder key directly below
  // it.
  ini.replace(ini.find("[Optimize]\n"), 11, "[Optimize]\nTarget_OPT-NCdir=missing\n");
  dir.write("job.ini", ini);
  const ProgramResult run = cut(dir, "job.nc", "0.5", "optimised.grid", true);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("message=missing/OPTNC.NC\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end_reason=0"), std::string::npos);
  // Neither the folder is created nor the program written to the current folder instead.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("OPTNC.NC")));
  EXPECT_EQ(dir.read("optimised.grid"), dir.read("plain.grid"));
}

}  // namespace
