// The raster canvas by hand on small surfaces: polygon fill rules and tiling, lines and
// pen styles, arcs, clipping, copies, text placement, status cells and PNG output read
// back by libpng's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace {

// The tests draw on small white surfaces and judge the result by reading single pixels back.
// blank() makes the surface, fill() paints a polygon's inside without an outline, and count() and
// pixels_of() turn the outcome into a number or a string to compare. Pixels are 32-bit values with
// alpha in the top byte, then red, green and blue. Comparisons are for exact equality, so a
// blended shade would count as neither ink nor background.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu,
                   kBlack = 0xFF000000u;

Surface blank(int w, int h) {
  Surface s;
  create_surface(s, w, h, kWhite);
  return s;
}

// Each comparison adds 0 or 1. The whole pixel store is scanned, so paint outside an expected area
// changes the total too.
int count(const Surface& s, uint32_t pixel) {
  int n = 0;
  for (uint32_t p : s.pixels) n += p == pixel;
  return n;
}

// Pixels set to `pixel` as "x,y" lines, for readable failures.
std::string pixels_of(const Surface& s, uint32_t pixel) {
  std::string out;
  // Rows run from top to bottom and each row from left to right, and each entry ends in a space.
  // An expected string must follow that order and keep the trailing space.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (get_pixel(s, x, y) == pixel) out += std::to_string(x) + "," + std::to_string(y) + " ";
  return out;
}

// The default Pen is the null pen, so only the interior is painted. With a real pen the outline
// would also colour the right and bottom edges, and the coverage counts below would no longer
// hold. Pen and brush stay set on the surface afterwards.
void fill(Surface& s, std::vector<CanvasPoint> p, uint32_t pixel) {
  s.pen = Pen{};
  s.brush = {BS_SOLID, pixel};
  polygon(s, p.data(), int(p.size()));
}

TEST(CanvasPolygon, SquareFillsItsPixelsWithRightAndBottomEdgesLeftOut) {
  Surface s = blank(6, 6);
  fill(s, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, kRed);
  // Columns 0 to 3 by rows 0 to 3 make 16 pixels; with the edges at 4 included it would be 25.
  EXPECT_EQ(count(s, kRed), 16);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(get_pixel(s, x, y) == kRed, x < 4 && y < 4) << x << "," << y;
}

TEST(CanvasPolygon, SplitQuadAndNeighbourQuadsCoverTheirUnionOnce) {
  // Every polygon on its own surface; the coverage counts must be 1 inside the union.
  const std::vector<std::vector<std::vector<CanvasPoint>>> tilings = {
      {{{1, 1}, {9, 2}, {3, 8}}, {{9, 2}, {8, 9}, {3, 8}}},  // a quad split along a diagonal
      {{{0, 0}, {5, 1}, {4, 5}, {1, 4}},                      // four quads sharing (4, 5)
       {{5, 1}, {11, 0}, {10, 4}, {4, 5}},
       {{1, 4}, {4, 5}, {3, 11}, {0, 10}},
       {{4, 5}, {10, 4}, {11, 11}, {3, 11}}},
  };
  for (const auto& tiling : tilings) {
    // One counter per pixel, in the same row-by-row order as the surface's pixels, so index i is
    // column i % 12 and row i / 12.
    std::vector<int> cover(12 * 12, 0);
    int k = 0;
    for (const auto& poly : tiling) {
      Surface s = blank(12, 12);
      fill(s, poly, k++ % 2 ? kRed : kBlue);
      // Anything not white counts as covered, so the alternating colours do not affect the result.
      // A pixel on a shared edge must be claimed by exactly one neighbour: a seam would leave 0
      // here and a double claim would give 2.
      for (size_t i = 0; i < s.pixels.size(); ++i) cover[i] += s.pixels[i] != kWhite;
    }
    // The outline of the union, filled at once, gives the same pixels.
    std::vector<CanvasPoint> outline = tiling.size() == 2
        ? std::vector<CanvasPoint>{{1, 1}, {9, 2}, {8, 9}, {3, 8}}
        : std::vector<CanvasPoint>{{0, 0}, {5, 1}, {11, 0}, {10, 4}, {11, 11}, {3, 11}, {0, 10}, {1, 4}};
    Surface whole = blank(12, 12);
    fill(whole, outline, kRed);
    for (size_t i = 0; i < cover.size(); ++i)
      EXPECT_EQ(cover[i], whole.pixels[i] == kRed ? 1 : 0) << "pixel " << i % 12 << "," << i / 12;
  }
}

TEST(CanvasPolygon, ConcaveAndSelfCrossingPolygonsFillEvenOdd) {
  Surface u = blank(8, 8);  // a U: the notch stays empty
  fill(u, {{0, 0}, {2, 0}, {2, 5}, {5, 5}, {5, 0}, {7, 0}, {7, 7}, {0, 7}}, kRed);
  EXPECT_EQ(get_pixel(u, 3, 2), kWhite);
  EXPECT_EQ(get_pixel(u, 1, 2), kRed);
  EXPECT_EQ(get_pixel(u, 3, 6), kRed);
  // The outer square is 7 x 7 = 49 pixels and the notch, columns 2 to 4 by rows 0 to 4, takes away
  // 15.
  EXPECT_EQ(count(u, kRed), 49 - 15);
  // A square traced twice over itself in a figure-of-eight: the crossing parts alternate.
  Surface bow = blank(10, 10);
  // The two diagonals cross at (4, 4). In row 1 the fill runs from the left side to the first
  // diagonal, stops, and starts again at the second, so the middle at x = 4 stays white.
  fill(bow, {{0, 0}, {8, 8}, {8, 0}, {0, 8}}, kRed);  // a bow tie: left and right triangles
  EXPECT_EQ(get_pixel(bow, 1, 4), kRed);
  EXPECT_EQ(get_pixel(bow, 4, 1), kWhite);
  EXPECT_EQ(get_pixel(bow, 4, 7), kWhite);
  // A pentagram: the points are filled, the inner pentagon is crossed twice and stays empty.
  Surface star = blank(40, 40);
  // Going right from (20, 22), two edges are crossed, near x = 27 and x = 29: an even number, so
  // outside. From (20, 5) only one is crossed, near x = 21.6, so that point is inside.
  fill(star, {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}}, kRed);
  EXPECT_EQ(get_pixel(star, 20, 22), kWhite);
  EXPECT_EQ(get_pixel(star, 20, 5), kRed);
}

TEST(CanvasPolygon, OutlinedWithThePenUnlessNull) {
  Surface s = blank(8, 8);
  s.brush = {BS_NULL, 0};
  s.pen = {PS_SOLID, 1, kBlack};
  const CanvasPoint p[4] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  polygon(s, p, 4);
  // A ring of 6 x 6 pixels less its 4 x 4 inside: 36 - 16 = 20. Unlike a fill, the outline does
  // reach column 6 and row 6.
  EXPECT_EQ(count(s, kBlack), 20);  // the closed outline, each corner once
  EXPECT_EQ(get_pixel(s, 3, 3), kWhite);
  // poly_polygon draws each polygon on its own: an overlap is filled, not cancelled.
  Surface t = blank(8, 8);
  t.pen = Pen{};
  t.brush = {BS_SOLID, kRed};
  // The eight points are one run, cut into two squares by the counts. They share the 2 x 2 pixels
  // from (2, 2) to (3, 3). One even-odd fill over both would leave these white and give 24 red
  // pixels instead of 28.
  const CanvasPoint two[8] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
  const int counts[2] = {4, 4};
  poly_polygon(t, two, counts, 2);
  EXPECT_EQ(get_pixel(t, 3, 3), kRed);
  EXPECT_EQ(count(t, kRed), 16 + 16 - 4);
}

TEST(CanvasLine, LeavesOutTheLastPixelAndFollowsThePenStyle) {
  Surface s = blank(12, 4);
  s.pen = {PS_SOLID, 1, kBlack};
  move_to(s, 0, 0);
  line_to(s, 5, 0);
  EXPECT_EQ(pixels_of(s, kBlack), "0,0 1,0 2,0 3,0 4,0 ");
  // The current point moves to the end that was not painted, so a following line_to starts on that
  // pixel and a chain of lines has neither a gap nor a doubled joint.
  EXPECT_EQ(s.current.x, 5);

  // Dots: 3 on, 3 off; transparent leaves the gaps, opaque fills them with the background.
  Surface d = blank(12, 2);
  d.pen = {PS_DOT, 1, kBlack};
  d.bk_mode = TRANSPARENT;
  // Twelve pixels hold two periods of six. The second, opaque pass over the same line puts blue
  // exactly where the first pass left gaps.
  const CanvasPoint line[2] = {{0, 0}, {12, 0}};
  polyline(d, line, 2);
  EXPECT_EQ(pixels_of(d, kBlack), "0,0 1,0 2,0 6,0 7,0 8,0 ");
  d.bk_mode = OPAQUE;
  d.bk_pixel = kBlue;
  polyline(d, line, 2);
  EXPECT_EQ(pixels_of(d, kBlue), "3,0 4,0 5,0 9,0 10,0 11,0 ");
  // A styled pen of width 2 draws solid.
  Surface w = blank(12, 4);
  w.pen = {PS_DOT, 2, kBlack};
  const CanvasPoint row[2] = {{0, 1}, {10, 1}};
  polyline(w, row, 2);
  // Ten columns, the end left out, by two rows. Had the dots been kept, only columns 0 to 2 and 6
  // to 8 would be black, giving 12.
  EXPECT_EQ(count(w, kBlack), 20);
  // The null pen draws nothing.
  Surface n = blank(4, 4);
  n.pen = Pen{};
  polyline(n, line, 2);
  EXPECT_EQ(count(n, kWhite), 16);
}

TEST(CanvasArc, FullCircleIsClosedAndRound) {
  Surface s = blank(21, 21);
  s.pen = {PS_SOLID, 1, kBlack};
  // The box is half-open, so 21 x 21 covers pixels 0 to 20 and puts the centre on pixel (10, 10).
  // Equal start and end points must mean a full turn, not an empty arc.
  arc(s, 0, 0, 21, 21, 20, 10, 20, 10);  // start = end: the whole circle, radius 10
  EXPECT_EQ(get_pixel(s, 20, 10), kBlack);
  EXPECT_EQ(get_pixel(s, 0, 10), kBlack);
  EXPECT_EQ(get_pixel(s, 10, 0), kBlack);
  EXPECT_EQ(get_pixel(s, 10, 20), kBlack);
  EXPECT_EQ(get_pixel(s, 10, 10), kWhite);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (get_pixel(s, x, y) == kBlack) {
        const double r = std::hypot(x - 10.0, y - 10.0);
        EXPECT_NEAR(r, 10.0, 1.0) << x << "," << y;
      }
  // A quarter counter-clockwise from east to north stays in the upper right.
  Surface q = blank(21, 21);
  q.pen = {PS_SOLID, 1, kBlack};
  // Rows grow downwards, so north is y = 0. Drawn in the other direction, the arc would take the
  // remaining three quarters and fail the bounds below.
  arc(q, 0, 0, 21, 21, 20, 10, 10, 0);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (get_pixel(q, x, y) == kBlack) {
        EXPECT_TRUE(x >= 10 && y <= 10) << x << "," << y;
      }
  // Without this minimum an arc that drew nothing would pass the loop above.
  EXPECT_GT(count(q, kBlack), 10);
}

TEST(CanvasClip, EveryPrimitiveStaysInsideTheClipRectangle) {
  Font font;
  ASSERT_EQ(create_font(font, 13), 1);
  // The lambdas capture nothing, which lets them convert to plain function pointers; that is why
  // the font is handed in as a parameter.
  std::vector<std::pair<const char*, void (*)(Surface&, const Font&)>> draws = {
      {"fill_rect", [](Surface& s, const Font&) { fill_rect(s, -5, -5, 50, 50, kRed); }},
      {"polygon",
       [](Surface& s, const Font&) {
         s.brush = {BS_SOLID, kRed};
         s.pen = {PS_SOLID, 1, kRed};
         const CanvasPoint p[3] = {{-40, -40}, {60, 0}, {0, 60}};
         polygon(s, p, 3);
       }},
      {"line",
       [](Surface& s, const Font&) {
         s.pen = {PS_SOLID, 2, kRed};
         move_to(s, -100000, -100000);
         line_to(s, 100000, 100000);
       }},
      {"pixel", [](Surface& s, const Font&) {
         for (int y = 0; y < 20; ++y)
           for (int x = 0; x < 20; ++x) set_pixel(s, x, y, kRed);
       }},
      {"text", [](Surface& s, const Font& f) {
         // Text and background are both red, so the opaque box behind the glyphs is checked
         // against the clip as well as the ink.
         s.font = &f;
         s.text_pixel = kRed;
         s.bk_mode = OPAQUE;
         s.bk_pixel = kRed;
         draw_text(s, 0, 0, "WWWW");
       }},
      {"blit", [](Surface& s, const Font&) {
         Surface red = blank(30, 30);
         fill_rect(red, 0, 0, 30, 30, kRed);
         blit(s, -3, -3, red, 0, 0, 30, 30);
       }},
      {"arc", [](Surface& s, const Font&) {
         s.pen = {PS_SOLID, 1, kRed};
         arc(s, 8, 8, 30, 30, 8, 8, 8, 8);
       }},
  };
  // The horizontal span is 2^32 - 1, too large for an int32 difference. The line starts 7 below
  // the diagonal and ends 5 above it, so halfway, near the origin, it runs along y = x + 1 and
  // passes through the clip rectangle at about (5, 6).
  draws.push_back({"line between the ends of the int32 range", [](Surface& s, const Font&) {
                     s.pen = {PS_SOLID, 1, kRed};
                     move_to(s, INT32_MIN, INT32_MIN + 7);
                     line_to(s, INT32_MAX, INT32_MAX - 5);
                   }});
  for (const auto& [name, draw] : draws) {
    // The unclipped round shows that the surface edges alone also bound the drawing, here with
    // coordinates far outside them.
    for (bool clipped : {true, false}) {
      SCOPED_TRACE(std::string(name) + (clipped ? " clipped" : ""));
      Surface s = blank(20, 20);
      if (clipped) set_clip_rect(s, 5, 6, 12, 14);
      draw(s, font);
      bool any = false;
      // The box starts inside out, so the first red pixel sets all four sides. Right and bottom
      // are stored one past the pixel, as in the damage rectangle it is compared with.
      CanvasRect box{20, 20, 0, 0};
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          if (get_pixel(s, x, y) == kRed) {
            any = true;
            if (clipped) {
              EXPECT_TRUE(x >= 5 && x < 12 && y >= 6 && y < 14) << x << "," << y;
            }
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
          }
      // A primitive that drew nothing would satisfy the clip check trivially, and the inverted box
      // would have no meaning.
      EXPECT_TRUE(any);
      // What was written is what the surface reports to be shown, once.
      const CanvasRect damage = take_surface_damage(s);
      EXPECT_EQ(damage.left, box.left);
      EXPECT_EQ(damage.top, box.top);
      EXPECT_EQ(damage.right, box.right);
      EXPECT_EQ(damage.bottom, box.bottom);
      EXPECT_EQ(take_surface_damage(s).right, 0);
    }
  }
  // Wholly outside the surface or the clip: nothing to show.
  Surface s = blank(20, 20);
  // The first fill misses the surface itself; the second lies on the surface but outside the clip
  // set in between. Damage gathers over both calls and must still be empty.
  fill_rect(s, 30, 30, 40, 40, kRed);
  set_clip_rect(s, 5, 6, 12, 14);
  fill_rect(s, 0, 0, 4, 4, kRed);
  const CanvasRect none = take_surface_damage(s);
  EXPECT_LE(none.right, none.left);
}

TEST(CanvasBlit, ClipsToBothSurfacesAtEitherEdge) {
  Surface src = blank(4, 4);
  // Each source pixel carries its own index y * 4 + x, so a value found in the target tells which
  // source pixel landed there.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) set_pixel(src, x, y, 0xFF000000u | uint32_t(y * 4 + x));
  Surface dst = blank(6, 6);
  // Target (x, y) takes source (x + 2, y + 1): (1, 2) shows source (3, 3), which is 15, while (2,
  // 0) would need source column 4 and stays white.
  blit(dst, -2, -1, src, 0, 0, 4, 4);  // the left and top edge
  EXPECT_EQ(get_pixel(dst, 0, 0), 0xFF000000u | 6u);  // src (2, 1)
  EXPECT_EQ(get_pixel(dst, 1, 2), 0xFF000000u | 15u);
  EXPECT_EQ(get_pixel(dst, 2, 0), kWhite);
  Surface far = blank(6, 6);
  blit(far, 4, 5, src, 1, 1, 10, 10);  // the right and bottom edge, a source past its end
  EXPECT_EQ(get_pixel(far, 4, 5), 0xFF000000u | 5u);
  EXPECT_EQ(get_pixel(far, 5, 5), 0xFF000000u | 6u);
  // From (1, 1) the source has 3 x 3 pixels left, but the target has room for only 2 x 1 from (4,
  // 5), so 36 - 2 pixels stay white.
  EXPECT_EQ(count(far, kWhite), 34);
  Surface none = blank(3, 3);
  blit(none, 0, 0, src, -10, -10, 5, 5);  // wholly outside the source
  EXPECT_EQ(count(none, kWhite), 9);
}

TEST(CanvasText, GlyphsStayInTheirMeasuredBoxesAndAlign) {
  Font font;
  std::string why;
  ASSERT_EQ(create_font(font, 16, &why), 1) << why;
  // The requested size is the height of the whole character cell, ascent plus descent, not the em
  // size; the internal leading is what the cell has beyond the em.
  EXPECT_EQ(font.ascent + font.descent, 16);
  EXPECT_EQ(font.internal_leading, 16 - font.em);
  EXPECT_GT(font.average_width, 0);
  for (const std::string text : {"A", "直"}) {
    const int width = text_width(font, text);
    ASSERT_GT(width, 0) << text;
    Surface s = blank(60, 30);
    s.font = &font;
    s.text_pixel = kBlack;
    s.bk_mode = TRANSPARENT;
    draw_text(s, 10, 5, text);
    // Both start values lie outside the surface, so text without ink leaves min_x above max_x and
    // stops at the assertion below.
    int min_x = 99, max_x = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (get_pixel(s, x, y) == kBlack) {
          EXPECT_TRUE(x >= 10 && x < 10 + width && y >= 5 && y < 5 + 16) << text << x << "," << y;
          min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        }
    ASSERT_LE(min_x, max_x) << text << " drew nothing";
    // Placed in a rectangle: the ink's middle moves with the alignment.
    const CanvasRect r{0, 0, 60, 30};
    // The ink's distance from the drawing position, taken from the first drawing at x = 10. It is
    // the same wherever the text is placed, so it predicts the ink in each aligned drawing.
    const int ink_left = min_x - 10, ink_right = max_x - 10;
    // Indexed by the alignment value: a text 10 wide in the 60 wide rectangle starts at 0, 25 or
    // 50.
    const int expected[3] = {0, (60 - width) / 2, 60 - width};
    for (int align = TEXT_LEFT; align <= TEXT_RIGHT; ++align) {
      Surface t = blank(60, 30);
      t.font = &font;
      t.text_pixel = kBlack;
      draw_text_in_rect(t, r, text, align);
      int lo = 99, hi = -1, top = 99, bottom = -1;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
          if (get_pixel(t, x, y) == kBlack)
            lo = std::min(lo, x), hi = std::max(hi, x), top = std::min(top, y), bottom = std::max(bottom, y);
      EXPECT_NEAR(lo, expected[align] + ink_left, 1) << text << " align " << align;
      EXPECT_NEAR(hi, expected[align] + ink_right, 1) << text << " align " << align;
      // Whatever the horizontal alignment, the 16 pixel cell is centred in 30 rows and so takes
      // rows 7 to 22.
      EXPECT_GE(top, (30 - 16) / 2) << text;
      EXPECT_LT(bottom, (30 - 16) / 2 + 16) << text;
    }
  }
  Font missing;
  // A failed load returns 0 and names the path in its message, and the font left behind can still
  // be measured, giving width 0.
  EXPECT_EQ(create_font(missing, 13, &why, "/nonexistent/font.ttf"), 0);
  EXPECT_NE(why.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_EQ(text_width(missing, "A"), 0);
}

// The ink of one letter as rows of '#' and '.', its box only.
std::vector<std::string> ink_rows(const Font& font, const std::string& letter) {
  Surface s = blank(40, 40);
  s.font = &font;
  s.text_pixel = kBlack;
  draw_text(s, 4, 4, letter);
  // A letter without ink leaves top above bottom, so the loop below adds no rows and the result is
  // empty; callers must check for that.
  int left = 99, right = -1, top = 99, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (get_pixel(s, x, y) == kBlack)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
  std::vector<std::string> rows;
  for (int y = top; y <= bottom; ++y) {
    std::string row;
    for (int x = left; x <= right; ++x) row += get_pixel(s, x, y) == kBlack ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(CanvasText, AnMKeepsTheGapBetweenItsStemsAtThePanelSizes) {
  // Unhinted, the diagonals of an "M" fill the pixels between its stems: "Measured" read
  // as "Weasured". Every row of a legible M has a gap between its outer strokes.
  for (int height : {12, 13, 14, 15, 16, 18}) {
    Font font;
    ASSERT_EQ(create_font(font, height), 1);
    const std::vector<std::string> rows = ink_rows(font, "M");
    // Guards the row loop below, which would pass without checking anything if no ink had been
    // drawn.
    ASSERT_GE(rows.size(), 5u) << height;
    std::string picture;
    for (const std::string& r : rows) picture += r + "\n";
    // The rows are already cut to the ink's box, so white margin beside the letter cannot supply
    // the '.' searched for.
    for (const std::string& r : rows)
      EXPECT_NE(r.find('.'), std::string::npos) << "cell height " << height << "\n" << picture;
  }
}

TEST(CanvasStatusCell, BordersAndTabSplitText) {
  Font font;
  ASSERT_EQ(create_font(font, 13), 1);
  struct Case {
    int border;
    uint32_t top_left, bottom_right;
  } borders[] = {{CELL_SUNKEN, kCellShadow, kCellHighlight},
                 {CELL_RAISED, kCellHighlight, kCellShadow},
                 {CELL_NO_BORDER, kCellFace, kCellFace}};
  for (const Case& c : borders) {
    Surface s = blank(60, 20);
    // No font has been set on this surface: an empty text must draw its borders and face without
    // one.
    draw_status_cell(s, {0, 0, 60, 20}, "", c.border);
    EXPECT_EQ(get_pixel(s, 0, 0), c.top_left);
    EXPECT_EQ(get_pixel(s, 30, 0), c.top_left);
    EXPECT_EQ(get_pixel(s, 0, 10), c.top_left);
    EXPECT_EQ(get_pixel(s, 59, 10), c.bottom_right);
    EXPECT_EQ(get_pixel(s, 30, 19), c.bottom_right);
    EXPECT_EQ(get_pixel(s, 30, 10), kCellFace);
  }
  // Where the ink of each text lies: left third, middle, right third.
  auto ink = [&font](const std::string& text) {
    Surface s = blank(90, 20);
    s.font = &font;
    s.text_pixel = kBlack;
    // Tabs split the text into left, centred and right parts, and a part may be empty. Only black
    // counts as ink, so the borders and the face do not widen the measured range.
    draw_status_cell(s, {0, 0, 90, 20}, text, CELL_SUNKEN);
    int lo = 999, hi = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 90; ++x)
        if (get_pixel(s, x, y) == kBlack) lo = std::min(lo, x), hi = std::max(hi, x);
    return std::pair<int, int>{lo, hi};
  };
  const auto left = ink("X"), centre = ink("\tX"), right = ink("\t\tX"), work = ink("\tWork\t");
  EXPECT_LT(left.second, 30);
  EXPECT_GT(centre.first, 35);
  EXPECT_LT(centre.second, 55);
  EXPECT_GT(right.first, 70);
  // The trailing tab adds an empty right part, which must not pull "Work" away from the middle of
  // the 90 pixel cell.
  EXPECT_NEAR((work.first + work.second) / 2.0, 45.0, 2.0);
}

TEST(CanvasPng, RectanglesReadBackUnchangedAndFailuresReturnZero) {
  TempDir dir;
  Surface s = blank(5, 4);
  // The first colour has three different channel values, so a swapped red and blue would show on
  // reading back.
  const uint32_t colours[6] = {0xFF010203u, 0xFFFF0000u, 0xFF00FF00u,
                               0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) set_pixel(s, 1 + x, 1 + y, colours[y * 3 + x]);
  // Right and bottom are exclusive here too: columns 1 to 3 and rows 1 to 2 give the 3 x 2 image.
  ASSERT_EQ(save_surface_png(s, 1, 1, 4, 3, dir.file("a.png")), 1);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png_rgb(dir.file("a.png"), w, h, rgb));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rgb[size_t(3 * i)], (colours[i] >> 16) & 0xFF);
    EXPECT_EQ(rgb[size_t(3 * i + 1)], (colours[i] >> 8) & 0xFF);
    EXPECT_EQ(rgb[size_t(3 * i + 2)], colours[i] & 0xFF);
  }
  ASSERT_EQ(save_surface_png(s, 1, 1, 2, 2, dir.file("b.png")), 1);
  ASSERT_TRUE(read_png_rgb(dir.file("b.png"), w, h, rgb));
  EXPECT_EQ(w * h, 1);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 2, 3}));
  // An empty rectangle (also one wholly outside) and a folder that does not exist.
  EXPECT_EQ(save_surface_png(s, 2, 2, 2, 3, dir.file("c.png")), 0);
  EXPECT_EQ(save_surface_png(s, 10, 10, 20, 20, dir.file("c.png")), 0);
  EXPECT_EQ(save_surface_png(s, 0, 0, 5, 4, dir.file("no/such/folder/d.png")), 0);
  // Both refused saves named this file, so it must not exist: the rectangle has to be rejected
  // before the file is created.
  EXPECT_EQ(std::fopen(dir.file("c.png").c_str(), "rb"), nullptr);
}

TEST(CanvasFillRecorder, RecordsEachFilledPolygon) {
  Surface s = blank(8, 8);
  // The recorder is global and outlives the surface. It is emptied before and after, so fills from
  // other tests do not reach the count here and these do not reach theirs.
  CanvasFillRecorder = {};
  CanvasFillRecorder.on = 1;
  fill(s, {{0, 0}, {4, 0}, {0, 4}}, kRed);
  CanvasFillRecorder.on = 0;
  ASSERT_EQ(CanvasFillRecorder.fills.size(), 1u);
  EXPECT_EQ(CanvasFillRecorder.fills[0].pixel, kRed);
  EXPECT_EQ(CanvasFillRecorder.fills[0].points.size(), 3u);
  CanvasFillRecorder = {};
}

}  // namespace
