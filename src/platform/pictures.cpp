/*
 * Keeps separate maps of bitmaps, cursors and icons, so the same id can name one picture in each.
 * The find functions return a pointer into the map, which stays valid while other ids are added,
 * but shows the new picture once its own id is registered again.
 */
#include "platform/pictures.h"

#include <map>
#include <string>

namespace {

std::map<int, Surface>& bitmaps() {
  static std::map<int, Surface> all;
  return all;
}

std::map<int, CursorPicture>& cursors() {
  static std::map<int, CursorPicture> all;
  return all;
}

std::map<int, Surface>& icons() {
  static std::map<int, Surface> all;
  return all;
}

const Surface* find_in(const std::map<int, Surface>& all, int id) {
  auto it = all.find(id);
  return it == all.end() ? nullptr : &it->second;
}

}  // namespace

void register_bitmap_picture(int id, const Surface& picture) { bitmaps()[id] = picture; }

void register_cursor_picture(int id, const Surface& picture, int hot_x, int hot_y) {
  CursorPicture& c = cursors()[id];
  c.picture = picture;
  c.hot_x = hot_x;
  c.hot_y = hot_y;
}

void register_icon_picture(int id, const Surface& picture) { icons()[id] = picture; }

const Surface* find_bitmap_picture(int id) { return find_in(bitmaps(), id); }

const CursorPicture* find_cursor_picture(int id) {
  auto it = cursors().find(id);
  return it == cursors().end() ? nullptr : &it->second;
}

const Surface* find_icon_picture(int id) { return find_in(icons(), id); }

int icon_id_of_text(const std::string& text) {
  // At most five digits pass, so the sum cannot overflow an int: "#209" runs through 2, 20 and
  // 209, while "#" and "#12a" give 0.
  if (text.size() < 2 || text.size() > 6 || text[0] != '#') return 0;
  int id = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    id = id * 10 + (text[i] - '0');
  }
  return id;
}
