/*
 * Runs the colour settings and the discoloration band as dialogs that edit copies and write the
 * shared settings only on OK. The colours are edited in ColorWorkingCopy, filled when the dialog
 * opens and committed by apply_color_changes; each dialog's mode lives in a small copy of its own.
 * A click is traced from the control to its entry, from the entry's colour to a slot, and from the
 * slot to the value shown in the swatch.
 */
#include "app/color_dialogs.h"

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/shell_services.h"
#include "app/value_ranges.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "resources/resources.h"

namespace {

// The colour settings' working copy of the tool-top mode (the colours' own is
// ColorWorkingCopy); the discoloration band's of its mode.
struct ToolTopCopy {
  int mode = 0;
};
struct DiscolorationCopy {
  int mode = 0;
};

// Finds the position of a colour in the working copy, or -1 when it has none. Callers must test
// for -1, because they cast the slot to size_t for indexing.
int working_slot(int color) {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    if (kColorWorkingOrder[size_t(i)] == color) return i;
  return -1;
}

// Matches the button and the swatch alike, so a click on either one leads to the same colour.
const ColorDialogEntry* entry_of(int id) {
  for (const ColorDialogEntry& e : color_dialog_entries())
    if (e.button == id || e.swatch == id) return &e;
  return nullptr;
}

void fill_swatch(void* d, const ColorDialogEntry& e) {
  const int slot = working_slot(e.color);
  if (slot >= 0) set_dlg_item_fill(d, e.swatch, int(ColorWorkingCopy[size_t(slot)]));
}

// Mode 0 paints the tool top in the pen colour, which leaves its own colour button without use and
// therefore disabled.
void show_tool_top_mode(void* d, const ToolTopCopy& c) {
  check_dlg_button(d, kColorToolTopByPen, c.mode == 0 ? 1 : 0);
  enable_item(d, kColorToolTopButton, c.mode != 0 ? 1 : 0);
}

// The two level fields and the two buttons that fill them are usable only while the mode is on.
void show_discoloration_enabling(void* d, const DiscolorationCopy& c) {
  const int on = c.mode != 0 ? 1 : 0;
  for (int id : {kDiscolorLower, kDiscolorUpper, kDiscolorUpperMeasured, kDiscolorLowerMeasured})
    enable_item(d, id, on);
}

}  // namespace

void register_color_dialog_templates() {
  register_program_template(kDialogColors);
  register_program_template(kDialogDiscoloration);
}

intptr_t color_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  ToolTopCopy* c = dialog_copy<ToolTopCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Setting of Color");
      for (const ColorDialogEntry& e : color_dialog_entries())
        set_dlg_item_text(d, e.button, e.english);
      set_dlg_item_text(d, kColorToolTopByPen, "Tool-Top is painted in Pen-color");
      set_dlg_item_text(d, IDCANCEL, "Cancel");
    }
    set_window_topmost(d, 1);
    // Must come before the swatches are filled, since fill_swatch reads the working copy.
    copy_colors_to_working();
    c->mode = DefineSettings.tool_top_color_mode;
    show_tool_top_mode(d, *c);
    for (const ColorDialogEntry& e : color_dialog_entries()) fill_swatch(d, e);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == kColorToolTopByPen) {
    c->mode = c->mode == 0 ? 1 : 0;
    show_tool_top_mode(d, *c);
    return 1;
  }
  // OK and Cancel are tried first; any other control falls through to the colour lookup below.
  if (ok_or_cancel(d, id, [&] {
        // The stored mode first: the commit then sets the tool-top colour in use by it.
        DefineSettings.tool_top_color_mode = c->mode;
        apply_color_changes();
        return true;
      }))
    return 1;
  const ColorDialogEntry* e = entry_of(id);
  // An unknown control is left unhandled, while an entry without a slot is taken as handled and
  // opens no picker.
  if (!e) return 0;
  const int slot = working_slot(e->color);
  if (slot < 0) return 1;
  // The picker gets a local value, so cancelling it leaves the slot unchanged.
  uint32_t value = ColorWorkingCopy[size_t(slot)];
  if (choose_color(d, value, CustomColors.data())) {
    // Keeps the three colour bytes of a Windows COLORREF and clears the top one: 0xFF102030
    // becomes 0x00102030.
    ColorWorkingCopy[size_t(slot)] = value & 0x00FFFFFFu;
    fill_swatch(d, *e);
    invalidate_window(d);
  }
  return 1;
}

intptr_t discoloration_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  DiscolorationCopy* c = dialog_copy<DiscolorationCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_texts(d, "Discoloration Region in Work",
                {{kDiscolorMode, "Discoloration Mode"},
                 {kDiscolorUpperLabel, "Upper Level"},
                 {kDiscolorLowerLabel, "Lower Level"},
                 {kDiscolorUpperMeasured, "from Measured Data"},
                 {kDiscolorLowerMeasured, "from Measured Data"},
                 {IDCANCEL, "Cancel"}});
    }
    set_window_topmost(d, 1);
    c->mode = DefineSettings.discoloration_mode;
    check_dlg_button(d, kDiscolorMode, c->mode != 0 ? 1 : 0);
    set_item_double(d, kDiscolorUpper, "%9.3f", DefineSettings.discoloration_upper);
    set_item_double(d, kDiscolorLower, "%9.3f", DefineSettings.discoloration_lower);
    show_discoloration_enabling(d, *c);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case kDiscolorMode:
      // Any nonzero mode turns to 0, so after a click the mode is exactly 0 or 1 and can serve as
      // the tick.
      c->mode = c->mode != 0 ? 0 : 1;
      check_dlg_button(d, kDiscolorMode, c->mode);
      show_discoloration_enabling(d, *c);
      return 1;
    case kDiscolorUpperMeasured:
      // Copies the third coordinate of the last point into the field only; the setting itself
      // changes on OK.
      set_item_double(d, kDiscolorUpper, "%9.3f", StrokeBuffer.last_point[2]);
      return 1;
    case kDiscolorLowerMeasured:
      set_item_double(d, kDiscolorLower, "%9.3f", StrokeBuffer.last_point[2]);
      return 1;
    default: break;
  }
  return ok_or_cancel(d, id, [&] {
    // Both levels within range before anything is taken. With the mode off the fields
    // cannot be edited: a level outside the range (a work's height) stays as it was.
    double lower = DefineSettings.discoloration_lower;
    double upper = DefineSettings.discoloration_upper;
    if (c->mode != 0) {
      // The upper level is checked first, and the lower one is not looked at if that fails.
      if (!get_item_in_range(d, kDiscolorUpper, kLengthRange, "Upper Level", "上限", upper) ||
          !get_item_in_range(d, kDiscolorLower, kLengthRange, "Lower Level", "下限", lower))
        return false;
    } else {
      // The fields are read even with the mode off. Their text has three decimals, so a stored
      // 1.23456 comes back as 1.235.
      const double typed_upper = get_item_double(d, kDiscolorUpper);
      const double typed_lower = get_item_double(d, kDiscolorLower);
      if (value_in_range(typed_upper, kLengthRange)) upper = typed_upper;
      if (value_in_range(typed_lower, kLengthRange)) lower = typed_lower;
    }
    DefineSettings.discoloration_mode = c->mode;
    // The range check is done in double; the levels are narrowed to float only when they are
    // stored.
    DefineSettings.discoloration_lower = float(lower);
    DefineSettings.discoloration_upper = float(upper);
    return true;
  });
}
