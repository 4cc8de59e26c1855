/*
 * Runs the dialogs that edit the program's settings records: resizing, zoom rate, hand tools,
 * start-up state, pitches and optimised output. Each procedure fills its controls from the records
 * on WM_INITDIALOG and hands OK and Cancel to ok_or_cancel, whose callback stores the values; a
 * callback that returns false refuses them. Dialogs with marks keep a working copy per dialog,
 * obtained through dialog_copy, so clicks change the copy and the marks but not the record. The
 * pitch dialog differs: its two automatic switches write to the record at once.
 */
#include "app/settings_dialogs.h"

#include <array>
#include <string>

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
#include "app/value_ranges.h"
#include "config/tokens.h"
#include "engine/geometry.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "resources/resources.h"
#include "run/nc_output.h"
#include "run/outbound.h"

namespace {

const char* const kProvisional = "(仮)";

// ---------------------------------------------------------------------------------------
// The size adjustment on resizing: a working copy of the radio pair.

struct AutoResizeCopy {
  // 0 marks No and 1 marks Yes; another value would leave both buttons unmarked.
  int on = 0;
};

// Sets both buttons from the copy, so exactly one is marked after a click whatever the click
// itself did to them.
void show_auto_resize(void* d, const AutoResizeCopy& c) {
  check_dlg_button(d, kAutoResizeNo, c.on == 0);
  check_dlg_button(d, kAutoResizeYes, c.on == 1);
}

// ---------------------------------------------------------------------------------------
// The state at start-up: working copies of the seven flags.

constexpr std::array<int, 7> kInitialIds = {
    kInitialPlacement,  kInitialCommandMenu, kInitialToolDisplay, kInitialWorkColors,
    kInitialToolColors, kInitialLineColors,  kInitialBackground};
using InitialCopy = std::array<int, 7>;

// The order must match kInitialIds, because the dialog pairs flag and check box by index alone:
// index 3 is both kInitialWorkColors and work_colors_saved. A new flag needs its place in both
// lists and a larger array size.
std::array<int*, 7> initial_fields() {
  return {&SaveSettings.display,           &SaveSettings.view_p,
          &SaveSettings.view_t,            &SaveSettings.work_colors_saved,
          &SaveSettings.tool_colors_saved, &SaveSettings.line_colors_saved,
          &SaveSettings.background_saved};
}

// ---------------------------------------------------------------------------------------
// The pitches.

void pitch_notes(void* d) {
  // Both notes depend on the automatic switches, so this runs at the start and after either switch
  // changes. The English dialog gets empty notes.
  const bool japanese = !AppState.english_ui;
  set_dlg_item_text(d, kPitchWorkNote,
                    japanese && DefineSettings.work_pitch_auto ? kProvisional : "");
  // The move pitch is derived from the work pitch, so its note needs both switches on. With only
  // the work pitch automatic, the work note shows and this one is empty.
  set_dlg_item_text(d, kPitchMoveNote,
                    japanese && DefineSettings.work_pitch_auto && DefineSettings.move_pitch_auto
                        ? kProvisional
                        : "");
}

// Only the field is changed here; the record takes the value on OK, read back from the field. The
// product is therefore kept as printed: 0.333 times 0.333 is 0.110889, shown as 0.111.
void recompute_move_pitch(void* d) {
  set_item_double(d, kPitchMove, "%5.3f",
                  get_item_double(d, kPitchWork) * get_item_double(d, kPitchRate));
}

// ---------------------------------------------------------------------------------------
// The optimised output: a working copy of six fields.

struct OptimizeCopy {
  // Each of these four holds the position of the chosen button in its id table below. The dialog
  // fills the struct by position from OptimizeSettings, so the order of the fields matters.
  int opt_cut = 0, opt_aircut = 0, cut_data = 0, opt_nc = 0;
  // 1 marks the automatic naming box, 0 leaves it unmarked.
  int cut_data_name_mode = 0, opt_nc_name_mode = 0;
};

constexpr int kCutIds[] = {kOptCutAsIs, kOptCutFeed, kOptCutEscape};  // values 0, 1, 2
constexpr int kAircutIds[] = {kOptAircutAsIs, kOptAircutEscape, kOptAircutOptimizedMax,
                              kOptAircutMachineMax};  // values 0, 1, 2, 3
// The position is the stored cut_data value, 0 for none up to 4 for kOptCutDataBinaryOpen, so
// reordering would change the meaning of saved settings.
constexpr int kCutDataIds[] = {kOptCutDataNone, kOptCutDataOutput, kOptCutDataOpen,
                               kOptCutDataBinary, kOptCutDataBinaryOpen};
// Values 0, 1, 2 by position; 0 means no optimised NC output.
constexpr int kOptNcIds[] = {kOptNcNone, kOptNcOutput, kOptNcOpen};
// What switching the optimised NC off greys, and switching it on enables again.
constexpr int kOptNcDependents[] = {
    kOptCutDataNone, kOptEscapeHeightLabel, kOptEscapeHeight, kOptAircutMachineMax,
    kOptNcName,      kOptNcAutoName,        kOptCutAsIs,      kOptCutFeed,
    kOptCutEscape,   kOptAircutAsIs,        kOptAircutEscape, kOptAircutOptimizedMax};

// Marks each button by comparing its position with the copy's value, which also clears the rest of
// the group. A value outside a table's positions leaves that group without a mark.
void show_optimize_marks(void* d, const OptimizeCopy& c) {
  for (int v = 0; v < 3; ++v) check_dlg_button(d, kCutIds[v], c.opt_cut == v);
  for (int v = 0; v < 4; ++v) check_dlg_button(d, kAircutIds[v], c.opt_aircut == v);
  for (int v = 0; v < 5; ++v) check_dlg_button(d, kCutDataIds[v], c.cut_data == v);
  for (int v = 0; v < 3; ++v) check_dlg_button(d, kOptNcIds[v], c.opt_nc == v);
  check_dlg_button(d, kOptCutDataAutoName, c.cut_data_name_mode == 1);
  check_dlg_button(d, kOptNcAutoName, c.opt_nc_name_mode == 1);
}

// The name depends on the naming mode and on the kind of cut data, so it is made again when either
// one changes.
void show_cut_data_name(void* d, const OptimizeCopy& c) {
  set_dlg_item_text(d, kOptCutDataName, make_cut_data_name(c.cut_data_name_mode, c.cut_data));
}
void show_opt_nc_name(void* d, const OptimizeCopy& c) {
  set_dlg_item_text(d, kOptNcName, make_opt_nc_name(c.opt_nc_name_mode));
}

// Greying kOptNcNone along with the cut data's name keeps one output chosen: once the cut data is
// set to none, the optimised NC can't be clicked off as well. kOptNcDependents holds
// kOptCutDataNone for the same rule the other way round.
void enable_cut_data_items(void* d, int on) {
  enable_item(d, kOptNcNone, on);
  enable_item(d, kOptCutDataName, on);
  enable_item(d, kOptCutDataAutoName, on);
}
// Greying changes neither the copy nor the fields: the cut and aircut choices and the escape
// height are still stored on OK while greyed.
void enable_opt_nc_items(void* d, int on) {
  for (int id : kOptNcDependents) enable_item(d, id, on);
}

// Turns a control id into its group's value, or -1 when the id is not in the table, which lets the
// caller try one group after another.
int index_of(const int* ids, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (ids[i] == id) return i;
  return -1;
}

}  // namespace

void register_settings_dialog_templates() {
  // An id that is already registered is passed over, so calling this again adds no second
  // template.
  for (const DialogTemplate& t : settings_dialog_templates())
    if (!find_dialog_template(t.id)) register_dialog_template(t);
}

intptr_t auto_resize_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  AutoResizeCopy* c = dialog_copy<AutoResizeCopy>(d, message);
  // Without a copy there is nothing to work on, and the message is reported as not handled.
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Resize Work by Resizing Window",
                {{kAutoResizeGroup, "Auto Resize Work"},
                 {kAutoResizeNo, "No(&N)"},
                 {kAutoResizeYes, "Yes(&Y)"}});
    set_window_topmost(d, 1);
    // Any nonzero setting becomes 1, because the Yes button is marked for exactly 1.
    c->on = DefineSettings.update ? 1 : 0;
    show_auto_resize(d, *c);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == kAutoResizeNo || id == kAutoResizeYes) {
    c->on = id == kAutoResizeYes ? 1 : 0;
    show_auto_resize(d, *c);
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    // The clicks have changed only the copy; the setting itself changes here.
    DefineSettings.update = c->on;
    return true;
  });
}

intptr_t expand_rate_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_texts(d, "Expand Rate", {{kExpandRateLabel, "Expand Rate :"}});
    set_window_topmost(d, 1);
    set_item_double(d, kExpandRateField, "%4.2f", DefineSettings.expand_rate);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  return ok_or_cancel(d, LOWORD(wparam), [&] {
    // Zooming out divides by the rate: a rate not above 0 is not taken.
    const double rate = get_item_double(d, kExpandRateField);
    // A refused rate does not hold the dialog: the callback still returns true and the former rate
    // stays in force.
    if (rate > 0.0) DefineSettings.expand_rate = rate;
    return true;
  });
}

intptr_t hand_tool_params_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                      intptr_t) {
  // The position ties four things together: this pointer, the label, the name used in a refusal
  // and the control id. Index 2 is grinder_depth, "Grinder Depth" and kHandToolFieldFirst + 2, so
  // an entry moved here must move in the other lists too.
  float* const fields[] = {&HandToolParams.welding_height, &HandToolParams.welding_width,
                           &HandToolParams.grinder_depth,  &HandToolParams.grinder_width,
                           &HandToolParams.paper_depth,    &HandToolParams.paper_width,
                           &HandToolParams.brush_width,    &HandToolParams.spatula_width};
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      static const char* const kLabels[] = {
          "Welding Height(&Y):", "Welding Width(&U):", "Grinder Depth(&G):", "Grinder Width(&I):",
          "Sander Depth(&F):",   "Sander Width(&E):",  "Brush Width(&K):",   "Hera Width(&R):"};
      set_window_title(d, "Tool Parameter");
      for (int i = 0; i < 8; ++i) set_dlg_item_text(d, kHandToolLabelFirst + i, kLabels[i]);
    }
    set_window_topmost(d, 1);
    for (int i = 0; i < 8; ++i) set_item_double(d, kHandToolFieldFirst + i, "%4.2f", *fields[i]);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  return ok_or_cancel(d, LOWORD(wparam), [&] {
    // The eight within range before any is taken.
    static const char* const kNames[][2] = {
        {"Welding Height", "溶接盛り高さ"}, {"Welding Width", "溶接盛り幅"},
        {"Grinder Depth", "グラインダー深さ"}, {"Grinder Width", "グラインダー幅"},
        {"Sander Depth", "ペーパー深さ"},    {"Sander Width", "ペーパー幅"},
        {"Brush Width", "ブラシ幅"},         {"Hera Width", "ヘラ幅"}};
    double v[8];
    for (int i = 0; i < 8; ++i)
      if (!get_item_in_range(d, kHandToolFieldFirst + i, kLengthRange, kNames[i][0], kNames[i][1],
                             v[i]))
        return false;
    // Reached only when all the fields passed, so a refusal at the last one leaves the earlier
    // parameters untouched. The record keeps single precision.
    for (int i = 0; i < 8; ++i) *fields[i] = float(v[i]);
    return true;
  });
}

intptr_t initial_condition_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                       intptr_t) {
  InitialCopy* c = dialog_copy<InitialCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Initial Condition",
                {{kInitialWindowGroup, "Window"},
                 {kInitialPlacement, "Position and Size"},
                 {kInitialCommandMenu, "Command Menu"},
                 {kInitialToolDisplay, "Tool Dialog"},
                 {kInitialColorGroup, "Save Color"},
                 {kInitialWorkColors, "Work Color"},
                 {kInitialToolColors, "Tool Color"},
                 {kInitialLineColors, "Line Color"},
                 {kInitialBackground, "Background"}});
    set_window_topmost(d, 1);
    const auto f = initial_fields();
    // The copy takes the flag as it is, while the box is marked for any nonzero value. A flag
    // nobody clicks is thus written back unchanged, and a clicked one becomes 0 or 1.
    for (size_t i = 0; i < f.size(); ++i) {
      (*c)[i] = *f[i];
      check_dlg_button(d, kInitialIds[i], (*c)[i] != 0);
    }
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  // A check box id flips its own entry of the copy and ends the message here; ids outside the
  // table go on to ok_or_cancel.
  for (size_t i = 0; i < kInitialIds.size(); ++i)
    if (kInitialIds[i] == id) {
      (*c)[i] = (*c)[i] ? 0 : 1;
      check_dlg_button(d, id, (*c)[i]);
      return 1;
    }
  return ok_or_cancel(d, id, [&] {
    const auto f = initial_fields();
    // All flags are stored together, the unclicked ones with the value they had when the dialog
    // opened.
    for (size_t i = 0; i < f.size(); ++i) *f[i] = (*c)[i];
    return true;
  });
}

intptr_t pitch_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  // A reference to the live record, not a copy: what is assigned through it takes effect at once
  // and is not undone by Cancel.
  DefineSettingsRecord& s = DefineSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Setting of Pitch",
                {{kPitchWorkLabel, "Work Pitch(&D) :"},
                 {kPitchWorkAuto, "Auto Setting(&W)"},
                 {kPitchNodeLimitLabel, "( Maximum(&N) :"},
                 {kPitchNodeLimitTail, "Under ,"},
                 {kPitchMinimumLabel, "Minimum Pitch(&E) :"},
                 {kPitchMoveLabel, "Moving Pitch(&T) :"},
                 {kPitchMoveAuto, "Auto Setting(&M)"},
                 {kPitchRateLabel, "( Rate per Work Pitch(&R) :"}});
    set_window_topmost(d, 1);
    set_item_double(d, kPitchWork, "%5.3f", s.work_pitch);
    set_item_double(d, kPitchMinimum, "%5.3f", s.minimum_work_pitch);
    set_item_double(d, kPitchMove, "%5.3f", s.move_pitch);
    set_item_double(d, kPitchRate, "%5.3f", s.move_pitch_factor);
    set_item_double(d, kPitchNodeLimit, "%10d", s.work_node_limit);
    check_dlg_button(d, kPitchWorkAuto, s.work_pitch_auto != 0);
    check_dlg_button(d, kPitchMoveAuto, s.move_pitch_auto != 0);
    // Of each pitch, either the fixed value or the inputs of the automatic setting can be typed.
    // With the work pitch automatic, its own field is grey while the node limit and the minimum
    // are open; the move pitch and its rate follow the same pattern.
    enable_item(d, kPitchWork, !s.work_pitch_auto);
    enable_item(d, kPitchNodeLimit, s.work_pitch_auto != 0);
    enable_item(d, kPitchMinimum, s.work_pitch_auto != 0);
    enable_item(d, kPitchMove, !s.move_pitch_auto);
    enable_item(d, kPitchRate, s.move_pitch_auto != 0);
    pitch_notes(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case kPitchWorkAuto:
      // The automatic switches act at once, also when the dialog is cancelled.
      s.work_pitch_auto = s.work_pitch_auto ? 0 : 1;
      check_dlg_button(d, kPitchWorkAuto, s.work_pitch_auto);
      enable_item(d, kPitchWork, !s.work_pitch_auto);
      enable_item(d, kPitchNodeLimit, s.work_pitch_auto);
      enable_item(d, kPitchMinimum, s.work_pitch_auto);
      // The move note looks at this switch too, so both notes are set again.
      pitch_notes(d);
      return 1;
    case kPitchMoveAuto:
      s.move_pitch_auto = s.move_pitch_auto ? 0 : 1;
      check_dlg_button(d, kPitchMoveAuto, s.move_pitch_auto);
      enable_item(d, kPitchMove, !s.move_pitch_auto);
      enable_item(d, kPitchRate, s.move_pitch_auto);
      pitch_notes(d);
      // Switching on replaces the field by the product at once. Switching off leaves the last
      // product there as the starting value for typing.
      if (s.move_pitch_auto) recompute_move_pitch(d);
      return 1;
    case kPitchWork:
    case kPitchRate:
      // Runs on every command from either field, whatever its notification code, so the move pitch
      // follows the typing. Writing the move field does not come back here, since kPitchMove is
      // not one of these cases.
      if (s.move_pitch_auto) recompute_move_pitch(d);
      return 1;
    default: break;
  }
  return ok_or_cancel(d, id, [&] {
    // Every field is read, greyed or not. They are all in hand before the first check, and the
    // record's numbers change only after the last one.
    const double work = get_item_double(d, kPitchWork);
    const double move = get_item_double(d, kPitchMove);
    const double minimum = get_item_double(d, kPitchMinimum);
    const double ratio = get_item_double(d, kPitchRate);
    const int limit = parse_int(get_dlg_item_text(d, kPitchNodeLimit, kFieldReadChars).c_str());
    // Applies to automatic pitches as well: a work pitch of 0.5 with a move pitch of 0 passes,
    // while a work pitch of 0 or a move pitch of -0.1 is refused. The negated form also refuses a
    // value that is not a number.
    if (!(work > 0.0 && move >= 0.0)) {
      if (AppState.english_ui)
        message_box_owned(d, "The pitch is 0.0 or less.", "Warning", MB_OK | MB_TOPMOST);
      else
        message_box_owned(d, "ピッチが0.0以下になっています。", "警告", MB_OK | MB_TOPMOST);
      return false;
    }
    // Each field the user can type in within its range (a move pitch or a minimum of 0
    // means none): the fixed pitches, or the minimum and the rate of the automatic ones.
    auto refused = [d](bool typed, double v, bool none_allowed, const char* en, const char* ja) {
      // A field greyed by its switch is never refused here, nor is a value of 0 or less where none
      // is allowed: a minimum of -1 passes, a rate of 0 goes on to the range check.
      if (!typed || (none_allowed && v <= 0.0) || value_in_range(v, kPitchRange)) return false;
      show_range_refusal(d, kPitchRange, en, ja);
      return true;
    };
    // The switches have already been stored by their own commands, so these are the states the
    // user sees in the dialog.
    const bool work_auto = s.work_pitch_auto != 0, move_auto = s.move_pitch_auto != 0;
    if (refused(!work_auto, work, false, "Work Pitch", "被切削材の精度") ||
        refused(!move_auto, move, true, "Moving Pitch", "移動ピッチ") ||
        refused(work_auto, minimum, true, "Minimum Pitch", "最小ピッチ") ||
        refused(move_auto, ratio, false, "Rate per Work Pitch", "被切削材ピッチに対する比率"))
      return false;
    // Stores the greyed fields too, so a later change of a switch starts from the numbers the
    // dialog last showed.
    s.work_pitch = work;
    s.move_pitch = move;
    s.minimum_work_pitch = minimum;
    // The rate is kept in single precision: one outside the range stays as it was.
    if (ratio == 0.0 || value_in_range(ratio, kPitchRange))
      s.move_pitch_factor = single_precision(ratio);
    // The node limit is taken as parsed, with no range check in this dialog.
    s.work_node_limit = limit;
    return true;
  });
}

intptr_t optimize_nc_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  OptimizeCopy* c = dialog_copy<OptimizeCopy>(d, message);
  if (!c) return 0;
  if (message == WM_INITDIALOG) {
    *c = {OptimizeSettings.opt_cut,
          OptimizeSettings.opt_aircut,
          OptimizeSettings.cut_data,
          OptimizeSettings.opt_nc,
          OptimizeSettings.cut_data_name_mode,
          OptimizeSettings.opt_nc_name_mode};
    if (AppState.english_ui)
      set_texts(d, "Optimize NC-Data",
                {{kOptCutGroup, "Cut Path"},
                 {kOptCutAsIs, "Not Change"},
                 {kOptCutFeed, "Optimize F"},
                 {kOptCutEscape, "Escape(Special usage)"},
                 {kOptAircutGroup, "Aircut Path"},
                 {kOptAircutAsIs, "Not Change"},
                 {kOptAircutEscape, "Escape"},
                 {kOptAircutOptimizedMax, "Max Optimize F"},
                 {kOptAircutMachineMax, "Max Machine F"},
                 {kOptCutDataGroup, "Cut-Data"},
                 {kOptCutDataNone, "No"},
                 {kOptCutDataOutput, "Output"},
                 {kOptCutDataOpen, "Output+Open"},
                 {kOptCutDataBinary, "Binary File"},
                 {kOptCutDataBinaryOpen, "Binary+Open"},
                 {kOptNcGroup, "Optimized NC-Data"},
                 {kOptNcNone, "No"},
                 {kOptNcOutput, "Output"},
                 {kOptNcOpen, "Output+Open"},
                 {kOptCutDataAutoName, "Auto Naming"},
                 {kOptNcAutoName, "Auto Naming"},
                 {kOptEscapeHeightLabel, "Escape-H"},
                 {IDOK, "GO(&G)"},
                 {IDCANCEL, "Cancel"}});
    // The names are made from the copy, so it must have been filled before this point.
    show_cut_data_name(d, *c);
    show_opt_nc_name(d, *c);
    set_window_topmost(d, 1);
    show_optimize_marks(d, *c);
    set_item_double(d, kOptEscapeHeight, "%8.3f", OptimizeSettings.escape_height);
    // Only the values of 0 need work at the start. With cut data 0 and optimised NC 1, this greys
    // the cut data's name and the NC group's "No", and the next line greys nothing.
    if (c->cut_data == 0) enable_cut_data_items(d, 0);
    if (c->opt_nc == 0) enable_opt_nc_items(d, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  // OK and Cancel are tried first; when ok_or_cancel reports the command as handled, the groups
  // below are not looked at.
  if (ok_or_cancel(d, id, [&] {
        double escape = 0.0;
        // Checked before anything is stored, so a refused height leaves all of OptimizeSettings as
        // it was. The check also applies while the field is greyed.
        if (!get_item_in_range(d, kOptEscapeHeight, kLengthRange, "Escape-H", "回避高さ", escape))
          return false;
        OptimizeSettings.escape_height = float(escape);
        OptimizeSettings.opt_cut = c->opt_cut;
        OptimizeSettings.opt_aircut = c->opt_aircut;
        OptimizeSettings.cut_data = c->cut_data;
        OptimizeSettings.opt_nc = c->opt_nc;
        OptimizeSettings.cut_data_name_mode = c->cut_data_name_mode;
        OptimizeSettings.opt_nc_name_mode = c->opt_nc_name_mode;
        return true;
      }))
    return 1;
  // Holds the result of each search in turn; -1 moves on to the next table. A click on
  // kOptCutDataOpen misses the first two tables, gives 2 in the third, and so sets cut_data to 2,
  // remakes the name and enables its items.
  int v = -1;
  if ((v = index_of(kCutIds, 3, id)) >= 0) {
    c->opt_cut = v;
  } else if ((v = index_of(kAircutIds, 4, id)) >= 0) {
    c->opt_aircut = v;
  } else if ((v = index_of(kCutDataIds, 5, id)) >= 0) {
    c->cut_data = v;
    // With no cut data the name keeps its last text and is only greyed.
    if (v == 0) {
      enable_cut_data_items(d, 0);
    } else {
      show_cut_data_name(d, *c);
      enable_cut_data_items(d, 1);
    }
  } else if ((v = index_of(kOptNcIds, 3, id)) >= 0) {
    // Follows the same steps as the cut data, but its dependents include the cut and aircut
    // choices and the escape height.
    c->opt_nc = v;
    if (v == 0) {
      enable_opt_nc_items(d, 0);
    } else {
      enable_opt_nc_items(d, 1);
      show_opt_nc_name(d, *c);
    }
  } else if (id == kOptCutDataAutoName) {
    // Flips between 0 and 1 and shows the name the new mode gives; the setting itself waits for
    // OK.
    c->cut_data_name_mode = c->cut_data_name_mode ? 0 : 1;
    show_cut_data_name(d, *c);
  } else if (id == kOptNcAutoName) {
    c->opt_nc_name_mode = c->opt_nc_name_mode ? 0 : 1;
    show_opt_nc_name(d, *c);
  }
  // Every group shows exactly its value after each command, whatever a click set.
  show_optimize_marks(d, *c);
  // Ids that match no group also end here as handled, after the marks have been set again.
  return 1;
}

int load_uxtheme() { return 0; }

void enable_dialog_theme(void*) {
  // A negative state means not tried yet. The outcome is kept as 0 or 1, so of all the dialogs
  // that call this only the first makes the attempt.
  if (ThemeLibrary.state < 0) ThemeLibrary.state = load_uxtheme() ? 1 : 0;
}

