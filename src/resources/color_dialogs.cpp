// Dialog templates 218 (colour settings: a button and a swatch per colour) and 217 (the
// discoloration band). Japanese texts; the procedures set the English ones.
#include "resources/resources.h"

namespace {

DialogControl control(int kind, int id, const char* text, int x, int y, int cx, int cy,
                      int fill = NO_FILL) {
  DialogControl c;
  c.kind = kind;
  c.id = id;
  c.text = text;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.fill = fill;
  c.flags = DC_GROUP;
  return c;
}

}  // namespace

const std::vector<ColorDialogEntry>& color_dialog_entries() {
  static const std::vector<ColorDialogEntry> all = {
      {1023, 1027, COLOR_WORK, "← 被切削材(&W)", "<- Work(&W)"},
      {1020, 1030, 1, "← ペン１(&1)", "<- Pen1(&1)"},
      {1021, 1031, 2, "← ペン２(&2)", "<- Pen2(&2)"},
      {1022, 1032, 3, "← ペン３(&3)", "<- Pen3(&3)"},
      {1047, 1040, 4, "← ペン４(&4)", "<- Pen4(&4)"},
      {1044, 1041, 5, "← ペン５(&5)", "<- Pen5(&5)"},
      {1045, 1042, 6, "← ペン６(&6)", "<- Pen6(&6)"},
      {1046, 1043, 7, "← ペン７(&7)", "<- Pen7(&7)"},
      {1038, 1035, COLOR_UP_CUT, "← ｱｯﾌﾟｶｯﾄ部(&U)　", "<- Up-Cut(&U)"},
      {1039, 1036, COLOR_DOWN_CUT, "← ﾀﾞｳﾝｶｯﾄ部(&D)　", "<- Down-Cut(&D)"},
      {1037, 1034, COLOR_VERTICAL_CUT, "← 垂直加工部(&V)　", "<- Vertical-Cut(&V)"},
      {1025, 1029, COLOR_RADIUS_INTERFERENCE, "← ペンキ(&P)", "<- Penki(&P)"},
      {1024, 1028, COLOR_WORK2, "← 変色域(&Q)", "<- Changing(&C)"},
      {1049, 1048, COLOR_TOOL_TOP, "← 工具有効刃(&T)", "<- Tool-Top(&T)"},
      {1053, 1052, COLOR_TOOL_SIDE, "← 工具無効部(&S)", "<- Tool-Side(&S)"},
      {1051, 1050, COLOR_ARBOR, "← 工具保持具(&H)", "<- Arbor(&H)"},
      {1055, 1054, COLOR_ATTACHMENT, "← アタッチメント(&A)", "<- Attachment(&A)"},
      {1061, 1059, COLOR_TOP_PATH, "← 先端パス(&I)", "<- Top Path(&I)"},
      {1063, 1062, COLOR_CONTROL_PATH, "← 制御点パス(&J)", "<- Control Path(&J)"},
      {1065, 1064, COLOR_CUT_PATH, "← 加工時パス(&K)", "<- Cut Path(&K)"},
      {1067, 1066, COLOR_CONSTRUCTION, "← パス構成点(&C)", "<- Construction(&C)"},
      {1058, 1056, COLOR_PLUS, "← 差分+側(&+)　", "<- PLUS(&+)"},
      {1060, 1057, COLOR_MINUS, "← 差分-側(&-)　", "<- MINUS(&-)"},
      {1026, 1033, COLOR_BACKGROUND, "← 背景(&B)　", "<- Background(&B)"},
  };
  return all;
}

const DialogTemplate& color_dialog_template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kDialogColors;
    d.caption = "色の設定";
    d.x = 20;
    d.y = 20;
    d.cx = 300;
    d.cy = 210;
    const auto& entries = color_dialog_entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const int column = int(i / 12), row = int(i % 12);
      const int x = 7 + column * 145, y = 7 + row * 14;
      d.controls.push_back(control(CONTROL_STATIC, entries[i].swatch, "", x, y, 24, 12, 0));
      d.controls.push_back(control(CONTROL_BUTTON, entries[i].button, entries[i].japanese,
                                   x + 28, y, 110, 12));
    }
    d.controls.push_back(control(CONTROL_CHECKBOX, 1351, "工具有効刃をペン番号色で表示", 7,
                                 178, 200, 10));
    d.controls.push_back(control(CONTROL_DEFBUTTON, IDOK, "OK", 180, 192, 50, 14));
    d.controls.push_back(control(CONTROL_BUTTON, IDCANCEL, "キャンセル", 240, 192, 50, 14));
    return d;
  }();
  return t;
}

const DialogTemplate& discoloration_dialog_template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kDialogDiscoloration;
    d.caption = "被切削材変色域の指定";
    d.x = 20;
    d.y = 20;
    d.cx = 210;
    d.cy = 84;
    d.controls.push_back(control(CONTROL_CHECKBOX, 1017, "変色モード", 7, 7, 120, 10));
    d.controls.push_back(control(CONTROL_STATIC, 1204, "上限", 7, 24, 50, 10));
    d.controls.push_back(control(CONTROL_EDIT, 1019, "", 60, 22, 60, 12));
    d.controls.push_back(control(CONTROL_BUTTON, 1169, "測定値から", 126, 22, 76, 12));
    d.controls.push_back(control(CONTROL_STATIC, 1205, "下限", 7, 42, 50, 10));
    d.controls.push_back(control(CONTROL_EDIT, 1018, "", 60, 40, 60, 12));
    d.controls.push_back(control(CONTROL_BUTTON, 1170, "測定値から", 126, 40, 76, 12));
    d.controls.push_back(control(CONTROL_DEFBUTTON, IDOK, "OK", 45, 62, 50, 14));
    d.controls.push_back(control(CONTROL_BUTTON, IDCANCEL, "キャンセル", 105, 62, 50, 14));
    return d;
  }();
  return t;
}
