#include "platform/canvas.h"

#include <algorithm>
#include <new>

int create_surface(Surface& surface, int w, int h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  try {
    surface.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  } catch (const std::bad_alloc&) {
    surface = Surface{};
    return 0;
  }
  surface.width = w;
  surface.height = h;
  return 1;
}

void fill_rect(Surface& surface, int left, int top, int right, int bottom, uint32_t pixel) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, surface.width);
  bottom = std::min(bottom, surface.height);
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * surface.width;
    std::fill(row + left, row + std::max(left, right), pixel);
  }
}

void blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h) {
  // Clip the source rectangle to src, moving the destination along.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.width - sx, dst.width - dx});
  h = std::min({h, src.height - sy, dst.height - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = src.pixels.data() + static_cast<size_t>(sy + y) * src.width + sx;
    uint32_t* to = dst.pixels.data() + static_cast<size_t>(dy + y) * dst.width + dx;
    std::copy(from, from + w, to);
  }
}

uint32_t get_pixel(const Surface& surface, int x, int y) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return 0;
  return surface.pixels[static_cast<size_t>(y) * surface.width + x];
}
