// Menus as data. An item: id 0 is a separator, a popup item has id -1 (as an unsigned,
// 0xFFFFFFFF) and a submenu. Items are found by command id (in submenus too) or by
// zero-based position (MF_BYPOSITION).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned MF_BYCOMMAND = 0x0000, MF_ENABLED = 0x0000, MF_STRING = 0x0000,
                   MF_UNCHECKED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
                   MF_BITMAP = 0x0004, MF_CHECKED = 0x0008, MF_POPUP = 0x0010,
                   MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
                   MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800;
constexpr unsigned MENU_POPUP_ID = 0xFFFFFFFFu;
constexpr unsigned MENU_NOT_FOUND = 0xFFFFFFFFu;

struct MenuItem {
  unsigned id = 0;
  unsigned flags = 0;  // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, breaks, MF_BITMAP
  std::string text;
  int bitmap = 0;          // bitmap resource id with MF_BITMAP
  void* submenu = nullptr;
};

// A static menu description: depth 0 items belong to the bar, an item with MF_POPUP opens
// the items of depth + 1 that follow it.
struct MenuTemplateItem {
  int depth = 0;
  unsigned flags = 0;
  unsigned id = 0;
  const char* text = "";
  int bitmap = 0;
};

void* create_menu();        // an empty menu bar
void* create_popup_menu();  // an empty popup
void* load_menu_template(const std::vector<MenuTemplateItem>& items);
// The same into a popup menu (depth 0 items are the popup's own).
void* load_popup_menu_template(const std::vector<MenuTemplateItem>& items);
int destroy_menu(void* menu);
int is_menu(void* menu);
// Appends an item: flags MF_STRING, MF_SEPARATOR, MF_POPUP (id_or_submenu is then the
// submenu), MF_BITMAP (the bitmap given; a text names the picture, shown beside it and as
// its tip by a display backend), MF_GRAYED, MF_CHECKED, breaks.
int append_menu(void* menu, unsigned flags, uintptr_t id_or_submenu, const std::string& text,
                int bitmap = 0);
// Inserts before the item at position (MF_BYPOSITION) or before the item with that id;
// a position past the end appends.
int insert_menu(void* menu, unsigned position, unsigned flags, uintptr_t id_or_submenu,
                const std::string& text, int bitmap = 0);
int delete_menu(void* menu, unsigned item, unsigned by);
// Replaces an item's text; 1 when the item was found.
int set_menu_item_text(void* menu, unsigned item, unsigned by, const std::string& text);
std::string get_menu_item_text(void* menu, unsigned item, unsigned by);
int get_menu_item_count(void* menu);
// The id at a position: 0 a separator, MENU_POPUP_ID a popup, MENU_NOT_FOUND none.
unsigned get_menu_item_id(void* menu, int position);
void* get_sub_menu(void* menu, int position);
// A copy of the item (found: 1), for backends and tests.
int get_menu_item(void* menu, unsigned item, unsigned by, MenuItem& out);
// MF_GRAYED/MF_DISABLED/MF_ENABLED by command or position; returns the previous state
// (MF_GRAYED or MF_ENABLED) or MENU_NOT_FOUND.
unsigned enable_menu_item_by(void* menu, unsigned item, unsigned flags);
// MF_CHECKED/MF_UNCHECKED by command or position; returns the previous state.
unsigned check_menu_item_by(void* menu, unsigned item, unsigned flags);
// The item's flags, or MENU_NOT_FOUND.
unsigned get_menu_state(void* menu, unsigned item, unsigned by);
int set_menu(void* window, void* menu);
void* get_menu(void* window);

// Grey state and check mark of an item by command id (also recorded by id for tests).
void enable_menu_item(void* menu, unsigned id, int enabled);
void check_menu_item(void* menu, unsigned id, int checked);
void draw_menu_bar(void* window);
// As recorded by enable_menu_item/check_menu_item: 1 greyed (checked), 0 not, -1 never set.
int menu_item_greyed(unsigned id);
int menu_item_checked(unsigned id);

// The user chose a menu item of the window's menu bar or of its open popup: a greyed or
// missing item sends nothing (0); else WM_COMMAND (id, 0) is queued as input (1).
int choose_menu_item(void* window, unsigned id);
// The command whose choice asks the window to close (0: none): chosen, it counts as a close
// request of the window as the frame's close does, until its WM_COMMAND is taken from the
// queue (close_requested, window_keys.h).
void set_close_command(unsigned id);
// The user opened a popup of the bar (position) or a popup menu: WM_INITMENUPOPUP and
// WM_MENUSELECT are queued as input.
void menu_opened(void* window, void* menu, int position);
// Shows a popup menu at the client point and returns at once (never a nested loop); the
// choice arrives as WM_COMMAND through choose_menu_item. Headless: recorded as
// "popup-menu", then the next scripted choice of SideEffects.scripted_popup_choices is
// chosen (0 dismisses); none scripted: dismissed.
int track_popup_menu(void* menu, int x, int y, void* window);
