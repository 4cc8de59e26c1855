// Pictures by resource id, registered by the program at start-up from its resources: the
// bitmaps of MF_BITMAP menu items, the program's own cursors with their hot spots and its
// icons (a picture control whose text is "#<id>" shows icon <id>). A display backend shows
// them; without a display they are only kept.
#pragma once
#include "platform/canvas.h"

struct CursorPicture {
  Surface picture;  // 0xAARRGGBB, alpha 0 transparent
  int hot_x = 0, hot_y = 0;
};

// A later picture of the same id replaces the earlier one.
void register_bitmap_picture(int id, const Surface& picture);
void register_cursor_picture(int id, const Surface& picture, int hot_x, int hot_y);
void register_icon_picture(int id, const Surface& picture);
// Null when nothing is registered under the id.
const Surface* find_bitmap_picture(int id);
const CursorPicture* find_cursor_picture(int id);
const Surface* find_icon_picture(int id);
// The icon a picture control's text names ("#209"), or 0.
int icon_id_of_text(const std::string& text);
