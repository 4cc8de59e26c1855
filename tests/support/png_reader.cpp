/*
 * Decodes a PNG into RGB bytes, row after row with no padding. read_png_rgb opens the file,
 * creates libpng's structs and releases them all once read_rows has returned, whatever its result.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstdio>

namespace {

// Kept apart from anything with a destructor: setjmp returns into this frame.
bool read_rows(png_structp png, png_infop info, std::FILE* f, int& w, int& h,
               std::vector<uint8_t>& rgb) {
  // With no error handler given, libpng reports an error by jumping back here, where setjmp then
  // returns non-zero. The size and part of the rows may already be set by then, so the outputs
  // count only after true.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  w = int(png_get_image_width(png, info));
  h = int(png_get_image_height(png, info));
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    return false;
  rgb.assign(size_t(w) * size_t(h) * 3, 0);
  for (int y = 0; y < h; ++y) png_read_row(png, rgb.data() + size_t(y) * size_t(w) * 3, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool read_png_rgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && read_rows(png, info, f, width, height, rgb);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return ok;
}
