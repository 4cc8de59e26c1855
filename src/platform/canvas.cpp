/*
 * Draws shapes, lines and text into a pixel buffer in memory and saves parts of it as PNG. The
 * Surface carries the pixels and the drawing state (pen, brush, font, clip, background mode,
 * current point, dash position), so callers set that state before they draw. Outlines, polylines
 * and arcs all come down to draw_line, filled areas to fill_span and single pixels to put, all
 * held inside writable(). What was written widens one damage box, which take_surface_damage hands
 * out and empties. Text takes its glyphs from a cache that create_font builds; a font without one
 * draws nothing and measures 0.
 */
#include "platform/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/files.h"

// While switched on, these two collect what is asked for, not what shows: the polygon or cell is
// stored before clipping, so one fully outside the surface is recorded too. The lists only grow
// here.
FillRecorder CanvasFillRecorder;
StatusCellRecorder CanvasCellRecorder;

namespace {

// The writable area: the surface, narrowed by the clip rectangle when one is set.
CanvasRect writable(const Surface& s) {
  // The result may be inverted when the clip lies outside: a surface 100 wide with a clip from 120
  // to 150 gives left 120 and right 100. No x passes both tests then, so nothing is drawn.
  CanvasRect r{0, 0, s.width, s.height};
  if (s.clip_on) {
    r.left = std::max(r.left, s.clip_rect.left);
    r.top = std::max(r.top, s.clip_rect.top);
    r.right = std::min(r.right, s.clip_rect.right);
    r.bottom = std::min(r.bottom, s.clip_rect.bottom);
  }
  return r;
}

// Widens the damage by a written rectangle (inside the surface, not empty).
inline void add_damage(Surface& s, int x0, int y0, int x1, int y1) {
  CanvasRect& d = s.damage;
  // An empty box is replaced, not widened; otherwise its zeros would stretch the first damage to
  // the top left corner.
  if (d.right <= d.left || d.bottom <= d.top) {
    d = {x0, y0, x1, y1};
    return;
  }
  d.left = std::min(d.left, x0);
  d.top = std::min(d.top, y0);
  d.right = std::max(d.right, x1);
  d.bottom = std::max(d.bottom, y1);
}

// Takes 64-bit coordinates so that far-off points are rejected before they are narrowed. The
// caller passes w in, which saves working out the writable area for each pixel.
inline void put(Surface& s, const CanvasRect& w, int64_t x, int64_t y, uint32_t pixel) {
  if (x < w.left || y < w.top || x >= w.right || y >= w.bottom) return;
  s.pixels[size_t(y) * size_t(s.width) + size_t(x)] = pixel;
  add_damage(s, int(x), int(y), int(x) + 1, int(y) + 1);
}

// One row from x0 to x1 (exclusive), clipped; the caller adds the damage of its rows.
void fill_span(Surface& s, const CanvasRect& w, int y, int64_t x0, int64_t x1, uint32_t pixel) {
  // Only x is clipped here. The row y must already lie in the writable area, as it goes straight
  // into the pixel address.
  x0 = std::max<int64_t>(x0, w.left);
  x1 = std::min<int64_t>(x1, w.right);
  if (x0 >= x1) return;
  uint32_t* row = s.pixels.data() + size_t(y) * size_t(s.width);
  std::fill(row + x0, row + x1, pixel);
}

// Even-odd fill at pixel centres of one polygon.
void fill_polygon(Surface& s, const CanvasPoint* p, int n, uint32_t pixel) {
  if (n < 3) return;
  if (CanvasFillRecorder.on) CanvasFillRecorder.fills.push_back({{p, p + n}, pixel});
  const CanvasRect w = writable(s);
  int64_t min_y = p[0].y, max_y = p[0].y;
  for (int i = 1; i < n; ++i) {
    min_y = std::min<int64_t>(min_y, p[i].y);
    max_y = std::max<int64_t>(max_y, p[i].y);
  }
  // Rows whose centre y + 0.5 lies in [min_y, max_y).
  const int64_t y0 = std::max<int64_t>(min_y, w.top), y1 = std::min<int64_t>(max_y, w.bottom);
  if (y0 >= y1) return;
  // An edge gives at most one crossing per row, so n places are enough; up to 16 of them need no
  // heap memory.
  double xs_small[16];
  std::vector<double> xs_big;
  double* xs = xs_small;
  if (n > 16) {
    xs_big.resize(size_t(n));
    xs = xs_big.data();
  }
  // The box of the spans written, added to the damage once.
  int64_t box_left = w.right, box_right = w.left, box_top = y1, box_bottom = y0;
  for (int64_t y = y0; y < y1; ++y) {
    const double yc = double(y) + 0.5;
    int count = 0;
    for (int i = 0; i < n; ++i) {
      CanvasPoint a = p[i], b = p[i + 1 == n ? 0 : i + 1];
      // A level edge crosses no row centre, and it would divide by zero below.
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);  // the same edge gives the same crossing either way
      // The upper end counts and the lower end does not, so a side running down through a vertex
      // gives one crossing there, not two. That keeps the crossings in pairs.
      if (yc < a.y || yc >= b.y) continue;
      // For the edge from (0,0) to (10,10), row 2 has its centre at 2.5 and crosses at x = 2.5.
      // The span then starts at ceil(2.5 - 0.5) = 2, and a polygon ending on the same edge stops
      // before pixel 2, so neighbours neither overlap nor leave a gap.
      xs[count++] = a.x + (yc - a.y) * double(int64_t(b.x) - a.x) / double(int64_t(b.y) - a.y);
    }
    std::sort(xs, xs + count);
    for (int k = 0; k + 1 < count; k += 2) {
      // Pixels whose centre x + 0.5 lies in [xa, xb).
      const double xa = std::ceil(xs[k] - 0.5), xb = std::ceil(xs[k + 1] - 0.5);
      const double lo = std::max(xa, double(w.left)), hi = std::min(xb, double(w.right));
      if (lo < hi) {
        fill_span(s, w, int(y), int64_t(lo), int64_t(hi), pixel);
        box_left = std::min(box_left, int64_t(lo));
        box_right = std::max(box_right, int64_t(hi));
        box_top = std::min(box_top, y);
        box_bottom = y + 1;
      }
    }
  }
  // With no span written the box is still inverted, and no damage is reported.
  if (box_left < box_right) add_damage(s, int(box_left), int(box_top), int(box_right), int(box_bottom));
}

// On and off runs of the styled pens, in pixels.
const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};

// Whether position pos of a pattern is drawn (even runs are on).
bool pattern_on(const int* runs, int count, int pos) {
  // With the runs 9, 6, 3, 6 the total is 24: position 26 wraps to 2, inside the first run, so it
  // is on; position 10 is 1 into the second run, so it is off.
  int total = 0;
  for (int i = 0; i < count; ++i) total += runs[i];
  pos %= total;
  for (int i = 0; i < count; ++i) {
    if (pos < runs[i]) return i % 2 == 0;
    pos -= runs[i];
  }
  return true;
}

// The line from a to b without its last pixel; the pen's pattern continues from
// s.style_position. Only the steps whose major coordinate can land inside the writable
// area are walked, so far-away end points cost nothing.
void draw_line(Surface& s, CanvasPoint a, CanvasPoint b) {
  const Pen& pen = s.pen;
  if (pen.style == PS_NULL) return;
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const int64_t steps = std::max(adx, ady);
  // A line without length draws nothing, not even a dot, since its only pixel is the one left out.
  if (steps == 0) return;
  const CanvasRect w = writable(s);
  const int width = std::max(1, pen.width);
  const bool styled = pen.style != PS_SOLID && width == 1;  // wide styled pens draw solid
  const int* runs = pen.style == PS_DOT ? kDot : pen.style == PS_DASHDOT ? kDashDot : kDash;
  // Must match the length of the array chosen above, because pattern_on reads that many runs.
  const int run_count = pen.style == PS_DASHDOT ? 4 : 2;
  const bool x_major = adx >= ady;
  const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t minor = x_major ? ady : adx;
  const int64_t start_major = x_major ? a.x : a.y;
  const int64_t dir = x_major ? sx : sy;
  // Widened by the pen width, so that a wide line whose centre runs just outside still paints the
  // part that reaches in. put rejects the rest.
  const int64_t lo_bound = (x_major ? w.left : w.top) - width, hi_bound = (x_major ? w.right : w.bottom) + width;
  // Steps i with start_major + dir * i inside [lo_bound, hi_bound).
  int64_t i0 = 0, i1 = steps;
  // Solves the bounds for i. A start at -1000 with the left edge at 0 and width 1 has lo_bound -1,
  // so the walk begins at step 999.
  if (dir > 0) {
    i0 = std::max<int64_t>(i0, lo_bound - start_major);
    i1 = std::min<int64_t>(i1, hi_bound - start_major);
  } else {
    // Going down, the major coordinate falls as i grows, so the upper bound gives the first step
    // and the lower bound the last. The + 1 keeps hi_bound itself out and lo_bound in.
    i0 = std::max<int64_t>(i0, start_major - hi_bound + 1);
    i1 = std::min<int64_t>(i1, start_major - lo_bound + 1);
  }
  // An even width leans to the upper left: width 3 covers offsets -1 to 1, width 4 covers -2 to 1.
  const int half = width / 2;
  for (int64_t i = i0; i < i1; ++i) {
    const int64_t m = start_major + dir * i;
    // 128 bits: with end points far outside the surface the product passes 64 bits.
    const int64_t off = int64_t((__int128(2) * i * minor + steps) / (__int128(2) * steps));
    // off is i * minor / steps rounded to the nearest whole, halves away from a. From (0,0) to
    // (4,2), step 1 gives (4 + 4) / 8 = 1. Drawn from the other end, the halves round the other
    // way, so the two lines can differ in some pixels.
    const int64_t x = x_major ? m : a.x + sx * off;
    const int64_t y = x_major ? a.y + sy * off : m;
    uint32_t pixel = pen.pixel;
    // i also counts the steps skipped by clipping, so the dashes stay in place however much of the
    // line is visible.
    if (styled && !pattern_on(runs, run_count, int((s.style_position + i) % 1000000))) {
      // A gap leaves the surface as it was unless the background mode is OPAQUE, which fills it
      // with the background colour.
      if (s.bk_mode != OPAQUE) continue;
      pixel = s.bk_pixel;
    }
    if (width == 1) {
      put(s, w, x, y, pixel);
    } else {
      for (int oy = -half; oy < width - half; ++oy)
        for (int ox = -half; ox < width - half; ++ox) put(s, w, x + ox, y + oy, pixel);
    }
  }
  // Advances by the full length, walked or not, so the next joined line takes up the pattern where
  // this one ends.
  s.style_position = int((s.style_position + steps) % 1000000);
}

// Closes the figure back to p[0]. Each side leaves out its last pixel and the next one starts on
// it, so no corner is missed. The pattern is reset once and runs on around the corners.
void outline(Surface& s, const CanvasPoint* p, int n) {
  if (s.pen.style == PS_NULL || n < 2) return;
  s.style_position = 0;
  for (int i = 0; i < n; ++i) draw_line(s, p[i], p[(i + 1) % n]);
}

// FreeType: one library for the process, one face per font.
FT_Library ft_library() {
  // A failed start leaves null for good, as call_once does not run again. The library stays open
  // until the process ends, so the faces made from it can be released at any time before.
  static FT_Library library = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  });
  return library;
}

// UTF-8 to code points; a broken sequence yields U+FFFD for its first byte.
std::vector<uint32_t> decode_utf8(const std::string& text) {
  std::vector<uint32_t> out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = s[i];
    // The high bits of the first byte give the length. The bytes E3 81 82 have length 3: 3, then 3
    // * 64 + 1 = 0xC1, then 0xC1 * 64 + 2 = U+3042.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // The length is checked before the following bytes are read, so a sequence cut off at the end
    // of the text is broken, not read past.
    bool ok = len > 0 && i + size_t(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + size_t(k)] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is passed over, so good text after a broken byte survives: E3 41 gives
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

}  // namespace

// A rendered character in whole pixels. left runs from the pen position to the bitmap, top from
// the baseline up to its first row. All zeros means that nothing is drawn and the pen does not
// move.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> bits;  // rows * width, 1 where the glyph is drawn
};

// Where the CJK radicals, kana and ideographs begin.
constexpr uint32_t kFirstCjkCodePoint = 0x2E80;

// Owns the face and releases it with the last Font that shares the cache. Glyphs are keyed by code
// point alone, so the pixel size must be set before the first one and stay the same.
struct FontGlyphCache {
  FT_Face face = nullptr;
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~FontGlyphCache() {
    if (face) FT_Done_Face(face);
  }
  // Renders on first use. A character that fails to load is stored as an empty glyph and not tried
  // again. The reference stays valid while more glyphs are added, since an unordered_map does not
  // move its elements.
  const Glyph& glyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    // The font brings no hints for its Latin letters: left to the rasteriser, the diagonals
    // of "M" and "W" fill the few pixels between their stems at the panel's size. The
    // auto-hinter puts their stems on the pixel grid first. The kana and kanji render
    // cleanly as they are.
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (cp < kFirstCjkCodePoint) flags |= FT_LOAD_FORCE_AUTOHINT;
    if (FT_Load_Char(face, cp, flags) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = int(bm.width);
      g.rows = int(bm.rows);
      // FreeType gives the advance in 64ths of a pixel; adding 32 rounds it: 500 becomes 532 >> 6
      // = 8.
      g.advance = int((slot->advance.x + 32) >> 6);
      g.bits.assign(size_t(g.width) * size_t(g.rows), 0);
      for (int y = 0; y < g.rows; ++y) {
        // Steps by pitch and not by width, because the rows of the bitmap can be padded.
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          // One-bit bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 is
          // bit 5 of byte 1. Other bitmaps hold a byte per pixel and count as drawn from 128 up.
          const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                              : row[x] >= 128;
          g.bits[size_t(y) * size_t(g.width) + size_t(x)] = on ? 1 : 0;
        }
      }
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
  }
};

// Returns 1, or 0 when memory runs out. Negative sizes count as 0, which still succeeds. Only
// pixels, size and damage are set anew; a clip, pen or font set earlier stays in force.
int create_surface(Surface& surface, int w, int h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  try {
    surface.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  } catch (const std::bad_alloc&) {
    // The size goes to 0 with the pixels, so later drawing on this surface is clipped away.
    surface.pixels = {};
    surface.width = surface.height = 0;
    return 0;
  }
  surface.width = w;
  surface.height = h;
  surface.damage = {};  // a new surface is shown by the paint that follows
  return 1;
}

void fill_rect(Surface& surface, int left, int top, int right, int bottom, uint32_t pixel) {
  const CanvasRect w = writable(surface);
  top = std::max(top, w.top);
  bottom = std::min(bottom, w.bottom);
  for (int y = top; y < bottom; ++y) fill_span(surface, w, y, left, right, pixel);
  // Needed for the damage box only; fill_span has already clipped each row by itself.
  left = std::max(left, w.left);
  right = std::min(right, w.right);
  if (top < bottom && left < right) add_damage(surface, left, top, right, bottom);
}

// Cutting at the left or top moves source and destination together, so the remaining pixels keep
// their place: dx = -5, w = 20 with the edge at 0 becomes sx = 5, w = 15, dx = 0. The source is
// cut first because that moves dx, which is then tested. The clip of src plays no part.
void blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h) {
  const CanvasRect d = writable(dst);
  // Clip the source rectangle to src, then the destination to dst's writable area.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < d.left) { sx += d.left - dx; w -= d.left - dx; dx = d.left; }
  if (dy < d.top) { sy += d.top - dy; h -= d.top - dy; dy = d.top; }
  w = std::min({w, src.width - sx, d.right - dx});
  h = std::min({h, src.height - sy, d.bottom - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = src.pixels.data() + static_cast<size_t>(sy + y) * src.width + sx;
    uint32_t* to = dst.pixels.data() + static_cast<size_t>(dy + y) * dst.width + dx;
    std::copy(from, from + w, to);
  }
  add_damage(dst, dx, dy, dx + w, dy + h);
}

// Each change is handed out once, so the caller has to show the returned box or keep it.
CanvasRect take_surface_damage(Surface& surface) {
  const CanvasRect d = surface.damage;
  surface.damage = {};
  return d;
}

// Reads the whole surface whatever the clip. Outside it the result is 0, which a real pixel can
// also hold.
uint32_t get_pixel(const Surface& surface, int x, int y) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return 0;
  return surface.pixels[static_cast<size_t>(y) * surface.width + x];
}

void set_pixel(Surface& surface, int x, int y, uint32_t pixel) {
  put(surface, writable(surface), x, y, pixel);
}

// Replaces the earlier clip instead of narrowing it. The values may reach beyond the surface, as
// writable() cuts them at each draw.
void set_clip_rect(Surface& surface, int left, int top, int right, int bottom) {
  surface.clip_on = 1;
  surface.clip_rect = {left, top, right, bottom};
}

void clear_clip(Surface& surface) { surface.clip_on = 0; }

// The outline comes second, so the pen covers the edge of the fill. Two points give no fill, just
// a line there and back.
void polygon(Surface& surface, const CanvasPoint* points, int n) {
  if (n < 2) return;
  if (surface.brush.style == BS_SOLID) fill_polygon(surface, points, n, surface.brush.pixel);
  outline(surface, points, n);
}

// Each polygon is filled by itself, so where two overlap no hole appears.
void poly_polygon(Surface& surface, const CanvasPoint* points, const int* counts, int polygons) {
  for (int k = 0; k < polygons; ++k) {
    polygon(surface, points, counts[k]);
    points += std::max(counts[k], 0);
  }
}

// The pattern runs on through the joints. The very last pixel stays undrawn, and a following
// line_to starts on it.
void polyline(Surface& surface, const CanvasPoint* points, int n) {
  surface.style_position = 0;
  for (int i = 0; i + 1 < n; ++i) draw_line(surface, points[i], points[i + 1]);
  if (n > 0) surface.current = points[n - 1];
}

void move_to(Surface& surface, int x, int y) {
  surface.current = {x, y};
  surface.style_position = 0;
}

void line_to(Surface& surface, int x, int y) {
  draw_line(surface, surface.current, {x, y});
  surface.current = {x, y};
}

// Runs counter-clockwise from the direction of (xs, ys) to that of (xe, ye), both seen from the
// centre; the points need not lie on the ellipse. The current point moves to the arc's end.
void arc(Surface& surface, int left, int top, int right, int bottom, int xs, int ys, int xe,
         int ye) {
  // right and bottom are exclusive: a box from 0 to 11 covers pixels 0 to 10, so the centre is 5
  // and the radius 5.
  const double cx = (double(left) + right - 1) * 0.5, cy = (double(top) + bottom - 1) * 0.5;
  const double rx = (double(right) - left - 1) * 0.5, ry = (double(bottom) - top - 1) * 0.5;
  if (rx < 0 || ry < 0) return;
  // Angles counter-clockwise as seen on the screen (y grows downward).
  const double a0 = std::atan2(-(ys - cy), xs - cx);
  double a1 = std::atan2(-(ye - cy), xe - cx);
  const double two_pi = 6.283185307179586;
  // Made positive below by adding full turns. From the right (0) to the bottom (-pi/2) it becomes
  // 3/2 pi, over the top and the left.
  double sweep = a1 - a0;
  while (sweep <= 0) sweep += two_pi;
  // A start on the centre has no direction and gives the full ellipse. So do two equal directions,
  // where a tiny rounding difference would otherwise leave almost no arc.
  if (xs - cx == 0 && ys - cy == 0) sweep = two_pi;
  if (std::fabs(a1 - a0) < 1e-12) sweep = two_pi;
  // Enough pieces to keep each one about a pixel long or shorter: a full circle of radius 5 gets
  // about 41 for a circumference of some 31 pixels.
  const int segments = std::max(8, int((rx + ry) * 2.0 * sweep / two_pi * 2.0) + 1);
  std::vector<CanvasPoint> pts(size_t(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    const double a = a0 + sweep * i / segments;
    pts[size_t(i)] = {int(std::lround(cx + rx * std::cos(a))),
                      int(std::lround(cy - ry * std::sin(a)))};
  }
  // Rounding could put the last point beside the first and leave the ring open.
  if (sweep == two_pi) pts.back() = pts.front();
  polyline(surface, pts.data(), int(pts.size()));
}

// Returns 1, or 0 with the reason in error_text if that is given. The font is emptied first and
// gets its glyphs as the last step, so after a failure it draws nothing.
int create_font(Font& font, int cell_height, std::string* error_text, const char* path) {
  font = Font{};
  auto fail = [&](const std::string& why) {
    if (error_text) *error_text = why;
    return 0;
  };
  if (cell_height <= 0) return fail("font height must be above 0");
  FT_Library lib = ft_library();
  if (!lib) return fail("the FreeType library cannot be started");
  auto cache = std::make_shared<FontGlyphCache>();
  if (FT_New_Face(lib, path, 0, &cache->face) != 0) {
    // Keeps the cache's destructor from releasing a face that was never opened.
    cache->face = nullptr;
    return fail(std::string("the font file ") + path + " cannot be opened");
  }
  FT_Face face = cache->face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double units = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
  // The Windows metrics of the OS/2 table come first; the face's own stand in when they are
  // missing or 0. FreeType's descender is negative below the baseline, hence the sign.
  double asc = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  double desc = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
  if (asc + desc <= 0) asc = units, desc = 0;
  font.cell_height = cell_height;
  // cell_height spans ascent plus descent, not the em. With a cell of 20, asc 900, desc 300 and
  // 1000 units, the ascent is 15, the descent 5, the em 17 and the leading 3. Taking the descent
  // as the remainder makes the two add up exactly.
  font.ascent = int(std::lround(cell_height * asc / (asc + desc)));
  font.descent = cell_height - font.ascent;
  font.em = std::max(1, int(std::lround(cell_height * units / (asc + desc))));
  font.internal_leading = cell_height - font.em;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.em)) != 0)
    return fail(std::string("the font file ") + path + " has no size " + std::to_string(font.em));
  const double avg = os2 ? os2->xAvgCharWidth : units / 2;
  font.average_width = int(std::lround(avg * font.em / units));
  font.glyphs = std::move(cache);
  return 1;
}

// Adds up the same advances that draw_text moves by, so alignment and background fit the drawn
// text. It renders glyphs not yet in the cache.
int text_width(const Font& font, const std::string& text) {
  if (!font.glyphs) return 0;
  int width = 0;
  for (uint32_t cp : decode_utf8(text)) width += font.glyphs->glyph(cp).advance;
  return width;
}

// x and y are the top left of the text cell, not the baseline. The current point is left alone.
void draw_text(Surface& surface, int x, int y, const std::string& text) {
  const Font* font = surface.font;
  if (!font || !font->glyphs) return;
  const CanvasRect w = writable(surface);
  // Painted before the glyphs, over the full cell height and the summed advances, so it cannot
  // cover them.
  if (surface.bk_mode == OPAQUE)
    fill_rect(surface, x, y, x + text_width(*font, text), y + font->cell_height, surface.bk_pixel);
  const int baseline = y + font->ascent;
  int pen_x = x;
  for (uint32_t cp : decode_utf8(text)) {
    const Glyph& g = font->glyphs->glyph(cp);
    for (int gy = 0; gy < g.rows; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        if (g.bits[size_t(gy) * size_t(g.width) + size_t(gx)])
          put(surface, w, int64_t(pen_x) + g.left + gx, int64_t(baseline) - g.top + gy,
              surface.text_pixel);
    pen_x += g.advance;
  }
}

void draw_text_in_rect(Surface& surface, const CanvasRect& rect, const std::string& text,
                       int align) {
  const Font* font = surface.font;
  if (!font || !font->glyphs) return;
  const int width = text_width(*font, text);
  int x = rect.left;
  if (align == TEXT_CENTER) x = rect.left + (rect.right - rect.left - width) / 2;
  if (align == TEXT_RIGHT) x = rect.right - width;
  // Text taller than the rectangle gets a negative offset and is cut at the top and the bottom.
  const int y = rect.top + (rect.bottom - rect.top - font->cell_height) / 2;
  const int saved_on = surface.clip_on;
  const CanvasRect saved = surface.clip_rect;
  CanvasRect clip = rect;
  // Narrows the caller's clip and never widens it. Both the flag and the rectangle are put back
  // afterwards, because set_clip_rect overwrites both.
  if (saved_on) {
    clip.left = std::max(clip.left, saved.left);
    clip.top = std::max(clip.top, saved.top);
    clip.right = std::min(clip.right, saved.right);
    clip.bottom = std::min(clip.bottom, saved.bottom);
  }
  set_clip_rect(surface, clip.left, clip.top, clip.right, clip.bottom);
  draw_text(surface, x, y, text);
  surface.clip_on = saved_on;
  surface.clip_rect = saved;
}

void draw_status_cell(Surface& surface, const CanvasRect& r, const std::string& text,
                      int border) {
  if (CanvasCellRecorder.on) CanvasCellRecorder.cells.push_back({r, text, border});
  fill_rect(surface, r.left, r.top, r.right, r.bottom, kCellFace);
  if (border != CELL_NO_BORDER && r.right > r.left && r.bottom > r.top) {
    // The light falls from the top left, so a sunken cell swaps the two colours. The top right and
    // bottom left corners go to the top_left colour, as the other two strips start one pixel
    // later.
    const uint32_t top_left = border == CELL_SUNKEN ? kCellShadow : kCellHighlight;
    const uint32_t bottom_right = border == CELL_SUNKEN ? kCellHighlight : kCellShadow;
    fill_rect(surface, r.left, r.top, r.right, r.top + 1, top_left);
    fill_rect(surface, r.left, r.top, r.left + 1, r.bottom, top_left);
    fill_rect(surface, r.left + 1, r.bottom - 1, r.right, r.bottom, bottom_right);
    fill_rect(surface, r.right - 1, r.top + 1, r.right, r.bottom, bottom_right);
  }
  // Tabs split the text into left, centred and right parts: "\tOK" is centred. From the third tab
  // on they stay in the right part.
  std::string parts[3];
  int part = 0;
  for (char c : text) {
    if (c == '\t' && part < 2) {
      ++part;
      continue;
    }
    parts[part] += c;
  }
  const int saved_mode = surface.bk_mode;
  // The cell face is already painted, and an opaque background of one part could cover another
  // part's text.
  surface.bk_mode = TRANSPARENT;
  const CanvasRect inner{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
  const int aligns[3] = {TEXT_LEFT, TEXT_CENTER, TEXT_RIGHT};
  for (int k = 0; k < 3; ++k)
    if (!parts[k].empty()) draw_text_in_rect(surface, inner, parts[k], aligns[k]);
  surface.bk_mode = saved_mode;
}

namespace {

// Releases the libpng structures on every way out of save_surface_png, also when only the first
// could be made.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// Writes the rows to an open file; 1 or 0. Kept apart so that nothing with a destructor
// lives in the frame that setjmp returns to.
int write_png_rows(PngWriter& w, std::FILE* file, const std::vector<png_bytep>& rows, int width,
                   int height) {
  // libpng reports an error by jumping back here, which ends the writing with 0. Both png and info
  // must exist before the call.
  if (setjmp(png_jmpbuf(w.png))) return 0;
  png_init_io(w.png, file);
  png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  png_write_image(w.png, const_cast<png_bytepp>(rows.data()));
  png_write_end(w.png, nullptr);
  return 1;
}

// Replaces libpng's own handler, which prints warnings to stderr.
void png_quiet_warning(png_structp, png_const_charp) {}

}  // namespace

// Saves the part of the area that lies on the surface, whatever the clip; returns 0 when nothing
// of it does or a step fails. The pixels are converted before the output is opened, so running out
// of memory there leaves no output to clear up.
int save_surface_png(const Surface& surface, int left, int top, int right, int bottom,
                     const std::string& path) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, surface.width);
  bottom = std::min(bottom, surface.height);
  if (right <= left || bottom <= top) return 0;
  const int width = right - left, height = bottom - top;
  std::vector<uint8_t> rgb;
  std::vector<png_bytep> rows;
  try {
    rgb.resize(size_t(width) * size_t(height) * 3);
    rows.resize(size_t(height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* out = rgb.data() + size_t(y) * size_t(width) * 3;
    rows[size_t(y)] = out;
    const uint32_t* in = surface.pixels.data() + size_t(top + y) * size_t(surface.width) + left;
    for (int x = 0; x < width; ++x) {
      // A pixel holds red, green and blue from bit 16 down, and the top byte is dropped:
      // 0x00FF8000 is written as FF 80 00.
      out[3 * x] = uint8_t(in[x] >> 16);
      out[3 * x + 1] = uint8_t(in[x] >> 8);
      out[3 * x + 2] = uint8_t(in[x]);
    }
  }
  TempOutput out;
  if (!temp_output_open(out, path)) return 0;
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_quiet_warning);
  if (w.png) w.info = png_create_info_struct(w.png);
  // Once opened, the output is either abandoned here or committed below, never both, and the
  // commit's result is what the caller gets.
  if (!w.png || !w.info || !write_png_rows(w, out.file, rows, width, height)) {
    temp_output_abandon(out);
    return 0;
  }
  return temp_output_commit(out);
}
