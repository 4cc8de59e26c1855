// Menus as data: bars and popups with their items, found by command id or position; the
// user's choices become WM_COMMAND.
#include "platform/window_menus.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

#include "platform/side_effects.h"
#include "platform/window_internal.h"

namespace {

// Keeps menus as heap objects reached through untyped handles, and turns a user's choice into a
// queued WM_COMMAND. The set of live menus decides whether a handle is valid: lookups pass through
// as_menu, and find_item also reports which menu holds the item, so that an edit or a notification
// reaches the right submenu. Edits change the data first and then tell the backend. Choices, real
// or scripted, go through choose_menu_item, which posts the message and does not call the window.
// Menus last until destroy_menu or reset_menus_state deletes them.
struct Menu {
  int bar = 0;
  std::vector<MenuItem> items;
};

std::set<Menu*> g_menus;  // every live menu: bars, popups, submenus

// The menu_changed hook is optional, so a backend without it just skips the news. Call this after
// the edit is complete, since the backend may read the menu back.
void notify_menu(void* menu) {
  if (menu && g_backend->menu_changed) g_backend->menu_changed(menu);
}

// Looks the pointer up by value before anything dereferences it, so null, a destroyed menu or a
// foreign pointer gives null instead of a bad read.
Menu* as_menu(void* menu) {
  auto* m = static_cast<Menu*>(menu);
  return m && g_menus.count(m) ? m : nullptr;
}

std::vector<MenuItem>* items_of(void* menu) {
  Menu* m = as_menu(menu);
  return m ? &m->items : nullptr;
}

// Finds an item by command id (searching submenus) or by position.
MenuItem* find_item(void* menu, unsigned item, unsigned by, void** holder = nullptr) {
  Menu* m = as_menu(menu);
  if (!m) return nullptr;
  // A position counts in this menu alone and does not descend. The pointer returned here or below
  // points into the items vector, so it holds only until that vector grows or shrinks.
  if (by & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = m;
    return &m->items[item];
  }
  // Depth first in item order, and the first match wins. Popups and separators are passed over as
  // matches, so searching for id 0 does not land on a separator.
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (holder) *holder = m;
      return &it;
    }
    if (it.submenu)
      if (MenuItem* found = find_item(it.submenu, item, by, holder)) return found;
  }
  return nullptr;
}

MenuItem make_item(unsigned flags, uintptr_t id_or_submenu, const std::string& text, int bmp) {
  MenuItem it;
  // MF_BYPOSITION says how to look an item up and is no property of it, so it is not stored;
  // get_menu_state would otherwise report it.
  it.flags = flags & ~unsigned(MF_BYPOSITION);
  if (flags & MF_POPUP) {
    it.id = MENU_POPUP_ID;
    it.submenu = reinterpret_cast<void*>(id_or_submenu);
  } else if (flags & MF_SEPARATOR) {
    it.id = 0;
  } else {
    it.id = unsigned(id_or_submenu);
  }
  if (!(flags & MF_SEPARATOR)) it.text = text;
  it.bitmap = bmp;
  return it;
}

}  // namespace

void* create_menu() {
  auto* m = new Menu;
  m->bar = 1;
  g_menus.insert(m);
  return m;
}

void* create_popup_menu() {
  auto* m = new Menu;
  g_menus.insert(m);
  return m;
}

namespace {
// The stack holds the menu that receives items of each depth, with bar at depth 0. For depths 0
// (popup), 1, 0 the popup is pushed as level 1, takes the second item, and is dropped again when
// the third returns to bar. An item of depth 2 straight after a depth 0 popup finds a stack of two
// and is skipped.
void fill_menu_from_template(void* bar, const std::vector<MenuTemplateItem>& items) {
  std::vector<void*> stack{bar};
  for (const MenuTemplateItem& t : items) {
    if (t.depth < 0 || size_t(t.depth) >= stack.size()) continue;  // malformed: skipped
    // Cutting back to the item's own depth closes deeper popups, so back() is its parent.
    stack.resize(size_t(t.depth) + 1);
    void* parent = stack.back();
    if (t.flags & MF_POPUP) {
      void* sub = create_popup_menu();
      append_menu(parent, t.flags, reinterpret_cast<uintptr_t>(sub), t.text, t.bitmap);
      stack.push_back(sub);
    } else {
      append_menu(parent, t.flags, t.id, t.text ? t.text : "", t.bitmap);
    }
  }
}
}  // namespace

void* load_menu_template(const std::vector<MenuTemplateItem>& items) {
  void* bar = create_menu();
  fill_menu_from_template(bar, items);
  return bar;
}

void* load_popup_menu_template(const std::vector<MenuTemplateItem>& items) {
  void* popup = create_popup_menu();
  fill_menu_from_template(popup, items);
  return popup;
}

// Destroys the whole tree, submenus first while the item list still exists. A handle that is no
// longer live returns 0, so a submenu destroyed earlier is not deleted twice.
int destroy_menu(void* menu) {
  Menu* m = as_menu(menu);
  if (!m) return 0;
  for (MenuItem& it : m->items)
    if (it.submenu) destroy_menu(it.submenu);
  g_menus.erase(m);
  // Windows still showing this menu let go of it before the memory is freed.
  for (Win* w : WindowLayer.creation_order)
    if (w->menu == m) w->menu = nullptr;
  delete m;
  return 1;
}

int is_menu(void* menu) { return as_menu(menu) ? 1 : 0; }

int append_menu(void* menu, unsigned flags, uintptr_t id_or_submenu, const std::string& text,
                int bitmap) {
  auto* items = items_of(menu);
  if (!items) return 0;
  items->push_back(make_item(flags, id_or_submenu, text, bitmap));
  notify_menu(menu);
  return 1;
}

int insert_menu(void* menu, unsigned position, unsigned flags, uintptr_t id_or_submenu,
                const std::string& text, int bitmap) {
  Menu* m = as_menu(menu);
  if (!m) return 0;
  MenuItem it = make_item(flags, id_or_submenu, text, bitmap);
  if (flags & MF_BYPOSITION) {
    // A position past the end is cut to the size: 7 in a menu of three items becomes 3, which
    // appends.
    const size_t at = std::min<size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + std::ptrdiff_t(at), it);
    notify_menu(m);
    return 1;
  }
  // Without MF_BYPOSITION, position is a command id. The match may sit in a submenu, and the new
  // item then goes into that submenu; with no match it is appended to the menu given.
  void* holder = nullptr;
  MenuItem* before = find_item(m, position, MF_BYCOMMAND, &holder);
  if (!before) {
    m->items.push_back(it);
    notify_menu(m);
    return 1;
  }
  auto& v = static_cast<Menu*>(holder)->items;
  // The index is worked out from the pointer before the insertion, which may move the vector's
  // storage.
  v.insert(v.begin() + (before - v.data()), it);
  notify_menu(holder);
  return 1;
}

int delete_menu(void* menu, unsigned item, unsigned by) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, by, &holder);
  if (!it) return 0;
  auto& v = static_cast<Menu*>(holder)->items;
  // The submenu is saved first because erase invalidates the item pointer. It is destroyed along
  // with its item.
  void* sub = it->submenu;
  v.erase(v.begin() + (it - v.data()));
  if (sub) destroy_menu(sub);
  notify_menu(holder);
  return 1;
}

int set_menu_item_text(void* menu, unsigned item, unsigned by, const std::string& text) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, by, &holder);
  if (!it) return 0;
  it->text = text;
  notify_menu(holder);
  return 1;
}

std::string get_menu_item_text(void* menu, unsigned item, unsigned by) {
  MenuItem* it = find_item(menu, item, by);
  return it ? it->text : std::string();
}

int get_menu_item_count(void* menu) {
  auto* items = items_of(menu);
  return items ? int(items->size()) : -1;
}

// MENU_NOT_FOUND and MENU_POPUP_ID have the same value, so get_sub_menu is what tells a popup from
// a position out of range.
unsigned get_menu_item_id(void* menu, int position) {
  auto* items = items_of(menu);
  if (!items || position < 0 || size_t(position) >= items->size()) return MENU_NOT_FOUND;
  return (*items)[size_t(position)].id;
}

void* get_sub_menu(void* menu, int position) {
  auto* items = items_of(menu);
  if (!items || position < 0 || size_t(position) >= items->size()) return nullptr;
  return (*items)[size_t(position)].submenu;
}

int get_menu_item(void* menu, unsigned item, unsigned by, MenuItem& out) {
  MenuItem* it = find_item(menu, item, by);
  if (!it) return 0;
  out = *it;
  return 1;
}

// The flags carry both the lookup mode and the new state, as in MF_BYPOSITION | MF_GRAYED. Only
// the two grey bits are replaced: an item at 0x0009 given MF_ENABLED becomes 0x0008, keeping its
// check mark, and 1 is returned.
unsigned enable_menu_item_by(void* menu, unsigned item, unsigned flags) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, flags, &holder);
  if (!it) return MENU_NOT_FOUND;
  const unsigned before = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~unsigned(MF_GRAYED | MF_DISABLED)) |
              (flags & (MF_GRAYED | MF_DISABLED));
  notify_menu(holder);
  return before;
}

unsigned check_menu_item_by(void* menu, unsigned item, unsigned flags) {
  void* holder = nullptr;
  MenuItem* it = find_item(menu, item, flags, &holder);
  if (!it) return MENU_NOT_FOUND;
  const unsigned before = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~unsigned(MF_CHECKED)) | (flags & MF_CHECKED);
  notify_menu(holder);
  return before;
}

unsigned get_menu_state(void* menu, unsigned item, unsigned by) {
  MenuItem* it = find_item(menu, item, by);
  return it ? it->flags : MENU_NOT_FOUND;
}

int set_menu(void* window, void* menu) {
  Win* w = as_win(window);
  if (!w) return 0;
  // A handle that is not a live menu is stored as null, which takes the menu off the window. The
  // menu replaced is not destroyed.
  w->menu = as_menu(menu);
  notify(w, WINDOW_CHANGED_MENU);
  return 1;
}

void* get_menu(void* window) {
  Win* w = as_win(window);
  return w ? w->menu : nullptr;
}

void enable_menu_item(void* menu, unsigned id, int enabled) {
  // Recorded by id even when the menu has no such item, so menu_item_greyed reports the request,
  // not the state of an item.
  SideEffects.menu_items[id].greyed = enabled ? 0 : 1;
  enable_menu_item_by(menu, id, enabled ? MF_ENABLED : MF_GRAYED);
}

void check_menu_item(void* menu, unsigned id, int checked) {
  SideEffects.menu_items[id].checked = checked ? 1 : 0;
  check_menu_item_by(menu, id, checked ? MF_CHECKED : MF_UNCHECKED);
}

void draw_menu_bar(void* window) {
  ++SideEffects.menu_bar_draws;
  if (Win* w = as_win(window)) notify(w, WINDOW_CHANGED_MENU);
}

int menu_item_greyed(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.greyed;
}

int menu_item_checked(unsigned id) {
  auto it = SideEffects.menu_items.find(id);
  return it == SideEffects.menu_items.end() ? -1 : it->second.checked;
}

namespace {
void* g_open_popup = nullptr;  // the popup menu last tracked
unsigned g_close_command = 0;  // the command of set_close_command
}  // namespace

void set_close_command(unsigned id) { g_close_command = id; }

// Only the low word of wparam is the command, so the high word does not affect the match. The test
// against 0 keeps a WM_COMMAND of id 0 from counting when no close command is set.
bool is_close_request(const WindowMessage& m) {
  return m.message == WM_CLOSE ||
         (m.message == WM_COMMAND && g_close_command != 0 && LOWORD(m.wparam) == g_close_command);
}

int choose_menu_item(void* window, unsigned id) {
  Win* w = as_win(window);
  if (!w) return 0;
  MenuItem* it = find_item(w->menu, id, MF_BYCOMMAND);
  // The bar is searched first, so it wins when the popup last tracked has an item of the same id.
  if (!it && g_open_popup) it = find_item(g_open_popup, id, MF_BYCOMMAND);
  if (!it || (it->flags & (MF_GRAYED | MF_DISABLED))) return 0;
  WindowMessage m;
  m.window = w;
  m.message = WM_COMMAND;
  m.wparam = MAKEWPARAM(id, 0);
  post_input_message(m);
  return 1;
}

// WM_INITMENUPOPUP is queued before WM_MENUSELECT. The second packs the position into the low word
// and MF_POPUP into the high one: position 2 gives 0x00100002, with the window's bar in lparam.
void menu_opened(void* window, void* menu, int position) {
  Win* w = as_win(window);
  if (!w) return;
  WindowMessage m;
  m.window = w;
  m.message = WM_INITMENUPOPUP;
  m.wparam = reinterpret_cast<uintptr_t>(menu);
  m.lparam = position;
  post_input_message(m);
  m.message = WM_MENUSELECT;
  m.wparam = MAKEWPARAM(unsigned(position), MF_POPUP);
  m.lparam = intptr_t(reinterpret_cast<uintptr_t>(w->menu));
  post_input_message(m);
}

int track_popup_menu(void* menu, int x, int y, void* window) {
  if (!as_menu(menu) || !as_win(window)) return 0;
  SideEffects.events.push_back("popup-menu");
  // Set before the backend or the script runs, so that choose_menu_item can already find the
  // popup's items.
  g_open_popup = menu;
  if (g_backend->popup_menu) return g_backend->popup_menu(menu, x, y, window);
  if (!SideEffects.scripted_popup_choices.empty()) {
    const unsigned id = SideEffects.scripted_popup_choices.front();
    // The choice is used up even when it is 0, so the next popup gets the next one.
    SideEffects.scripted_popup_choices.pop_front();
    if (id != 0) choose_menu_item(window, id);
  }
  return 1;
}

void reset_menus_state() {
  // The set lists submenus as well, so a flat delete reaches each menu once; going through
  // destroy_menu would erase from the set during the loop.
  for (Menu* m : g_menus) delete m;
  g_menus.clear();
  g_open_popup = nullptr;
  g_close_command = 0;
}
