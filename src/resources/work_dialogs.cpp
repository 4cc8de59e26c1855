// The templates of the Work-menu edit dialogs: rotation and mirror 223, move 224, the XYZ
// value cut 216, the pen colour to clear 219, the offset 201 and the flip and press 159.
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
        .add(CONTROL_PICTURE, swatches[i], "", 75, 7 + 13 * i, 20, 12);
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

}  // namespace

const std::vector<DialogTemplate>& work_dialog_templates() {
  static const std::vector<DialogTemplate> all = {rotate_mirror(), move_work(), xyz_cut(),
                                                  clear_pen(),     offset(),    reverse()};
  return all;
}
