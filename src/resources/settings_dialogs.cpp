// The templates of the settings dialogs: the display and option dialogs, the optimised
// output, the control point, the control basis point note, the tool offsets and the work
// coordinates. The procedures set the English texts themselves.
#include "resources/settings_dialogs.h"

#include "resources/dialog_builder.h"

namespace {

using Builder = DialogBuilder;

// Builds the ten settings dialogs as data, each in its own function that chains calls on a
// DialogBuilder and returns the finished template. The getter at the end collects them once, and
// program_dialog_template searches that list. Positions and sizes are in dialog units, and
// controls are stored in the order they are added, which also decides the radio groups. Repeated
// rows are made in loops that add the row number to a first id, so the ids behind each such name
// must be consecutive.
DialogTemplate auto_resize() {
  Builder b(kDialogAutoResize, "画面サイズ変更時のサイズ調整", 170, 70);
  b.add(CONTROL_GROUPBOX, kAutoResizeGroup, "ワークのサイズ自動調整", 7, 7, 156, 30)
      .add(CONTROL_RADIO, kAutoResizeNo, "しない(&N)", 20, 19, 60, 10, DC_GROUP)
      .add(CONTROL_RADIO, kAutoResizeYes, "する(&Y)", 90, 19, 60, 10)
      .ok_cancel(7, 48);
  return b.t;
}

DialogTemplate expand_rate() {
  Builder b(kDialogExpandRate, "拡大縮小率", 150, 52);
  // A label is 10 high and a field 12, so a label placed 2 units lower ends level with its field:
  // 9 + 10 and 7 + 12 are both 19. Other dialogs here use the same offset.
  b.label(kExpandRateLabel, "拡大縮小率 :", 7, 9, 60)
      .edit(kExpandRateField, 70, 7, 50)
      .ok_cancel(7, 30);
  return b.t;
}

DialogTemplate hand_tool_params() {
  Builder b(kDialogHandToolParams, "道具パラメータ設定", 230, 150);
  // The order of the texts must match the order of the label and field ids, because the loop pairs
  // them by index alone. The letters after "&" differ from one another, which keeps each shortcut
  // unambiguous.
  static const char* const kLabels[] = {
      "溶接盛り高さ    [WELDING(HEIGHT)] (&Y)：", "溶接盛り幅      [WELDING(WIDTH)] (&U)：",
      "グラインダー深さ [GRINDER(DEPTH)] (&G)：", "グラインダー幅   [GRINDER(WIDTH)] (&I)：",
      "ペーパー深さ     [PAPER(DEPTH)] (&F)：",   "ペーパー幅       [PAPER(WIDTH)] (&E)：",
      "ブラシ幅         [BRUSH(WIDTH)] (&K)：",   "ヘラ幅           [HERA(WIDTH)] (&R)："};
  for (int i = 0; i < 8; ++i) {
    // Each label is added right before its field, since in a Windows dialog a label's shortcut
    // moves the focus to the control that follows. The last row, i = 7, has its field at y 105 and
    // ends at 117, above the buttons at 128.
    b.label(kHandToolLabelFirst + i, kLabels[i], 7, 9 + 14 * i, 160);
    b.edit(kHandToolFieldFirst + i, 170, 7 + 14 * i, 50);
  }
  b.ok_cancel(7, 128);
  return b.t;
}

DialogTemplate initial_condition() {
  Builder b(kDialogInitialCondition, "起動時の状態設定", 200, 150);
  // The first box ends at 7 + 50 = 57 and the second starts at 61, so another check box in the
  // first one means moving everything below it.
  b.add(CONTROL_GROUPBOX, kInitialWindowGroup, "ウィンドウ", 7, 7, 186, 50)
      .add(CONTROL_CHECKBOX, kInitialPlacement, "前回のウィンドウ位置とサイズを反映", 15, 18, 170,
           10)
      .add(CONTROL_CHECKBOX, kInitialCommandMenu, "コマンドメニューを表示", 15, 30, 170, 10)
      .add(CONTROL_CHECKBOX, kInitialToolDisplay, "工具表示ダイアログを表示", 15, 42, 170, 10)
      .add(CONTROL_GROUPBOX, kInitialColorGroup, "色の保存", 7, 61, 186, 62)
      .add(CONTROL_CHECKBOX, kInitialWorkColors, "被切削材関連色", 15, 72, 170, 10)
      .add(CONTROL_CHECKBOX, kInitialToolColors, "工具関連色", 15, 84, 170, 10)
      .add(CONTROL_CHECKBOX, kInitialLineColors, "線表示関連色", 15, 96, 170, 10)
      .add(CONTROL_CHECKBOX, kInitialBackground, "背景色", 15, 108, 170, 10)
      .ok_cancel(7, 130);
  return b.t;
}

DialogTemplate pitch() {
  Builder b(kDialogPitch, "ピッチ（精度）の設定", 302, 110);
  // The two notes beside the fields start without text; they only reserve a place and an id for
  // it.
  b.label(kPitchWorkLabel, "被切削材の精度(&D) :", 7, 9, 80)
      .edit(kPitchWork, 90, 7, 50)
      .label(kPitchWorkNote, "", 143, 9, 25)
      .add(CONTROL_CHECKBOX, kPitchWorkAuto, "自動設定(&W)", 170, 8, 70, 10)
      .label(kPitchNodeLimitLabel, "( 最大節点数(&N) :", 20, 25, 80)
      .edit(kPitchNodeLimit, 100, 23, 60)
      .label(kPitchNodeLimitTail, "以下 ,", 163, 25, 30)
      .label(kPitchMinimumLabel, "最小ピッチ(&E) :", 195, 25, 64)
      .edit(kPitchMinimum, 260, 23, 35)
      .label(kPitchMoveLabel, "移動ピッチ(&T) :", 7, 47, 80)
      .edit(kPitchMove, 90, 45, 50)
      .label(kPitchMoveNote, "", 143, 47, 25)
      .add(CONTROL_CHECKBOX, kPitchMoveAuto, "自動設定(&M)", 170, 46, 70, 10)
      .label(kPitchRateLabel, "( 被切削材ピッチに対する比率(&R) :", 20, 63, 130)
      .edit(kPitchRate, 150, 61, 50)
      .ok_cancel(7, 88);
  return b.t;
}

DialogTemplate optimize_nc() {
  Builder b(kDialogOptimizeNc, "最適化NCデータ出力", 330, 190);
  // There are four independent choices, and the first radio button of each carries DC_GROUP. The
  // binary choices stand in a second column at x 245 but belong to the same group as the buttons
  // at x 173, because the order of adding counts and not the place. The label or group box added
  // after a run ends it, so a new radio button must go inside its run.
  b.add(CONTROL_GROUPBOX, kOptCutGroup, "切削パス", 7, 7, 150, 50)
      .add(CONTROL_RADIO, kOptCutAsIs, "そのまま", 15, 18, 130, 10, DC_GROUP)
      .add(CONTROL_RADIO, kOptCutFeed, "送り速度（Ｆ値）を最適化", 15, 30, 130, 10)
      .add(CONTROL_RADIO, kOptCutEscape, "逃げ動作に変換(特殊用途)", 15, 42, 130, 10)
      .add(CONTROL_GROUPBOX, kOptAircutGroup, "空切削パス", 7, 61, 150, 62)
      .add(CONTROL_RADIO, kOptAircutAsIs, "そのまま", 15, 72, 130, 10, DC_GROUP)
      .add(CONTROL_RADIO, kOptAircutEscape, "逃げ動作に変換", 15, 84, 130, 10)
      .add(CONTROL_RADIO, kOptAircutOptimizedMax, "最適化最高速で", 15, 96, 130, 10)
      .add(CONTROL_RADIO, kOptAircutMachineMax, "マシン最高速で", 15, 108, 130, 10)
      .label(kOptEscapeHeightLabel, "回避高さ", 15, 132, 50)
      .edit(kOptEscapeHeight, 70, 130, 60)
      .add(CONTROL_GROUPBOX, kOptCutDataGroup, "切削データ", 165, 7, 158, 86)
      .add(CONTROL_RADIO, kOptCutDataNone, "出力しない", 173, 18, 70, 10, DC_GROUP)
      .add(CONTROL_RADIO, kOptCutDataOutput, "出力する", 173, 30, 70, 10)
      .add(CONTROL_RADIO, kOptCutDataOpen, "出力して開く", 173, 42, 70, 10)
      .add(CONTROL_RADIO, kOptCutDataBinary, "バイナリ出力", 245, 30, 75, 10)
      .add(CONTROL_RADIO, kOptCutDataBinaryOpen, "バイナリ出力して開く", 245, 42, 75, 10)
      .label(kOptCutDataName, "", 173, 56, 145)
      .add(CONTROL_CHECKBOX, kOptCutDataAutoName, "自動ネーミング", 173, 72, 100, 10)
      .add(CONTROL_GROUPBOX, kOptNcGroup, "最適化NCデータ", 165, 97, 158, 62)
      .add(CONTROL_RADIO, kOptNcNone, "出力しない", 173, 108, 70, 10, DC_GROUP)
      .add(CONTROL_RADIO, kOptNcOutput, "出力する", 173, 120, 70, 10)
      .add(CONTROL_RADIO, kOptNcOpen, "出力して開く", 245, 120, 75, 10)
      .label(kOptNcName, "", 173, 132, 145)
      .add(CONTROL_CHECKBOX, kOptNcAutoName, "自動ネーミング", 173, 145, 100, 10)
      .ok_cancel(7, 168, "実行(&G)");
  return b.t;
}

DialogTemplate control_point() {
  Builder b(kDialogControlPoint, "制御点座標値の設定", 150, 80);
  for (int i = 0; i < 3; ++i) {
    // The rows are 16 units apart, which puts the fields at y 7, 23 and 39. The field ids count up
    // from kControlPointX.
    b.label(kControlPointLabelFirst + i, "X :", 7, 9 + 16 * i, 30);
    b.edit(kControlPointX + i, 40, 7 + 16 * i, 60);
  }
  b.ok_cancel(7, 58);
  return b.t;
}

DialogTemplate basis_point() {
  Builder b(kDialogBasisPoint, "制御基準点", 170, 100);
  b.label(kBasisPointIntro, "現在の制御座標系の原点位置は、", 7, 7, 156)
      .label(kBasisPointRelation, "機械座標系と同一です。", 7, 19, 156);
  for (int i = 0; i < 3; ++i) {
    // Both columns are labels, so the values can be shown but not edited. They start blank, and
    // the last row ends at 57 + 10 = 67, just above the note at 71.
    b.label(kBasisPointLabelFirst + i, "", 15, 33 + 12 * i, 30);
    b.label(kBasisPointValueFirst + i, "", 50, 33 + 12 * i, 60);
  }
  b.label(kBasisPointNote, "※機械座標系での位置", 7, 71, 156);
  // There is nothing to cancel, so ok_cancel is not used. The single button is centred: (170 - 50)
  // / 2 = 60.
  b.add(CONTROL_DEFBUTTON, IDOK, "OK", 60, 82, 50, 14);
  return b.t;
}

DialogTemplate offset_codes() {
  Builder b(kDialogOffsetCodes, "工具径補正値(D-CODE)設定", 250, 330);
  b.add(CONTROL_TAB, kOffsetCodesTab, "", 7, 7, 236, 14)
      .label(kOffsetCodesGeometryHeading, "補正値", 60, 26, 70)
      .label(kOffsetCodesWearHeading, "磨耗値", 140, 26, 70);
  // Three loops are used instead of one so that the controls are stored column by column. Where
  // the stored order sets the Tab order, as in a Windows dialog, Tab runs down the geometry fields
  // first and then down the wear fields. The last fields start at 38 + 13 * 19 = 285 and end at
  // 297, so a 21st row would run into the check box at 302.
  for (int row = 0; row < 20; ++row)
    b.label(kOffsetCodesLabelFirst + row, "", 15, 40 + 13 * row, 40);
  for (int row = 0; row < 20; ++row) b.edit(kOffsetCodesGeometryFirst + row, 60, 38 + 13 * row, 70);
  for (int row = 0; row < 20; ++row) b.edit(kOffsetCodesWearFirst + row, 140, 38 + 13 * row, 70);
  b.add(CONTROL_CHECKBOX, kOffsetCodesModifyCtl, "コントローラー定義ファイルに反映", 7, 302, 180,
        10);
  b.ok_cancel(7, 313);
  return b.t;
}

DialogTemplate work_coordinates() {
  Builder b(kDialogWorkCoordinates, "ワーク座標系の設定", 300, 210);
  b.add(CONTROL_TAB, kWorkCoordinatesTab, "", 7, 7, 286, 14)
      .label(kWorkCoordinatesHeading, "ワーク座標系", 7, 24, 80)
      .label(kWorkCoordinatesNumberHeading, "番号", 15, 34, 50);
  // The axis headings use the same start and step as the field columns below, 80, 150 and 220, so
  // the two must be changed together.
  for (int i = 0; i < 3; ++i) b.label(kWorkCoordinatesAxisFirst + i, "", 80 + 70 * i, 34, 60);
  for (int row = 0; row < 10; ++row)
    b.label(kWorkCoordinatesRowFirst + row, "", 15, 48 + 13 * row, 60);
  for (int row = 0; row < 10; ++row)
    for (int axis = 0; axis < 3; ++axis)
      b.edit(kWorkCoordinatesFieldFirst + 3 * row + axis, 80 + 70 * axis, 46 + 13 * row, 65);
  b.add(CONTROL_CHECKBOX, kWorkCoordinatesModifyCtl, "コントローラー定義ファイルに反映", 7, 180,
        180, 10);
  b.ok_cancel(7, 193);
  return b.t;
}

}  // namespace

// A new settings dialog must be added to this list, or the lookup by id will not find it. The
// vector is const and lives until the program ends, so pointers to its elements stay valid after
// the lookup returns them.
const std::vector<DialogTemplate>& settings_dialog_templates() {
  static const std::vector<DialogTemplate> all = {
      auto_resize(),   expand_rate(), hand_tool_params(), initial_condition(),
      pitch(),         optimize_nc(), control_point(),    basis_point(),
      offset_codes(),  work_coordinates()};
  return all;
}
