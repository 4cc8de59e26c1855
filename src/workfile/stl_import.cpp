/*
 * Reads triangle meshes from STL text (kind 2) or binary files, little-endian (3) or big-endian
 * (4), and turns them into a height grid. FacetReader delivers one facet at a time; a measuring
 * pass collects the box and derives pitch and node counts, and a rasterizing pass keeps the
 * highest z found at each grid node. read_stl_work runs both passes on one stream and replaces the
 * global work, while the calc functions run the second pass alone on a grid that already has its
 * size. A pending swing turns the vertices in both passes, so box and heights agree.
 * draw_stl_outline uses the same reader to draw the facets and leaves the heights alone.
 */
#include "workfile/stl_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "config/settings.h"
#include "config/tool_table.h"
#include "config/value_ranges.h"
#include "engine/geometry.h"
#include "engine/outbound.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"
#include "run/outbound.h"
#include "workfile/work_pitch.h"
#include "workfile/work_swing.h"

namespace {

// Height left at nodes that no facet covers when calc_model_z_values runs without merging.
constexpr double kModelFloor = -100000.0;

bool swing_pending() { return OpenDialogMode.rotary != 0; }

// Changes ASCII letters alone, whatever the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The word has to be given in lower case. A text that ends early stops the loop at its NUL, which
// differs from the letter expected, so nothing beyond it is read.
bool starts_nocase(const char* s, const char* word) {
  for (; *word; ++s, ++word)
    if (lower(*s) != *word) return false;
  return true;
}

enum class Keyword { none, facet, outer, vertex, endloop, endfacet, endsolid };

// The keyword of a line: at the first character that is one of "efsovEFSOV".
Keyword keyword_of(const char* line, const char** start) {
  // The line is not searched further than the first of these letters: "my facet" is found at its
  // f, but "the facet" stops at the e and gives none. A plain "solid" line stops at its s and
  // gives none too.
  const char* p = line;
  while (*p && !std::strchr("efsovEFSOV", *p)) ++p;
  if (!*p) return Keyword::none;
  *start = p;
  if (starts_nocase(p, "facet")) return Keyword::facet;
  if (starts_nocase(p, "outer")) return Keyword::outer;
  if (starts_nocase(p, "vertex")) return Keyword::vertex;
  if (starts_nocase(p, "endloop") || starts_nocase(p, "end loop")) return Keyword::endloop;
  if (starts_nocase(p, "endfacet") || starts_nocase(p, "end facet")) return Keyword::endfacet;
  if (starts_nocase(p, "endsolid") || starts_nocase(p, "end solid")) return Keyword::endsolid;
  return Keyword::none;
}

// A plus sign is left out because from_chars does not take one; it is skipped like a blank, so
// "+1.5" still reads as 1.5.
bool number_start(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Up to three numbers from six characters after the keyword; the scan stops at the end of
// the line. Returns how many were found; a number that overflows reads as NaN (its facet
// is then skipped).
int scan_numbers(const char* keyword, const char* end, double out[3]) {
  // Six characters cover "vertex", or "facet" and the blank after it. The letters of "normal"
  // start no number and are passed over, so "facet normal 0 0 1" gives 0, 0 and 1.
  const char* p = keyword;
  for (int k = 0; k < 6 && p < end; ++k) ++p;
  int found = 0;
  while (found < 3) {
    while (p < end && *p != '\n' && !number_start(*p)) ++p;
    if (p >= end || *p == '\n') break;
    double v = 0.0;
    // Exponents such as 1e-3 are accepted, and a lone "-" or "." reads as 0. Whatever is attached
    // to a number is skipped with it, so "1,2" counts as the single number 1.
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::quiet_NaN();
    else if (r.ec != std::errc()) v = 0.0;
    out[found++] = v;
    while (p < end && *p != ' ' && *p != '\t' && *p != '\n') ++p;
  }
  return found;
}

// Every value a finite number as float32 too: the heights are stored so, and a text
// number such as 1e300 would become an infinite height.
bool finite_all(const double* v, int n) {
  // Written as a negated comparison so that NaN fails too.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(v[i]) <= double(std::numeric_limits<float>::max()))) return false;
  return true;
}

// One facet as the passes see it.
struct Facet {
  // The normal as the file gives it, perhaps zero or not of unit length. Vertices are indexed by
  // corner, then axis. Rasterizing leaves degenerate facets out, whereas measuring still takes
  // their vertices.
  double n[3];
  double v[3][3];
  bool degenerate;  // two vertices exactly equal (double for text, float32 for binary)
};

// The progress display of one pass: opened over the file's size when "PROGRESS BAR" is on,
// fed with the bytes the pass consumes, closed at the end of the pass.
class PassProgress {
 public:
  PassProgress(void* window, const std::string& path, const char* title_ja,
               const char* title_en)
      : on_(DefineSettings.progress_bar != 0) {
    // Without a window of its own the display belongs to the main window.
    if (on_) open_file_progress(window ? window : AppWindows.main_window, path.c_str(),
                                title_ja, title_en);
  }
  ~PassProgress() {
    if (!on_) return;
    update_progress(0);
    close_progress_window();
  }
  // The destructor closes the window, so a copy would close it a second time.
  PassProgress(const PassProgress&) = delete;
  PassProgress& operator=(const PassProgress&) = delete;
  bool on() const { return on_; }

 private:
  bool on_;
};

// Adds the bytes of one line or record to the progress, refreshing it every 1024 of them.
void consume(bool progress, int bytes, unsigned& calls) {
  if (!progress) return;
  add_progress(bytes);
  // The mask is zero at calls 1024, 2048 and so on; it is the number of lines or records, not of
  // bytes, that sets the refresh.
  if ((++calls & 1023u) == 0) update_progress(0);
}

// The facet stream of one pass over an open file.
class FacetReader {
 public:
  // The reader neither opens nor closes the stream, which must outlive it. Parsing state is kept
  // between calls and not reset, so a further pass needs a rewound stream and a new reader.
  FacetReader(std::FILE* f, int kind, bool progress = false)
      : f_(f), kind_(kind), progress_(progress) {}
  // 1 a facet, 0 the end, -1 a text file cut inside a loop.
  int next(Facet& out) {
    return kind_ == 2 ? next_text(out) : next_binary(out);
  }
  int64_t consumed() const { return consumed_; }

 private:
  int next_text(Facet& out) {
    char buf[256];
    for (;;) {
      const int len = read_raw_line_piece(buf, int(sizeof buf), f_);
      if (len < 0) return in_loop_ ? -1 : 0;
      consumed_ += len;
      consume(progress_, len, calls_);
      // A line longer than the buffer arrives in pieces. Just the piece that begins the line is
      // searched for a keyword, so a word in the tail of a long line cannot be taken for one.
      const bool begins_line = at_line_start_;
      at_line_start_ = buf[len - 1] == '\n';
      pump_messages();
      if (!begins_line) continue;
      const char* k = nullptr;
      const Keyword word = keyword_of(buf, &k);
      double num[3] = {0, 0, 0};
      switch (word) {
        case Keyword::facet:
          // Missing numbers stay 0, and a normal that is all zero is computed from the vertices in
          // rasterize_facet.
          scan_numbers(k, buf + len, num);
          std::memcpy(normal_, num, sizeof normal_);
          break;
        case Keyword::outer:
          in_loop_ = true;
          count_ = 0;
          short_vertex_ = false;
          break;
        case Keyword::vertex:
          if (scan_numbers(k, buf + len, num) < 3) short_vertex_ = true;
          // Vertices beyond the third are counted but not stored, so a longer loop gives the
          // triangle of its first three.
          if (count_ < 3) std::memcpy(vertex_[count_], num, sizeof num);
          ++count_;
          break;
        case Keyword::endloop: {
          // A loop without its "outer" line, with fewer than three vertices or with an incomplete
          // vertex is dropped, and reading goes on with the next one.
          const bool usable = in_loop_ && count_ >= 3 && !short_vertex_;
          in_loop_ = false;
          count_ = 0;
          if (!usable) break;
          std::memcpy(out.n, normal_, sizeof out.n);
          std::memcpy(out.v, vertex_, sizeof out.v);
          out.degenerate = is_degenerate_triangle_double(out.v) != 0;
          return 1;
        }
        case Keyword::endsolid:
          // The first endsolid ends the stream, and clearing the flag keeps a loop still open from
          // being reported as a cut file.
          in_loop_ = false;
          return 0;
        default:
          break;
      }
    }
  }

  int next_binary(Facet& out) {
    if (!header_done_) {
      header_done_ = true;
      unsigned char head[84];
      // A file too short for the header counts as having no facets rather than as an error.
      if (std::fread(head, 1, 84, f_) != 84) return 0;
      uint32_t count = 0;
      std::memcpy(&count, head + 80, 4);
      if (kind_ == 4) swap_word_order(&count, 1);
      remaining_ = count;
      consumed_ += 84;
      consume(progress_, 84, calls_);
    }
    while (remaining_ > 0) {
      --remaining_;
      unsigned char rec[50];
      // The header's count is an upper limit. If it says 10 but seven whole records follow, seven
      // facets are delivered and then the end.
      if (std::fread(rec, 1, 50, f_) != 50) {
        remaining_ = 0;
        return 0;
      }
      consumed_ += 50;
      consume(progress_, 50, calls_);
      pump_messages();
      float w[12];
      // The first 48 bytes are the normal and three vertices; the last two bytes of the record are
      // read and not used.
      std::memcpy(w, rec, sizeof w);
      if (kind_ == 4) swap_word_order(w, 12);
      for (int i = 0; i < 3; ++i) out.n[i] = w[i];
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) out.v[j][i] = w[3 + 3 * j + i];
      out.degenerate = is_degenerate_triangle(w + 3) != 0;
      return 1;
    }
    return 0;
  }

  std::FILE* f_;
  int kind_;
  bool progress_;
  unsigned calls_ = 0;
  int64_t consumed_ = 0;
  // text
  bool at_line_start_ = true, in_loop_ = false, short_vertex_ = false;
  int count_ = 0;
  double normal_[3] = {0, 0, 0};
  double vertex_[3][3] = {};
  // binary
  bool header_done_ = false;
  uint64_t remaining_ = 0;
};

bool facet_finite(const Facet& f) { return finite_all(f.n, 3) && finite_all(&f.v[0][0], 9); }

// The vertices turned by a pending swing; false when a turned value leaves the float32
// range (the facet is then skipped, as one of such values in the file is).
bool swing_vertices(double v[3][3]) {
  // Turns the vertices in place, so a facet may pass through here just once after it has been
  // read.
  if (!swing_pending()) return true;
  for (int k = 0; k < 3; ++k) rotate_vertex_for_axis_swing(v[k]);
  return finite_all(&v[0][0], 9);
}

// Leaves n untouched if the triangle has no area; a zero normal then stays zero, and
// rasterize_facet drops the facet at its steepness test.
void unit_cross(const double v[3][3], double n[3]) {
  const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
  const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (!(len > 0.0)) return;
  for (int i = 0; i < 3; ++i) n[i] = c[i] / len;
}

// Column or row index of a coordinate: trunc((c - origin) * reciprocal + 0.1), clamped in
// double to [-1, last + 1] before it becomes an int.
int grid_index(double c, double origin, double reciprocal, int last) {
  // With origin 0 and pitch 0.5, 0.9 gives trunc(1.9) = 1 and 0.99 gives trunc(2.08) = 2, so a
  // value just short of a node counts as that node. The limits one step outside the grid let a
  // facet wholly beside it end up with an empty range: last + 1 to last on the right, 0 to -1 on
  // the left. NaN gives -1.
  const double k = std::trunc((c - origin) * reciprocal + 0.1);
  if (!(k >= -1.0)) return -1;
  if (k > double(last) + 1.0) return last + 1;
  return int(k);
}

void rasterize_facet(Facet& f, float* dest) {
  double* n = f.n;
  double(*v)[3] = f.v;
  // A normal along z, or a zero one, cannot belong to vertices of different heights. It is
  // replaced before the swing, while normal and vertices are still in the same position.
  if (n[0] == 0.0 && n[1] == 0.0 && !(v[0][2] == v[1][2] && v[1][2] == v[2][2]))
    unit_cross(v, n);
  if (!swing_vertices(v)) return;
  // All x or all y equal means the facet is seen edge-on from above and covers no nodes.
  if ((v[0][0] == v[1][0] && v[1][0] == v[2][0]) || (v[0][1] == v[1][1] && v[1][1] == v[2][1]))
    return;
  // A normal that is still zero is taken from the vertices already turned and must not be turned
  // again; any other normal is turned to match them.
  if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
    unit_cross(v, n);
  else if (swing_pending())
    rotate_about_swing_axis(n);
  // Close to vertical, where the division by n[2] below would give useless heights.
  if (std::fabs(n[2]) < 0.00000001) return;
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min({v[0][i], v[1][i], v[2][i]});
    hi[i] = std::max({v[0][i], v[1][i], v[2][i]});
  }
  // The facet's plane is n * p = d. The normal need not have unit length, as its scale cancels in
  // the division for z.
  const double d = n[0] * v[0][0] + n[1] * v[0][1] + n[2] * v[0][2];
  const WorkModelRecord& w = WorkModel;
  const double rp = 1.0 / w.pitch;
  const int c0 = std::max(0, grid_index(lo[0], w.origin_x, rp, w.last_col));
  const int c1 = std::min(w.last_col, grid_index(hi[0], w.origin_x, rp, w.last_col));
  const int r0 = std::max(0, grid_index(lo[1], w.origin_y, rp, w.last_row));
  const int r1 = std::min(w.last_row, grid_index(hi[1], w.origin_y, rp, w.last_row));
  if (c0 > c1 || r0 > r1) return;
  // The reader already handles messages once per facet; a facet whose box holds 8,000,000 nodes or
  // more does so after each row as well, as it can take long by itself.
  const bool long_rows = double(c1 - c0 + 1) * double(r1 - r0 + 1) >= 8000000.0;
  // One table of offsets from the origin serves both rows and columns. rasterize_stream checks
  // that it reaches the longer side.
  const double* coords = w.coord_table.data();
  for (int r = r0; r <= r1; ++r) {
    const double y = w.origin_y + coords[r];
    bool inside_seen = false;
    float* row = dest + size_t(r) * size_t(w.nx);
    for (int c = c0; c <= c1; ++c) {
      const double x = w.origin_x + coords[c];
      const double p[2] = {x, y};
      const int where = point_in_triangle_xy(v, p);
      // A row crosses a triangle in one stretch, so the first node outside after one inside ends
      // the row. Corner and edge hits do not start that stretch, because their tolerance can catch
      // a node slightly outside.
      if (where == 0) {
        if (inside_seen) break;
        continue;
      }
      if (where == 3) inside_seen = true;
      // Near edges and on steep facets the plane can overshoot the triangle. For a facet from z 0
      // to 10, a result of 10.3 becomes 10, while 16 is more than 5 beyond it and is replaced by
      // the bottom height.
      double z = (d - n[0] * x - n[1] * y) / n[2];
      if (z >= lo[2] - 5.0 && z <= hi[2] + 5.0)
        z = std::clamp(z, lo[2], hi[2]);
      else
        z = w.bottom_z;
      const float zf = float(z);
      // Keeping the maximum makes the order of the facets irrelevant.
      if (zf > row[c]) row[c] = zf;
    }
    if (long_rows) pump_messages();
  }
}

void set_workbox(const double lo[3], const double hi[3]) {
  WorkBox.xmin = lo[0];
  WorkBox.ymin = lo[1];
  WorkBox.zmin = lo[2];
  WorkBox.xmax = hi[0];
  WorkBox.ymax = hi[1];
  WorkBox.zmax = hi[2];
}

// max(2, trunc(extent / pitch + 1.001)) in double.
double stl_nodes(double extent, double pitch) {
  // An extent of 10 at pitch 0.5 gives trunc(21.001) = 21 nodes, and the small surplus absorbs
  // rounding when the extent is a whole number of pitches. 10.3 also gives 21, so the last 0.3
  // gets no node. The result stays a double for the caller to check before narrowing.
  const double k = std::trunc(extent * (1.0 / pitch) + 1.001);
  return k < 2.0 ? 2.0 : k;
}

}  // namespace

void swap_word_order(void* words, size_t count) {
  // Works on bytes, so floats and integers can both be passed: 01 02 03 04 becomes 04 03 02 01,
  // and a second call restores it.
  auto* b = static_cast<unsigned char*>(words);
  for (size_t i = 0; i < count; ++i, b += 4) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
}

int detect_stl_kind(const std::string& path) {
  BinaryInput in;
  if (!binary_input_open(in, path)) return 0;
  // One byte more than is read, and zeroed, so the search for "facet" always meets a NUL.
  unsigned char head[257] = {};
  const size_t got = std::fread(head, 1, 256, in.file);
  (void)got;
  const uint64_t size = uint64_t(in.size);
  binary_input_close(in);
  if (size == 0) return 0;
  // A binary file has 84 bytes of header and 50 per facet, so 684 bytes mean 12 facets. The count
  // is compared in both byte orders before the text search, because a binary header may contain
  // the word "facet" too.
  const uint64_t expected = ((size < 84 ? 84 : size) - 84) / 50;
  uint32_t count = 0;
  std::memcpy(&count, head + 80, 4);
  uint32_t reversed = count;
  swap_word_order(&reversed, 1);
  if (uint64_t(count) == expected) return 3;
  if (uint64_t(reversed) == expected) return 4;
  for (int at = 0; at <= 249; ++at)
    if (starts_nocase(reinterpret_cast<const char*>(head) + at, "facet")) return 2;
  // Accepts a little-endian file that has more data after the records it announces.
  if (count != 0 && expected != 0 && uint64_t(count) <= expected) return 3;
  return 0;
}

int point_in_triangle_xy(const double triangle[3][3], const double point[2]) {
  // Adds up the signed angles under which the three sides are seen from the point. Inside they
  // make a full turn, about 6.283 or its negative depending on the triangle's direction, and
  // outside they cancel to 0. The result is 1 at a corner, 2 on a side, 3 inside and 0 outside.
  double u[3][2];
  for (int i = 0; i < 3; ++i) {
    const double dx = triangle[i][0] - point[0], dy = triangle[i][1] - point[1];
    const double len = std::sqrt(dx * dx + dy * dy);
    // Tested before the division, which a point exactly on a corner would turn into NaN.
    if (len < 0.01) return 1;
    u[i][0] = dx / len;
    u[i][1] = dy / len;
  }
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double* a = u[i];
    const double* b = u[(i + 1) % 3];
    // Rounding can push the product slightly past 1, where acos has no value.
    const double cosine = std::clamp(a[0] * b[0] + a[1] * b[1], -1.0, 1.0);
    // Two corners seen in opposite directions mean that the point lies between them.
    if (cosine < -0.999999) return 2;
    const double angle = std::acos(cosine);
    sum += (a[0] * b[1] - a[1] * b[0]) >= 0.0 ? angle : -angle;
  }
  return std::fabs(sum) > 6.0 ? 3 : 0;
}

int is_degenerate_triangle(const float v[9]) {
  // Exact equality finds repeated vertices; three different points on one line are not reported.
  auto same = [&](int a, int b) {
    return v[3 * a] == v[3 * b] && v[3 * a + 1] == v[3 * b + 1] && v[3 * a + 2] == v[3 * b + 2];
  };
  return same(0, 1) || same(1, 2) || same(0, 2) ? 1 : 0;
}

int is_degenerate_triangle_double(const double v[3][3]) {
  auto same = [&](int a, int b) {
    return v[a][0] == v[b][0] && v[a][1] == v[b][1] && v[a][2] == v[b][2];
  };
  return same(0, 1) || same(1, 2) || same(0, 2) ? 1 : 0;
}

namespace {

// The pitch and the grid of a box; 1, or -1 when the grid does not fit.
int size_extents(const double lo[3], const double hi[3], StlExtents& out) {
  // The pitch rule reads the box; everything it changes is put back.
  const WorkBoxRecord box = WorkBox;
  const double work_pitch = DefineSettings.work_pitch, move_pitch = DefineSettings.move_pitch;
  const double model_pitch = WorkModel.pitch;
  set_workbox(lo, hi);
  choose_work_pitch();
  const double pitch = WorkModel.pitch;
  // Put back before the first return, so a box that is refused leaves the current work and its
  // settings as they were.
  WorkBox = box;
  DefineSettings.work_pitch = work_pitch;
  DefineSettings.move_pitch = move_pitch;
  WorkModel.pitch = model_pitch;
  if (!(pitch > 0.0) || !std::isfinite(pitch)) return -1;
  // Node counts are compared as doubles before they are narrowed. Their product has to fit an int
  // as well, since read_stl_work stores it as the node count.
  const double nx = stl_nodes(hi[0] - lo[0], pitch), ny = stl_nodes(hi[1] - lo[1], pitch);
  const double limit = double(std::numeric_limits<int32_t>::max());
  if (!(nx <= limit) || !(ny <= limit) || !(nx * ny <= limit)) return -1;
  if (work_grid_bytes_for(uint64_t(nx), uint64_t(ny)) > work_grid_memory_ceiling()) return -1;
  std::memcpy(out.min, lo, 3 * sizeof(double));
  std::memcpy(out.max, hi, 3 * sizeof(double));
  out.pitch = pitch;
  out.nx = int(nx);
  out.ny = int(ny);
  return 1;
}

// A vertex is a position of the work: within the length range in plan and no higher than
// its top, each end as a float holds it (one tall vertex would make every move below it
// reach the work; deeper ones stay, as a work cut that deep and exported must load).
bool vertex_in_range(const double p[3]) {
  const double lo = double(float(kLengthRange.lo)), hi = double(float(kLengthRange.hi));
  return p[0] >= lo && p[0] <= hi && p[1] >= lo && p[1] <= hi && p[2] <= hi;
}

constexpr const char* kMinMaxJa = "最大最小チェック";
constexpr const char* kMinMaxEn = "Checking Min-Max";

// The extents pass over an open stream, with the progress display titled "Checking
// Min-Max" (closed before the pitch rule runs).
int measure_stream(void* window, const std::string& path, std::FILE* f, int kind,
                   StlExtents& out) {
  // Starts inverted, so that the first usable vertex replaces both ends.
  double lo[3] = {9999999.0, 9999999.0, 9999999.0};
  double hi[3] = {-9999999.0, -9999999.0, -9999999.0};
  bool any = false, beyond = false;
  int r;
  {
    PassProgress progress(window, path, kMinMaxJa, kMinMaxEn);
    FacetReader reader(f, kind, progress.on());
    Facet facet{};
    while ((r = reader.next(facet)) == 1) {
      // The box must be that of the turned model, because the rasterizing pass turns the vertices
      // too.
      if (!facet_finite(facet) || !swing_vertices(facet.v)) continue;
      for (const auto& p : facet.v) {
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], p[i]);
          hi[i] = std::max(hi[i], p[i]);
        }
        beyond = beyond || !vertex_in_range(p);
      }
      any = true;
    }
  }
  // A cut file or one without a usable facet gives 0, even if a vertex was out of range; the range
  // result comes after that, and the grid size is worked out last.
  if (r < 0 || !any) return 0;
  if (beyond) return -4;
  return size_extents(lo, hi, out);
}

int rasterize_stream(std::FILE* f, int kind, float* destination, double floor) {
  const WorkModelRecord& w = WorkModel;
  const size_t n = size_t(w.nx) * size_t(w.ny);
  // The fill comes before the checks, so the destination holds the floor even when 0 is returned
  // for a missing stream, pitch or coordinate table.
  std::fill_n(destination, n, float(floor));
  if (w.coord_table.size() < size_t(std::max(w.nx, w.ny)) || !(w.pitch > 0.0)) return 0;
  if (!f) return 0;
  // Feeds the progress display without opening one; callers in this file hold a PassProgress
  // around the call.
  FacetReader reader(f, kind, DefineSettings.progress_bar != 0);
  Facet facet{};
  // A text file cut inside a loop ends this pass like a normal end, and the facets read up to then
  // stay in the heights.
  while (reader.next(facet) == 1)
    if (!facet.degenerate && facet_finite(facet)) rasterize_facet(facet, destination);
  return 1;
}

}  // namespace

// Gives 1 with the result filled in, 0 for a file that cannot be opened or has no usable facet, -1
// for a grid that does not fit and -4 for a vertex out of range. The output is written for 1
// alone.
int measure_stl_extents(void* window, int kind, const std::string& path, StlExtents& out) {
  std::FILE* f = input_open(path);
  if (!f) return 0;
  const int r = measure_stream(window, path, f, kind, out);
  std::fclose(f);
  return r;
}

int rasterize_stl_to_heights(void*, int kind, const std::string& path, float* destination,
                             double floor) {
  // A failed open is passed on as a null stream, so the destination still gets its floor. It must
  // hold nx * ny floats of the current work.
  std::FILE* f = input_open(path);
  const int r = rasterize_stream(f, kind, destination, floor);
  if (f) std::fclose(f);
  return r;
}

int calc_stl_z_values(void* window, int kind, const std::string& path) {
  const PassProgress progress(window, path, "Z値算出", "Calculating Z-Value");
  const int ok = rasterize_stl_to_heights(window, kind, path, WorkModel.heights,
                                          WorkModel.bottom_z);
  // Set whatever the result, since the old heights have been overwritten either way.
  WorkModel.low_z = WorkModel.bottom_z;
  WorkModel.state = 2;
  return ok;
}

int calc_model_z_values(void* window, float* destination, int kind, const std::string& path) {
  const bool merge = OpenDialogMode.merge != 0;
  const double floor = merge ? WorkModel.bottom_z : kModelFloor;
  const PassProgress progress(window, path, merge ? "マージZ値算出" : "基準Z値算出",
                              merge ? "Calculating Merge Z-Value" : "Calculating Basic Z-Value");
  return rasterize_stl_to_heights(window, kind, path, destination, floor);
}

void fill_height_map_gaps() {
  WorkModelRecord& w = WorkModel;
  if (!w.heights) return;
  const double bottom = w.bottom_z;
  // Closes gaps one node wide: with bottom 0, the heights 4, 0, 6 become 4, 5, 6. Two empty nodes
  // side by side stay, as each lacks a raised neighbour on one side.
  auto fill = [&](float& a, float& b, float& c) {
    if (a > bottom + 0.1 && c > bottom + 0.1 && std::fabs(b - bottom) <= 0.0001) {
      // Halved first where the sum leaves the float32 range.
      const float mean = (a + c) * 0.5f;
      b = std::isfinite(mean) ? mean : a * 0.5f + c * 0.5f;
    }
  };
  const size_t nx = size_t(w.nx);
  // Rows go first, so a node filled here can serve as a neighbour in the column pass. Directions
  // with fewer than three nodes are left alone.
  for (int r = 0; r < w.ny; ++r) {
    float* row = w.heights + size_t(r) * nx;
    for (int c = 0; c + 2 < w.nx; ++c) fill(row[c], row[c + 1], row[c + 2]);
  }
  for (int c = 0; c < w.nx; ++c)
    for (int r = 0; r + 2 < w.ny; ++r)
      fill(w.heights[size_t(r) * nx + size_t(c)], w.heights[size_t(r + 1) * nx + size_t(c)],
           w.heights[size_t(r + 2) * nx + size_t(c)]);
}

void draw_stl_outline(int kind, const std::string& path) {
  auto* surface = static_cast<Surface*>(ViewSurface.memory_dc);
  if (!surface) return;
  // The surface is shared, so its pen is restored on both ways out after this.
  const Pen kept = surface->pen;
  surface->pen = Pen{PS_SOLID, 1, make_pixel(255, 0, 0)};
  std::FILE* f = input_open(path);
  if (!f) {
    surface->pen = kept;
    return;
  }
  FacetReader reader(f, kind);
  Facet facet{};
  while (reader.next(facet) == 1) {
    if (!facet_finite(facet)) continue;
    CanvasPoint pts[4];
    for (int j = 0; j < 3; ++j) {
      if (swing_pending()) rotate_vertex_for_axis_swing(facet.v[j]);
      int16_t sx = 0, sy = 0;
      // Plan coordinates are passed relative to the work's origin, the height as it is.
      project_point(facet.v[j][0] - WorkModel.origin_x, facet.v[j][1] - WorkModel.origin_y,
                    facet.v[j][2], &sx, &sy);
      pts[j] = CanvasPoint{sx, sy};
    }
    // Repeats the first point to close the triangle.
    pts[3] = pts[0];
    polyline(*surface, pts, 4);
  }
  std::fclose(f);
  surface->pen = kept;
}

int read_stl_work(const std::string& path, int kind, void* window) {
  // One stream, rewound, for both passes: the heights come from the file that was sized.
  std::FILE* f = input_open(path);
  if (!f) return 0;
  StlExtents e;
  const int measured = measure_stream(window, path, f, kind, e);
  // Checked before anything of the current work is replaced, so a file that is refused or cannot
  // be rewound leaves it in place.
  if (measured <= 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return measured < 0 ? measured : 0;
  }
  WorkModelRecord& w = WorkModel;
  WorkBox.xmin = e.min[0];
  WorkBox.ymin = e.min[1];
  WorkBox.zmin = e.min[2];
  WorkBox.zmax = e.max[2];
  DefineSettings.work_pitch = e.pitch;
  if (DefineSettings.move_pitch_auto)
    DefineSettings.move_pitch = e.pitch * DefineSettings.move_pitch_factor;
  w.pitch = e.pitch;
  w.pitch_squared = e.pitch * e.pitch;
  // Sets the same tool number again, because the pitch passed with it has changed.
  set_current_tool(CurrentTool.number, 0, e.pitch);
  w.origin_x = e.min[0];
  w.origin_y = e.min[1];
  w.bottom_z = e.min[2];
  w.top_z = e.max[2];
  w.nx = e.nx;
  w.ny = e.ny;
  w.last_col = e.nx - 1;
  w.last_row = e.ny - 1;
  w.node_count = e.nx * e.ny;
  // The upper limits follow from the nodes, not from the file: minimum 0, pitch 0.5 and 21 nodes
  // give 10.0 even if the model reached 10.3.
  w.max_x = WorkBox.xmax = e.min[0] + (e.nx - 1) * e.pitch;
  w.max_y = WorkBox.ymax = e.min[1] + (e.ny - 1) * e.pitch;
  BasicModel.display_state = 0;
  // The call takes no dimensions, so they are stored beforehand. A refusal returns -3 after the
  // box, pitch and sizes have already been replaced.
  if (!alloc_work_grid(1)) {
    std::fclose(f);
    return -3;
  }
  // Seeking clears the end-of-file mark but not an error mark left by the first pass.
  std::clearerr(f);
  {
    const PassProgress progress(window, path, "Z値算出", "Calculating Z-Value");
    rasterize_stream(f, kind, w.heights, w.bottom_z);
  }
  std::fclose(f);
  w.low_z = w.bottom_z;
  w.state = 2;
  // Run last, once sizes, heights and state are all in place.
  init_work_model_view();
  fill_line_numbers();
  fill_cell_bytes();
  return 1;
}
