// The templates of the Work-menu dialogs: rotation and mirror 223, move 224, the XYZ value
// cut 216, the pen colour to clear 219, the offset 201, the flip and press 159, the work
// definitions 148 and 275, the axis swing 235, the optional block skip 236, the removed
// volume 220 and the emphasis 272.
#include "resources/dialog_builder.h"

namespace {

using Builder = DialogBuilder;

DialogTemplate rotate_mirror() {
  Builder b(kDialogRotateMirror, "回転／ミラー", 150, 100);
  b.add(CONTROL_RADIO, 1040, "90(Deg)", 10, 8, 60, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1041, "180(Deg)", 10, 20, 60, 10)
      .add(CONTROL_RADIO, 1042, "-90(Deg)", 10, 32, 60, 10)
      .add(CONTROL_RADIO, 1038, "X-ミラー", 10, 44, 60, 10)
      .add(CONTROL_RADIO, 1039, "Y-ミラー", 10, 56, 60, 10)
      .ok_cancel(7, 78);
  return b.t;
}

DialogTemplate move_work() {
  Builder b(kDialogMoveWork, "移動", 220, 110);
  b.add(CONTROL_RADIO, 1043, "シフト", 10, 8, 60, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1044, "位置", 110, 8, 60, 10);
  const char* shift[] = {"X-移動", "Y-移動", "Z-移動"};
  const char* pos[] = {"MIN-X", "MIN-Y", "MIN-Z"};
  const int pos_ids[] = {1048, 1050, 1049};
  for (int i = 0; i < 3; ++i) {
    b.label(1300 + i, shift[i], 10, 24 + 14 * i, 40).edit(1045 + i, 50, 22 + 14 * i, 50);
    b.label(1303 + i, pos[i], 110, 24 + 14 * i, 40).edit(pos_ids[i], 150, 22 + 14 * i, 50);
  }
  b.ok_cancel(7, 88);
  return b.t;
}

DialogTemplate xyz_cut() {
  Builder b(kDialogXyzCut, "XYZ値カット", 240, 150);
  b.label(1202, "Zカット値", 10, 9, 60).edit(1014, 80, 7, 70)
      .label(1204, "Z最小値", 10, 23, 60).edit(1019, 80, 21, 70)
      .add(CONTROL_CHECKBOX, 1181, "カット部を底面に", 10, 37, 100, 10)
      .add(CONTROL_CHECKBOX, 1182, "底面部を最小値に", 120, 37, 100, 10);
  struct Bound {
    int check, field, spin;
    const char* text;
  };
  const Bound bounds[] = {{1255, 1016, 1253, "XMAX"}, {1256, 1018, 1254, "YMAX"},
                          {1257, 1015, 1251, "XMIN"}, {1258, 1017, 1252, "YMIN"}};
  int y = 53;
  for (const Bound& k : bounds) {
    b.add(CONTROL_CHECKBOX, k.check, k.text, 10, y + 2, 50, 10)
        .edit(k.field, 80, y, 70)
        .add(CONTROL_UPDOWN, k.spin, "", 152, y, 10, 12);
    y += 15;
  }
  b.ok_cancel(7, 128);
  return b.t;
}

DialogTemplate clear_pen() {
  Builder b(kDialogClearPen, "はがすペンの色を指定", 150, 130);
  const int buttons[] = {1020, 1021, 1022, 1047, 1044, 1045, 1046};
  const int swatches[] = {1030, 1031, 1032, 1040, 1041, 1042, 1043};
  const char* names[] = {"ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)",
                         "ペン5(&5)", "ペン6(&6)", "ペン7(&7)"};
  for (int i = 0; i < 7; ++i) {
    b.add(CONTROL_BUTTON, buttons[i], names[i], 10, 7 + 13 * i, 60, 12)
        .label(swatches[i], "", 75, 7 + 13 * i, 20, 12);
  }
  b.add(CONTROL_BUTTON, 1024, "全て(&A)", 10, 100, 60, 12)
      .add(CONTROL_BUTTON, IDCANCEL, "キャンセル", 80, 100, 50, 14);
  return b.t;
}

DialogTemplate offset() {
  Builder b(kDialogOffset, "ワークのオフセット", 200, 110);
  b.add(CONTROL_GROUPBOX, 203, "オフセット方向", 7, 7, 186, 26)
      .add(CONTROL_RADIO, 204, "法線(&N)", 15, 18, 50, 10, DC_GROUP)
      .add(CONTROL_RADIO, 205, "Z軸(&Z)", 70, 18, 50, 10)
      .add(CONTROL_RADIO, 207, "水平(&H)", 125, 18, 50, 10)
      .label(1310, "オフセット量:", 10, 42, 60)
      .edit(206, 80, 40, 60)
      .add(CONTROL_CHECKBOX, 1264, "ペンキ部のみ", 10, 58, 100, 10)
      .add(CONTROL_CHECKBOX, 1265, "境界をぼかす", 10, 72, 100, 10)
      .ok_cancel(7, 90, "実行(&G)");
  return b.t;
}

DialogTemplate reverse() {
  Builder b(kDialogReverse, "反転（プレス）設定", 180, 100);
  b.add(CONTROL_GROUPBOX, 160, "方向", 7, 7, 166, 26)
      .add(CONTROL_RADIO, 161, "X(&X)", 15, 18, 50, 10, DC_GROUP)
      .add(CONTROL_RADIO, 162, "Y(&Y)", 80, 18, 50, 10)
      .add(CONTROL_CHECKBOX, 1330, "ペンキを残す", 10, 40, 120, 10)
      .add(CONTROL_CHECKBOX, 1331, "ペン色を残す", 10, 52, 120, 10)
      .add(CONTROL_CHECKBOX, 1332, "切削方向を残す", 10, 64, 120, 10)
      .ok_cancel(7, 80, "実行(&G)");
  return b.t;
}

// The pitch field, "Detail" and the control-point group of both work definitions.
void pitch_and_control_point(Builder& b, int y) {
  b.label(1234, "ピッチ :", 10, y + 2, 40).edit(140, 55, y, 50)
      .add(CONTROL_BUTTON, 1350, "詳細", 110, y, 40, 14)
      .add(CONTROL_GROUPBOX, 1241, "初期制御点(保存)", 7, y + 18, 226, 40)
      .add(CONTROL_RADIO, 1242, "XY最小,Z最大", 15, y + 30, 70, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1243, "現在位置", 88, y + 30, 68, 10)
      .add(CONTROL_RADIO, 1244, "指定", 160, y + 30, 44, 10)
      .add(CONTROL_BUTTON, 1245, "制御点", 15, y + 42, 50, 12)
      .label(1246, "", 70, y + 44, 150);
}

DialogTemplate define_two_points() {
  Builder b(kDialogDefineTwoPoints, "２点指示による被切削材の定義", 240, 150);
  const char* names[6] = {"XMIN :", "YMIN :", "ZMIN :", "XMAX :", "YMAX :", "ZMAX :"};
  for (int i = 0; i < 6; ++i) {
    const int x = i < 3 ? 10 : 125, y = 7 + 14 * (i % 3);
    b.label(1220 + i, names[i], x, y + 2, 35).edit(142 + i, x + 40, y, 65);
  }
  pitch_and_control_point(b, 52);
  b.ok_cancel(7, 130);
  return b.t;
}

DialogTemplate define_from_origin() {
  Builder b(kDialogDefineFromOrigin, "ワーク座標原点基準による被切削材定義", 330, 200);
  struct Axis {
    int group;
    const char* caption;
    const char* sides[3];
    const char* length;
    const char* margins[2];
  };
  const Axis axes[3] = {
      {1353, "X位置と幅", {"左", "中央", "右"}, "幅:", {"左余白:", "右余白:"}},
      {1363, "Y位置と幅", {"手前", "中央", "奥"}, "幅:", {"手前余白:", "奥余白:"}},
      {1373, "Z位置と高さ", {"下", "中央", "上"}, "高さ:", {"下余白:", "上余白:"}}};
  for (int a = 0; a < 3; ++a) {
    const int base = axes[a].group, y = 7 + 38 * a;
    b.add(CONTROL_GROUPBOX, base, axes[a].caption, 7, y, 316, 36);
    for (int k = 0; k < 3; ++k)
      b.add(CONTROL_RADIO, base + 1 + k, axes[a].sides[k], 15 + 45 * k, y + 10, 42, 10,
            k == 0 ? DC_GROUP : 0u);
    b.label(base + 4, axes[a].length, 15, y + 23, 30).edit(base + 5, 45, y + 21, 55);
    b.label(base + 6, axes[a].margins[0], 150, y + 11, 50).edit(base + 7, 205, y + 9, 55);
    b.label(base + 8, axes[a].margins[1], 150, y + 23, 50).edit(base + 9, 205, y + 21, 55);
  }
  pitch_and_control_point(b, 122);
  b.ok_cancel(7, 182);
  return b.t;
}

DialogTemplate rotary() {
  Builder b(kDialogRotary, "振り指定", 200, 120);
  b.add(CONTROL_GROUPBOX, 1209, "軸(&A)", 7, 7, 60, 50)
      .add(CONTROL_RADIO, 1141, "X", 15, 18, 40, 10, DC_GROUP)
      .add(CONTROL_RADIO, 1142, "Y", 15, 30, 40, 10)
      .add(CONTROL_RADIO, 1143, "Z", 15, 42, 40, 10)
      .add(CONTROL_GROUPBOX, 1210, "中心", 72, 7, 120, 50);
  const int fields[3] = {1146, 1147, 1149};
  const char* names[3] = {"X :", "Y :", "Z :"};
  for (int i = 0; i < 3; ++i)
    b.label(1213 + i, names[i], 80, 18 + 12 * i, 20).edit(fields[i], 105, 17 + 12 * i, 60);
  b.label(1211, "角度(&D)", 10, 66, 40).edit(1148, 55, 64, 60).label(1212, "度)", 120, 66, 20);
  b.ok_cancel(7, 96, "実行(&G)");
  return b.t;
}

DialogTemplate optional_block_skip() {
  Builder b(kDialogOptionalBlockSkip, "オプショナルブロックスキップ", 150, 110);
  const char* names[10] = {"/", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
  for (int i = 0; i < 10; ++i)
    b.add(CONTROL_CHECKBOX, 1168 + i, names[i], 10 + 65 * (i / 5), 7 + 13 * (i % 5), 50, 10);
  b.ok_cancel(7, 85);
  return b.t;
}

DialogTemplate removed_volume() {
  Builder b(kDialogRemovedVolume, "除去体積算出", 200, 80);
  b.label(1206, "差分：", 10, 9, 40)
      .label(1036, "", 55, 9, 140)
      .label(1207, "+ :増加", 10, 25, 80)
      .label(1208, "- :減少", 10, 37, 80)
      .add(CONTROL_DEFBUTTON, IDOK, "OK(&O)", 75, 58, 50, 14);
  return b.t;
}

DialogTemplate emphasis() {
  Builder b(kDialogEmphasis, "ペン/ペンキの強調表示", 170, 160);
  const int buttons[8] = {1020, 1021, 1022, 1047, 1044, 1045, 1046, 1025};
  const int swatches[8] = {1030, 1031, 1032, 1040, 1041, 1042, 1043, 1029};
  const char* names[8] = {"ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)",
                          "ペン5(&5)", "ペン6(&6)", "ペン7(&7)", "ペンキ(&P)"};
  for (int i = 0; i < 8; ++i)
    b.add(CONTROL_RADIO, buttons[i], names[i], 10, 7 + 13 * i, 60, 12, i == 0 ? DC_GROUP : 0u)
        .label(swatches[i], "", 75, 7 + 13 * i, 20, 12);
  b.label(1342, "幅 : ", 10, 115, 30).edit(1341, 45, 113, 60);
  b.ok_cancel(7, 138);
  return b.t;
}

}  // namespace

const std::vector<DialogTemplate>& work_dialog_templates() {
  static const std::vector<DialogTemplate> all = {
      rotate_mirror(),      move_work(),          xyz_cut(), clear_pen(),
      offset(),             reverse(),            define_two_points(),
      define_from_origin(), rotary(),             optional_block_skip(),
      removed_volume(),     emphasis()};
  return all;
}
