#include "app/work_dialogs.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "app/dialog_fields.h"
#include "app/value_ranges.h"
#include "config/tokens.h"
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

void register_templates() { register_work_dialog_templates(); }

void set_texts(void* d, const char* title,
               std::initializer_list<std::pair<int, const char*>> items) {
  set_window_title(d, title);
  for (const auto& [id, text] : items) set_dlg_item_text(d, id, text);
}

void enable_item(void* d, int id, int on) { enable_window(get_dlg_item(d, id), on); }

// ---------------------------------------------------------------------------------------
// 223: a working copy of the mode.

constexpr int kRotateIds[5] = {1040, 1041, 1042, 1038, 1039};  // modes 1 to 5
int g_rotate_mode = 1;

// ---------------------------------------------------------------------------------------
// 224: the shift fields and the position fields, only those of the mode enabled.

constexpr int kShiftIds[3] = {1045, 1046, 1047};
constexpr int kPositionIds[3] = {1048, 1050, 1049};
constexpr const char* kShiftNames[2][3] = {{"X-Move", "Y-Move", "Z-Move"},
                                           {"X-移動", "Y-移動", "Z-移動"}};
constexpr const char* kPositionNames[3] = {"MIN-X", "MIN-Y", "MIN-Z"};

void enable_move_fields(void* d) {
  const int mode = WorkEditSettings.move_mode;
  for (int i = 0; i < 3; ++i) {
    enable_item(d, kShiftIds[i], mode == 1);
    enable_item(d, kPositionIds[i], mode == 2);
  }
  check_dlg_button(d, 1043, mode == 1);
  check_dlg_button(d, 1044, mode == 2);
}

// ---------------------------------------------------------------------------------------
// 216: the four bounds as node indices (a bound at the work's edge is exactly that edge,
// never origin + k * p one ulp off it), the Z values and the flags.

struct BoundIds {
  int check, field, spin;
  bool x, is_max;
};
constexpr BoundIds kBounds[4] = {{1255, 1016, 1253, true, true},
                                 {1256, 1018, 1254, false, true},
                                 {1257, 1015, 1251, true, false},
                                 {1258, 1017, 1252, false, false}};

struct XyzCopy {
  int on[4] = {0, 0, 0, 0};
  int index[4] = {0, 0, 0, 0};  // XMAX, YMAX, XMIN, YMIN
  float z_cut = 0.0f, z_min = 0.0f;
  int cut_to_bottom = 0, bottom_to_min = 0;
};
XyzCopy g_xyz;

double origin_of(bool x) { return x ? WorkModel.origin_x : WorkModel.origin_y; }
double edge_of(bool x) { return x ? WorkModel.max_x : WorkModel.max_y; }
int last_of(bool x) { return x ? WorkModel.last_col : WorkModel.last_row; }

double value_of(int b) {
  const bool x = kBounds[b].x;
  const int k = g_xyz.index[b];
  if (k >= last_of(x)) return edge_of(x);
  return origin_of(x) + k * WorkModel.pitch;
}

void show_bound(void* d, int b) { set_item_double(d, kBounds[b].field, "%9.3f", value_of(b)); }

// The index of a typed value with the snapping rules: beyond the work its edge, closer than
// one pitch to the other bound one pitch from it, else the nearest node.
int snapped_index(int b, double v) {
  const bool x = kBounds[b].x, is_max = kBounds[b].is_max;
  const double p = WorkModel.pitch, origin = origin_of(x);
  const int last = last_of(x);
  const int other = g_xyz.index[is_max ? b + 2 : b - 2];
  if (is_max) {
    if (v > edge_of(x)) return last;
    if (v < origin + (other + 1) * p) return std::min(other + 1, last);
  } else {
    if (v < origin) return 0;
    if (v > origin + (other - 1) * p) return std::max(other - 1, 0);
  }
  const double k = std::trunc((v - origin) / p + 0.5);
  return k < 0.0 ? 0 : k > double(last) ? last : int(k);
}

void snap_bounds(void* d) {
  if (!(WorkModel.pitch > 0.0)) return;
  for (int b = 0; b < 4; ++b) {
    if (!g_xyz.on[b]) continue;
    const double typed = get_item_double(d, kBounds[b].field);
    const int k = snapped_index(b, typed);
    const bool moved = k != g_xyz.index[b];
    g_xyz.index[b] = k;
    if (moved || typed != value_of(b)) show_bound(d, b);
  }
}

void show_bound_state(void* d, int b) {
  check_dlg_button(d, kBounds[b].check, g_xyz.on[b]);
  enable_item(d, kBounds[b].field, g_xyz.on[b]);
  enable_item(d, kBounds[b].spin, g_xyz.on[b]);
}

void spin_bound(void* d, int b, int delta) {
  if (!g_xyz.on[b]) return;
  snap_bounds(d);
  const bool x = kBounds[b].x, is_max = kBounds[b].is_max;
  int& k = g_xyz.index[b];
  const int other = g_xyz.index[is_max ? b + 2 : b - 2];
  if (is_max) {
    if (delta > 0) {
      if (k >= last_of(x)) return show_cannot_enlarge(d);
      ++k;
    } else if (k - 1 > other) {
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
  show_bound(d, b);
}

// ---------------------------------------------------------------------------------------
// 219

constexpr int kPenButtons[7] = {1020, 1021, 1022, 1047, 1044, 1045, 1046};
constexpr int kPenSwatches[8] = {1030, 1031, 1032, 1040, 1041, 1042, 1043, 1029};

// The swatches in the pen colours 1 to 7 (and, with paint, 1029 in the paint colour).
void show_pen_swatches(void* d, bool paint) {
  for (int i = 0; i < 7; ++i) set_dlg_item_fill(d, kPenSwatches[i], int(ColorTable[size_t(1 + i)]));
  if (paint) set_dlg_item_fill(d, kPenSwatches[7], int(ColorTable[COLOR_RADIUS_INTERFERENCE]));
}

// ---------------------------------------------------------------------------------------
// 201: a working copy of the direction; the two flags at once.

int g_offset_direction = 1;

void show_offset_state(void* d) {
  const WorkEditSettingsRecord& e = WorkEditSettings;
  check_dlg_button(d, 204, g_offset_direction == 1);
  check_dlg_button(d, 205, g_offset_direction == 2);
  check_dlg_button(d, 207, g_offset_direction == 3);
  check_dlg_button(d, 1264, e.offset_only_paint);
  check_dlg_button(d, 1265, e.offset_obscure_boundary);
  enable_item(d, 1265, e.offset_only_paint && g_offset_direction != 2);
}

// ---------------------------------------------------------------------------------------
// 159: working copies of the direction and the three keep boxes.

ReverseSettingsRecord g_reverse;

// ---------------------------------------------------------------------------------------
// 235: a working copy of the axis; the centre field along the axis disabled.

constexpr int kRotaryCentreIds[3] = {1146, 1147, 1149};
int g_rotary_axis = 0;

void show_rotary_axis(void* d) {
  for (int a = 0; a < 3; ++a) {
    check_dlg_button(d, 1141 + a, g_rotary_axis == a);
    enable_item(d, kRotaryCentreIds[a], g_rotary_axis != a);
  }
}

// A work-model file (1) or a loader plug-in's file (6 and above) by the chosen name.
bool swing_without_z() {
  const std::string& name = CommandLineRequest.work_file;
  return ends_with_nocase(name, ".DMF") || ends_with_nocase(name, ".DMFZ") ||
         match_loader_plugin_slot(name) >= 0;
}

// ---------------------------------------------------------------------------------------
// 236: a working copy of the ten switches.

BlockSkipSwitchesRecord g_block_skip;

// ---------------------------------------------------------------------------------------
// 272: working copies of the target and the width.

constexpr int kEmphasisButtons[8] = {1020, 1021, 1022, 1047, 1044, 1045, 1046, 1025};
int g_emphasis_target = 1;

int emphasis_button(int target) {
  if (target == 99) return kEmphasisButtons[7];
  return target >= 1 && target <= 7 ? kEmphasisButtons[target - 1] : 0;
}

std::string g_volume_text;

}  // namespace

void register_work_dialog_templates() {
  for (const DialogTemplate& t : work_dialog_templates())
    if (!find_dialog_template(t.id)) register_dialog_template(t);
}

void show_cannot_enlarge(void* owner) {
  message_box_owned(owner, AppState.english_ui ? "It cannot enlarge." : "大きくすることは出来ません",
                    "QUARVE2000", MB_OK | MB_TOPMOST);
}

intptr_t rotate_mirror_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Rotation and Mirror", {{1038, "X-Mirror"}, {1039, "Y-Mirror"}});
    set_window_topmost(d, 1);
    g_rotate_mode = WorkEditSettings.rotate_mode;
    for (int m = 1; m <= 5; ++m) check_dlg_button(d, kRotateIds[m - 1], g_rotate_mode == m);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int m = 1; m <= 5; ++m)
    if (id == kRotateIds[m - 1]) {
      g_rotate_mode = m;
      return 1;
    }
  if (id == IDOK) {
    WorkEditSettings.rotate_mode = g_rotate_mode;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t move_work_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Move", {{1043, "Shift"}, {1044, "Position"}, {1300, "X-Move"},
                            {1301, "Y-Move"}, {1302, "Z-Move"}});
    set_window_topmost(d, 1);
    if (e.move_mode != 2) e.move_mode = 1;
    for (int i = 0; i < 3; ++i) set_item_double(d, kShiftIds[i], "%8.3f", e.shift[i]);
    set_item_double(d, 1048, "%8.3f", WorkModel.origin_x);
    set_item_double(d, 1050, "%8.3f", WorkModel.origin_y);
    set_item_double(d, 1049, "%8.3f", WorkModel.low_z);
    enable_move_fields(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 1043: e.move_mode = 1; enable_move_fields(d); return 1;
    case 1044: e.move_mode = 2; enable_move_fields(d); return 1;
    case IDOK: {
      // Every field of the mode within its range before any is taken.
      double v[3];
      for (int i = 0; i < 3; ++i) {
        const bool shift = e.move_mode == 1;
        const char* en = shift ? kShiftNames[0][i] : kPositionNames[i];
        const char* ja = shift ? kShiftNames[1][i] : kPositionNames[i];
        if (!get_item_in_range(d, shift ? kShiftIds[i] : kPositionIds[i], kLengthRange, en, ja,
                               v[i]))
          return 1;
      }
      for (int i = 0; i < 3; ++i) (e.move_mode == 1 ? e.shift : e.position)[i] = v[i];
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
}

intptr_t xyz_cut_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (AppState.english_ui)
        set_texts(d, "XYZ-Cut", {{1202, "Z-Cut VALUE"}, {1204, "Z-Min VALUE"},
                                 {1181, "Cut-Part to Bottom"}, {1182, "Bottom-Part to Minimum"}});
      set_window_topmost(d, 1);
      g_xyz = {};
      g_xyz.index[0] = WorkModel.last_col;
      g_xyz.index[1] = WorkModel.last_row;
      g_xyz.z_cut = float(WorkModel.top_z);
      g_xyz.z_min = float(WorkModel.bottom_z);
      set_item_double(d, 1014, "%12.5f", WorkModel.top_z);
      set_item_double(d, 1019, "%12.5f", WorkModel.bottom_z);
      check_dlg_button(d, 1181, 0);
      check_dlg_button(d, 1182, 0);
      for (int b = 0; b < 4; ++b) {
        show_bound(d, b);
        show_bound_state(d, b);
      }
      return 1;
    }
    case WM_PAINT:
    case WM_MOUSEMOVE: snap_bounds(d); return 0;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMUPDOWN*>(lparam);
      if (!n || n->hdr.code != UDN_DELTAPOS) return 0;
      for (int b = 0; b < 4; ++b)
        if (n->hdr.idFrom == uintptr_t(kBounds[b].spin)) {
          spin_bound(d, b, n->iDelta);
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
  if ((id == 1014 || id == 1019) && code == EN_CHANGE) {
    const double z = get_item_double(d, id);
    if (value_in_range(z, kLengthRange)) (id == 1014 ? g_xyz.z_cut : g_xyz.z_min) = float(z);
  }
  if (id == 1014 || id == 1019) return 1;
  if (id == 1181) g_xyz.cut_to_bottom = is_dlg_button_checked(d, 1181);
  if (id == 1182) g_xyz.bottom_to_min = is_dlg_button_checked(d, 1182);
  for (int b = 0; b < 4; ++b)
    if (id == kBounds[b].check) {
      g_xyz.on[b] = is_dlg_button_checked(d, id);
      if (!g_xyz.on[b]) {
        g_xyz.index[b] = kBounds[b].is_max ? last_of(kBounds[b].x) : 0;
        show_bound(d, b);
      }
      show_bound_state(d, b);
      return 1;
    }
  if (id == IDOK) {
    double z = 0.0;
    if (!get_item_in_range(d, 1014, kLengthRange, "Z-Cut VALUE", "Zカット値", z) ||
        !get_item_in_range(d, 1019, kLengthRange, "Z-Min VALUE", "Z最小値", z))
      return 1;
    snap_bounds(d);
    XyzCutSettingsRecord& x = XyzCutSettings;
    x.xmax = value_of(0);
    x.ymax = value_of(1);
    x.xmin = value_of(2);
    x.ymin = value_of(3);
    x.z_cut = g_xyz.z_cut;
    x.z_min = g_xyz.z_min;
    x.cut_to_bottom = g_xyz.cut_to_bottom;
    x.bottom_to_min = g_xyz.bottom_to_min;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return id == 1181 || id == 1182;
}

intptr_t clear_pen_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Clear Penki");
      const char* names[7] = {"Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)",
                              "Pen5(&5)", "Pen6(&6)", "Pen7(&7)"};
      for (int i = 0; i < 7; ++i) set_dlg_item_text(d, kPenButtons[i], names[i]);
      set_dlg_item_text(d, 1024, "Clear All(&A)");
    }
    set_window_topmost(d, 1);
    show_pen_swatches(d, false);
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
  if (id == 1024) {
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
  register_templates();
  return dialog_box(kDialogRotateMirror, owner, rotate_mirror_dialog_proc) == 1 ? 1 : 0;
}
int move_work_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogMoveWork, owner, move_work_dialog_proc) == 1 ? 1 : 0;
}
int xyz_cut_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogXyzCut, owner, xyz_cut_dialog_proc) == 1 ? 1 : 0;
}
int remove_pen_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogClearPen, owner, clear_pen_dialog_proc) == 1 ? 1 : 0;
}

intptr_t offset_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  WorkEditSettingsRecord& e = WorkEditSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Offset", {{203, "Offset Direction"}, {204, "Normal(&N)"},
                              {205, "Z-Axis(&Z)"}, {207, "Horizon(&H)"},
                              {1310, "Offset Value:"}, {1264, "Only Paint Part"},
                              {1265, "Obscure on Boundary"}, {IDOK, "GO(&G)"}});
    set_window_topmost(d, 1);
    const bool undo = DmfDataSettings.keep_undo_copy != 0;
    g_offset_direction = undo ? e.offset_direction : 2;
    enable_item(d, 204, undo);
    set_item_double(d, 206, "%8.3f", DefineSettings.offset_value);
    show_offset_state(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 204: g_offset_direction = 1; break;
    case 205: g_offset_direction = 2; break;
    case 207: g_offset_direction = 3; break;
    case 1264:
      e.offset_only_paint = is_dlg_button_checked(d, 1264);
      if (!e.offset_only_paint) e.offset_obscure_boundary = 0;
      break;
    case 1265: e.offset_obscure_boundary = is_dlg_button_checked(d, 1265); break;
    case IDOK: {
      double value = 0.0;
      if (!get_item_in_range(d, 206, kLengthRange, "Offset Value", "オフセット量", value))
        return 1;
      e.offset_direction = g_offset_direction;
      DefineSettings.offset_value = float(value);
      end_dialog(d, 1);
      return 1;
    }
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
  show_offset_state(d);
  return 1;
}

intptr_t reverse_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Reverse Setting", {{160, "Direction"}, {1330, "Keep penki"},
                                       {1331, "Keep pen color"}, {1332, "Keep cut-direction"},
                                       {IDOK, "GO(&G)"}});
    set_window_topmost(d, 1);
    g_reverse = ReverseSettings;
    check_dlg_button(d, 161, g_reverse.direction != 2);
    check_dlg_button(d, 162, g_reverse.direction == 2);
    check_dlg_button(d, 1330, g_reverse.keep_paint);
    check_dlg_button(d, 1331, g_reverse.keep_pen);
    check_dlg_button(d, 1332, g_reverse.keep_direction);
    // An STL file has no cell bytes to keep.
    const bool stl = ends_with_nocase(CommandLineRequest.work_file, ".STL");
    for (int id : {1330, 1331, 1332}) enable_item(d, id, !stl);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case 161: g_reverse.direction = 1; return 1;
    case 162: g_reverse.direction = 2; return 1;
    case 1330: g_reverse.keep_paint = is_dlg_button_checked(d, 1330); return 1;
    case 1331: g_reverse.keep_pen = is_dlg_button_checked(d, 1331); return 1;
    case 1332: g_reverse.keep_direction = is_dlg_button_checked(d, 1332); return 1;
    case IDOK:
      ReverseSettings = g_reverse;
      end_dialog(d, 1);
      return 1;
    case IDCANCEL: end_dialog(d, 0); return 1;
    default: return 0;
  }
}

int work_offset_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogOffset, owner, offset_dialog_proc) == 1 ? 1 : 0;
}
int reverse_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogReverse, owner, reverse_dialog_proc) == 1 ? 1 : 0;
}

intptr_t rotary_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Rotary Method", {{1209, "Axis(&A)"}, {1210, "Center"}, {1211, "Angle(&D)"},
                                     {1212, "Deg)"}, {IDOK, "GO(&O)"}});
    set_window_topmost(d, 1);
    g_rotary_axis = RotarySettings.axis;
    if (g_rotary_axis < 0 || g_rotary_axis > 2) g_rotary_axis = 0;
    if (swing_without_z()) {
      show_window(get_dlg_item(d, 1143), SW_HIDE);
      if (g_rotary_axis == 2) g_rotary_axis = 0;
    }
    for (int a = 0; a < 3; ++a)
      set_item_double(d, kRotaryCentreIds[a], "%8.3f", RotarySettings.centre[a]);
    set_item_double(d, 1148, "%8.3f", RotarySettings.angle);
    show_rotary_axis(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id >= 1141 && id <= 1143) {
    g_rotary_axis = id - 1141;
    show_rotary_axis(d);
    return 1;
  }
  if (id == IDOK) {
    static const char* const kCentreNames[2][3] = {{"Center X", "Center Y", "Center Z"},
                                                   {"中心 X", "中心 Y", "中心 Z"}};
    double centre[3], angle = 0.0;
    for (int a = 0; a < 3; ++a)
      if (!get_item_in_range(d, kRotaryCentreIds[a], kLengthRange, kCentreNames[0][a],
                             kCentreNames[1][a], centre[a]))
        return 1;
    if (!get_item_in_range(d, 1148, kSwingAngleRange, "Angle", "角度", angle)) return 1;
    RotarySettingsRecord& r = RotarySettings;
    r.axis = g_rotary_axis;
    for (int a = 0; a < 3; ++a) r.centre[a] = double(float(centre[a]));
    r.angle = double(float(angle));
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t block_skip_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_window_title(d, "Optional Block Skip");
    set_window_topmost(d, 1);
    g_block_skip = BlockSkipSwitches;
    for (int i = 0; i < 10; ++i) check_dlg_button(d, 1168 + i, g_block_skip.switch_on[size_t(i)]);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id >= 1168 && id <= 1177) {
    g_block_skip.switch_on[size_t(id - 1168)] = is_dlg_button_checked(d, id) ? 1 : 0;
    return 1;
  }
  if (id == IDOK) {
    // The any-set flag is set here, never cleared.
    BlockSkipSwitches.switch_on = g_block_skip.switch_on;
    for (uint8_t on : g_block_skip.switch_on)
      if (on) BlockSkipSwitches.any_set = 1;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t volume_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Cutting Volume", {{1206, "Volume:"}, {1207, "+ :Increase"},
                                      {1208, "- :Decrease"}});
    set_window_topmost(d, 1);
    set_dlg_item_text(d, 1036, g_volume_text.c_str());
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (id == IDOK || id == IDCANCEL) {
    end_dialog(d, id == IDOK ? 1 : 0);
    return 1;
  }
  return 0;
}

intptr_t emphasis_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) {
      set_window_title(d, "Emphasis Pen or Penki Color");
      const char* names[8] = {"Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)",
                              "Pen5(&5)", "Pen6(&6)", "Pen7(&7)", "Penki(&P)"};
      for (int i = 0; i < 8; ++i) set_dlg_item_text(d, kEmphasisButtons[i], names[i]);
      set_dlg_item_text(d, 1342, "Width : ");
    }
    set_window_topmost(d, 1);
    show_pen_swatches(d, true);
    g_emphasis_target = WorkEditSettings.emphasis_target;
    for (int b : kEmphasisButtons) check_dlg_button(d, b, b == emphasis_button(g_emphasis_target));
    set_item_double(d, 1341, "%8.3f", WorkEditSettings.emphasis_width);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int i = 0; i < 8; ++i)
    if (id == kEmphasisButtons[i]) {
      g_emphasis_target = i == 7 ? 99 : i + 1;
      for (int b : kEmphasisButtons) check_dlg_button(d, b, b == id);
      return 1;
    }
  if (id == IDOK) {
    double width = 0.0;
    if (!get_item_in_range(d, 1341, kLengthRange, "Width", "幅", width)) return 1;
    WorkEditSettings.emphasis_target = g_emphasis_target;
    WorkEditSettings.emphasis_width = width;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

int rotary_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogRotary, owner, rotary_dialog_proc) == 1 ? 1 : 0;
}
int removed_volume_dialog(void* owner, const std::string& text) {
  register_templates();
  g_volume_text = text;
  return dialog_box(kDialogRemovedVolume, owner, volume_dialog_proc) == 1 ? 1 : 0;
}
int emphasis_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogEmphasis, owner, emphasis_dialog_proc) == 1 ? 1 : 0;
}
