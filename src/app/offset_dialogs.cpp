// The control point, control basis point, tool offset and work coordinate dialogs.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/settings_dialogs.h"
#include "app/value_ranges.h"
#include "config/definition_files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "resources/resources.h"

namespace {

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

// A notice of the page tabs (WM_NOTIFY from control tab) of either dialog: what was typed
// on the page is kept (read) before the page changes; a value outside its range keeps the
// page, as typed. Otherwise the new page is shown (fill). 0 for another notice.
template <class Copy, class Read, class Fill>
intptr_t page_tab_notice(void* d, intptr_t lparam, int tab, Copy& c, Read read, Fill fill) {
  const auto* n = reinterpret_cast<const NMHDR*>(lparam);
  if (!n || n->idFrom != uintptr_t(tab)) return 0;
  if (n->code == TCN_SELCHANGING) {
    c.page_refused = !read(d, c);
  } else if (n->code == TCN_SELCHANGE) {
    if (c.page_refused) {
      c.page_refused = false;
      tab_set_selection(d, tab, OffsetDialogState.page);
      return 1;
    }
    OffsetDialogState.page = tab_get_selection(d, tab);
    fill(d, c);
    invalidate_window(d);
  }
  return 1;
}

// The "Modify CTL-File" switch acts at once, for both dialogs alike.
void toggle_modify_ctl(void* d, int id) {
  OffsetDialogState.modify_ctl_file = OffsetDialogState.modify_ctl_file ? 0 : 1;
  check_dlg_button(d, id, OffsetDialogState.modify_ctl_file);
}

// ---------------------------------------------------------------------------------------
// The tool offsets: working blocks of the chosen letter, one page of 20 rows at a time, and
// whether the page about to be left holds a value outside its range (the tab goes back to
// it). Freed with the dialog.

struct OffsetCodesCopy {
  std::vector<float> geometry, wear;
  bool page_refused = false;
};

bool wear_kept() { return ControllerDef.offset_memory_type > 1; }

std::array<float, 1000>& live_geometry() {
  return OffsetDialogState.h_mode ? ToolOffsetMemory.h_geometry : ToolOffsetMemory.d_geometry;
}
std::array<float, 1000>& live_wear() {
  return OffsetDialogState.h_mode ? ToolOffsetMemory.h_wear : ToolOffsetMemory.d_wear;
}

void fill_offset_page(void* d, const OffsetCodesCopy& c) {
  const int page = OffsetDialogState.page;
  for (int row = 0; row < kOffsetRows; ++row) {
    const int n = page * kOffsetRows + row + 1;
    const int label = kOffsetCodesLabelFirst + row, geometry = kOffsetCodesGeometryFirst + row,
              wear = kOffsetCodesWearFirst + row;
    if (n >= kOffsetEntries) {
      // The 20th row of the last page would be number 1000, past the tables.
      set_dlg_item_text(d, label, "");
      set_dlg_item_text(d, geometry, "");
      set_dlg_item_text(d, wear, "");
      enable_item(d, label, 0);
      enable_item(d, geometry, 0);
      enable_item(d, wear, 0);
      continue;
    }
    enable_item(d, label, 1);
    enable_item(d, geometry, 1);
    set_dlg_item_text(d, label, printed(OffsetDialogState.h_mode ? "H%02d" : "D%02d", n));
    set_item_double(d, geometry, "%9.3f", c.geometry[size_t(n)]);
    if (wear_kept()) {
      enable_item(d, wear, 1);
      set_item_double(d, wear, "%9.3f", c.wear[size_t(n)]);
    } else {
      enable_item(d, wear, 0);
    }
  }
}

// Takes the page's values when every one lies within the length range; otherwise the box
// names the first one outside it (its code and column) and nothing of the page is taken.
bool read_offset_page(void* d, OffsetCodesCopy& c) {
  const int page = OffsetDialogState.page;
  float geometry[kOffsetRows], wear[kOffsetRows];
  int rows = 0;
  for (; rows < kOffsetRows; ++rows) {
    const int n = page * kOffsetRows + rows + 1;
    if (n >= kOffsetEntries) break;
    const std::string code = printed(OffsetDialogState.h_mode ? "H%02d" : "D%02d", n);
    double v = 0.0;
    if (!get_item_in_range(d, kOffsetCodesGeometryFirst + rows, kLengthRange,
                           (code + " Offset").c_str(), (code + " 補正値").c_str(), v))
      return false;
    geometry[rows] = float(v);
    if (!wear_kept()) continue;
    if (!get_item_in_range(d, kOffsetCodesWearFirst + rows, kLengthRange, (code + " Wear").c_str(),
                           (code + " 磨耗値").c_str(), v))
      return false;
    wear[rows] = float(v);
  }
  for (int row = 0; row < rows; ++row) {
    const size_t n = size_t(page * kOffsetRows + row + 1);
    c.geometry[n] = geometry[row];
    if (wear_kept()) c.wear[n] = wear[row];
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The work coordinates: a working copy of the 201 work offsets, one page of 10 rows, and
// the refused page as above. Freed with the dialog.

struct WorkCoordinatesCopy {
  std::vector<std::array<double, 3>> work;
  bool page_refused = false;
};

int work_field(int row, int axis) { return kWorkCoordinatesFieldFirst + row * 3 + axis; }

// The row label of work offset n: "7", or "1(G54)" and "7(P1)" for controller type 0.
std::string work_label(int n) {
  if (ControllerDef.controller_type != 0) return printed("%d", n);
  if (n <= 6) return printed("%d(G5%d)", n, n + 3);
  return printed("%d(P%d)", n, n - 6);
}

void fill_work_page(void* d, const WorkCoordinatesCopy& c) {
  const int page = OffsetDialogState.page;
  for (int row = 0; row < kWorkRows; ++row) {
    const int n = page * kWorkRows + row + 1;
    set_dlg_item_text(d, kWorkCoordinatesRowFirst + row, work_label(n));
    for (int axis = 0; axis < 3; ++axis)
      set_item_double(d, work_field(row, axis), "%10.3f", c.work[size_t(n)][size_t(axis)]);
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
bool read_work_page(void* d, WorkCoordinatesCopy& c) {
  const int page = OffsetDialogState.page;
  std::array<double, 3> values[kWorkRows];
  for (int row = 0; row < kWorkRows; ++row)
    for (int axis = 0; axis < 3; ++axis)
      if (!work_field_value(d, row, axis, values[row][size_t(axis)])) return false;
  for (int row = 0; row < kWorkRows; ++row)
    c.work[size_t(page * kWorkRows + row + 1)] = values[row];
  return true;
}

}  // namespace

intptr_t control_point_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  constexpr int kFields[3] = {kControlPointX, kControlPointY, kControlPointZ};
  if (message == WM_INITDIALOG) {
    enable_dialog_theme(d);
    if (AppState.english_ui) set_window_title(d, "Control Point");
    for (int axis = 0; axis < 3; ++axis)
      set_dlg_item_text(d, kControlPointLabelFirst + axis, axis_label(axis, " :"));
    set_item_double(d, kControlPointX, "%9.3f", ControlPointEdit.x);
    set_item_double(d, kControlPointY, "%9.3f", ControlPointEdit.y);
    set_item_double(d, kControlPointZ, "%9.3f", ControlPointEdit.z);
    set_window_topmost(d, 1);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  return ok_or_cancel(d, LOWORD(wparam), [&] {
    // The three within range before any is taken; each named by its axis letter.
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
      const std::string name = axis_label(axis, "");
      if (!get_item_in_range(d, kFields[axis], kLengthRange, name.c_str(), name.c_str(), v[axis]))
        return false;
    }
    ControlPointEdit = {v[0], v[1], v[2]};
    return true;
  });
}

intptr_t basis_point_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  const bool english = AppState.english_ui != 0;
  switch (message) {
    case WM_INITDIALOG: {
      if (english)
        set_texts(d, "Control Basis Point",
                  {{kBasisPointIntro, "Control Basis Point is"},
                   {kBasisPointRelation, "same as Machine Basis Point."},
                   {kBasisPointNote, "in Machine Coordinate."}});
      static const char* const kJapanese[] = {"Ｘ値＝", "Ｙ値＝", "Ｚ値＝"};
      static const char* const kEnglish[] = {"X :", "Y :", "Z :"};
      bool shifted = false;
      for (int axis = 0; axis < 3; ++axis) {
        set_dlg_item_text(d, kBasisPointLabelFirst + axis,
                          english ? kEnglish[axis] : kJapanese[axis]);
        const double v = WorkOffsets.total[size_t(axis)];
        set_item_double(d, kBasisPointValueFirst + axis, "%9.3f", v);
        if (v != 0.0) shifted = true;
      }
      if (shifted)
        set_dlg_item_text(d, kBasisPointRelation,
                          english ? "different from Machine One." : "下記のようにズレがあります");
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
  register_program_template(kDialogBasisPoint);
  void* d = create_dialog(kDialogBasisPoint, owner, basis_point_dialog_proc);
  if (d) show_window(d, SW_SHOW);
  return d;
}

intptr_t offset_codes_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                  intptr_t lparam) {
  OffsetCodesCopy* c = dialog_copy<OffsetCodesCopy>(d, message);
  if (!c) return 0;
  const bool h = OffsetDialogState.h_mode != 0;
  switch (message) {
    case WM_INITDIALOG:
      enable_dialog_theme(d);
      if (AppState.english_ui) {
        set_dlg_item_text(d, kOffsetCodesGeometryHeading, "Offset");
        set_dlg_item_text(d, kOffsetCodesWearHeading, "Wear");
        set_dlg_item_text(d, kOffsetCodesModifyCtl, "Modify CTL-File");
        set_dlg_item_text(d, IDCANCEL, "Cancel");
      }
      set_window_topmost(d, 1);
      OffsetDialogState.page = 0;
      if (AppState.english_ui) set_window_title(d, h ? "Setting of H-CODE" : "Setting of D-CODE");
      else set_window_title(d, h ? "工具長補正値(H-CODE)設定" : "工具径補正値(D-CODE)設定");
      c->geometry.assign(live_geometry().begin(), live_geometry().end());
      c->wear.assign(live_wear().begin(), live_wear().end());
      tab_delete_all(d, kOffsetCodesTab);
      for (int p = 0; p < kOffsetPages; ++p)
        tab_insert_item(d, kOffsetCodesTab, p, printed(p < 5 ? "%02d" : "%d", p * kOffsetRows + 1));
      check_dlg_button(d, kOffsetCodesModifyCtl, OffsetDialogState.modify_ctl_file);
      fill_offset_page(d, *c);
      return 1;
    case WM_NOTIFY:
      return page_tab_notice(d, lparam, kOffsetCodesTab, *c, read_offset_page, fill_offset_page);
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kOffsetCodesModifyCtl) {
        toggle_modify_ctl(d, id);
        return 1;
      }
      return ok_or_cancel(d, id, [&] {
        if (!read_offset_page(d, *c)) return false;
        bool changed = false;
        if (OffsetDialogState.modify_ctl_file)
          for (int n = 1; n < kOffsetEntries && !changed; ++n)
            changed = c->geometry[size_t(n)] != live_geometry()[size_t(n)] ||
                      (wear_kept() && c->wear[size_t(n)] != live_wear()[size_t(n)]);
        // The live tables first: the writer reads them.
        std::copy(c->geometry.begin(), c->geometry.end(), live_geometry().begin());
        if (wear_kept()) std::copy(c->wear.begin(), c->wear.end(), live_wear().begin());
        if (changed) write_tool_offset_memory(OffsetDialogState.h_mode);
        return true;
      });
    }
    default: return 0;
  }
}

intptr_t work_coordinates_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                      intptr_t lparam) {
  WorkCoordinatesCopy* c = dialog_copy<WorkCoordinatesCopy>(d, message);
  if (!c) return 0;
  switch (message) {
    case WM_INITDIALOG:
      enable_dialog_theme(d);
      for (int axis = 0; axis < 3; ++axis)
        set_dlg_item_text(d, kWorkCoordinatesAxisFirst + axis, axis_label(axis, " "));
      if (AppState.english_ui) {
        set_window_title(d, "Setting of Workpiece Coordinate");
        set_dlg_item_text(d, kWorkCoordinatesHeading, "Workpiece Coordnate");
        set_dlg_item_text(d, kWorkCoordinatesNumberHeading, "No");
        set_dlg_item_text(d, kWorkCoordinatesModifyCtl, "Modify CTL-File");
        set_dlg_item_text(d, IDCANCEL, "Cancel");
      }
      OffsetDialogState.page = 0;
      c->work.assign(WorkOffsets.table.begin(), WorkOffsets.table.end());
      tab_delete_all(d, kWorkCoordinatesTab);
      for (int p = 0; p < kWorkPages; ++p)
        tab_insert_item(d, kWorkCoordinatesTab, p, printed("%d", p * kWorkRows + 1));
      check_dlg_button(d, kWorkCoordinatesModifyCtl, OffsetDialogState.modify_ctl_file);
      fill_work_page(d, *c);
      return 1;
    case WM_NOTIFY:
      return page_tab_notice(d, lparam, kWorkCoordinatesTab, *c, read_work_page, fill_work_page);
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id >= kWorkCoordinatesFieldFirst && id <= kWorkCoordinatesFieldLast &&
          HIWORD(wparam) == EN_KILLFOCUS) {
        const int row = (id - kWorkCoordinatesFieldFirst) / 3;
        const int axis = (id - kWorkCoordinatesFieldFirst) % 3;
        double v = 0.0;
        if (!work_field_value(d, row, axis, v)) return 1;  // left as typed
        c->work[size_t(OffsetDialogState.page * kWorkRows + row + 1)][size_t(axis)] = v;
        set_item_double(d, id, "%10.3f", v);
        return 1;
      }
      if (id == kWorkCoordinatesModifyCtl) {
        toggle_modify_ctl(d, id);
        return 1;
      }
      return ok_or_cancel(d, id, [&] {
        // Read as the fields evaluate on leaving them: "10+5" is 15 here too.
        if (!read_work_page(d, *c)) return false;
        bool changed = false;
        if (OffsetDialogState.modify_ctl_file)
          for (int n = 1; n < kWorkEntries && !changed; ++n)
            changed = c->work[size_t(n)] != WorkOffsets.table[size_t(n)];
        std::copy(c->work.begin(), c->work.end(), WorkOffsets.table.begin());
        if (changed) write_work_offset_memory();
        return true;
      });
    }
    default: return 0;
  }
}
