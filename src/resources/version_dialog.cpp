// The template of the version and environment dialog. The labels stay the same in both
// languages; the procedure sets the English caption.
#include "resources/version_dialog.h"

#include "resources/dialog_builder.h"

const DialogTemplate& version_dialog_template() {
  static const DialogTemplate t = [] {
    DialogBuilder b(kDialogVersion, "バージョン/環境情報", 230, 180);
    b.add(CONTROL_PICTURE, kVersionIcon, "#209", 7, 7, 21, 20)  // icon 209
        .label(kVersionProduct, "", 35, 7, 150)
        .label(kVersionRevision, "Revision28C", 35, 19, 80)
        .label(kVersionWheel, "（No Wheel）", 120, 19, 100)
        .label(kVersionSystem, "", 7, 33, 216, 20)  // the system, on two lines
        .add(CONTROL_GROUPBOX, -1, "Memory", 7, 56, 216, 50)
        .label(-1, "Total(KB)", 70, 66, 70)
        .label(-1, "Free(KB)", 145, 66, 70)
        .label(-1, "Physical", 14, 78, 50)
        .label(kVersionPhysicalTotal, "", 70, 78, 70)
        .label(kVersionPhysicalFree, "", 145, 78, 70)
        .label(-1, "Virtual", 14, 90, 50)
        .label(kVersionVirtualTotal, "", 70, 90, 70)
        .label(kVersionVirtualFree, "", 145, 90, 70)
        .label(-1, "Top Level Windows", 7, 112, 80)
        .label(kVersionWindowCount, "", 100, 112, 60)
        .label(-1, "Work Size", 7, 126, 80)
        .label(kVersionWorkSize, "", 100, 126, 70)
        .label(-1, "(KB)", 175, 126, 30)
        .add(CONTROL_DEFBUTTON, IDOK, "OK", 60, 156, 50, 14)
        .add(CONTROL_BUTTON, IDCANCEL, "キャンセル", 120, 156, 50, 14);
    return b.t;
  }();
  return t;
}
