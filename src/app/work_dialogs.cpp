/*
 * Runs the modal dialogs that ask for the settings of work edits such as rotation, move, XYZ cut,
 * offset, reverse and axis swing, and leaves the answers in global settings records for whoever
 * opened the dialog. A wrapper starts the modal loop with a dialog procedure, which fills its
 * controls on WM_INITDIALOG and then follows the clicks. Most choices live in a copy tied to the
 * dialog and reach the records in the lambda given to ok_or_cancel, after the typed fields have
 * passed their range checks, so Cancel leaves those records alone. The move mode, the two offset
 * flags and the pen to clear are the exceptions: they are written to WorkEditSettings as soon as
 * they change. The XYZ cut also keeps its bounds snapped to grid nodes while it is open.
 */
#include "app/work_dialogs.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/value_ranges.h"
#include "config/tokens.h"
#include "engine/geometry.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "workfile/plugin_work.h"

namespace {

// ---------------------------------------------------------------------------------------
// Rotation and mirror: a working copy of the mode.

// Modes 1 to 5.
constexpr int kRotateIds[5] = {kRotate90, kRotate180, kRotateMinus90, kMirrorX, kMirrorY};
// The mode is the position in kRotateIds plus one, so 4 is kMirrorX.
struct RotateCopy {
  int mode = 1;
};

// ---------------------------------------------------------------------------------------
// Move: the shift fields and the position fields, only those of the mode enabled.

constexpr int kShiftIds[3] = {kMoveShiftX, kMoveShiftY, kMoveShiftZ};
constexpr int kPositionIds[3] = {kMoveMinX, kMoveMinY, kMoveMinZ};
// First index is the language (0 English, 1 Japanese), second the axis; used to name a field in
// its refusal box.
constexpr const char* kShiftNames[2][3] = {{"X-Move", "Y-Move", "Z-Move"},
                                           {"X-移動", "Y-移動", "Z-移動"}};
constexpr const char* kPositionNames[3] = {"MIN-X", "MIN-Y", "MIN-Z"};

// Reads the mode from the shared record. A mode other than 1 or 2 would disable all six fields and
// uncheck both buttons, so WM_INITDIALOG settles the mode before calling this.
void enable_move_fields(void* d) {
  const int mode = WorkEditSettings.move_mode;
  for (int i = 0; i < 3; ++i) {
    enable_item(d, kShiftIds[i], mode == 1);
    enable_item(d, kPositionIds[i], mode == 2);
  }
  check_dlg_button(d, kMoveShift, mode == 1);
  check_dlg_button(d, kMovePosition, mode == 2);
}

// ---------------------------------------------------------------------------------------
// XYZ value cut: the four bounds as node indices (a bound at the work's edge is exactly
// that edge, never origin + k * p one ulp off it), the Z values and the flags.

struct BoundIds {
  // Controls of one bound: the check box that turns it on, its value field and its spin.
  int check, field, spin;
  // x picks the axis (false is Y); is_max tells which end of that axis the bound limits.
  bool x, is_max;
};
// The order matters: the opposite bound of the same axis lies two entries away, b + 2 from a
// maximum and b - 2 from a minimum. XyzCopy's arrays and the four value_of calls on OK use the
// same order.
constexpr BoundIds kBounds[4] = {{kXyzXmaxOn, kXyzXmax, kXyzXmaxSpin, true, true},
                                 {kXyzYmaxOn, kXyzYmax, kXyzYmaxSpin, false, true},
                                 {kXyzXminOn, kXyzXmin, kXyzXminSpin, true, false},
                                 {kXyzYminOn, kXyzYmin, kXyzYminSpin, false, false}};

// The zero indices already put both minimum bounds at the work's edge; WM_INITDIALOG has to set
// only the two maximum ones.
struct XyzCopy {
  int on[4] = {0, 0, 0, 0};
  int index[4] = {0, 0, 0, 0};  // XMAX, YMAX, XMIN, YMIN
  // Held in single precision and updated while the user types; OK stores these, not the numbers it
  // reads for its range check.
  float z_cut = 0.0f, z_min = 0.0f;
  int cut_to_bottom = 0, bottom_to_min = 0;
};

// These three pick the X or Y side of WorkModel, so the bound code below is written once for both
// axes.
double origin_of(bool x) { return x ? WorkModel.origin_x : WorkModel.origin_y; }
double edge_of(bool x) { return x ? WorkModel.max_x : WorkModel.max_y; }
int last_of(bool x) { return x ? WorkModel.last_col : WorkModel.last_row; }

// Turns a bound's node index into a coordinate. With origin 10, pitch 0.5 and last index 40, index
// 4 gives 12.0, while 40 or more gives the stored maximum itself without any multiplication.
double value_of(const XyzCopy& c, int b) {
  const bool x = kBounds[b].x;
  const int k = c.index[b];
  if (k >= last_of(x)) return edge_of(x);
  return origin_of(x) + k * WorkModel.pitch;
}

void show_bound(void* d, const XyzCopy& c, int b) {
  set_item_double(d, kBounds[b].field, "%9.3f", value_of(c, b));
}

// The index of a typed value with the snapping rules: beyond the work its edge, closer than
// one pitch to the other bound one pitch from it, else the nearest node.
int snapped_index(const XyzCopy& c, int b, double v) {
  // Needs a pitch above 0, since it divides by it; snap_bounds checks that before calling.
  const bool x = kBounds[b].x, is_max = kBounds[b].is_max;
  const double p = WorkModel.pitch, origin = origin_of(x);
  const int last = last_of(x);
  // The opposite bound counts even when it is off, because its index then stands at the work's
  // edge.
  const int other = c.index[is_max ? b + 2 : b - 2];
  if (is_max) {
    if (v > edge_of(x)) return last;
    // With origin 0, pitch 1 and the minimum at index 4, a typed maximum of 4.2 is below 5 and
    // becomes index 5. std::min keeps the result inside the grid.
    if (v < origin + (other + 1) * p) return std::min(other + 1, last);
  } else {
    if (v < origin) return 0;
    // The mirror case: with the maximum at index 6 and pitch 1, a typed minimum of 5.4 is above 5
    // and becomes index 5.
    if (v > origin + (other - 1) * p) return std::max(other - 1, 0);
  }
  // Adding 0.5 before truncating rounds to the nearest node: 7.3 from origin 0 at pitch 0.5 is
  // 14.6, then 15.1, so index 15, which is 7.5. The limits are compared in double, so a value too
  // large for an int never reaches the cast.
  const double k = std::trunc((v - origin) / p + 0.5);
  return k < 0.0 ? 0 : k > double(last) ? last : int(k);
}

// Brings the bounds that are on into line with their fields, maxima before minima. A minimum is
// therefore measured against the maximum just settled, and a maximum against the minimum's
// previous index.
void snap_bounds(void* d, XyzCopy& c) {
  // Written as a negation so that a NaN pitch is turned away along with zero and negative ones.
  if (!(WorkModel.pitch > 0.0)) return;
  for (int b = 0; b < 4; ++b) {
    // A bound that is off keeps its edge index, whatever its disabled field says.
    if (!c.on[b]) continue;
    const double typed = get_item_double(d, kBounds[b].field);
    const int k = snapped_index(c, b, typed);
    const bool moved = k != c.index[b];
    c.index[b] = k;
    // A field that already reads exactly its node's value is left alone. This runs on paint and
    // mouse messages, where a needless rewrite would disturb the text again and again.
    if (moved || typed != value_of(c, b)) show_bound(d, c, b);
  }
}

// A bound that is off still shows its value, but neither its field nor its spin can be used.
void show_bound_state(void* d, const XyzCopy& c, int b) {
  check_dlg_button(d, kBounds[b].check, c.on[b]);
  enable_item(d, kBounds[b].field, c.on[b]);
  enable_item(d, kBounds[b].spin, c.on[b]);
}

// Moves a bound by one node per notification; only the sign of delta counts, not its size.
void spin_bound(void* d, XyzCopy& c, int b, int delta) {
  if (!c.on[b]) return;
  // The field may hold a number not yet snapped, so the step starts from what the user sees rather
  // than from an older index.
  snap_bounds(d, c);
  const bool x = kBounds[b].x, is_max = kBounds[b].is_max;
  // A reference, so the steps below change the working copy directly.
  int& k = c.index[b];
  const int other = c.index[is_max ? b + 2 : b - 2];
  if (is_max) {
    if (delta > 0) {
      // Pushing a bound outward past the work's edge is answered with a box; pushing it inward
      // against the other bound just stops.
      if (k >= last_of(x)) return show_cannot_enlarge(d);
      ++k;
    } else if (k - 1 > other) {
      // Reached only while at least one pitch remains between the bounds afterwards: with the
      // other at 4, a maximum at 6 goes to 5, and one at 5 stays.
      --k;
    }
  } else {
    if (delta < 0) {
      if (k <= 0) return show_cannot_enlarge(d);
      --k;
    } else if (k + 1 < other) {
      ++k;
    }
  }
  show_bound(d, c, b);
}

// ---------------------------------------------------------------------------------------
// The pen colour to clear and the emphasis: a button and a swatch per pen (the emphasis
// adds the paint's).

constexpr int kPenButtons[7] = {kClearPen1, kClearPen2, kClearPen3, kClearPen4,
                                kClearPen5, kClearPen6, kClearPen7};
constexpr int kPenSwatches[7] = {kClearPen1Swatch, kClearPen2Swatch, kClearPen3Swatch,
                                 kClearPen4Swatch, kClearPen5Swatch, kClearPen6Swatch,
                                 kClearPen7Swatch};
// The eighth entry is the paint, stored as target 99 rather than 8; emphasis_button and the click
// handler convert between the two.
constexpr int kEmphasisButtons[8] = {kEmphasisPen1, kEmphasisPen2, kEmphasisPen3, kEmphasisPen4,
                                     kEmphasisPen5, kEmphasisPen6, kEmphasisPen7, kEmphasisPaint};
constexpr int kEmphasisSwatches[8] = {kEmphasisPen1Swatch, kEmphasisPen2Swatch, kEmphasisPen3Swatch,
                                      kEmphasisPen4Swatch, kEmphasisPen5Swatch, kEmphasisPen6Swatch,
                                      kEmphasisPen7Swatch, kEmphasisPaintSwatch};

// The swatches in the pen colours 1 to 7 (and, with paint, the eighth in the paint colour).
void show_pen_swatches(void* d, const int* swatches, bool paint) {
  // Pen n has its colour at ColorTable[n], so swatch index 0 takes entry 1.
  for (int i = 0; i < 7; ++i) set_dlg_item_fill(d, swatches[i], int(ColorTable[size_t(1 + i)]));
  if (paint) set_dlg_item_fill(d, swatches[7], int(ColorTable[COLOR_RADIUS_INTERFERENCE]));
}

// ---------------------------------------------------------------------------------------
// Offset: a working copy of the direction; the two flags at once.

struct OffsetCopy {
  // 1 is normal to the surface, 2 along Z, 3 horizontal, as the three buttons in show_offset_state
  // have it.
  int direction = 1;
};

// Called on opening and after each direction or flag click, because whether the boundary box is
// enabled depends on both.
void show_offset_state(void* d, const OffsetCopy& c) {
  const WorkEditSettingsRecord& e = WorkEditSettings;
  check_dlg_button(d, kWorkOffsetNormal, c.direction == 1);
  check_dlg_button(d, kWorkOffsetZAxis, c.direction == 2);
  check_dlg_button(d, kWorkOffsetHorizontal, c.direction == 3);
  check_dlg_button(d, kWorkOffsetOnlyPaint, e.offset_only_paint);
  check_dlg_button(d, kWorkOffsetObscureBoundary, e.offset_obscure_boundary);
  // Choosing the Z direction disables this box but does not clear its flag; turning off the
  // paint-only flag does clear it.
  enable_item(d, kWorkOffsetObscureBoundary, e.offset_only_paint && c.direction != 2);
}

// ---------------------------------------------------------------------------------------
// Axis swing: a working copy of the axis; the centre field along the axis disabled.

constexpr int kRotaryAxisIds[3] = {kRotaryX, kRotaryY, kRotaryZ};
constexpr int kRotaryCentreIds[3] = {kRotaryCentreX, kRotaryCentreY, kRotaryCentreZ};
// 0, 1 and 2 are X, Y and Z, also the index into both id arrays above.
struct RotaryCopy {
  int axis = 0;
};

// A turn about an axis does not depend on the centre's coordinate along that axis, so that field
// is disabled. OK still reads it and checks its range.
void show_rotary_axis(void* d, const RotaryCopy& c) {
  for (int a = 0; a < 3; ++a) {
    check_dlg_button(d, kRotaryAxisIds[a], c.axis == a);
    enable_item(d, kRotaryCentreIds[a], c.axis != a);
  }
}

// A work-model file (1) or a loader plug-in's file (6 and above) by the chosen name.
bool swing_without_z() {
  // Judged by the name alone, without opening the file. Both extensions are tested because a name
  // ending in .DMFZ does not end in .DMF. forget_work_file empties this name once a work has been
  // newly defined.
  const std::string& name = CommandLineRequest.work_file;
  return ends_with_nocase(name, ".DMF") || ends_with_nocase(name, ".DMFZ") ||
         match_loader_plugin_slot(name) >= 0;
}

// ---------------------------------------------------------------------------------------
// Emphasis: a working copy of the target (1 to 7 a pen, 99 the paint).

struct EmphasisCopy {
  int target = 1;
};

// Target 3 gives the third pen's button and 99 the paint's. Any other number gives 0 instead of an
// index outside the array, so a stray stored target is harmless to look up.
int emphasis_button(int target) {
  if (target == 99) return kEmphasisButtons[7];
  return target >= 1 && target <= 7 ? kEmphasisButtons[target - 1] : 0;
}

}  // namespace

// An id that already has a template keeps it, so a repeated call does not register the same dialog
// twice.
void register_work_dialog_templates() {
  for (const DialogTemplate& t : work_dialog_templates())
    if (!find_dialog_template(t.id)) register_dialog_template(t);
}

// Used by spin_bound when a bound already at the work's edge is pushed further out; the dialog is
// the owner.
void show_cannot_enlarge(void* owner) {
  message_box_owned(owner, AppState.english_ui ? "It cannot enlarge." : "大きくすることは出来ません",
                    "QUARVE2000", MB_OK | MB_TOPMOST);
}

intptr_t rotate_mirror_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  RotateCopy* c = dialog_copy<RotateCopy>(d, message);
  // No copy is available for this message, so it is left to the default handling.
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Rotation and Mirror", {{kMirrorX, "X-Mirror"}, {kMirrorY, "Y-Mirror"}});
    set_window_topmost(d, 1);
    c->mode = WorkEditSettings.rotate_mode;
    // A stored mode outside 1 to 5 checks no button and stays in the copy until one is clicked.
    for (int m = 1; m <= 5; ++m) check_dlg_button(d, kRotateIds[m - 1], c->mode == m);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int m = 1; m <= 5; ++m)
    if (id == kRotateIds[m - 1]) {
      c->mode = m;
      return 1;
    }
  return ok_or_cancel(d, id, [&] {
    WorkEditSettings.rotate_mode = c->mode;
    return true;
  });
}

// Has no working copy: the mode goes straight into WorkEditSettings, so a changed mode survives
// Cancel, while the shift and position values are taken on OK.
intptr_t move_work_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Move",
                {{kMoveShift, "Shift"},
                 {kMovePosition, "Position"},
                 {kMoveShiftLabelFirst, "X-Move"},
                 {kMoveShiftLabelFirst + 1, "Y-Move"},
                 {kMoveShiftLabelFirst + 2, "Z-Move"}});
    set_window_topmost(d, 1);
    // Makes anything but 2 a shift, so that one group of fields is enabled from the start.
    if (e.move_mode != 2) e.move_mode = 1;
    for (int i = 0; i < 3; ++i) set_item_double(d, kShiftIds[i], "%8.3f", e.shift[i]);
    // The position fields open with where the work stands now, not with the stored e.position; the
    // shift fields open with the last shift.
    set_item_double(d, kMoveMinX, "%8.3f", WorkModel.origin_x);
    set_item_double(d, kMoveMinY, "%8.3f", WorkModel.origin_y);
    set_item_double(d, kMoveMinZ, "%8.3f", WorkModel.low_z);
    enable_move_fields(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == kMoveShift || id == kMovePosition) {
    e.move_mode = id == kMoveShift ? 1 : 2;
    enable_move_fields(d);
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    // Every field of the mode within its range before any is taken.
    double v[3];
    const bool shift = e.move_mode == 1;
    for (int i = 0; i < 3; ++i) {
      const char* en = shift ? kShiftNames[0][i] : kPositionNames[i];
      const char* ja = shift ? kShiftNames[1][i] : kPositionNames[i];
      // Fields of the other mode are not looked at, so a bad number in a disabled field cannot
      // block OK.
      if (!get_item_in_range(d, shift ? kShiftIds[i] : kPositionIds[i], kLengthRange, en, ja, v[i]))
        return false;
    }
    // Writes just the array of the chosen mode; the other keeps its earlier values.
    for (int i = 0; i < 3; ++i) (shift ? e.shift : e.position)[i] = v[i];
    return true;
  });
}

// Typed bounds are not followed key by key: they are snapped on paint, mouse movement, a spin
// click or OK, which lets the user finish a number first. Z values are followed at each change
// instead.
intptr_t xyz_cut_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  XyzCopy* c = dialog_copy<XyzCopy>(d, message);
  if (!c) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      if (AppState.english_ui)
        set_texts(d, "XYZ-Cut",
                  {{kXyzCutLabel, "Z-Cut VALUE"},
                   {kXyzMinLabel, "Z-Min VALUE"},
                   {kXyzCutToBottom, "Cut-Part to Bottom"},
                   {kXyzBottomToMin, "Bottom-Part to Minimum"}});
      set_window_topmost(d, 1);
      // Both maxima start at the last node, so until a bound is turned on the four together cover
      // the whole work.
      c->index[0] = WorkModel.last_col;
      c->index[1] = WorkModel.last_row;
      c->z_cut = float(WorkModel.top_z);
      c->z_min = float(WorkModel.bottom_z);
      set_item_double(d, kXyzCutZ, "%12.5f", WorkModel.top_z);
      set_item_double(d, kXyzMinZ, "%12.5f", WorkModel.bottom_z);
      check_dlg_button(d, kXyzCutToBottom, 0);
      check_dlg_button(d, kXyzBottomToMin, 0);
      for (int b = 0; b < 4; ++b) {
        show_bound(d, *c, b);
        show_bound_state(d, *c, b);
      }
      return 1;
    }
    case WM_PAINT:
    // Returns 0 after snapping so that the default handling still runs; WM_PAINT depends on it to
    // get the dialog drawn.
    case WM_MOUSEMOVE: snap_bounds(d, *c); return 0;
    case WM_NOTIFY: {
      // NMUPDOWN begins with the common NMHDR, so the code can be read for any notification.
      // iDelta means something only once the code is known to be UDN_DELTAPOS.
      const auto* n = reinterpret_cast<const NMUPDOWN*>(lparam);
      if (!n || n->hdr.code != UDN_DELTAPOS) return 0;
      for (int b = 0; b < 4; ++b)
        if (n->hdr.idFrom == uintptr_t(kBounds[b].spin)) {
          spin_bound(d, *c, b, n->iDelta);
          return 1;
        }
      return 0;
    }
    case WM_COMMAND: break;
    default: return 0;
  }
  const int id = LOWORD(wparam);
  const unsigned code = HIWORD(wparam);
  // A Z value is taken as it is typed while it lies within its range; OK refuses one that
  // does not.
  if (id == kXyzCutZ || id == kXyzMinZ) {
    if (code == EN_CHANGE) {
      const double z = get_item_double(d, id);
      // A number out of range on the way to a good one leaves the last accepted value in the copy.
      if (value_in_range(z, kLengthRange)) (id == kXyzCutZ ? c->z_cut : c->z_min) = float(z);
    }
    // Other notifications of these two fields, such as focus changes, are also counted as handled.
    return 1;
  }
  // No return here: a click on either flag runs on to the last line of the procedure, which
  // reports it as handled.
  if (id == kXyzCutToBottom) c->cut_to_bottom = is_dlg_button_checked(d, kXyzCutToBottom);
  if (id == kXyzBottomToMin) c->bottom_to_min = is_dlg_button_checked(d, kXyzBottomToMin);
  for (int b = 0; b < 4; ++b)
    if (id == kBounds[b].check) {
      c->on[b] = is_dlg_button_checked(d, id);
      if (!c->on[b]) {
        // Turning a bound off puts it back at the work's edge, so it no longer limits the cut or
        // the opposite bound. XMAX goes to last_col, XMIN to 0.
        c->index[b] = kBounds[b].is_max ? last_of(kBounds[b].x) : 0;
        show_bound(d, *c, b);
      }
      show_bound_state(d, *c, b);
      return 1;
    }
  if (ok_or_cancel(d, id, [&] {
        // Serves the range checks only; the stored Z values come from the copy, which the change
        // notifications kept up to date.
        double z = 0.0;
        if (!get_item_in_range(d, kXyzCutZ, kLengthRange, "Z-Cut VALUE", "Zカット値", z) ||
            !get_item_in_range(d, kXyzMinZ, kLengthRange, "Z-Min VALUE", "Z最小値", z))
          return false;
        // Enter can arrive with a bound typed but not yet snapped, and without this the old index
        // would be stored.
        snap_bounds(d, *c);
        XyzCutSettingsRecord& x = XyzCutSettings;
        // Arguments 0 to 3 follow the order of kBounds: both maxima first, then both minima.
        x.xmax = value_of(*c, 0);
        x.ymax = value_of(*c, 1);
        x.xmin = value_of(*c, 2);
        x.ymin = value_of(*c, 3);
        x.z_cut = c->z_cut;
        x.z_min = c->z_min;
        x.cut_to_bottom = c->cut_to_bottom;
        x.bottom_to_min = c->bottom_to_min;
        return true;
      }))
    return 1;
  // True for the two flags taken above; other commands are left unhandled.
  return id == kXyzCutToBottom || id == kXyzBottomToMin;
}

// There is no OK step: pressing a pen button is the choice and closes the dialog at once.
intptr_t clear_pen_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Clear Penki");
      const char* names[7] = {"Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)",
                              "Pen5(&5)", "Pen6(&6)", "Pen7(&7)"};
      for (int i = 0; i < 7; ++i) set_dlg_item_text(d, kPenButtons[i], names[i]);
      set_dlg_item_text(d, kClearAllPens, "Clear All(&A)");
    }
    set_window_topmost(d, 1);
    show_pen_swatches(d, kPenSwatches, false);
    // Cleared on opening, so after Cancel the record holds 0 and not the pen of an earlier run.
    WorkEditSettings.pen_to_clear = 0;
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int i = 0; i < 7; ++i)
    if (id == kPenButtons[i]) {
      WorkEditSettings.pen_to_clear = i + 1;
      end_dialog(d, 1);
      return 1;
    }
  if (id == kClearAllPens) {
    // One past the seven pens, meaning all of them.
    WorkEditSettings.pen_to_clear = 8;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

int rotate_mirror_dialog(void* owner) {
  return run_modal_dialog(kDialogRotateMirror, owner, rotate_mirror_dialog_proc);
}
int move_work_dialog(void* owner) {
  return run_modal_dialog(kDialogMoveWork, owner, move_work_dialog_proc);
}
int xyz_cut_dialog(void* owner) {
  return run_modal_dialog(kDialogXyzCut, owner, xyz_cut_dialog_proc);
}
// Ends with 1 when a pen or all pens were chosen and 0 on Cancel; the choice itself is in
// WorkEditSettings.pen_to_clear.
int remove_pen_dialog(void* owner) {
  return run_modal_dialog(kDialogClearPen, owner, clear_pen_dialog_proc);
}

// The direction and the value wait for OK, but the two flags are written to the record on the
// click and stay changed after Cancel.
intptr_t offset_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  OffsetCopy* c = dialog_copy<OffsetCopy>(d, message);
  if (!c) return 0;
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Offset",
                {{kWorkOffsetDirectionGroup, "Offset Direction"},
                 {kWorkOffsetNormal, "Normal(&N)"},
                 {kWorkOffsetZAxis, "Z-Axis(&Z)"},
                 {kWorkOffsetHorizontal, "Horizon(&H)"},
                 {kWorkOffsetValueLabel, "Offset Value:"},
                 {kWorkOffsetOnlyPaint, "Only Paint Part"},
                 {kWorkOffsetObscureBoundary, "Obscure on Boundary"},
                 {IDOK, "GO(&G)"}});
    set_window_topmost(d, 1);
    const bool undo = DmfDataSettings.keep_undo_copy != 0;
    // Without an undo copy the normal direction is disabled and the dialog opens on Z, whatever
    // direction was stored; OK then stores the direction shown.
    c->direction = undo ? e.offset_direction : 2;
    enable_item(d, kWorkOffsetNormal, undo);
    set_item_double(d, kWorkOffsetValue, "%8.3f", DefineSettings.offset_value);
    show_offset_state(d, *c);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case kWorkOffsetNormal: c->direction = 1; break;
    case kWorkOffsetZAxis: c->direction = 2; break;
    case kWorkOffsetHorizontal: c->direction = 3; break;
    case kWorkOffsetOnlyPaint:
      e.offset_only_paint = is_dlg_button_checked(d, kWorkOffsetOnlyPaint);
      // The boundary flag belongs to the paint-only offset, so it may not stay set once that is
      // off.
      if (!e.offset_only_paint) e.offset_obscure_boundary = 0;
      break;
    case kWorkOffsetObscureBoundary:
      e.offset_obscure_boundary = is_dlg_button_checked(d, kWorkOffsetObscureBoundary);
      break;
    default:
      return ok_or_cancel(d, id, [&] {
        double value = 0.0;
        if (!get_item_in_range(d, kWorkOffsetValue, kLengthRange, "Offset Value", "オフセット量",
                               value))
          return false;
        e.offset_direction = c->direction;
        // Kept in single precision, so 0.1 comes back as the nearest float rather than the double
        // that was typed.
        DefineSettings.offset_value = float(value);
        return true;
      });
  }
  show_offset_state(d, *c);
  return 1;
}

// The working copy is a whole ReverseSettingsRecord, loaded on opening and stored back in one
// assignment on OK.
intptr_t reverse_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  ReverseSettingsRecord* c = dialog_copy<ReverseSettingsRecord>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Reverse Setting",
                {{kReverseDirectionGroup, "Direction"},
                 {kReverseKeepPaint, "Keep penki"},
                 {kReverseKeepPen, "Keep pen color"},
                 {kReverseKeepDirection, "Keep cut-direction"},
                 {IDOK, "GO(&G)"}});
    set_window_topmost(d, 1);
    *c = ReverseSettings;
    // Any direction other than 2 is shown as X; the copy keeps the stored number until a button is
    // clicked.
    check_dlg_button(d, kReverseX, c->direction != 2);
    check_dlg_button(d, kReverseY, c->direction == 2);
    check_dlg_button(d, kReverseKeepPaint, c->keep_paint);
    check_dlg_button(d, kReverseKeepPen, c->keep_pen);
    check_dlg_button(d, kReverseKeepDirection, c->keep_direction);
    // An STL file has no cell bytes to keep.
    const bool stl = ends_with_nocase(CommandLineRequest.work_file, ".STL");
    // Disabling does not clear the flags: OK stores them as they were, so they are still there for
    // the next work of another kind.
    for (int id : {kReverseKeepPaint, kReverseKeepPen, kReverseKeepDirection})
      enable_item(d, id, !stl);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case kReverseX: c->direction = 1; return 1;
    case kReverseY: c->direction = 2; return 1;
    case kReverseKeepPaint: c->keep_paint = is_dlg_button_checked(d, id); return 1;
    case kReverseKeepPen: c->keep_pen = is_dlg_button_checked(d, id); return 1;
    case kReverseKeepDirection: c->keep_direction = is_dlg_button_checked(d, id); return 1;
    default:
      return ok_or_cancel(d, id, [&] {
        ReverseSettings = *c;
        return true;
      });
  }
}

int work_offset_dialog(void* owner) {
  return run_modal_dialog(kDialogOffset, owner, offset_dialog_proc);
}
int reverse_dialog(void* owner) {
  return run_modal_dialog(kDialogReverse, owner, reverse_dialog_proc);
}

// Takes the axis, the centre and the angle together on OK, once all four numbers have passed.
intptr_t rotary_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  RotaryCopy* c = dialog_copy<RotaryCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Rotary Method",
                {{kRotaryAxisGroup, "Axis(&A)"},
                 {kRotaryCentreGroup, "Center"},
                 {kRotaryAngleLabel, "Angle(&D)"},
                 {kRotaryDegrees, "Deg)"},
                 {IDOK, "GO(&O)"}});
    set_window_topmost(d, 1);
    c->axis = RotarySettings.axis;
    // A stored axis outside 0 to 2 would leave no button checked, so X is used.
    if (c->axis < 0 || c->axis > 2) c->axis = 0;
    if (swing_without_z()) {
      show_window(get_dlg_item(d, kRotaryZ), SW_HIDE);
      // A selection of Z would otherwise stay in force behind a hidden button.
      if (c->axis == 2) c->axis = 0;
    }
    for (int a = 0; a < 3; ++a)
      set_item_double(d, kRotaryCentreIds[a], "%8.3f", RotarySettings.centre[a]);
    set_item_double(d, kRotaryAngle, "%8.3f", RotarySettings.angle);
    show_rotary_axis(d, *c);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int a = 0; a < 3; ++a)
    if (id == kRotaryAxisIds[a]) {
      c->axis = a;
      show_rotary_axis(d, *c);
      return 1;
    }
  return ok_or_cancel(d, id, [&] {
    static const char* const kCentreNames[2][3] = {{"Center X", "Center Y", "Center Z"},
                                                   {"中心 X", "中心 Y", "中心 Z"}};
    // Gathered in locals first, so a refusal at the angle leaves RotarySettings wholly unchanged.
    double centre[3], angle = 0.0;
    for (int a = 0; a < 3; ++a)
      if (!get_item_in_range(d, kRotaryCentreIds[a], kLengthRange, kCentreNames[0][a],
                             kCentreNames[1][a], centre[a]))
        return false;
    if (!get_item_in_range(d, kRotaryAngle, kSwingAngleRange, "Angle", "角度", angle)) return false;
    RotarySettingsRecord& r = RotarySettings;
    r.axis = c->axis;
    for (int a = 0; a < 3; ++a) r.centre[a] = single_precision(centre[a]);
    r.angle = single_precision(angle);
    return true;
  });
}

intptr_t block_skip_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  BlockSkipSwitchesRecord* c = dialog_copy<BlockSkipSwitchesRecord>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_window_title(d, "Optional Block Skip");
    set_window_topmost(d, 1);
    *c = BlockSkipSwitches;
    // The ten boxes have consecutive ids, so the distance from kBlockSkipFirst is the switch's
    // index; the click handler relies on the same numbering.
    for (int i = 0; i < 10; ++i) check_dlg_button(d, kBlockSkipFirst + i, c->switch_on[size_t(i)]);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id >= kBlockSkipFirst && id <= kBlockSkipLast) {
    c->switch_on[size_t(id - kBlockSkipFirst)] = is_dlg_button_checked(d, id) ? 1 : 0;
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    // The any-set flag is set here, never cleared.
    BlockSkipSwitches.switch_on = c->switch_on;
    // Turning all ten switches off therefore leaves any_set as it was. Only the switches are
    // copied above, not the whole record, so the flag is not overwritten by the one loaded on
    // opening.
    for (uint8_t on : c->switch_on)
      if (on) BlockSkipSwitches.any_set = 1;
    return true;
  });
}

// The text comes with WM_INITDIALOG (a std::string).
intptr_t volume_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Cutting Volume",
                {{kVolumeLabel, "Volume:"},
                 {kVolumeIncrease, "+ :Increase"},
                 {kVolumeDecrease, "- :Decrease"}});
    set_window_topmost(d, 1);
    // Borrowed from removed_volume_dialog's caller and read just here, while the dialog opens; a
    // null pointer leaves the text control as it is.
    if (const auto* text = reinterpret_cast<const std::string*>(lparam))
      set_dlg_item_text(d, kVolumeText, text->c_str());
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // Nothing was entered, so there is no lambda and no record to store into.
  return ok_or_cancel(d, LOWORD(wparam));
}

// The target and the width reach WorkEditSettings together on OK, after the width has passed its
// range check.
intptr_t emphasis_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  EmphasisCopy* c = dialog_copy<EmphasisCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Emphasis Pen or Penki Color");
      const char* names[8] = {"Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)",
                              "Pen5(&5)", "Pen6(&6)", "Pen7(&7)", "Penki(&P)"};
      for (int i = 0; i < 8; ++i) set_dlg_item_text(d, kEmphasisButtons[i], names[i]);
      set_dlg_item_text(d, kEmphasisWidthLabel, "Width : ");
    }
    set_window_topmost(d, 1);
    show_pen_swatches(d, kEmphasisSwatches, true);
    c->target = WorkEditSettings.emphasis_target;
    // Compares ids rather than targets, so a stored target without a button of its own matches
    // none of the pens or the paint.
    for (int b : kEmphasisButtons) check_dlg_button(d, b, b == emphasis_button(c->target));
    set_item_double(d, kEmphasisWidth, "%8.3f", WorkEditSettings.emphasis_width);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int i = 0; i < 8; ++i)
    if (id == kEmphasisButtons[i]) {
      c->target = i == 7 ? 99 : i + 1;
      // Sets all eight buttons anew, which leaves just the clicked one checked.
      for (int b : kEmphasisButtons) check_dlg_button(d, b, b == id);
      return 1;
    }
  return ok_or_cancel(d, id, [&] {
    double width = 0.0;
    if (!get_item_in_range(d, kEmphasisWidth, kLengthRange, "Width", "幅", width)) return false;
    WorkEditSettings.emphasis_target = c->target;
    WorkEditSettings.emphasis_width = width;
    return true;
  });
}

int rotary_dialog(void* owner) {
  return run_modal_dialog(kDialogRotary, owner, rotary_dialog_proc);
}
// Passes the address of the caller's string as the dialog's start parameter. That holds because
// the call is modal: it does not return, and the string cannot go away, before the dialog has
// closed.
int removed_volume_dialog(void* owner, const std::string& text) {
  return run_modal_dialog(kDialogRemovedVolume, owner, volume_dialog_proc,
                          reinterpret_cast<intptr_t>(&text));
}
int emphasis_dialog(void* owner) {
  return run_modal_dialog(kDialogEmphasis, owner, emphasis_dialog_proc);
}
