// STL files made by the tests: triangles written as text (with the spellings a file may
// use), binary little-endian or big-endian; and the shapes the import tests load.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

using Tri = std::array<std::array<double, 3>, 3>;

struct TextStyle {
  bool exact_digits = false;  // "%.17g" instead of "%f"
  bool upper = false;         // "FACET NORMAL", "VERTEX"
  bool spaced = false;        // "END LOOP", "END FACET", "END SOLID"
  bool crlf = false;
  bool zero_normal = false;
};

inline std::array<double, 3> tri_normal(const Tri& t) {
  const double a[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
  const double b[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
  double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (l > 0) for (double& v : n) v = double(float(v / l));  // float32 in every form
  return {n[0], n[1], n[2]};
}

inline std::string stl_text(const std::vector<Tri>& tris, TextStyle s = {}) {
  std::string out;
  const char* eol = s.crlf ? "\r\n" : "\n";
  auto line = [&](const std::string& l) { out += l + eol; };
  auto num = [&](double v) {
    char b[64];
    std::snprintf(b, sizeof b, s.exact_digits ? "%.17g" : "%f", v);
    return std::string(b);
  };
  line(s.upper ? "SOLID test" : "solid test");
  for (const Tri& t : tris) {
    std::array<double, 3> n = s.zero_normal ? std::array<double, 3>{0, 0, 0} : tri_normal(t);
    line(std::string(s.upper ? "  FACET NORMAL " : "  facet normal ") + num(n[0]) + " " +
         num(n[1]) + " " + num(n[2]));
    line(s.upper ? "    OUTER LOOP" : "    outer loop");
    for (const auto& v : t)
      line(std::string(s.upper ? "      VERTEX " : "      vertex ") + num(v[0]) + " " +
           num(v[1]) + " " + num(v[2]));
    line(s.spaced ? "    end loop" : "    endloop");
    line(s.spaced ? "  end facet" : "  endfacet");
  }
  line(s.spaced ? "end solid test" : "endsolid test");
  return out;
}

inline void put_word(std::string& b, const void* p, bool big) {
  unsigned char w[4];
  std::memcpy(w, p, 4);
  if (big) std::swap(w[0], w[3]), std::swap(w[1], w[2]);
  b.append(reinterpret_cast<const char*>(w), 4);
}

inline std::string stl_binary(const std::vector<Tri>& tris, bool big = false,
                              int64_t count = -1) {
  std::string b(80, ' ');
  const uint32_t c = uint32_t(count < 0 ? int64_t(tris.size()) : count);
  put_word(b, &c, big);
  for (const Tri& t : tris) {
    const auto n = tri_normal(t);
    for (double v : n) {
      const float f = float(v);
      put_word(b, &f, big);
    }
    for (const auto& p : t)
      for (double v : p) {
        const float f = float(v);
        put_word(b, &f, big);
      }
    b.append(2, '\0');
  }
  return b;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A box from (x0, y0, z0) to (x1, y1, z1): 12 facets, normals outward.
inline std::vector<Tri> box_tris(double x0, double y0, double z0, double x1, double y1,
                                 double z1) {
  const double p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::vector<Tri> t;
  for (const auto& k : f) {
    Tri tri;
    for (int i = 0; i < 3; ++i) tri[i] = {p[k[i]][0], p[k[i]][1], p[k[i]][2]};
    t.push_back(tri);
  }
  return t;
}

// A UV sphere of radius r about the origin: slices around Z, stacks from pole to pole;
// every coordinate a multiple of 1/1024, so float32 holds it exactly.
inline std::vector<Tri> sphere_tris(double r, int slices, int stacks) {
  auto q = [](double v) { return std::round(v * 1024.0) / 1024.0; };
  auto pt = [&](int i, int j) {
    const double th = M_PI * i / stacks, ph = 2 * M_PI * j / slices;
    return std::array<double, 3>{q(r * std::sin(th) * std::cos(ph)),
                                 q(r * std::sin(th) * std::sin(ph)), q(r * std::cos(th))};
  };
  std::vector<Tri> t;
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const auto a = pt(i, j), b = pt(i + 1, j), c = pt(i + 1, j + 1), d = pt(i, j + 1);
      if (i > 0) t.push_back({a, b, d});
      if (i + 1 < stacks) t.push_back({b, c, d});
    }
  return t;
}
