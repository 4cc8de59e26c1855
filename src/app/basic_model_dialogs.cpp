// The dialogs of the difference paint (271), the merge (273) and the thinning (274).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/basic_model_commands.h"
#include "app/basic_model_dialogs.h"
#include "app/dialog_fields.h"
#include "app/value_ranges.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "resources/resources.h"

namespace {

constexpr uintptr_t kThinTimer = 1;

void register_templates() {
  for (const DialogTemplate& t : basic_model_dialog_templates())
    if (!find_dialog_template(t.id)) register_dialog_template(t);
}

void set_texts(void* d, const char* title,
               std::initializer_list<std::pair<int, const char*>> items) {
  set_window_title(d, title);
  for (const auto& [id, text] : items) set_dlg_item_text(d, id, text);
}

int item_int(void* d, int id) {
  const double v = get_item_double(d, id);
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

// ---------------------------------------------------------------------------------------
// 271: a working copy of the difference fields.

struct DifferenceCopy {
  int area = 1, direction = 0, uses_pen = 0, keep = 1;
};
DifferenceCopy g_difference;

void show_difference_state(void* d) {
  const DifferenceCopy& c = g_difference;
  check_dlg_button(d, 1322, c.area > 0);
  check_dlg_button(d, 1323, c.area <= 0);
  check_dlg_button(d, 1325, c.direction == 0);
  check_dlg_button(d, 1326, c.direction != 0);
  check_dlg_button(d, 1336, c.uses_pen == 0);
  check_dlg_button(d, 1337, c.uses_pen != 0);
  enable_window(get_dlg_item(d, 1338), c.uses_pen != 0);
}

// ---------------------------------------------------------------------------------------
// 274: a working copy of the count and the ends.

struct ThinCopy {
  int count = 5, x_edge = 1, y_edge = 1;
};
ThinCopy g_thin;

void show_thin_ends(void* d) {
  check_dlg_button(d, 1004, g_thin.x_edge != 0);
  check_dlg_button(d, 1005, g_thin.x_edge == 0);
  check_dlg_button(d, 1006, g_thin.y_edge != 0);
  check_dlg_button(d, 1007, g_thin.y_edge == 0);
}

void show_thin_count(void* d) { set_dlg_item_text(d, 1000, std::to_string(g_thin.count)); }

// The largest count that leaves the work at least 2 nodes along each axis: a "cut" end keeps
// only the nodes at multiples of the count; an "add" end keeps the last node too.
double largest_thin_count() {
  double largest = kIntRange.hi;
  if (!g_thin.x_edge) largest = std::min(largest, double(WorkModel.last_col));
  if (!g_thin.y_edge) largest = std::min(largest, double(WorkModel.last_row));
  return std::max(largest, 2.0);
}

void show_estimates(void* d) {
  const int n = std::max(1, item_int(d, 1000));
  const WorkModelRecord& w = WorkModel;
  const ThinEstimates e = thinning_estimates(w.last_col, w.last_row, n, g_thin.x_edge,
                                             g_thin.y_edge, DmfDataSettings.save_level,
                                             w.top_z - w.bottom_z);
  std::string dmf = std::to_string(e.dmf_bytes), dme = std::to_string(e.dme_bytes);
  insert_thousands_separators(dmf);
  insert_thousands_separators(dme);
  set_dlg_item_text(d, 1008, dmf);
  set_dlg_item_text(d, 1009, dme);
}

}  // namespace

ThinEstimates thinning_estimates(int last_col, int last_row, int n, int x_add, int y_add,
                                 int save_level, double height) {
  n = std::max(1, n);
  auto thinned = [n](int64_t last, int add) {
    int64_t c = last / n + 1;
    if (add && (last / n) * n < last) ++c;
    return std::max<int64_t>(c, 2);
  };
  const int64_t cx = thinned(std::max(last_col, 0), x_add);
  const int64_t cy = thinned(std::max(last_row, 0), y_add);
  const int level = std::clamp(save_level, 1, 3);
  const int64_t per_node = level == 1 ? 4 : level == 2 ? 5 : 9;
  ThinEstimates e;
  e.cx = cx;
  e.cy = cy;
  e.dmf_bytes = cx * cy * per_node + 168;
  const double layers = std::ceil(height / n) + 1.0;
  const int64_t v = layers > 2.0 && std::isfinite(layers)
                        ? int64_t(std::min(layers, 4.0e15))
                        : 2;
  e.dme_bytes = 30 * (cx * cy + cy * v + cx * v) + 152;
  return e;
}

intptr_t difference_paint_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  DefineSettingsRecord& s = DefineSettings;
  DifferenceCopy& c = g_difference;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Penki of Difference",
                {{1327, "Area"}, {1322, "Plus"}, {1323, "Minus"}, {1328, "Difference Margin"},
                 {1330, "Color"}, {1336, "Penki"}, {1337, "Pen"}, {1329, "Check Direction"},
                 {1325, "Height"}, {1326, "Normal"}, {1340, "Width : "},
                 {1352, "Keep Original Color"}});
    c.area = s.difference_area;
    c.direction = s.difference_direction;
    c.uses_pen = s.difference_uses_pen;
    c.keep = s.difference_keep_same_color;
    set_dlg_item_text(d, 1338, std::to_string(s.difference_pen));
    set_item_double(d, 1324, "%8.3f", s.difference_margin);
    set_item_double(d, 1341, "%8.3f", s.difference_offset);
    check_dlg_button(d, 1352, c.keep == 0);
    show_difference_state(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 1322: c.area = 1; break;
    case 1323: c.area = -1; break;
    case 1325: c.direction = 0; break;
    case 1326: c.direction = 1; break;
    case 1336: c.uses_pen = 0; break;
    case 1337: c.uses_pen = 1; break;
    case 1352: c.keep = c.keep ? 0 : 1; break;
    case IDOK: {
      const int pen = item_int(d, 1338);
      if (c.uses_pen && (pen < 1 || pen > 7)) {
        message_box_owned(d, "Pen No = 1-7", "Warning", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        return 1;
      }
      double margin = 0.0, width = 0.0;
      if (!get_item_in_range(d, 1324, kLengthRange, "Difference Margin", "差分", margin) ||
          !get_item_in_range(d, 1341, kLengthRange, "Width", "強調範囲", width))
        return 1;
      s.difference_area = c.area;
      s.difference_pen = pen;
      s.difference_margin = margin;
      s.difference_direction = c.direction;
      s.difference_uses_pen = c.uses_pen;
      s.difference_offset = width;
      s.difference_keep_same_color = c.keep;
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
  show_difference_state(d);
  return 1;
}

intptr_t merge_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  static int keep = 1;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_texts(d, "Merge Work", {{1342, "Higher"}, {1343, "Lower"}});
    keep = MergeModel.keep_mode > 0 ? 1 : -1;
    check_dlg_button(d, 1342, keep > 0);
    check_dlg_button(d, 1343, keep < 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 1342: keep = 1; return 1;
    case 1343: keep = -1; return 1;
    case IDOK:
      MergeModel.keep_mode = keep;
      end_dialog(d, 1);
      return 1;
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
}

intptr_t thinning_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  DefineSettingsRecord& s = DefineSettings;
  ThinCopy& c = g_thin;
  switch (message) {
    case WM_INITDIALOG:
      if (AppState.english_ui)
        set_texts(d, "Thin",
                  {{1343, "Thin Count : "}, {1344, "End Condition"}, {1347, "X-End"},
                   {1004, "Add"}, {1006, "Add"}, {1005, "Cut"}, {1007, "Cut"},
                   {1348, "Y-End"}, {1345, "DMF Size ="}, {1346, "DME Size >"}});
      c.count = s.thin_count;
      c.x_edge = s.thin_x_edge;
      c.y_edge = s.thin_y_edge;
      show_thin_ends(d);
      show_thin_count(d);
      set_timer(d, kThinTimer, 100);
      return 1;
    case WM_TIMER:
      if (wparam != kThinTimer) return 0;
      show_estimates(d);
      return 1;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMUPDOWN*>(lparam);
      if (!n || n->hdr.code != UDN_DELTAPOS || n->hdr.idFrom != 1349) return 0;
      if (n->iDelta > 0)
        ++c.count;
      else if (c.count > 2)
        --c.count;
      show_thin_count(d);
      return 1;
    }
    case WM_COMMAND: break;
    default: return 0;
  }
  switch (LOWORD(wparam)) {
    case 1004: c.x_edge = 1; break;
    case 1005: c.x_edge = 0; break;
    case 1006: c.y_edge = 1; break;
    case 1007: c.y_edge = 0; break;
    case IDOK: {
      const ValueRange counts{2.0, largest_thin_count()};
      const double typed = get_item_double(d, 1000);
      if (typed > counts.hi) {
        show_range_refusal(d, counts, "Thin Count", "間引き数");
        return 1;
      }
      c.count = item_int(d, 1000);
      if (c.count < 2) {
        message_box_owned(d, "2以上の値を設定して下さい。", "間引き数エラー",
                          MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        c.count = 2;
        show_thin_count(d);
        return 1;
      }
      s.thin_count = c.count;
      s.thin_x_edge = c.x_edge;
      s.thin_y_edge = c.y_edge;
      kill_timer(d, kThinTimer);
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL:
      kill_timer(d, kThinTimer);
      end_dialog(d, 0);
      return 1;
    default: return 0;
  }
  show_thin_ends(d);
  return 1;
}

int difference_paint_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogDifferencePaint, owner, difference_paint_dialog_proc) == 1 ? 1 : 0;
}
int merge_keep_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogMerge, owner, merge_dialog_proc) == 1 ? 1 : 0;
}
int thinning_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogThinning, owner, thinning_dialog_proc) == 1 ? 1 : 0;
}
