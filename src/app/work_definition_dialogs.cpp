// The work definitions by two corners and from the work-coordinate origin: their fields,
// and the pitch and control-point parts they share.
#include <cstdio>
#include <string>
#include <utility>

#include "app/dialog_fields.h"
#include "app/dialog_procedures.h"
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

constexpr int kControlPointModes[3] = {kDefineWorkPointLowest, kDefineWorkPointCurrent,
                                       kDefineWorkPointSpecified};

std::string point_text(const char* format) {
  char text[160];
  std::snprintf(text, sizeof text, format, SpecifiedPoint[0], SpecifiedPoint[1],
                SpecifiedPoint[2]);
  return text;
}

void show_pitch(void* d) {
  set_item_double(d, kDefineWorkPitch, "%5.3f", DefineSettings.work_pitch);
  enable_item(d, kDefineWorkPitch, !DefineSettings.work_pitch_auto);
}

// The part both dialogs open with.
void init_shared(void* d) {
  if (AppState.english_ui) {
    const std::pair<int, const char*> texts[] = {
        {kDefineWorkPitchLabel, "Pitch :"},
        {kDefineWorkDetail, "Detail"},
        {kDefineWorkPointGroup, "Initial Control Point(Saved)"},
        {kDefineWorkPointLowest, "XY-min,Z-max"},
        {kDefineWorkPointCurrent, "Current Position"},
        {kDefineWorkPointSpecified, "Specify"},
        {kDefineWorkPointButton, "Control Point"}};
    for (const auto& [id, text] : texts) set_dlg_item_text(d, id, text);
  }
  show_pitch(d);
  for (int m = 0; m < 3; ++m)
    check_dlg_button(d, kControlPointModes[m], DefineSettings.new_control_point == m);
  set_dlg_item_text(d, kDefineWorkPointText, point_text("( %.3f, %.3f, %.3f )").c_str());
}

// "Control Point": the control point dialog on a copy; its OK takes the point and writes
// its INI line.
void choose_control_point(void* d) {
  ControlPointEdit = {SpecifiedPoint[0], SpecifiedPoint[1], SpecifiedPoint[2]};
  if (!run_modal_dialog(kDialogControlPoint, d, control_point_dialog_proc)) return;
  SpecifiedPoint = {ControlPointEdit.x, ControlPointEdit.y, ControlPointEdit.z};
  const std::string text = point_text("(%.3f,%.3f,%.3f)");
  set_dlg_item_text(d, kDefineWorkPointText, text.c_str());
  if (!AppPaths.ini_path.empty())
    profile_write_string("Define", "SPECIFIED POINT", text, AppPaths.ini_path);
}

// "Detail": the pitch dialog. Its pitch becomes the work's only while there is no work
// (with a work it is taken when the work is defined again), and never while it is
// automatic.
void pitch_detail(void* d) {
  if (run_modal_dialog(kDialogPitch, d, pitch_dialog_proc)) {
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
  pitch = get_item_double(d, kDefineWorkPitch);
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
  if (id == kDefineWorkPointButton) {
    choose_control_point(d);
    return true;
  }
  if (id == kDefineWorkDetail) {
    pitch_detail(d);
    return true;
  }
  return false;
}

constexpr int kCornerIds[6] = {kTwoPointsXmin, kTwoPointsYmin, kTwoPointsZmin,
                               kTwoPointsXmax, kTwoPointsYmax, kTwoPointsZmax};
constexpr const char* kCornerNames[6] = {"XMIN", "YMIN", "ZMIN", "XMAX", "YMAX", "ZMAX"};

// From the origin: sides -1, 0, 1 are each axis group's three radio buttons
// (kOriginAxes). The low-side margin (left, front, bottom) is the second slot of the axis's
// pair, as the INI line and the definition from the origin have it.
constexpr size_t kLowMargin = 1, kHighMargin = 0;
// Each axis's length, low-side margin and high-side margin, in the two languages.
constexpr const char* kOriginFieldNames[2][3][3] = {
    {{"X-Width", "Left Margin", "Right Margin"},
     {"Y-Width", "Front Margin", "Back Margin"},
     {"Z-Height", "Bottom Margin", "Top Margin"}},
    {{"X幅", "左余白", "右余白"}, {"Y幅", "手前余白", "奥余白"}, {"Z高さ", "下余白", "上余白"}}};
struct SidesCopy {
  int sides[3] = {-1, -1, -1};
};

void show_sides(void* d, const SidesCopy& c) {
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) check_dlg_button(d, kOriginAxes[a].sides[k], c.sides[a] == k - 1);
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
  return ok_or_cancel(d, id, [&] {
    double v[6], pitch = 0.0;
    for (int i = 0; i < 6; ++i)
      if (!get_item_in_range(d, kCornerIds[i], kLengthRange, kCornerNames[i], kCornerNames[i],
                             v[i]))
        return false;
    if (!read_pitch_field(d, pitch)) return false;
    WorkBox = {v[0], v[1], v[2], v[3], v[4], v[5]};
    DefineSettings.work_pitch = pitch;
    return true;
  });
}

intptr_t define_work_origin_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t) {
  SidesCopy* c = dialog_copy<SidesCopy>(d, message);
  if (!c) return 0;
  DmfDataSettingsRecord& s = DmfDataSettings;
  if (message == WM_INITDIALOG) {
    if (AppState.english_ui)
      set_texts(d, "Define Work by Origin Point",
                {{kOriginXGroup, "X Position and Width"},
                 {kOriginXLeft, "Left"},
                 {kOriginXCentre, "Center"},
                 {kOriginXRight, "Right"},
                 {kOriginXWidthLabel, "Width:"},
                 {kOriginLeftMarginLabel, "Left Margin:"},
                 {kOriginRightMarginLabel, "Right Margin:"},
                 {kOriginYGroup, "Y Position and Width"},
                 {kOriginYFront, "Front"},
                 {kOriginYCentre, "Center"},
                 {kOriginYBack, "Back"},
                 {kOriginYWidthLabel, "Width:"},
                 {kOriginFrontMarginLabel, "Front Margin:"},
                 {kOriginBackMarginLabel, "Back Margin:"},
                 {kOriginZGroup, "Z Position and Height"},
                 {kOriginZBottom, "Bottom"},
                 {kOriginZCentre, "Center"},
                 {kOriginZTop, "Top"},
                 {kOriginZHeightLabel, "Height:"},
                 {kOriginBottomMarginLabel, "Bottom Margin:"},
                 {kOriginTopMarginLabel, "Top Margin:"}});
    set_window_topmost(d, 1);
    for (int a = 0; a < 3; ++a) {
      const size_t k = size_t(a);
      const OriginAxisControls& axis = kOriginAxes[a];
      c->sides[a] = s.initial_size2_side[k] < 0 ? -1 : s.initial_size2_side[k] > 0 ? 1 : 0;
      set_item_double(d, axis.length, "%8.3f", s.initial_size2_length[k]);
      set_item_double(d, axis.low_margin, "%8.3f", s.initial_size2_offsets[k][kLowMargin]);
      set_item_double(d, axis.high_margin, "%8.3f", s.initial_size2_offsets[k][kHighMargin]);
    }
    show_sides(d, *c);
    init_shared(d);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k)
      if (id == kOriginAxes[a].sides[k]) {
        c->sides[a] = k - 1;
        show_sides(d, *c);
        return 1;
      }
  if (shared_command(d, id)) return 1;
  return ok_or_cancel(d, id, [&] {
    // Length, low-side and high-side margin of each axis, all within range before any is
    // taken.
    double v[3][3], pitch = 0.0;
    for (int a = 0; a < 3; ++a) {
      const OriginAxisControls& axis = kOriginAxes[a];
      const int fields[3] = {axis.length, axis.low_margin, axis.high_margin};
      for (int f = 0; f < 3; ++f)
        if (!get_item_in_range(d, fields[f], kLengthRange, kOriginFieldNames[0][a][f],
                               kOriginFieldNames[1][a][f], v[a][f]))
          return false;
    }
    if (!read_pitch_field(d, pitch)) return false;
    for (int a = 0; a < 3; ++a) {
      const size_t k = size_t(a);
      s.initial_size2_side[k] = c->sides[a];
      s.initial_size2_length[k] = v[a][0];
      s.initial_size2_offsets[k][kLowMargin] = v[a][1];
      s.initial_size2_offsets[k][kHighMargin] = v[a][2];
    }
    DefineSettings.work_pitch = pitch;
    return true;
  });
}

int define_work_2points_dialog(void* owner) {
  return run_modal_dialog(kDialogDefineTwoPoints, owner, define_work_2points_dialog_proc);
}

int define_work_origin_dialog(void* owner) {
  return run_modal_dialog(kDialogDefineFromOrigin, owner, define_work_origin_dialog_proc);
}
