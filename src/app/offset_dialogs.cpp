// The control point, control basis point, tool offset and work coordinate dialogs.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog_fields.h"
#include "app/settings_dialogs.h"
#include "app/value_ranges.h"
#include "config/definition_files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "resources/resources.h"

namespace {

constexpr int kTab = 1070;
constexpr int kModifyCtl = 1131;
constexpr int kOffsetRows = 20, kOffsetPages = 50, kOffsetEntries = 1000;
constexpr int kWorkRows = 10, kWorkPages = 20, kWorkEntries = 201;

std::string axis_label(int axis, const char* tail) {
  return std::string(1, AxisMapping.axis_letters[size_t(axis)]) + tail;
}

std::string printed(const char* format, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// ---------------------------------------------------------------------------------------
// 234: working blocks of the chosen letter, one page of 20 rows at a time.

std::vector<float> g_geometry, g_wear;

bool wear_kept() { return ControllerDef.offset_memory_type > 1; }

std::array<float, 1000>& live_geometry() {
  return OffsetDialogState.h_mode ? ToolOffsetMemory.h_geometry : ToolOffsetMemory.d_geometry;
}
std::array<float, 1000>& live_wear() {
  return OffsetDialogState.h_mode ? ToolOffsetMemory.h_wear : ToolOffsetMemory.d_wear;
}

void fill_offset_page(void* d) {
  const int page = OffsetDialogState.page;
  for (int row = 0; row < kOffsetRows; ++row) {
    const int n = page * kOffsetRows + row + 1;
    const int label = 1071 + row, geometry = 1091 + row, wear = 1111 + row;
    if (n >= kOffsetEntries) {
      // The 20th row of the last page would be number 1000, past the tables.
      set_dlg_item_text(d, label, "");
      set_dlg_item_text(d, geometry, "");
      set_dlg_item_text(d, wear, "");
      enable_window(get_dlg_item(d, label), 0);
      enable_window(get_dlg_item(d, geometry), 0);
      enable_window(get_dlg_item(d, wear), 0);
      continue;
    }
    enable_window(get_dlg_item(d, label), 1);
    enable_window(get_dlg_item(d, geometry), 1);
    set_dlg_item_text(d, label, printed(OffsetDialogState.h_mode ? "H%02d" : "D%02d", n));
    set_item_double(d, geometry, "%9.3f", g_geometry[size_t(n)]);
    if (wear_kept()) {
      enable_window(get_dlg_item(d, wear), 1);
      set_item_double(d, wear, "%9.3f", g_wear[size_t(n)]);
    } else {
      enable_window(get_dlg_item(d, wear), 0);
    }
  }
}

// Takes the page's values when every one lies within the length range; otherwise the box
// names the first one outside it (its code and column) and nothing of the page is taken.
bool read_offset_page(void* d) {
  const int page = OffsetDialogState.page;
  float geometry[kOffsetRows], wear[kOffsetRows];
  int rows = 0;
  for (; rows < kOffsetRows; ++rows) {
    const int n = page * kOffsetRows + rows + 1;
    if (n >= kOffsetEntries) break;
    const std::string code = printed(OffsetDialogState.h_mode ? "H%02d" : "D%02d", n);
    double v = 0.0;
    if (!get_item_in_range(d, 1091 + rows, kLengthRange, (code + " Offset").c_str(),
                           (code + " 補正値").c_str(), v))
      return false;
    geometry[rows] = float(v);
    if (!wear_kept()) continue;
    if (!get_item_in_range(d, 1111 + rows, kLengthRange, (code + " Wear").c_str(),
                           (code + " 磨耗値").c_str(), v))
      return false;
    wear[rows] = float(v);
  }
  for (int row = 0; row < rows; ++row) {
    const size_t n = size_t(page * kOffsetRows + row + 1);
    g_geometry[n] = geometry[row];
    if (wear_kept()) g_wear[n] = wear[row];
  }
  return true;
}

// Set when the page about to be left holds a value outside its range: the tab goes back
// to it.
bool g_offset_page_refused = false;

void free_offset_blocks() {
  g_geometry = {};
  g_wear = {};
}

// ---------------------------------------------------------------------------------------
// 263: a working copy of the 201 work offsets, one page of 10 rows.

std::vector<std::array<double, 3>> g_work;

int work_field(int row, int axis) { return 1290 + row * 3 + axis; }

// The row label of work offset n: "7", or "1(G54)" and "7(P1)" for controller type 0.
std::string work_label(int n) {
  if (ControllerDef.controller_type != 0) return printed("%d", n);
  if (n <= 6) return printed("%d(G5%d)", n, n + 3);
  return printed("%d(P%d)", n, n - 6);
}

void fill_work_page(void* d) {
  const int page = OffsetDialogState.page;
  for (int row = 0; row < kWorkRows; ++row) {
    const int n = page * kWorkRows + row + 1;
    set_dlg_item_text(d, 1280 + row, work_label(n));
    for (int axis = 0; axis < 3; ++axis)
      set_item_double(d, work_field(row, axis), "%10.3f", g_work[size_t(n)][size_t(axis)]);
  }
}

// The field's value (its expression evaluated) when it lies within the length range;
// otherwise the box names the row and the axis, and false.
bool work_field_value(void* d, int row, int axis, double& value) {
  const double v = get_item_expression(d, work_field(row, axis));
  if (value_in_range(v, kLengthRange)) {
    value = v;
    return true;
  }
  const std::string name =
      work_label(OffsetDialogState.page * kWorkRows + row + 1) + " " + axis_label(axis, "");
  show_range_refusal(d, kLengthRange, name.c_str(), name.c_str());
  return false;
}

// Takes the page's values when every one lies within its range; otherwise nothing of it.
bool read_work_page(void* d) {
  const int page = OffsetDialogState.page;
  std::array<double, 3> values[kWorkRows];
  for (int row = 0; row < kWorkRows; ++row)
    for (int axis = 0; axis < 3; ++axis)
      if (!work_field_value(d, row, axis, values[row][size_t(axis)])) return false;
  for (int row = 0; row < kWorkRows; ++row) g_work[size_t(page * kWorkRows + row + 1)] = values[row];
  return true;
}

bool g_work_page_refused = false;

const NMHDR* tab_notice(uintptr_t, intptr_t lparam) {
  const auto* h = reinterpret_cast<const NMHDR*>(lparam);
  return h && h->idFrom == uintptr_t(kTab) ? h : nullptr;
}

}  // namespace

intptr_t control_point_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    enable_dialog_theme(d);
    if (AppState.english_ui) set_window_title(d, "Control Point");
    for (int axis = 0; axis < 3; ++axis) set_dlg_item_text(d, 1189 + axis, axis_label(axis, " :"));
    set_item_double(d, 156, "%9.3f", ControlPointEdit.x);
    set_item_double(d, 157, "%9.3f", ControlPointEdit.y);
    set_item_double(d, 158, "%9.3f", ControlPointEdit.z);
    set_window_topmost(d, 1);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wparam) == IDOK) {
    // The three within range before any is taken; each named by its axis letter.
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
      const std::string name = axis_label(axis, "");
      if (!get_item_in_range(d, 156 + axis, kLengthRange, name.c_str(), name.c_str(), v[axis]))
        return 1;
    }
    ControlPointEdit = {v[0], v[1], v[2]};
    end_dialog(d, 1);
    return 1;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t basis_point_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  const bool english = AppState.english_ui != 0;
  switch (message) {
    case WM_INITDIALOG: {
      if (english) {
        set_window_title(d, "Control Basis Point");
        set_dlg_item_text(d, 1192, "Control Basis Point is");
        set_dlg_item_text(d, 1049, "same as Machine Basis Point.");
        set_dlg_item_text(d, 1193, "in Machine Coordinate.");
      }
      static const char* const kJapanese[] = {"Ｘ値＝", "Ｙ値＝", "Ｚ値＝"};
      static const char* const kEnglish[] = {"X :", "Y :", "Z :"};
      bool shifted = false;
      for (int axis = 0; axis < 3; ++axis) {
        set_dlg_item_text(d, 1189 + axis, english ? kEnglish[axis] : kJapanese[axis]);
        const double v = WorkOffsets.total[size_t(axis)];
        set_item_double(d, 1050 + axis, "%9.3f", v);
        if (v != 0.0) shifted = true;
      }
      if (shifted)
        set_dlg_item_text(d, 1049, english ? "different from Machine One."
                                           : "下記のようにズレがあります");
      set_window_topmost(d, 1);
      return 1;
    }
    case WM_COMMAND: end_dialog(d, LOWORD(wparam)); return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: end_dialog(d, 0); return 1;
    default: return 0;
  }
}

void* open_basis_point_note(void* owner) {
  register_settings_dialog_templates();
  void* d = create_dialog(kDialogBasisPoint, owner, basis_point_dialog_proc);
  if (d) show_window(d, SW_SHOW);
  return d;
}

intptr_t offset_codes_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                  intptr_t lparam) {
  const bool h = OffsetDialogState.h_mode != 0;
  switch (message) {
    case WM_INITDIALOG:
      enable_dialog_theme(d);
      if (AppState.english_ui) {
        set_dlg_item_text(d, 1132, "Offset");
        set_dlg_item_text(d, 1133, "Wear");
        set_dlg_item_text(d, kModifyCtl, "Modify CTL-File");
        set_dlg_item_text(d, IDCANCEL, "Cancel");
      }
      set_window_topmost(d, 1);
      OffsetDialogState.page = 0;
      g_offset_page_refused = false;
      if (AppState.english_ui) set_window_title(d, h ? "Setting of H-CODE" : "Setting of D-CODE");
      else set_window_title(d, h ? "工具長補正値(H-CODE)設定" : "工具径補正値(D-CODE)設定");
      g_geometry.assign(live_geometry().begin(), live_geometry().end());
      g_wear.assign(live_wear().begin(), live_wear().end());
      tab_delete_all(d, kTab);
      for (int p = 0; p < kOffsetPages; ++p)
        tab_insert_item(d, kTab, p, printed(p < 5 ? "%02d" : "%d", p * kOffsetRows + 1));
      check_dlg_button(d, kModifyCtl, OffsetDialogState.modify_ctl_file);
      fill_offset_page(d);
      return 1;
    case WM_NOTIFY: {
      const NMHDR* n = tab_notice(wparam, lparam);
      if (!n) return 0;
      // What was typed on the page is kept before the page changes; a value outside its
      // range keeps the page, as typed.
      if (n->code == TCN_SELCHANGING) {
        g_offset_page_refused = !read_offset_page(d);
      } else if (n->code == TCN_SELCHANGE) {
        if (g_offset_page_refused) {
          g_offset_page_refused = false;
          tab_set_selection(d, kTab, OffsetDialogState.page);
          return 1;
        }
        OffsetDialogState.page = tab_get_selection(d, kTab);
        fill_offset_page(d);
        invalidate_window(d);
      }
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kModifyCtl:
          OffsetDialogState.modify_ctl_file = OffsetDialogState.modify_ctl_file ? 0 : 1;
          check_dlg_button(d, kModifyCtl, OffsetDialogState.modify_ctl_file);
          return 1;
        case IDOK: {
          if (!read_offset_page(d)) return 1;
          bool changed = false;
          if (OffsetDialogState.modify_ctl_file)
            for (int n = 1; n < kOffsetEntries && !changed; ++n)
              changed = g_geometry[size_t(n)] != live_geometry()[size_t(n)] ||
                        (wear_kept() && g_wear[size_t(n)] != live_wear()[size_t(n)]);
          // The live tables first: the writer reads them.
          std::copy(g_geometry.begin(), g_geometry.end(), live_geometry().begin());
          if (wear_kept()) std::copy(g_wear.begin(), g_wear.end(), live_wear().begin());
          if (changed) write_tool_offset_memory(OffsetDialogState.h_mode);
          free_offset_blocks();
          end_dialog(d, 1);
          return 1;
        }
        case IDCANCEL:
          free_offset_blocks();
          end_dialog(d, 0);
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

intptr_t work_coordinates_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                      intptr_t lparam) {
  switch (message) {
    case WM_INITDIALOG:
      enable_dialog_theme(d);
      for (int axis = 0; axis < 3; ++axis) set_dlg_item_text(d, 1189 + axis, axis_label(axis, " "));
      if (AppState.english_ui) {
        set_window_title(d, "Setting of Workpiece Coordinate");
        set_dlg_item_text(d, 1320, "Workpiece Coordnate");
        set_dlg_item_text(d, 1321, "No");
        set_dlg_item_text(d, kModifyCtl, "Modify CTL-File");
        set_dlg_item_text(d, IDCANCEL, "Cancel");
      }
      OffsetDialogState.page = 0;
      g_work_page_refused = false;
      g_work.assign(WorkOffsets.table.begin(), WorkOffsets.table.end());
      tab_delete_all(d, kTab);
      for (int p = 0; p < kWorkPages; ++p) tab_insert_item(d, kTab, p, printed("%d", p * kWorkRows + 1));
      check_dlg_button(d, kModifyCtl, OffsetDialogState.modify_ctl_file);
      fill_work_page(d);
      return 1;
    case WM_NOTIFY: {
      const NMHDR* n = tab_notice(wparam, lparam);
      if (!n) return 0;
      if (n->code == TCN_SELCHANGING) {
        g_work_page_refused = !read_work_page(d);
      } else if (n->code == TCN_SELCHANGE) {
        if (g_work_page_refused) {
          g_work_page_refused = false;
          tab_set_selection(d, kTab, OffsetDialogState.page);
          return 1;
        }
        OffsetDialogState.page = tab_get_selection(d, kTab);
        fill_work_page(d);
        invalidate_window(d);
      }
      return 1;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id >= 1290 && id <= 1319 && HIWORD(wparam) == EN_KILLFOCUS) {
        const int row = (id - 1290) / 3, axis = (id - 1290) % 3;
        double v = 0.0;
        if (!work_field_value(d, row, axis, v)) return 1;  // left as typed
        g_work[size_t(OffsetDialogState.page * kWorkRows + row + 1)][size_t(axis)] = v;
        set_item_double(d, id, "%10.3f", v);
        return 1;
      }
      if (id == kModifyCtl) {
        OffsetDialogState.modify_ctl_file = OffsetDialogState.modify_ctl_file ? 0 : 1;
        check_dlg_button(d, kModifyCtl, OffsetDialogState.modify_ctl_file);
        return 1;
      }
      if (id == IDOK) {
        // Read as the fields evaluate on leaving them: "10+5" is 15 here too.
        if (!read_work_page(d)) return 1;
        bool changed = false;
        if (OffsetDialogState.modify_ctl_file)
          for (int n = 1; n < kWorkEntries && !changed; ++n)
            changed = g_work[size_t(n)] != WorkOffsets.table[size_t(n)];
        std::copy(g_work.begin(), g_work.end(), WorkOffsets.table.begin());
        if (changed) write_work_offset_memory();
        g_work = {};
        end_dialog(d, 1);
        return 1;
      }
      if (id == IDCANCEL) {
        g_work = {};
        end_dialog(d, 0);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}
