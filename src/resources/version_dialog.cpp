// Dialog template 103, the version and environment dialog. The labels stay the same in
// both languages; the procedure sets the English caption.
#include "resources/resources.h"

namespace {

DialogControl control(int kind, int id, const char* text, int x, int y, int cx, int cy,
                      unsigned style = 0) {
  DialogControl c;
  c.kind = kind;
  c.id = id;
  c.text = text;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = style;
  c.flags = DC_GROUP;
  return c;
}

}  // namespace

const DialogTemplate& version_dialog_template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kDialogVersion;
    d.caption = "バージョン/環境情報";
    d.x = 20;
    d.y = 20;
    d.cx = 230;
    d.cy = 180;
    auto add = [&](DialogControl c) { d.controls.push_back(c); };
    add(control(CONTROL_PICTURE, 1182, "#209", 7, 7, 21, 20));  // icon 209
    add(control(CONTROL_STATIC, 1088, "", 35, 7, 150, 10));
    add(control(CONTROL_STATIC, 1177, "Revision28C", 35, 19, 80, 10));
    add(control(CONTROL_STATIC, 1087, "（No Wheel）", 120, 19, 100, 10));
    add(control(CONTROL_STATIC, 1089, "", 7, 33, 216, 20));  // the system, on two lines
    add(control(CONTROL_GROUPBOX, -1, "Memory", 7, 56, 216, 50));
    add(control(CONTROL_STATIC, -1, "Total(KB)", 70, 66, 70, 10));
    add(control(CONTROL_STATIC, -1, "Free(KB)", 145, 66, 70, 10));
    add(control(CONTROL_STATIC, -1, "Physical", 14, 78, 50, 10));
    add(control(CONTROL_STATIC, 1274, "", 70, 78, 70, 10));
    add(control(CONTROL_STATIC, 1275, "", 145, 78, 70, 10));
    add(control(CONTROL_STATIC, -1, "Virtual", 14, 90, 50, 10));
    add(control(CONTROL_STATIC, 1276, "", 70, 90, 70, 10));
    add(control(CONTROL_STATIC, 1277, "", 145, 90, 70, 10));
    add(control(CONTROL_STATIC, -1, "Top Level Windows", 7, 112, 80, 10));
    add(control(CONTROL_STATIC, 1278, "", 100, 112, 60, 10));
    add(control(CONTROL_STATIC, -1, "Work Size", 7, 126, 80, 10));
    add(control(CONTROL_STATIC, 1279, "", 100, 126, 70, 10));
    add(control(CONTROL_STATIC, -1, "(KB)", 175, 126, 30, 10));
    add(control(CONTROL_DEFBUTTON, IDOK, "OK", 60, 156, 50, 14));
    add(control(CONTROL_BUTTON, IDCANCEL, "キャンセル", 120, 156, 50, 14));
    return d;
  }();
  return t;
}
