// The program's pictures: the XPM reader on good and broken text, a picture for every
// bitmap and cursor the program shows, hot spots on the drawing, and the tool menu's names
// in both languages.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "app/start_up_services.h"
#include "platform/pictures.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/view_draw.h"
#include "resources/resources.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramPictures, XpmTextIsReadOrRefusedWhole) {
  const char* const good[] = {"3 2 3 1 2 1", "  c None", ". c #000000", "r c #FF8000",
                              " .r", "r. "};
  Surface s;
  int hx = -1, hy = -1;
  ASSERT_EQ(decode_xpm(good, std::size(good), s, hx, hy), 1);
  ASSERT_EQ(s.width, 3);
  ASSERT_EQ(s.height, 2);
  EXPECT_EQ(s.pixels[0], 0x00000000u);  // transparent
  EXPECT_EQ(s.pixels[1], 0xFF000000u);
  EXPECT_EQ(s.pixels[2], 0xFFFF8000u);
  EXPECT_EQ(s.pixels[3], 0xFFFF8000u);
  EXPECT_EQ(hx, 2);
  EXPECT_EQ(hy, 1);
  const char* const no_hot[] = {"1 1 1 1", "x c #0000ff", "x"};
  ASSERT_EQ(decode_xpm(no_hot, std::size(no_hot), s, hx, hy), 1);
  EXPECT_EQ(s.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(hx, 0);
  EXPECT_EQ(hy, 0);

  struct Case {
    const char* why;
    std::vector<const char*> lines;
  } broken[] = {
      {"no header", {}},
      {"a null header", {nullptr}},
      {"header without the colour count", {"2 1", ". c #000000", ".."}},
      {"two characters a pixel", {"1 1 1 2", ".. c #000000", ".."}},
      {"a side of no pixels", {"0 1 1 1", ". c #000000", ""}},
      {"a side too large", {"9999 1 1 1", ". c #000000", "."}},
      {"a number too long", {"000001 1 1 1", ". c #000000", "."}},
      {"a hot spot outside", {"1 1 1 1 1 0", ". c #000000", "."}},
      {"a hot spot without its y", {"1 1 1 1 0", ". c #000000", "."}},
      {"fewer rows than said", {"1 2 1 1", ". c #000000", "."}},
      {"fewer colours than said", {"1 1 2 1", ". c #000000", "."}},
      {"a colour by name", {"1 1 1 1", ". c black", "."}},
      {"a short colour", {"1 1 1 1", ". c #00000", "."}},
      {"not a hex digit", {"1 1 1 1", ". c #00000g", "."}},
      {"not a colour line", {"1 1 1 1", ". m #000000", "."}},
      {"a key given twice", {"1 1 2 1", ". c #000000", ". c #FFFFFF", "."}},
      {"a row too short", {"2 1 1 1", ". c #000000", "."}},
      {"a row too long", {"1 1 1 1", ". c #000000", ".."}},
      {"a pixel of no colour", {"1 1 1 1", ". c #000000", "x"}},
      {"a null row", {"1 1 1 1", ". c #000000", nullptr}},
  };
  for (const Case& c : broken) {
    Surface out;
    create_surface(out, 4, 4, 0xFFFFFFFFu);
    int x = 7, y = 7;
    EXPECT_EQ(decode_xpm(c.lines.data(), c.lines.size(), out, x, y), 0) << c.why;
    EXPECT_EQ(out.width, 0) << c.why;
    EXPECT_TRUE(out.pixels.empty()) << c.why;
  }
}

// Some pixels drawn and some transparent: a picture, not a filled square.
void expect_drawn(const Surface& s, const std::string& what) {
  int opaque = 0, clear = 0;
  for (uint32_t p : s.pixels) (p >> 24) ? ++opaque : ++clear;
  EXPECT_GT(opaque, 40) << what;
  EXPECT_GT(clear, 40) << what;
}

TEST(ProgramPictures, EveryBitmapAndCursorShownHasAPictureWithItsHotSpotOnTheDrawing) {
  register_program_pictures();
  for (const MenuTemplateItem& t : tool_popup_template()) {
    if (!(t.flags & MF_BITMAP)) continue;
    const Surface* s = find_bitmap_picture(t.bitmap);
    ASSERT_NE(s, nullptr) << t.bitmap;
    EXPECT_EQ(s->width, 32) << t.bitmap;
    EXPECT_EQ(s->height, 32) << t.bitmap;
    expect_drawn(*s, "bitmap " + std::to_string(t.bitmap));
  }
  // The cursors start-up loads, and those the mouse and the hand tools show by id.
  std::set<int> ids(ViewCursors.program.begin(), ViewCursors.program.end());
  ids.erase(0);
  for (int id : {238, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254,
                 255, 257, 258, 265, 266})
    ids.insert(id);
  for (int id : ids) {
    const CursorPicture* c = find_cursor_picture(id);
    ASSERT_NE(c, nullptr) << id;
    const Surface& s = c->picture;
    EXPECT_EQ(s.width, 32) << id;
    expect_drawn(s, "cursor " + std::to_string(id));
    ASSERT_TRUE(c->hot_x >= 0 && c->hot_x < s.width && c->hot_y >= 0 && c->hot_y < s.height)
        << id;
    // The point that acts lies on the drawing (within a pixel of it), not in the empty
    // corner of the square.
    bool near = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        near |= (get_pixel(s, c->hot_x + dx, c->hot_y + dy) >> 24) != 0;
    EXPECT_TRUE(near) << "cursor " << id << " hot spot " << c->hot_x << "," << c->hot_y;
  }
  for (int id : {kIconMain, kIconVersion}) {
    const Surface* icon = find_icon_picture(id);
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_EQ(icon->width, 32) << id;
    expect_drawn(*icon, "icon " + std::to_string(id));
  }
  // The version dialog's picture control names icon 209.
  bool named = false;
  for (const DialogControl& c : version_dialog_template().controls)
    if (c.id == kVersionIcon)
      named = c.kind == CONTROL_PICTURE && icon_id_of_text(c.text) == kIconVersion;
  EXPECT_TRUE(named);
  struct Text {
    const char* text;
    int id;
  } texts[] = {{"#209", 209}, {"#1", 1}, {"", 0}, {"#", 0}, {"209", 0}, {"#20x", 0},
               {"#1234567", 0}};
  for (const Text& t : texts) EXPECT_EQ(icon_id_of_text(t.text), t.id) << t.text;
}

TEST(ProgramPictures, TheToolMenuNamesItsToolsInEitherLanguage) {
  for (int english : {0, 1}) {
    side_effects_reset();
    TempDir dir;
    if (english) dir.write("quarve.mes", "[File]\n");
    ScopedCwd cwd(dir.path);
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
    WindowSpec main_desc;
    main_desc.class_name = "QUARVE";
    main_desc.proc = main_window_proc;
    main_desc.menu = load_menu_template(main_menu_template());
    void* main = create_window(main_desc);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(AppState.english_ui, english);
    void* popup = AppWindows.popup_menu;
    ASSERT_NE(popup, nullptr);
    std::set<std::string> names;
    for (const MenuTemplateItem& t : tool_popup_template()) {
      if (!(t.flags & MF_BITMAP)) continue;
      const std::string name = get_menu_item_text(popup, t.id, MF_BYCOMMAND);
      EXPECT_FALSE(name.empty()) << t.id;
      if (english) {
        EXPECT_EQ(name, tool_popup_english_name(t.id));
        for (unsigned char c : name) EXPECT_LT(c, 0x80) << name;
      } else {
        EXPECT_EQ(name, t.text);
      }
      names.insert(name);
      MenuItem it;
      ASSERT_EQ(get_menu_item(popup, t.id, MF_BYCOMMAND, it), 1);
      EXPECT_EQ(it.bitmap, t.bitmap);  // still the picture
      EXPECT_NE(it.flags & MF_BITMAP, 0u);
    }
    EXPECT_EQ(names.size(), 11u);  // every tool its own name
    destroy_window(main);
    destroy_menu(AppWindows.popup_menu);
    AppState = AppStateRecord{};
    AppWindows = AppWindowsRecord{};
  }
  side_effects_reset();
}

}  // namespace
