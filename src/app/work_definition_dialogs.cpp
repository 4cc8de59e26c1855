// Dialogs 148 (the work by two corners) and 275 (the work from the work-coordinate origin):
// their fields, and the pitch and control-point parts they share.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/dialog_fields.h"
#include "app/settings_dialogs.h"
#include "app/value_ranges.h"
#include "app/work_dialogs.h"
#include "engine/tool_profile.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_hand_tool.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "view/command_panel.h"

namespace {

constexpr int kPitchField = 140, kDetail = 1350, kControlPoint = 1245, kPointText = 1246;
constexpr int kControlPointModes[3] = {1242, 1243, 1244};

void enable_item(void* d, int id, int on) { enable_window(get_dlg_item(d, id), on); }

void set_texts(void* d, const char* title,
               std::initializer_list<std::pair<int, const char*>> items) {
  set_window_title(d, title);
  for (const auto& [id, text] : items) set_dlg_item_text(d, id, text);
}

std::string point_text(const char* format) {
  char text[160];
  std::snprintf(text, sizeof text, format, SpecifiedPoint[0], SpecifiedPoint[1],
                SpecifiedPoint[2]);
  return text;
}

void show_pitch(void* d) {
  set_item_double(d, kPitchField, "%5.3f", DefineSettings.work_pitch);
  enable_item(d, kPitchField, !DefineSettings.work_pitch_auto);
}

// The part both dialogs open with.
void init_shared(void* d) {
  if (AppState.english_ui) {
    const std::pair<int, const char*> texts[] = {
        {1234, "Pitch :"},        {kDetail, "Detail"},   {1241, "Initial Control Point(Saved)"},
        {1242, "XY-min,Z-max"},   {1243, "Current Position"}, {1244, "Specify"},
        {kControlPoint, "Control Point"}};
    for (const auto& [id, text] : texts) set_dlg_item_text(d, id, text);
  }
  show_pitch(d);
  for (int m = 0; m < 3; ++m)
    check_dlg_button(d, kControlPointModes[m], DefineSettings.new_control_point == m);
  set_dlg_item_text(d, kPointText, point_text("( %.3f, %.3f, %.3f )").c_str());
}

// "Control Point": dialog 155 on a copy; its OK takes the point and writes its INI line.
void choose_control_point(void* d) {
  ControlPointEdit = {SpecifiedPoint[0], SpecifiedPoint[1], SpecifiedPoint[2]};
  if (dialog_box(kDialogControlPoint, d, control_point_dialog_proc) != 1) return;
  SpecifiedPoint = {ControlPointEdit.x, ControlPointEdit.y, ControlPointEdit.z};
  const std::string text = point_text("(%.3f,%.3f,%.3f)");
  set_dlg_item_text(d, kPointText, text.c_str());
  if (!AppPaths.ini_path.empty())
    profile_write_string("Define", "SPECIFIED POINT", text, AppPaths.ini_path);
}

// "Detail": dialog 139. Its pitch becomes the work's only while there is no work (with a
// work it is taken when the work is defined again), and never while it is automatic.
void pitch_detail(void* d) {
  if (dialog_box(kDialogPitch, d, pitch_dialog_proc) == 1) {
    if (!DefineSettings.work_pitch_auto && WorkModel.state == 0) {
      WorkModel.pitch = DefineSettings.work_pitch;
      WorkModel.pitch_squared = WorkModel.pitch * WorkModel.pitch;
      set_current_tool(CurrentTool.number, 0, WorkModel.pitch);
    }
    show_pitch(d);
  }
  begin_screen_dc(AppWindows.main_window);
  draw_panel_button_cell(kPanelCellPitch);
  end_screen_dc(AppWindows.main_window);
}

// The pitch field on OK: a fixed pitch above 0 within its range (one not above 0 is refused
// after the dialog, by the definition itself); false after the refusal box.
bool read_pitch_field(void* d, double& pitch) {
  pitch = get_item_double(d, kPitchField);
  if (DefineSettings.work_pitch_auto || !(pitch > 0.0) || value_in_range(pitch, kPitchRange))
    return true;
  show_range_refusal(d, kPitchRange, "Pitch", "ピッチ");
  return false;
}

// The shared commands; true when id was one of them.
bool shared_command(void* d, int id) {
  for (int m = 0; m < 3; ++m)
    if (id == kControlPointModes[m]) {
      DefineSettings.new_control_point = m;
      return true;
    }
  if (id == kControlPoint) {
    choose_control_point(d);
    return true;
  }
  if (id == kDetail) {
    pitch_detail(d);
    return true;
  }
  return false;
}

constexpr int kCornerIds[6] = {142, 143, 144, 145, 146, 147};
constexpr const char* kCornerNames[6] = {"XMIN", "YMIN", "ZMIN", "XMAX", "YMAX", "ZMAX"};

// 275: the axis groups' first control; sides -1, 0, 1 are the three radio buttons after it,
// the length field base + 5, the low-side margin field (left, front, bottom) base + 7 and
// the high-side one base + 9. The low-side margin is the second slot of the axis's pair, as
// the INI line and the definition from the origin have it.
constexpr int kAxisBase[3] = {1353, 1363, 1373};
constexpr size_t kLowMargin = 1, kHighMargin = 0;
// Each axis's length, low-side margin and high-side margin, in the two languages.
constexpr const char* kOriginFieldNames[2][3][3] = {
    {{"X-Width", "Left Margin", "Right Margin"},
     {"Y-Width", "Front Margin", "Back Margin"},
     {"Z-Height", "Bottom Margin", "Top Margin"}},
    {{"X幅", "左余白", "右余白"}, {"Y幅", "手前余白", "奥余白"}, {"Z高さ", "下余白", "上余白"}}};
int g_sides[3] = {-1, -1, -1};

void show_sides(void* d) {
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) check_dlg_button(d, kAxisBase[a] + 1 + k, g_sides[a] == k - 1);
}

void register_templates() {
  register_settings_dialog_templates();
  register_work_dialog_templates();
}

}  // namespace

intptr_t define_work_2points_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui) set_window_title(d, "Define Work by 2-Points");
    set_window_topmost(d, 1);
    const WorkBoxRecord& b = WorkBox;
    const double corners[6] = {b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax};
    for (int i = 0; i < 6; ++i) set_item_double(d, kCornerIds[i], "%8.3f", corners[i]);
    init_shared(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  if (shared_command(d, id)) return 1;
  if (id == IDOK) {
    double v[6], pitch = 0.0;
    for (int i = 0; i < 6; ++i)
      if (!get_item_in_range(d, kCornerIds[i], kLengthRange, kCornerNames[i], kCornerNames[i],
                             v[i]))
        return 1;
    if (!read_pitch_field(d, pitch)) return 1;
    WorkBox = {v[0], v[1], v[2], v[3], v[4], v[5]};
    DefineSettings.work_pitch = pitch;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

intptr_t define_work_origin_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  DmfDataSettingsRecord& s = DmfDataSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Define Work by Origin Point",
                {{1353, "X Position and Width"}, {1354, "Left"}, {1355, "Center"},
                 {1356, "Right"}, {1357, "Width:"}, {1359, "Left Margin:"},
                 {1361, "Right Margin:"}, {1363, "Y Position and Width"}, {1364, "Front"},
                 {1365, "Center"}, {1366, "Back"}, {1367, "Width:"}, {1369, "Front Margin:"},
                 {1371, "Back Margin:"}, {1373, "Z Position and Height"}, {1374, "Bottom"},
                 {1375, "Center"}, {1376, "Top"}, {1377, "Height:"},
                 {1379, "Bottom Margin:"}, {1381, "Top Margin:"}});
    set_window_topmost(d, 1);
    for (int a = 0; a < 3; ++a) {
      const size_t k = size_t(a);
      g_sides[a] = s.initial_size2_side[k] < 0 ? -1 : s.initial_size2_side[k] > 0 ? 1 : 0;
      set_item_double(d, kAxisBase[a] + 5, "%8.3f", s.initial_size2_length[k]);
      set_item_double(d, kAxisBase[a] + 7, "%8.3f", s.initial_size2_offsets[k][kLowMargin]);
      set_item_double(d, kAxisBase[a] + 9, "%8.3f", s.initial_size2_offsets[k][kHighMargin]);
    }
    show_sides(d);
    init_shared(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int a = 0; a < 3; ++a)
    if (id > kAxisBase[a] && id <= kAxisBase[a] + 3) {
      g_sides[a] = id - kAxisBase[a] - 2;
      show_sides(d);
      return 1;
    }
  if (shared_command(d, id)) return 1;
  if (id == IDOK) {
    // Length, low-side and high-side margin of each axis, all within range before any is
    // taken.
    double v[3][3], pitch = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int f = 0; f < 3; ++f)
        if (!get_item_in_range(d, kAxisBase[a] + 5 + 2 * f, kLengthRange,
                               kOriginFieldNames[0][a][f], kOriginFieldNames[1][a][f], v[a][f]))
          return 1;
    if (!read_pitch_field(d, pitch)) return 1;
    for (int a = 0; a < 3; ++a) {
      const size_t k = size_t(a);
      s.initial_size2_side[k] = g_sides[a];
      s.initial_size2_length[k] = v[a][0];
      s.initial_size2_offsets[k][kLowMargin] = v[a][1];
      s.initial_size2_offsets[k][kHighMargin] = v[a][2];
    }
    DefineSettings.work_pitch = pitch;
    end_dialog(d, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    end_dialog(d, 0);
    return 1;
  }
  return 0;
}

int define_work_2points_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogDefineTwoPoints, owner, define_work_2points_dialog_proc) == 1 ? 1 : 0;
}

int define_work_origin_dialog(void* owner) {
  register_templates();
  return dialog_box(kDialogDefineFromOrigin, owner, define_work_origin_dialog_proc) == 1 ? 1 : 0;
}
