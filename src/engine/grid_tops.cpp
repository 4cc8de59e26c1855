#include "engine/grid_tops.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "records/engine.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Level 0 holds the highest height of each block of 8 x 8 nodes; each level above it the
// highest of 2 x 2 blocks of the level below.
constexpr int kBlockShift = 3;
// A question is answered on the finest level where the range spans at most this many
// blocks each way.
constexpr int kMostBlocks = 4;

struct Level {
  int cols = 0, rows = 0;
  std::vector<float> top;
};

// The bounds of the grid they were taken from (rewritten whenever they are taken again).
struct Tops {
  bool taken = false;
  const float* heights = nullptr;
  int nx = 0, ny = 0;
  std::vector<Level> levels;
};
Tops g_tops;

bool take_tops() {
  const WorkModelRecord& w = WorkModel;
  Tops& t = g_tops;
  t.taken = false;
  t.heights = w.heights;
  t.nx = w.nx;
  t.ny = w.ny;
  if (!w.heights || w.nx < 1 || w.ny < 1) return false;
  try {
    t.levels.resize(1);
    Level& first = t.levels[0];
    first.cols = ((w.nx - 1) >> kBlockShift) + 1;
    first.rows = ((w.ny - 1) >> kBlockShift) + 1;
    first.top.assign(size_t(first.cols) * size_t(first.rows), -std::numeric_limits<float>::infinity());
    for (int r = 0; r < w.ny; ++r) {
      const float* row = w.heights + int64_t(r) * w.nx;
      float* top = first.top.data() + size_t(r >> kBlockShift) * size_t(first.cols);
      for (int c = 0; c < w.nx; ++c) {
        float& m = top[c >> kBlockShift];
        if (row[c] > m) m = row[c];
      }
    }
    while (t.levels.back().cols > 1 || t.levels.back().rows > 1) {
      const Level& below = t.levels.back();
      Level up;
      up.cols = (below.cols + 1) / 2;
      up.rows = (below.rows + 1) / 2;
      up.top.assign(size_t(up.cols) * size_t(up.rows), -std::numeric_limits<float>::infinity());
      for (int r = 0; r < below.rows; ++r)
        for (int c = 0; c < below.cols; ++c) {
          float& m = up.top[size_t(r / 2) * size_t(up.cols) + size_t(c / 2)];
          m = std::max(m, below.top[size_t(r) * size_t(below.cols) + size_t(c)]);
        }
      t.levels.push_back(std::move(up));
    }
  } catch (const std::bad_alloc&) {
    t.levels.clear();
    return false;
  }
  t.taken = true;
  return true;
}

}  // namespace

void forget_grid_tops() { g_tops.taken = false; }

double grid_top_within(int c0, int c1, int r0, int r1) {
  const WorkModelRecord& w = WorkModel;
  Tops& t = g_tops;
  if (!t.taken || t.heights != w.heights || t.nx != w.nx || t.ny != w.ny) {
    if (!take_tops()) return kInf;  // no bounds: every node may stand anywhere
  }
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, t.nx - 1);
  r1 = std::min(r1, t.ny - 1);
  if (c0 > c1 || r0 > r1) return -kInf;
  size_t level = 0;
  int shift = kBlockShift;
  while (level + 1 < t.levels.size() &&
         ((c1 >> shift) - (c0 >> shift) >= kMostBlocks ||
          (r1 >> shift) - (r0 >> shift) >= kMostBlocks)) {
    ++level;
    ++shift;
  }
  const Level& l = t.levels[level];
  double top = -kInf;
  for (int r = r0 >> shift; r <= (r1 >> shift); ++r)
    for (int c = c0 >> shift; c <= (c1 >> shift); ++c)
      top = std::max(top, double(l.top[size_t(r) * size_t(l.cols) + size_t(c)]));
  return top;
}
