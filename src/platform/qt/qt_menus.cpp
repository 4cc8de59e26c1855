// The menus of the Qt backend: a top-level window's bar and the popups are built from the
// layer's menus (window_menus.h), shown again when the layer changes them, and a choice goes
// back to the layer (choose_menu_item); a menu of pictures shows them at their own size.
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <algorithm>
#include <map>
#include <set>

#include "platform/pictures.h"
#include "platform/qt/qt_internal.h"

namespace {

// A menu of pictures shows them at their own size, not shrunk to the style's small icons
// (the style asks for the size also without naming the menu: one style for each size).
class PictureMenuStyle : public QProxyStyle {
 public:
  explicit PictureMenuStyle(int side) : side_(side) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return side_;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  int side_;
};
std::map<int, PictureMenuStyle*> g_picture_styles;  // by the pictures' side

struct MenuView {
  QPointer<QMenu> menu;
  void* window = nullptr;  // the window its choices go to
  int position = 0;        // its position in the menu holding it
};
std::map<void*, MenuView> g_menus;  // the layer's menu -> its Qt popup
std::set<void*> g_dirty_menus;       // menus to show again
std::set<void*> g_dirty_bars;        // windows whose bar is to be built again

QString label_text(const std::string& text) { return QString::fromStdString(text); }

void fill_menu(QMenu* qm, void* menu, void* window);

QMenu* qt_menu_for(void* menu, void* window, QWidget* parent, int position) {
  MenuView& v = g_menus[menu];
  if (!v.menu) {
    v.menu = new QMenu(parent);
    QObject::connect(v.menu, &QMenu::aboutToShow, v.menu, [menu] {
      auto it = g_menus.find(menu);
      if (it != g_menus.end() && is_window(it->second.window))
        menu_opened(it->second.window, menu, it->second.position);
    });
  }
  v.window = window;
  v.position = position;
  QMenu* qm = v.menu;
  fill_menu(qm, menu, window);
  return qm;
}

// One item as a Qt action of the popup or the bar.
void add_item(QWidget* holder, void* window, const MenuItem& it, int position) {
  auto add_action = [holder](QAction* a) { holder->addAction(a); };
  if (it.flags & MF_SEPARATOR) {
    auto* a = new QAction(holder);
    a->setSeparator(true);
    add_action(a);
    return;
  }
  if (it.flags & MF_MENUBARBREAK) {
    auto* bar = new QAction(holder);
    bar->setSeparator(true);
    add_action(bar);
  }
  if ((it.flags & MF_POPUP) && it.submenu) {
    QMenu* sub = qt_menu_for(it.submenu, window, holder, position);
    sub->setTitle(label_text(it.text));
    sub->menuAction()->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    add_action(sub->menuAction());
    return;
  }
  QString text = label_text(it.text);
  const Surface* picture = (it.flags & MF_BITMAP) ? find_bitmap_picture(it.bitmap) : nullptr;
  if ((it.flags & MF_BITMAP) && !picture && text.isEmpty())
    text = QString("[%1]").arg(it.bitmap);
  auto* a = new QAction(text, holder);
  if (picture) {
    // The picture, its name beside it and as its tip.
    a->setIcon(QIcon(pixmap_of(*picture)));
    a->setToolTip(plain_text(it.text));
  }
  a->setData(it.id);
  a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
  if (it.flags & MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  const unsigned id = it.id;
  QObject::connect(a, &QAction::triggered, holder, [window, id] {
    if (is_window(window)) choose_menu_item(window, id);
    // Qt may have toggled a check mark the model did not: show the model again.
    for (auto& [m, v] : g_menus)
      if (v.window == window) g_dirty_menus.insert(m);
  });
  add_action(a);
}

void fill_menu(QMenu* qm, void* menu, void* window) {
  qm->clear();
  int side = 0;  // the largest picture's side
  const int n = get_menu_item_count(menu);
  for (int i = 0; i < n; ++i) {
    MenuItem it;
    if (!get_menu_item(menu, unsigned(i), MF_BYPOSITION, it)) continue;
    add_item(qm, window, it, i);
    if (const Surface* p = (it.flags & MF_BITMAP) ? find_bitmap_picture(it.bitmap) : nullptr)
      side = std::max({side, p->width, p->height});
  }
  if (side > 0) {
    PictureMenuStyle*& style = g_picture_styles[side];
    if (!style) style = new PictureMenuStyle(side);
    if (qm->style() != style) qm->setStyle(style);
    qm->setToolTipsVisible(true);
  }
}

}  // namespace

void build_menu_bar(void* window) {
  NativeWindow* n = native_of(window);
  auto* top = n ? dynamic_cast<TopWindow*>(n->top.data()) : nullptr;
  if (!top) return;
  void* menu = get_menu(window);
  QMenuBar* bar = top->menuBar();
  bar->clear();
  if (!menu || !is_menu(menu)) {
    bar->hide();
    return;
  }
  const int count = get_menu_item_count(menu);
  for (int i = 0; i < count; ++i) {
    MenuItem it;
    if (!get_menu_item(menu, unsigned(i), MF_BYPOSITION, it) || (it.flags & MF_SEPARATOR))
      continue;
    add_item(bar, window, it, i);
  }
  bar->show();
}

// Shows the menus changed since the last look (the model may change many items at once).
void flush_menus() {
  if (g_dirty_bars.empty() && g_dirty_menus.empty()) return;
  std::set<void*> bars;
  bars.swap(g_dirty_bars);
  std::set<void*> menus;
  menus.swap(g_dirty_menus);
  for (void* w : bars)
    if (is_window(w)) build_menu_bar(w);
  for (void* m : menus) {
    auto it = g_menus.find(m);
    if (it == g_menus.end()) continue;
    if (!is_menu(m) || !it->second.menu) {
      if (it->second.menu) delete it->second.menu.data();
      g_menus.erase(it);
      continue;
    }
    fill_menu(it->second.menu, m, it->second.window);
  }
}

void menu_bar_changed(void* window) { g_dirty_bars.insert(window); }

void on_menu_changed(void* menu) {
  for (NativeWindow* n : native_windows())
    if (n->top && get_menu(n->window) == menu) g_dirty_bars.insert(n->window);
  if (g_menus.count(menu)) g_dirty_menus.insert(menu);
}

int qt_popup_menu(void* menu, int x, int y, void* window) {
  NativeWindow* n = native_of(window);
  if (!n || !n->view) return 0;
  flush_menus();
  QMenu* qm = qt_menu_for(menu, window, n->top ? n->top.data() : n->view.data(), 0);
  qm->popup(n->view->mapToGlobal(QPoint(x, y)));
  return 1;
}

void forget_menus_of_window(void* window) {
  g_dirty_bars.erase(window);
  for (auto it = g_menus.begin(); it != g_menus.end();)
    if (it->second.window == window) {
      g_dirty_menus.erase(it->first);
      it = g_menus.erase(it);  // the Qt menus go with the window's widgets
    } else {
      ++it;
    }
}

void forget_all_menus() {
  for (auto& [m, v] : g_menus)
    if (v.menu) delete v.menu.data();
  g_menus.clear();
  g_dirty_menus.clear();
  g_dirty_bars.clear();
  for (auto& [side, style] : g_picture_styles) delete style;
  g_picture_styles.clear();
}
