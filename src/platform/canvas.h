// Our own raster surface: 32-bit pixels 0xFFRRGGBB, row-major, (0,0) at the top left, with
// the drawing state of a device context: pen, brush, background mode and colour, text
// colour, font, clip rectangle and current point. Every write clips to the clip rectangle
// and the surface. Records keep colours as COLORREF 0x00BBGGRR; pixel_from_colorref converts.
// Right and bottom edges of rectangles and polygons are exclusive, so cells tile without
// cracks or overlaps; lines leave out their last pixel. Deterministic to the pixel.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t pixel_from_colorref(uint32_t colorref) {
  return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) |
         ((colorref >> 16) & 0xFFu);
}
constexpr uint32_t colorref_from_pixel(uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}
constexpr uint32_t make_pixel(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// Pen styles (Windows numbering).
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5;
// serial: the creation id a maker of drawing objects gives each one it makes (0 none), so
// a renewed object can be told from a kept one.
struct Pen {
  int style = PS_NULL;
  int width = 1;
  uint32_t pixel = 0xFF000000u;
  uint32_t serial = 0;
};
constexpr int BS_SOLID = 0, BS_NULL = 1;
struct Brush {
  int style = BS_NULL;
  uint32_t pixel = 0xFF000000u;
  uint32_t serial = 0;
};
constexpr int TRANSPARENT = 1, OPAQUE = 2;

struct CanvasPoint {
  int32_t x = 0, y = 0;
};
struct CanvasRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A monochrome font of one cell height from the font file, with Windows-like metrics.
struct FontGlyphCache;
struct Font {
  int cell_height = 0;       // ascent + descent
  int ascent = 0, descent = 0;
  int em = 0;                // pixels per em
  int internal_leading = 0;  // cell_height - em
  int average_width = 0;
  std::shared_ptr<FontGlyphCache> glyphs;  // the face and its rendered glyphs
};

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row-major
  Pen pen;
  Brush brush;
  int bk_mode = OPAQUE;
  uint32_t bk_pixel = 0xFFFFFFFFu;
  uint32_t text_pixel = 0xFF000000u;
  const Font* font = nullptr;
  int clip_on = 0;  // 1: clip_rect limits every write besides the surface
  CanvasRect clip_rect;
  CanvasPoint current;
  int style_position = 0;  // position inside the pen's dash pattern along the current line
  // The pixels written since the last take_surface_damage (empty: right <= left), so that
  // what is drawn on a window's surface is shown without each drawer asking for it.
  CanvasRect damage;
};

// The rectangle written since the last call (empty when nothing was), and forgets it.
CanvasRect take_surface_damage(Surface& surface);

// Sizes the surface to w x h (negative counts as 0), every pixel fill; 1, or 0 when the
// size cannot be had (the surface is then empty). The drawing state is kept.
int create_surface(Surface& surface, int w, int h, uint32_t fill = 0xFFFFFFFFu);
// Fills [left, right) x [top, bottom) with pixel, clipped.
void fill_rect(Surface& surface, int left, int top, int right, int bottom, uint32_t pixel);
// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst, clipped to both
// surfaces (and dst's clip rectangle).
void blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h);
// The pixel at (x, y), or 0 outside the surface.
uint32_t get_pixel(const Surface& surface, int x, int y);
// One pixel, clipped.
void set_pixel(Surface& surface, int x, int y, uint32_t pixel);

void set_clip_rect(Surface& surface, int left, int top, int right, int bottom);
void clear_clip(Surface& surface);

// A polygon of n points filled with the brush by the even-odd rule at pixel centres, then
// outlined with the pen unless it is the null pen.
void polygon(Surface& surface, const CanvasPoint* points, int n);
// Each polygon of counts[k] points in turn, as polygon() draws it (overlaps of different
// polygons of one call are filled, not cancelled).
void poly_polygon(Surface& surface, const CanvasPoint* points, const int* counts, int polygons);
// Lines through the points with the pen, the last pixel left out; in opaque mode the gaps
// of a styled pen are filled with the background colour.
void polyline(Surface& surface, const CanvasPoint* points, int n);
void move_to(Surface& surface, int x, int y);
void line_to(Surface& surface, int x, int y);
// The elliptic arc inside [left, right) x [top, bottom), counter-clockwise from the ray
// toward (xs, ys) to the ray toward (xe, ye); equal rays give the full ellipse.
void arc(Surface& surface, int left, int top, int right, int bottom, int xs, int ys, int xe,
         int ye);

// Status cell borders.
constexpr int CELL_SUNKEN = 0, CELL_RAISED = 1, CELL_NO_BORDER = 2;
constexpr uint32_t kCellFace = 0xFFF0F0F0u, kCellShadow = 0xFFA0A0A0u,
                   kCellHighlight = 0xFFFFFFFFu;
// A status cell: the face colour over the rectangle, its border, and the text split at the
// first two tabs into a left, a centred and a right-aligned part, in the text colour.
void draw_status_cell(Surface& surface, const CanvasRect& rect, const std::string& text,
                      int border);

// Fonts. The font file every text of the view uses.
constexpr const char* kCanvasFontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// A font whose cell (ascent + descent) is cell_height pixels; 1, or 0 with error_text set
// when the font file cannot be opened or the height is not above 0.
int create_font(Font& font, int cell_height, std::string* error_text = nullptr,
                const char* path = kCanvasFontPath);
// Width in pixels of UTF-8 text in font (sum of the glyph advances).
int text_width(const Font& font, const std::string& text);
// Draws UTF-8 text with its cell's top-left corner at (x, y) in the surface's font and
// text colour; in opaque mode the cell box is filled with the background colour first.
void draw_text(Surface& surface, int x, int y, const std::string& text);
constexpr int TEXT_LEFT = 0, TEXT_CENTER = 1, TEXT_RIGHT = 2;
// Text in a rectangle: left, centred or right, vertically centred, clipped to it.
void draw_text_in_rect(Surface& surface, const CanvasRect& rect, const std::string& text,
                       int align);

// The rectangle [left, right) x [top, bottom) of the surface as an 8-bit RGB PNG, written
// to a temporary name beside path and renamed; 1, or 0 for an empty rectangle (after
// clipping) or any write error.
int save_surface_png(const Surface& surface, int left, int top, int right, int bottom,
                     const std::string& path);

// Test seam: when set, every polygon filled (points and brush pixel) is recorded here.
struct FillRecord {
  std::vector<CanvasPoint> points;
  uint32_t pixel = 0;
};
struct FillRecorder {
  int on = 0;
  std::vector<FillRecord> fills;
};
extern FillRecorder CanvasFillRecorder;

// Test seam: when set, every status cell drawn (rectangle, text, border) is recorded here.
struct StatusCellRecord {
  CanvasRect rect;
  std::string text;
  int border = 0;
};
struct StatusCellRecorder {
  int on = 0;
  std::vector<StatusCellRecord> cells;
};
extern StatusCellRecorder CanvasCellRecorder;
