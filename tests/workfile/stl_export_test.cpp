// STL and VRML export: every STL kind read back by a parser written here (counts, volume,
// closure: every edge met once in each direction) and checked by admesh's exact check;
// golden 2 x 2 files; the failure seams; the command line's output kinds; the locale.
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <cmath>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <tuple>

#include "workfile/work_file_fixture.h"
#include "support/run_program.h"
#include "engine/work_grid.h"
#include "workfile/stl_export.h"

namespace {

// header_count holds what the file claims and tris what the parser found, so a test can compare
// the two. Vertices stay the exact floats read, because closed and the byte-order test compare
// them without a tolerance.
struct Mesh {
  std::vector<std::array<std::array<float, 3>, 3>> tris;
  uint32_t header_count = 0;
  std::string title;
};

// The bytes are copied out with memcpy, as a word in the string need not be aligned; for big the
// four are reversed first, so 41 20 00 00 becomes 00 00 20 41 and reads as 10.0 on a little-endian
// machine.
float word_float(const std::string& b, size_t at, bool big) {
  unsigned char w[4];
  std::memcpy(w, b.data() + at, 4);
  if (big) std::swap(w[0], w[3]), std::swap(w[1], w[2]);
  float f;
  std::memcpy(&f, w, 4);
  return f;
}

// The layout is an 80-byte title, a four-byte count and then 50-byte records. The string must hold
// at least 84 bytes, since the count is copied without a length check.
Mesh parse_binary(const std::string& b, bool big) {
  Mesh m;
  m.title = b.substr(0, 80);
  uint32_t c;
  std::memcpy(&c, b.data() + 80, 4);
  if (big) c = __builtin_bswap32(c);
  m.header_count = c;
  // The loop goes by the file's length and not by the count, so a wrong count shows up as a
  // difference from tris.size(). A cut-off last record is passed over, which is why the caller
  // checks the file size too.
  for (size_t at = 84; at + 50 <= b.size(); at += 50) {
    std::array<std::array<float, 3>, 3> t;
    // The first 12 bytes of a record are the normal and are skipped. Vertex v starts at 12 + 12 *
    // v, so vertex 2 has its Z at 12 + 24 + 8 = 44 and ends at 48, before the two closing bytes.
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) t[v][k] = word_float(b, at + 12 + 12 * v + 4 * k, big);
    m.tris.push_back(t);
  }
  return m;
}

Mesh parse_text(const std::string& s) {
  Mesh m;
  std::istringstream in(s);
  std::string word;
  std::array<std::array<float, 3>, 3> t{};
  int k = 0;
  // Going word by word makes the reader indifferent to indentation and line breaks; normals and
  // loop keywords are passed over, and each third vertex closes a triangle.
  while (in >> word) {
    if (word == "vertex") {
      double x, y, z;
      in >> x >> y >> z;
      t[k % 3] = {float(x), float(y), float(z)};
      if (++k % 3 == 0) m.tris.push_back(t);
    }
  }
  // A text file carries no count, so this one is made from the triangles; comparing it with them
  // proves nothing, and the export test leaves that out for type 2.
  m.header_count = uint32_t(m.tris.size());
  return m;
}

// Sums the signed volumes of the tetrahedra from the origin to each triangle, a . (b x c) / 6. For
// a closed surface the origin's place does not matter. Counter-clockwise triangles seen from
// outside give a positive sum, so a mesh turned inside out fails the volume test by its sign.
double volume(const Mesh& m) {
  double v = 0;
  for (const auto& t : m.tris) {
    const auto &a = t[0], &b = t[1], &c = t[2];
    v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
          double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
          double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6.0;
  }
  return v;
}

// Every directed edge is met by exactly one opposite edge.
bool closed(const Mesh& m) {
  // An edge is keyed by the six coordinates of its start and end, so neighbours must write a
  // shared vertex with equal floats. A vertex lying in the middle of a neighbour's longer edge
  // leaves three unmatched keys, even though no gap is visible.
  std::map<std::tuple<float, float, float, float, float, float>, int> edges;
  for (const auto& t : m.tris)
    for (int i = 0; i < 3; ++i) {
      const auto &a = t[i], &b = t[(i + 1) % 3];
      ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
    }
  for (const auto& [e, n] : edges) {
    const auto [ax, ay, az, bx, by, bz] = e;
    auto back = edges.find({bx, by, bz, ax, ay, az});
    // A count above 1 means two triangles run along the edge in the same direction, from a doubled
    // or a flipped triangle; a missing opposite means a hole.
    if (n != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

// Works out the solid's volume from the heights alone, apart from any exporter. It holds for the
// exporters' cell split, along the diagonal from (i, j + 1) to (i + 1, j).
double expected_volume() {
  const WorkModelRecord& w = WorkModel;
  double v = 0;
  auto h = [&](int i, int j) { return double(w.heights[i * w.nx + j]); };
  // The diagonal's two nodes belong to both triangles of a cell and so count twice. With heights 0
  // 10 / 10 10 at pitch 1 a cell gives (0 + 20 + 20 + 10) / 6 = 8.33; the other diagonal would
  // give 6.67.
  for (int i = 0; i + 1 < w.ny; ++i)
    for (int j = 0; j + 1 < w.nx; ++j)
      v += w.pitch * w.pitch * (h(i, j) + 2 * h(i, j + 1) + 2 * h(i + 1, j) + h(i + 1, j + 1)) / 6;
  // The sum above measures from Z 0, so the slab up to the bottom is taken off; a negative bottom
  // adds volume instead.
  return v - w.bottom_z * (w.nx - 1) * w.pitch * (w.ny - 1) * w.pitch;
}

// admesh's exact check of a little-endian or text STL: the figures by their labels.
std::map<std::string, double> admesh(const std::string& path) {
  const ProgramResult r = run_program("/usr/bin/admesh", {"-e", "-d", "-v", path}, "/tmp", 60);
  std::map<std::string, double> out;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    for (const char* label : {"Number of facets", "Degenerate facets", "Facets reversed",
                              "Backwards edges", "Normals fixed", "Total disconnected facets",
                              "Number of parts", "Volume"}) {
      const size_t at = line.find(label);
      if (at == std::string::npos) continue;
      // The colon is looked for from the label on, so two figures on one line each get their own
      // number, and atof takes the first number after it. A label that is not found gets no entry
      // and reads as 0 in the caller, where the facet count, volume and part count then fail.
      const size_t colon = line.find(':', at);
      if (colon != std::string::npos) out[label] = std::atof(line.c_str() + colon + 1);
    }
  }
  return out;
}

// h takes the row first and the column second. facets is the expected triangle count, with 0 for a
// work whose count is not checked.
struct Work {
  const char* name;
  int nx, ny;
  double bottom;
  std::function<float(int, int)> h;
  int facets;
};

TEST_F(WorkFileTest, StlExportsAreClosedSolidsOfTheWorkVolume) {
  ASSERT_TRUE(file_exists("/usr/bin/admesh")) << "admesh is missing (scripts/setup installs it)";
  // The fixed seed repeats the same heights on each run with the same library. Quarter steps from
  // 0 to 10 are exact as floats, so rounding cannot part vertices that should coincide.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(0, 40);
  std::vector<float> random(37 * 23);
  for (float& v : random) v = float(d(rng)) * 0.25f;
  const float wall[6] = {5, 5, 5, 3, 3, 7};
  // The counts can be checked by hand: a closed surface without holes over V vertices has 2V - 4
  // triangles. The uncut box has 8 corners, so 12; the raised centre has 9 top nodes and 4 bottom
  // corners, so 22; the 2x2 work with one corner on the bottom has 7, so 10.
  const Work works[] = {
      {"uncut 37x23", 37, 23, 0.0, [](int, int) { return 4.0f; }, 12},
      {"raised centre", 3, 3, 0.0, [](int i, int j) { return i == 1 && j == 1 ? 12.f : 10.f; },
       22},
      // 8 on top, 8 on each of the long walls, 2 on each end, 10 on the bottom (split at
      // the ten wall-run ends of its long sides).
      {"wall 5 5 5 3 3 7", 6, 2, 0.0, [&](int, int j) { return wall[j]; }, 38},
      {"2x2 0 10 10 10", 2, 2, 0.0, [](int i, int j) { return i + j == 0 ? 0.f : 10.f; }, 10},
      // 9 strips on top, 9 quads on each sloped wall, 2 on each level one, 20 on the bottom.
      {"ramp", 10, 8, -1.0, [](int, int j) { return 0.5f * float(j) + 2.f; }, 78},
      // The left border cut down to the bottom, the rows beside it at 2, 4, 2: 8 on top (a
      // single cell and a sloped strip per row pair), 3 on the front and back walls, 4 on
      // the right one, none on the left, 8 on the bottom (split at the top's vertex in the
      // middle of the left border, too).
      {"left border at the bottom", 3, 3, 0.0,
       [](int i, int j) { return j == 0 ? 0.f : i == 1 ? 4.f : 2.f; }, 26},
      {"random 37x23", 37, 23, -2.0, [&](int i, int j) { return random[size_t(i * 37 + j)]; },
       0},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    // make_work numbers nodes row by row, so node k is row k / nx and column k % nx. The origin
    // 0.5, -2.0 is off zero in both axes, but the volume must not depend on it.
    make_work(w.nx, w.ny, 1.0, 0.5, -2.0, w.bottom,
              [&](int k) { return w.h(k / w.nx, k % w.nx); });
    const double expect = expected_volume();
    for (int type : {2, 3, 4}) {
      SCOPED_TRACE(type);
      const std::string path = dir.file("w.stl");
      ASSERT_EQ(write_stl_vrml(path, type), 1);
      const std::string bytes = dir.read("w.stl");
      const Mesh m = type == 2 ? parse_text(bytes) : parse_binary(bytes, type == 4);
      if (type != 2) {
        EXPECT_EQ(m.header_count, m.tris.size());
        EXPECT_EQ(bytes.size(), 84 + 50 * m.tris.size());
        EXPECT_EQ(m.title.substr(0, 5), "w.stl");
      }
      if (w.facets) {
        EXPECT_EQ(m.tris.size(), size_t(w.facets));
      }
      // The tolerance is relative for volumes above 1 and absolute below, as the vertices are
      // stored in single precision.
      EXPECT_NEAR(volume(m), expect, 1e-5 * std::max(1.0, std::fabs(expect)));
      EXPECT_TRUE(closed(m));
      std::string checked = path;
      if (type == 4) {  // admesh reads little-endian only: the words swapped back
        std::string le = bytes;
        // The count and the twelve floats of each record are reversed, 48 bytes in steps of four;
        // the title and the two closing bytes are left alone. Parsing the result again and
        // comparing it with m shows that the swap itself changed no value.
        std::swap(le[80], le[83]), std::swap(le[81], le[82]);
        for (size_t r = 84; r + 50 <= le.size(); r += 50)
          for (size_t at = r; at < r + 48; at += 4)
            std::swap(le[at], le[at + 3]), std::swap(le[at + 1], le[at + 2]);
        dir.write("le.stl", le);
        checked = dir.file("le.stl");
        EXPECT_EQ(parse_binary(le, false).tris, m.tris);
      }
      // admesh joins the edges by its own method and recomputes the normals from the vertices, so
      // it also covers the normals, which the parsers here skip.
      auto a = admesh(checked);
      EXPECT_EQ(a["Number of facets"], double(m.tris.size()));
      EXPECT_NEAR(a["Volume"], expect, 1e-5 * std::max(1.0, std::fabs(expect)));
      for (const char* zero : {"Degenerate facets", "Facets reversed", "Backwards edges",
                               "Normals fixed", "Total disconnected facets"})
        EXPECT_EQ(a[zero], 0.0) << zero;
      EXPECT_EQ(a["Number of parts"], 1.0);
    }
    reset_work_file_records();
  }
}

// Coin3D's reading of a VRML file: the figures by their labels.
std::map<std::string, std::vector<double>> coin_check(const std::string& path) {
  std::map<std::string, std::vector<double>> out;
#ifdef QUARVE_VRML_CHECK
  // The child inherits the sanitizer options from the environment; they are removed after the run
  // so that programs started later do not get them.
  setenv("LSAN_OPTIONS", QUARVE_COIN_LSAN, 1);
  const ProgramResult r = run_program(QUARVE_VRML_CHECK, {path}, "/tmp", 60);
  unsetenv("LSAN_OPTIONS");
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out.substr(0, 300);
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    // A wall line has its side as a second word, which becomes part of the key, as in "wall -Y".
    // Numbers under a repeated label are added to the same list, so the points end up as one flat
    // run of X, Y, Z.
    if (label == "wall") {
      std::string side;
      words >> side;
      label += " " + side;
    }
    double v;
    while (words >> v) out[label].push_back(v);
  }
#else
  (void)path;
  // A build without the checker fails here instead of passing with no VRML file read.
  ADD_FAILURE() << "Coin3D (libcoin-dev) is missing: scripts/setup installs it";
#endif
  return out;
}

TEST_F(WorkFileTest, VrmlFilesAsCoinReadsThem) {
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> d(0, 40);
  std::vector<float> random(13 * 9);
  for (float& v : random) v = float(d(rng)) * 0.25f;
  // The front wall dips in the middle, so its outline is not convex. Its area is 7.5 + 7.5 + 10 =
  // 25, while a reader filling the outline as if it were convex would cover 30.
  const float cut[4] = {10, 5, 10, 10};
  const Work works[] = {
      {"uncut", 7, 5, 1.0, [](int, int) { return 4.0f; }, 0},
      {"cut edge 10 5 10 10", 4, 2, 0.0, [&](int i, int j) { return i == 0 ? cut[j] : 10.f; }, 0},
      {"raised centre", 3, 3, 0.0, [](int i, int j) { return i == 1 && j == 1 ? 12.f : 10.f; },
       0},
      {"random 13x9", 13, 9, -2.0, [&](int i, int j) { return random[size_t(i * 13 + j)]; }, 0},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    make_work(w.nx, w.ny, 1.0, 0.5, -2.0, w.bottom,
              [&](int k) { return w.h(k / w.nx, k % w.nx); });
    ASSERT_EQ(write_stl_vrml(dir.file("f.wrl"), 5), 1);
    auto c = coin_check(dir.file("f.wrl"));
    const double expect = expected_volume();
    // An absent label would give an empty list here, so the size is asserted before the first
    // element is used.
    ASSERT_EQ(c["volume"].size(), 1u);
    EXPECT_NEAR(c["volume"][0], expect, 1e-5 * std::max(1.0, std::fabs(expect)));
    // Each wall's triangles cover its profile.
    auto profile = [&](int n, const std::function<float(int)>& h) {
      double a = 0;
      // Each step is a trapezoid above the bottom. Its width is left out because these works have
      // pitch 1; another pitch would need it as a factor.
      for (int k = 0; k + 1 < n; ++k) a += (h(k) + h(k + 1) - 2 * w.bottom) / 2;
      return a;
    };
    const double front = profile(w.nx, [&](int k) { return w.h(0, k); });
    const double back = profile(w.nx, [&](int k) { return w.h(w.ny - 1, k); });
    const double left = profile(w.ny, [&](int k) { return w.h(k, 0); });
    const double right = profile(w.ny, [&](int k) { return w.h(k, w.nx - 1); });
    EXPECT_NEAR(c["wall -Y"].at(0), front, 1e-4);
    EXPECT_NEAR(c["wall +Y"].at(0), back, 1e-4);
    EXPECT_NEAR(c["wall -X"].at(0), left, 1e-4);
    EXPECT_NEAR(c["wall +X"].at(0), right, 1e-4);

    ASSERT_EQ(write_vrml_elevation_grid(dir.file("g.wrl")), 1);
    // The grid's points: X the column, height the work's height, Z from the last row.
    auto g = coin_check(dir.file("g.wrl"));
    const std::vector<double>& pts = g["point"];
    std::set<std::tuple<float, float, float>> seen;
    for (size_t k = 0; k + 2 < pts.size(); k += 3)
      seen.insert({float(pts[k]), float(pts[k + 1]), float(pts[k + 2])});
    // The set drops repeated points, so this count together with the lookups below means that each
    // node is present and no other point is.
    EXPECT_EQ(seen.size(), size_t(w.nx * w.ny));
    // Height is the file's Y, and Z runs against the rows: with 5 rows, row 0 lies at Z 4. X
    // starts at 0, so the work's origin is not in the file. The exact lookup works because the
    // coordinates are whole numbers and the heights quarter steps.
    for (int i = 0; i < w.ny; ++i)
      for (int j = 0; j < w.nx; ++j)
        EXPECT_TRUE(seen.count({float(j), w.h(i, j), float(w.ny - 1 - i)})) << i << " " << j;
    reset_work_file_records();
  }
}

TEST_F(WorkFileTest, GoldenTwoByTwoFiles) {
  make_work(2, 2, 1.0, 0, 0, 0.0, [](int k) { return float(k + 1); });  // 1 2 / 3 4
  // The components are written as fractions of 255, so 51 comes out as 0.200000.
  ColorTable[COLOR_WORK] = make_color(255, 0, 51);
  ASSERT_EQ(write_vrml_elevation_grid(dir.file("g.wrl")), 1);
  // The last row comes first, so the heights 1 2 / 3 4 are written as 3 4 1 2.
  EXPECT_EQ(dir.read("g.wrl"),
            "#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  material Material {\n"
            "   diffuseColor 1.000000 0.000000 0.200000\n  }\n }\n geometry ElevationGrid {\n"
            "  xDimension 2\n  zDimension 2\n  xSpacing 1.000000\n  zSpacing 1.000000\n"
            "  height[\n  3.000000,\n  4.000000,\n  1.000000,\n  2.000000\n  ]\n }\n}\n");
  ASSERT_EQ(write_stl_vrml(dir.file("f.wrl"), 5), 1);
  const std::string f = dir.read("f.wrl");
  // Wall outlines may be concave, and without convex FALSE a VRML reader may assume that the faces
  // are convex and fill them wrongly.
  EXPECT_NE(f.find("  geometry IndexedFaceSet {\n    convex FALSE\n    coord Coordinate {\n"),
            std::string::npos);
  // The four top nodes take indices 0 to 3 and the bottom corners 4 to 7; the last top node is
  // followed directly by the first bottom corner.
  EXPECT_NE(f.find("        1.000000 1.000000 4.000000,\n        0.000000 0.000000 0.000000,\n"),
            std::string::npos);
  // The two top triangles share the diagonal 1-2, the split that expected_volume assumes. The
  // front wall then runs 1 0 4 5, counter-clockwise seen from outside.
  EXPECT_NE(f.find("    coordIndex [\n  0 1 2 -1,\n  3 2 1 -1,\n1,\n0,\n4 5 -1,\n"),
            std::string::npos);
  // The bottom is one face running 4 6 7 5, clockwise from above, so that it faces down.
  EXPECT_NE(f.find("4 6 7 5 -1\n    ]\n  }\n}\n"), std::string::npos);

  ASSERT_EQ(write_stl_vrml(dir.file("t.stl"), 2), 1);
  const std::string t = dir.read("t.stl");
  EXPECT_EQ(t.substr(0, 6), "solid\n");
  EXPECT_EQ(t.substr(t.size() - 9), "endsolid\n");
  EXPECT_NE(t.find("  facet normal 0.000000 0.000000 -1.000000\n    outer loop\n"),
            std::string::npos);
  ASSERT_EQ(write_stl_vrml(dir.file("le.stl"), 3), 1);
  ASSERT_EQ(write_stl_vrml(dir.file("be.stl"), 4), 1);
  const std::string le = dir.read("le.stl"), be = dir.read("be.stl");
  ASSERT_EQ(le.size(), be.size());
  EXPECT_EQ(le.substr(0, 80), "le.stl" + std::string(74, ' '));
  EXPECT_EQ(field<uint32_t>(le, 80), (le.size() - 84) / 50);
  // Each big-endian word must be the little-endian one reversed. The two bytes after the twelve
  // floats are zero and belong to no word.
  for (size_t r = 84; r < le.size(); r += 50) {
    for (size_t at = r; at < r + 48; at += 4)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(le[at + size_t(k)], be[at + 3 - size_t(k)]);
    EXPECT_EQ(le.substr(r + 48, 2), std::string(2, '\0'));
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(le[80 + size_t(k)], be[83 - size_t(k)]);

  // The same bytes under a decimal-comma locale.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Both formats need a decimal point, whatever the process locale. This part runs where the
    // German locale is installed. The new file name does not disturb the comparison, as the text
    // form opens with a bare "solid".
    ASSERT_EQ(write_stl_vrml(dir.file("t2.stl"), 2), 1);
    ASSERT_EQ(write_vrml_elevation_grid(dir.file("g2.wrl")), 1);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(dir.read("t2.stl"), t);
    EXPECT_EQ(dir.read("g2.wrl"), dir.read("g.wrl"));
  }
}

TEST_F(WorkFileTest, HeaderTitleCutOnACharacterBoundary) {
  char h[80];
  // The name is 81 bytes long: 78 letters and a character in bytes 78 to 80. Cutting at 80 would
  // keep two of its three bytes, so the whole character goes and two spaces fill the field.
  std::string name(78, 'a');
  name += "\xE3\x81\x82";  // a three-byte character across byte 80
  stl_header_title(name, h);
  EXPECT_EQ(std::string(h, 80), std::string(78, 'a') + "  ");
  // The explicit length 5 keeps the zero byte and the "cd" in the string; the title ends at the
  // zero byte and is padded from there.
  stl_header_title(std::string("ab\0cd", 5), h);
  EXPECT_EQ(std::string(h, 80), "ab" + std::string(78, ' '));
}

TEST_F(WorkFileTest, ExportFailuresLeaveTheOldTarget) {
  make_work(5, 4, 1.0, 0, 0, 0.0, [](int k) { return float(k % 3); });
  for (const char* name : {"o.stl", "o.wrl"}) {
    // Each kind is written under both names, since the format follows the type and not the ending.
    // 6 is this test's own number for the elevation grid, which has a writer of its own.
    for (int type : {2, 3, 4, 5, 6}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(type));
      dir.write(name, "old");
      auto write = [&] {
        return type == 6 ? write_vrml_elevation_grid(dir.file(name))
                         : write_stl_vrml(dir.file(name), type);
      };
      struct Seam {
        int errno_value;
        int64_t after;
        int result;
      } seams[] = {{ENOSPC, 100, 0}, {ENOSPC, 0, 0}, {ENOMEM, 10, -9}};
      for (const Seam& s : seams) {
        files_reset_write_seam();
        FileWriteSeam.fail_errno = s.errno_value;
        FileWriteSeam.fail_after_bytes = s.after;
        EXPECT_EQ(write(), s.result);
        files_reset_write_seam();
        EXPECT_EQ(dir.read(name), "old");
      }
      // Here the failure comes at the commit and not at a write, and the old target must still
      // survive.
      files_inject_commit_failures(1);
      EXPECT_EQ(write(), 0);
      EXPECT_EQ(dir.read(name), "old");
    }
  }
  // Nothing but the old targets is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    (void)e;
    ++entries;
  }
  // The two targets are the sole entries, so the failed exports left no temporary file.
  EXPECT_EQ(entries, 2);
}

// A used-cell map that cannot be had (beyond the memory ceiling) is -9, "Resource Over!"
// through the save command; the elevation grid needs no map.
TEST_F(WorkFileTest, ExportWithoutTheUsedCellMap) {
  make_work(5, 4, 1.0, 0, 0, 0.0, [](int k) { return float(k % 3); });
  dir.write("o.stl", "old");
  // The ceiling is lowered after the work is made, so that it is the exporters' own request that
  // meets it.
  set_work_grid_memory_ceiling(10);
  for (int type : {2, 3, 4, 5}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(write_stl_vrml(dir.file("o.stl"), type), -9);
    EXPECT_EQ(dir.read("o.stl"), "old");
  }
  EXPECT_EQ(command_line_save(dir.file("o.stl"), 3), -9);
  // Five exports have failed by now but one box is listed, so the message comes from the save
  // command; the writers just return -9.
  EXPECT_EQ(box_captions(), std::vector<std::string>{"Resource Over!"});
  EXPECT_EQ(write_vrml_elevation_grid(dir.file("g.wrl")), 1);
  set_work_grid_memory_ceiling(0);
  EXPECT_EQ(dir.read("o.stl"), "old");
}

// The program run without a display: "-O" with ".stl", ".stl,b", ".stl,b2", ".wrl" and
// ".wrl,z", in either case, writes the file the writer of that kind writes for the loaded
// work.
TEST_F(WorkFileTest, CommandLineOutputKindsEndToEnd) {
  make_work(6, 5, 1.0, 0.5, -2.0, -1.0, [](int k) { return float(k % 4) * 0.5f + 2.0f; });
  ASSERT_EQ(write_dmf(dir.file("w.dmf")), 1);
  std::filesystem::copy_file(std::filesystem::path(QUARVE_SOURCE_DIR) / "examples/quarve.ini",
                             dir.file("t.ini"));
  std::filesystem::create_directory(dir.file("ref"));
  struct Kind {
    const char* argument;
    const char* file;
    int type;
  } kinds[] = {{"out.stl", "out.stl", 2}, {"out.stl,b", "out.stl", 3},
               {"out.stl,b2", "out.stl", 4}, {"out.wrl", "out.wrl", 5},
               {"out.wrl,z", "out.wrl", 6}, {"OUT.STL,B", "OUT.STL", 3},
               {"out.Stl,B2", "out.Stl", 4}, {"out.WRL,Z", "out.WRL", 6}};
  // VRML files from the geometry on: the work colour comes from the program's settings.
  auto body = [](const std::string& b, int type) {
    // STL files are compared whole. A VRML file without a geometry part gives an empty string,
    // which the check before the comparison rejects, so two empty parts cannot pass as equal.
    const size_t at = type < 5 ? 0 : b.find("geometry");
    return at == std::string::npos ? std::string() : b.substr(at);
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.argument);
    // Several kinds share one output name; a file left from the kind before must not stand in for
    // one that was not written.
    std::filesystem::remove(dir.file(k.file));
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "t.ini", "w.dmf", "-O", k.argument}, dir.path, 60);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    reset_work_file_records();
    ASSERT_EQ(command_line_load(dir.file("w.dmf")), 0);
    // The reference keeps the same file name in another folder, because a binary STL carries its
    // file name in the title and another name would change the first 80 bytes.
    const std::string ref = dir.file(std::string("ref/") + k.file);
    ASSERT_EQ(k.type == 6 ? write_vrml_elevation_grid(ref) : write_stl_vrml(ref, k.type), 1);
    const std::string got = dir.read(k.file);
    ASSERT_FALSE(body(got, k.type).empty());
    EXPECT_EQ(body(got, k.type), body(read_file_bytes(ref), k.type));
    const uint32_t count = field<uint32_t>(got, 80);
    // The format is also checked on its own, as the comparison with the reference would not notice
    // a writer that produces the wrong kind both times.
    switch (k.type) {
      case 2: EXPECT_EQ(got.substr(0, 6), "solid\n"); break;
      case 3: EXPECT_EQ(count, (got.size() - 84) / 50); break;
      case 4: EXPECT_EQ(__builtin_bswap32(count), (got.size() - 84) / 50); break;
      case 5: EXPECT_NE(got.find("IndexedFaceSet"), std::string::npos); break;
      default: EXPECT_NE(got.find("ElevationGrid"), std::string::npos); break;
    }
  }
}

}  // namespace
