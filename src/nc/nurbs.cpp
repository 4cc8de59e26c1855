// NURBS blocks: reading, evaluation, lengths and the sampling rule.
#include "nc/nurbs.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "records/config_defs.h"
#include "records/config_tools.h"
#include "config/tool_table.h"
#include "nc/block_parser.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_lexer.h"
#include "records/nc.h"
#include "records/nc_motion.h"
#include "nc/path_move.h"


namespace {

constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 16;

// Room for line i of the block: its knot, its point and its weight, cleared.
void make_room(size_t i) {
  NurbsCurveRecord& c = NurbsCurve;
  if (c.knots.size() > i) return;
  c.knots.resize(i + 1, 0.0);
  for (auto& a : c.points) a.resize(i + 1, 0.0);
}

// What one line of the block gave.
struct LineWords {
  bool point = false;  // an X, Y, Z or R word
  bool weight = false;
  double weight_value = 1.0;
};

// An axis word of a point line: mirror sign, incremental addition, programmed position,
// scaling, as a plain position word has them; a kept G49 goes with it.
double read_point_axis(int k, int& pos, const char* line) {
  const size_t a = size_t(k);
  int& cancel = CutterCompState.length_cancel_pending;
  if (cancel == 1 && NcBlockWords.g_code != 49) cancel = 2;
  double v = read_address_value(pos, line);
  if (AxisMapping.axis_reversed[a]) v = -v;
  if (NcModalState.incremental) v += NcModalState.programmed_position[a];
  NcModalState.programmed_position[a] = v;
  if (CoordTransformState.scaling_on && NcBlockWords.g_code != 92) scale_axis_value(k, v);
  return v;
}

// Scans line i of the block from pos. Point lines read X, Y, Z and R (and, on line 0, P
// and F); every line reads its knot. Comments and other characters are passed over.
LineWords scan_block_line(const char* line, int pos, size_t i, bool points) {
  LineWords w;
  const int length = int(std::strlen(line));
  while (pos < length) {
    const char c = line[pos];
    if (c == '\n') break;
    if (c == '(') {
      skip_comment(pos, line);
      continue;
    }
    int p = pos + 1;
    if (c == NurbsCurve.knot_letter) {
      NurbsCurve.knots[i] = read_address_value(p, line);
      pos = p;
      continue;
    }
    if (points) {
      int axis = -1;
      for (int k = 0; k < 3; ++k)
        if (c == AxisMapping.axis_letters[size_t(k)]) axis = k;
      if (axis >= 0) {
        NcMove.end[size_t(axis)] = read_point_axis(axis, p, line);
        w.point = true;
        pos = p;
        continue;
      }
      if (c == 'R') {
        w.weight_value = read_address_value(p, line);
        w.weight = w.point = true;
        pos = p;
        continue;
      }
      if (i == 0 && c == 'P') {
        NurbsCurve.order = read_int_word(p, line);
        pos = p;
        continue;
      }
      if (i == 0 && c == 'F') {
        read_feed_word(p, line);
        pos = p;
        continue;
      }
    }
    ++pos;
  }
  return w;
}

bool knots_usable() {
  const NurbsCurveRecord& c = NurbsCurve;
  for (int i = 0; i < c.knot_count; ++i) {
    const double t = c.knots[size_t(i)];
    if (!std::isfinite(t)) return false;
    if (i > 0 && t < c.knots[size_t(i) - 1]) return false;
  }
  return true;
}

bool span_empty(int m) {
  const auto& t = NurbsCurve.knots;
  return !(t[size_t(m)] < t[size_t(m) + 1]);
}

// The spans a curve has: m from order - 1 to point_count - 1; false when there is none.
bool span_range(int& first, int& last) {
  const NurbsCurveRecord& c = NurbsCurve;
  const int k = c.order;
  if (c.point_count <= 0 || k < kMinOrder || k > kMaxOrder || c.point_count < k) return false;
  if (c.knots.size() < size_t(c.knot_count) || c.points[0].size() < size_t(c.point_count))
    return false;
  first = k - 1;
  last = c.knot_count - k - 1;
  return first <= last;
}

// Span m lies within the curve's spans (and its arrays).
bool valid_span(int m) {
  int first = 0, last = -1;
  return span_range(first, last) && m >= first && m <= last;
}

}  // namespace

void alloc_nurbs_arrays() { NurbsCurve.allocated = 1; }

void free_nurbs_arrays() {
  NurbsCurveRecord& c = NurbsCurve;
  for (auto& a : c.points) std::vector<double>().swap(a);
  std::vector<double>().swap(c.knots);
  c.point_count = 0;
  c.knot_count = 0;
  c.allocated = 0;
}

void parse_nurbs_block(const char* line, int pos, char knot_letter) {
  NurbsCurveRecord& c = NurbsCurve;
  if (!c.allocated) alloc_nurbs_arrays();
  NcMove.moved = 1;
  c.order = 4;
  c.knot_letter = knot_letter;
  c.point_count = 0;
  c.knot_count = 0;
  const auto start_before = NcMove.start, end_before = NcMove.end;
  const auto programmed_before = NcModalState.programmed_position;

  bool usable = true;
  bool points = true;
  int point_count = 0;
  int64_t knot_count = 0;  // wide: a P word may give any order
  for (size_t i = 0;; ++i) {
    make_room(i);
    const LineWords w = scan_block_line(line, pos, i, points);
    if (i == 0 && (c.order < kMinOrder || c.order > kMaxOrder)) usable = false;
    if (points && w.point) {
      for (size_t k = 0; k < 3; ++k) c.points[k][i] = NcMove.end[k];
      c.points[3][i] = w.weight ? w.weight_value : 1.0;
      if (!(c.points[3][i] > 0.0) || !std::isfinite(c.points[3][i])) usable = false;
      NcMove.start = NcMove.end;
    } else if (points) {
      points = false;
      point_count = int(i);
      knot_count = int64_t(point_count) + c.order;
    }
    // From the first knot-only line on, a line numbered knot count - 1 or more ends the
    // block (also for orders below 2, which are refused).
    if (!points && int64_t(i) >= knot_count - 1) break;
    if (!fetch_nc_continuation_line()) {
      usable = false;  // cut short by the end of the input
      break;
    }
    line = NcSourceState.line_buffer.data();
    pos = 0;
  }
  if (usable) {
    c.point_count = point_count;
    c.knot_count = int(knot_count);
    make_room(size_t(std::max(c.knot_count, 1)) - 1);
    usable = knots_usable();
  }
  if (!usable) {
    c.point_count = 0;
    c.knot_count = 0;
    NcMove.start = start_before;
    NcMove.end = end_before;
    NcModalState.programmed_position = programmed_before;
  }
}

void nurbs_basis(int order, int span, const double* t, double u, double* out) {
  const int k = std::clamp(order, 1, kMaxOrder);
  // n[j - (span - k + 1)] holds N_j of the order being built; n[k] is N_{span+1} = 0.
  double n[kMaxOrder + 1] = {};
  n[k - 1] = 1.0;
  const int base = span - k + 1;
  for (int r = 2; r <= k; ++r) {
    for (int j = span - r + 1; j <= span; ++j) {
      const size_t x = size_t(j - base);
      const double left_den = t[j + r - 1] - t[j];
      const double right_den = t[j + r] - t[j + 1];
      const double left = left_den != 0.0 ? (u - t[j]) / left_den * n[x] : 0.0;
      const double right = right_den != 0.0 ? (t[j + r] - u) / right_den * n[x + 1] : 0.0;
      n[x] = left + right;
    }
  }
  for (int i = 0; i < k; ++i) out[i] = n[i];
}

std::array<double, 3> nurbs_point(double u, int span) {
  if (!valid_span(span)) return {};
  const NurbsCurveRecord& c = NurbsCurve;
  const int k = c.order;
  double b[kMaxOrder];
  nurbs_basis(k, span, c.knots.data(), u, b);
  double sum[3] = {}, den = 0.0;
  for (int i = 0; i < k; ++i) {
    const size_t j = size_t(span - k + 1 + i);
    const double bw = b[i] * c.points[3][j];
    for (size_t a = 0; a < 3; ++a) sum[a] += bw * c.points[a][j];
    den += bw;
  }
  if (den == 0.0) return nurbs_control_point(span);
  return {sum[0] / den, sum[1] / den, sum[2] / den};
}

std::array<double, 3> nurbs_control_point(int i) {
  const NurbsCurveRecord& c = NurbsCurve;
  if (i < 0 || size_t(i) >= c.points[0].size()) return {};
  const size_t j = size_t(i);
  return {c.points[0][j], c.points[1][j], c.points[2][j]};
}

double nurbs_span_length(int span) {
  if (!valid_span(span)) return 0.0;
  const auto& t = NurbsCurve.knots;
  const double u0 = t[size_t(span)], u1 = t[size_t(span) + 1];
  std::array<double, 3> previous = nurbs_point(u0, span);
  double length = 0.0;
  for (int i = 1; i <= 10; ++i) {
    const double u = i == 10 ? u1 : u0 + i * (u1 - u0) * 0.1;
    const std::array<double, 3> p = nurbs_point(u, span);
    length += std::sqrt((p[0] - previous[0]) * (p[0] - previous[0]) +
                        (p[1] - previous[1]) * (p[1] - previous[1]) +
                        (p[2] - previous[2]) * (p[2] - previous[2]));
    previous = p;
  }
  return length;
}

double nurbs_total_length() {
  int first = 0, last = -1;
  if (!span_range(first, last)) return 0.0;
  double total = 0.0;
  for (int m = first; m <= last; ++m)
    if (!span_empty(m)) total += nurbs_span_length(m);
  return total;
}

std::vector<std::array<double, 3>> nurbs_extent_points() {
  std::vector<std::array<double, 3>> out;
  const NurbsCurveRecord& c = NurbsCurve;
  const int n = std::min(c.point_count, int(c.points[0].size()));
  const size_t z = size_t(std::clamp(AxisMapping.z_axis_index, 0, 2));
  for (int i = 0; i < n; ++i) {
    std::array<double, 3> p = nurbs_control_point(i);
    p[z] -= CurrentTool.shift;
    if (CutterCompState.length_mode != 0) p[z] += CutterCompState.length_offset;
    for (size_t k = 0; k < 3; ++k) p[k] += WorkOffsets.total[k];
    out.push_back(p);
  }
  return out;
}

int nurbs_span_steps(double span_length, double move_pitch) {
  const double pitch = move_pitch > 0.0 && std::isfinite(move_pitch) ? move_pitch : 1.0;
  const double q = std::trunc(span_length / pitch) + 1.0;
  if (!(q >= 1.0)) return 1;  // also NaN
  return q >= double(INT_MAX) ? INT_MAX : int(q);
}

std::vector<std::array<double, 3>> nurbs_segment_hull(int span, double a, double b) {
  std::vector<std::array<double, 3>> hull;
  if (!valid_span(span)) return hull;
  const NurbsCurveRecord& c = NurbsCurve;
  const int d = c.order - 1;
  const auto& t = c.knots;
  // Bezier point i is the blossom at (a x (d - i), b x i): de Boor's scheme in homogeneous
  // coordinates with one parameter per level. The parameters lie in the span, so every
  // level mixes convexly and the weights stay positive.
  for (int i = 0; i <= d; ++i) {
    double h[kMaxOrder][4];
    for (int j = 0; j <= d; ++j) {
      const size_t q = size_t(span - d + j);
      const double w = c.points[3][q];
      for (size_t x = 0; x < 3; ++x) h[j][x] = w * c.points[x][q];
      h[j][3] = w;
    }
    for (int r = 1; r <= d; ++r) {
      const double u = r <= d - i ? a : b;
      for (int j = d; j >= r; --j) {
        const size_t kj = size_t(span - d + j);
        const double den = t[kj + size_t(d - r + 1)] - t[kj];
        const double alpha = den != 0.0 ? (u - t[kj]) / den : 0.0;
        for (size_t x = 0; x < 4; ++x) h[j][x] = (1.0 - alpha) * h[j - 1][x] + alpha * h[j][x];
      }
    }
    const double w = h[d][3];
    hull.push_back({h[d][0] / w, h[d][1] / w, h[d][2] / w});
  }
  return hull;
}

int for_each_nurbs_sample(double move_pitch, bool with_start,
                          const std::function<bool(const NurbsSample&)>& visit,
                          const NurbsReach& reaches) {
  int first = 0, last = -1;
  if (!span_range(first, last)) return 0;
  int first_used = -1, last_used = -1;
  for (int m = first; m <= last; ++m) {
    if (span_empty(m)) continue;
    if (first_used < 0) first_used = m;
    last_used = m;
  }
  if (first_used < 0) return 0;
  const auto& t = NurbsCurve.knots;
  int count = 0;
  NurbsSample s;
  if (with_start) {
    s.span = first_used;
    s.u = t[size_t(first_used)];
    s.point = nurbs_point(s.u, first_used);
    ++count;
    if (!visit(s)) return count;
  }
  // Runs shorter than this are sampled without a reach test.
  constexpr int kLeafSamples = 16;
  for (int m = first_used; m <= last_used; ++m) {
    if (span_empty(m)) continue;
    const double u0 = t[size_t(m)], u1 = t[size_t(m) + 1];
    const int steps = nurbs_span_steps(nurbs_span_length(m), move_pitch);
    const double step = (u1 - u0) / steps;
    const auto u_of = [&](int j) { return j == steps ? u1 : u0 + j * step; };
    const auto emit = [&](int j, int passed) {
      s.span = m;
      s.step = j;
      s.steps = steps;
      s.index += passed > 0 ? passed : 1;
      s.u = u_of(j);
      s.point = nurbs_point(s.u, m);
      s.last = m == last_used && j == steps;
      s.passed = passed;
      count = int(std::min<int64_t>(int64_t(count) + (passed > 0 ? passed : 1), INT_MAX));
      return visit(s);
    };
    // Samples lo .. hi: ruled out as a whole by the hull of the curve from sample lo - 1 to
    // hi, or halved.
    const std::function<bool(int, int)> cover = [&](int lo, int hi) -> bool {
      if (reaches && hi - lo >= kLeafSamples) {
        const auto hull = nurbs_segment_hull(m, lo == 1 ? u0 : u_of(lo - 1), u_of(hi));
        bool finite = !hull.empty();
        for (const auto& p : hull)
          for (double v : p) finite = finite && std::isfinite(v);
        if (finite && !reaches(hull)) {
          // The end of the curve is always visited by itself, so what follows the curve
          // sees its last chord as the full rule gives it.
          if (m == last_used && hi == steps) return emit(hi - 1, hi - lo) && emit(hi, 0);
          return emit(hi, hi - lo + 1);
        }
        const int mid = lo + (hi - lo) / 2;
        return cover(lo, mid) && cover(mid + 1, hi);
      }
      for (int64_t j = lo; j <= hi; ++j)
        if (!emit(int(j), 0)) return false;
      return true;
    };
    if (!cover(1, steps)) return count;
  }
  return count;
}

void begin_nurbs_path_moves() { PathMove.end = PathMove.start; }

void make_nurbs_sample_path_move(const std::array<double, 3>& point) {
  NcMove.end = point;
  make_path_move();
}
