#include "workfile/work_swing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "config/settings.h"
#include "config/tool_table.h"
#include "engine/geometry.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/files.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "workfile/dmf_file.h"
#include "workfile/dmfz_file.h"

namespace {

struct Box {
  double lo[3] = {9999999.0, 9999999.0, 9999999.0};
  double hi[3] = {-9999999.0, -9999999.0, -9999999.0};
  void add(const double p[3]) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
};

// max(2, trunc(extent * (1 / pitch) + 1.5)) in double.
double swing_nodes(double extent, double pitch) {
  const double k = std::trunc(extent * (1.0 / pitch) + 1.5);
  return k < 2.0 ? 2.0 : k;
}

constexpr double kEndSlack = 1e-9;

// Draws the upper envelope of one closed profile into a line of the new grid. along is the
// axis the profile runs on (0 X, 1 Y); the line's nodes are at lo + k * pitch, k < count;
// only nodes with c1 <= c <= c2 of a pair
// (within a rounding slack) are written.
void draw_profile(const std::vector<double>& pts, int along, double lo, double pitch,
                  int count, float* line, size_t stride) {
  const size_t n = pts.size() / 3;
  const double rp = 1.0 / pitch;
  const std::vector<double>& coords = WorkModel.coord_table;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double c1 = pts[3 * i + size_t(along)], z1 = pts[3 * i + 2];
    const double c2 = pts[3 * (i + 1) + size_t(along)], z2 = pts[3 * (i + 1) + 2];
    if (!(c1 < c2)) continue;
    const double k1d = along == 1 ? std::trunc((c1 - lo) * rp) : std::trunc((c1 - lo) / pitch);
    const double k2d = along == 1 ? std::trunc((c2 - lo) * rp) : std::trunc((c2 - lo) / pitch);
    const int k1 = int(std::clamp(k1d, 0.0, double(count - 1)));
    const int k2 = int(std::clamp(k2d + 1.0, 0.0, double(count - 1)));
    for (int k = k1; k <= k2; ++k) {
      // Nodes a rounding error beyond an end take that end's height: never extrapolated.
      const double c = std::clamp(lo + coords[size_t(k)], c1, c2);
      if (std::fabs(c - (lo + coords[size_t(k)])) > kEndSlack * pitch) continue;
      const float z = float(((c2 - c) * z1 + (c - c1) * z2) / (c2 - c1));
      float& node = line[size_t(k) * stride];
      if (z > node && std::isfinite(z)) node = z;
    }
  }
}

}  // namespace

void rotate_vertex_for_axis_swing(double p[3]) {
  const double* c = RotarySettings.centre;
  for (int i = 0; i < 3; ++i) p[i] -= c[i];
  rotate_about_swing_axis(p);
  for (int i = 0; i < 3; ++i) p[i] += c[i];
}

void set_swing_angle(double degrees) {
  RotarySettings.angle = degrees;
  RotarySettings.sine = std::sin(degrees * 0.0174532925199433);
  RotarySettings.cosine = std::cos(degrees * 0.0174532925199433);
}

int load_swung_dmf(const std::string& path) {
  double origin[3] = {0, 0, 0};
  int fnx = 0, fny = 0;
  if (!open_dmf_for_read(path) || !read_dmf_header(origin, &fnx, &fny)) {
    close_dmf();
    return 0;
  }
  const size_t fn = size_t(fnx) * size_t(fny);
  // The file's heights are held beside the work until the turned grid is drawn; a uniform
  // file claims them in a few bytes, so the claim is held to the memory ceiling first.
  if (uint64_t(fn) * sizeof(float) > memory_ceiling_beside_work_grid()) {
    close_dmf();
    return -1;
  }
  std::vector<float> src;
  try {
    src.resize(fn);
  } catch (const std::exception&) {
    close_dmf();
    return -1;
  }
  double pitch = 0.0;
  float bottom = 0.0f;
  int uniform = 0;
  const int read = read_dmf_swing_source(fnx, fny, &pitch, src.data(), &bottom, &uniform);
  close_dmf();
  if (!read) return 0;

  // The box of the turned work: its top nodes (the four corners of a uniform file) and the
  // four bottom corners.
  Box box;
  const double ox = origin[0], oy = origin[1];
  auto add = [&](double x, double y, double z) {
    double p[3] = {x, y, z};
    rotate_vertex_for_axis_swing(p);
    box.add(p);
  };
  const double lx = ox + (fnx - 1) * pitch, ly = oy + (fny - 1) * pitch;
  if (uniform) {
    const double h = src[0];
    add(ox, oy, h), add(lx, oy, h), add(ox, ly, h), add(lx, ly, h);
  } else {
    for (int i = 0; i < fny; ++i)
      for (int j = 0; j < fnx; ++j)
        add(ox + j * pitch, oy + i * pitch, src[size_t(i) * size_t(fnx) + size_t(j)]);
  }
  add(ox, oy, bottom), add(lx, oy, bottom), add(ox, ly, bottom), add(lx, ly, bottom);
  // The turned heights must stay numbers as float32 too: they lie between the box's
  // lowest and highest Z.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(box.lo[i]) || !std::isfinite(box.hi[i])) return 0;
  if (!std::isfinite(float(box.lo[2])) || !std::isfinite(float(box.hi[2]))) return 0;

  const double nxd = swing_nodes(box.hi[0] - box.lo[0], pitch);
  const double nyd = swing_nodes(box.hi[1] - box.lo[1], pitch);
  const double limit = double(std::numeric_limits<int32_t>::max());
  if (!(nxd <= limit) || !(nyd <= limit) || !(nxd * nyd <= limit) ||
      work_grid_bytes_for(uint64_t(nxd), uint64_t(nyd)) > work_grid_memory_ceiling())
    return -1;

  WorkModelRecord& w = WorkModel;
  w.pitch = pitch;
  w.pitch_squared = pitch * pitch;
  set_current_tool(CurrentTool.number, 0, pitch);
  w.nx = int(nxd);
  w.ny = int(nyd);
  w.last_col = w.nx - 1;
  w.last_row = w.ny - 1;
  w.node_count = w.nx * w.ny;
  BasicModel.display_state = 0;
  if (!alloc_work_grid(1)) return -3;
  const float low = float(box.lo[2]);
  std::fill_n(w.heights, size_t(w.node_count), low);

  std::vector<double> pts;
  auto turned = [&](double x, double y, double z) {
    double p[3] = {x, y, z};
    rotate_vertex_for_axis_swing(p);
    pts.insert(pts.end(), p, p + 3);
  };
  if (RotarySettings.axis == 1) {
    // Every file row's profile along X; a swing about Y keeps the row.
    for (int i = 0; i < fny && i < w.ny; ++i) {
      pts.clear();
      const double y = oy + i * pitch;
      const float* row = src.data() + size_t(i) * size_t(fnx);
      turned(ox, y, bottom);
      for (int j = 0; j < fnx; ++j) turned(ox + j * pitch, y, row[j]);
      turned(lx, y, bottom);
      turned(ox, y, bottom);
      draw_profile(pts, 0, box.lo[0], pitch, w.nx, w.heights + size_t(i) * size_t(w.nx), 1);
    }
  } else {
    // Every file column's profile along Y; a swing about X keeps the column.
    for (int j = 0; j < fnx && j < w.nx; ++j) {
      pts.clear();
      const double x = ox + j * pitch;
      turned(x, oy, bottom);
      for (int i = 0; i < fny; ++i)
        turned(x, oy + i * pitch, src[size_t(i) * size_t(fnx) + size_t(j)]);
      turned(x, ly, bottom);
      turned(x, oy, bottom);
      draw_profile(pts, 1, box.lo[1], pitch, w.ny, w.heights + size_t(j), size_t(w.nx));
    }
  }

  WorkBox.xmin = box.lo[0];
  WorkBox.ymin = box.lo[1];
  WorkBox.zmin = box.lo[2];
  WorkBox.zmax = box.hi[2];
  w.origin_x = box.lo[0];
  w.origin_y = box.lo[1];
  w.max_x = WorkBox.xmax = box.lo[0] + (w.nx - 1) * pitch;
  w.max_y = WorkBox.ymax = box.lo[1] + (w.ny - 1) * pitch;
  w.bottom_z = w.low_z = box.lo[2];
  w.top_z = box.hi[2];
  w.state = 2;
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  return 1;
}

int swing_current_work() {
  const std::string tmp = temp_dmf_path();
  if (tmp.empty()) return 0;
  remove_file(tmp);
  const int written = write_dmf(tmp);
  if (written != 1) {
    remove_file(tmp);
    return written;
  }
  const int result = load_swung_dmf(tmp);
  remove_file(tmp);
  return result;
}

void resample_height_grid(int sx, int sy, const double source_origin[2], double source_pitch,
                          const float* source, int tx, int ty, const double target_origin[2],
                          double target_pitch, float* target) {
  const size_t tn = size_t(std::max(tx, 0)) * size_t(std::max(ty, 0));
  std::fill_n(target, tn, kOutsideHeight);
  if (sx < 2 || sy < 2 || !(source_pitch > 0.0)) return;
  const double p = source_pitch, rp = 1.0 / source_pitch;
  const double sx0 = source_origin[0], sy0 = source_origin[1];
  const double sx1 = sx0 + (sx - 1) * p, sy1 = sy0 + (sy - 1) * p;
  for (int r = 0; r < ty; ++r) {
    const double y = target_origin[1] + r * target_pitch;
    if (y < sy0 || y > sy1) continue;
    // The cell whose lower row holds y, the node row's own coordinate compared so that a
    // node on a source row has offset 0; the last row belongs to the cell below it.
    int ci = int(std::min(std::trunc((y - sy0) / p), double(sy - 1)));
    if (ci + 1 < sy && sy0 + (ci + 1) * p <= y) ++ci;
    double v = y - (sy0 + ci * p);
    if (ci >= sy - 1) ci = sy - 2, v = p;
    const float* lower = source + size_t(ci) * size_t(sx);
    const float* upper = lower + sx;
    float* out = target + size_t(r) * size_t(tx);
    for (int c = 0; c < tx; ++c) {
      step_progress();
      update_progress(0);
      const double x = target_origin[0] + c * target_pitch;
      if (x < sx0 || x > sx1) continue;
      int cj = int(std::min(std::trunc((x - sx0) * rp), double(sx - 1)));
      if (cj + 1 < sx && sx0 + (cj + 1) * p <= x) ++cj;
      double u = x - (sx0 + cj * p);
      if (cj >= sx - 1) cj = sx - 2, u = p;
      const double h00 = lower[cj], h10 = lower[cj + 1], h01 = upper[cj], h11 = upper[cj + 1];
      // The offsets as fractions of the pitch, so that a node on a source node gives its
      // height exactly; terms of no height difference are left out.
      double h;
      if (u + v <= p) {
        h = h00;
        if (h10 != h00) h += (h10 - h00) * (u / p);
        if (h01 != h00) h += (h01 - h00) * (v / p);
      } else {
        h = h11;
        if (h11 != h01) h += (h11 - h01) * ((u - p) / p);
        if (h11 != h10) h += (h11 - h10) * ((v - p) / p);
      }
      out[c] = float(h);
    }
  }
}
