// The dialogs of the difference paint, the merge and the thinning.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/basic_model_commands.h"
#include "app/basic_model_dialogs.h"
#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/value_ranges.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "resources/resources.h"

namespace {

constexpr uintptr_t kThinTimer = 1;

// Limits the value before the cast, because converting a double outside the int range is undefined
// in C++. 3000000000 becomes 2147483647, and a fraction is cut off: 2.9 gives 2.
int item_int(void* d, int id) {
  const double v = get_item_double(d, id);
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

// ---------------------------------------------------------------------------------------
// The difference paint: a working copy of the difference fields.

struct DifferenceCopy {
  // area is 1 for plus and -1 for minus; direction is 0 for height and 1 for normal; uses_pen is 0
  // for the paint and 1 for a pen.
  int area = 1, direction = 0, uses_pen = 0, keep = 1;
};

// Sets both buttons of each pair from the copy, so exactly one of them is ticked. The pen number
// can be edited only while a pen is chosen.
void show_difference_state(void* d, const DifferenceCopy& c) {
  check_dlg_button(d, kDifferencePlus, c.area > 0);
  check_dlg_button(d, kDifferenceMinus, c.area <= 0);
  check_dlg_button(d, kDifferenceHeight, c.direction == 0);
  check_dlg_button(d, kDifferenceNormal, c.direction != 0);
  check_dlg_button(d, kDifferenceByPaint, c.uses_pen == 0);
  check_dlg_button(d, kDifferenceByPen, c.uses_pen != 0);
  enable_item(d, kDifferencePenNumber, c.uses_pen != 0);
}

// ---------------------------------------------------------------------------------------
// The merge: a working copy of the kept side (1 the higher, -1 the lower).

struct MergeCopy {
  int keep = 1;
};

// ---------------------------------------------------------------------------------------
// The thinning: a working copy of the count and the ends.

struct ThinCopy {
  // An edge value of 1 adds the last node when the count misses it; 0 cuts it off.
  int count = 5, x_edge = 1, y_edge = 1;
};

void show_thin_ends(void* d, const ThinCopy& c) {
  check_dlg_button(d, kThinXAdd, c.x_edge != 0);
  check_dlg_button(d, kThinXCut, c.x_edge == 0);
  check_dlg_button(d, kThinYAdd, c.y_edge != 0);
  check_dlg_button(d, kThinYCut, c.y_edge == 0);
}

void show_thin_count(void* d, const ThinCopy& c) {
  set_dlg_item_text(d, kThinCount, std::to_string(c.count));
}

// The largest count that leaves the work at least 2 nodes along each axis: a "cut" end keeps
// only the nodes at multiples of the count; an "add" end keeps the last node too.
double largest_thin_count(const ThinCopy& c) {
  // With last_col 10, last_row 6 and both ends cut, the result is 6: rows 0 and 6 remain, whereas
  // 7 would leave row 0 alone. With both ends added, only the int range limits the count.
  double largest = kIntRange.hi;
  if (!c.x_edge) largest = std::min(largest, double(WorkModel.last_col));
  if (!c.y_edge) largest = std::min(largest, double(WorkModel.last_row));
  // Keeps the upper limit from falling below the dialog's lower limit of 2 on a very small grid.
  return std::max(largest, 2.0);
}

void show_estimates(void* d, const ThinCopy& c) {
  // The field is read while the user may still be typing, so an empty or zero entry is raised to 1
  // before it is used as a divisor.
  const int n = std::max(1, item_int(d, kThinCount));
  const WorkModelRecord& w = WorkModel;
  const ThinEstimates e = thinning_estimates(w.last_col, w.last_row, n, c.x_edge, c.y_edge,
                                             DmfDataSettings.save_level, w.top_z - w.bottom_z);
  std::string dmf = std::to_string(e.dmf_bytes), dme = std::to_string(e.dme_bytes);
  insert_thousands_separators(dmf);
  insert_thousands_separators(dme);
  set_dlg_item_text(d, kThinDmfSize, dmf);
  set_dlg_item_text(d, kThinDmeSize, dme);
}

}  // namespace

// Computes in 64 bits, since the node products can exceed an int. For last_col 10 and n 3 with the
// end added, nodes 0, 3, 6 and 9 stay and node 10 is added, so cx is 5; with the end cut it is 4.
ThinEstimates thinning_estimates(int last_col, int last_row, int n, int x_add, int y_add,
                                 int save_level, double height) {
  n = std::max(1, n);
  auto thinned = [n](int64_t last, int add) {
    int64_t c = last / n + 1;
    // The extra node counts only when the last multiple of n falls short of the end. For last 9
    // and n 3 it lands on 9, and nothing is added.
    if (add && (last / n) * n < last) ++c;
    // An axis never counts fewer than 2 nodes, even when n is larger than the axis.
    return std::max<int64_t>(c, 2);
  };
  const int64_t cx = thinned(std::max(last_col, 0), x_add);
  const int64_t cy = thinned(std::max(last_row, 0), y_add);
  // A save level outside 1 to 3 is treated as the nearest of them, so 0 costs 4 bytes a node and 7
  // costs 9.
  const int level = std::clamp(save_level, 1, 3);
  const int64_t per_node = level == 1 ? 4 : level == 2 ? 5 : 9;
  ThinEstimates e;
  e.cx = cx;
  e.cy = cy;
  // With 5 by 4 nodes at level 2 this is 20 * 5 + 168 = 268.
  e.dmf_bytes = cx * cy * per_node + 168;
  // A height of 10 with n 3 gives ceil(3.33) + 1 = 5 layers.
  const double layers = std::ceil(height / n) + 1.0;
  // A flat work, or a height that is not finite, falls back to 2 layers. The upper bound keeps the
  // cast within int64_t.
  const int64_t v = layers > 2.0 && std::isfinite(layers)
                        ? int64_t(std::min(layers, 4.0e15))
                        : 2;
  // With cx 5, cy 4 and v 5 this is 30 * (20 + 20 + 25) + 152 = 2102.
  e.dme_bytes = 30 * (cx * cy + cy * v + cx * v) + 152;
  return e;
}

// Clicks change only the working copy; DefineSettings is written when OK passes all its checks. A
// result of 0 tells the dialog manager that the message was not handled.
intptr_t difference_paint_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  DifferenceCopy* c = dialog_copy<DifferenceCopy>(d, message);
  if (!c) return 0;
  DefineSettingsRecord& s = DefineSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Penki of Difference",
                {{kDifferenceAreaGroup, "Area"},
                 {kDifferencePlus, "Plus"},
                 {kDifferenceMinus, "Minus"},
                 {kDifferenceMarginLabel, "Difference Margin"},
                 {kDifferenceColorGroup, "Color"},
                 {kDifferenceByPaint, "Penki"},
                 {kDifferenceByPen, "Pen"},
                 {kDifferenceDirectionGroup, "Check Direction"},
                 {kDifferenceHeight, "Height"},
                 {kDifferenceNormal, "Normal"},
                 {kDifferenceWidthLabel, "Width : "},
                 {kDifferenceKeepColor, "Keep Original Color"}});
    c->area = s.difference_area;
    c->direction = s.difference_direction;
    c->uses_pen = s.difference_uses_pen;
    c->keep = s.difference_keep_same_color;
    set_dlg_item_text(d, kDifferencePenNumber, std::to_string(s.difference_pen));
    set_item_double(d, kDifferenceMargin, "%8.3f", s.difference_margin);
    set_item_double(d, kDifferenceWidth, "%8.3f", s.difference_offset);
    // The tick runs opposite to the field: keep 0 shows the box ticked.
    check_dlg_button(d, kDifferenceKeepColor, c->keep == 0);
    show_difference_state(d, *c);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case kDifferencePlus: c->area = 1; break;
    case kDifferenceMinus: c->area = -1; break;
    case kDifferenceHeight: c->direction = 0; break;
    case kDifferenceNormal: c->direction = 1; break;
    case kDifferenceByPaint: c->uses_pen = 0; break;
    case kDifferenceByPen: c->uses_pen = 1; break;
    case kDifferenceKeepColor: c->keep = c->keep ? 0 : 1; break;
    default:
      return ok_or_cancel(d, id, [&] {
        const int pen = item_int(d, kDifferencePenNumber);
        // The number matters only when a pen is chosen, so it is not checked for the paint.
        if (c->uses_pen && (pen < 1 || pen > 7)) {
          message_box_owned(d, "Pen No = 1-7", "Warning", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
          return false;
        }
        // Both lengths are read into locals first; a refusal of either one leaves all the settings
        // unchanged.
        double margin = 0.0, width = 0.0;
        if (!get_item_in_range(d, kDifferenceMargin, kLengthRange, "Difference Margin", "差分",
                               margin) ||
            !get_item_in_range(d, kDifferenceWidth, kLengthRange, "Width", "強調範囲", width))
          return false;
        s.difference_area = c->area;
        s.difference_pen = pen;
        s.difference_margin = margin;
        s.difference_direction = c->direction;
        s.difference_uses_pen = c->uses_pen;
        s.difference_offset = width;
        s.difference_keep_same_color = c->keep;
        return true;
      });
  }
  // Reached only from the button cases that end in break, since the default case returns by
  // itself.
  show_difference_state(d, *c);
  return 1;
}

// Edits the kept side in the copy and stores it in MergeModel.keep_mode on OK, where
// merge_model_command picks it up.
intptr_t merge_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  MergeCopy* c = dialog_copy<MergeCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Merge Work", {{kMergeHigher, "Higher"}, {kMergeLower, "Lower"}});
    // Zero counts as lower, so one of the two buttons is ticked whatever the stored value is.
    c->keep = MergeModel.keep_mode > 0 ? 1 : -1;
    check_dlg_button(d, kMergeHigher, c->keep > 0);
    check_dlg_button(d, kMergeLower, c->keep < 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == kMergeHigher || id == kMergeLower) {
    c->keep = id == kMergeHigher ? 1 : -1;
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    MergeModel.keep_mode = c->keep;
    return true;
  });
}

// Handles its own OK and Cancel instead of using ok_or_cancel, because both must also stop the
// timer that refreshes the size estimates.
intptr_t thinning_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  ThinCopy* c = dialog_copy<ThinCopy>(d, message);
  if (!c) return 0;
  DefineSettingsRecord& s = DefineSettings;
  switch (message) {
    case WM_INITDIALOG:
      if (AppState.english_ui)
        set_texts(d, "Thin",
                  {{kThinCountLabel, "Thin Count : "},
                   {kThinEndGroup, "End Condition"},
                   {kThinXEndLabel, "X-End"},
                   {kThinXAdd, "Add"},
                   {kThinYAdd, "Add"},
                   {kThinXCut, "Cut"},
                   {kThinYCut, "Cut"},
                   {kThinYEndLabel, "Y-End"},
                   {kThinDmfLabel, "DMF Size ="},
                   {kThinDmeLabel, "DME Size >"}});
      c->count = s.thin_count;
      c->x_edge = s.thin_x_edge;
      c->y_edge = s.thin_y_edge;
      show_thin_ends(d, *c);
      show_thin_count(d, *c);
      // The estimates are recomputed every 100 ms from the text in the count field, so they follow
      // typing as well as the spin and the end buttons.
      set_timer(d, kThinTimer, 100);
      return 1;
    case WM_TIMER:
      if (wparam != kThinTimer) return 0;
      show_estimates(d, *c);
      return 1;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMUPDOWN*>(lparam);
      // Other notifications carry different structures behind lparam, so the code and the sender
      // are checked before iDelta is read.
      if (!n || n->hdr.code != UDN_DELTAPOS || n->hdr.idFrom != uintptr_t(kThinCountSpin)) return 0;
      // Only the sign of the step is used: each notification moves the count by one, and downwards
      // it stops at 2.
      if (n->iDelta > 0)
        ++c->count;
      else if (c->count > 2)
        --c->count;
      show_thin_count(d, *c);
      return 1;
    }
    case WM_COMMAND: break;
    default: return 0;
  }
  switch (LOWORD(wparam)) {
    case kThinXAdd: c->x_edge = 1; break;
    case kThinXCut: c->x_edge = 0; break;
    case kThinYAdd: c->y_edge = 1; break;
    case kThinYCut: c->y_edge = 0; break;
    case IDOK: {
      // The limit is worked out from the ends as they stand at OK, so changing an end to cut after
      // typing the count is taken into account.
      const ValueRange counts{2.0, largest_thin_count(*c)};
      const double typed = get_item_double(d, kThinCount);
      // Compared as typed, before the fraction is lost: with a limit of 6, an entry of 6.5 is
      // refused although it would become 6.
      if (typed > counts.hi) {
        show_range_refusal(d, counts, "Thin Count", "間引き数");
        return 1;
      }
      c->count = item_int(d, kThinCount);
      // The lower limit is tested after the cut to int, so 1.9 becomes 1 and is refused. The field
      // is then reset to 2 and the dialog stays open.
      if (c->count < 2) {
        message_box_owned(d, "2以上の値を設定して下さい。", "間引き数エラー",
                          MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        c->count = 2;
        show_thin_count(d, *c);
        return 1;
      }
      // Stored only after both limits have passed; thin_work_command reads the count right after
      // the dialog closes.
      s.thin_count = c->count;
      s.thin_x_edge = c->x_edge;
      s.thin_y_edge = c->y_edge;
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
  // Only the four end buttons get here; the other cases have returned.
  show_thin_ends(d, *c);
  return 1;
}

int difference_paint_dialog(void* owner) {
  return run_modal_dialog(kDialogDifferencePaint, owner, difference_paint_dialog_proc);
}
int merge_keep_dialog(void* owner) {
  return run_modal_dialog(kDialogMerge, owner, merge_dialog_proc);
}
int thinning_dialog(void* owner) {
  return run_modal_dialog(kDialogThinning, owner, thinning_dialog_proc);
}
