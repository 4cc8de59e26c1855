#include "app/settings_dialogs.h"

#include <array>
#include <string>

#include "app/dialog_fields.h"
#include "app/value_ranges.h"
#include "config/tokens.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "resources/resources.h"
#include "run/nc_output.h"
#include "run/outbound.h"

namespace {

const char* const kProvisional = "(仮)";

void set_texts(void* d, const char* title,
               std::initializer_list<std::pair<int, const char*>> items) {
  set_window_title(d, title);
  for (const auto& [id, text] : items) set_dlg_item_text(d, id, text);
}

void enable_item(void* d, int id, int on) { enable_window(get_dlg_item(d, id), on); }

// ---------------------------------------------------------------------------------------
// 127: the size adjustment on resizing (a working copy of the radio pair).

int g_auto_resize = 0;

void show_auto_resize(void* d) {
  check_dlg_button(d, 124, g_auto_resize == 0);
  check_dlg_button(d, 126, g_auto_resize == 1);
}

// ---------------------------------------------------------------------------------------
// 207: the state at start-up (working copies of the seven flags).

constexpr std::array<int, 7> kInitialIds = {209, 210, 213, 211, 214, 215, 212};
std::array<int, 7> g_initial{};

std::array<int*, 7> initial_fields() {
  return {&SaveSettings.display,           &SaveSettings.view_p,
          &SaveSettings.view_t,            &SaveSettings.work_colors_saved,
          &SaveSettings.tool_colors_saved, &SaveSettings.line_colors_saved,
          &SaveSettings.background_saved};
}

// ---------------------------------------------------------------------------------------
// 139: the pitches.

void pitch_notes(void* d) {
  const bool japanese = !AppState.english_ui;
  set_dlg_item_text(d, 1175, japanese && DefineSettings.work_pitch_auto ? kProvisional : "");
  set_dlg_item_text(d, 1176,
                    japanese && DefineSettings.work_pitch_auto && DefineSettings.move_pitch_auto
                        ? kProvisional
                        : "");
}

void recompute_move_pitch(void* d) {
  set_item_double(d, 141, "%5.3f", get_item_double(d, 140) * get_item_double(d, 1174));
}

// ---------------------------------------------------------------------------------------
// 227: the optimised output (a working copy of six fields).

struct OptimizeCopy {
  int opt_cut = 0, opt_aircut = 0, cut_data = 0, opt_nc = 0;
  int cut_data_name_mode = 0, opt_nc_name_mode = 0;
};
OptimizeCopy g_opt;

constexpr int kCutIds[] = {1060, 1061, 1062};         // values 0, 1, 2
constexpr int kAircutIds[] = {1055, 1054, 1057, 1056};  // values 0, 1, 2, 3
constexpr int kCutDataIds[] = {1067, 1068, 1069, 1073, 1074};
constexpr int kOptNcIds[] = {1070, 1071, 1072};
// What switching the optimised NC off greys, and switching it on enables again.
constexpr int kOptNcDependents[] = {1067, 1262, 1261, 1056, 1258, 1260, 1060,
                                    1061, 1062, 1055, 1054, 1057};

void show_optimize_marks(void* d) {
  for (int v = 0; v < 3; ++v) check_dlg_button(d, kCutIds[v], g_opt.opt_cut == v);
  for (int v = 0; v < 4; ++v) check_dlg_button(d, kAircutIds[v], g_opt.opt_aircut == v);
  for (int v = 0; v < 5; ++v) check_dlg_button(d, kCutDataIds[v], g_opt.cut_data == v);
  for (int v = 0; v < 3; ++v) check_dlg_button(d, kOptNcIds[v], g_opt.opt_nc == v);
  check_dlg_button(d, 1259, g_opt.cut_data_name_mode == 1);
  check_dlg_button(d, 1260, g_opt.opt_nc_name_mode == 1);
}

void show_cut_data_name(void* d) {
  set_dlg_item_text(d, 1257, make_cut_data_name(g_opt.cut_data_name_mode, g_opt.cut_data));
}
void show_opt_nc_name(void* d) {
  set_dlg_item_text(d, 1258, make_opt_nc_name(g_opt.opt_nc_name_mode));
}

void enable_cut_data_items(void* d, int on) {
  enable_item(d, 1070, on);
  enable_item(d, 1257, on);
  enable_item(d, 1259, on);
}
void enable_opt_nc_items(void* d, int on) {
  for (int id : kOptNcDependents) enable_item(d, id, on);
}

int index_of(const int* ids, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (ids[i] == id) return i;
  return -1;
}

}  // namespace

void register_settings_dialog_templates() {
  for (const DialogTemplate& t : settings_dialog_templates())
    if (!find_dialog_template(t.id)) register_dialog_template(t);
}

intptr_t auto_resize_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Resize Work by Resizing Window",
                {{123, "Auto Resize Work"}, {124, "No(&N)"}, {126, "Yes(&Y)"}});
    set_window_topmost(d, 1);
    g_auto_resize = DefineSettings.update ? 1 : 0;
    show_auto_resize(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 124: g_auto_resize = 0; break;
    case 126: g_auto_resize = 1; break;
    case IDOK:
      DefineSettings.update = g_auto_resize;
      end_dialog(d, 1);
      return 1;
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
  show_auto_resize(d);
  return 1;
}

intptr_t expand_rate_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_texts(d, "Expand Rate", {{1198, "Expand Rate :"}});
    set_window_topmost(d, 1);
    set_item_double(d, 164, "%4.2f", DefineSettings.expand_rate);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wparam) == IDOK) {
    // Zooming out divides by the rate: a rate not above 0 is not taken.
    const double rate = get_item_double(d, 164);
    if (rate > 0.0) DefineSettings.expand_rate = rate;
    end_dialog(d, 1);
    return 1;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t hand_tool_params_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                      intptr_t) {
  float* const fields[] = {&HandToolParams.welding_height, &HandToolParams.welding_width,
                           &HandToolParams.grinder_depth,  &HandToolParams.grinder_width,
                           &HandToolParams.paper_depth,    &HandToolParams.paper_width,
                           &HandToolParams.brush_width,    &HandToolParams.spatula_width};
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Tool Parameter",
                {{1216, "Welding Height(&Y):"}, {1217, "Welding Depth(&U):"},
                 {1218, "Grinder Depth(&G):"}, {1219, "Grinder Width(&I):"},
                 {1220, "Sander Depth(&F):"}, {1221, "Sander Width(&E):"},
                 {1222, "Brush Width(&K):"}, {1223, "Hera Width(&R):"}});
    set_window_topmost(d, 1);
    for (int i = 0; i < 8; ++i) set_item_double(d, 129 + i, "%4.2f", *fields[i]);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wparam) == IDOK) {
    // The eight within range before any is taken.
    static const char* const kNames[][2] = {
        {"Welding Height", "溶接盛り高さ"}, {"Welding Depth", "溶接盛り幅"},
        {"Grinder Depth", "グラインダー深さ"}, {"Grinder Width", "グラインダー幅"},
        {"Sander Depth", "ペーパー深さ"},    {"Sander Width", "ペーパー幅"},
        {"Brush Width", "ブラシ幅"},         {"Hera Width", "ヘラ幅"}};
    double v[8];
    for (int i = 0; i < 8; ++i)
      if (!get_item_in_range(d, 129 + i, kLengthRange, kNames[i][0], kNames[i][1], v[i]))
        return 1;
    for (int i = 0; i < 8; ++i) *fields[i] = float(v[i]);
    end_dialog(d, 1);
    return 1;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t initial_condition_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                       intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Initial Condition",
                {{1200, "Window"}, {209, "Position and Size"}, {210, "Command Menu"},
                 {213, "Tool Dialog"}, {1201, "Save Color"}, {211, "Work Color"},
                 {214, "Tool Color"}, {215, "Line Color"}, {212, "Background"}});
    set_window_topmost(d, 1);
    const auto f = initial_fields();
    for (size_t i = 0; i < f.size(); ++i) {
      g_initial[i] = *f[i];
      check_dlg_button(d, kInitialIds[i], g_initial[i] != 0);
    }
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (size_t i = 0; i < kInitialIds.size(); ++i)
    if (kInitialIds[i] == id) {
      g_initial[i] = g_initial[i] ? 0 : 1;
      check_dlg_button(d, id, g_initial[i]);
      return 1;
    }
  if (id == IDOK) {
    const auto f = initial_fields();
    for (size_t i = 0; i < f.size(); ++i) *f[i] = g_initial[i];
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t pitch_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  DefineSettingsRecord& s = DefineSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Setting of Pitch",
                {{1236, "Work Pitch(&D) :"}, {1171, "Auto Setting(&W)"},
                 {1238, "( Maximum(&N) :"}, {1240, "Under ,"}, {1241, "Minimum Pitch(&E) :"},
                 {1237, "Moving Pitch(&T) :"}, {1173, "Auto Setting(&M)"},
                 {1239, "( Rate per Work Pitch(&R) :"}});
    set_window_topmost(d, 1);
    set_item_double(d, 140, "%5.3f", s.work_pitch);
    set_item_double(d, 142, "%5.3f", s.minimum_work_pitch);
    set_item_double(d, 141, "%5.3f", s.move_pitch);
    set_item_double(d, 1174, "%5.3f", s.move_pitch_factor);
    set_item_double(d, 1172, "%10d", s.work_node_limit);
    check_dlg_button(d, 1171, s.work_pitch_auto != 0);
    check_dlg_button(d, 1173, s.move_pitch_auto != 0);
    enable_item(d, 140, !s.work_pitch_auto);
    enable_item(d, 1172, s.work_pitch_auto != 0);
    enable_item(d, 142, s.work_pitch_auto != 0);
    enable_item(d, 141, !s.move_pitch_auto);
    enable_item(d, 1174, s.move_pitch_auto != 0);
    pitch_notes(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  switch (id) {
    case 1171:
      // The automatic switches act at once, also when the dialog is cancelled.
      s.work_pitch_auto = s.work_pitch_auto ? 0 : 1;
      check_dlg_button(d, 1171, s.work_pitch_auto);
      enable_item(d, 140, !s.work_pitch_auto);
      enable_item(d, 1172, s.work_pitch_auto);
      enable_item(d, 142, s.work_pitch_auto);
      pitch_notes(d);
      return 1;
    case 1173:
      s.move_pitch_auto = s.move_pitch_auto ? 0 : 1;
      check_dlg_button(d, 1173, s.move_pitch_auto);
      enable_item(d, 141, !s.move_pitch_auto);
      enable_item(d, 1174, s.move_pitch_auto);
      pitch_notes(d);
      if (s.move_pitch_auto) recompute_move_pitch(d);
      return 1;
    case 140:
    case 1174:
      if (s.move_pitch_auto) recompute_move_pitch(d);
      return 1;
    case IDOK: {
      const double work = get_item_double(d, 140);
      const double move = get_item_double(d, 141);
      const double minimum = get_item_double(d, 142);
      const double ratio = get_item_double(d, 1174);
      const int limit = parse_int(get_dlg_item_text(d, 1172, kFieldReadChars).c_str());
      if (!(work > 0.0 && move >= 0.0)) {
        if (AppState.english_ui)
          message_box_owned(d, "The pitch is 0.0 or less.", "Warning", MB_OK | MB_TOPMOST);
        else
          message_box_owned(d, "ピッチが0.0以下になっています。", "警告", MB_OK | MB_TOPMOST);
        return 1;
      }
      // Each field the user can type in within its range (a move pitch or a minimum of 0
      // means none): the fixed pitches, or the minimum and the rate of the automatic ones.
      auto refused = [d](bool typed, double v, bool none_allowed, const char* en,
                         const char* ja) {
        if (!typed || (none_allowed && v <= 0.0) || value_in_range(v, kPitchRange))
          return false;
        show_range_refusal(d, kPitchRange, en, ja);
        return true;
      };
      const bool work_auto = s.work_pitch_auto != 0, move_auto = s.move_pitch_auto != 0;
      if (refused(!work_auto, work, false, "Work Pitch", "被切削材の精度") ||
          refused(!move_auto, move, true, "Moving Pitch", "移動ピッチ") ||
          refused(work_auto, minimum, true, "Minimum Pitch", "最小ピッチ") ||
          refused(move_auto, ratio, false, "Rate per Work Pitch", "被切削材ピッチに対する比率"))
        return 1;
      s.work_pitch = work;
      s.move_pitch = move;
      s.minimum_work_pitch = minimum;
      // The rate is kept in single precision: one outside the range stays as it was.
      if (ratio == 0.0 || value_in_range(ratio, kPitchRange))
        s.move_pitch_factor = double(float(ratio));
      s.work_node_limit = limit;
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
}

intptr_t optimize_nc_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    g_opt = {OptimizeSettings.opt_cut,          OptimizeSettings.opt_aircut,
             OptimizeSettings.cut_data,         OptimizeSettings.opt_nc,
             OptimizeSettings.cut_data_name_mode, OptimizeSettings.opt_nc_name_mode};
    if (AppState.english_ui)
      set_texts(d, "Optimize NC-Data",
                {{1231, "Cut Path"}, {1060, "Not Change"}, {1061, "Optimize F"},
                 {1062, "Escape(Special usage)"}, {1232, "Aircut Path"},
                 {1055, "Not Change"}, {1054, "Escape"}, {1057, "Max Optimize F"},
                 {1056, "Max Machine F"}, {1233, "Cut-Data"}, {1067, "No"},
                 {1068, "Output"}, {1069, "Output+Open"}, {1073, "Binary File"},
                 {1074, "Binary+Open"}, {1234, "Optimized NC-Data"}, {1070, "No"},
                 {1071, "Output"}, {1072, "Output+Open"}, {1259, "Auto Naming"},
                 {1260, "Auto Naming"}, {1262, "Escape-H"}, {IDOK, "GO(&G)"},
                 {IDCANCEL, "Cancel"}});
    show_cut_data_name(d);
    show_opt_nc_name(d);
    set_window_topmost(d, 1);
    show_optimize_marks(d);
    set_item_double(d, 1261, "%8.3f", OptimizeSettings.escape_height);
    if (g_opt.cut_data == 0) enable_cut_data_items(d, 0);
    if (g_opt.opt_nc == 0) enable_opt_nc_items(d, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == IDOK) {
    double escape = 0.0;
    if (!get_item_in_range(d, 1261, kLengthRange, "Escape-H", "回避高さ", escape)) return 1;
    OptimizeSettings.escape_height = float(escape);
    OptimizeSettings.opt_cut = g_opt.opt_cut;
    OptimizeSettings.opt_aircut = g_opt.opt_aircut;
    OptimizeSettings.cut_data = g_opt.cut_data;
    OptimizeSettings.opt_nc = g_opt.opt_nc;
    OptimizeSettings.cut_data_name_mode = g_opt.cut_data_name_mode;
    OptimizeSettings.opt_nc_name_mode = g_opt.opt_nc_name_mode;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  int v = -1;
  if ((v = index_of(kCutIds, 3, id)) >= 0) {
    g_opt.opt_cut = v;
  } else if ((v = index_of(kAircutIds, 4, id)) >= 0) {
    g_opt.opt_aircut = v;
  } else if ((v = index_of(kCutDataIds, 5, id)) >= 0) {
    g_opt.cut_data = v;
    if (v == 0) {
      enable_cut_data_items(d, 0);
    } else {
      show_cut_data_name(d);
      enable_cut_data_items(d, 1);
    }
  } else if ((v = index_of(kOptNcIds, 3, id)) >= 0) {
    g_opt.opt_nc = v;
    if (v == 0) {
      enable_opt_nc_items(d, 0);
    } else {
      enable_opt_nc_items(d, 1);
      show_opt_nc_name(d);
    }
  } else if (id == 1259) {
    g_opt.cut_data_name_mode = g_opt.cut_data_name_mode ? 0 : 1;
    show_cut_data_name(d);
  } else if (id == 1260) {
    g_opt.opt_nc_name_mode = g_opt.opt_nc_name_mode ? 0 : 1;
    show_opt_nc_name(d);
  }
  // Every group shows exactly its value after each command, whatever a click set.
  show_optimize_marks(d);
  return 1;
}

int load_uxtheme() { return 0; }

void enable_dialog_theme(void*) {
  if (ThemeLibrary.state < 0) ThemeLibrary.state = load_uxtheme() ? 1 : 0;
}

