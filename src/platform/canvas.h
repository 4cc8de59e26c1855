// Our own raster surface: 32-bit pixels 0xFFRRGGBB, row-major, (0,0) at the top left.
// Every write clips to the surface. Records keep colours as COLORREF 0x00BBGGRR;
// pixel_from_colorref converts.
#pragma once
#include <cstdint>
#include <vector>

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row-major
};

constexpr uint32_t pixel_from_colorref(uint32_t colorref) {
  return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) |
         ((colorref >> 16) & 0xFFu);
}
constexpr uint32_t colorref_from_pixel(uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

// Sizes the surface to w x h (negative counts as 0), every pixel fill; 1, or 0 when the
// size cannot be had (the surface is then empty).
int create_surface(Surface& surface, int w, int h, uint32_t fill = 0xFFFFFFFFu);
// Fills [left, right) x [top, bottom) with pixel, clipped to the surface.
void fill_rect(Surface& surface, int left, int top, int right, int bottom, uint32_t pixel);
// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst, clipped to both.
void blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h);
// The pixel at (x, y), or 0 outside the surface.
uint32_t get_pixel(const Surface& surface, int x, int y);
