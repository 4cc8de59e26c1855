// The program's own pictures: the bitmaps of the right-button tool menu, the cursors of the
// mouse modes and the icons, drawn for it and kept as XPM text in pictures/.
#include <cstring>
#include <iterator>

#include "resources/resources.h"

namespace {

#include "resources/pictures/box_down_left.xpm"
#include "resources/pictures/box_down_right.xpm"
#include "resources/pictures/box_up_left.xpm"
#include "resources/pictures/box_up_right.xpm"
#include "resources/pictures/brush.xpm"
#include "resources/pictures/crosshair.xpm"
#include "resources/pictures/grinder.xpm"
#include "resources/pictures/grinder_sparks.xpm"
#include "resources/pictures/light.xpm"
#include "resources/pictures/light_spin.xpm"
#include "resources/pictures/nc_search.xpm"
#include "resources/pictures/pan.xpm"
#include "resources/pictures/pick.xpm"
#include "resources/pictures/probe.xpm"
#include "resources/pictures/quarve.xpm"
#include "resources/pictures/rotate.xpm"
#include "resources/pictures/rotate_spin.xpm"
#include "resources/pictures/sandpaper.xpm"
#include "resources/pictures/spatula.xpm"
#include "resources/pictures/torch.xpm"
#include "resources/pictures/watch_every.xpm"
#include "resources/pictures/watch_first.xpm"
#include "resources/pictures/zoom.xpm"
#include "resources/pictures/zoom_box.xpm"

// Turns XPM text compiled into the program into pixel surfaces. Two tables pair resource ids with
// XPM arrays; decode_all runs each entry through decode_xpm, which checks the header, fills a
// palette and then maps each pixel character through it. The getters decode on their first call
// and return the same stored result afterwards. One XPM array may serve several ids, as the rotate
// picture does for bitmap 228 and cursor 247.
struct Xpm {
  const char* const* lines;
  size_t count;
};

// Taking the array by reference lets N be deduced, so the line count cannot disagree with the
// text.
template <size_t N>
constexpr Xpm xpm(const char* const (&lines)[N]) {
  return Xpm{lines, N};
}

// Resource id and picture.
struct Entry {
  int id;
  Xpm picture;
};

// The tool menu's bitmaps: the tool each item chooses.
const Entry kBitmaps[] = {
    {228, xpm(rotate_xpm)},      {154, xpm(probe_xpm)},      {264, xpm(watch_first_xpm)},
    {155, xpm(torch_xpm)},       {150, xpm(grinder_xpm)},    {260, xpm(light_xpm)},
    {149, xpm(nc_search_xpm)},   {270, xpm(watch_every_xpm)}, {151, xpm(brush_xpm)},
    {152, xpm(spatula_xpm)},     {153, xpm(sandpaper_xpm)},
};

// The cursors, by what the mouse does while each shows.
const Entry kCursors[] = {
    {238, xpm(rotate_spin_xpm)},     // the view turns on by itself
    {239, xpm(crosshair_xpm)},
    {240, xpm(pick_xpm)},            // a tool chosen, the NC search
    {241, xpm(grinder_xpm)},
    {242, xpm(grinder_sparks_xpm)},  // the grinder reached its reference height
    {243, xpm(zoom_xpm)},
    {244, xpm(spatula_xpm)},
    {245, xpm(pan_xpm)},
    {246, xpm(sandpaper_xpm)},
    {247, xpm(rotate_xpm)},
    {248, xpm(probe_xpm)},
    {249, xpm(torch_xpm)},
    {250, xpm(zoom_box_xpm)},
    {251, xpm(box_up_left_xpm)},     // the zoom box drawn left and up
    {252, xpm(box_down_right_xpm)},
    {253, xpm(box_up_right_xpm)},
    {254, xpm(box_down_left_xpm)},
    {255, xpm(brush_xpm)},
    {257, xpm(light_xpm)},
    {258, xpm(light_spin_xpm)},      // the light turns on by itself
    {265, xpm(watch_first_xpm)},
    {266, xpm(watch_every_xpm)},
};

// A whole number of at most four digits from *p, blanks before it skipped.
bool read_number(const char*& p, int& out) {
  while (*p == ' ' || *p == '\t') ++p;
  // Without a digit, out keeps its old value. Signs are refused too, so a number read here is
  // never negative.
  if (*p < '0' || *p > '9') return false;
  out = 0;
  // The digit limit rules out overflow: "9999" is accepted, while "10000" fails at its fifth
  // digit.
  for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
    if (++digits > 4) return false;
    else out = out * 10 + (*p - '0');
  return true;
}

// Accepts "None", "none" or exactly "#" and six hex digits; colour names such as "red" fail.
// "#FF8000" becomes 0xFFFF8000, with the top byte making the pixel opaque.
bool read_color(const char* value, uint32_t& out) {
  if (std::strcmp(value, "None") == 0 || std::strcmp(value, "none") == 0) {
    out = 0x00000000u;
    return true;
  }
  if (value[0] != '#' || std::strlen(value) != 7) return false;
  uint32_t rgb = 0;
  for (int i = 1; i < 7; ++i) {
    const char c = value[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    rgb = rgb << 4 | uint32_t(digit);
  }
  out = 0xFF000000u | rgb;
  return true;
}

// A picture that fails to decode is left out, so the result can be shorter than the table. Look
// pictures up by id, not by table index.
std::vector<PictureResource> decode_all(const Entry* entries, size_t n) {
  std::vector<PictureResource> out;
  for (size_t i = 0; i < n; ++i) {
    PictureResource r;
    r.id = entries[i].id;
    if (decode_xpm(entries[i].picture.lines, entries[i].picture.count, r.picture, r.hot_x,
                   r.hot_y))
      out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

// The outputs are cleared first and set again only after the last check, so a failure at any point
// leaves an empty surface and the hot spot at (0, 0).
int decode_xpm(const char* const* lines, size_t count, Surface& out, int& hot_x, int& hot_y) {
  out = Surface{};
  hot_x = hot_y = 0;
  if (!lines || count < 1 || !lines[0]) return 0;
  const char* p = lines[0];
  int width = 0, height = 0, colors = 0, chars = 0;
  if (!read_number(p, width) || !read_number(p, height) || !read_number(p, colors) ||
      !read_number(p, chars))
    return 0;
  // One character per pixel means a key is a single byte, which is why tables of 256 entries cover
  // every possible key.
  if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide ||
      colors < 1 || colors > 256 || chars != 1)
    return 0;
  int hx = 0, hy = 0;
  // The hot spot is optional, but an x needs a y, and both must lie inside the picture.
  if (read_number(p, hx)) {
    if (!read_number(p, hy) || hx >= width || hy >= height) return 0;
  }
  // The header, the colours and the rows must all be there: 5 colours and 32 rows need at least 38
  // lines. Extra lines are ignored.
  if (count < 1 + size_t(colors) + size_t(height)) return 0;
  uint32_t palette[256] = {};
  bool known[256] = {};
  for (int i = 0; i < colors; ++i) {
    const char* c = lines[1 + i];
    // "<key> c <value>": one key character, the colour of a colour display.
    if (!c || !c[0] || std::strncmp(c + 1, " c ", 3) != 0) return 0;
    // Plain char may be signed, and a key above 127 would then give a negative index.
    const auto key = static_cast<unsigned char>(c[0]);
    // A key defined twice makes the whole picture fail.
    if (known[key] || !read_color(c + 4, palette[key])) return 0;
    known[key] = true;
  }
  Surface s;
  if (!create_surface(s, width, height, 0)) return 0;
  for (int y = 0; y < height; ++y) {
    const char* row = lines[1 + colors + y];
    // The exact length keeps the loop below from reading past the end of the row.
    if (!row || std::strlen(row) != size_t(width)) return 0;
    for (int x = 0; x < width; ++x) {
      const auto key = static_cast<unsigned char>(row[x]);
      if (!known[key]) return 0;
      // Rows follow each other without padding: at width 32, x 3 and y 2 give index 67.
      s.pixels[size_t(y) * size_t(width) + size_t(x)] = palette[key];
    }
  }
  out = std::move(s);
  hot_x = hx;
  hot_y = hy;
  return 1;
}

const std::vector<PictureResource>& bitmap_resources() {
  static const std::vector<PictureResource> all = decode_all(kBitmaps, std::size(kBitmaps));
  return all;
}

const std::vector<PictureResource>& cursor_resources() {
  static const std::vector<PictureResource> all = decode_all(kCursors, std::size(kCursors));
  return all;
}

const Surface& main_icon() {
  // The decoder's result is not checked; a failure would show as an empty icon.
  static const Surface icon = [] {
    Surface s;
    int hx = 0, hy = 0;
    decode_xpm(quarve_xpm, std::size(quarve_xpm), s, hx, hy);
    return s;
  }();
  return icon;
}
