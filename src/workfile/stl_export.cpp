/*
 * Turns the global work's height grid into a closed solid or a height list and streams it through
 * a buffer into a temporary file. write_stl_vrml checks the grid, gets one flag byte per node and
 * opens the output; then write_solid hands polygons to FacetWriter, or write_face_set writes
 * indexed faces. Both sweep the top twice: the first sweep marks where rectangles have corners,
 * the used bits are cleared, and the second writes the same rectangles with the marked nodes put
 * into their sides. A failed write sticks in the Sink, and finish turns it into the return code
 * while it commits or abandons the temporary file. write_vrml_elevation_grid needs no flags and
 * writes the heights directly.
 */
#include "workfile/stl_export.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/work_grid.h"
#include "platform/files.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "workfile/dmf_file.h"
#include "workfile/stl_import.h"

namespace {

// Flag bits sharing one byte per grid node. kUsed speaks of the cell whose lowest row and column
// the node has, the other two of the node itself, so kUsed can be cleared between the sweeps while
// the vertex marks stay.
constexpr uint8_t kUsed = 1;        // the cell already belongs to a written top rectangle
constexpr uint8_t kTopVertex = 2;   // a top rectangle's corner or a wall run's end
constexpr uint8_t kWallEnd = 4;     // a wall run's end (a vertex of the bottom face too)

// Reads errno, so it has to run before another call can change it. Out of memory or buffers gives
// -9, any other cause 0.
int failure_code() { return (errno == ENOMEM || errno == ENOBUFS) ? -9 : 0; }

// Buffered output to the temporary file; the first failed write sticks.
struct Sink {
  TempOutput out;
  std::string buf;
  bool ok = true;
  // After a failure the buffer is still emptied, so the rest of an export runs on without piling
  // up memory or touching the file again.
  void flush() {
    if (ok && !buf.empty()) ok = write_bytes_chunked(buf.data(), buf.size(), out.file) == 1;
    buf.clear();
  }
  // Less than 1 MiB stays in the buffer, so a flush is needed before the file is repositioned or
  // closed.
  void put(const void* data, size_t n) {
    buf.append(static_cast<const char*>(data), n);
    if (buf.size() >= (1u << 20)) flush();
  }
  void text(const char* s) { put(s, std::strlen(s)); }
  // "%f" of the C locale.
  void number(double v) {
    // The largest double has 309 digits before the point; with sign, point and 6 decimals that
    // makes 317 characters, so 400 are enough and the result needs no error check.
    char tmp[400];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 6);
    put(tmp, size_t(r.ptr - tmp));
  }
  void integer(long long v) {
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    put(tmp, size_t(r.ptr - tmp));
  }
  void numbers3(const char* lead, double a, double b, double c, const char* tail) {
    text(lead);
    number(a);
    text(" ");
    number(b);
    text(" ");
    number(c);
    text(tail);
  }
};

// Compared exactly: points made from the same grid node are the same floats, which lets polygon
// drop repeated points without a tolerance.
struct V {
  float x, y, z;
  bool operator==(const V& o) const { return x == o.x && y == o.y && z == o.z; }
};
// The flag tells a real corner of a face from a point that merely lies on one of its sides;
// polygon chooses its triangulation by it.
struct PV {
  V v;
  bool corner;
};

// The work's geometry as the solid writers see it.
struct Grid {
  // Rows run along y and columns along x, with the heights stored row by row.
  const WorkModelRecord& w = WorkModel;
  int nx = w.nx, ny = w.ny;
  float bottom = float(w.bottom_z);
  float h(int i, int j) const { return w.heights[size_t(i) * size_t(nx) + size_t(j)]; }
  // Computed in double from the origin and narrowed once, so a node has the same float in every
  // face that uses it: origin -10, pitch 0.5 and column 3 give -8.5.
  float x(int j) const { return float(w.origin_x + j * w.pitch); }
  float y(int i) const { return float(w.origin_y + i * w.pitch); }
  V top(int i, int j) const { return {x(j), y(i), h(i, j)}; }
  V low(int i, int j) const { return {x(j), y(i), bottom}; }
};

// Writes triangles as STL text or binary records.
struct FacetWriter {
  Sink& sink;
  int type;
  // Counts the facets really written, not those dropped for having no area, so it can go into the
  // binary header as it is.
  uint64_t count = 0;
  // The normal is the cross product of b - a and c - a and points to the side from which a, b, c
  // run counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
  void triangle(const V& a, const V& b, const V& c) {
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                   u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Drops triangles without area, and through the negated test also those whose length is NaN.
    if (!(len > 0.0)) return;
    const float nf[3] = {float(n[0] / len), float(n[1] / len), float(n[2] / len)};
    if (type == 2) {
      sink.numbers3("  facet normal ", nf[0], nf[1], nf[2], "\n");
      sink.text("    outer loop\n");
      for (const V* p : {&a, &b, &c}) sink.numbers3("      vertex ", p->x, p->y, p->z, "\n");
      sink.text("    endloop\n  endfacet\n");
    } else {
      // Twelve floats and two bytes that stay zero. Type 4 reverses the bytes within each float;
      // the two zero bytes need no swap.
      unsigned char rec[50] = {};
      const float words[12] = {nf[0], nf[1], nf[2], a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
      std::memcpy(rec, words, 48);
      if (type == 4) swap_word_order(rec, 12);
      sink.put(rec, 50);
    }
    ++count;
  }
  // A convex planar polygon in counter-clockwise order seen from outside. Without points
  // on its sides (only corners) it is a fan from its first point, so a quad gives the
  // triangles (0, 1, 2) and (0, 2, 3); with such points the fan starts at a corner whose
  // two sides carry none, else at the mean of the corners, so that no facet edge passes
  // over a vertex of another.
  void polygon(std::vector<PV>& p) {
    // Merges neighbouring points that coincide and keeps the corner flag if either had it. A wall
    // run that touches the bottom at one end becomes a triangle this way; one lying wholly at the
    // bottom's height is left with two points, or with points on one line whose triangles have no
    // area.
    std::vector<PV> q;
    for (const PV& e : p)
      if (q.empty() || !(q.back().v == e.v)) q.push_back(e);
      else if (e.corner) q.back().corner = true;
    // The outline is closed, so its last point is compared with the first too.
    while (q.size() > 1 && q.back().v == q.front().v) {
      q.front().corner = q.front().corner || q.back().corner;
      q.pop_back();
    }
    const size_t n = q.size();
    if (n < 3) return;
    bool all_corners = true;
    for (const PV& e : q) all_corners = all_corners && e.corner;
    if (all_corners && n == 4) {
      // The quad's two triangles in the order (3, 0, 2) and (1, 2, 0).
      triangle(q[3].v, q[0].v, q[2].v);
      triangle(q[1].v, q[2].v, q[0].v);
      return;
    }
    // The value n means that no starting corner has been found.
    size_t start = n;
    if (all_corners) {
      start = 0;
    } else {
      // With corners 0, 1, 3, 4 and a side point 2, corner 0 qualifies and the fan is (0,1,2),
      // (0,2,3), (0,3,4). Points on two opposite sides of a quad leave no such corner, and the
      // mean is used.
      for (size_t k = 0; k < n && start == n; ++k)
        if (q[k].corner && q[(k + 1) % n].corner && q[(k + n - 1) % n].corner) start = k;
    }
    if (start < n) {
      for (size_t m = 1; m + 1 < n; ++m)
        triangle(q[start].v, q[(start + m) % n].v, q[(start + m + 1) % n].v);
      return;
    }
    double s[3] = {0, 0, 0};
    // Side points stay out of the mean, so a crowded side does not pull the centre towards it.
    // Callers put corners into every polygon, which keeps this divisor above zero.
    int corners = 0;
    for (const PV& e : q)
      if (e.corner) {
        s[0] += e.v.x, s[1] += e.v.y, s[2] += e.v.z;
        ++corners;
      }
    const V c{float(s[0] / corners), float(s[1] / corners), float(s[2] / corners)};
    for (size_t m = 0; m < n; ++m) triangle(c, q[m].v, q[(m + 1) % n].v);
  }
};

// The rectangle the top surface's cell (i, j) starts: right column q, upper row r.
void grow_rectangle(const Grid& g, const uint8_t* map, int i, int j, int* q_out, int* r_out) {
  // Level cells spread to the right and then upwards, cells sloping along y spread to the right,
  // and cells sloping along x spread upwards. A cell sloping both ways stays alone with q = j + 1
  // and r = i + 1.
  const int last_col = g.nx - 1, last_row = g.ny - 1;
  const float a = g.h(i, j), b = g.h(i, j + 1), c = g.h(i + 1, j), d = g.h(i + 1, j + 1);
  int q = j + 1, r = i + 1;
  auto used = [&](int row, int col) {
    return (map[size_t(row) * size_t(g.nx) + size_t(col)] & kUsed) != 0;
  };
  // The width is settled on two node rows before the height grows. In a grid four columns wide
  // with 5 in rows 0 and 1, a single 4 in row 2 stops the growth at q = 3, r = 1.
  if (a == b && a == c && a == d) {
    while (q < last_col && !used(i, q) && g.h(i, q + 1) == a && g.h(r, q + 1) == a) ++q;
    // No used test is needed upwards: cells are visited row by row, so an earlier rectangle
    // reaching a cell above would also hold the one below it in row i, and that was found free.
    for (;;) {
      if (r >= last_row) break;
      bool level = true;
      for (int k = j; k <= q && level; ++k) level = g.h(r + 1, k) == a;
      if (!level) break;
      ++r;
    }
  } else if (a == b && c == d && a != c) {
    while (q < last_col && !used(i, q) && g.h(i, q + 1) == a && g.h(i + 1, q + 1) == c) ++q;
  } else if (a != b && a == c && b == d) {
    while (r < last_row && g.h(r + 1, j) == a && g.h(r + 1, j + 1) == b) ++r;
  }
  *q_out = q;
  *r_out = r;
}

// Visits every top rectangle in order (i, j, q, r), marking its cells used.
template <class F>
void each_rectangle(const Grid& g, uint8_t* map, F&& f) {
  // The result depends on the heights and the used bits alone, so a second sweep after clearing
  // those bits gives the same rectangles in the same order. Both writers rely on this.
  for (int i = 0; i + 1 < g.ny; ++i)
    for (int j = 0; j + 1 < g.nx; ++j) {
      if (map[size_t(i) * size_t(g.nx) + size_t(j)] & kUsed) continue;
      int q = 0, r = 0;
      grow_rectangle(g, map, i, j, &q, &r);
      // q and r are the last nodes, so the cells end one before them.
      for (int row = i; row < r; ++row)
        for (int col = j; col < q; ++col) map[size_t(row) * size_t(g.nx) + size_t(col)] |= kUsed;
      f(i, j, q, r);
    }
}

// The four edges of the grid as node sequences: 0 front (row 0), 1 right (last column),
// 2 back (last row), 3 left (column 0); node k of edge e as (row, column).
void edge_node(const Grid& g, int e, int k, int* row, int* col) {
  switch (e) {
    case 0: *row = 0, *col = k; break;
    case 1: *row = k, *col = g.nx - 1; break;
    case 2: *row = g.ny - 1, *col = k; break;
    default: *row = k, *col = 0; break;
  }
}
int edge_length(const Grid& g, int e) { return (e == 0 || e == 2) ? g.nx : g.ny; }

// The runs of equal edge heights: f(s, t) for each.
template <class F>
void each_run(const Grid& g, int e, F&& f) {
  // Neighbouring runs share their end node. Heights 5 5 5 7 7 give (0,2), (2,3) and (3,4): a level
  // run, the step as a run of its own, and another level run. The test against last comes before
  // the look at t + 1, so no node past the edge is read.
  const int last = edge_length(g, e) - 1;
  auto height = [&](int k) {
    int row, col;
    edge_node(g, e, k, &row, &col);
    return g.h(row, col);
  };
  int s = 0;
  while (s < last) {
    int t = s + 1;
    while (height(t) == height(s) && t != last && height(t) == height(t + 1)) ++t;
    f(s, t);
    s = t;
  }
}

// A face must know the vertices its neighbours put on a shared side, so the marks are complete
// before the first facet goes out. If one rectangle spans columns 0 to 4 and another has a corner
// at column 2 of that side, the node joins the first one's outline; otherwise the two edges would
// not match.
void write_solid(Sink& sink, FacetWriter& out, const Grid& g, uint8_t* map) {
  const size_t nx = size_t(g.nx);
  auto mark = [&](int row, int col) -> uint8_t& { return map[size_t(row) * nx + size_t(col)]; };
  // First pass: where the vertices are.
  each_rectangle(g, map, [&](int i, int j, int q, int r) {
    mark(i, j) |= kTopVertex, mark(i, q) |= kTopVertex;
    mark(r, j) |= kTopVertex, mark(r, q) |= kTopVertex;
  });
  for (int e = 0; e < 4; ++e)
    each_run(g, e, [&](int s, int t) {
      for (int k : {s, t}) {
        int row, col;
        edge_node(g, e, k, &row, &col);
        mark(row, col) |= kTopVertex | kWallEnd;
      }
    });
  // The second sweep skips used cells and would find none without this.
  for (size_t k = 0; k < size_t(g.nx) * size_t(g.ny); ++k) map[k] &= uint8_t(~kUsed);

  std::vector<PV> poly;
  auto top_point = [&](int row, int col, bool corner) {
    if (corner || (mark(row, col) & kTopVertex)) poly.push_back({g.top(row, col), corner});
  };
  each_rectangle(g, map, [&](int i, int j, int q, int r) {
    poly.clear();
    // Up the right side, back along row r, down the left side and along row i: counter-clockwise
    // from above, so the normal points up. The order also fixes the diagonal of a plain quad, from
    // (i, q) to (r, j).
    top_point(i, q, true);
    for (int row = i + 1; row < r; ++row) top_point(row, q, false);
    top_point(r, q, true);
    for (int col = q - 1; col > j; --col) top_point(r, col, false);
    top_point(r, j, true);
    for (int row = r - 1; row > i; --row) top_point(row, j, false);
    top_point(i, j, true);
    for (int col = j + 1; col < q; ++col) top_point(i, col, false);
    out.polygon(poly);
    if (!sink.ok) return;
  });

  // Walls, outward: the bottom edge first in the wall's own counter-clockwise order.
  for (int e = 0; e < 4; ++e)
    each_run(g, e, [&](int s, int t) {
      int rs, cs, rt, ct;
      edge_node(g, e, s, &rs, &cs);
      edge_node(g, e, t, &rt, &ct);
      poly.clear();
      // Along the front, x times z is (1,0,0) x (0,0,1) = (0,-1,0), which points out, and the
      // right edge works likewise. On the back and left edges the same direction would point
      // inwards, so s and t change places.
      if (e < 2) {
        poly.push_back({g.low(rs, cs), true});
        poly.push_back({g.low(rt, ct), true});
        poly.push_back({g.top(rt, ct), true});
        for (int k = t - 1; k > s; --k) {
          int row, col;
          edge_node(g, e, k, &row, &col);
          top_point(row, col, false);
        }
        poly.push_back({g.top(rs, cs), true});
      } else {
        poly.push_back({g.low(rt, ct), true});
        poly.push_back({g.low(rs, cs), true});
        poly.push_back({g.top(rs, cs), true});
        for (int k = s + 1; k < t; ++k) {
          int row, col;
          edge_node(g, e, k, &row, &col);
          top_point(row, col, false);
        }
        poly.push_back({g.top(rt, ct), true});
      }
      out.polygon(poly);
    });

  // The bottom, facing down. Where a wall run lies at the bottom's height it has no facets,
  // and the top's vertices along it lie on the bottom's side: the bottom takes them too.
  poly.clear();
  auto low_point = [&](int row, int col, bool corner) {
    const uint8_t m = mark(row, col);
    if (corner || (m & kWallEnd) || ((m & kTopVertex) && g.h(row, col) == g.bottom))
      poly.push_back({g.low(row, col), corner});
  };
  const int lr = g.ny - 1, lc = g.nx - 1;
  // Clockwise from above and therefore counter-clockwise from below, which turns the normal down.
  // The loops between leave out the four corners and do not run at all on a 2 by 2 grid.
  low_point(0, lc, true);
  for (int col = lc - 1; col > 0; --col) low_point(0, col, false);
  low_point(0, 0, true);
  for (int row = 1; row < lr; ++row) low_point(row, 0, false);
  low_point(lr, 0, true);
  for (int col = 1; col < lc; ++col) low_point(lr, col, false);
  low_point(lr, lc, true);
  for (int row = lr - 1; row > 0; --row) low_point(row, lc, false);
  out.polygon(poly);
}

// Red is taken from the lowest byte, then green and blue, each scaled so that 255 becomes 1. The
// Shape node is left open; the caller adds its geometry and the closing brace.
void vrml_head(Sink& s) {
  const ColorRef c = ColorTable[COLOR_WORK];
  s.text("#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  material Material {\n");
  s.numbers3("   diffuseColor ", double(c & 0xFF) / 255.0, double((c >> 8) & 0xFF) / 255.0,
             double((c >> 16) & 0xFF) / 255.0, "\n");
  s.text("  }\n }\n");
}

void write_face_set(Sink& s, const Grid& g, uint8_t* map) {
  const WorkModelRecord& w = WorkModel;
  // Node (row, col) has the index row * nx + col, and the four bottom corners follow as N to N +
  // 3. On a grid of 3 columns and 2 rows, node (1, 2) is 5 and the bottom corners are 6 to 9.
  const long long nx = g.nx, N = (long long)g.nx * g.ny;
  vrml_head(s);
  // Marked as not convex because a wall's upper edge follows the heights and may dip.
  s.text("  geometry IndexedFaceSet {\n    convex FALSE\n    coord Coordinate {\n      point [\n");
  for (int i = 0; i < g.ny; ++i)
    for (int j = 0; j < g.nx; ++j)
      s.numbers3("        ", w.origin_x + j * w.pitch, w.origin_y + i * w.pitch, g.h(i, j), ",\n");
  const double x0 = w.origin_x, y0 = w.origin_y;
  const double x1 = w.origin_x + (g.nx - 1) * w.pitch, y1 = w.origin_y + (g.ny - 1) * w.pitch;
  s.numbers3("        ", x0, y0, w.bottom_z, ",\n");
  s.numbers3("        ", x1, y0, w.bottom_z, ",\n");
  s.numbers3("        ", x0, y1, w.bottom_z, ",\n");
  s.numbers3("        ", x1, y1, w.bottom_z, "\n");
  s.text("      ]\n    }\n    coordIndex [\n");
  auto idx = [&](int row, int col) { return row * nx + col; };
  // Face vertices on a rectangle's sides: other rectangles' corners and the border nodes.
  each_rectangle(g, map, [&](int i, int j, int q, int r) {
    map[size_t(idx(i, j))] |= kTopVertex, map[size_t(idx(i, q))] |= kTopVertex;
    map[size_t(idx(r, j))] |= kTopVertex, map[size_t(idx(r, q))] |= kTopVertex;
  });
  for (size_t k = 0; k < size_t(N); ++k) map[k] &= uint8_t(~kUsed);
  // Border nodes are taken without a mark, since each wall face below lists all the nodes of its
  // edge and not just the run ends.
  auto vertex = [&](int row, int col) {
    return (map[size_t(idx(row, col))] & kTopVertex) || row == 0 || col == 0 ||
           row == g.ny - 1 || col == g.nx - 1;
  };
  each_rectangle(g, map, [&](int i, int j, int q, int r) {
    // Merged rectangles pass this test. A cell sloping both ways is split on the diagonal (i, q)
    // to (r, j), as in the STL output, even if its four nodes happen to lie in one plane.
    const bool planar = (g.h(i, j) == g.h(i, q) && g.h(r, j) == g.h(r, q)) ||
                        (g.h(i, j) == g.h(r, j) && g.h(i, q) == g.h(r, q));
    if (!planar) {
      s.text("  ");
      for (long long k : {idx(i, j), idx(i, q), idx(r, j)}) s.integer(k), s.text(" ");
      s.text("-1,\n  ");
      for (long long k : {idx(r, q), idx(r, j), idx(i, q)}) s.integer(k), s.text(" ");
      s.text("-1,\n");
      return;
    }
    s.text("  ");
    auto put = [&](int row, int col) { s.integer(idx(row, col)), s.text(" "); };
    put(i, j);
    for (int col = j + 1; col < q; ++col)
      if (vertex(i, col)) put(i, col);
    put(i, q);
    for (int row = i + 1; row < r; ++row)
      if (vertex(row, q)) put(row, q);
    put(r, q);
    for (int col = q - 1; col > j; --col)
      if (vertex(r, col)) put(r, col);
    put(r, j);
    for (int row = r - 1; row > i; --row)
      if (vertex(row, j)) put(row, j);
    s.text("-1,\n");
  });
  // Closes a wall: after the nodes of its upper edge come two bottom corners and the end mark.
  auto wall_end = [&](long long a, long long b) {
    s.integer(a), s.text(" "), s.integer(b), s.text(" -1,\n");
  };
  for (int col = g.nx - 1; col >= 0; --col) s.integer(idx(0, col)), s.text(",\n");
  wall_end(N, N + 1);
  for (int row = g.ny - 1; row >= 0; --row) s.integer(idx(row, g.nx - 1)), s.text(",\n");
  wall_end(N + 1, N + 3);
  for (int col = 0; col < g.nx; ++col) s.integer(idx(g.ny - 1, col)), s.text(",\n");
  wall_end(N + 3, N + 2);
  for (int row = 0; row < g.ny; ++row) s.integer(idx(row, 0)), s.text(",\n");
  wall_end(N + 2, N);
  // Runs clockwise from above, so the bottom faces down.
  s.integer(N), s.text(" "), s.integer(N + 2), s.text(" "), s.integer(N + 3), s.text(" ");
  s.integer(N + 1), s.text(" -1\n");
  s.text("    ]\n  }\n}\n");
}

// One cell needs two nodes each way. The product is formed in 64 bits, so it cannot wrap before it
// is compared with the capacity.
bool work_ready() {
  const WorkModelRecord& w = WorkModel;
  return w.heights && w.nx >= 2 && w.ny >= 2 && int64_t(w.nx) * w.ny <= w.layer_capacity;
}

std::string title_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The flush comes first, since it may be the write that fails. The code is taken before the
// temporary file is abandoned, as that could change errno.
int finish(Sink& sink) {
  sink.flush();
  if (!sink.ok) {
    const int code = failure_code();
    temp_output_abandon(sink.out);
    return code;
  }
  if (!temp_output_commit(sink.out)) return failure_code();
  return 1;
}

}  // namespace

void stl_header_title(const std::string& title, char out[80]) {
  // Blanks go in first, so a short title needs no padding step. With 79 plain bytes before a
  // two-byte character, byte 80 is a continuation byte, n falls to 79 and one blank follows.
  std::memset(out, ' ', 80);
  size_t n = 0;
  while (n < title.size() && title[n] != '\0') ++n;
  if (n > 80) {
    n = 80;
    // Back to the start of the character the cut falls into.
    while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, title.data(), n);
}

int write_stl_vrml(const std::string& path, int output_type) {
  // The checks and the map allocation come before the file is opened, so their early returns have
  // nothing to abandon.
  if (!work_ready() || output_type < 2 || output_type > 5) return 0;
  const Grid g;
  std::vector<uint8_t> map;
  const size_t nodes = size_t(g.nx) * size_t(g.ny);
  // A map beyond the memory ceiling fails as an allocation the system refuses would.
  if (uint64_t(nodes) > work_grid_memory_ceiling()) return -9;
  try {
    map.assign(nodes, 0);
  } catch (const std::exception&) {
    return -9;
  }
  Sink sink;
  if (!temp_output_open(sink.out, path)) return failure_code();
  if (output_type == 5) {
    write_face_set(sink, g, map.data());
    return finish(sink);
  }
  FacetWriter out{sink, output_type};
  if (output_type == 2) {
    sink.text("solid\n");
  } else {
    char head[84];
    stl_header_title(title_of(path), head);
    // The facet count is not known until the triangles without area have been dropped, so its four
    // bytes start as zero and are filled in at the end.
    std::memset(head + 80, 0, 4);
    sink.put(head, 84);
  }
  write_solid(sink, out, g, map.data());
  if (output_type == 2) {
    sink.text("endsolid\n");
    return finish(sink);
  }
  // A small export still sits in the buffer with its header; without this flush the count would go
  // into an empty file ahead of it.
  sink.flush();
  if (sink.ok) {
    // A count too large for the field is written as its highest value.
    uint32_t count = out.count > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(out.count);
    if (output_type == 4) swap_word_order(&count, 1);
    sink.ok = std::fseek(sink.out.file, 80, SEEK_SET) == 0 &&
              write_bytes_chunked(&count, 4, sink.out.file) == 1 &&
              std::fseek(sink.out.file, 0, SEEK_END) == 0;
  }
  return finish(sink);
}

int write_vrml_elevation_grid(const std::string& path) {
  if (!work_ready()) return 0;
  const Grid g;
  Sink sink;
  if (!temp_output_open(sink.out, path)) return failure_code();
  vrml_head(sink);
  sink.text(" geometry ElevationGrid {\n  xDimension ");
  sink.integer(g.nx);
  sink.text("\n  zDimension ");
  sink.integer(g.ny);
  sink.text("\n  xSpacing ");
  sink.number(WorkModel.pitch);
  sink.text("\n  zSpacing ");
  sink.number(WorkModel.pitch);
  sink.text("\n  height[\n");
  // An ElevationGrid's rows run along z with the heights along y, so writing the last row first
  // makes the work's y point to minus z and the relief is not mirrored. Origin and bottom are not
  // written, just the spacing.
  for (int i = g.ny - 1; i >= 0; --i)
    for (int j = 0; j < g.nx; ++j) {
      sink.text("  ");
      sink.number(g.h(i, j));
      sink.text(i == 0 && j == g.nx - 1 ? "\n" : ",\n");
    }
  sink.text("  ]\n }\n}\n");
  return finish(sink);
}
