// The templates of the Work-menu dialogs: rotation and mirror, move, the XYZ value cut, the
// pen colour to clear, the offset, the flip and press, the two work definitions, the axis
// swing, the optional block skip, the removed volume and the emphasis.
#include "resources/work_dialogs.h"

#include "resources/dialog_builder.h"

namespace {

using Builder = DialogBuilder;

// Each function builds one dialog's template by chaining controls onto a builder and returns a
// copy of it; work_dialog_templates collects the twelve results into one shared list. The numbers
// after a control's text are x, y, width and height. Ids need to differ only within one dialog, so
// 1040 is a radio button here and a pen swatch in clear_pen. DC_GROUP goes on the first radio
// button of a set, and the buttons added after it belong to that set.
DialogTemplate rotate_mirror() {
  Builder b(kDialogRotateMirror, "回転／ミラー", 150, 100);
  b.add(CONTROL_RADIO, kRotate90, "90(Deg)", 10, 8, 60, 10, DC_GROUP)
      .add(CONTROL_RADIO, kRotate180, "180(Deg)", 10, 20, 60, 10)
      .add(CONTROL_RADIO, kRotateMinus90, "-90(Deg)", 10, 32, 60, 10)
      .add(CONTROL_RADIO, kMirrorX, "X-ミラー", 10, 44, 60, 10)
      .add(CONTROL_RADIO, kMirrorY, "Y-ミラー", 10, 56, 60, 10)
      .ok_cancel(7, 78);
  return b.t;
}

// Two columns share the three rows: the shift at x 10 and the position at x 110, each under its
// own mode button. Both columns are laid out whatever mode is chosen.
DialogTemplate move_work() {
  Builder b(kDialogMoveWork, "移動", 220, 110);
  b.add(CONTROL_RADIO, kMoveShift, "シフト", 10, 8, 60, 10, DC_GROUP)
      .add(CONTROL_RADIO, kMovePosition, "位置", 110, 8, 60, 10);
  const char* shift[] = {"X-移動", "Y-移動", "Z-移動"};
  const char* pos[] = {"MIN-X", "MIN-Y", "MIN-Z"};
  const int shift_ids[] = {kMoveShiftX, kMoveShiftY, kMoveShiftZ};
  // The ids are listed in axis order because they are not consecutive: Y is 1050 and Z is 1049.
  // Counting up from kMoveMinX would put the Z field beside the MIN-Y label.
  const int pos_ids[] = {kMoveMinX, kMoveMinY, kMoveMinZ};
  for (int i = 0; i < 3; ++i) {
    // Labels take the first id plus the row, so 1300 to 1302 and 1303 to 1305 must stay free for
    // them. Row 2 has its field at y 50 and its label at y 52; the two units bring the text level
    // with the field.
    b.label(kMoveShiftLabelFirst + i, shift[i], 10, 24 + 14 * i, 40)
        .edit(shift_ids[i], 50, 22 + 14 * i, 50);
    b.label(kMovePositionLabelFirst + i, pos[i], 110, 24 + 14 * i, 40)
        .edit(pos_ids[i], 150, 22 + 14 * i, 50);
  }
  b.ok_cancel(7, 88);
  return b.t;
}

// The Z fields and the two flags are placed by hand; the four bounds below come from a table, one
// row each.
DialogTemplate xyz_cut() {
  Builder b(kDialogXyzCut, "XYZ値カット", 240, 150);
  b.label(kXyzCutLabel, "Zカット値", 10, 9, 60)
      .edit(kXyzCutZ, 80, 7, 70)
      .label(kXyzMinLabel, "Z最小値", 10, 23, 60)
      .edit(kXyzMinZ, 80, 21, 70)
      .add(CONTROL_CHECKBOX, kXyzCutToBottom, "カット部を底面に", 10, 37, 100, 10)
      .add(CONTROL_CHECKBOX, kXyzBottomToMin, "底面部を最小値に", 120, 37, 100, 10);
  // The three ids and the text of a bound travel together, because the ids follow no common order:
  // the check boxes run from 1255 to 1258, while the fields go 1016, 1018, 1015, 1017.
  struct Bound {
    int check, field, spin;
    const char* text;
  };
  const Bound bounds[] = {{kXyzXmaxOn, kXyzXmax, kXyzXmaxSpin, "XMAX"},
                          {kXyzYmaxOn, kXyzYmax, kXyzYmaxSpin, "YMAX"},
                          {kXyzXminOn, kXyzXmin, kXyzXminSpin, "XMIN"},
                          {kXyzYminOn, kXyzYmin, kXyzYminSpin, "YMIN"}};
  // The rows start at y 53, 68, 83 and 98, which leaves room before the buttons at 128. A fifth
  // bound would still start at 113; a sixth would run into the buttons.
  int y = 53;
  for (const Bound& k : bounds) {
    // The field ends at x 150 and its spin starts at 152, so the pair reads as one control.
    b.add(CONTROL_CHECKBOX, k.check, k.text, 10, y + 2, 50, 10)
        .edit(k.field, 80, y, 70)
        .add(CONTROL_UPDOWN, k.spin, "", 152, y, 10, 12);
    y += 15;
  }
  b.ok_cancel(7, 128);
  return b.t;
}

// The pens are push buttons, not a radio set, and the dialog has no OK button: besides the pens
// and "All" there is only Cancel.
DialogTemplate clear_pen() {
  Builder b(kDialogClearPen, "はがすペンの色を指定", 150, 130);
  // Pens 4 to 7 do not continue the ids of pens 1 to 3 (1047, then 1044 to 1046), so the pen
  // number cannot be worked out from the id by subtraction. The swatches jump as well, from 1032
  // to 1040. Both tables must keep pen order, as one index reads them and the names.
  const int buttons[] = {kClearPen1, kClearPen2, kClearPen3, kClearPen4,
                         kClearPen5, kClearPen6, kClearPen7};
  const int swatches[] = {kClearPen1Swatch, kClearPen2Swatch, kClearPen3Swatch, kClearPen4Swatch,
                          kClearPen5Swatch, kClearPen6Swatch, kClearPen7Swatch};
  const char* names[] = {"ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)",
                         "ペン5(&5)", "ペン6(&6)", "ペン7(&7)"};
  for (int i = 0; i < 7; ++i) {
    // The swatch is an empty label with an id of its own; no colour is set here. The last row
    // starts at 7 + 13 * 6 = 85 and ends at 97, just above "All" at 100.
    b.add(CONTROL_BUTTON, buttons[i], names[i], 10, 7 + 13 * i, 60, 12)
        .label(swatches[i], "", 75, 7 + 13 * i, 20, 12);
  }
  b.add(CONTROL_BUTTON, kClearAllPens, "全て(&A)", 10, 100, 60, 12)
      .add(CONTROL_BUTTON, IDCANCEL, "キャンセル", 80, 100, 50, 14);
  return b.t;
}

// The radio ids are 204, 205 and 207, since 206 is the value field. Subtracting the first id
// therefore gives 0, 1 and 3, not 0, 1 and 2, and a range over the three buttons would take in the
// field.
DialogTemplate offset() {
  Builder b(kDialogOffset, "ワークのオフセット", 200, 110);
  b.add(CONTROL_GROUPBOX, kWorkOffsetDirectionGroup, "オフセット方向", 7, 7, 186, 26)
      .add(CONTROL_RADIO, kWorkOffsetNormal, "法線(&N)", 15, 18, 50, 10, DC_GROUP)
      .add(CONTROL_RADIO, kWorkOffsetZAxis, "Z軸(&Z)", 70, 18, 50, 10)
      .add(CONTROL_RADIO, kWorkOffsetHorizontal, "水平(&H)", 125, 18, 50, 10)
      .label(kWorkOffsetValueLabel, "オフセット量:", 10, 42, 60)
      .edit(kWorkOffsetValue, 80, 40, 60)
      .add(CONTROL_CHECKBOX, kWorkOffsetOnlyPaint, "ペンキ部のみ", 10, 58, 100, 10)
      .add(CONTROL_CHECKBOX, kWorkOffsetObscureBoundary, "境界をぼかす", 10, 72, 100, 10)
      .ok_cancel(7, 90, "実行(&G)");
  return b.t;
}

// The direction is a choice of one; the three keep boxes are check boxes and can be set in any
// combination.
DialogTemplate reverse() {
  Builder b(kDialogReverse, "反転（プレス）設定", 180, 100);
  b.add(CONTROL_GROUPBOX, kReverseDirectionGroup, "方向", 7, 7, 166, 26)
      .add(CONTROL_RADIO, kReverseX, "X(&X)", 15, 18, 50, 10, DC_GROUP)
      .add(CONTROL_RADIO, kReverseY, "Y(&Y)", 80, 18, 50, 10)
      .add(CONTROL_CHECKBOX, kReverseKeepPaint, "ペンキを残す", 10, 40, 120, 10)
      .add(CONTROL_CHECKBOX, kReverseKeepPen, "ペン色を残す", 10, 52, 120, 10)
      .add(CONTROL_CHECKBOX, kReverseKeepDirection, "切削方向を残す", 10, 64, 120, 10)
      .ok_cancel(7, 80, "実行(&G)");
  return b.t;
}

// The pitch field, "Detail" and the control-point group of both work definitions.
void pitch_and_control_point(Builder& b, int y) {
  // Everything hangs from y, so the caller decides where the block goes. It takes 58 units down to
  // the group's lower edge: from 52 it ends at 110, from 122 at 180, in both cases above the
  // caller's buttons. Both dialogs get the same ids, so one set of code can serve these controls
  // in either.
  b.label(kDefineWorkPitchLabel, "ピッチ :", 10, y + 2, 40)
      .edit(kDefineWorkPitch, 55, y, 50)
      .add(CONTROL_BUTTON, kDefineWorkDetail, "詳細", 110, y, 40, 14)
      .add(CONTROL_GROUPBOX, kDefineWorkPointGroup, "初期制御点(保存)", 7, y + 18, 226, 40)
      .add(CONTROL_RADIO, kDefineWorkPointLowest, "XY最小,Z最大", 15, y + 30, 70, 10, DC_GROUP)
      .add(CONTROL_RADIO, kDefineWorkPointCurrent, "現在位置", 88, y + 30, 68, 10)
      .add(CONTROL_RADIO, kDefineWorkPointSpecified, "指定", 160, y + 30, 44, 10)
      .add(CONTROL_BUTTON, kDefineWorkPointButton, "制御点", 15, y + 42, 50, 12)
      .label(kDefineWorkPointText, "", 70, y + 44, 150);
}

DialogTemplate define_two_points() {
  Builder b(kDialogDefineTwoPoints, "２点指示による被切削材の定義", 240, 150);
  const char* names[6] = {"XMIN :", "YMIN :", "ZMIN :", "XMAX :", "YMAX :", "ZMAX :"};
  const int fields[6] = {kTwoPointsXmin, kTwoPointsYmin, kTwoPointsZmin,
                         kTwoPointsXmax, kTwoPointsYmax, kTwoPointsZmax};
  for (int i = 0; i < 6; ++i) {
    // The minimums fill the left column and the maximums the right, with the same axis on the same
    // row: i = 4 (YMAX) gives x 125 and y 21, beside YMIN at x 10.
    const int x = i < 3 ? 10 : 125, y = 7 + 14 * (i % 3);
    b.label(kTwoPointsLabelFirst + i, names[i], x, y + 2, 35).edit(fields[i], x + 40, y, 65);
  }
  pitch_and_control_point(b, 52);
  b.ok_cancel(7, 130);
  return b.t;
}

DialogTemplate define_from_origin() {
  Builder b(kDialogDefineFromOrigin, "ワーク座標原点基準による被切削材定義", 330, 200);
  // Only the texts are held here; the ids are in kOriginAxes. The same index reads both, so the
  // two tables must keep the order X, Y, Z, and the sides must stay low, centre, high.
  struct Axis {
    const char* caption;
    const char* sides[3];
    const char* length;
    const char* margins[2];  // low side, high side
  };
  const Axis axes[3] = {{"X位置と幅", {"左", "中央", "右"}, "幅:", {"左余白:", "右余白:"}},
                        {"Y位置と幅", {"手前", "中央", "奥"}, "幅:", {"手前余白:", "奥余白:"}},
                        {"Z位置と高さ", {"下", "中央", "上"}, "高さ:", {"下余白:", "上余白:"}}};
  for (int a = 0; a < 3; ++a) {
    const OriginAxisControls& c = kOriginAxes[a];
    // The groups start at y 7, 45 and 83 and are 36 high, so the last one ends at 119 and the
    // shared block can start at 122.
    const int y = 7 + 38 * a;
    b.add(CONTROL_GROUPBOX, c.group, axes[a].caption, 7, y, 316, 36);
    // Only the first side of an axis carries DC_GROUP, which splits the nine buttons into three
    // sets. Without it a choice for Y could clear the one made for X.
    for (int k = 0; k < 3; ++k)
      b.add(CONTROL_RADIO, c.sides[k], axes[a].sides[k], 15 + 45 * k, y + 10, 42, 10,
            k == 0 ? DC_GROUP : 0u);
    b.label(c.length_label, axes[a].length, 15, y + 23, 30).edit(c.length, 45, y + 21, 55);
    b.label(c.low_margin_label, axes[a].margins[0], 150, y + 11, 50)
        .edit(c.low_margin, 205, y + 9, 55);
    b.label(c.high_margin_label, axes[a].margins[1], 150, y + 23, 50)
        .edit(c.high_margin, 205, y + 21, 55);
  }
  pitch_and_control_point(b, 122);
  b.ok_cancel(7, 182);
  return b.t;
}

DialogTemplate rotary() {
  Builder b(kDialogRotary, "振り指定", 200, 120);
  b.add(CONTROL_GROUPBOX, kRotaryAxisGroup, "軸(&A)", 7, 7, 60, 50)
      .add(CONTROL_RADIO, kRotaryX, "X", 15, 18, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, kRotaryY, "Y", 15, 30, 40, 10)
      .add(CONTROL_RADIO, kRotaryZ, "Z", 15, 42, 40, 10)
      .add(CONTROL_GROUPBOX, kRotaryCentreGroup, "中心", 72, 7, 120, 50);
  // The ids are listed because Z is 1149: 1148, which would follow Y, belongs to the angle field.
  const int fields[3] = {kRotaryCentreX, kRotaryCentreY, kRotaryCentreZ};
  const char* names[3] = {"X :", "Y :", "Z :"};
  for (int i = 0; i < 3; ++i)
    b.label(kRotaryCentreLabelFirst + i, names[i], 80, 18 + 12 * i, 20)
        .edit(fields[i], 105, 17 + 12 * i, 60);
  b.label(kRotaryAngleLabel, "角度(&D)", 10, 66, 40)
      .edit(kRotaryAngle, 55, 64, 60)
      .label(kRotaryDegrees, "度)", 120, 66, 20);
  b.ok_cancel(7, 96, "実行(&G)");
  return b.t;
}

DialogTemplate optional_block_skip() {
  Builder b(kDialogBlockSkip, "オプショナルブロックスキップ", 150, 110);
  const char* names[10] = {"/", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
  // Five boxes to a column: i / 5 picks the column and i % 5 the row, so "/7" lands at x 75, y 33
  // with the id 1175. The id minus kBlockSkipFirst is the index into the names, with the plain "/"
  // at 0.
  for (int i = 0; i < 10; ++i)
    b.add(CONTROL_CHECKBOX, kBlockSkipFirst + i, names[i], 10 + 65 * (i / 5), 7 + 13 * (i % 5), 50,
          10);
  b.ok_cancel(7, 85);
  return b.t;
}

// A display with nothing to cancel, so its single OK button is added directly instead of through
// ok_cancel. The result's label starts empty.
DialogTemplate removed_volume() {
  Builder b(kDialogRemovedVolume, "除去体積算出", 200, 80);
  b.label(kVolumeLabel, "差分：", 10, 9, 40)
      .label(kVolumeText, "", 55, 9, 140)
      .label(kVolumeIncrease, "+ :増加", 10, 25, 80)
      .label(kVolumeDecrease, "- :減少", 10, 37, 80)
      .add(CONTROL_DEFBUTTON, IDOK, "OK(&O)", 75, 58, 50, 14);
  return b.t;
}

DialogTemplate emphasis() {
  Builder b(kDialogEmphasis, "ペン/ペンキの強調表示", 170, 160);
  // The pens have the same ids as in clear_pen, with the paint added as an eighth entry under
  // 1025. Here they are radio buttons, as the choice is confirmed by OK together with the width.
  const int buttons[8] = {kEmphasisPen1, kEmphasisPen2, kEmphasisPen3, kEmphasisPen4,
                          kEmphasisPen5, kEmphasisPen6, kEmphasisPen7, kEmphasisPaint};
  const int swatches[8] = {kEmphasisPen1Swatch, kEmphasisPen2Swatch, kEmphasisPen3Swatch,
                           kEmphasisPen4Swatch, kEmphasisPen5Swatch, kEmphasisPen6Swatch,
                           kEmphasisPen7Swatch, kEmphasisPaintSwatch};
  const char* names[8] = {"ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)",
                          "ペン5(&5)", "ペン6(&6)", "ペン7(&7)", "ペンキ(&P)"};
  for (int i = 0; i < 8; ++i)
    b.add(CONTROL_RADIO, buttons[i], names[i], 10, 7 + 13 * i, 60, 12, i == 0 ? DC_GROUP : 0u)
        .label(swatches[i], "", 75, 7 + 13 * i, 20, 12);
  b.label(kEmphasisWidthLabel, "幅 : ", 10, 115, 30).edit(kEmphasisWidth, 45, 113, 60);
  b.ok_cancel(7, 138);
  return b.t;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The builders above are private to this source; a new dialog is reachable only once it is
// added here.
const std::vector<DialogTemplate>& work_dialog_templates() {
  static const std::vector<DialogTemplate> all = {
      rotate_mirror(),      move_work(),          xyz_cut(), clear_pen(),
      offset(),             reverse(),            define_two_points(),
      define_from_origin(), rotary(),             optional_block_skip(),
      removed_volume(),     emphasis()};
  return all;
}
