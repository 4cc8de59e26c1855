#include "app/color_dialogs.h"

#include "app/dialog_fields.h"
#include "app/shell_services.h"
#include "app/value_ranges.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "resources/resources.h"

namespace {

// The tool-top mode while dialog 218 is open; the discoloration mode while 217 is.
int g_tool_top_mode = 0;
int g_discoloration_mode = 0;

int working_slot(int color) {
  for (int i = 0; i < COLOR_WORKING_COUNT; ++i)
    if (kColorWorkingOrder[size_t(i)] == color) return i;
  return -1;
}

const ColorDialogEntry* entry_of(int id) {
  for (const ColorDialogEntry& e : color_dialog_entries())
    if (e.button == id || e.swatch == id) return &e;
  return nullptr;
}

void fill_swatch(void* d, const ColorDialogEntry& e) {
  const int slot = working_slot(e.color);
  if (slot >= 0) set_dlg_item_fill(d, e.swatch, int(ColorWorkingCopy[size_t(slot)]));
}

void enable_item(void* d, int id, int on) { enable_window(get_dlg_item(d, id), on); }

void show_discoloration_enabling(void* d) {
  const int on = g_discoloration_mode != 0 ? 1 : 0;
  for (int id : {1018, 1019, 1169, 1170}) enable_item(d, id, on);
}

}  // namespace

void register_color_dialog_templates() {
  if (!find_dialog_template(kDialogColors)) register_dialog_template(color_dialog_template());
  if (!find_dialog_template(kDialogDiscoloration))
    register_dialog_template(discoloration_dialog_template());
}

intptr_t color_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Setting of Color");
      for (const ColorDialogEntry& e : color_dialog_entries())
        set_dlg_item_text(d, e.button, e.english);
      set_dlg_item_text(d, 1351, "Tool-Top is painted in Pen-color");
      set_dlg_item_text(d, IDCANCEL, "Cancel");
    }
    set_window_topmost(d, 1);
    copy_colors_to_working();
    g_tool_top_mode = DefineSettings.tool_top_color_mode;
    check_dlg_button(d, 1351, g_tool_top_mode == 0 ? 1 : 0);
    enable_item(d, 1049, g_tool_top_mode != 0 ? 1 : 0);
    for (const ColorDialogEntry& e : color_dialog_entries()) fill_swatch(d, e);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case 1351:
      g_tool_top_mode = g_tool_top_mode == 0 ? 1 : 0;
      check_dlg_button(d, 1351, g_tool_top_mode == 0 ? 1 : 0);
      enable_item(d, 1049, g_tool_top_mode != 0 ? 1 : 0);
      return 1;
    case IDOK:
      // The stored mode first: the commit then sets the tool-top colour in use by it.
      DefineSettings.tool_top_color_mode = g_tool_top_mode;
      apply_color_changes();
      end_dialog(d, 1);
      return 1;
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: break;
  }
  const ColorDialogEntry* e = entry_of(id);
  if (!e) return 0;
  const int slot = working_slot(e->color);
  if (slot < 0) return 1;
  uint32_t value = ColorWorkingCopy[size_t(slot)];
  if (choose_color(d, value, CustomColors.data())) {
    ColorWorkingCopy[size_t(slot)] = value & 0x00FFFFFFu;
    fill_swatch(d, *e);
    invalidate_window(d);
  }
  return 1;
}

intptr_t discoloration_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Discoloration Region in Work");
      set_dlg_item_text(d, 1017, "Discoloration Mode");
      set_dlg_item_text(d, 1204, "Upper Level");
      set_dlg_item_text(d, 1205, "Lower Level");
      set_dlg_item_text(d, 1169, "from Measured Data");
      set_dlg_item_text(d, 1170, "from Measured Data");
      set_dlg_item_text(d, IDCANCEL, "Cancel");
    }
    set_window_topmost(d, 1);
    g_discoloration_mode = DefineSettings.discoloration_mode;
    check_dlg_button(d, 1017, g_discoloration_mode != 0 ? 1 : 0);
    set_item_double(d, 1019, "%9.3f", DefineSettings.discoloration_upper);
    set_item_double(d, 1018, "%9.3f", DefineSettings.discoloration_lower);
    show_discoloration_enabling(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 1017:
      g_discoloration_mode = g_discoloration_mode != 0 ? 0 : 1;
      check_dlg_button(d, 1017, g_discoloration_mode);
      show_discoloration_enabling(d);
      return 1;
    case 1169: set_item_double(d, 1019, "%9.3f", StrokeBuffer.last_point[2]); return 1;
    case 1170: set_item_double(d, 1018, "%9.3f", StrokeBuffer.last_point[2]); return 1;
    case IDOK: {
      // Both levels within range before anything is taken. With the mode off the fields
      // cannot be edited: a level outside the range (a work's height) stays as it was.
      double lower = DefineSettings.discoloration_lower;
      double upper = DefineSettings.discoloration_upper;
      if (g_discoloration_mode != 0) {
        if (!get_item_in_range(d, 1019, kLengthRange, "Upper Level", "上限", upper) ||
            !get_item_in_range(d, 1018, kLengthRange, "Lower Level", "下限", lower))
          return 1;
      } else {
        const double typed_upper = get_item_double(d, 1019), typed_lower = get_item_double(d, 1018);
        if (value_in_range(typed_upper, kLengthRange)) upper = typed_upper;
        if (value_in_range(typed_lower, kLengthRange)) lower = typed_lower;
      }
      DefineSettings.discoloration_mode = g_discoloration_mode;
      DefineSettings.discoloration_lower = float(lower);
      DefineSettings.discoloration_upper = float(upper);
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
}
